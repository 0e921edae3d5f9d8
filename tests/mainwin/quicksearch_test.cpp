#include "mainwin_fixture.h"

#include "mainwin/QuickSearch.h"
#include "core/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>

using platform::Dialogs;

// Quick search, stepping, sorting and the double-clicks over real lists.
class ListEventsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        addTitle('T', 1, "Alien", {{"Genre", "Horror"}});
        addTitle('D', 2, "Brazil", {{"Genre", "Satire"}});
        addTitle('T', 3, "Casablanca", {{"Genre", "Drama"}});
        addTitle('D', 4, "Dune", {{"Genre", "Science Fiction"}});
        addTitle('L', 5, "ALIENS", {{"Genre", "Action"}});
        refreshEverything();
        f->lst_All->sortBy(0, Qt::AscendingOrder);   // Alien, ALIENS, Brazil, Casablanca, Dune
        Dialogs::clearShown();
    }
    long long search(const QString& text, qsizetype fromRow, bool all = false, int page = form_Main::PageAll)
    {
        f->txt_Search->setText(text);
        ListView* l = sc::SearchList(*f, page);
        if (fromRow >= 0)
            l->setCurrentRow(fromRow);
        return sc::QuickSearch(*m, *f, page, all);
    }
};

TEST_F(ListEventsTest, QuickSearchFindsTheNextRowWrapsAndSaysWhenNothingMatches)
{
    const struct {
        const char* text;
        qsizetype from;
        bool all;
        long long found;
    } cases[] = {
        {"alien", 0, false, 1},    // after the current row, case ignored
        {"alien", 1, false, 0},    // wraps to the top
        {"brazil", 2, false, 2},   // the only match is the current row: found again
        {"alien", 4, false, 0},    // from the last row the search starts at row 1
        {"fiction", 0, false, -1}, // second column only with all columns on
        {"fiction", 0, true, 4},
        {"DRAMA", 4, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Dialogs::clearShown();
        EXPECT_EQ(search(c.text, c.from, c.all), c.found);
        if (c.found >= 0) {
            EXPECT_EQ(f->lst_All->selectedRows(), QList<qsizetype>({qsizetype(c.found)}));
            EXPECT_EQ(f->lst_All->currentRow(), c.found);
            EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
        }
    }
    // No match: the message once, the row after the starting row selected.
    Dialogs::clearShown();
    f->lst_All->setMultiSelect(true);
    f->lst_All->setRowSelected(3, true);
    EXPECT_EQ(search("zzz", 1), -1);
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"No Titles match the entered query."});
    EXPECT_EQ(f->lst_All->selectedRows(), QList<qsizetype>({2}));
    EXPECT_TRUE(f->lst_All->multiSelect());
    Dialogs::clearShown();
    EXPECT_EQ(search("zzz", 4), -1);
    EXPECT_EQ(f->lst_All->selectedRows(), QList<qsizetype>({4}));
}

TEST_F(ListEventsTest, QuickSearchEmptyBoxEmptyListShoppingAndInnerPages)
{
    f->show();
    QApplication::setActiveWindow(f.get());
    f->lst_All->setFocus();
    EXPECT_EQ(search("", 0), -1);
    EXPECT_TRUE(f->txt_Search->hasFocus());
    f->lst_Search->clear();
    EXPECT_EQ(search("alien", -1, false, form_Main::PageSearch), -1);
    EXPECT_EQ(search("alien", -1, false, form_Main::PageShopping), -1);
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());

    // Rented Titles follows its inner page.
    f->lst_Customers->addRow([] { ListRow r; r.key = "C1"; r.texts = {"Zoe", "Oslo"}; return r; }());
    f->lst_Customers->addRow([] { ListRow r; r.key = "C2"; r.texts = {"Anna", "Lund"}; return r; }());
    f->tab_Rent->setCurrentIndex(form_Main::RentCustomers);
    EXPECT_EQ(search("ann", 0, false, form_Main::PageRent), 1);
    EXPECT_EQ(search("lund", 0, true, form_Main::PageRent), 1);
}

TEST_F(ListEventsTest, HeaderClicksSortAndEachListRemembersItsColumn)
{
    ListView* l = f->lst_Tape;
    auto texts = [](ListView* v, int c) {
        QStringList out;
        for (qsizetype i = 0; i < v->count(); ++i)
            out << v->text(i, c);
        return out;
    };
    // The first click on the present sort column sorts ascending.
    f->lst_ColumnClick(l, 0);
    EXPECT_EQ(texts(l, 0), QStringList({"Alien", "Casablanca"}));
    f->lst_ColumnClick(l, 0);
    EXPECT_EQ(texts(l, 0), QStringList({"Casablanca", "Alien"}));
    f->lst_ColumnClick(l, 1);
    EXPECT_EQ(texts(l, 1), QStringList({"Drama", "Horror"}));
    EXPECT_EQ(l->sortOrder(), Qt::AscendingOrder);
    f->lst_ColumnClick(l, 1);
    EXPECT_EQ(texts(l, 1), QStringList({"Horror", "Drama"}));
    EXPECT_EQ(f->lastSortKey(l), 1);
    EXPECT_EQ(f->lastSortKey(f->lst_DVD), -1);
    // A header click from the view goes the same way.
    emit f->lst_DVD->columnClick(1);
    EXPECT_EQ(texts(f->lst_DVD, 1), QStringList({"Satire", "Science Fiction"}));
}

