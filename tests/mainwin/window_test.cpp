/*
 * Runs the program's start-up and main window over real files in a temporary home folder and
 * checks what lists, menus, settings and layout then show. The fixture lets sc::Main create the
 * files. A test then writes titles, customers or settings, and open() builds the window, whose
 * load reads them, so seeding has to come before open(). Module, window and home path are shared
 * through the fixture, and a second fixture adds a coloured status and a full restart. Sizes are
 * compared in twips, 15 to the pixel.
 */
#include "seed_titles.h"
#include "testutil.h"

#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/Dialogs.h"
#include "core/SettingsStore.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/PrefRecords.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/Startup.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

using sc::ColumnArray;

// The program started from a fresh folder: first run, then the main window
// with its whole load over the home collection.
class MainStartTest : public TempHome {
protected:
    void SetUp() override
    {
        // The base class sets up the folder first, then sc::Main fills it. No window exists until
        // a test calls open(), which leaves room to change the files in between.
        TempHome::SetUp();
        m = std::make_unique<sc::Module>();
        sc::Main(*m, {});
        home = m->AppDir + "My Collection.twdb";
    }
    void TearDown() override
    {
        // The window was built on *m, so it has to go before the module, and both go before the
        // folder.
        f.reset();
        m.reset();
        TempHome::TearDown();
    }

    // Titles written into a collection before the window opens it.
    void addTitles(const QString& path, const QList<QStringList>& rows)
    {
        auto db = dao::Database::open(path, sc::schema::collectionConnect(m->Settings));
        // The first three strings are required. Customer and status may be left off the end,
        // because value() returns an empty string past the end of the list.
        for (const QStringList& r : rows)   // medium, id, title, customer, status
            seed::addTitles(*db, {{r[0], r[1].toLongLong(), r[2], {{"Customer", r.value(3)}, {"Status", r.value(4)}}}});
    }
    void addCustomer(qint64 id, const QString& name, const QString& city)
    {
        // The file has to exist already, as it does after sc::Main. The id is chosen by the caller
        // and becomes part of the row's key in the customer list: id 1 gives "C1".
        auto db = dao::Database::open(m->AppDir + sc::CustomersFile);
        auto rs = db->openRecordset("Customers");
        rs->addNew();
        rs->setField("CustomerID", id);
        rs->setField("Name", name);
        rs->setField("City", city);
        rs->update();
    }

    void open(const QString& commandLine = QString())
    {
        // Closing must not end the program here, since several tests close the window and go on to
        // check what was saved.
        form_Main::Options o;
        o.commandLine = commandLine;
        o.endProgramOnClose = false;
        // The new window is built before the old one is released, so a caller that replaces the
        // module has to reset f first, as restart() does.
        f = std::make_unique<form_Main>(*m, o);
    }

    void key(QWidget* to, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // sendEvent delivers at once, so the effects of both events are in place on return. The
        // release matters most: the window serves its keys on release.
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(to, &release);
    }

    static QStringList keys(const ListView* v)
    {
        // Keys come out in row order, so a comparison with the result checks the order as well as
        // the contents.
        QStringList out;
        for (qsizetype i = 0; i < v->count(); ++i)
            out << v->key(i);
        return out;
    }

    // Declared before f, so that the window is destroyed first even without TearDown.
    std::unique_ptr<sc::Module> m;
    std::unique_ptr<form_Main> f;
    QString home;
};

