// The export dialog as a person uses it: opened from the main menu, lists
// edited by clicks, the text file and the database copy written by OK.
#include "dialog_fixture.h"

#include "formats/ExportCollection.h"
#include "exchange/form_Export.h"
#include "core/AtomicFile.h"
#include "core/SettingsStore.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using platform::Dialogs;
namespace ex = sc::exchange;

class ExportDialogTest : public ExchangeWindowTest {
protected:
    // The folder is stored after the base SetUp, which creates m, and before a dialog opens,
    // because the dialog takes its folder from the setting when it is built.
    void SetUp() override
    {
        ExchangeWindowTest::SetUp();
        out = root() + "/exports";
        QDir().mkpath(out);
        m->Settings.save("ExportFolder", out);
    }

    // Shows the dialog without a modal loop, so the test keeps control and can still ask the
    // dialog for its state after OK or Cancel has closed it. The caller owns it. Waiting for
    // exposure matters because the clicks that follow need a laid out window.
    std::unique_ptr<form_Export> open()
    {
        auto d = std::make_unique<form_Export>(*m, *f);
        d->show();
        QApplication::setActiveWindow(d.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    static void press(QToolBar* bar, const QString& key)
    {
        // The key is the action's object name, looked up below this bar; the same key on another
        // toolbar is not found.
        input::click(bar, bar->findChild<QAction*>(key));
    }
    // Chooses the text target, Table or Cascading, a separator and the quote option.
    void textOptions(form_Export& d, bool table, const QString& separator, bool quotes)
    {
        // The text target comes first because the tab widget is disabled while the database target
        // is chosen.
        input::click(d.opt_Text);
        ASSERT_TRUE(input::clickTab(d.tab_TextFile, 1));
        input::click(d.opt_Style[table ? 1 : 0]);
        // Cascading disables the separator box, so a separator is typed for Table only, where
        // choosing the style also moves the focus into the box.
        if (table) {
            EXPECT_TRUE(d.txt_Separator->hasFocus());
            // Selecting the old text makes the typing replace it: "," becomes ";" and not ",;".
            d.txt_Separator->selectAll();
            QTest::keyClicks(d.txt_Separator, separator);
        }
        // A click toggles the box, so it is made only when the state differs from the one wanted.
        if (d.chk_QuotationMarks->isChecked() != quotes)
            input::click(d.chk_QuotationMarks);
        // Page 0 holds the column lists; a caller that goes on with keepColumns needs it in front.
        ASSERT_TRUE(input::clickTab(d.tab_TextFile, 0));
    }
    // Leaves only the given columns in the shown list, in their order.
    void keepColumns(form_Export& d, const QStringList& keep)
    {
        // Row 0 is removed again and again, since the entries below move up after each removal.
        while (d.lst_ColumnsShow->count() > 0) {
            clickRow(d.lst_ColumnsShow, 0);
            press(d.tlb_Columns, "Remove");
        }
        for (const QString& c : keep) {
            // The available list is sorted and shrinks with each Add, so the row is looked up anew
            // for every column.
            const auto found = d.lst_ColumnsAll->findItems(c, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << c.toStdString();
            clickRow(d.lst_ColumnsAll, d.lst_ColumnsAll->row(found.first()));
            press(d.tlb_Columns, "Add");
        }
        // Add appends to the shown list, which is why the order of keep becomes the order of the
        // columns.
        ASSERT_EQ(d.shownColumns(), keep);
    }

    // The export folder without a trailing slash; tests append "/My Collection.txt" or "/My
    // Collection.mdb".
    QString out;
};

TEST_F(ExportDialogTest, OpensFromTheMenuWithTapesAndEveryDefaultColumn)
{
    EXPECT_TRUE(f->mnu_DatabaseExport->isEnabled());
    bool seen = false;
    // The handler is set before the menu item is chosen, because the modal dialog runs inside that
    // call until the Escape at the end of the handler closes it.
    input::whenModal<form_Export>([&](form_Export* d) {
        // Shows that the handler ran; without it the checks below could be skipped and the test
        // would still pass.
        seen = true;
        EXPECT_EQ(d->windowTitle(), "Export Database");
        EXPECT_TRUE(d->opt_Access->isChecked());
        EXPECT_FALSE(d->tab_TextFile->isEnabled());
        EXPECT_EQ(d->pressedMedium(), QChar('T'));
        EXPECT_EQ(d->lab_Columns->text(), "Tapes");
        EXPECT_EQ(d->shownColumns(), ex::DefaultExportColumns('T'));
        EXPECT_TRUE(d->availableColumns().isEmpty());
        for (const char* key : {"Tapes", "DVDs", "LaserDiscs"})
            EXPECT_TRUE(d->mediumButton(key)->isEnabled()) << key;
        EXPECT_EQ(d->txt_Folder->text(), out);
        EXPECT_TRUE(d->cmd_OK->isEnabled());
        EXPECT_TRUE(d->cmd_OK->isDefault());
        // isEnabledTo leaves out the disabled state of the tab widget itself. Plain isEnabled
        // would be false here, since a child of a disabled widget is disabled too.
        EXPECT_TRUE(d->txt_Separator->isEnabledTo(d->tab_TextFile));
        EXPECT_EQ(d->txt_Separator->text(), ",");
        EXPECT_TRUE(d->chk_QuotationMarks->isChecked());
        EXPECT_TRUE(d->opt_Style[0]->isChecked());
        EXPECT_FALSE(d->prg_Export->isVisible());
        // The key goes to the list, which has no use for Escape, and so passes up to the dialog,
        // which closes without exporting.
        input::key(d->lst_ColumnsShow, Qt::Key_Escape);
    });
    chooseDatabaseItem("mnu_DatabaseExport");
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(QDir(out).isEmpty());
}

TEST_F(ExportDialogTest, MediumButtonsFollowTheListsAndThePagesSwitchedOff)
{
    const struct {
        const char* name;
        const char* tapes;   // setting TabTapes ("" = not stored)
        bool emptyDVDs;
        // The medium expected to be pressed at opening: tapes if they can be used, else DVDs, else
        // LaserDiscs.
        QChar pressed;
        QStringList enabled;
    } cases[] = {
        {"all there", "1", false, 'T', {"Tapes", "DVDs", "LaserDiscs"}},
        {"Tapes switched off", "0", false, 'D', {"DVDs", "LaserDiscs"}},
        {"Tapes switched off in words", "False", false, 'D', {"DVDs", "LaserDiscs"}},
        {"not stored counts as on", "", false, 'T', {"Tapes", "DVDs", "LaserDiscs"}},
        {"Tapes off, no DVDs", "0", true, 'L', {"LaserDiscs"}},
    };
    // The cases share one main window. The emptied DVD list is not filled again, so the case that
    // empties it has to stay last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty string in the table removes the key, so the dialog meets a setting that is
        // absent and not one that is stored empty.
        if (*c.tapes)
            m->Settings.save("TabTapes", c.tapes);
        else
            m->Settings.remove("TabTapes");
        if (c.emptyDVDs)
            f->lst_DVD->clear();
        // Opened after the setting and the list are prepared, since the buttons are expected to
        // reflect their state at opening.
        auto d = open();
        EXPECT_EQ(d->pressedMedium(), c.pressed);
        QStringList enabled;
        for (const char* key : {"Tapes", "DVDs", "LaserDiscs"})
            if (d->mediumButton(key)->isEnabled())
                enabled << key;
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(d->shownColumns(), ex::DefaultExportColumns(c.pressed));
    }
}

TEST_F(ExportDialogTest, WithNoMediumATextExportWritesOnlyTheLayout)
{
    // Only the lists of the main window are emptied; the titles stay in the collection. The media
    // offered therefore follow the lists.
    for (ListView* l : {f->lst_Tape, f->lst_DVD, f->lst_LD})
        l->clear();
    auto d = open();
    // A null character stands for no medium pressed.
    EXPECT_TRUE(d->pressedMedium().isNull());
    EXPECT_EQ(d->lst_ColumnsShow->count(), 0);
    EXPECT_EQ(d->lst_ColumnsAll->count(), 0);
    for (const char* key : {"Tapes", "DVDs", "LaserDiscs"})
        EXPECT_FALSE(d->mediumButton(key)->isEnabled());
    textOptions(*d, true, ";", true);
    input::click(d->cmd_OK);
    EXPECT_FALSE(d->isVisible());
    // With no columns the heading line is empty, so the file is one line ending and no rows
    // follow.
    EXPECT_EQ(readAll(out + "/My Collection.txt"), "\r\n");
}

TEST_F(ExportDialogTest, ColumnButtonsMoveEntriesBetweenAndWithinTheLists)
{
    auto d = open();
    // The column lists lie in the tab widget, which is enabled only for the text target.
    input::click(d->opt_Text);
    QAction* add = d->columnButton("Add");
    QAction* remove = d->columnButton("Remove");
    QAction* up = d->columnButton("Up");
    QAction* down = d->columnButton("Down");
    EXPECT_FALSE(add->isEnabled());   // nothing left to add
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_FALSE(up->isEnabled());    // the first entry is selected
    EXPECT_TRUE(down->isEnabled());

    // Remove Genre and Country (a second row added with Ctrl): back into the sorted list.
    clickRow(d->lst_ColumnsShow, 2);
    // Rows 2 and 3 are Genre and Country, so the entries after Title and Number close up and Year
    // comes to row 2.
    clickRow(d->lst_ColumnsShow, 3, Qt::ControlModifier);
    press(d->tlb_Columns, "Remove");
    EXPECT_EQ(d->availableColumns(), QStringList({"Country", "Genre"}));
    EXPECT_EQ(d->shownColumns().mid(0, 4), QStringList({"Title", "Number", "Year", "Runtime"}));
    // The selection stays at the place of the first removed entry, which now holds Year.
    EXPECT_EQ(d->lst_ColumnsShow->currentRow(), 2);
    EXPECT_EQ(d->lst_ColumnsAll->currentRow(), 0);
    // lst_ColumnsTape is the list remembered for tapes. It has to follow each edit at once, or
    // switching the medium would lose the change.
    EXPECT_EQ(d->lst_ColumnsTape, d->shownColumns());
    EXPECT_TRUE(add->isEnabled());

    // Add Genre: it goes to the end of both lists, which selects it.
    clickRow(d->lst_ColumnsAll, 1);
    press(d->tlb_Columns, "Add");
    EXPECT_EQ(d->shownColumns().last(), "Genre");
    EXPECT_EQ(d->lst_ColumnsTape.last(), "Genre");
    EXPECT_EQ(d->lst_ColumnsShow->currentRow(), d->lst_ColumnsShow->count() - 1);
    EXPECT_EQ(d->availableColumns(), QStringList{"Country"});
    EXPECT_EQ(d->lst_ColumnsAll->currentRow(), 0);   // moved to the new last entry
    EXPECT_FALSE(down->isEnabled());
    EXPECT_TRUE(up->isEnabled());

    // Up twice and Down once, by the toolbar; the entry stays selected.
    press(d->tlb_Columns, "Up");
    press(d->tlb_Columns, "Up");
    press(d->tlb_Columns, "Down");
    const int n = d->lst_ColumnsShow->count();
    // Genre started last, after Alternative Titles and URL. Up puts it before URL, Up again before
    // Alternative Titles, and Down back between the two.
    EXPECT_EQ(d->shownColumns().mid(n - 3), QStringList({"Alternative Titles", "Genre", "URL"}));
    EXPECT_EQ(d->lst_ColumnsShow->currentItem()->text(), "Genre");
    EXPECT_EQ(d->lst_ColumnsTape, d->shownColumns());

    // Up stops at the top.
    clickRow(d->lst_ColumnsShow, 1);
    // Row 1 is Number, so Up swaps it with Title and it becomes the first entry, where Up has
    // nothing left to do.
    press(d->tlb_Columns, "Up");
    EXPECT_EQ(d->shownColumns().first(), "Number");
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());

    // Double clicks: in the shown list it removes, in the available list it adds.
    doubleClickRow(d->lst_ColumnsShow, 0);
    EXPECT_TRUE(d->availableColumns().contains("Number"));
    // The available list is sorted, so the row of Number depends on what else is there and is
    // looked up.
    const auto number = d->lst_ColumnsAll->findItems("Number", Qt::MatchExactly);
    ASSERT_EQ(number.size(), 1);
    doubleClickRow(d->lst_ColumnsAll, d->lst_ColumnsAll->row(number.first()));
    EXPECT_EQ(d->shownColumns().last(), "Number");

    // By keys: Tab from the available list to Add, Space presses it.
    clickRow(d->lst_ColumnsAll, 0);
    // The text is read before Add, because adding takes the entry out of this list.
    const QString first = d->lst_ColumnsAll->item(0)->text();
    input::key(d->lst_ColumnsAll, Qt::Key_Tab);
    QWidget* addButton = d->tlb_Columns->widgetForAction(add);
    // Tab must have reached the tool button itself; otherwise the Space below would not show that
    // the keyboard alone is enough.
    ASSERT_TRUE(addButton->hasFocus());
    input::key(addButton, Qt::Key_Space);
    EXPECT_EQ(d->shownColumns().last(), first);

    // Emptying the shown list turns Remove, Up and Down off.
    while (d->lst_ColumnsShow->count() > 0) {
        clickRow(d->lst_ColumnsShow, 0);
        press(d->tlb_Columns, "Remove");
    }
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    // Nothing was available at the start, so once the shown list is empty all 45 tape columns are
    // here.
    EXPECT_EQ(d->lst_ColumnsAll->count(), 45);
    EXPECT_TRUE(d->lst_ColumnsTape.isEmpty());
}

TEST_F(ExportDialogTest, EachMediumKeepsItsListAndTableLeavesTheMemosOut)
{
    auto d = open();
    input::click(d->opt_Text);
    // Removing Title from the Tape list, switching to DVD and back.
    clickRow(d->lst_ColumnsShow, 0);
    // Only the tape list changes. The DVD list below still has its full default, and Title is
    // still missing after the return to tapes.
    press(d->tlb_Columns, "Remove");
    press(d->tlb_ColumnsLists, "DVDs");
    EXPECT_EQ(d->lab_Columns->text(), "DVDs");
    EXPECT_EQ(d->shownColumns(), ex::DefaultExportColumns('D'));
    press(d->tlb_ColumnsLists, "Tapes");
    EXPECT_FALSE(d->shownColumns().contains("Title"));
    EXPECT_EQ(d->availableColumns(), QStringList{"Title"});

    // Table: Notes removed is not offered again at the next medium click...
    ASSERT_TRUE(input::clickTab(d->tab_TextFile, 1));
    input::click(d->opt_Style[1]);
    ASSERT_TRUE(input::clickTab(d->tab_TextFile, 0));
    // The row is looked up because earlier removals have shifted the entries.
    const int notes = int(d->shownColumns().indexOf("Notes"));
    clickRow(d->lst_ColumnsShow, notes);
    press(d->tlb_Columns, "Remove");
    // Removing a memo column still puts it into the available list. Table leaves memos out only
    // when a medium click builds that list again, so pressing the same medium is enough to see it.
    EXPECT_TRUE(d->availableColumns().contains("Notes"));
    press(d->tlb_ColumnsLists, "Tapes");
    EXPECT_FALSE(d->availableColumns().contains("Notes"));
    EXPECT_TRUE(d->shownColumns().contains("Cast"));   // memos in the list stay
    // ...until Cascading is chosen again.
    ASSERT_TRUE(input::clickTab(d->tab_TextFile, 1));
    input::click(d->opt_Style[0]);
    EXPECT_FALSE(d->txt_Separator->isEnabled());
    ASSERT_TRUE(input::clickTab(d->tab_TextFile, 0));
    // Choosing Cascading does not refill the list by itself here; the medium click does, and Notes
    // comes back in sorted order before Title.
    press(d->tlb_ColumnsLists, "Tapes");
    EXPECT_EQ(d->availableColumns(), QStringList({"Notes", "Title"}));

    // The pictures beside the targets choose them.
    QTest::mouseClick(d->img_Icon[1], Qt::LeftButton);
    EXPECT_TRUE(d->opt_Access->isChecked());
    EXPECT_FALSE(d->tab_TextFile->isEnabled());
    // Index 1 is the picture of the database target and index 2 that of the text target; clicking
    // one also switches the tab widget off or on.
    QTest::mouseClick(d->img_Icon[2], Qt::LeftButton);
    EXPECT_TRUE(d->opt_Text->isChecked());
    EXPECT_TRUE(d->tab_TextFile->isEnabled());
}

TEST_F(ExportDialogTest, OKWritesTheTextFileOfThePressedMediumInTheChosenStyle)
{
    // Quotation marks enclose headings and values alike, the year included. A table separator may
    // be longer than one character, as in ", ". Cascading writes "Name: value" lines with an empty
    // line after each title and ignores both the separator and the quote option.
    const struct {
        const char* name;
        bool table;
        const char* separator;
        bool quotes;
        const char* medium;
        // Bytes and not a QString, because the encoding is part of the check: é has to be the
        // single byte E9.
        QByteArray expected;
    } cases[] = {
        {"Table, semicolon, quotes", true, ";", true, "Tapes",
         "\"Title\";\"Year\"\r\n\"Alien\";\"1979\"\r\n\"Heat\";\"1995\"\r\n"},
        {"Table, comma and blank", true, ", ", false, "Tapes", "Title, Year\r\nAlien, 1979\r\nHeat, 1995\r\n"},
        {"Table, LaserDisc rows the same way", true, ";", true, "LaserDiscs",
         "\"Title\";\"Year\"\r\n\"The Matrix\";\"1999\"\r\n"},
        {"Cascading", false, ";", true, "DVDs", "Title: Am\xE9lie\r\nYear: 2001\r\n\r\n"},
    };
    // Each pass writes to the same file name. The expected contents all differ, so a file left
    // over from the pass before cannot satisfy the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = open();
        textOptions(*d, c.table, c.separator, c.quotes);
        // The medium is pressed before the columns are reduced, because each medium has its own
        // list and the reduction touches the pressed one only.
        press(d->tlb_ColumnsLists, c.medium);
        keepColumns(*d, {"Title", "Year"});
        input::click(d->cmd_OK);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(readAll(out + "/My Collection.txt"), c.expected);
        EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    }
    // Hidden files are listed too, so a temporary file left in the folder would show up.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"My Collection.txt"});
}

