// The editors when the collection cannot be read or written: Apply, OK and
// the step buttons show the error trap's message, store nothing half-way and
// work again once the collection does.
#include "editor_fixture.h"

#include "DatabaseFault.h"
#include "input.h"

#include <QAction>
#include <QPushButton>
#include <QToolBar>
#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

using platform::Dialogs;

// Two helpers serve the tests: type() edits a box through key events, and trapMessage() builds the
// exact text the error trap must show. The name form_FormatDVD is fixed in that text, so it fits
// the DVD editor only, and every test here opens 'D'.
class EditorFaultTest : public EditorTest {
protected:
    void type(const QString& control, const QString& text)
    {
        // Selecting all first makes the keys replace the old text; without it "Aliens" would be
        // typed into "Alien" instead of taking its place.
        QLineEdit* e = line(control);
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    static QString trapMessage(const QString& proc, const QString& text)
    {
        // For example, "ShowTitle" and "Disk or network error." give "An error occurred in
        // form_FormatDVD.ShowTitle:", a line break, and then the error text.
        return "An error occurred in form_FormatDVD." + proc + ":\n" + text;
    }
};

TEST_F(EditorFaultTest, ApplyAndOkKeepTheEditsWhileTheCollectionFailsAndStoreThemOnceItWorks)
{
    addTitle('D', 1, "Alien", {{"Genre", "Science Fiction"}});
    fillLists();
    open('D', "Edit", 1);
    type("txt_Title", "Aliens");
    {
        // The fault lasts as long as this block. The reads and the second OK below come after it,
        // when the collection works again.
        DatabaseFault fault;
        input::click(editor->cmd_Apply);
        input::click(editor->cmd_Save);
        // OK reports cmd_Apply_Click as well, so the two clicks must give the same text twice.
        const QString failed =
            trapMessage("cmd_Apply_Click", "The Title could not be stored.\n\nDisk or network error.");
        EXPECT_EQ(Dialogs::shownTexts(), QStringList({failed, failed}));
        ASSERT_FALSE(Dialogs::shown().empty());
        EXPECT_EQ(Dialogs::shown().back().buttons, Dialogs::Buttons::RetryCancel);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(line("txt_Title")->text(), "Aliens");
        EXPECT_EQ(m->DialogMode, "Edit");
    }
    EXPECT_EQ(stored('D', 1, "Title"), "Alien");

    input::click(editor->cmd_Save);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(stored('D', 1, "Title"), "Aliens");
    EXPECT_EQ(stored('D', 1, "Genre"), "Science Fiction");
    EXPECT_EQ(f->lst_DVD->text(f->lst_DVD->row("D1"), 0), "Aliens");
    // Still the two messages from the failed clicks: the OK that worked added none.
    EXPECT_EQ(Dialogs::shownTexts().size(), 2);
}

TEST_F(EditorFaultTest, RetryAfterAFailedWriteStoresANewTitleOnce)
{
    open('D', "New");
    type("txt_Title", "Brazil");
    // Only the first INSERT fails, so the retry can pass. The answer must be set before the click,
    // because the message is answered while the click is still being handled.
    DatabaseFault fault({"INSERT"}, 1);
    Dialogs::setNextAnswer(Dialogs::Answer::Retry);
    input::click(editor->cmd_Apply);
    EXPECT_EQ(fault.failures(), 1);
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{trapMessage("cmd_Apply_Click", "The Title could not be stored.\n\nDisk or network error.")});
    // One record, not two: the failed attempt left nothing behind. The editor has also moved from
    // New to Edit on record 1.
    EXPECT_EQ(m->DVDRecordset->recordCount(), 1);
    EXPECT_EQ(stored('D', 1, "Title"), "Brazil");
    EXPECT_EQ(m->DialogMode, "Edit");
    EXPECT_EQ(m->CurrentID, 1);
    EXPECT_GE(f->lst_DVD->row("D1"), 0);
}

