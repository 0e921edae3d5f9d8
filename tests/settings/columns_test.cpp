/*
 * Drives the settings dialog by clicks and checks how the chosen columns and display formats reach
 * the main window. Column edits go into a draft held by the dialog, which also marks each list
 * that was changed; OK stores the draft and rebuilds the marked lists. The tests therefore compare
 * the dialog's two list boxes, the draft, the main window's headers and rows, and sometimes the
 * record read back into a second module. Titles stored without a refresh serve as probes: one
 * shows up in a list only if that list was refilled.
 */
#include "settings_fixture.h"

#include "mainwin/Lists.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <array>

using sc::ColumnArray;

namespace {

// The columns every title list can offer; the ones of a single medium are added per case below.
// Title is absent because it is the fixed first column and never offered. Expected lists are
// computed from this one, so a new common column has to be entered here too.
const QStringList kAll = {
    "Alternative Titles", "Aspect Ratio", "Box Set", "Cast", "Cinematographer", "Closed Captioned", "Color",
    "Composer", "Country", "Customer", "Date", "Director", "Editor", "Extras", "Genre", "Language", "Number",
    "Picture", "Price", "Price Paid", "Producer", "Rating", "Released", "Retailer", "Runtime", "Sound Mix",
    "Status", "Studio", "Subtitles", "THX Certified", "Video Norm", "Writer", "Year"};

// Works on its own copy. Ignoring case matters for names in capitals: by character code "CLV /
// CAV" would come before "Cast", while here it falls between "Closed Captioned" and "Color".
QStringList sortedNoCase(QStringList l)
{
    std::sort(l.begin(), l.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return l;
}

// Names that are not in the list are passed over, so a shown column that is no candidate, such as
// "Unknown Field", can be given in drop without harm.
QStringList without(QStringList l, const QStringList& drop)
{
    for (const QString& s : drop)
        l.removeAll(s);
    return l;
}

QStringList headers(const ListView* list)
{
    QStringList out;
    for (int c = 0; c < list->headerCount(); ++c)
        out << list->columnText(c);
    return out;
}

// Drags the right edge of a header section by dx pixels, as a person widens
// or narrows a column.
void dragHeaderEdge(ListView* list, int section, int dx)
{
    QHeaderView* header = list->header();
    // The position and size read below describe the header on screen, so the caller has to bring
    // the list's page to the front first.
    ASSERT_TRUE(header->isVisible());
    QWidget* port = header->viewport();
    // The last pixel inside the section, where the header takes a press as the start of a resize.
    // A section starting at 100 and 80 wide gives 179.
    const int edge = header->sectionViewportPosition(section) + header->sectionSize(section) - 1;
    const int y = port->height() / 2;
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(edge, y));
    // Moves in quarters, as a drag is a run of moves and not one jump. For dx 40 the offsets are
    // 10, 20, 30 and 40; multiplying before dividing makes the last one exactly dx, for negative
    // values too.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(port, QPoint(edge + dx * step / 4, y));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(edge + dx, y));
}

// Returned as an array so that one comparison covers all three columns and a failure prints them
// together.
std::array<int, 3> rentWidths(const ListView* list)
{
    return {list->columnWidthTwips(0), list->columnWidthTwips(1), list->columnWidthTwips(2)};
}

} // namespace

class ColumnsPageTest : public SettingsDialogTest {
protected:
    bool enabled(const char* key) const { return form_Settings::button(d->tlb_Columns, key)->isEnabled(); }
    // Gives the name only when exactly one row is selected. Otherwise the text is like "<2
    // selected>", which equals no column name, so a wrong selection fails the comparison and shows
    // its size.
    QString selectedAvailable() const
    {
        const QList<QListWidgetItem*> s = d->lst_ColumnsAll->selectedItems();
        return s.size() == 1 ? s.first()->text() : QStringLiteral("<%1 selected>").arg(s.size());
    }
    QString selectedShown() const
    {
        const QList<QListWidgetItem*> s = d->lst_ColumnsShow->selectedItems();
        return s.size() == 1 ? s.first()->text() : QStringLiteral("<%1 selected>").arg(s.size());
    }
    // The columns of one list as the draft has them, in order and without empty entries. Entries
    // count from 1, and entry 1 is the fixed column, Title or Name, which the dialog's own list of
    // shown columns leaves out. Row 0 there is entry 2 here.
    QStringList names(ColumnArray a) const
    {
        QStringList out;
        for (int e = 1; e <= sc::ColumnsRecord::lastEntry(a); ++e)
            if (!d->columnsDraft().isEmpty(a, e))
                out << d->columnsDraft().name(a, e);
        return out;
    }
};

