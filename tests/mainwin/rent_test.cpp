#include "lending_fixture.h"

#include "DamagedFile.h"

#include <QHeaderView>
#include <QProgressBar>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using platform::Dialogs;

namespace {

// The rented-titles list's rows: key, Title, Customer, Rented.
QList<QStringList> rentRows(const ListView* v)
{
    QList<QStringList> out;
    for (qsizetype i = 0; i < v->count(); ++i)
        out << (QStringList{v->key(i)} + QStringList{v->text(i, 0), v->text(i, 1), v->text(i, 2)});
    return out;
}

// Ends the test program when the test outlives `seconds`: a walk that never
// ends fails the run instead of blocking it.
class Deadline {
public:
    explicit Deadline(int seconds)
        : name_(::testing::UnitTest::GetInstance()->current_test_info()->name()),
          thread_([this, seconds] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                  std::fprintf(stderr, "%s did not end within %d s\n", name_.c_str(), seconds);
                  std::fflush(stderr);
                  std::_Exit(EXIT_FAILURE);
              }
          })
    {
    }
    ~Deadline()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::string name_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace

class RentTest : public LendingTest {
protected:
    void SetUp() override
    {
        LendingTest::SetUp();
        addCustomer(1, {"Anna Berg", "A-7"});
        addCustomer(2, {"Bob O'Neil", "B-1"});
    }
};

TEST_F(RentTest, RentsTheSelectedTitlesOfEveryMediumToTheChosenCustomer)
{
    addTitle('T', 1, "Alien");
    addTitle('L', 2, "Brazil");
    addTitle('D', 3, "Casablanca");
    addTitle('D', 4, "Dune");
    open();
    ListView* all = f->lst_All;
    ASSERT_TRUE(input::clickKey(all, "T1"));
    ASSERT_TRUE(input::clickKey(all, "L2", Qt::ControlModifier));
    ASSERT_TRUE(input::clickKey(all, "D3", Qt::ControlModifier));

    int progressMax = -1;
    input::WhenModal dialog("form_Rent", [&](QWidget* w) {
        auto* d = static_cast<form_Rent*>(w);
        EXPECT_EQ(d->windowTitle(), "Rent Titles");
        ASSERT_EQ(d->lst_Rent->count(), 2);
        EXPECT_EQ(texts(d->lst_Rent, 0), (QStringList{"Anna Berg", "A-7"}));
        EXPECT_EQ(texts(d->lst_Rent, 1), (QStringList{"Bob O'Neil", "B-1"}));
        EXPECT_EQ(d->lst_Rent->selectedRows(), QList<qsizetype>{0});
        EXPECT_TRUE(d->cmd_OK->isEnabled());
        EXPECT_EQ(d->lab_Date->toolTip(), "Click to insert current Date");
        ASSERT_TRUE(input::click(d->lab_Date));
        EXPECT_EQ(d->txt_Date->text(), today());
        ASSERT_TRUE(input::clickRow(d->lst_Rent, 1));
        QObject::connect(f->prg_Main, &QProgressBar::valueChanged, d,
                         [&] { progressMax = f->prg_Main->maximum(); });
        input::click(d->cmd_OK);
    });
    rent();

    EXPECT_EQ(dialog.count(), 1);
    EXPECT_EQ(lentTo({"T1", "L2", "D3", "D4"}), (QStringList{"Bob O'Neil", "Bob O'Neil", "Bob O'Neil", ""}));
    EXPECT_EQ(stored('L', 2, "RentDate"), today());
    // Rented titles Tape, LaserDisc, DVD; the bar ran over every row of the page.
    EXPECT_EQ(rentRows(f->lst_Rent), (QList<QStringList>{{"T1", "Alien", "Bob O'Neil", today()},
                                                         {"L2", "Brazil", "Bob O'Neil", today()},
                                                         {"D3", "Casablanca", "Bob O'Neil", today()}}));
    EXPECT_EQ(f->lst_Rent->selectedRows(), QList<qsizetype>{0});
    EXPECT_EQ(progressMax, 4);
    EXPECT_FALSE(f->prg_Main->isVisible());
    // The rows show the loans; the same titles are selected again.
    EXPECT_EQ(all->rowIcon(all->row("T1")), 4);
    EXPECT_EQ(all->rowIcon(all->row("L2")), 5);
    EXPECT_EQ(all->rowIcon(all->row("D3")), 6);
    EXPECT_EQ(all->rowIcon(all->row("D4")), 3);
    EXPECT_EQ(all->selectedKeys().size(), 3);
    EXPECT_TRUE(all->selectedKeys().contains("L2"));
    EXPECT_EQ(f->lab_Count->text(), "4");
    EXPECT_EQ(m->CurrentMedium + QString::number(m->CurrentID), all->selectedKeys().last());
}

