#include "input.h"
#include "modal_guard.h"
#include "testutil.h"

#include "core/Dialogs.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

// Qt's own file dialog shows every column whole: the dates are not cut.
TEST_F(TempHome, FileDialogColumnsShowTheirDatesWhole)
{
    for (const char* name : {"a report with a long name.html", "b.html"})
        writeAll(path(QString("files/") + name), "x");
    QFileDialog dialog(nullptr, "Open", path("files"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(420, 300);
    platform::Dialogs::fitFileDialogColumns(dialog);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) == 2; }, 5000));
    QApplication::processEvents();
    for (int row = 0; row < 2; ++row) {
        const QModelIndex date = view->model()->index(row, 3, view->rootIndex());
        const QString text = date.data().toString();
        ASSERT_FALSE(text.isEmpty());
        EXPECT_GE(view->header()->sectionSize(3), view->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    }
    dialog.close();
}

// Unscripted, the questions of the layers below are shown in real windows
// (the guarded application installed the widget dialogs), and what the
// person does there is the answer.
TEST_F(TempHome, UnscriptedQuestionsAreShownInRealWindows)
{
    using platform::Dialogs;
    Dialogs::endScript();
    {
        modal_guard::ExpectModal box("QMessageBox", [](QWidget* w) {
            auto* mb = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(mb, nullptr);
            EXPECT_EQ(mb->text(), "Replace the picture?");
            EXPECT_EQ(mb->windowTitle(), "Korvel Scenecase");
            input::click(mb->button(QMessageBox::Yes));
        });
        EXPECT_EQ(Dialogs::message(nullptr, "Replace the picture?", Dialogs::Icon::Question,
                                   Dialogs::Buttons::YesNoCancel),
                  Dialogs::Answer::Yes);
        EXPECT_EQ(box.count(), 1);
    }
    {
        modal_guard::ExpectModal prompt("QInputDialog", [](QWidget* w) {
            auto* line = w->findChild<QLineEdit*>();
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->echoMode(), QLineEdit::Password);
            input::type(line, "Heat");
            input::key(Qt::Key_Return);
        });
        EXPECT_EQ(Dialogs::text(nullptr, "Password", "Type it:", true), std::optional<QString>("Heat"));
        EXPECT_EQ(prompt.count(), 1);
    }
    EXPECT_TRUE(Dialogs::shown().empty());
}