TEST_F(MainStartTest, FreshFolderStartsToAFilledMainWindow)
{
    // Four titles over three media, one of them lent. The expected counts follow from this: 4 in
    // all, 1 tape, 2 DVDs, 1 LD and 1 on the rent list.
    addTitles(home, {{"T", "3", "Metropolis", "Anna Berg", ""},
                     {"D", "42", "Casablanca", "", ""},
                     {"D", "43", "Vertigo", "", ""},
                     {"L", "1", "Brazil", "", ""}});
    addCustomer(1, "Zoe", "Oslo");
    addCustomer(2, "Anna Berg", "Lund");
    open();

    EXPECT_EQ(m->CurrentDatabasePath, home);
    EXPECT_TRUE(f->windowTitle().contains("My Collection"));
    EXPECT_EQ(f->lst_All->count(), 4);
    EXPECT_EQ(f->lst_Tape->count(), 1);
    EXPECT_EQ(f->lst_DVD->count(), 2);
    EXPECT_EQ(f->lst_LD->count(), 1);
    EXPECT_EQ(f->lst_Rent->count(), 1);
    EXPECT_EQ(f->lab_Count->text(), "4");
    // isVisibleTo asks whether the bar would show if the window did. The window is never shown in
    // this test, so isVisible() would be false for any child and prove nothing.
    EXPECT_FALSE(f->prg_Main->isVisibleTo(f.get()));

    // Headers from the installed column tables; every row has a cell per header.
    ASSERT_GT(f->lst_All->headerCount(), 1);
    EXPECT_EQ(f->lst_All->columnText(0), "Title");
    EXPECT_EQ(f->lst_All->rowData(0).texts.size(), f->lst_All->headerCount());
    EXPECT_EQ(f->lst_Customers->columnText(0), "Name");

    // Customers, sorted in the drop-down.
    ASSERT_EQ(f->lst_Customers->count(), 2);
    // Zoe, with id 1, heads the list, while the drop-down starts with Anna Berg, who was added
    // second.
    EXPECT_EQ(f->lst_Customers->key(0), "C1");
    EXPECT_EQ(f->lst_Customers->rowData(0).icon, sc::IconCustomer);
    ASSERT_EQ(f->cmb_Customers->count(), 2);
    EXPECT_EQ(f->cmb_Customers->itemText(0), "Anna Berg");
    EXPECT_FALSE(f->lendingDisabled());

    // Start page All Formats: its first row is the current title.
    EXPECT_EQ(f->currentPage(), form_Main::PageAll);
    // Brazil was seeded last but is the first row, ahead of Casablanca, Metropolis and Vertigo, so
    // the current title is L with id 1.
    EXPECT_EQ(f->lst_All->selectedRows(), QList<qsizetype>({0}));
    EXPECT_EQ(m->CurrentMedium, "L");
    EXPECT_EQ(m->CurrentID, 1);

    // Menus made by the load.
    ASSERT_EQ(f->mnu_ListSendTo.size(), 21u);
    EXPECT_FALSE(f->mnu_ListSendToHome->isEnabled());   // Home is the open collection
    EXPECT_EQ(f->mnu_Genre.size(), 31u);
    EXPECT_FALSE(f->tab_Main->isTabVisible(form_Main::PageShopping));
    EXPECT_EQ(sc::settingText(*m, "StartUpShowReport"), "0");
    // An ordinary start must not put up a single message.
    EXPECT_TRUE(platform::Dialogs::shownTexts().isEmpty());
}

// The status colours and the seven list switches come from the values record
// and the settings file at every start, not only after a Settings OK.
class StatusStartTest : public MainStartTest {
protected:
    void SetUp() override
    {
        // The base start-up has already run when the files are changed below, so a test calls
        // restart() to see them read by a new module.
        MainStartTest::SetUp();
        // One coloured status in the values record, as a Settings OK stores it.
        ASSERT_TRUE(sc::LoadValues(*m));
        // Name and colour belong together through the same index, here 1.
        m->Values.setValue("Status", 1, "Wanted");
        m->Values.setStatusColor(1, sc::ValuesRecord::fromColor(kWanted));
        ASSERT_TRUE(sc::SaveValues(*m));
        // A lent tape, a DVD and an LD, all of that status.
        addTitles(home, {{"T", "1", "Heat", "Anna Berg", "Wanted"},
                         {"D", "2", "Ran", "", "Wanted"},
                         {"L", "3", "Alien", "", "Wanted"}});
    }
    // The program started anew over what its files hold now.
    void restart()
    {
        // The window goes first because it was built on the module that the next line replaces.
        f.reset();
        m = std::make_unique<sc::Module>();
        sc::Main(*m, {});
        open();
    }
    // Whether the list shows the row of key in the stored status colour.
    static bool coloured(const ListView* list, const QString& key)
    {
        // A missing row is reported here and gives false without asking for a colour at a negative
        // row. The report is needed because false is also the expected answer for a list whose
        // switch is off. EXPECT is used since ASSERT cannot stand in a function that returns a
        // value.
        const qsizetype row = list->row(key);
        EXPECT_GE(row, 0) << key.toStdString();
        return row >= 0 && list->rowColor(row) == kWanted;
    }

