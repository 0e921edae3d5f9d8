/*
 * Checks that the title lists, counter, progress bar, column headers and menus of the window f
 * follow the data held in m. A test puts titles, statuses, columns or menu entries into m, calls
 * one of the sc:: functions, which take m and mostly f as well, and then reads the widgets back.
 * Rows are known by a key of medium letter and number, such as T12, and the same key ties together
 * the lists, their selection and m->SelectedKeys. What several of these functions do depends on
 * the page shown in tab_Main, so the page has to be set before the call.
 */
#include "mainwin_fixture.h"

#include "core/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QListWidget>
#include <QProgressBar>
#include <QTabWidget>

using sc::ColumnArray;

namespace {

// toInt gives 0 for text that is no number, so a broken label would pass as zero here; the test
// that expects zero compares the text itself.
int count(const QLabel* l) { return l->text().toInt(); }

} // namespace

// ------------------------------------------------------------- row recipe

TEST_F(MainWindowTest, RowsFollowTheRecipeInEveryTitleList)
{
    // The number holds blue, green, red from the high byte down, so 0x0000ff has to come out as
    // QColor(255, 0, 0) below.
    setStatus(1, "Wanted", 0x0000ff, true);   // red in the low byte
    addTitle('T', 12, "Alien", {{"Genre", "SciFi"}, {"Year", "1979"}, {"Status", "Wanted"}});
    // The only title with a customer, which makes it the only lent one: it gets the lent icon and
    // the one row of lst_Rent.
    addTitle('L', 3, "Brazil", {{"Genre", "Satire"}, {"Year", "1985"}, {"Customer", "Anna"}, {"RentDate", "01-02-03"}});
    addTitle('D', 42, "Casablanca", {{"Year", "1942"}});
    refreshEverything();

    // All Formats: LaserDisc, Tape, DVD in table order.
    EXPECT_EQ(keys(f->lst_All), QStringList({"L3", "T12", "D42"}));
    EXPECT_EQ(keys(f->lst_Tape), QStringList({"T12"}));
    EXPECT_EQ(keys(f->lst_LD), QStringList({"L3"}));
    EXPECT_EQ(keys(f->lst_DVD), QStringList({"D42"}));
    EXPECT_EQ(keys(f->lst_Rent), QStringList({"L3"}));

    // Row 1, not row 0, because the laserdisc table comes first in All Formats although the tape
    // was added before it.
    const ListRow tape = f->lst_All->rowData(1);
    EXPECT_EQ(tape.texts, QStringList({"Alien", "SciFi", "1979"}));
    EXPECT_EQ(tape.icon, sc::IconTape);
    EXPECT_EQ(tape.color, QColor(255, 0, 0));
    EXPECT_TRUE(tape.bold);

    // Brazil has no status, so its colour stays invalid, which leaves the list's own text colour
    // in use.
    const ListRow lent = f->lst_All->rowData(0);
    EXPECT_EQ(lent.icon, sc::IconLDLent);
    EXPECT_FALSE(lent.color.isValid());
    EXPECT_FALSE(lent.bold);
    EXPECT_EQ(f->lst_DVD->rowData(0).icon, sc::IconDVD);

    // The rented-titles row: plain icon, customer and date.
    const ListRow rent = f->lst_Rent->rowData(0);
    // The rented list has its own columns: genre and year are set for this title too, but customer
    // and date take their place.
    EXPECT_EQ(rent.texts, QStringList({"Brazil", "Anna", "01-02-03"}));
    EXPECT_EQ(rent.icon, sc::IconLD);

    EXPECT_EQ(count(f->lab_Count), 3);
    // Every filler leaves row 1 alone selected.
    for (ListView* l : {f->lst_All, f->lst_Tape, f->lst_LD, f->lst_DVD, f->lst_Rent})
        EXPECT_EQ(l->selectedRows(), QList<qsizetype>({0})) << l->objectName().toStdString();
}