TEST_F(RentTest, RentingALentTitleAgainLendsItAnewAndAnEmptyDateStaysEmpty)
{
    addTitle('D', 1, "Vertigo", {{"Customer", "Anna Berg"}, {"RentDate", "01.01.2001"}});
    open();
    ASSERT_TRUE(input::clickTab(f->tab_Main, form_Main::PageDVD));
    ASSERT_TRUE(input::clickKey(f->lst_DVD, "D1"));
    input::WhenModal dialog("form_Rent", [&](QWidget* w) {
        auto* d = static_cast<form_Rent*>(w);
        EXPECT_TRUE(d->txt_Date->text().isEmpty());
        input::clickRow(d->lst_Rent, 1);
        input::keyAt(d->lst_Rent, Qt::Key_Return);   // the default button
    });
    rent();
    EXPECT_EQ(dialog.count(), 1);
    EXPECT_EQ(stored('D', 1, "Customer"), "Bob O'Neil");
    EXPECT_EQ(stored('D', 1, "RentDate"), "");
    EXPECT_EQ(rentRows(f->lst_Rent), (QList<QStringList>{{"D1", "Vertigo", "Bob O'Neil", ""}}));
    EXPECT_TRUE(historyRows().isEmpty());
}

TEST_F(RentTest, RentAndReturnAreReachedByKeysMenusAndThePopUp)
{
    addTitle('T', 1, "Alien");
    open();
    for (const char* item : {"mnu_TitleRent", "mnu_TitleReturn", "mnu_ListRent", "mnu_ListReturn"})
        EXPECT_TRUE(f->findChild<QAction*>(item)->isEnabled()) << item;
    for (const char* button : {"Rent", "Return"})
        EXPECT_TRUE(input::toolButton(f->tlb_Main, button)) << button;   // shown and enabled

    ASSERT_TRUE(input::clickKey(f->lst_All, "T1"));
    const struct {
        const char* route;
        std::function<void()> run;
    } routes[] = {
        {"Title menu", [&] { input::triggerAction(f.get(), "mnu_TitleRent"); }},
        {"list pop-up", [&] { input::triggerAction(f.get(), "mnu_ListRent"); }},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        // Esc closes the dialog and lends nothing.
        input::WhenModal dialog("form_Rent", [](QWidget* w) { input::keyAt(static_cast<form_Rent*>(w)->txt_Date, Qt::Key_Escape); });
        r.run();
        EXPECT_EQ(dialog.count(), 1);
        EXPECT_EQ(stored('T', 1, "Customer"), "");
    }
}

TEST_F(RentTest, RentOpensNothingWhereThereIsNothingToLend)
{
    addTitle('T', 1, "Alien");
    open();
    input::WhenModal dialog("form_Rent", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    // Search Results without results.
    ASSERT_TRUE(input::clickTab(f->tab_Main, form_Main::PageSearch));
    rent();
    // Rented Titles: an empty list, and the Customers page.
    showRentPage(form_Main::RentTitles);
    rent();
    showRentPage(form_Main::RentCustomers);
    rent();
    QTest::qWait(50);
    EXPECT_EQ(dialog.count(), 0);
    EXPECT_EQ(m->DialogMode, "Rent");
}

TEST_F(RentTest, WithoutCustomersTheDialogOffersNoOK)
{
    customers()->execute("DELETE FROM Customers");
    addTitle('T', 1, "Alien");
    open();
    ASSERT_TRUE(input::clickKey(f->lst_All, "T1"));
    input::WhenModal dialog("form_Rent", [](QWidget* w) {
        auto* d = static_cast<form_Rent*>(w);
        EXPECT_EQ(d->lst_Rent->count(), 0);
        EXPECT_FALSE(d->cmd_OK->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        input::keyAt(d->txt_Date, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        input::click(d->cmd_Cancel);
    });
    rent();
    EXPECT_EQ(dialog.count(), 1);
    EXPECT_EQ(stored('T', 1, "Customer"), "");
}

TEST_F(RentTest, TheCustomerListSortsByTheClickedColumn)
{
    addCustomer(3, {"Carla", "A-9"});
    addTitle('T', 1, "Alien");
    open();
    ASSERT_TRUE(input::clickKey(f->lst_All, "T1"));
    input::WhenModal dialog("form_Rent", [](QWidget* w) {
        auto* d = static_cast<form_Rent*>(w);
        QHeaderView* header = d->lst_Rent->header();
        auto clickHeader = [&](int section) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                     header->height() / 2));
        };
        auto names = [&] {
            QStringList out;
            for (qsizetype i = 0; i < d->lst_Rent->count(); ++i)
                out << d->lst_Rent->text(i, 0);
            return out;
        };
        // The first click on the first column sorts it descending, on
        // another column ascending; each further click turns it round.
        clickHeader(0);
        EXPECT_EQ(names(), (QStringList{"Carla", "Bob O'Neil", "Anna Berg"}));
        clickHeader(1);
        EXPECT_EQ(names(), (QStringList{"Anna Berg", "Carla", "Bob O'Neil"}));
        clickHeader(1);
        EXPECT_EQ(names(), (QStringList{"Bob O'Neil", "Carla", "Anna Berg"}));
        d->reject();
    });
    rent();
    EXPECT_EQ(dialog.count(), 1);
}

