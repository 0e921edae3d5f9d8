// The title editors and the value dialog as a person uses them: every
// control of their events tables gets its click or key through the event
// loop, and its handler's effect happens exactly once.
#include "editor_fixture.h"
#include "input.h"
#include "modal_guard.h"

#include "editorparts/Ratings.h"
#include "editors/form_Value.h"
#include "mainwin/Images.h"
#include "core/Shell.h"

#include <QAction>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QTest>
#include <QUrl>

using platform::Dialogs;

namespace {

class EditorEventsTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        setDataStatus("1");
        m->Values.setValue("Genre", 1, "Action");
        m->Values.setValue("Genre", 2, "Drama");
        m->Values.setValue("Country", 1, "France");
        m->Values.setValue("Language", 1, "English");
        m->Values.setValue("Language", 2, "German");
        m->Values.setValue("Extras", 1, "Commentary");
        m->Values.setValue("Status", 1, "Owned");
        m->Values.setStatusColor(1, 0x008000);
        m->Values.setStatusBold(1, true);
        for (const char* key : {"SepChkGenre", "SepChkCountry", "SepChkLanguages", "SepChkSubtitles", "SepChkExtras"})
            m->Settings.save(key, "1");
        for (const char* key : {"SepTxtGenre", "SepTxtCountry", "SepTxtLanguages", "SepTxtSubtitles"})
            m->Settings.save(key, " / ");
        m->Settings.save("SepTxtExtras", ", ");
        m->Settings.save("DateFormat", "yyyy-mm-dd");
        m->Settings.save("NumberFormat", "3");
        sc::RefreshPopup(*m, *f);
        addTitle('D', 1, "First", {{"Number", "001"}});
        addTitle('D', 2, "Second");
        addTitle('D', 3, "Third");
        fillLists();
        f->tab_Main->setCurrentIndex(form_Main::PageDVD);
        platform::setUrlOpener([this](const QUrl& u) {
            opened << u;
            return true;
        });
    }
    void TearDown() override
    {
        platform::setUrlOpener({});
        EditorTest::TearDown();
    }

    sc::TitleEditor* openActive(QChar medium, const QString& mode, qint64 id = 0)
    {
        if (mode == "Edit")
            f->lst_DVD->setCurrentRow(f->lst_DVD->row(QString(medium) + QString::number(id)));
        open(medium, mode, id);
        EXPECT_TRUE(input::showActive(editor.get()));
        return editor.get();
    }

    // Clicks a caption and answers its pick menu with answer.
    void clickCaption(QLabel* caption, std::function<void(QMenu*)> answer)
    {
        input::whenShown("QMenu", [answer](QWidget* w) { answer(static_cast<QMenu*>(w)); });
        ASSERT_TRUE(input::click(caption));
    }

    QList<QUrl> opened;
};