// The text of a status is compared with its case, so "owned" finds no slot although "Owned" does.
// Blanks around a slot's text are dropped before comparing, so "Sold" finds "  Sold  ". The first
// matching slot decides both colour and boldness.
TEST_F(MainWindowTest, StatusColourTakesTheFirstExactSlotAndOnlyWithItsSwitch)
{
    setStatus(1, "Owned", 0x008000, false);
    // Were this slot taken, the first case would come out blue and bold instead of green and
    // plain.
    setStatus(2, "Owned", 0xff0000, true);     // a second slot of the same text loses
    setStatus(3, "  Sold  ", 0x00ff00, true);  // the slot's blanks do not count
    // The slot still matches its text. Black is a valid colour and differs from the invalid one
    // that a status without a slot gives.
    setStatus(4, "Junk", 0, false, "abc");     // no number: black
    const struct {
        const char* status;
        QColor color;   // invalid: the list's own colour
        bool bold;
    } cases[] = {
        {"Owned", QColor(0, 0x80, 0), false},
        {"owned", QColor(), false},
        {"Sold", QColor(0, 0xff, 0), true},
        {"Junk", QColor(0, 0, 0), false},
        {"", QColor(), false},
        {"Unknown", QColor(), false},
    };
    // Numbers run from 1 in the order of the cases, so row i of either list holds cases[i] and the
    // loop below can use one index for both.
    int id = 1;
    for (const auto& c : cases)
        addTitle('D', id++, c.status, {{"Status", c.status}});
    // The same titles stand in both lists, one with its switch on and one off, so a colour leaking
    // past the switch would show in lst_All.
    m->UseStatusDVD = true;
    m->UseStatusAll = false;
    refreshEverything();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].status);
        // Two invalid colours compare equal, so the cases without a match need no branch of their
        // own.
        EXPECT_EQ(f->lst_DVD->rowData(i).color, cases[i].color);
        EXPECT_EQ(f->lst_DVD->rowData(i).bold, cases[i].bold);
        // All Formats has its switch off.
        EXPECT_FALSE(f->lst_All->rowData(i).color.isValid());
    }
}

// A column whose name is no field keeps its header and place and shows empty text. Dropping it
// would shift the texts after it under the wrong headers.
TEST_F(MainWindowTest, ColumnsComeFromTheColumnTablesAndUnknownNamesStayEmpty)
{
    // Widths grow by 100 with each column from the first: 1200, 1300, 1400, 1500.
    setColumns(ColumnArray::Tape, {"Title", "Year", "No Such Field", "Genre"}, 1200);
    setColumns(ColumnArray::All, {"Title", "Country"}, 2000);
    addTitle('T', 1, "Heat", {{"Year", "1995"}, {"Genre", "Crime"}, {"Country", "USA"}});
    refreshEverything();

    // Asserted, not just expected, because the lines below read columns up to index 3.
    ASSERT_EQ(f->lst_Tape->headerCount(), 4);
    EXPECT_EQ(f->lst_Tape->columnText(1), "Year");
    EXPECT_EQ(f->lst_Tape->columnText(2), "No Such Field");
    // Widths are kept in twips but shown in whole pixels. At 96 dpi a pixel is 1440 / 96 = 15
    // twips, which is the rounding allowed here.
    EXPECT_NEAR(f->lst_Tape->columnWidthTwips(0), 1200, 15);
    EXPECT_NEAR(f->lst_Tape->columnWidthTwips(3), 1500, 15);
    EXPECT_EQ(f->lst_Tape->rowData(0).texts, QStringList({"Heat", "1995", "", "Crime"}));

    // All Formats and Search Results carry the same headers.
    ASSERT_EQ(f->lst_All->headerCount(), 2);
    EXPECT_EQ(f->lst_Search->headerCount(), 2);
    EXPECT_EQ(f->lst_Search->columnText(1), "Country");
    EXPECT_EQ(f->lst_All->rowData(0).texts, QStringList({"Heat", "USA"}));

    // A rebuild replaces the headers, it does not add to them.
    sc::RefreshColumnsAll(*m, *f);
    // Adding without clearing would give 4 here, in both lists that this one call sets up.
    EXPECT_EQ(f->lst_All->headerCount(), 2);
    EXPECT_EQ(f->lst_Search->headerCount(), 2);
}

TEST_F(MainWindowTest, EmptyCollectionLeavesEmptyListsAndCounterZero)
{
    // A counter that is not zero beforehand, so that the zero below can only come from the
    // refresh.
    f->setCounter(7);
    refreshEverything();
    for (ListView* l : {f->lst_All, f->lst_Tape, f->lst_LD, f->lst_DVD, f->lst_Rent}) {
        EXPECT_EQ(l->count(), 0);
        EXPECT_TRUE(l->selectedRows().isEmpty());
    }
    // Compared as text, since count() would also read an empty label as 0.
    EXPECT_EQ(f->lab_Count->text(), "0");
}