TEST_F(RentTest, WithSameNumbersOnRentAndReturnTakeEveryTitleOfThatNumber)
{
    m->Settings.save("RRTape", "1");
    m->Settings.save("AskRentHistory", "0");
    addTitle('T', 1, "One", {{"Number", "A'1"}, {"Customer", "Zoe"}, {"RentDate", "02.02.2002"}});
    addTitle('T', 2, "Two", {{"Number", "A'1"}});
    addTitle('T', 3, "Three", {{"Number", "A'1"}});
    addTitle('T', 4, "Four", {{"Number", ""}});
    addTitle('T', 5, "Five", {{"Number", "A'12"}});
    addTitle('D', 6, "Six", {{"Number", "A'1"}});
    addTitle('T', 7, "Seven", {{"Number", ""}});
    addTitle('T', 8, "Eight", {{"Number", "a'1"}, {"Customer", "Yves"}, {"RentDate", "03.03.2003"}});
    open();
    ASSERT_TRUE(input::clickTab(f->tab_Main, form_Main::PageTape));
    auto rentTo = [&](const QString& key, int customerRow) {
        ASSERT_TRUE(input::clickKey(f->lst_Tape, key));
        input::WhenModal dialog("form_Rent", [&](QWidget* w) {
            auto* d = static_cast<form_Rent*>(w);
            input::clickRow(d->lst_Rent, customerRow);
            input::type(d->txt_Date, "today");
            input::click(d->cmd_OK);
        });
        rent();
        ASSERT_EQ(dialog.count(), 1);
    };

    // Also the title lent to someone else; not the DVD of that Number, nor a
    // Number that only begins the same or differs in letter case.
    rentTo("T2", 0);
    EXPECT_EQ(lentTo({"T1", "T2", "T3", "T4", "T5", "D6", "T7", "T8"}),
              (QStringList{"Anna Berg", "Anna Berg", "Anna Berg", "", "", "", "", "Yves"}));
    EXPECT_EQ(stored('T', 1, "RentDate"), "today");
    // An empty Number lends the title alone, not the other title without one.
    rentTo("T4", 1);
    EXPECT_EQ(lentTo({"T1", "T4", "T5", "T7", "T8"}), (QStringList{"Anna Berg", "Bob O'Neil", "", "", "Yves"}));

    // Returning one returns every lent title of its Number, in its letter case.
    showRentPage(form_Main::RentTitles);
    ASSERT_TRUE(input::clickKey(f->lst_Rent, "T3"));
    giveBack();
    EXPECT_EQ(lentTo({"T1", "T2", "T3", "T4", "T8"}), (QStringList{"", "", "", "Bob O'Neil", "Yves"}));
    EXPECT_EQ(historyRows().size(), 3);
    EXPECT_EQ(keys(f->lst_Rent), (QStringList{"T4", "T8"}));
}