QAction* itemNamed(QMenu* menu, const QString& name)
{
    for (QAction* a : menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

} // namespace

TEST_F(EditorEventsTest, TheFirstBoxHasTheFocusAndTypingGoesThere)
{
    openActive('D', "New");
    EXPECT_EQ(QApplication::focusWidget(), line("txt_Title"));
    ASSERT_TRUE(input::key(Qt::Key_H));
    ASSERT_TRUE(input::key(Qt::Key_I));
    EXPECT_EQ(line("txt_Title")->text(), "hi");
    // The title box decides the caption and OK and Apply.
    EXPECT_EQ(editor->windowTitle(), "DVD Properties \u00B7 hi");
    EXPECT_TRUE(editor->cmd_Save->isEnabled());
    EXPECT_TRUE(editor->cmd_Apply->isEnabled());
    // Tab goes on to the next box, never to the page strip.
    ASSERT_TRUE(input::key(Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), line("txt_Number"));
}

TEST_F(EditorEventsTest, ApplyOkAndCancelButtonsAndEscape)
{
    // Typing goes in after what a box holds.
    auto append = [this](const char* box, const QString& text) {
        return input::keyAt(line(box), Qt::Key_End) && input::type(line(box), text);
    };
    openActive('D', "Edit", 2);
    ASSERT_TRUE(append("txt_Year", "1985"));
    ASSERT_TRUE(input::click(editor->cmd_Apply));
    EXPECT_EQ(stored('D', 2, "Year"), "1985");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(table('D').recordCount(), 3);

    ASSERT_TRUE(append("txt_Year", "6"));
    ASSERT_TRUE(input::click(editor->cmd_Close));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(stored('D', 2, "Year"), "1985");
    EXPECT_EQ(m->DialogMode, "");

    openActive('D', "Edit", 2);
    ASSERT_TRUE(append("txt_Year", "7"));
    ASSERT_TRUE(input::click(editor->cmd_Save));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(stored('D', 2, "Year"), "19857");

    openActive('D', "Edit", 2);
    ASSERT_TRUE(append("txt_Year", "8"));
    ASSERT_TRUE(input::key(Qt::Key_Escape));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(stored('D', 2, "Year"), "19857");

    // Ctrl+S applies; with Shift it does not.
    openActive('D', "Edit", 2);
    ASSERT_TRUE(append("txt_Year", "9"));
    ASSERT_TRUE(input::key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(stored('D', 2, "Year"), "19857");
    ASSERT_TRUE(input::key(Qt::Key_S, Qt::ControlModifier));
    EXPECT_EQ(stored('D', 2, "Year"), "198579");
    // Enter in the title box is OK.
    line("txt_Title")->setFocus();
    ASSERT_TRUE(input::key(Qt::Key_Return));
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(EditorEventsTest, PageStripTabsAndKeysShowEachPageWithItsFirstBox)
{
    openActive('D', "Edit", 1);
    QTabBar* bar = editor->tab_Main->tabBar();
    // Every caption whole, without scroll arrows.
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i))) << i;
    EXPECT_LE(bar->tabRect(bar->count() - 1).right(), bar->width());
    EXPECT_FALSE(bar->usesScrollButtons());

    const struct {
        int page;
        const char* first;
    } pages[] = {{1, "cmb_VideoNorm"}, {2, "txt_Director"}, {3, "txt_Notes"}, {0, "txt_Title"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        ASSERT_TRUE(input::click(bar, Qt::LeftButton, {}, bar->tabRect(p.page).center()));
        EXPECT_EQ(editor->tab_Main->currentIndex(), p.page);
        EXPECT_EQ(QApplication::focusWidget(), editor->control(p.first));
    }
    // F11 from page 0 is the picture page; F12 from there is page 0.
    ASSERT_TRUE(input::key(Qt::Key_F11));
    EXPECT_EQ(editor->tab_Main->currentIndex(), 4);
    EXPECT_FALSE(editor->buttonAction(editor->tlb_ButtonPicture, "Remove")->isEnabled());
    ASSERT_TRUE(input::key(Qt::Key_F12));
    EXPECT_EQ(editor->tab_Main->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), line("txt_Title"));
    ASSERT_TRUE(input::key(Qt::Key_F12, Qt::ShiftModifier));
    EXPECT_EQ(editor->tab_Main->currentIndex(), 1);

    // The URL label stands beside its box on the Notes page.
    editor->tab_Main->setCurrentIndex(3);
    QWidget* url = line("txt_URL");
    QLabel* label = nullptr;
    for (QLabel* l : editor->tab_Main->widget(3)->findChildren<QLabel*>())
        if (l->text() == "URL")
            label = l;
    ASSERT_NE(label, nullptr);
    const QRect box(url->mapTo(editor.get(), QPoint()), url->size());
    const QRect caption(label->mapTo(editor.get(), QPoint()), label->size());
    EXPECT_LE(std::abs(box.center().y() - caption.center().y()), box.height() / 2);
}

TEST_F(EditorEventsTest, StepButtonsAndPageKeysStepOnce)
{
    openActive('D', "Edit", 1);
    ASSERT_TRUE(input::pressToolButton(editor->tlb_Step, "Plus"));
    EXPECT_EQ(line("txt_Title")->text(), "Second");
    ASSERT_TRUE(input::key(Qt::Key_PageDown));
    EXPECT_EQ(line("txt_Title")->text(), "Third");
    ASSERT_TRUE(input::pressToolButton(editor->tlb_Step, "Minus"));
    EXPECT_EQ(line("txt_Title")->text(), "Second");
    // In a memo box Page Up steps all the same.
    editor->tab_Main->setCurrentIndex(3);
    ASSERT_TRUE(input::key(Qt::Key_PageUp));
    EXPECT_EQ(line("txt_Title")->text(), "First");
}