// Two fillers leave the bar short of its maximum and visible; the third fills it, which hides it
// and puts its value back to 1. The maximum counts a title twice because it is filled once into
// the list of its medium and once into All Formats.
TEST_F(MainWindowTest, FillersRunTheProgressBarAndHideItWhenFull)
{
    for (int i = 1; i <= 3; ++i) {
        addTitle('T', i, QString("T%1").arg(i));
        addTitle('D', i, QString("D%1").arg(i));
    }
    // The headers are set up before the fills, because the columns decide which fields a row
    // shows.
    sc::RefreshColumnsAll(*m, *f);
    sc::RefreshColumnsTape(*m, *f);
    sc::RefreshColumnsDVD(*m, *f);
    f->prepareProgress(12);   // twice the titles, as the collection opening does
    EXPECT_TRUE(f->prg_Main->isVisibleTo(f.get()));
    sc::RefreshTape(*m, *f);
    sc::RefreshDVD(*m, *f);
    // The start value 1 plus three tapes and three DVDs.
    EXPECT_EQ(f->prg_Main->value(), 7);
    EXPECT_TRUE(f->prg_Main->isVisibleTo(f.get()));
    // Six more rows would bring 7 to 13, past the maximum of 12, so the bar is full during this
    // call.
    sc::RefreshAll(*m, *f);
    EXPECT_FALSE(f->prg_Main->isVisibleTo(f.get()));
    EXPECT_EQ(f->prg_Main->value(), 1);
}

// RefreshTitleLists fills five lists in one pass, while refreshEverything runs the separate
// fillers. Both must agree in keys, texts, icons, colours, boldness, row order and selection, so a
// change to one way has to be made to the other too.
TEST_F(MainWindowTest, OnePassRefillGivesWhatTheSingleFillersGive)
{
    setStatus(1, "Wanted", 0x0000ff, true);
    setColumns(ColumnArray::DVD, {"Title", "Studio"});
    // With the switch off for All Formats and a status on T2 and D9, the one pass has to decide
    // colours per list and not once per title.
    m->UseStatusAll = false;
    addTitle('T', 2, "Tape B", {{"Customer", "Ann"}, {"Status", "Wanted"}, {"Genre", "Drama"}});
    // Added after T2 though its number is lower, so the comparison also covers the order of rows
    // within a medium.
    addTitle('T', 1, "Tape A", {{"Year", "1970"}});
    addTitle('L', 4, "Disc", {{"Customer", "Bo"}, {"RentDate", "x"}});
    addTitle('D', 9, "Digital", {{"Customer", "Cy"}, {"Studio", "S"}, {"Status", "Wanted"}});
    addTitle('D', 8, "Other");
    sc::RefreshColumnsAll(*m, *f);
    sc::RefreshColumnsTape(*m, *f);
    sc::RefreshColumnsLD(*m, *f);
    sc::RefreshColumnsDVD(*m, *f);
    // Twice the five titles, as with the single fillers: the one pass must count a title twice as
    // well, or the bar would stay visible.
    f->prepareProgress(10);
    sc::RefreshTitleLists(*m, *f);
    EXPECT_FALSE(f->prg_Main->isVisibleTo(f.get()));
    EXPECT_EQ(f->lab_Count->text(), "5");

    // Copies the rows out of the five lists, since both fills write to the same widgets.
    auto snapshot = [&] {
        QList<QList<ListRow>> out;
        for (ListView* l : {f->lst_All, f->lst_Tape, f->lst_LD, f->lst_DVD, f->lst_Rent}) {
            QList<ListRow> rows;
            for (qsizetype i = 0; i < l->count(); ++i)
                rows << l->rowData(i);
            out << rows;
            // One extra row at the end carries the selected keys, joined by commas, as its key.
            // The row loop below then compares the selection too, and even an empty list has one
            // entry.
            out.last().append(ListRow{l->selectedKeys().join(','), {}, 0, {}, false, false});
        }
        return out;
    };
    // Has to be taken before refreshEverything, which overwrites what the one pass filled.
    const auto onePass = snapshot();
    refreshEverything();
    const auto single = snapshot();
    // Sizes are asserted first because the loops index both snapshots by the size of the second.
    ASSERT_EQ(onePass.size(), single.size());
    for (int l = 0; l < single.size(); ++l) {
        ASSERT_EQ(onePass[l].size(), single[l].size()) << l;
        for (int r = 0; r < single[l].size(); ++r) {
            SCOPED_TRACE(QString("list %1 row %2").arg(l).arg(r).toStdString());
            EXPECT_EQ(onePass[l][r].key, single[l][r].key);
            EXPECT_EQ(onePass[l][r].texts, single[l][r].texts);
            EXPECT_EQ(onePass[l][r].icon, single[l][r].icon);
            EXPECT_EQ(onePass[l][r].color, single[l][r].color);
            EXPECT_EQ(onePass[l][r].bold, single[l][r].bold);
        }
    }
    // T1 and D8 have no customer and are left out. Tapes come before laserdiscs here, unlike in
    // All Formats.
    EXPECT_EQ(keys(f->lst_Rent), QStringList({"T2", "L4", "D9"}));
}