    static inline const QColor kWanted{200, 30, 40};
    // The order is a contract: Case::on and the list of flags read back in the switch test use the
    // same positions, 0 for All up to 6 for Cart.
    static inline const char* const kSwitches[] = {"UseStatusAll",  "UseStatusTape",   "UseStatusDVD", "UseStatusLD",
                                                   "UseStatusRent", "UseStatusSearch", "UseStatusCart"};
};

TEST_F(StatusStartTest, AStartShowsTheStoredStatusColourOnEveryList)
{
    // Reads the file through a store of its own, not through the module, to make sure that the
    // first run wrote every switch as on before the restart reads them.
    for (const char* key : kSwitches)
        ASSERT_EQ(platform::SettingsStore(m->Settings.fileName()).get(key), "1") << key;
    restart();
    EXPECT_TRUE(coloured(f->lst_All, "T1"));
    EXPECT_TRUE(coloured(f->lst_All, "D2"));
    EXPECT_TRUE(coloured(f->lst_All, "L3"));
    EXPECT_TRUE(coloured(f->lst_Tape, "T1"));
    EXPECT_TRUE(coloured(f->lst_DVD, "D2"));
    EXPECT_TRUE(coloured(f->lst_LD, "L3"));
    EXPECT_TRUE(coloured(f->lst_Rent, "T1"));
    // For search and cart only the flag is checked, not the colour of a row.
    EXPECT_TRUE(m->UseStatusSearch);
    EXPECT_TRUE(m->UseStatusCart);
}

// Each switch turned off alone with the others on, and left out alone with
// the others off: each list follows its own key, and a key the settings file
// does not hold is on.
TEST_F(StatusStartTest, AStartReadsEachListsSwitchFromItsOwnKeyAndAMissingOneAsOn)
{
    // Kept as a copy because restart() replaces the module it comes from.
    const QString settingsFile = m->Settings.fileName();
    struct Case {
        QString name;
        QMap<QString, QString> stored;   // a switch not named here is not in the file
        QList<bool> on;                  // in the order of kSwitches
    };
    // Fifteen cases: one with an empty file, then two for each of the seven switches.
    QList<Case> cases;
    cases.append({"no switch in the file", {}, QList<bool>(7, true)});
    for (int i = 0; i < 7; ++i) {
        Case off{QString("only %1 off").arg(kSwitches[i]), {}, QList<bool>(7, true)};
        Case missing{QString("only %1 missing, the rest off").arg(kSwitches[i]), {}, QList<bool>(7, false)};
        // For i = 2, "off" stores 1, True, 0, True, 1, True, 1 and expects only UseStatusDVD off.
        // "missing" stores 0, False, nothing, False, 0, False, 0 and expects only UseStatusDVD on.
        // Even positions use digits and odd ones words, so both spellings are read in either
        // state.
        for (int k = 0; k < 7; ++k) {
            // Both ways the file spells a switch.
            off.stored[kSwitches[k]] = k == i ? (k % 2 ? "False" : "0") : (k % 2 ? "True" : "1");
            if (k != i)
                missing.stored[kSwitches[k]] = k % 2 ? "False" : "0";
        }
        off.on[i] = false;
        missing.on[i] = true;
        cases << off << missing;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The old window is gone before its settings file is edited. In the first round there is
        // none, and the reset does nothing.
        f.reset();
        {
            // The inner block ends the life of this store before restart() reads the file.
            platform::SettingsStore file(settingsFile);
            // Each case starts from what the one before left in the file, so switches that are not
            // named have to be removed, not just skipped.
            for (const char* key : kSwitches) {
                if (c.stored.contains(key))
                    file.save(key, c.stored[key]);
                else
                    file.remove(key);
            }
            // A key that stayed behind would make a "missing" case test a stored value instead, so
            // the file is checked before the restart.
            for (const char* key : kSwitches)
                ASSERT_EQ(file.contains(key), c.stored.contains(key)) << key;
        }
        restart();
        const QList<bool> read = {m->UseStatusAll,  m->UseStatusTape,   m->UseStatusDVD, m->UseStatusLD,
                                  m->UseStatusRent, m->UseStatusSearch, m->UseStatusCart};
        EXPECT_EQ(read, c.on);
        // What the lists show.
        EXPECT_EQ(coloured(f->lst_All, "T1"), c.on[0]);
        // Two media are checked in the All list because it follows its own switch whatever the row
        // holds. With only UseStatusTape off, T1 is coloured in lst_All and plain in lst_Tape.
        EXPECT_EQ(coloured(f->lst_All, "D2"), c.on[0]);
        EXPECT_EQ(coloured(f->lst_Tape, "T1"), c.on[1]);
        EXPECT_EQ(coloured(f->lst_DVD, "D2"), c.on[2]);
        EXPECT_EQ(coloured(f->lst_LD, "L3"), c.on[3]);
        EXPECT_EQ(coloured(f->lst_Rent, "T1"), c.on[4]);
    }
}