// A Ctrl chord acts once whichever of its keys is let go first: fast typing
// often lets Ctrl go before the letter.
TEST_F(EditorEventsTest, CtrlSAppliesOnceInEitherReleaseOrder)
{
    openActive('D', "Edit", 2);
    ASSERT_TRUE(input::click(line("txt_Year")));
    // The title is gone underneath: each Apply says so, once.
    m->DVDRecordset->findKey(2);
    m->DVDRecordset->deleteRecord();
    const QString gone = "This Title no longer exists in the Database. Your changes were not stored.";
    for (const input::Release order : {input::Release::KeyFirst, input::Release::ModifiersFirst}) {
        SCOPED_TRACE(int(order));
        Dialogs::clearShown();
        ASSERT_TRUE(input::chord(Qt::Key_S, Qt::ControlModifier, order));
        EXPECT_EQ(Dialogs::shownTexts(), QStringList{gone});
        // Ctrl+Shift+S is no chord of the editor.
        Dialogs::clearShown();
        ASSERT_TRUE(input::chord(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, order));
        EXPECT_EQ(Dialogs::shownTexts(), QStringList{});
    }
    // After a chord the letter alone is typed, and applies nothing.
    Dialogs::clearShown();
    ASSERT_TRUE(input::key(Qt::Key_S));
    EXPECT_EQ(line("txt_Year")->text(), "s");
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{});
}

TEST_F(EditorEventsTest, MemoBoxesTakeEnterAndGiveOkBack)
{
    openActive('D', "Edit", 1);
    ASSERT_TRUE(editor->cmd_Save->isDefault());
    ASSERT_TRUE(input::click(memo("txt_Extras")));
    EXPECT_FALSE(editor->cmd_Save->isDefault());
    ASSERT_TRUE(input::type(memo("txt_Extras"), "a"));
    ASSERT_TRUE(input::key(Qt::Key_Return));
    ASSERT_TRUE(input::type(memo("txt_Extras"), "b"));
    EXPECT_EQ(memo("txt_Extras")->toPlainText(), "a\nb");
    EXPECT_TRUE(editor->isVisible());
    ASSERT_TRUE(input::click(line("txt_Year")));
    EXPECT_TRUE(editor->cmd_Save->isDefault());
}

TEST_F(EditorEventsTest, StarButtonsAndCategoryList)
{
    openActive('D', "Edit", 1);
    editor->tab_Main->setCurrentIndex(3);
    // Both buttons on the strip, none behind an overflow.
    ASSERT_TRUE(input::toolButton(editor->tlb_RatingSwitch, "Minus"));
    ASSERT_TRUE(input::toolButton(editor->tlb_RatingSwitch, "Plus"));
    ASSERT_TRUE(input::pressToolButton(editor->tlb_RatingSwitch, "Plus"));
    ASSERT_TRUE(input::pressToolButton(editor->tlb_RatingSwitch, "Plus"));
    EXPECT_EQ(m->Ratings[0], 2);
    ASSERT_TRUE(input::pressToolButton(editor->tlb_RatingSwitch, "Minus"));
    EXPECT_EQ(m->Ratings[0], 1);
    // The category chosen by keys; the buttons then change that one.
    ASSERT_TRUE(input::keyAt(editor->cmb_Stars, Qt::Key_Down));
    EXPECT_EQ(editor->cmb_Stars->currentText(), "Video");
    EXPECT_FALSE(editor->img_Star[1]->pixmap().toImage() == mainwin::images::starHalf(true, false).toImage());
    ASSERT_TRUE(input::pressToolButton(editor->tlb_RatingSwitch, "Plus"));
    EXPECT_EQ(m->Ratings[1], 1);
    EXPECT_EQ(m->Ratings[0], 1);
    EXPECT_TRUE(editor->img_Star[1]->pixmap().toImage() == mainwin::images::starHalf(true, false).toImage());
}