// -------------------------------------------------------- AddTitle, RemoveTitle

TEST_F(MainWindowTest, AddTitleOfALentDvdWhileSearchResultsIsShown)
{
    addTitle('T', 1, "Old");
    refreshEverything();
    // AddTitle adds to lst_Search only while this page is shown, so the page is chosen before the
    // call.
    f->tab_Main->setCurrentIndex(form_Main::PageSearch);
    // Goes into the table after the refresh, so the row for D7 has to come from AddTitle.
    addTitle('D', 7, "Vertigo", {{"Customer", "Carl"}, {"RentDate", "today"}});

    sc::AddTitle(*m, *f, "D", 7);
    EXPECT_TRUE(f->lst_DVD->contains("D7"));
    EXPECT_TRUE(f->lst_All->contains("D7"));
    ASSERT_TRUE(f->lst_Search->contains("D7"));
    // Search Results marks a lent title with the lent icon, while Rented Titles shows the plain
    // one.
    EXPECT_EQ(f->lst_Search->rowData(f->lst_Search->row("D7")).icon, sc::IconDVDLent);
    ASSERT_TRUE(f->lst_Rent->contains("D7"));
    EXPECT_EQ(f->lst_Rent->rowData(f->lst_Rent->row("D7")).icon, sc::IconDVD);
    EXPECT_EQ(count(f->lab_Count), 1);   // the search list's rows

    // Added again (after an edit): one row per list, replaced where it was.
    m->DVDRecordset->findKey(7);
    // findKey puts the cursor on the record, edit opens it for changes and update writes them
    // back; AddTitle afterwards reads the new title from the table.
    m->DVDRecordset->edit();
    m->DVDRecordset->setField("Title", "Vertigo (1958)");
    m->DVDRecordset->update();
    sc::AddTitle(*m, *f, "D", 7);
    // T1 and D7. A second row for D7 would make it 3.
    EXPECT_EQ(f->lst_All->count(), 2);
    EXPECT_EQ(f->lst_All->text(f->lst_All->row("D7")), "Vertigo (1958)");
    EXPECT_EQ(f->lst_Search->count(), 1);
}

// The counter shows the row count of the list on the current page and is set even when no row was
// added; on Shopping it is left alone.
TEST_F(MainWindowTest, AddTitleOnOtherPagesAddsNoSearchRowAndSetsTheCounterByPage)
{
    addTitle('T', 1, "One");
    addTitle('T', 2, "Two");
    refreshEverything();

    f->tab_Main->setCurrentIndex(form_Main::PageTape);
    addTitle('T', 3, "Three");
    sc::AddTitle(*m, *f, "T", 3);
    // The tape page is shown, so Search Results gets nothing, and with no customer the title stays
    // out of Rented Titles too.
    EXPECT_FALSE(f->lst_Search->contains("T3"));
    EXPECT_FALSE(f->lst_Rent->contains("T3"));
    EXPECT_EQ(count(f->lab_Count), 3);

    // A title the table does not hold: no rows, the counter is still set.
    f->setCounter(99);
    sc::AddTitle(*m, *f, "T", 404);
    EXPECT_EQ(f->lst_Tape->count(), 3);
    EXPECT_EQ(count(f->lab_Count), 3);

    // A letter that names no medium adds nothing.
    sc::AddTitle(*m, *f, "X", 1);
    EXPECT_EQ(f->lst_All->count(), 3);

    // On Shopping the counter stays.
    f->tab_Main->setTabVisible(form_Main::PageShopping, true);
    f->tab_Main->setCurrentIndex(form_Main::PageShopping);
    // A value no list's row count could give, so any write to the counter would be noticed.
    f->setCounter(55);
    addTitle('T', 4, "Four");
    sc::AddTitle(*m, *f, "T", 4);
    // One title is added and one removed, so both functions are checked to leave the counter at
    // 55.
    sc::RemoveTitle(*m, *f, "T", 1);
    EXPECT_EQ(count(f->lab_Count), 55);
}