TEST_F(MainStartTest, CommandLineNamesTheCollectionBlanksAroundIgnored)
{
    const QString other = root() + "/Other Films.twdb";
    // Copying the still empty home collection gives a valid file to seed, and leaves home without
    // titles, so the single DVD below can only come from the named file.
    QFile::copy(home, other);
    addTitles(other, {{"D", "7", "Heat", "", ""}});
    // The file name has a blank inside it, which must survive while those around the path are
    // dropped.
    open("   " + other + "  ");
    EXPECT_EQ(m->CurrentDatabasePath, other);
    EXPECT_EQ(f->lst_DVD->count(), 1);
    EXPECT_EQ(f->lst_All->key(0), "D7");
    // Home is not the open collection this time, so it can be a target, the reverse of a plain
    // start.
    EXPECT_TRUE(f->mnu_ListSendToHome->isEnabled());
}

TEST_F(MainStartTest, MissingCustomersDatabaseIsMadeFromTheInstalledOne)
{
    // sc::Main has already made this file, so it is removed to have the window's load find it
    // missing.
    ASSERT_TRUE(QFile::remove(m->AppDir + sc::CustomersFile));
    open();
    EXPECT_TRUE(QFile::exists(m->AppDir + sc::CustomersFile));
    EXPECT_FALSE(f->lendingDisabled());
    ASSERT_TRUE(m->CustomersRecordset);
    EXPECT_EQ(m->CustomersRecordset->recordCount(), 0);
    EXPECT_TRUE(platform::Dialogs::shownTexts().isEmpty());
}

TEST_F(MainStartTest, DamagedCustomersDatabaseIsReportedOnceAndLendingIsOff)
{
    addTitles(home, {{"T", "1", "Lent", "Someone", ""}});
    // The file exists but cannot be opened as a database, which must not be treated like a missing
    // one: it is reported and not replaced by an empty one.
    writeAll(m->AppDir + sc::CustomersFile, "this is no database");
    open();
    const QStringList shown = platform::Dialogs::shownTexts();
    // Stops the test here if nothing was shown, since shown[0] is read next.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("data04.kll"));
    EXPECT_TRUE(f->lendingDisabled());
    EXPECT_FALSE(m->CustomersRecordset);
    EXPECT_FALSE(f->tab_Rent->isTabEnabled(form_Main::RentCustomers));
    EXPECT_FALSE(f->tab_Rent->isTabEnabled(form_Main::RentHistory));
    // The titles are there all the same.
    EXPECT_EQ(f->lst_All->count(), 1);
    // The rent list is filled from the customer stored with each title, so it works without the
    // customers database.
    EXPECT_EQ(f->lst_Rent->count(), 1);
    EXPECT_EQ(f->lst_Customers->count(), 0);
}