// Plus stops at the top of the scale: clicks past it change nothing, so
// one Minus after them takes one half star off.
TEST_F(EditorEventsTest, PlusStopsAtTheTopOfTheScale)
{
    const struct {
        const char* stars;
        int clicks;                 // Plus, from 3 half stars on
        const char* atTop;          // stored after them
        const char* oneLess;        // stored after one Minus more
    } cases[] = {{"8", 7, "1000", "875"}, {"6", 4, "1000", "833"}, {"20", 19, "1000", "950"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stars);
        m->Settings.save("Stars", c.stars);
        const int n = QString::fromLatin1(c.stars).toInt();
        {
            dao::Recordset& rs = table('D');
            ASSERT_TRUE(rs.findKey(1));
            rs.edit();
            rs.setField("StarsMovie", QString::number(sc::HalfStarsToPerMille(3, n)));
            rs.update();
        }
        openActive('D', "Edit", 1);
        editor->tab_Main->setCurrentIndex(3);
        ASSERT_EQ(m->Ratings[0], 3);
        for (int i = 0; i < c.clicks; ++i)
            ASSERT_TRUE(input::pressToolButton(editor->tlb_RatingSwitch, "Plus"));
        ASSERT_TRUE(input::click(editor->cmd_Apply));
        EXPECT_EQ(stored('D', 1, "StarsMovie"), QString::fromLatin1(c.atTop));
        ASSERT_TRUE(input::pressToolButton(editor->tlb_RatingSwitch, "Minus"));
        ASSERT_TRUE(input::click(editor->cmd_Save));
        EXPECT_EQ(stored('D', 1, "StarsMovie"), QString::fromLatin1(c.oneLess));
        editor.reset();
    }
}

TEST_F(EditorEventsTest, StatusPriceAndCaptionsThatFillTheirFields)
{
    openActive('D', "Edit", 2);
    // The status caption takes the colour of the typed status.
    editor->tab_Main->setCurrentIndex(1);
    ASSERT_TRUE(input::type(combo("cmb_Status")->lineEdit(), "Owned"));
    EXPECT_EQ(editor->lab_StatusCaption->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x00));
    EXPECT_TRUE(editor->lab_StatusCaption->font().bold());
    // The savings follow both price boxes.
    ASSERT_TRUE(input::type(line("txt_Price"), "$20.00"));
    ASSERT_TRUE(input::type(line("txt_PricePaid"), "$15.00"));
    EXPECT_EQ(editor->txt_Savings->text(), "$5.00  \u00B7  25%");

    editor->tab_Main->setCurrentIndex(0);
    ASSERT_TRUE(input::click(editor->lab_Number));
    EXPECT_EQ(line("txt_Number")->text(), "002");
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    ASSERT_TRUE(input::click(editor->lab_Date[0]));
    EXPECT_EQ(line("txt_Released")->text(), today);
    ASSERT_TRUE(input::click(editor->lab_Date[1]));
    EXPECT_EQ(line("txt_Date")->text(), today);
}