TEST_F(ColumnsPageTest, EachListShowsItsColumnsAndOffersTheRestOfItsCandidatesInAlphabeticalOrder)
{
    open();
    clickNode("Columns");
    // Opening shows the All list.
    EXPECT_EQ(d->lab_Columns->text(), "All Titles List");
    EXPECT_TRUE(form_Settings::button(d->tlb_ColumnsLists, "All")->isChecked());
    EXPECT_EQ(itemTexts(d->lst_ColumnsShow), (QStringList{"Genre", "Year"}));
    EXPECT_EQ(itemTexts(d->lst_ColumnsAll), sortedNoCase(without(kAll, {"Genre", "Year"})));
    // The first row of either box is selected on opening, which is also why Up is off below while
    // Down is on.
    EXPECT_EQ(selectedAvailable(), "Alternative Titles");
    EXPECT_EQ(selectedShown(), "Genre");
    for (const char* on : {"Add", "AddAll", "Remove", "RemoveAll", "Down"})
        EXPECT_TRUE(enabled(on)) << on;
    EXPECT_FALSE(enabled("Up"));

    // "Unknown Field" is in the record but is no candidate. It must still be listed as shown, and
    // it must not turn up among the available columns.
    setColumns(ColumnArray::LD, {"Title", "Sides", "Unknown Field"});
    setColumns(ColumnArray::Customers, {"Name", "City", "Phone"});
    // Drops the dialog so that the next one starts from the record just changed and not from the
    // earlier draft.
    d.reset();
    open();
    clickNode("Columns");
    // "own" holds the columns that only this medium adds to the common ones. The available box
    // must then show common plus own, less those already shown.
    const struct {
        const char* key;
        const char* caption;
        QStringList shown;
        QStringList own;
    } lists[] = {
        {"Tapes", "Tapes List", {"Genre", "Year"}, {"Channel", "Length", "Position", "Source", "SP / EP", "System"}},
        {"DVDs", "DVDs List", {"Genre", "Year"},
         {"16:9 Enhanced", "Bitrate", "Chapters", "Discs", "Format", "Interactive Menus", "Packaging", "Region Code"}},
        {"LDs", "LaserDiscs List", {"Sides", "Unknown Field"}, {"Chapters", "CLV / CAV", "Sides"}},
        {"All", "All Titles List", {"Genre", "Year"}, {}},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.key);
        press(d->tlb_ColumnsLists, l.key);
        EXPECT_EQ(d->lab_Columns->text(), l.caption);
        EXPECT_EQ(itemTexts(d->lst_ColumnsShow), l.shown);
        EXPECT_EQ(itemTexts(d->lst_ColumnsAll), sortedNoCase(without(kAll + l.own, l.shown)));
    }
    press(d->tlb_ColumnsLists, "LDs");
    const QStringList ld = itemTexts(d->lst_ColumnsAll);
    // Picks four neighbours around "CLV / CAV", the place where an order by character code would
    // differ.
    EXPECT_EQ(ld.mid(ld.indexOf("Cinematographer"), 4),
              (QStringList{"Cinematographer", "Closed Captioned", "CLV / CAV", "Color"}));
    press(d->tlb_ColumnsLists, "Customers");
    EXPECT_EQ(d->lab_Columns->text(), "Customers List");
    EXPECT_EQ(itemTexts(d->lst_ColumnsShow), (QStringList{"City", "Phone"}));
    // Customers have a candidate set of their own, with nothing from the title columns added. Name
    // is missing from both boxes because it is fixed.
    EXPECT_EQ(itemTexts(d->lst_ColumnsAll),
              (QStringList{"Cellular", "Country", "Email", "Fax", "Homepage", "ID", "State", "Street", "Zip Code"}));
    // Looking marks nothing.
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(d->columnsChanged(i)) << i;
    // Compares the whole record byte by byte, so a change made merely by switching lists would
    // show even if no list was marked.
    EXPECT_EQ(d->columnsDraft().bytes(), m->Columns.bytes());
}