TEST_F(MainStartTest, HiddenFormatsHidePagesButtonsAndMoveTheSearchBox)
{
    // Saved before open(), because the load decides which pages and buttons show.
    sc::saveSetting(*m, "TabTapes", "0");
    sc::saveSetting(*m, "TabLDs", "0");
    open();
    EXPECT_TRUE(f->tab_Main->isTabVisible(form_Main::PageAll));
    EXPECT_FALSE(f->tab_Main->isTabVisible(form_Main::PageTape));
    EXPECT_TRUE(f->tab_Main->isTabVisible(form_Main::PageDVD));
    EXPECT_FALSE(f->tab_Main->isTabVisible(form_Main::PageLD));
    EXPECT_TRUE(f->tab_Main->isTabVisible(form_Main::PageRent));
    EXPECT_TRUE(f->tab_Main->isTabVisible(form_Main::PageSearch));
    EXPECT_FALSE(f->tlb_Main->findChild<QAction*>("NewTape")->isVisible());
    EXPECT_FALSE(f->tlb_Main->findChild<QAction*>("NewLD")->isVisible());
    EXPECT_TRUE(f->tlb_Main->findChild<QAction*>("NewDVD")->isVisible());

    f->show();
    f->resize(900, 600);
    // 900 pixels are 13500 twips, so the search box should end near 13170, give or take one pixel.
    const int W = f->width() * 15;
    const QRect box = form_Main::twipsGeometry(f->txt_Search);
    // 5660 / 15 is 377.33, cut to 377 pixels, and 377 * 15 = 5655. With all formats visible the
    // box starts further right, at 6360.
    EXPECT_EQ(box.x(), 5655);   // 5660 twips, whole pixels
    EXPECT_NEAR(box.x() + box.width(), W - 330, 15);
}

TEST_F(MainStartTest, ResizeKeepsTheMinimumAndLaysOutInTwips)
{
    open();
    f->show();
    // 8000 / 15 gives 533 pixels, below the least width of 564 pixels, which is 8460 twips. The
    // height is tried in the same way: 200 pixels asked for, 253 kept, which is 3795 twips.
    f->resize(8000 / 15, 5000 / 15);
    EXPECT_EQ(f->width() * 15, 8460);
    f->resize(10500 / 15, 3000 / 15);
    EXPECT_EQ(f->height() * 15, 3795);

    // The count of a large collection shows whole.
    f->setCounter(1000000);
    // Both sizes divide evenly, into 800 by 600 pixels, so W and H below are exact and need no
    // allowance for rounding.
    f->resize(12000 / 15, 9000 / 15);
    EXPECT_GE(f->lab_Count->width(), f->lab_Count->sizeHint().width());
    EXPECT_TRUE(f->frm_TitleCount->rect().contains(f->lab_Count->geometry()));
    const int W = 12000, H = 9000;
    // Expected sizes as the window's size less a fixed margin. The main tab, for example, should
    // be 12000 - 210 = 11790 twips wide, which is 786 pixels.
    const struct {
        QWidget* w;
        int width, height;
    } cases[] = {
        {f->tab_Main, W - 210, H - 460},
        {f->tab_Rent, W - 390, H - 1370},
        {f->lst_All, W - 380, H - 1330},
        {f->lst_DVD, W - 380, H - 1330},
        {f->lst_Rent, W - 550, H - 1830},
        {f->lst_History, W - 550, H - 2220},
        {f->lst_Search, W - 380, H - 1680},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w->objectName().toStdString());
        const QRect g = form_Main::twipsGeometry(c.w);
        EXPECT_NEAR(g.width(), c.width, 15);
        // The page strips here are taller than the designed ones: a list may
        // end a little higher so that it stays inside its page.
        EXPECT_LE(g.height(), c.height + 15);
        // Heights may fall short by up to 150 twips, or 10 pixels, but exceed the expected value
        // by no more than one pixel.
        EXPECT_GE(g.height(), c.height - 150);
    }
    // Each page, once shown, holds its lists and toolbars whole.
    for (int page = 0; page < f->tab_Main->count(); ++page) {
        // A page gets its final layout once it is shown, so the events are processed before any
        // geometry is read.
        f->tab_Main->setCurrentIndex(page);
        QCoreApplication::processEvents();
        for (QWidget* w : f->tab_Main->currentWidget()->findChildren<QWidget*>()) {
            // Widgets on an inner tab that is not in front are not visible and are passed over, so
            // the rent page is checked only for its current inner tab.
            if (!w->isVisible() || !(qobject_cast<QAbstractItemView*>(w) || qobject_cast<QToolBar*>(w)))
                continue;
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()));
        }
    }
    const QRect box = form_Main::twipsGeometry(f->txt_Search);
    EXPECT_EQ(box.x(), 6360);
    EXPECT_NEAR(box.x() + box.width(), W - 330, 15);
    // The counter ends near the page strip's right edge, wide enough for its labels.
    const QRect counter = form_Main::twipsGeometry(f->frm_TitleCount);
    const QRect tab = form_Main::twipsGeometry(f->tab_Main);
    EXPECT_NEAR(counter.x() + counter.width(), tab.x() + tab.width() - 120, 15);
    // The label's hint is in pixels and is turned into twips before the 480 twips of room are
    // added.
    EXPECT_GE(counter.width(), f->lab_Text[1]->sizeHint().width() * 15 + 480);
    EXPECT_LE(counter.y() + counter.height(), tab.y() + tab.height());
}