TEST_F(ListEventsTest, StepToSkipsOtherMediaTurnsOnceAndStopsAtTheEnds)
{
    ListView* l = f->lst_All;   // Alien T1, ALIENS L5, Brazil D2, Casablanca T3, Dune D4
    l->setMultiSelect(false);
    l->setCurrentRow(0);
    EXPECT_FALSE(sc::StepTo(*m, "Minus", "Tape", l));   // from row 1 backward: nothing
    EXPECT_TRUE(sc::StepTo(*m, "Plus", "Tape", l));
    EXPECT_EQ(l->currentRow(), 3);
    EXPECT_EQ(m->CurrentID, 3);
    EXPECT_EQ(m->CurrentMedium, "T");
    EXPECT_EQ(m->DialogMode, "Edit");
    // No later DVD after Dune? From Brazil forward: Dune.
    l->setCurrentRow(2);
    EXPECT_TRUE(sc::StepTo(*m, "Plus", "DVD", l));
    EXPECT_EQ(l->currentRow(), 4);
    // Backward from Brazil with no earlier DVD: turns and ends on the first DVD from the top.
    l->setCurrentRow(2);
    EXPECT_TRUE(sc::StepTo(*m, "Minus", "DVD", l));
    EXPECT_EQ(l->currentRow(), 2);
    // Forward from Alien with no LaserDisc after ALIENS... and none of a missing kind at all.
    l->setCurrentRow(1);
    EXPECT_TRUE(sc::StepTo(*m, "Plus", "LD", l));
    EXPECT_EQ(l->currentRow(), 1);
    m->DialogMode = "New";
    f->lst_Tape->setCurrentRow(0);
    EXPECT_FALSE(sc::StepTo(*m, "Plus", "DVD", f->lst_Tape));
    EXPECT_EQ(f->lst_Tape->currentRow(), 0);
    EXPECT_EQ(m->DialogMode, "New");
    l->setCurrentRow(4);
    EXPECT_FALSE(sc::StepTo(*m, "Plus", "DVD", l));
}

TEST_F(ListEventsTest, DoubleClicksOpenEditorsOrRefreshTheReport)
{
    QStringList ran;
    for (const char* c : {"ShowTapeEditor", "ShowDVDEditor", "ShowLDEditor", "Report", "Edit"})
        f->setCommand(QLatin1String(c), [&ran, this, c] { ran << QString("%1 %2 %3").arg(c, m->DialogMode).arg(m->CurrentID); });

    f->tab_Main->setCurrentIndex(form_Main::PageAll);
    f->lst_All->setCurrentRow(2);   // Brazil D2
    f->lst_DblClick(f->lst_All);
    f->lst_LD->clear();
    f->tab_Main->setCurrentIndex(form_Main::PageLD);
    f->lst_DblClick(f->lst_LD);
    f->lst_Search->clear();
    f->tab_Main->setCurrentIndex(form_Main::PageSearch);
    f->lst_DblClick(f->lst_Search);   // empty: nothing
    EXPECT_EQ(ran, QStringList({"ShowDVDEditor Edit 2", "ShowLDEditor New 1"}));

    // With the report window open, Search Results refreshes it instead.
    ran.clear();
    auto* report = new QWidget(f.get(), Qt::Tool);
    report->setObjectName("form_Report");
    report->show();
    f->mnu_FeaturesReport->setChecked(true);
    f->lst_DblClick(f->lst_Search);
    EXPECT_EQ(ran, QStringList({"Report New 0"}));
    EXPECT_FALSE(f->mnu_FeaturesReport->isChecked());

    // Enter on a title list runs Edit.
    ran.clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f->lst_All, &enter);
    EXPECT_EQ(ran.size(), 1);
    ASSERT_FALSE(ran.empty());
    EXPECT_TRUE(ran[0].startsWith("Edit"));
}

TEST_F(ListEventsTest, RemoveTakesRowsOffSearchResultsOnly)
{
    for (qsizetype i = 0; i < f->lst_All->count(); ++i)
        f->lst_Search->addRow(f->lst_All->rowData(i));
    f->tab_Main->setCurrentIndex(form_Main::PageSearch);
    f->setCounter(5);
    f->lst_Search->setMultiSelect(true);
    f->lst_Search->setRowSelected(f->lst_Search->row("T1"), true);
    f->lst_Search->setRowSelected(f->lst_Search->row("D4"), true);
    f->tlb_Search_ButtonClick("Remove");
    EXPECT_EQ(f->lst_Search->count(), 3);
    EXPECT_FALSE(f->lst_Search->contains("T1"));
    EXPECT_FALSE(f->lst_Search->contains("D4"));
    EXPECT_EQ(f->lab_Count->text(), "5");
    EXPECT_EQ(m->TapeRecordset->recordCount() + m->DVDRecordset->recordCount(), 4);
}