// The pick menus: a click on an unticked item puts its value in, a click on
// a ticked one takes it out, Space chooses the highlighted item.
TEST_F(EditorEventsTest, PickMenuItemsChosenByClickOrSpaceFillTheField)
{
    openActive('D', "Edit", 2);
    auto choose = [](const QString& item) {
        return [item](QMenu* menu) { input::clickMenuItem(menu, itemNamed(menu, item)); };
    };
    clickCaption(editor->lab_Genre, choose("mnu_Genre(1)"));
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "Action");
    clickCaption(editor->lab_Genre, choose("mnu_Genre(2)"));
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "Action / Drama");
    clickCaption(editor->lab_Genre, choose("mnu_Genre(1)"));
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "Drama");
    clickCaption(editor->lab_Country, choose("mnu_Country(1)"));
    EXPECT_EQ(combo("cmb_Country")->currentText(), "France");
    clickCaption(editor->lab_Language, choose("mnu_Language(2)"));
    EXPECT_EQ(line("txt_Language")->text(), "German");
    clickCaption(editor->lab_Subtitles, choose("mnu_Language(1)"));
    EXPECT_EQ(line("txt_Subtitles")->text(), "English");
    clickCaption(editor->lab_Extras, choose("mnu_Extra(1)"));
    EXPECT_EQ(memo("txt_Extras")->toPlainText(), "Commentary");

    // The keyboard: Down to the first item, Space chooses it.
    clickCaption(editor->lab_Country, [](QMenu* menu) {
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Space);
    });
    EXPECT_EQ(combo("cmb_Country")->currentText(), "");
    // F5 opens the Genre menu; Escape leaves the field alone.
    input::whenShown("QMenu", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    line("txt_Year")->setFocus();
    ASSERT_TRUE(input::key(Qt::Key_F5));
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "Drama");
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(EditorEventsTest, FunctionKeysOpenEachPickMenuOnce)
{
    openActive('D', "Edit", 2);
    const struct {
        int key;
        QMenu* menu;
    } cases[] = {{Qt::Key_F5, f->mnu_Genres},
                 {Qt::Key_F6, f->mnu_Countries},
                 {Qt::Key_F7, f->mnu_Languages},
                 {Qt::Key_F8, f->mnu_Languages},
                 {Qt::Key_F9, f->mnu_Extras}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        int shown = 0;
        QMenu* seen = nullptr;
        input::whenShown("QMenu", [&](QWidget* w) {
            ++shown;
            seen = static_cast<QMenu*>(w);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        line("txt_Year")->setFocus();
        ASSERT_TRUE(input::key(c.key));
        QApplication::processEvents();
        EXPECT_EQ(seen, c.menu);
        EXPECT_EQ(shown, 1);
        // No second menu follows the first.
        EXPECT_EQ(input::shownMenu(), nullptr);
    }
}

// A pick menu that closes before the window system gives the editor its
// activation back leaves no focus: the key's release then goes on up from
// a control that lets it pass (a memo box) to the editor itself, which
// must not serve it a second time.
TEST_F(EditorEventsTest, AKeyWhoseMenuLeftNoFocusIsServedOnce)
{
    openActive('D', "Edit", 2);
    const struct {
        int key;
        QMenu* menu;
    } keys[] = {{Qt::Key_F5, f->mnu_Genres},
                {Qt::Key_F6, f->mnu_Countries},
                {Qt::Key_F7, f->mnu_Languages},
                {Qt::Key_F9, f->mnu_Extras}};
    for (const auto& k : keys) {
        for (const char* at : {"txt_Extras", "txt_Year", "cmb_Genre"}) {
            SCOPED_TRACE(std::to_string(k.key) + " at " + at);
            int shown = 0, answered = 0, waited = 0;
            const QMetaObject::Connection counting =
                QObject::connect(k.menu, &QMenu::aboutToShow, [&] { ++shown; });
            // Every menu that comes up is closed by Escape; after the first
            // no window is active, as while the window system hands the
            // activation back.
            QTimer answer;
            answer.setInterval(5);
            QObject::connect(&answer, &QTimer::timeout, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu || !menu->isVisible())
                    return;
                if (QGuiApplication::focusWindow() != menu->windowHandle() && ++waited < 200)
                    return;
                waited = 0;
                QTest::keyClick(menu, Qt::Key_Escape);
                if (++answered == 1)
                    QApplication::setActiveWindow(nullptr);
            });
            answer.start();
            ASSERT_TRUE(input::keyAt(editor->control(QLatin1String(at)), k.key));
            QApplication::processEvents();
            answer.stop();
            QObject::disconnect(counting);
            EXPECT_EQ(shown, 1);
            EXPECT_EQ(input::shownMenu(), nullptr);
            ASSERT_TRUE(input::showActive(editor.get()));
        }
    }
}

TEST_F(EditorEventsTest, ToolbarButtonsNewStandardsAndTheLookUps)
{
    int lookups = 0, upc = 0;
    m->OpenLookup = [&](QWidget*) { ++lookups; };
    m->OpenUPCSearch = [&](QWidget*) { ++upc; };
    m->Standards.setValue("DVD", "Studio", "House Studio");
    openActive('D', "Edit", 2);

    ASSERT_TRUE(input::pressToolButton(editor->tlb_Buttons, "Standards"));
    EXPECT_EQ(combo("cmb_Studio")->currentText(), "House Studio");
    ASSERT_TRUE(input::pressToolButton(editor->tlb_Buttons, "Download"));
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(m->LookupSource, "IMDb");
    input::whenShown("QMenu", [](QWidget* w) {
        auto* menu = static_cast<QMenu*>(w);
        input::clickMenuItem(menu, itemNamed(menu, "DVDE"));
    });
    ASSERT_TRUE(input::pressToolButtonArrow(editor->tlb_Buttons, "Download"));
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(m->LookupSource, "DVDE");
    ASSERT_TRUE(input::pressToolButton(editor->tlb_Buttons, "UPCSearch"));
    EXPECT_EQ(upc, 1);
    // Keys go to the focus, which is back in the editor once the menu is gone.
    const auto editorFocused = [this] {
        QWidget* w = QApplication::focusWidget();
        return w && w->window() == editor->window();
    };
    ASSERT_TRUE(editorFocused());
    ASSERT_TRUE(input::key(Qt::Key_F4));
    EXPECT_EQ(lookups, 3);
    ASSERT_TRUE(input::key(Qt::Key_F3));
    EXPECT_EQ(combo("cmb_Studio")->currentText(), "House Studio");
    ASSERT_TRUE(editorFocused());
    ASSERT_TRUE(input::pressToolButton(editor->tlb_Buttons, "New"));
    EXPECT_EQ(m->DialogMode, "New");
    EXPECT_EQ(line("txt_Title")->text(), "");
    EXPECT_EQ(combo("cmb_Studio")->currentText(), "");
    EXPECT_EQ(QApplication::focusWidget(), line("txt_Title"));
    ASSERT_TRUE(input::type(line("txt_Title"), "Fresh"));
    ASSERT_TRUE(input::key(Qt::Key_F2));
    EXPECT_EQ(line("txt_Title")->text(), "");
    EXPECT_EQ(lookups, 3);
    EXPECT_EQ(upc, 1);
}