TEST_F(ColumnsPageTest, ColumnActionsMoveEntriesKeepPositionWidthsAndMarkTheList)
{
    open();
    clickNode("Columns");
    press(d->tlb_ColumnsLists, "Customers");

    // Two entries chosen at once go to the end in list order.
    clickItem(d->lst_ColumnsAll, "Email");
    // Control adds this row to the selection instead of replacing it.
    clickItem(d->lst_ColumnsAll, "Fax", Qt::ControlModifier);
    press(d->tlb_Columns, "Add");
    EXPECT_EQ(itemTexts(d->lst_ColumnsShow), (QStringList{"City", "Phone", "Email", "Fax"}));
    EXPECT_EQ(itemTexts(d->lst_ColumnsAll),
              (QStringList{"Cellular", "Country", "Homepage", "ID", "State", "Street", "Zip Code"}));
    // Fax, the current entry, stood at row 3 of the available box. With Email and Fax gone, row 3
    // is ID.
    EXPECT_EQ(selectedAvailable(), "ID");   // now at the place of the current entry
    EXPECT_EQ(selectedShown(), "Fax");
    EXPECT_TRUE(enabled("Up"));
    EXPECT_FALSE(enabled("Down"));
    // Customers is the list numbered 5; list 1 stands for those that must stay unmarked.
    EXPECT_TRUE(d->columnsChanged(5));
    EXPECT_FALSE(d->columnsChanged(1));
    EXPECT_EQ(names(ColumnArray::Customers), (QStringList{"Name", "City", "Phone", "Email", "Fax"}));
    // A width belongs to the position, not to the column. Email lands on position 4, which had
    // none and gets 600, while position 2 keeps its 1600.
    EXPECT_EQ(d->columnsDraft().width(ColumnArray::Customers, 4), 600);   // a position without a width
    EXPECT_EQ(d->columnsDraft().width(ColumnArray::Customers, 2), 1600);

    // A double-click removes; the row now at its place is selected.
    doubleClickItem(d->lst_ColumnsShow, "Phone");
    EXPECT_EQ(itemTexts(d->lst_ColumnsShow), (QStringList{"City", "Email", "Fax"}));
    EXPECT_EQ(selectedShown(), "Email");
    EXPECT_TRUE(itemTexts(d->lst_ColumnsAll).contains("Phone"));
    EXPECT_EQ(itemTexts(d->lst_ColumnsAll), sortedNoCase(itemTexts(d->lst_ColumnsAll)));
    EXPECT_EQ(selectedAvailable(), "Cellular");

    // Up: the column takes the width of the position it lands on.
    press(d->tlb_Columns, "Up");
    EXPECT_EQ(itemTexts(d->lst_ColumnsShow), (QStringList{"Email", "City", "Fax"}));
    EXPECT_EQ(selectedShown(), "Email");
    EXPECT_FALSE(enabled("Up"));
    EXPECT_TRUE(enabled("Down"));
    EXPECT_EQ(names(ColumnArray::Customers), (QStringList{"Name", "Email", "City", "Fax"}));
    // Email and City have changed places, but positions 2 and 3 still hold 1600 and 1700: the
    // names moved and the widths stayed.
    EXPECT_EQ(d->columnsDraft().width(ColumnArray::Customers, 2), 1600);
    EXPECT_EQ(d->columnsDraft().width(ColumnArray::Customers, 3), 1700);
    clickItem(d->lst_ColumnsShow, "City");
    press(d->tlb_Columns, "Down");
    EXPECT_EQ(itemTexts(d->lst_ColumnsShow), (QStringList{"Email", "Fax", "City"}));
    EXPECT_FALSE(enabled("Down"));

    // Removing the last row selects the new last row.
    press(d->tlb_Columns, "Remove");
    EXPECT_EQ(selectedShown(), "Fax");

    press(d->tlb_Columns, "RemoveAll");
    EXPECT_TRUE(itemTexts(d->lst_ColumnsShow).isEmpty());
    // All candidates are back, eleven without Name.
    EXPECT_EQ(d->lst_ColumnsAll->count(), 11);
    EXPECT_EQ(selectedAvailable(), "Cellular");
    for (const char* off : {"Remove", "RemoveAll", "Up", "Down"})
        EXPECT_FALSE(enabled(off)) << off;
    EXPECT_TRUE(enabled("Add"));
    EXPECT_TRUE(enabled("AddAll"));
    // RemoveAll stops at the fixed first column, so a list is never left without one.
    EXPECT_EQ(names(ColumnArray::Customers), QStringList{"Name"});

    press(d->tlb_Columns, "AddAll");
    EXPECT_EQ(itemTexts(d->lst_ColumnsShow),
              (QStringList{"Cellular", "City", "Country", "Email", "Fax", "Homepage", "ID", "Phone", "State",
                           "Street", "Zip Code"}));
    EXPECT_EQ(d->lst_ColumnsAll->count(), 0);
    // AddAll selects the first shown row, whereas Add above selected the last one it added.
    EXPECT_EQ(selectedShown(), "Cellular");
    EXPECT_FALSE(enabled("Add"));
    EXPECT_FALSE(enabled("AddAll"));
    EXPECT_FALSE(enabled("Up"));
    EXPECT_TRUE(enabled("Down"));
    EXPECT_TRUE(enabled("Remove"));

    // Switching lists and back shows the table as edited.
    press(d->tlb_ColumnsLists, "All");
    press(d->tlb_ColumnsLists, "Customers");
    // The edits survive because the boxes are filled from the draft each time a list is chosen.
    EXPECT_EQ(d->lst_ColumnsShow->count(), 11);

    // Only the customers list changes in the main window.
    sc::RefreshColumnsCustomer(*m, *f);
    // Taken before OK, to show that the headers of an unmarked list come through unchanged.
    const QStringList titleHeaders = headers(f->lst_All);
    addTitle('D', 7, "Arrival");   // not listed until a refill
    input::click(d->cmd_OK);
    EXPECT_EQ(headers(f->lst_Customers),
              (QStringList{"Name", "Cellular", "City", "Country", "Email", "Fax", "Homepage", "ID", "Phone", "State",
                           "Street", "Zip Code"}));
    EXPECT_EQ(headers(f->lst_All), titleHeaders);
    EXPECT_FALSE(f->lst_All->contains("D7"));
    EXPECT_FALSE(f->lst_DVD->contains("D7"));
    // A separate module reads the stored record, so the check does not depend on what the running
    // program holds in memory.
    sc::Module stored;
    stored.AppDir = appDir();
    ASSERT_TRUE(sc::LoadColumns(stored));
    // Entry 12 is the last one: Name plus the eleven added columns.
    EXPECT_EQ(stored.Columns.name(ColumnArray::Customers, 12), "Zip Code");

    // RemoveAll, then OK: "Name" alone.
    open();
    clickNode("Columns");
    press(d->tlb_ColumnsLists, "Customers");
    press(d->tlb_Columns, "RemoveAll");
    input::click(d->cmd_OK);
    EXPECT_EQ(headers(f->lst_Customers), QStringList{"Name"});
}