TEST_F(RentTest, ReturnAsksAboutTheHistoryAndWritesOneRowPerTitle)
{
    addTitle('T', 1, "Alien", {{"Customer", "Anna"}, {"RentDate", "03.03.2003"}});
    addTitle('D', 2, "Brazil", {{"Customer", "Bob O'Neil"}, {"RentDate", "04.04.2004"}});
    addTitle('L', 3, "Casablanca", {{"Customer", "Anna"}, {"RentDate", ""}});
    addTitle('D', 4, "Dune");
    open();
    const QString question = "Do you want all returned Titles to be added to the Customer's Rent History?";
    ListView* all = f->lst_All;

    // Cancel returns nothing and keeps the selection.
    ASSERT_TRUE(input::clickKey(all, "T1"));
    ASSERT_TRUE(input::clickKey(all, "D2", Qt::ControlModifier));
    Dialogs::clearShown();
    Dialogs::setNextAnswer(Dialogs::Answer::Cancel);
    giveBack();
    ASSERT_EQ(Dialogs::shown().size(), 1u);
    EXPECT_EQ(Dialogs::shown()[0].text, question);
    EXPECT_EQ(Dialogs::shown()[0].buttons, Dialogs::Buttons::YesNoCancel);
    EXPECT_EQ(Dialogs::shown()[0].icon, Dialogs::Icon::Question);
    EXPECT_EQ(lentTo({"T1", "D2"}), (QStringList{"Anna", "Bob O'Neil"}));
    EXPECT_EQ(all->selectedKeys(), (QStringList{"T1", "D2"}));
    EXPECT_EQ(m->DialogMode, "Return");

    // Yes: the first row of an empty History gets ID 1. A title that is not
    // lent is passed over.
    ASSERT_TRUE(input::clickKey(all, "T1"));
    ASSERT_TRUE(input::clickKey(all, "D4", Qt::ControlModifier));
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    giveBack();
    EXPECT_EQ(historyRows(), (QList<QStringList>{{"1", "Alien", "Anna", "03.03.2003", today(), "T"}}));
    EXPECT_EQ(lentTo({"T1", "D2", "D4"}), (QStringList{"", "Bob O'Neil", ""}));
    EXPECT_EQ(all->rowIcon(all->row("T1")), 1);
    QStringList reselected = all->selectedKeys();
    reselected.sort();
    EXPECT_EQ(reselected, (QStringList{"D4", "T1"}));
    EXPECT_EQ(keys(f->lst_Rent), (QStringList{"L3", "D2"}));

    // No: returned without a History row.
    ASSERT_TRUE(input::clickKey(all, "D2"));
    Dialogs::setNextAnswer(Dialogs::Answer::No);
    giveBack();
    EXPECT_EQ(stored('D', 2, "Customer"), "");
    EXPECT_EQ(historyRows().size(), 1);

    // Without the question the history is always written; the new ID is the
    // highest there plus one, also when another program wrote it.
    addHistory(9, "Elsewhere", "Zoe", "D");
    m->Settings.save("AskRentHistory", "0");
    ASSERT_TRUE(input::clickKey(all, "L3"));
    Dialogs::clearShown();
    giveBack();
    EXPECT_TRUE(Dialogs::shown().empty());
    ASSERT_FALSE(historyRows().empty());
    EXPECT_EQ(historyRows().last(), (QStringList{"10", "Casablanca", "Anna", "", today(), "L"}));
    EXPECT_EQ(f->lst_Rent->count(), 0);
}

TEST_F(RentTest, ReturnWritesTheNameTheTitleWasLentUnder)
{
    addTitle('T', 1, "Alien", {{"Customer", "Anna Berg"}});
    customers()->execute("UPDATE Customers SET Name = 'Anna Lind' WHERE CustomerID = 1");
    m->Settings.save("AskRentHistory", "0");
    open();
    showRentPage(form_Main::RentTitles);
    EXPECT_EQ(f->lst_Rent->text(0, 1), "Anna Berg");
    ASSERT_TRUE(input::clickKey(f->lst_Rent, "T1"));
    giveBack();
    ASSERT_EQ(historyRows().size(), 1);
    EXPECT_EQ(historyRows()[0][2], "Anna Berg");
}