// Another title shows the folder's "cover.png"; a picture of that name
// browsed from elsewhere replaces it only when the person says so.
TEST_F(EditorEventsTest, BrowsingAPictureOfATakenNameAsksBeforeReplacingIt)
{
    const QString cover = pictures + "cover.png";
    QImage(20, 30, QImage::Format_RGB32).save(cover);
    const QString question = "Another Picture named 'cover.png' is already in the Picture folder.\n\nClick 'Yes' to "
                             "replace it, 'No' to keep both (the new Picture is copied as 'cover 2.png'), or "
                             "'Cancel' to leave the Picture as it is.";
    const struct {
        Dialogs::Answer answer;
        QSize source;
        QString shown;                        // the editor's picture afterwards
        QSize cover, second;                  // "cover.png", "cover 2.png" (invalid: none)
    } cases[] = {
        {Dialogs::Answer::Cancel, {11, 11}, "", {20, 30}, {}},
        {Dialogs::Answer::No, {12, 12}, "cover 2.png", {20, 30}, {12, 12}},
        {Dialogs::Answer::Yes, {13, 13}, "cover.png", {13, 13}, {12, 12}},
    };
    const auto sizeOf = [](const QString& file) { return QFileInfo::exists(file) ? QImage(file).size() : QSize(); };
    openActive('D', "Edit", 1);
    editor->tab_Main->setCurrentIndex(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        const QString source = root() + QString("/elsewhere%1/cover.png").arg(c.source.width());
        QDir().mkpath(QFileInfo(source).absolutePath());
        QImage(c.source, QImage::Format_RGB32).save(source);
        Dialogs::clearShown();
        Dialogs::setNextFileNames({source});
        Dialogs::setNextAnswer(c.answer);
        ASSERT_TRUE(input::pressToolButton(editor->tlb_ButtonPicture, "Browse"));
        ASSERT_FALSE(Dialogs::shownTexts().isEmpty());
        if (c.answer == Dialogs::Answer::Cancel)
            EXPECT_EQ(Dialogs::shownTexts().last(), question);
        EXPECT_EQ(Dialogs::shown().back().buttons, Dialogs::Buttons::YesNoCancel);
        EXPECT_EQ(editor->pictureName(), c.shown);
        EXPECT_EQ(sizeOf(cover), c.cover);
        EXPECT_EQ(sizeOf(pictures + "cover 2.png"), c.second);
    }
    // The same picture again is already there: nothing is asked.
    Dialogs::clearShown();
    Dialogs::setNextFileNames({root() + "/elsewhere13/cover.png"});
    ASSERT_TRUE(input::pressToolButton(editor->tlb_ButtonPicture, "Browse"));
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    EXPECT_EQ(editor->pictureName(), "cover.png");
}