TEST_F(ColumnsPageTest, AddingTheOnlyEntryLeavesAddAllToSelectAndMark)
{
    // Shows every customer column but Fax, which leaves a single entry to add.
    setColumns(ColumnArray::Customers, {"Name", "ID", "Street", "Zip Code", "City", "State", "Country", "Phone",
                                        "Cellular", "Email", "Homepage"});
    open();
    clickNode("Columns");
    press(d->tlb_ColumnsLists, "Customers");
    ASSERT_EQ(itemTexts(d->lst_ColumnsAll), QStringList{"Fax"});
    press(d->tlb_Columns, "Add");
    EXPECT_EQ(d->lst_ColumnsAll->count(), 0);
    EXPECT_FALSE(enabled("Add"));
    // Adding the last entry switches off Add but not AddAll. Pressing AddAll then has nothing to
    // move, yet it still selects the first shown row and afterwards switches itself off.
    EXPECT_TRUE(enabled("AddAll"));
    // Moves the selection away from the first row, so that its jump to ID shows AddAll did run.
    clickItem(d->lst_ColumnsShow, "City");
    press(d->tlb_Columns, "AddAll");
    EXPECT_EQ(selectedShown(), "ID");
    EXPECT_FALSE(enabled("Add"));
    EXPECT_FALSE(enabled("AddAll"));
    EXPECT_TRUE(d->columnsChanged(5));
    // Still eleven, so AddAll has not entered a column a second time.
    EXPECT_EQ(d->lst_ColumnsShow->count(), 11);
}