TEST_F(RentTest, AFailedRentOrReturnLeavesEveryTitleAndTheHistoryAsTheyWere)
{
    addTitle('T', 1, "Alien");
    addTitle('D', 2, "Brazil");
    addTitle('L', 3, "Casablanca", {{"Customer", "Anna Berg"}});
    addTitle('D', 4, "Dune", {{"Customer", "Anna Berg"}});
    // The engine refuses to change the DVD 2 and to add a History row of Dune.
    // The collection's trigger comes after the open, which refuses a file
    // that holds one.
    customers()->execute("CREATE TRIGGER refuse BEFORE INSERT ON History WHEN NEW.Title = 'Dune' "
                         "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    m->Settings.save("AskRentHistory", "0");
    open();
    collection()->execute("CREATE TRIGGER refuse BEFORE UPDATE ON DVD WHEN NEW.ID = 2 "
                          "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    ListView* all = f->lst_All;
    ASSERT_TRUE(input::clickKey(all, "T1"));
    ASSERT_TRUE(input::clickKey(all, "D2", Qt::ControlModifier));
    Dialogs::clearShown();
    input::WhenModal dialog("form_Rent", [](QWidget* w) {
        auto* d = static_cast<form_Rent*>(w);
        input::click(d->cmd_OK);
        // The dialog stays for another try.
        EXPECT_TRUE(d->isVisible());
        input::click(d->cmd_Cancel);
    });
    rent();
    ASSERT_EQ(dialog.count(), 1);
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(Dialogs::shownTexts()[0].startsWith("The Titles could not be lent; nothing was changed.\n\n"));
    EXPECT_EQ(lentTo({"T1", "D2"}), (QStringList{"", ""}));
    EXPECT_EQ(all->rowIcon(all->row("T1")), 1);
    EXPECT_FALSE(f->prg_Main->isVisible());

    // Casablanca's History row is written before Dune's fails: neither stays.
    ASSERT_TRUE(input::clickKey(all, "L3"));
    ASSERT_TRUE(input::clickKey(all, "D4", Qt::ControlModifier));
    Dialogs::clearShown();
    giveBack();
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(Dialogs::shownTexts()[0].startsWith("The Titles could not be returned; nothing was changed."));
    EXPECT_EQ(lentTo({"L3", "D4"}), (QStringList{"Anna Berg", "Anna Berg"}));
    EXPECT_TRUE(historyRows().isEmpty());
    EXPECT_EQ(keys(f->lst_Rent), (QStringList{"L3", "D4"}));
}

TEST_F(RentTest, AReturnWhoseTitlesCannotBeStoredTakesItsHistoryRowsOutAgain)
{
    addTitle('T', 1, "Alien", {{"Customer", "Anna Berg"}});
    m->Settings.save("AskRentHistory", "0");
    open();
    ASSERT_TRUE(input::clickKey(f->lst_All, "T1"));
    // Another program reads the collection and holds its read lock, so the
    // titles cannot be stored after the History rows were.
    auto reader = dao::Database::open(home, sc::schema::collectionConnect(m->Settings), true);
    reader->beginTrans();
    auto rs = reader->openRecordset("Tape");
    rs->moveFirst();
    ASSERT_EQ(rs->field("Title"), "Alien");
    Dialogs::clearShown();
    giveBack();
    reader->rollback();
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(Dialogs::shownTexts()[0].startsWith("The Titles could not be returned; nothing was changed."));
    EXPECT_EQ(stored('T', 1, "Customer"), "Anna Berg");
    EXPECT_TRUE(historyRows().isEmpty());
}

// A return killed while it stores (the process ends at the n-th commit it
// makes): afterwards History and the titles agree, either returned with a
// History row or still lent without one, and the next Return writes each
// History row once.
TEST_F(RentTest, AReturnKilledWhileItStoresLeavesHistoryAndTitlesAgreeing)
{
    addTitle('T', 1, "Alien", {{"Customer", "Anna Berg"}, {"RentDate", "03.03.2003"}});
    addTitle('D', 2, "Brazil", {{"Customer", "Anna Berg"}, {"RentDate", "04.04.2004"}});
    m->Settings.save("AskRentHistory", "0");
    open();
    for (int killAt : {1, 2}) {
        SCOPED_TRACE(killAt);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int commits = 0;
            dao::setStatementHook([&](const QString& sql) {
                if (sql.startsWith("COMMIT") && ++commits == killAt)
                    ::raise(SIGKILL);
                return 0;
            });
            try {
                sc::LendingWrite write(*m, true);
                for (const auto& [medium, id] : {std::pair{"T", 1}, std::pair{"D", 2}}) {
                    m->CurrentMedium = medium;
                    m->CurrentID = id;
                    sc::ReturnTitle(*m, write, true);
                }
                write.commit();
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        const bool killed = WIFSIGNALED(status);
        const QStringList lent = lentTo({"T1", "D2"});
        const QList<QStringList> history = historyRows();
        if (lent == QStringList{"", ""}) {
            EXPECT_FALSE(killed);   // the one commit was the last step
            ASSERT_EQ(history.size(), 2);
            EXPECT_EQ(history[0].mid(1, 3), (QStringList{"Alien", "Anna Berg", "03.03.2003"}));
            EXPECT_EQ(history[1].mid(1, 3), (QStringList{"Brazil", "Anna Berg", "04.04.2004"}));
            break;
        }
        EXPECT_EQ(lent, (QStringList{"Anna Berg", "Anna Berg"}));
        EXPECT_TRUE(history.isEmpty()) << "History says returned while the titles stay lent";
    }
    // The program (its connections outlived the kill) returns what is lent.
    if (lentTo({"T1"}) != QStringList{""}) {
        ASSERT_TRUE(input::clickKey(f->lst_All, "T1"));
        ASSERT_TRUE(input::clickKey(f->lst_All, "D2", Qt::ControlModifier));
        giveBack();
    }
    EXPECT_EQ(lentTo({"T1", "D2"}), (QStringList{"", ""}));
    EXPECT_EQ(historyRows().size(), 2);
}

// The History ID after the highest possible one does not exist: the return
// says so and changes nothing.
TEST_F(RentTest, AReturnWithoutAFreeHistoryIdChangesNothing)
{
    addTitle('T', 1, "Alien", {{"Customer", "Anna Berg"}});
    addHistory(std::numeric_limits<qint64>::max(), "Elsewhere", "Zoe", "D");
    m->Settings.save("AskRentHistory", "0");
    open();
    ASSERT_TRUE(input::clickKey(f->lst_All, "T1"));
    Dialogs::clearShown();
    giveBack();
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{"The Titles could not be returned; nothing was changed.\n\nNo more IDs are left: the highest "
                          "possible ID (9223372036854775807) is already in use."});
    EXPECT_EQ(lentTo({"T1"}), QStringList{"Anna Berg"});
    EXPECT_EQ(historyRows().size(), 1);
}

// Titles one leaf page of `table` holds in `file` as repeatTitleKeys fills
// it: a copy is filled and damaged, and the rows read twice are counted.
int titlesPerLeafPage(const QString& file, const QString& table)
{
    const QString probe = file + ".probe";
    QFile::remove(probe);
    if (!QFile::copy(file, probe) || !repeatTitleKeys(probe, table, 400))
        return 0;
    sqlite3* db = nullptr;
    int twice = 0;
    sqlite3_open_v2(QFile::encodeName(probe).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = "SELECT count(*) - count(DISTINCT rowid) FROM \"" + table.toUtf8() + "\"";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        twice = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    QFile::remove(probe);
    return twice;
}

// A damaged collection whose DVD table hands out row keys twice (a leaf
// page repeated): the lists are filled from it, and then Rent and Return
// through the Title menu end, lending and giving back the title once.
TEST_F(RentTest, RentAndReturnEndOnACollectionThatHandsOutKeysTwice)
{
    // Four pages' worth less two: keys kept as read, out of order, would
    // lead a walk from the end of the first page back to its start.
    const int perPage = titlesPerLeafPage(home, "DVD");
    ASSERT_GT(perPage, 1);
    ASSERT_TRUE(repeatTitleKeys(home, "DVD", 4 * perPage - 2));
    m->Settings.save("AskRentHistory", "0");
    const Deadline deadline(60);
    open();
    ListView* all = f->lst_All;
    ASSERT_EQ(all->count(), 3 * perPage - 2);
    ASSERT_TRUE(input::clickKey(all, "D2"));

    input::WhenModal dialog("form_Rent", [](QWidget* w) {
        auto* d = static_cast<form_Rent*>(w);
        ASSERT_TRUE(input::click(d->lab_Date));
        ASSERT_TRUE(input::clickRow(d->lst_Rent, 0));
        input::click(d->cmd_OK);
    });
    rent();
    EXPECT_EQ(dialog.count(), 1);
    EXPECT_EQ(stored('D', 2, "Customer"), "Anna Berg");
    EXPECT_EQ(rentRows(f->lst_Rent), (QList<QStringList>{{"D2", "Title 2", "Anna Berg", today()}}));

    showRentPage(form_Main::RentTitles);
    ASSERT_TRUE(input::clickKey(f->lst_Rent, "D2"));
    giveBack();
    EXPECT_EQ(stored('D', 2, "Customer"), "");
    EXPECT_EQ(f->lst_Rent->count(), 0);
    ASSERT_EQ(historyRows().size(), 1);
    EXPECT_EQ(historyRows()[0].mid(1, 3), (QStringList{"Title 2", "Anna Berg", today()}));
}
