// The two title windows, the title editor and the title viewer, build their
// pages in the same frame: on every page the memo boxes take the height the
// page has to spare, so no empty band stands under or around them. Run at
// scale 1 and again at scale 2 (tests/CMakeLists.txt).
#include "editor_fixture.h"
#include "input.h"

#include "viewer/Viewer.h"
#include "viewer/form_Main.h"

#include <QLayout>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// More than a layout's spacing and less than any band a memo box left.
constexpr int kSlack = 10;

QRect placeIn(const QWidget* page, const QWidget* c) { return {c->mapTo(page, QPoint(0, 0)), c->size()}; }

// Each memo box of the page shown reaches down to the control under it, or
// to the page's usable bottom; the lowest control reaches that bottom.
void expectMemosFillThePage(QTabWidget* tabs, int page)
{
    SCOPED_TRACE(tabs->tabText(page).toStdString());
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    ASSERT_EQ(tabs->currentIndex(), page);
    QApplication::processEvents();
    QWidget* shown = tabs->currentWidget();
    ASSERT_NE(shown->layout(), nullptr);
    const int usableBottom = shown->layout()->contentsRect().bottom();

    QList<QWidget*> controls;
    for (QWidget* c : shown->findChildren<QWidget*>())
        if (c->isVisibleTo(shown))
            controls << c;
    int lowest = 0;
    for (QWidget* c : controls)
        lowest = std::max(lowest, placeIn(shown, c).bottom());
    EXPECT_LE(usableBottom - lowest, kSlack) << "page " << shown->height() << ", usable to " << usableBottom;

    int memos = 0;
    for (QWidget* c : controls) {
        auto* memo = qobject_cast<QPlainTextEdit*>(c);
        if (!memo)
            continue;
        ++memos;
        const QRect r = placeIn(shown, memo);
        int below = usableBottom + 1;
        for (QWidget* other : controls) {
            const QRect o = placeIn(shown, other);
            if (o.top() > r.bottom())
                below = std::min(below, o.top());
        }
        EXPECT_LE(below - r.bottom() - 1, kSlack) << memo->objectName().toStdString() << " " << r.height();
        EXPECT_GE(memo->height(), memo->minimumHeight()) << memo->objectName().toStdString();
    }
    EXPECT_GE(memos, 1);
}

} // namespace

TEST_F(EditorTest, EveryPageOfBothTitleWindowsIsFilledByItsMemoBoxes)
{
    for (const QChar medium : {QChar('D'), QChar('T'), QChar('L')}) {
        SCOPED_TRACE(std::string("editor ") + medium.toLatin1());
        open(medium, "New");
        ASSERT_TRUE(input::showActive(editor.get()));
        for (int page = 0; page < 4; ++page)
            expectMemosFillThePage(editor->tab_Main, page);
        editor.reset();
    }

    viewer::Module vm;
    vm.shared.Settings.save("AppDir", appDir());
    vm.shared.Settings.save("Stars", "8");
    vm.shared.Settings.save("PictureFolder", pictures);
    for (const char* file : {"DVD.twd", "Tape.twt", "LaserDisc.twl"}) {
        SCOPED_TRACE(std::string("viewer ") + file);
        const QString path = root() + "/" + file;
        ASSERT_TRUE(QFile::copy(QStringLiteral(SCENECASE_TEST_SOURCE_DIR "/viewer/golden/") + file, path));
        std::unique_ptr<viewer::form_Main> w = viewer::Main(vm, {path});
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(input::showActive(w.get()));
        for (int page = 0; page < 4; ++page)
            expectMemosFillThePage(w->tab_Main, page);
    }
}