TEST_F(ColumnsPageTest, OkRebuildsTheMarkedHeadersAndRefillsTheSearchResultsUnderThem)
{
    addTitle('T', 1, "Brazil", {{"Genre", "Comedy"}, {"Year", "1985"}, {"Country", "UK"}});
    addTitle('D', 1, "Alien", {{"Genre", "Horror"}, {"Year", "1979"}, {"Country", "USA"}});
    addTitle('D', 2, "Heat", {{"Genre", "Crime"}, {"Year", "1995"}, {"Country", "USA"}});
    refreshEverything();
    f->tab_Main->setCurrentIndex(form_Main::PageSearch);
    // The order D2, T1, D1 follows neither the media nor the ids. A rebuild that walked the tables
    // instead of the listed rows would bring them back in another order.
    for (const auto& [letter, id] : {std::pair{"D", 2}, {"T", 1}, {"D", 1}})
        sc::AddTitle(*m, *f, letter, id);
    f->lst_Search->setRowSelected(f->lst_Search->row("T1"), true);
    f->tab_Main->setCurrentIndex(form_Main::PageAll);
    const QStringList tapeHeaders = headers(f->lst_Tape);

    open();
    clickNode("Columns");
    // The page opens on the All list, so this edit marks that one; the DVDs list is marked next.
    // Tapes and LDs stay unmarked.
    clickItem(d->lst_ColumnsAll, "Country");
    press(d->tlb_Columns, "Add");
    press(d->tlb_ColumnsLists, "DVDs");
    clickItem(d->lst_ColumnsAll, "Region Code");
    press(d->tlb_Columns, "Add");
    addTitle('L', 3, "Tron");   // reaches a list only through a refill
    input::click(d->cmd_OK);

    EXPECT_EQ(headers(f->lst_All), (QStringList{"Title", "Genre", "Year", "Country"}));
    // The search results have no column settings of their own and follow those of the All list.
    EXPECT_EQ(headers(f->lst_Search), headers(f->lst_All));
    EXPECT_EQ(headers(f->lst_DVD), (QStringList{"Title", "Genre", "Year", "Region Code"}));
    EXPECT_EQ(headers(f->lst_Tape), tapeHeaders);
    EXPECT_TRUE(f->lst_All->contains("L3"));
    EXPECT_FALSE(f->lst_LD->contains("L3"));   // its columns did not change
    EXPECT_EQ(f->lst_All->text(f->lst_All->row("D2"), 3), "USA");
    // The search results: the same rows in the same order, the same
    // selection, each column under its new header.
    EXPECT_EQ(keys(f->lst_Search), (QStringList{"D2", "T1", "D1"}));
    // Column 3 is the new Country. The values must match the rows in their kept order: Heat,
    // Brazil, Alien.
    EXPECT_EQ(rowTexts(f->lst_Search, 3), (QStringList{"USA", "UK", "USA"}));
    EXPECT_EQ(f->lst_Search->selectedKeys(), QStringList{"T1"});

    // Status colours edited too: every title list is refilled.
    open();
    clickNode("Status");
    // An edit on the status page concerns all title lists, so the LD list is refilled as well
    // although its columns are unchanged, and L3 finally appears there.
    press(d->tlb_Status, "LDs");
    input::click(d->cmd_OK);
    EXPECT_TRUE(f->lst_LD->contains("L3"));
}