TEST_F(ExportDialogTest, OKWritesTheDatabaseCopyWithEveryTitle)
{
    // The old file is not a database, so opening the copy below succeeds only if the export
    // replaced it whole.
    writeAll(out + "/My Collection.mdb", "an earlier export");
    auto d = open();
    input::click(d->cmd_OK);
    EXPECT_FALSE(d->isVisible());
    // Opened without the connect string that the fixture uses for the home collection: the copy
    // can be read without it.
    auto copy = dao::Database::open(out + "/My Collection.mdb");
    const struct {
        const char* table;
        QStringList titles;
    } tables[] = {{"Tape", {"Alien", "Heat"}}, {"LD", {"The Matrix"}}, {"DVD", {"Amélie"}}};
    for (const auto& t : tables) {
        auto rs = copy->openRecordset(t.table);
        EXPECT_EQ(rs->fieldValues("Title"), t.titles) << t.table;
        // The copy keeps every field of the table; the column lists belong to the text target.
        EXPECT_EQ(rs->fieldCount(), m->CollectionDatabase->fieldNames(t.table).size()) << t.table;
    }
    // The open collection is still the one open.
    EXPECT_EQ(m->CurrentDatabasePath, home);
    EXPECT_EQ(f->lst_All->count(), 4);
}

TEST_F(ExportDialogTest, TheAllDVDDatabaseIsRefusedAndTheDialogStaysOpen)
{
    // A record has to be current and in edit mode before a field is set, and update stores it.
    // Status "3" is the value the dialog refuses.
    m->DataRecordset->moveFirst();
    m->DataRecordset->edit();
    m->DataRecordset->setField("Status", "3");
    m->DataRecordset->update();
    auto d = open();
    // The refusal holds for both targets: the first pass uses the database target chosen at
    // opening, the second the text target.
    for (bool text : {false, true}) {
        if (text)
            input::click(d->opt_Text);
        input::click(d->cmd_OK);
        EXPECT_EQ(Dialogs::shownTexts(), QStringList{"You may not export the All DVD Database."});
        ASSERT_FALSE(Dialogs::shown().empty());
        EXPECT_EQ(Dialogs::shown().back().icon, Dialogs::Icon::Information);
        EXPECT_TRUE(d->isVisible());
        // Cleared so that the second pass compares its own message and not the first one again.
        Dialogs::clearShown();
    }
    EXPECT_TRUE(QDir(out).isEmpty());

    // The supplied databases of the other kinds export.
    m->DataRecordset->moveFirst();
    m->DataRecordset->edit();
    m->DataRecordset->setField("Status", "2");
    m->DataRecordset->update();
    input::click(d->cmd_OK);
    EXPECT_FALSE(d->isVisible());
    // A text file, since the text target is still chosen from the second pass of the loop.
    EXPECT_TRUE(QFile::exists(out + "/My Collection.txt"));
}