TEST_F(MainWindowTest, AddTitleNeverShowsAnotherTitlesDataWhenTheFindFails)
{
    addTitle('D', 1, "Present");
    refreshEverything();
    // The cursor stands on title 1; a failed find must not add its data.
    m->DVDRecordset->moveFirst();
    sc::AddTitle(*m, *f, "D", 2);
    // Filling from the unmoved cursor would add a row with the key D2 and the text "Present".
    EXPECT_EQ(keys(f->lst_DVD), QStringList({"D1"}));
    EXPECT_EQ(keys(f->lst_All), QStringList({"D1"}));
}

TEST_F(MainWindowTest, RemoveTitleTakesTheRowsFromEveryListAndSkipsMissingOnes)
{
    addTitle('L', 5, "Lent", {{"Customer", "Dora"}});
    addTitle('L', 6, "Kept");
    refreshEverything();
    f->tab_Main->setCurrentIndex(form_Main::PageSearch);
    // refreshEverything does not fill Search Results, so the title is added again with that page
    // shown to get a row there.
    sc::AddTitle(*m, *f, "L", 5);
    ASSERT_TRUE(f->lst_Search->contains("L5"));

    // RemoveTitle sets the counter for the page shown: with L5 gone the laserdisc list holds L6
    // alone, hence 1.
    f->tab_Main->setCurrentIndex(form_Main::PageLD);
    sc::RemoveTitle(*m, *f, "L", 5);
    for (ListView* l : {f->lst_Search, f->lst_Rent, f->lst_All, f->lst_LD})
        EXPECT_FALSE(l->contains("L5")) << l->objectName().toStdString();
    EXPECT_EQ(count(f->lab_Count), 1);

    // A key no list has changes nothing and shows nothing.
    sc::RemoveTitle(*m, *f, "L", 5);
    EXPECT_EQ(f->lst_All->count(), 1);
    EXPECT_TRUE(platform::Dialogs::shownTexts().isEmpty());
}

// ------------------------------------------------------------ column tables

TEST_F(MainWindowTest, UpdateColumnsCopiesTheShownColumnsWithWidthsByPosition)
{
    setColumns(ColumnArray::DVD, {"Title", "Genre", "Year"}, 1000);   // widths 1000, 1100, 1200
    // Position 1 stays "Title"; the names given go to positions 2, 3 and 4 and replace what was
    // there.
    sc::UpdateColumns(*m, "DVD", {"Year", "Country", "Studio"});
    EXPECT_EQ(m->Columns.name(ColumnArray::DVD, 1), "Title");
    EXPECT_EQ(m->Columns.name(ColumnArray::DVD, 2), "Year");
    EXPECT_EQ(m->Columns.width(ColumnArray::DVD, 2), 1100);   // the width stays with the position
    EXPECT_EQ(m->Columns.name(ColumnArray::DVD, 4), "Studio");
    EXPECT_EQ(m->Columns.width(ColumnArray::DVD, 4), 600);    // first use of a position
    EXPECT_TRUE(m->Columns.isEmpty(ColumnArray::DVD, 5));

    sc::UpdateColumns(*m, "Customers", {});
    // An empty choice still leaves the first column, which for customers is "Name"; the positions
    // after it are emptied.
    EXPECT_EQ(m->Columns.name(ColumnArray::Customers, 1), "Name");
    EXPECT_TRUE(m->Columns.isEmpty(ColumnArray::Customers, 2));

    // The bytes cover the column tables as a whole, so a write to the wrong table would be seen as
    // well.
    const QByteArray before = m->Columns.bytes();
    sc::UpdateColumns(*m, "LD", {"Year"});   // only "LaserDisc" names that table
    EXPECT_EQ(m->Columns.bytes(), before);

    // The headers follow after a rebuild.
    sc::RefreshColumnsDVD(*m, *f);
    EXPECT_EQ(f->lst_DVD->headerCount(), 4);
}