// New Customer columns and a changed Status value in one OK: the title
// lists are refilled for the colours, and the customer rows come back under
// their new headers, each value in its own column.
TEST_F(ColumnsPageTest, CustomerColumnsAndAStatusValueChangedInOneOkFillTheCustomerRows)
{
    // The customers recordset is used directly below, so its database has to be open by then.
    ASSERT_TRUE(sc::OpenCustomersDatabase(*m, f.get()));
    const QList<QStringList> people = {{"Anna Berg", "Lund", "046 1", "anna@example.org"},
                                       {"Bob Nilsson", "Malmo", "040 2", "bob@example.org"}};
    for (const QStringList& p : people) {
        dao::Recordset& rs = *m->CustomersRecordset;
        // Each record is begun with addNew and stored by update; the fields have to be set between
        // the two.
        rs.addNew();
        rs.setField("Name", p[0]);
        rs.setField("City", p[1]);
        rs.setField("Phone", p[2]);
        rs.setField("Email", p[3]);
        rs.update();
    }
    // One status entry, not bold yet, and a title that uses it, so the change to bold made below
    // can be seen in a row.
    setStatus(1, "Owned", 0x0000FF, false);
    addTitle('D', 1, "Alien", {{"Status", "Owned"}});
    refreshEverything();
    sc::RefreshCustomer(*m, *f);
    ASSERT_EQ(f->lst_Customers->count(), 2);

    open();
    clickNode("Columns");
    press(d->tlb_ColumnsLists, "Customers");
    clickItem(d->lst_ColumnsShow, "City");
    press(d->tlb_Columns, "Remove");
    clickItem(d->lst_ColumnsAll, "Email");
    press(d->tlb_Columns, "Add");
    clickNode("Status");
    ASSERT_GT(d->lst_Status->count(), 0);
    clickRow(d->lst_Status, 0);
    tick(d->chk_StatusFontBold);
    input::click(d->cmd_StatusUpdate);
    // The status update raises this flag at once, before OK. OK then has both reasons to act: a
    // refill of the titles and new customer columns.
    EXPECT_TRUE(m->ListsNeedRefresh);
    input::click(d->cmd_OK);

    EXPECT_EQ(headers(f->lst_Customers), (QStringList{"Name", "Phone", "Email"}));
    ASSERT_EQ(f->lst_Customers->count(), 2);
    for (int c = 0; c < 3; ++c) {
        QStringList column;
        // Each row of people is name, city, phone, email. City was removed, so header 1 takes p[2]
        // and header 2 takes p[3]; a value left under its old position would show up here.
        for (const QStringList& p : people)
            column << p[c == 0 ? 0 : c + 1];
        EXPECT_EQ(rowTexts(f->lst_Customers, c), column) << c;
    }
    // The title lists show the status in bold now.
    ASSERT_GE(f->lst_All->row("D1"), 0);
    EXPECT_TRUE(f->lst_All->rowBold(f->lst_All->row("D1")));
}

// The Rent list's widths live in its header until the columns record is
// written. An OK that writes the record for another list's columns writes
// them as well, so a start that reads the record (a second copy, or one
// after this copy ended without its own close) shows the dragged widths.
TEST_F(ColumnsPageTest, AnOkThatChangesColumnsKeepsTheRentListsDraggedWidths)
{
    addTitle('T', 1, "Heat", {{"Customer", "Anna Berg"}});
    refreshEverything();
    ASSERT_TRUE(sc::SaveColumns(*m));   // the widths a start shows
    const std::array<int, 3> started = rentWidths(f->lst_Rent);
    // The Rent page has to be in front, because the drag works on the visible header.
    ASSERT_TRUE(input::clickTab(f->tab_Main, form_Main::PageRent));
    dragHeaderEdge(f->lst_Rent, 0, 40);
    dragHeaderEdge(f->lst_Rent, 1, -20);
    const std::array<int, 3> dragged = rentWidths(f->lst_Rent);
    // One pixel is 15 twips here, so 40 pixels wider adds 600 and 20 narrower takes 300. The third
    // column is not dragged and must keep its width.
    ASSERT_EQ(dragged, (std::array<int, 3>{started[0] + 40 * 15, started[1] - 20 * 15, started[2]}));

    open();
    clickNode("Columns");
    clickItem(d->lst_ColumnsAll, "Country");
    press(d->tlb_Columns, "Add");
    input::click(d->cmd_OK);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !d->isVisible(); }));
    EXPECT_TRUE(headers(f->lst_All).contains("Country"));
    // OK must not put the widths from before the drag back into the open window either.
    EXPECT_EQ(rentWidths(f->lst_Rent), dragged);

    // A start reads the record into its window.
    sc::Module again;
    // The same folder as the running program, so this module reads the record that OK has just
    // written.
    again.AppDir = appDir();
    form_Main::Options o;
    o.load = false;
    // Keeps the closing of this second window from ending the test program.
    o.endProgramOnClose = false;
    form_Main second(again, o);
    ASSERT_TRUE(sc::LoadColumns(again));
    // Entry 4, behind Title, Genre and Year, proves that the record read is the one written by OK.
    EXPECT_EQ(again.Columns.name(ColumnArray::All, 4), "Country");
    EXPECT_EQ(rentWidths(second.lst_Rent), dragged);
}