TEST_F(ExportDialogTest, TheFolderComesFromTheBrowserAndIsKeptAtClosing)
{
    auto d = open();
    // Cancelling the browser keeps the folder.
    press(d->tlb_Browse, "Browse");
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().kind, "folder");
    EXPECT_EQ(Dialogs::shown().back().title, "Choose a Folder");
    EXPECT_EQ(d->txt_Folder->text(), out);
    Dialogs::setNextFolder(root() + "/other/");
    press(d->tlb_Browse, "Browse");
    // The trailing slash is dropped, so a file name can be joined with a single one.
    EXPECT_EQ(d->txt_Folder->text(), root() + "/other");
    // Cancel gives up the export but still stores the folder, just as the close box does further
    // down.
    input::click(d->cmd_Cancel);
    EXPECT_EQ(m->Settings.get("ExportFolder"), root() + "/other");

    // Without a stored folder the desktop is offered; an empty folder means no OK.
    m->Settings.remove("ExportFolder");
    d = open();
    EXPECT_FALSE(d->txt_Folder->text().isEmpty());
    d->txt_Folder->clear();
    EXPECT_FALSE(d->cmd_OK->isEnabled());
    EXPECT_FALSE(d->cmd_OK->isDefault());
    d->close();   // the close box stores it too, empty or not
    // contains is asked as well because an empty value alone would not tell a stored empty folder
    // from a missing setting.
    EXPECT_TRUE(m->Settings.contains("ExportFolder"));
    EXPECT_EQ(m->Settings.get("ExportFolder"), "");
}