TEST_F(EditorEventsTest, PicturePageButtonsAndUrlButton)
{
    const QString picture = pictures + "cover.png";
    QImage(20, 30, QImage::Format_RGB32).save(picture);
    const QString source = root() + "/other.png";
    QImage(10, 10, QImage::Format_RGB32).save(source);
    openActive('D', "Edit", 1);
    editor->tab_Main->setCurrentIndex(4);
    // The collection was the last file a dialog returned (its Open dialog).
    m->LastDialogFile = m->CurrentDatabasePath;
    Dialogs::setNextFileNames({source});
    ASSERT_TRUE(input::pressToolButton(editor->tlb_ButtonPicture, "Browse"));
    // The dialog starts in the picture folder, with no name: a collection is
    // no picture.
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().startFolder, m->Settings.get("PictureFolder"));
    EXPECT_EQ(Dialogs::shown().back().proposed, "");
    EXPECT_EQ(editor->pictureName(), "other.png");
    EXPECT_TRUE(QFileInfo::exists(pictures + "other.png"));
    ASSERT_TRUE(input::doubleClick(editor->img_Picture));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(pictures + "other.png"));
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    ASSERT_TRUE(input::pressToolButton(editor->tlb_ButtonPicture, "Remove"));
    EXPECT_EQ(editor->pictureName(), "");
    EXPECT_FALSE(editor->buttonAction(editor->tlb_ButtonPicture, "Remove")->isEnabled());

    editor->tab_Main->setCurrentIndex(3);
    line("txt_URL")->clear();
    ASSERT_TRUE(input::type(line("txt_URL"), "https://example.com/film"));
    ASSERT_TRUE(input::pressToolButton(editor->tlb_ButtonURL, "URL"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], QUrl("https://example.com/film"));
}

// A key of the main window that opened an editor is not served again when
// the editor closes: Cancel, Escape and OK each end with one editor shown.
TEST_F(EditorEventsTest, AnEditorOpenedByAKeyDoesNotComeBack)
{
    sc::InstallEditorCommands(*m, *f);
    ASSERT_TRUE(input::showActive(f.get()));
    const struct {
        int key;
        const char* close;   // "cmd_Close", "Escape" or "cmd_Save"
    } cases[] = {{Qt::Key_F2, "cmd_Close"}, {Qt::Key_F2, "Escape"}, {Qt::Key_F9, "cmd_Close"},
                 {Qt::Key_F10, "Escape"},   {Qt::Key_F11, "cmd_Save"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + c.close);
        const QString how = QLatin1String(c.close);
        modal_guard::ExpectModal editors("sc::TitleEditor", [how](QWidget* w) {
            input::showActive(w);
            if (how == "Escape") {
                input::key(Qt::Key_Escape);
                return;
            }
            if (how == "cmd_Save")
                input::type(w->findChild<QLineEdit*>("txt_Title"), "Kept");
            input::click(w->findChild<QPushButton*>(how));
        });
        ASSERT_TRUE(input::showActive(f.get()));
        f->lst_DVD->setFocus();
        ASSERT_TRUE(input::key(c.key));
        input::waitFor([] { return !QApplication::activeModalWidget(); }, 3000);
        QApplication::processEvents();
        EXPECT_EQ(editors.count(), 1);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// ------------------------------------------------------------------ value dialog

TEST_F(EditorEventsTest, ValueDialogToggleButtonsAndClose)
{
    dao::Recordset& rs = table('D');
    rs.findKey(1);
    rs.edit();
    rs.setField("Price", "$10.00");
    rs.update();
    addTitle('T', 7, "Tape", {{"Price", "$4.00"}});
    fillLists();
    f->lst_DVD->clearRowSelection();
    form_Value v(*m, f.get());
    modal_guard::ExpectModal shown("form_Value");
    ASSERT_TRUE(input::showActive(&v));
    EXPECT_EQ(v.txt_Number->text(), "0");
    ASSERT_TRUE(input::pressToolButton(v.tlb_Value, "DVDs"));
    EXPECT_EQ(v.txt_Number->text(), "3");
    EXPECT_EQ(v.txt_ActualValue->text(), "$10.00");
    ASSERT_TRUE(input::pressToolButton(v.tlb_Value, "Tapes"));
    EXPECT_EQ(v.txt_Number->text(), "4");
    EXPECT_EQ(v.txt_ActualValue->text(), "$14.00");
    ASSERT_TRUE(input::pressToolButton(v.tlb_Value, "Selected"));
    EXPECT_EQ(v.txt_Number->text(), "0");
    EXPECT_FALSE(v.button("Tapes")->isChecked());
    ASSERT_TRUE(input::pressToolButton(v.tlb_Value, "LDs"));
    ASSERT_TRUE(input::pressToolButton(v.tlb_Value, "LDs"));
    EXPECT_TRUE(v.button("Selected")->isChecked());
    ASSERT_TRUE(input::click(v.cmd_Close));
    EXPECT_FALSE(v.isVisible());
    ASSERT_TRUE(input::showActive(&v));
    ASSERT_TRUE(input::key(Qt::Key_Escape));
    EXPECT_FALSE(v.isVisible());
}