// The names are compared with their case: "Year" and "Genre" are shown already and are not
// offered, while "year" counts as another field.
TEST_F(MainWindowTest, CheckColumnOffersOnlyFieldsNotShown)
{
    QWidget dialog;
    auto* shown = new QListWidget(&dialog);
    // CheckColumn is handed only the dialog, so these object names are what tells the two lists
    // apart.
    shown->setObjectName("lst_ColumnsShow");
    auto* all = new QListWidget(&dialog);
    all->setObjectName("lst_ColumnsAll");
    // Sorting is why Country comes first below although Studio was offered before it.
    all->setSortingEnabled(true);
    shown->addItems({"Genre", "Year"});
    for (const char* name : {"Year", "year", "Studio", "Country", "Genre"})
        sc::CheckColumn(name, &dialog);
    QStringList offered;
    for (int i = 0; i < all->count(); ++i)
        offered << all->item(i)->text();
    EXPECT_EQ(offered, QStringList({"Country", "Studio", "year"}));
}

// -------------------------------------------------------------- selection

TEST_F(MainWindowTest, SelectedTitlesRecordsTheCurrentPagesSelection)
{
    for (int i = 1; i <= 5; ++i)
        addTitle('D', i, QString("D%1").arg(i));
    addTitle('T', 9, "Tape", {{"Customer", "Erik"}});
    refreshEverything();
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    // The filler left row 0 selected; without this D1 would be recorded too.
    f->lst_DVD->clearRowSelection();
    f->lst_DVD->setRowSelected(1, true);
    f->lst_DVD->setRowSelected(3, true);

    sc::SelectedTitles(*m, *f);
    // One element for each of the five rows plus element 0, which stands for no row. Row r is
    // recorded at r + 1, so rows 1 and 3 give elements 2 and 4, and an unselected row holds "0".
    ASSERT_EQ(m->SelectedKeys.size(), 6u);
    EXPECT_EQ(m->SelectedKeys[1], "0");
    EXPECT_EQ(m->SelectedKeys[2], "D2");
    EXPECT_EQ(m->SelectedKeys[4], "D4");
    EXPECT_EQ(m->SelectedKeys[5], "0");
    EXPECT_EQ(m->CurrentMedium, "D");
    EXPECT_EQ(m->CurrentID, 4);   // the last selected row in display order

    // No row selected: no current title.
    f->lst_DVD->clearRowSelection();
    sc::SelectedTitles(*m, *f);
    EXPECT_EQ(m->CurrentID, 0);
    // No selection is told by the number 0 and a medium of one blank, not by an empty string.
    EXPECT_EQ(m->CurrentMedium, " ");

    // Rented Titles records lst_Rent whatever inner page is shown.
    f->tab_Main->setCurrentIndex(form_Main::PageRent);
    f->tab_Rent->setCurrentIndex(form_Main::RentCustomers);
    sc::SelectedTitles(*m, *f);
    ASSERT_EQ(m->SelectedKeys.size(), 2u);
    EXPECT_EQ(m->SelectedKeys[1], "T9");
    EXPECT_EQ(m->CurrentMedium, "T");

    // Shopping changes nothing.
    f->tab_Main->setTabVisible(form_Main::PageShopping, true);
    f->tab_Main->setCurrentIndex(form_Main::PageShopping);
    // A number no title here has, so a write by either call below would be seen.
    m->CurrentID = 77;
    sc::SelectedTitles(*m, *f);
    sc::ReselectTitles(*m, *f);
    EXPECT_EQ(m->CurrentID, 77);
    EXPECT_EQ(m->SelectedKeys[1], "T9");
}

// The record of selected keys grows with the list and has no fixed upper limit. No page is chosen
// at first: the test relies on the window starting on All Formats.
TEST_F(MainWindowTest, SelectedKeysGrowBeyondTenThousandRows)
{
    ListView* l = f->lst_All;
    // The rows are appended straight to the list, without titles in the tables, because
    // SelectedTitles needs only their keys.
    l->beginFill();
    for (int i = 1; i <= 12005; ++i) {
        ListRow r;
        r.key = QString("D%1").arg(i);
        r.texts = {QString::number(i)};
        l->appendRow(r);
    }
    l->endFill();
    l->clearRowSelection();
    l->setRowSelected(12004, true);
    sc::SelectedTitles(*m, *f);
    // Row 12004 is recorded at element 12005, and element 0 brings the size to 12006.
    ASSERT_EQ(m->SelectedKeys.size(), 12006u);
    EXPECT_EQ(m->SelectedKeys[12005], "D12005");
    EXPECT_EQ(m->CurrentID, 12005);

    // A shorter list afterwards leaves no element of the longer one behind.
    f->tab_Main->setCurrentIndex(form_Main::PageTape);
    sc::SelectedTitles(*m, *f);
    // The tape list is empty, so element 0 alone remains.
    EXPECT_EQ(m->SelectedKeys.size(), 1u);
}