TEST_F(ExportDialogTest, AFailedWriteIsShownAndLeavesNothingBehind)
{
    writeAll(out + "/My Collection.txt", "earlier");
    auto d = open();
    input::click(d->opt_Text);
    // The hook makes the atomic write report failure, as on a full disk.
    platform::setAtomicWriteHook([](const QString&) { return false; });
    input::click(d->cmd_OK);
    // The hook outlives the dialog, so it is taken off right after the click; left in place it
    // would make later writes fail as well.
    platform::setAtomicWriteHook({});
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{"An error occurred in form_Export.cmd_OK_Click:\nThe Export File '" + out +
                          "/My Collection.txt' could not be written.\nNo space left on device"});
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->prg_Export->isVisible());
    // The earlier export survives, so the target may be replaced only once the new content has
    // been written completely.
    EXPECT_EQ(readAll(out + "/My Collection.txt"), "earlier");
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"My Collection.txt"});

    // A folder that is gone.
    Dialogs::clearShown();
    Dialogs::setNextFolder(root() + "/gone");
    press(d->tlb_Browse, "Browse");
    input::click(d->cmd_OK);
    // value(0) gives an empty string when no message was shown, so the check fails in an orderly
    // way where first() would not.
    EXPECT_TRUE(Dialogs::shownTexts().value(0).contains("could not be written."));
    EXPECT_TRUE(d->isVisible());
}

