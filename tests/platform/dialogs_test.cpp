#include "input.h"
#include "modal_guard.h"
#include "testutil.h"

#include "core/Dialogs.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

// Closes a file dialog with Esc, as a person leaves it. One that stays open
// is closed all the same, with a failure, so a test never waits on it.
void leave(QFileDialog* dialog)
{
    input::key(Qt::Key_Escape);
    if (dialog->isVisible()) {
        ADD_FAILURE() << "Esc did not close the dialog";
        dialog->reject();
    }
}

} // namespace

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

// The open dialog for several files reads double quotes as the marks around
// each name; a typed name that holds quotes (as title files are named) is
// still that one file, and several files picked or typed in quotes still
// come back together.
TEST_F(TempHome, OpenDialogForSeveralFilesTakesATypedNameThatHoldsQuotes)
{
    using platform::Dialogs;
    Dialogs::endScript();
    const QString folder = path("titles");
    const QString dark = "Empire \"Dark\", Night.twl";
    for (const QString& name : {dark, QString("Alien.twt"), QString("Heat.twd"), QString("Dark")})
        writeAll(folder + "/" + name, "x");
    // The dialog's rows sit below the folder's index of its model: clicked
    // here by name, as a person finds them.
    auto indexOf = [](QAbstractItemView* view, const QString& name) {
        for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
            const QModelIndex index = view->model()->index(r, 0, view->rootIndex());
            if (index.data().toString() == name)
                return index;
        }
        return QModelIndex();
    };
    auto clickName = [&](QAbstractItemView* view, const QString& name, Qt::KeyboardModifiers mods) {
        const QModelIndex index = indexOf(view, name);
        ASSERT_TRUE(index.isValid()) << name.toStdString();
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->visualRect(index).center());
    };
    const struct {
        const char* name;
        std::function<void(QFileDialog*)> act;
        QStringList expected;
    } cases[] = {
        {"a typed name with quotes",
         [&](QFileDialog* d) {
             auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
             ASSERT_NE(edit, nullptr);
             input::type(edit, dark);
             input::key(Qt::Key_Return);
         },
         {folder + "/" + dark}},
        {"names typed in quotes",
         [&](QFileDialog* d) {
             input::type(d->findChild<QLineEdit*>("fileNameEdit"), "\"Alien.twt\" \"Heat.twd\"");
             input::key(Qt::Key_Return);
         },
         {folder + "/Alien.twt", folder + "/Heat.twd"}},
        {"files picked in the list",
         [&](QFileDialog* d) {
             // The list or the detail view, whichever the dialog shows.
             QAbstractItemView* view = d->findChild<QAbstractItemView*>("listView");
             if (!view || !view->isVisible())
                 view = d->findChild<QAbstractItemView*>("treeView");
             ASSERT_NE(view, nullptr);
             ASSERT_TRUE(input::waitFor([&] { return indexOf(view, "Heat.twd").isValid(); }));
             clickName(view, "Alien.twt", {});
             clickName(view, "Heat.twd", Qt::ControlModifier);
             input::key(Qt::Key_Return);
         },
         {folder + "/Alien.twt", folder + "/Heat.twd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        modal_guard::ExpectModal dialog("QFileDialog", [&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            // Names typed or looked for in another folder are not found.
            if (d->directory().absolutePath() != folder) {
                ADD_FAILURE() << "the dialog shows " << d->directory().absolutePath().toStdString();
                leave(d);
                return;
            }
            c.act(d);
        });
        // No message box either: a name that is not found says so in one.
        QStringList chosen = Dialogs::openFiles(nullptr, {"Scenecase Titles", "*.twt;*.twl;*.twd"},
                                                "Import a Scenecase Title", folder, true);
        chosen.sort();
        EXPECT_EQ(chosen, c.expected);
        EXPECT_EQ(dialog.count(), 1);
    }
}

// Every file dialog opens in the folder its caller gives, not in the working
// folder or wherever the last dialog was (each case has a folder of its own):
// the folder each one shows is read, and each is left with Esc, which
// chooses nothing.
TEST_F(TempHome, FileDialogsOpenInTheFolderTheyAreGiven)
{
    using platform::Dialogs;
    Dialogs::endScript();
    const QStringList filter = {"Scenecase Titles", "*.twt;*.twl;*.twd"};
    const struct {
        const char* name;
        std::function<bool(const QString&)> cancelled;
    } cases[] = {
        {"open one file",
         [&](const QString& start) { return Dialogs::openFiles(nullptr, filter, "Open", start, false).isEmpty(); }},
        {"open several files",
         [&](const QString& start) { return Dialogs::openFiles(nullptr, filter, "Import", start, true).isEmpty(); }},
        {"save", [&](const QString& start) { return Dialogs::saveFile(nullptr, filter, "Save", start).isEmpty(); }},
        {"folder",
         [&](const QString& start) { return Dialogs::folder(nullptr, "Select Export Folder", start).isEmpty(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString start = path(c.name);
        QDir().mkpath(start);
        QString shown;
        modal_guard::ExpectModal dialog("QFileDialog", [&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            shown = d->directory().absolutePath();
            leave(d);
        });
        EXPECT_TRUE(c.cancelled(start));
        EXPECT_EQ(dialog.count(), 1);
        EXPECT_EQ(shown, start);
    }
}