// The keys recorded by SelectedTitles are looked up again, so titles stay selected when their rows
// have moved. ReselectTitles adds to the selection present and does not clear it first.
TEST_F(MainWindowTest, ReselectTitlesFindsTheRowsByKeyAfterARefill)
{
    for (int i = 1; i <= 4; ++i)
        addTitle('T', i, QString("Title %1").arg(i));
    refreshEverything();
    f->tab_Main->setCurrentIndex(form_Main::PageTape);
    f->lst_Tape->clearRowSelection();
    // Rows 0 and 2 are T1 and T3, recorded at elements 1 and 3.
    f->lst_Tape->setRowSelected(0, true);
    f->lst_Tape->setRowSelected(2, true);
    sc::SelectedTitles(*m, *f);

    // Refilled in the reverse order, row 1 alone selected.
    f->lst_Tape->sortBy(0, Qt::DescendingOrder);
    sc::RefreshTape(*m, *f);
    ASSERT_EQ(keys(f->lst_Tape), QStringList({"T4", "T3", "T2", "T1"}));
    // Lands at element 5 while the list has four rows, so only elements 1 to 4 are read. Read as
    // well, it would make 404 the current number.
    m->SelectedKeys.push_back("T404");   // beyond the list: not read
    sc::ReselectTitles(*m, *f);
    // T4 is the row the refill selected by itself; T3 and T1 come from the record.
    EXPECT_EQ(f->lst_Tape->selectedKeys(), QStringList({"T4", "T3", "T1"}));
    // Element 3 holds T3. Going by display order instead, the last selected row would be T1.
    EXPECT_EQ(m->CurrentID, 3);   // the highest recorded index
    EXPECT_EQ(m->CurrentMedium, "T");
}

// ------------------------------------------------------------- pop-up menus