TEST_F(ExportDialogTest, CharactersTheCodePageLacksAreReported)
{
    // Written to the collection after the main window loaded its lists; the export is still
    // expected to find it.
    add("DVD", 2, {{"Title", "千と千尋"}});
    auto d = open();
    input::click(d->opt_Text);
    press(d->tlb_ColumnsLists, "DVDs");
    input::click(d->cmd_OK);
    // A single notice after the file was written. Unlike a failed write, it does not stop the
    // export.
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{"Some Properties hold characters that a Text File cannot carry; they were written as "
                          "\"?\"."});
    // One question mark per character, so the four characters of the title become four marks.
    EXPECT_TRUE(readAll(out + "/My Collection.txt").contains("Title: ????\r\n"));
}

TEST_F(ExportDialogTest, EveryControlIsShownWhole)
{
    auto d = open();
    input::click(d->opt_Text);
    // Controls on the page behind are passed over by the check, so both pages are brought to the
    // front in turn.
    for (int page : {0, 1}) {
        ASSERT_TRUE(input::clickTab(d->tab_TextFile, page));
        expectNothingCutOff(d.get());
    }
    // The progress bar is hidden until an export runs; shown by hand, it proves that the layout
    // has room for it.
    d->prg_Export->show();
    expectNothingCutOff(d.get());
}