TEST_F(EditorFaultTest, AStoredTitleWhoseListsCannotFollowStaysStored)
{
    addTitle('D', 1, "Alien");
    fillLists();
    open('D', "Edit", 1);
    type("txt_Title", "Aliens");
    // The write goes through; every read after it fails.
    bool written = false;
    // Statements before the UPDATE pass, the UPDATE passes and sets the flag, and later ones get
    // SQLITE_IOERR unless they are UPDATEs too. The hook refers to a local variable, so it must be
    // taken out before the test ends.
    dao::setStatementHook([&written](const QString& sql) {
        if (sql.startsWith("UPDATE")) {
            written = true;
            return SQLITE_OK;
        }
        return written ? SQLITE_IOERR : SQLITE_OK;
    });
    // Ctrl+S applies from any box.
    line("txt_Title")->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), line("txt_Title"));
    input::key(line("txt_Title"), Qt::Key_S, Qt::ControlModifier);
    // Taken out here so that stored() below can read the collection again.
    dao::setStatementHook({});
    ASSERT_TRUE(written);
    ASSERT_FALSE(Dialogs::shown().empty());
    // The text lacks "The Title could not be stored.", since the write itself succeeded.
    EXPECT_EQ(Dialogs::shown()[0].text, trapMessage("cmd_Apply_Click", "Disk or network error."));
    // Going on is offered: nothing is written past this point.
    EXPECT_EQ(Dialogs::shown()[0].buttons, Dialogs::Buttons::AbortRetryIgnore);
    EXPECT_EQ(stored('D', 1, "Title"), "Aliens");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(m->DialogMode, "Edit");
}

TEST_F(EditorFaultTest, AStepThatCannotReadTheNextTitleStaysOnTheShownOne)
{
    addTitle('D', 1, "Alien");
    addTitle('D', 2, "Heat");
    fillLists();
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    f->lst_DVD->setCurrentRow(f->lst_DVD->row("D1"));
    open('D', "Edit", 1);
    QAction* plus = editor->buttonAction(editor->tlb_Step, "Plus");
    {
        DatabaseFault fault;
        input::click(editor->tlb_Step, plus);
    }
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{trapMessage("ShowTitle", "Disk or network error.")});
    // CurrentID, the list row and the boxes must all stay on title 1. If CurrentID alone had moved
    // to 2, an Apply could write Alien's fields into Heat's record.
    EXPECT_EQ(m->CurrentID, 1);
    EXPECT_EQ(f->lst_DVD->currentRow(), f->lst_DVD->row("D1"));
    EXPECT_EQ(line("txt_Title")->text(), "Alien");

    // An Apply now stores the shown title into its own record only.
    type("txt_Title", "Aliens");
    input::click(editor->cmd_Apply);
    EXPECT_EQ(stored('D', 1, "Title"), "Aliens");
    EXPECT_EQ(stored('D', 2, "Title"), "Heat");

    // And the step works again, towards wherever the other title's row is.
    const bool heatAbove = f->lst_DVD->row("D2") < f->lst_DVD->currentRow();
    input::click(editor->tlb_Step, heatAbove ? editor->buttonAction(editor->tlb_Step, "Minus") : plus);
    EXPECT_EQ(line("txt_Title")->text(), "Heat");
    EXPECT_EQ(m->CurrentID, 2);
    // The one message is from the failed step; the Apply and the second step added none.
    EXPECT_EQ(Dialogs::shownTexts().size(), 1);
}

TEST_F(EditorFaultTest, AnEditorThatCannotReadItsTitleClosesWithoutStoring)
{
    addTitle('D', 1, "Alien", {{"Genre", "Science Fiction"}});
    fillLists();
    {
        DatabaseFault fault;
        open('D', "Edit", 1);
        EXPECT_EQ(Dialogs::shownTexts(), QStringList{trapMessage("ShowTitle", "Disk or network error.")});
        // The editor may close only once events run, so the test waits up to two seconds for it,
        // still inside the fault.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !editor->isVisible(); }, 2000));
    }
    // Genre shows whether the boxes that were never filled got stored: that would have replaced it
    // with an empty text.
    EXPECT_EQ(stored('D', 1, "Genre"), "Science Fiction");
    EXPECT_TRUE(f->lst_DVD->multiSelect());

    open('D', "Edit", 1);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(line("txt_Title")->text(), "Alien");
}