TEST_F(MainStartTest, PageChangesSetCounterAndCurrentTitle)
{
    addTitles(home, {{"D", "42", "Casablanca", "", ""}, {"T", "5", "Alien", "", ""}});
    open();
    // DVDs: its selected row is current.
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    // The collection holds two titles, so 1 shows that the counter follows the page and not the
    // collection.
    EXPECT_EQ(f->lab_Count->text(), "1");
    EXPECT_EQ(m->CurrentMedium, "D");
    EXPECT_EQ(m->CurrentID, 42);
    EXPECT_FALSE(f->tlb_Customers->isVisibleTo(f.get()));

    // An empty list: counter 0, the current title stays.
    f->tab_Main->setCurrentIndex(form_Main::PageLD);
    EXPECT_EQ(f->lab_Count->text(), "0");
    // The page has no row to select, so the DVD chosen before is still the current title.
    EXPECT_EQ(m->CurrentID, 42);

    f->tab_Main->setCurrentIndex(form_Main::PageRent);
    EXPECT_TRUE(f->tlb_Customers->isVisibleTo(f.get()));
}

TEST_F(MainStartTest, HistoryPageListsTheSelectedCustomersReturnedTitles)
{
    // The apostrophe is deliberate: history rows are tied to a customer by name, so the lookup has
    // to cope with a quote in it.
    addCustomer(1, "O'Brien", "Cork");
    addCustomer(2, "Zoe", "Oslo");
    {
        auto db = dao::Database::open(m->AppDir + sc::CustomersFile);
        auto rs = db->openRecordset("History");
        // Id, title, customer and format. Only rows 1 and 3 should appear: row 2 is Zoe's and row
        // 4 has an unknown format.
        const QList<QStringList> rows = {{"1", "Heat", "O'Brien", "D"},
                                         {"2", "Alien", "Zoe", "T"},
                                         {"3", "Brazil", "O'Brien", "L"},
                                         {"4", "Odd", "O'Brien", "X"}};   // no medium: not listed
        for (const QStringList& r : rows) {
            rs->addNew();
            rs->setField("ID", r[0].toLongLong());
            rs->setField("Title", r[1]);
            rs->setField("Customer", r[2]);
            rs->setField("RentDate", "01.01.");
            rs->setField("ReturnDate", "02.01.");
            rs->setField("Format", r[3]);
            rs->update();
        }
    }
    open();
    f->tab_Main->setCurrentIndex(form_Main::PageRent);
    f->tab_Rent->setCurrentIndex(form_Main::RentCustomers);
    EXPECT_EQ(f->lab_Count->text(), "2");
    // The history page lists the titles of this current customer, so it is checked before changing
    // to that page.
    EXPECT_EQ(m->CurrentCustomerID, 1);

    f->tab_Rent->setCurrentIndex(form_Main::RentHistory);
    // A key is the format letter followed by the id.
    EXPECT_EQ(keys(f->lst_History), QStringList({"D1", "L3"}));
    EXPECT_EQ(f->lst_History->rowData(1).texts, QStringList({"Brazil", "01.01.", "02.01."}));
    EXPECT_EQ(f->lst_History->rowData(1).icon, sc::IconLD);
    EXPECT_EQ(f->lab_Count->text(), "2");
    EXPECT_EQ(f->cmb_Customers->currentText(), "O'Brien");
}