TEST_F(MainWindowTest, RightClickOnARowPopsUpTheListMenuOnce)
{
    for (int i = 1; i <= 3; ++i)
        addTitle('D', i, QString("D%1").arg(i));
    refreshEverything();
    // The list needs a size and a visible page before visualRect can tell where row 1 lies.
    f->resize(900, 600);
    f->show();
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    ListView* l = f->lst_DVD;
    const QPoint p = l->visualRect(l->listModel()->index(1, 0)).center();
    // Sends press and release to the viewport, whose coordinates visualRect uses. The release
    // names its button but reports none as still held, as a real one does.
    auto click = [&](Qt::MouseButton b) {
        QMouseEvent press(QEvent::MouseButtonPress, p, l->viewport()->mapToGlobal(p), b, b, Qt::NoModifier);
        QApplication::sendEvent(l->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, l->viewport()->mapToGlobal(p), b, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(l->viewport(), &release);
    };

    click(Qt::LeftButton);
    EXPECT_FALSE(f->mnu_List->isVisible());
    click(Qt::RightButton);
    // The click has returned and the menu is still open, so it is popped up without waiting for a
    // choice.
    EXPECT_TRUE(f->mnu_List->isVisible());
    EXPECT_TRUE(f->mnu_ListNew->isVisible());
    EXPECT_EQ(f->mnu_List->defaultAction(), f->mnu_ListEdit);
    EXPECT_FALSE(m->PopupPending);
    // Closed here so that the last check of this test can tell whether ShowPopup opened it again.
    f->mnu_List->hide();

    // Search Results pops up without New; Rented Titles keeps what it had.
    sc::ShowPopup(*m, *f, "All");
    EXPECT_FALSE(f->mnu_ListNew->isVisible());
    // Called right after "All" has hidden New, so staying hidden shows that "Rent" does not touch
    // it.
    sc::ShowPopup(*m, *f, "Rent");
    EXPECT_FALSE(f->mnu_ListNew->isVisible());
    sc::ShowPopup(*m, *f, "LD");
    EXPECT_TRUE(f->mnu_ListNew->isVisible());
    EXPECT_FALSE(f->mnu_List->isVisible());   // nothing pending
}

// Item n of a menu stands for slot n of its list, and item 0 is the "(none)" entry, visible only
// while no slot is used. Unused slots are hidden, so the numbers of the others do not shift.
TEST_F(MainWindowTest, PickListMenusShowTheUsedSlots)
{
    m->Values.setValue("Genre", 1, "Drama");
    m->Values.setValue("Genre", 3, " Rock & Roll ");
    m->Values.setValue("Country", 2, " ");   // a blank slot counts as used
    sc::RefreshPopup(*m, *f);

    EXPECT_TRUE(f->mnu_Genre[1]->isVisible());
    EXPECT_EQ(f->mnu_Genre[1]->text(), "Drama");
    EXPECT_FALSE(f->mnu_Genre[2]->isVisible());
    // The blanks around the text are dropped and the ampersand is doubled, since Qt would
    // otherwise take it as the mark of a shortcut letter.
    EXPECT_EQ(f->mnu_Genre[3]->text(), "Rock && Roll");
    EXPECT_FALSE(f->mnu_Genre[0]->isVisible());
    EXPECT_TRUE(f->mnu_Country[2]->isVisible());
    EXPECT_FALSE(f->mnu_Country[0]->isVisible());

    // A list without a used slot: "(none)" alone, disabled.
    for (QAction* a : {f->mnu_Language[0], f->mnu_Extra[0]}) {
        EXPECT_TRUE(a->isVisible());
        EXPECT_FALSE(a->isEnabled());
        EXPECT_EQ(a->text(), "(none)");
    }
    // Item 0 and the 30 slots; hidden actions still belong to the menu.
    EXPECT_EQ(f->mnu_Languages->actions().size(), 31);
    EXPECT_EQ(f->mnu_Language[30]->objectName(), "mnu_Language(30)");
}

// Entry n keeps item n in both the list menu and the title menu, with no closing up over hidden
// entries. The entry captioned exactly "Home" has its own items instead.
TEST_F(MainWindowTest, SendToMenusListTheEntriesAndDisableTheOpenCollection)
{
    const QString home = appDir() + "Home.twdb";
    TempHome::writeAll(home, "x");
    m->SendTos.setCaption(1, "Home");
    m->SendTos.setDatabase(1, home);
    sc::RefreshSendTosMenu(*m, *f);
    // Home alone: no separator, no numbered item.
    EXPECT_FALSE(f->mnu_Separator29->isVisible());
    EXPECT_FALSE(f->mnu_Separator30->isVisible());
    EXPECT_TRUE(f->mnu_ListSendToHome->isEnabled());
    // Home sits in entry 1 but must not appear a second time as numbered item 1.
    for (int i = 1; i <= 20; ++i)
        EXPECT_FALSE(f->mnu_ListSendTo[i]->isVisible());

    m->SendTos.setCaption(2, "home");                     // not the Home entry
    m->SendTos.setDatabase(2, appDir() + "Other.twdb");
    m->SendTos.setCaption(3, " Hidden");                  // begins with a blank
    m->SendTos.setDatabase(3, appDir() + "x.twdb");
    m->SendTos.setCaption(4, "This One");
    // The path of the open collection itself: the item is shown, but sending titles to where they
    // already are is disabled.
    m->SendTos.setDatabase(4, m->CurrentDatabasePath);
    sc::RefreshSendTosMenu(*m, *f);
    EXPECT_TRUE(f->mnu_Separator29->isVisible());
    EXPECT_TRUE(f->mnu_Separator30->isVisible());
    EXPECT_TRUE(f->mnu_ListSendTo[2]->isVisible());
    EXPECT_EQ(f->mnu_TitleSendTo[2]->text(), "home");
    EXPECT_TRUE(f->mnu_ListSendTo[2]->isEnabled());
    EXPECT_FALSE(f->mnu_ListSendTo[3]->isVisible());
    EXPECT_TRUE(f->mnu_TitleSendTo[4]->isVisible());
    EXPECT_FALSE(f->mnu_TitleSendTo[4]->isEnabled());   // the collection that is open
    EXPECT_FALSE(f->mnu_ListSendTo[4]->isEnabled());

    // With Home open both Home items are disabled, never hidden.
    m->CurrentDatabasePath = appDir() + "./Home.twdb";
    sc::RefreshSendTosMenu(*m, *f);
    EXPECT_FALSE(f->mnu_ListSendToHome->isEnabled());
    EXPECT_FALSE(f->mnu_TitleSendToHome->isEnabled());
    EXPECT_TRUE(f->mnu_TitleSendToHome->isVisible());
    // Entry 4 still has the old path, which is no longer the open collection, so a refresh has to
    // enable items again as well as disable them.
    EXPECT_TRUE(f->mnu_ListSendTo[4]->isEnabled());
}