TEST_F(ColumnsPageTest, DisplayFormatsKeepOneMediumAndApplyToThePagesToolbarAndSearchBox)
{
    open();
    QAction* tape = form_Settings::button(d->tlb_UI_Formats, "Tape");
    QAction* dvd = form_Settings::button(d->tlb_UI_Formats, "DVD");
    QAction* ld = form_Settings::button(d->tlb_UI_Formats, "LD");
    EXPECT_TRUE(tape->isChecked() && dvd->isChecked() && ld->isChecked());
    // Reads the box anew at each call, because its entries change with every medium pressed or
    // released.
    auto entries = [this] {
        QStringList out;
        for (int i = 0; i < d->cmb_UI_StartupTab->count(); ++i)
            out << d->cmb_UI_StartupTab->itemText(i);
        return out;
    };
    EXPECT_EQ(entries(), (QStringList{"All Formats", "Tapes", "DVDs", "LaserDiscs"}));
    EXPECT_TRUE(d->formatsChanged());

    // A start tab whose medium is released falls back to All Formats, and
    // stays there when the medium comes back.
    choose(d->cmb_UI_StartupTab, "DVDs");
    press(d->tlb_UI_Formats, "DVD");
    EXPECT_EQ(entries(), (QStringList{"All Formats", "Tapes", "LaserDiscs"}));
    EXPECT_EQ(d->cmb_UI_StartupTab->currentText(), "All Formats");
    press(d->tlb_UI_Formats, "DVD");
    EXPECT_EQ(entries(), (QStringList{"All Formats", "Tapes", "DVDs", "LaserDiscs"}));
    EXPECT_EQ(d->cmb_UI_StartupTab->currentText(), "All Formats");

    // Tape and LaserDisc shown, DVD hidden.
    press(d->tlb_UI_Formats, "DVD");
    // DVD is already released here. The chosen entry's text is what gets stored as the start tab,
    // as the setting checked below shows.
    choose(d->cmb_UI_StartupTab, "LaserDiscs");
    input::click(d->cmd_OK);
    EXPECT_EQ(setting("TabTapes"), "1");
    EXPECT_EQ(setting("TabDVDs"), "0");
    EXPECT_EQ(setting("TabLDs"), "1");
    EXPECT_EQ(setting("StartupTab"), "LaserDiscs");
    EXPECT_TRUE(f->tab_Main->isTabVisible(form_Main::PageTape));
    EXPECT_FALSE(f->tab_Main->isTabVisible(form_Main::PageDVD));
    EXPECT_TRUE(f->tab_Main->isTabVisible(form_Main::PageLD));
    // Hiding a medium also hides its toolbar button for a new title, not just its page.
    EXPECT_FALSE(f->tlb_Main->findChild<QAction*>("NewDVD")->isVisible());
    EXPECT_TRUE(f->tlb_Main->findChild<QAction*>("NewTape")->isVisible());
    // The search box moves up to the buttons that are left, its right
    // edge 330 twips inside the window.
    const QRect box = form_Main::twipsGeometry(f->txt_Search);
    // The tolerance of 15 twips is one pixel, which allows for rounding between the two units.
    EXPECT_NEAR(box.x(), 6010, 15);
    EXPECT_NEAR(box.x() + box.width(), f->width() * 15 - 330, 15);

    // Releasing the only pressed medium presses it again.
    m->Settings.save("TabTapes", "0");
    // The last OK stored DVDs as "0" and Tapes has just been set to "0", so the dialog opens with
    // LD as the only medium pressed.
    open();
    EXPECT_FALSE(form_Settings::button(d->tlb_UI_Formats, "Tape")->isChecked());
    press(d->tlb_UI_Formats, "LD");
    EXPECT_TRUE(form_Settings::button(d->tlb_UI_Formats, "LD")->isChecked());
    EXPECT_EQ(entries(), (QStringList{"All Formats", "LaserDiscs"}));
    // Shown again at OK.
    press(d->tlb_UI_Formats, "DVD");
    press(d->tlb_UI_Formats, "Tape");
    input::click(d->cmd_OK);
    for (int page : {form_Main::PageTape, form_Main::PageDVD, form_Main::PageLD})
        EXPECT_TRUE(f->tab_Main->isTabVisible(page)) << page;
    EXPECT_TRUE(f->tlb_Main->findChild<QAction*>("NewDVD")->isVisible());
    // With the third button back, the box starts 350 twips further right than the 6010 it had with
    // one button hidden.
    EXPECT_NEAR(form_Main::twipsGeometry(f->txt_Search).x(), 6360, 15);

    // None stored pressed: the load presses Tape.
    for (const char* k : {"TabTapes", "TabDVDs", "TabLDs"})
        m->Settings.save(k, "0");
    open();
    EXPECT_TRUE(form_Settings::button(d->tlb_UI_Formats, "Tape")->isChecked());
    EXPECT_EQ(entries(), (QStringList{"All Formats", "Tapes"}));
}