TEST_F(MainStartTest, CancelAtTheOpenDialogEndsTheLoadWithoutSavingAnything)
{
    const QString before = sc::settingText(*m, "File1");
    // A marker value. Closing normally writes the window's own state here, so a "7" that is still
    // there afterwards shows that nothing was saved.
    sc::saveSetting(*m, "WindowState", "7");
    // Answers the message about the file that does not exist. No answer is set for the open
    // dialog.
    platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::Ok);
    open(root() + "/Gone.twdb");   // the open dialog that follows is cancelled
    bool asked = false;
    for (const auto& shown : platform::Dialogs::shown())
        asked = asked || shown.kind == "open";
    EXPECT_TRUE(asked);
    EXPECT_EQ(f->lst_All->count(), 0);
    f->close();
    EXPECT_EQ(sc::settingText(*m, "WindowState"), "7");
    EXPECT_EQ(sc::settingText(*m, "File1"), before);
}

TEST_F(MainStartTest, KeysAreServedOnReleaseWhereverTheFocusIs)
{
    for (int i = 1; i <= 5; ++i)
        addTitles(home, {{"D", QString::number(i), QString("Title %1").arg(i), "", ""}});
    open();
    int deletes = 0;
    // Stands in for the real command, so the key press is counted and no title is deleted.
    f->setCommand("Delete", [&] { ++deletes; });
    f->show();
    QApplication::setActiveWindow(f.get());
    f->txt_Search->setFocus();
    // The point of the test is that Delete works while a text box has the focus, so it stops if
    // the focus is elsewhere.
    ASSERT_EQ(QApplication::focusWidget(), f->txt_Search);
    key(f->txt_Search, Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);

    // Ctrl+A selects every row and keeps the current one.
    ListView* l = f->lst_All;
    l->clearRowSelection();
    l->setCurrentRow(2);
    // With Shift held as well, the key is not Select All, so the selection stays at row 2.
    key(f->txt_Search, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(l->selectedRows(), QList<qsizetype>({2}));
    key(f->txt_Search, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(l->selectedRows().size(), 5);
    EXPECT_EQ(l->currentRow(), 2);
    EXPECT_EQ(deletes, 1);

    // Esc closes only with "ESC" on.
    sc::saveSetting(*m, "ESC", "0");
    key(f->txt_Search, Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    sc::saveSetting(*m, "ESC", "1");
    key(f->txt_Search, Qt::Key_Escape);
    // The window object is still used after closing, so closing may hide it but must not delete
    // it.
    EXPECT_FALSE(f->isVisible());
}

TEST_F(MainStartTest, ClosingSavesPlacementAndColumnWidths)
{
    open();
    f->show();
    // 600 by 400 pixels, above the least size, so the saved numbers match exactly. The column
    // widths below are also whole pixels: 201 and 121.
    f->resize(9000 / 15, 6000 / 15);
    f->lst_All->setColumnWidthTwips(0, 3015);
    f->lst_Rent->setColumnWidthTwips(1, 1815);
    f->close();
    EXPECT_EQ(sc::settingText(*m, "WindowState"), "0");
    EXPECT_EQ(sc::settingText(*m, "Width"), "9000");
    EXPECT_EQ(sc::settingText(*m, "Height"), "6000");
    EXPECT_EQ(sc::settingText(*m, "File1"), home);

    // A new module knows nothing of the widths set above, so what it reports must have come from
    // the saved file.
    sc::Module again;
    again.AppDir = m->AppDir;
    ASSERT_TRUE(sc::LoadColumns(again));
    // The column table counts from 1 and the list from 0, so list column 0 is checked as 1 here
    // and list column 1 as 2 below.
    EXPECT_EQ(again.Columns.width(ColumnArray::All, 1), 3015);
    EXPECT_EQ(again.Columns.width(ColumnArray::Rent, 2), 1815);
}

TEST_F(MainStartTest, ClosingMaximizedKeepsTheSizeAndWithoutSaveColumnWidthNoWidths)
{
    sc::saveSetting(*m, "Width", "10005");
    sc::saveSetting(*m, "SaveColumnWidth", "0");
    // The bytes are taken before the window opens, so any write to the file during load or close
    // would show in the comparison at the end.
    const QByteArray columns = readAll(m->AppDir + "Data01.kll");
    open();
    f->showMaximized();
    f->lst_All->setColumnWidthTwips(0, 4500);
    f->close();
    EXPECT_EQ(sc::settingText(*m, "WindowState"), "2");
    // Closing while maximized records the state but leaves the stored width alone, not replacing
    // it with the width of the screen.
    EXPECT_EQ(sc::settingText(*m, "Width"), "10005");
    EXPECT_EQ(readAll(m->AppDir + "Data01.kll"), columns);
}

// The page toolbars stood 22 px high but kept the style's padding and handle,
// so their buttons were 14 px and the pictures shrank to about 10 px.
TEST_F(MainStartTest, EveryToolbarOfTheWindowShowsItsPicturesAtOneSize)
{
    open();
    f->show();
    // Heights mean something only once the window is really on screen and its styles and layouts
    // have been applied.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    const QWidget* reference = f->tlb_Main->widgetForAction(f->tlb_Main->findChild<QAction*>("New"));
    ASSERT_NE(reference, nullptr);
    // This button's height is the measure for the page toolbars. It must leave at least 6 pixels
    // beyond the picture.
    const int high = reference->height();
    EXPECT_GE(high, f->tlb_Main->iconSize().height() + 6);

    const struct {
        int page;
        QToolBar* bar;
        QStringList buttons;
    } pages[] = {{form_Main::PageRent, f->tlb_Customers, {"New", "Edit"}},
                 {form_Main::PageSearch, f->tlb_Search, {"New", "Remove"}}};
    for (const auto& p : pages) {
        // The tabs are clicked as a user would, and the next check confirms that the click reached
        // the right page.
        QTest::mouseClick(f->tab_Main->tabBar(), Qt::LeftButton, {},
                          f->tab_Main->tabBar()->tabRect(p.page).center());
        ASSERT_EQ(f->tab_Main->currentIndex(), p.page);
        // The customers toolbar is measured with the customers tab in front, so the rent page
        // needs this second click.
        if (p.page == form_Main::PageRent)
            QTest::mouseClick(f->tab_Rent->tabBar(), Qt::LeftButton, {},
                              f->tab_Rent->tabBar()->tabRect(form_Main::RentCustomers).center());
        QApplication::processEvents();
        ASSERT_TRUE(p.bar->isVisible()) << qPrintable(p.bar->objectName());
        EXPECT_EQ(p.bar->iconSize(), f->tlb_Main->iconSize());
        for (const QString& key : p.buttons) {
            const QWidget* b = p.bar->widgetForAction(p.bar->findChild<QAction*>(key));
            ASSERT_NE(b, nullptr) << qPrintable(key);
            EXPECT_EQ(b->height(), high) << qPrintable(p.bar->objectName() + " " + key);
            // A width no smaller than the height shows that the button was not squeezed sideways.
            EXPECT_GE(b->width(), high) << qPrintable(p.bar->objectName() + " " + key);
            // Whole inside its toolbar, and the toolbar inside its page.
            EXPECT_TRUE(p.bar->rect().contains(b->geometry())) << qPrintable(key);
            EXPECT_TRUE(p.bar->parentWidget()->rect().contains(p.bar->geometry()));
        }
    }
}
