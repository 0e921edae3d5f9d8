// The main window as a person uses it: every control of its events table
// gets the click or key a person gives it, through the event loop, and the
// handler behind it must run exactly once.
#include "input.h"
#include "modal_guard.h"
#include "seed_titles.h"
#include "testutil.h"

#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/Dialogs.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/Startup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// Every command a control of the main window can start.
const QStringList kAllCommands = {
    "NewDatabase",   "OpenDatabase", "SaveDatabaseAs", "Print",        "ExportDatabase", "ImportDatabase",
    "Properties",    "NewTape",      "NewDVD",         "NewLD",        "Edit",           "Delete",
    "Rent",          "Return",       "ExportTitles",   "ImportTitles", "BuyOnline",      "ConvertTape",
    "ConvertDVD",    "ConvertLD",    "Duplicate",      "SendToHome",   "Report",         "QuickSearch",
    "Search",        "Replace",      "DownloadDatabases", "DownloadCovershots", "OnlineIMDb", "OnlineIE",
    "OnlineDVDExpress", "OnlineDVDEmpire", "OnlineDVDTown", "OnlineAmazon", "OnlineBigStar", "OnlineURL",
    "ShowPicture",   "CalculateValue", "HelpContents", "About",        "Email",          "Website",
    "Settings",      "Exit",         "Home",           "SelectAll",    "ShowTapeEditor", "ShowDVDEditor",
    "ShowLDEditor",  "CustomerDialog", "SendTo1"};

} // namespace

// The program after its first run, its main window loaded over a home
// collection of a few titles, every command replaced by a counter.
class MainEventsTest : public TempHome {
protected:
    // Sets up the numbers the later tests count on: one tape, two DVDs and one LD, with only title
    // 3 lent out. The order matters: sc::Main runs before AppDir and Settings are used, the titles
    // are written next, and the window is built last so that it loads them.
    void SetUp() override
    {
        TempHome::SetUp();
        m = std::make_unique<sc::Module>();
        sc::Main(*m, {});
        const QString home = m->AppDir + "My Collection.twdb";
        {
            // The braces end this connection before the window is built, so the seeding is over
            // and its handle released by the time form_Main opens the collection.
            auto db = dao::Database::open(home, sc::schema::collectionConnect(m->Settings));
            const QList<QStringList> rows = {{"T", "1", "Alien"}, {"D", "2", "Brazil"}, {"D", "3", "Casablanca"},
                                             {"L", "4", "Dune"}};
            // Medium, ID and title come from the row; Customer is "Zoe" for ID 3 and empty for the
            // rest, so exactly one title counts as rented.
            for (const QStringList& r : rows)
                seed::addTitles(*db, {{r[0], r[1].toLongLong(), r[2], {{"Customer", r[1] == "3" ? "Zoe" : ""}}}});
        }
        // The window must not take the program down when it closes: the Esc step closes it while
        // the test process still has tests to run.
        form_Main::Options o;
        o.commandLine = QString();
        o.endProgramOnClose = false;
        f = std::make_unique<form_Main>(*m, o);
        // The replacement happens after construction, so it is the finished window's commands that
        // are swapped. The name is captured by value, and running a command only appends that name
        // to ran; no real dialog, printout or browser gets in the way.
        for (const QString& c : kAllCommands)
            f->setCommand(c, [this, c] { ran << c; });
        f->resize(1000, 600);
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs, so it
        // has to cope with a window that never became active.
        ASSERT_TRUE(input::showActive(f.get()));
        // Keys go to the focused control, so a test that sends one without choosing a control
        // first starts from the title list.
        f->lst_All->setFocus();
    }
    void TearDown() override
    {
        // The window was built over *m, so it goes before the module, and the temporary home goes
        // last, once nothing here uses its files.
        f.reset();
        m.reset();
        TempHome::TearDown();
    }

    // Opens the main menu with a click on the menu button and chooses the
    // item at the end of path, opening each submenu on the way by a click.
    bool chooseFromMainMenu(const QStringList& path)
    {
        // Returns false at the first step that fails, so the caller's ASSERT_TRUE stops the test
        // there. The path is walked from the outermost menu inwards.
        if (!input::click(f->pic_Menu))
            return false;
        QMenu* menu = f->mnu_PopMenu;
        // The click only starts the opening; the event loop has to run before the menu is visible,
        // so this polls for up to two seconds instead of checking once.
        if (!input::waitFor([menu] { return menu->isVisible(); }, 2000)) {
            ADD_FAILURE() << "the main menu did not open";
            return false;
        }
        // For {"mnu_MenuTitle", "mnu_TitleNew", "mnu_TitleNewTape"} the first two passes open
        // submenus and move menu into them, and the third clicks the item that runs the command.
        for (const QString& name : path) {
            QAction* item = nullptr;
            // A submenu entry can carry the name on its QMenu instead of on the action that opens
            // it, so both are compared. The search covers only the menu now open, not its
            // submenus.
            for (QAction* a : menu->actions())
                if (a->objectName() == name || (a->menu() && a->menu()->objectName() == name))
                    item = a;
            if (!item) {
                ADD_FAILURE() << "no item " << name.toStdString();
                return false;
            }
            // The click goes through the visible menu, so an item that cannot be clicked is meant
            // to fail here and not to be triggered behind the user interface.
            if (!input::clickMenuItem(menu, item))
                return false;
            // Only an entry with a submenu changes menu; a plain item leaves it alone and is
            // expected to be the last name of the path.
            if (QMenu* sub = item->menu()) {
                if (!input::waitFor([sub] { return sub->isVisible(); }, 2000)) {
                    ADD_FAILURE() << "submenu " << name.toStdString() << " did not open";
                    return false;
                }
                menu = sub;
            }
        }
        // Lets the popup disappear before the next path clicks the menu button again. The result
        // is not checked, so a timeout here does not itself fail the test.
        input::waitFor([this] { return !f->mnu_PopMenu->isVisible(); }, 2000);
        return true;
    }

    // Declared before f, so that even without TearDown the members are destroyed in reverse order
    // and the window goes before the module it refers to.
    std::unique_ptr<sc::Module> m;
    std::unique_ptr<form_Main> f;
    // Names of the commands run since the last clear, in order. Comparing the whole list catches a
    // missing run, a wrong command and a double run alike: {"Edit", "Edit"} is not {"Edit"}.
    QStringList ran;
};

TEST_F(MainEventsTest, EveryToolbarButtonRunsItsCommandOnce)
{
    // The first name is the object name of the toolbar action, the second the command it must
    // start. They can differ: Shopping runs BuyOnline, Search runs QuickSearch and Help runs
    // HelpContents.
    const struct {
        const char* button;
        const char* command;
    } cases[] = {{"New", "NewDatabase"},   {"Open", "OpenDatabase"}, {"Delete", "Delete"},
                 {"Edit", "Edit"},         {"NewTape", "NewTape"},   {"NewDVD", "NewDVD"},
                 {"NewLD", "NewLD"},       {"Rent", "Rent"},         {"Return", "Return"},
                 {"Shopping", "BuyOnline"}, {"Print", "Print"},      {"Settings", "Settings"},
                 {"Help", "HelpContents"}, {"Search", "QuickSearch"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Cleared for each case, otherwise the names from earlier buttons would still be in the
        // list and the exact comparison would fail.
        ran.clear();
        ASSERT_TRUE(input::pressToolButton(f->tlb_Main, c.button));
        EXPECT_EQ(ran, QStringList{c.command});
        // Each button shows a picture and says what it does.
        QAction* a = f->tlb_Main->findChild<QAction*>(c.button);
        // With icon-only buttons an action without a picture would show as a blank button, so the
        // icon and the style are checked together.
        EXPECT_FALSE(a->icon().isNull());
        EXPECT_EQ(qobject_cast<QToolButton*>(f->tlb_Main->widgetForAction(a))->toolButtonStyle(),
                  Qt::ToolButtonIconOnly);
    }
    // An icon-only button has no visible caption, so the tool tip is where its wording can be
    // read; these two differ from the action names.
    EXPECT_EQ(f->tlb_Main->findChild<QAction*>("Print")->toolTip(), "Print List");
    EXPECT_EQ(f->tlb_Main->findChild<QAction*>("Search")->toolTip(), "QuickSearch Title");
}

TEST_F(MainEventsTest, DropDownItemsOfOpenAndHelpRunTheirCommandsOnce)
{
    const struct {
        const char* button;
        const char* item;
        const char* command;
    } cases[] = {{"Help", "Contents", "HelpContents"},
                 {"Help", "Email", "Email"},
                 {"Help", "Website", "Website"},
                 {"Open", "Home", "Home"}};
    // Home is one of the cases, so its flag is set before updateCommandStates is called; changing
    // the flag afterwards would leave the menu in its earlier state until the next update.
    m->RecentFiles.homeEnabled = true;
    // About is not among these cases, so the path need not lead to a program. The main menu test
    // does expect About and therefore sets an existing file.
    f->aboutProgram = root() + "/none";
    f->updateCommandStates();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ran.clear();
        // Wrapping one side in QString compares the characters; two plain char pointers would
        // compare addresses. Any button other than Help takes the menu of Open.
        QMenu* menu = c.button == QString("Help") ? f->mnu_HelpButton : f->mnu_OpenButton;
        // The arrow runs the menu in its own event loop.
        const QString item = QLatin1String(c.item);
        // Registered before the arrow is pressed, because that call does not come back until the
        // menu has closed. The lambda holds its own copy of the item name and runs while the press
        // is still in progress.
        input::whenShown(menu->objectName(), [item](QWidget* w) {
            auto* shown = static_cast<QMenu*>(w);
            input::clickMenuItem(shown, shown->findChild<QAction*>(item));
        });
        ASSERT_TRUE(input::pressToolButtonArrow(f->tlb_Main, c.button));
        // By now the nested menu loop has ended. A single name also shows that the arrow did not
        // run the button's main command too: for Help that would add a second entry.
        EXPECT_EQ(ran, QStringList{c.command});
        EXPECT_FALSE(menu->isVisible());
    }
}

TEST_F(MainEventsTest, EveryMainMenuItemRunsItsCommandOnce)
{
    // The test's own executable serves as a file that surely exists, so the About item can be
    // expected to run. The states are refreshed afterwards to take the new path into account.
    f->aboutProgram = QCoreApplication::applicationFilePath();   // an existing program file
    f->updateCommandStates();
    // A path has one to three names: Settings and Exit sit directly in the main menu, most others
    // one level down, and items such as mnu_TitleNewTape two levels down.
    const struct {
        QStringList path;
        const char* command;
    } cases[] = {
        {{"mnu_MenuDatabase", "mnu_DatabaseNew"}, "NewDatabase"},
        {{"mnu_MenuDatabase", "mnu_DatabaseOpen"}, "OpenDatabase"},
        {{"mnu_MenuDatabase", "mnu_DatabaseSaveAs"}, "SaveDatabaseAs"},
        {{"mnu_MenuDatabase", "mnu_DatabasePrint"}, "Print"},
        {{"mnu_MenuDatabase", "mnu_DatabaseExport"}, "ExportDatabase"},
        {{"mnu_MenuDatabase", "mnu_DatabaseImport"}, "ImportDatabase"},
        {{"mnu_MenuDatabase", "mnu_DatabaseProperties"}, "Properties"},
        {{"mnu_MenuTitle", "mnu_TitleNew", "mnu_TitleNewTape"}, "NewTape"},
        {{"mnu_MenuTitle", "mnu_TitleNew", "mnu_TitleNewDVD"}, "NewDVD"},
        {{"mnu_MenuTitle", "mnu_TitleNew", "mnu_TitleNewLD"}, "NewLD"},
        {{"mnu_MenuTitle", "mnu_TitleEdit"}, "Edit"},
        {{"mnu_MenuTitle", "mnu_TitleDelete"}, "Delete"},
        {{"mnu_MenuTitle", "mnu_TitleRent"}, "Rent"},
        {{"mnu_MenuTitle", "mnu_TitleReturn"}, "Return"},
        {{"mnu_MenuTitle", "mnu_TitleExport"}, "ExportTitles"},
        {{"mnu_MenuTitle", "mnu_TitleImport"}, "ImportTitles"},
        {{"mnu_MenuTitle", "mnu_TitleBuyOnline"}, "BuyOnline"},
        {{"mnu_MenuTitle", "mnu_TitleConvert", "mnu_TitleConvertTape"}, "ConvertTape"},
        {{"mnu_MenuTitle", "mnu_TitleConvert", "mnu_TitleConvertDVD"}, "ConvertDVD"},
        {{"mnu_MenuTitle", "mnu_TitleConvert", "mnu_TitleConvertLD"}, "ConvertLD"},
        {{"mnu_MenuTitle", "mnu_TitleConvert", "mnu_TitleDuplicate"}, "Duplicate"},
        {{"mnu_Features", "mnu_FeaturesReport"}, "Report"},
        {{"mnu_Features", "mnu_FeaturesSearchQuick"}, "QuickSearch"},
        {{"mnu_Features", "mnu_FeaturesSearch"}, "Search"},
        {{"mnu_Features", "mnu_FeaturesReplace"}, "Replace"},
        {{"mnu_Features", "mnu_FeaturesDownload", "mnu_FeaturesDownloadDatabases"}, "DownloadDatabases"},
        {{"mnu_Features", "mnu_FeaturesDownload", "mnu_FeaturesDownloadCovershots"}, "DownloadCovershots"},
        {{"mnu_Features", "mnu_FeaturesOnline", "mnu_FeaturesOnlineIMDb"}, "OnlineIMDb"},
        {{"mnu_Features", "mnu_FeaturesOnline", "mnu_FeaturesOnlineIE"}, "OnlineIE"},
        {{"mnu_Features", "mnu_FeaturesOnline", "mnu_FeaturesOnlineDVDExpress"}, "OnlineDVDExpress"},
        {{"mnu_Features", "mnu_FeaturesOnline", "mnu_FeaturesOnlineDVDEmpire"}, "OnlineDVDEmpire"},
        {{"mnu_Features", "mnu_FeaturesOnline", "mnu_FeaturesOnlineDVDTown"}, "OnlineDVDTown"},
        {{"mnu_Features", "mnu_FeaturesOnline", "mnu_FeaturesOnlineAmazon"}, "OnlineAmazon"},
        {{"mnu_Features", "mnu_FeaturesOnline", "mnu_FeaturesOnlineBigStar"}, "OnlineBigStar"},
        {{"mnu_Features", "mnu_FeaturesOnline", "mnu_FeaturesOnlineURL"}, "OnlineURL"},
        {{"mnu_Features", "mnu_FeaturesShowPicture"}, "ShowPicture"},
        {{"mnu_Features", "mnu_FeaturesCalculateValue"}, "CalculateValue"},
        {{"mnu_MenuExtras", "mnu_HelpContents"}, "HelpContents"},
        {{"mnu_MenuExtras", "mnu_HelpAbout"}, "About"},
        {{"mnu_MenuExtras", "mnu_HelpEmail"}, "Email"},
        {{"mnu_MenuExtras", "mnu_HelpWebsite"}, "Website"},
        {{"mnu_MenuSettings"}, "Settings"},
        {{"mnu_MenuExit"}, "Exit"},
    };
    for (const auto& c : cases) {
        // Names the failing case in the output, for example "mnu_MenuTitle > mnu_TitleEdit", since
        // the loop runs the same lines for every path.
        SCOPED_TRACE(c.path.join(" > ").toStdString());
        ran.clear();
        // The assertion ends the test at the first path that cannot be walked; a menu left open by
        // it would disturb the following cases.
        ASSERT_TRUE(chooseFromMainMenu(c.path));
        EXPECT_EQ(ran, QStringList{c.command});
    }
    // The open collection is the home one: Send To Home has no target.
    EXPECT_FALSE(f->mnu_TitleSendToHome->isEnabled());
}

TEST_F(MainEventsTest, TheMenuButtonShowsItsFacesAndOpensTheMenuBelowItself)
{
    // Renders the button's icon at the size it is shown in and turns it into a QImage, because
    // images can be compared by content with the two label pictures.
    auto face = [this] { return f->pic_Menu->icon().pixmap(f->pic_Menu->iconSize()).toImage(); };
    const QImage up = f->img_MenuUp->pixmap().toImage();
    const QImage down = f->img_MenuDown->pixmap().toImage();
    // If the two pictures were equal, the later comparisons would hold whatever the button did, so
    // the test stops here in that case.
    ASSERT_NE(up, down);
    EXPECT_EQ(face(), up);
    ASSERT_TRUE(input::press(f->pic_Menu));
    EXPECT_EQ(face(), down);
    // Pressing changes only the picture; the menu belongs to the release. A press and release sent
    // separately is what makes the two steps visible.
    EXPECT_FALSE(f->mnu_PopMenu->isVisible());
    ASSERT_TRUE(input::release(f->pic_Menu));
    EXPECT_EQ(face(), up);
    ASSERT_TRUE(input::waitFor([this] { return f->mnu_PopMenu->isVisible(); }, 2000));
    // The point (0, height) is the button's lower left corner: for a button 24 pixels high it is
    // (0, 24) before mapping to the screen.
    const QPoint below = f->pic_Menu->mapToGlobal(QPoint(0, f->pic_Menu->height()));
    EXPECT_NEAR(f->mnu_PopMenu->pos().x(), below.x(), 2);
    // The left edge may be off by two pixels either way. Vertically there is only a lower bound,
    // so the menu may sit further down but must not cover the button by more than two pixels.
    EXPECT_GE(f->mnu_PopMenu->pos().y(), below.y() - 2);
    // Closed by hand so that the last check below speaks about the right click and not about the
    // menu opened before.
    f->mnu_PopMenu->hide();
    // Another button changes nothing.
    ASSERT_TRUE(input::click(f->pic_Menu, Qt::RightButton));
    EXPECT_EQ(face(), up);
    EXPECT_FALSE(f->mnu_PopMenu->isVisible());
}

// Every key of the window, released at the focused control, runs the one
// command the key stands for.
TEST_F(MainEventsTest, EveryKeyRunsItsOwnCommandOnce)
{
    // The table fixes how modifiers count. Function keys and Delete still work with one held:
    // Shift+F2 is Edit, Ctrl+Delete is Delete. Letters need Ctrl alone, so Ctrl+Shift+N and
    // Ctrl+Alt+D run nothing. F4 and Ctrl+E have no command.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        const char* command;   // nullptr: nothing runs
    } cases[] = {
        {Qt::Key_F1, {}, "HelpContents"},
        {Qt::Key_F2, {}, "Edit"},
        {Qt::Key_F3, {}, "QuickSearch"},
        {Qt::Key_F4, {}, nullptr},
        {Qt::Key_F5, {}, "Rent"},
        {Qt::Key_F6, {}, "Return"},
        {Qt::Key_F7, {}, "ShowPicture"},
        {Qt::Key_F8, {}, "Report"},
        {Qt::Key_F9, {}, "NewTape"},
        {Qt::Key_F10, {}, "NewDVD"},
        {Qt::Key_F11, {}, "NewLD"},
        {Qt::Key_F12, {}, "Settings"},
        {Qt::Key_Delete, {}, "Delete"},
        {Qt::Key_F2, Qt::ShiftModifier, "Edit"},
        {Qt::Key_Delete, Qt::ControlModifier, "Delete"},
        {Qt::Key_N, Qt::ControlModifier, "NewDatabase"},
        {Qt::Key_O, Qt::ControlModifier, "OpenDatabase"},
        {Qt::Key_S, Qt::ControlModifier, "SaveDatabaseAs"},
        {Qt::Key_P, Qt::ControlModifier, "Print"},
        {Qt::Key_F, Qt::ControlModifier, "Search"},
        {Qt::Key_R, Qt::ControlModifier, "Replace"},
        {Qt::Key_D, Qt::ControlModifier, "Duplicate"},
        {Qt::Key_A, Qt::ControlModifier, "SelectAll"},
        {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
        {Qt::Key_D, Qt::ControlModifier | Qt::AltModifier, nullptr},
        {Qt::Key_E, Qt::ControlModifier, nullptr},
    };
    // The list and the search box both get the whole table. The box is the harder place, because a
    // QLineEdit has its own use for Delete and Ctrl+A, and the window's command must run there as
    // well.
    for (QWidget* at : {static_cast<QWidget*>(f->lst_All), static_cast<QWidget*>(f->txt_Search)}) {
        for (const auto& c : cases) {
            // Key and modifiers are printed in hexadecimal, as Qt's enums are written: F1 without
            // modifiers gives "1000030 0", followed by the name of the focused control.
            SCOPED_TRACE(QString("%1 %2 at %3").arg(c.key, 0, 16).arg(int(c.mods), 0, 16).arg(at->objectName()).toStdString());
            ran.clear();
            // The focus is set again for each key, so a case does not depend on where the previous
            // one left it.
            at->setFocus();
            ASSERT_TRUE(input::key(c.key, c.mods));
            EXPECT_EQ(ran, c.command ? QStringList{c.command} : QStringList{});
        }
    }
}

// A chord acts once whichever of its keys is let go first: fast typing
// often lets Ctrl go before the letter.
TEST_F(MainEventsTest, AChordActsOnceInEitherReleaseOrder)
{
    // Combines chords that run a command with two that must stay silent, plus Shift+F2, whose
    // command does not depend on the modifier.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        const char* command;   // nullptr: nothing runs
    } cases[] = {
        {Qt::Key_N, Qt::ControlModifier, "NewDatabase"},
        {Qt::Key_S, Qt::ControlModifier, "SaveDatabaseAs"},
        {Qt::Key_F, Qt::ControlModifier, "Search"},
        {Qt::Key_A, Qt::ControlModifier, "SelectAll"},
        {Qt::Key_Delete, Qt::ControlModifier, "Delete"},
        {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
        {Qt::Key_D, Qt::ControlModifier | Qt::AltModifier, nullptr},
        {Qt::Key_F2, Qt::ShiftModifier, "Edit"},
    };
    // With ModifiersFirst the letter is released when Ctrl is already up, so that event no longer
    // reports Ctrl. A handler looking only at the release would miss the chord, and one acting on
    // both events would run it twice.
    for (const input::Release order : {input::Release::KeyFirst, input::Release::ModifiersFirst}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QString("%1 %2 order %3").arg(c.key, 0, 16).arg(int(c.mods), 0, 16).arg(int(order)).toStdString());
            ran.clear();
            f->lst_All->setFocus();
            ASSERT_TRUE(input::chord(c.key, c.mods, order));
            EXPECT_EQ(ran, c.command ? QStringList{c.command} : QStringList{});
        }
    }
    // A letter typed alone stays a letter, also after a chord of it.
    ran.clear();
    // This has to follow the loop: Ctrl+N was played there in both orders, and a chord still
    // remembered from it would show up here as NewDatabase.
    f->lst_All->setFocus();
    ASSERT_TRUE(input::key(Qt::Key_N));
    EXPECT_EQ(ran, QStringList{});
}

// A key whose command opens a dialog: when the dialog is closed the key is
// not served a second time at a parent of the control that had the focus.
TEST_F(MainEventsTest, AKeyThatOpenedADialogIsServedOnce)
{
    // The keys that open dialogs are tried both as plain function keys and as Ctrl chords.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        const char* command;
    } cases[] = {{Qt::Key_F2, {}, "Edit"},       {Qt::Key_F9, {}, "NewTape"},
                 {Qt::Key_F10, {}, "NewDVD"},    {Qt::Key_F11, {}, "NewLD"},
                 {Qt::Key_R, Qt::ControlModifier, "Replace"}, {Qt::Key_F, Qt::ControlModifier, "Search"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const QString command = QLatin1String(c.command);
        int opened = 0;
        // Replaces the counter with a command that really blocks in a modal dialog, so the key
        // handling is still unfinished while the dialog is open. It refers to the local opened, so
        // it must not stay installed beyond this pass.
        f->setCommand(command, [this, &opened] {
            ++opened;
            QDialog d(f.get());
            // This name is what the ExpectModal below is told to look for.
            d.setObjectName("probe");
            auto* ok = new QPushButton("OK", &d);
            QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
            d.exec();
        });
        // Set up before the key is sent, because the key runs exec, which returns only after
        // someone has pressed OK. The dialog has one button, so it is found without a name.
        modal_guard::ExpectModal probe("probe", [](QWidget* d) { input::click(d->findChild<QPushButton*>()); });
        // The dialog of the previous pass took the activation, so the main window is made active
        // again before it gets the focus and the key.
        ASSERT_TRUE(input::showActive(f.get()));
        f->lst_All->setFocus();
        ASSERT_TRUE(input::key(c.key, c.mods));
        input::waitFor([] { return !QApplication::activeModalWidget(); }, 2000);
        // Delivers events still waiting after the dialog has closed, so that a second serving of
        // the key would be counted before the checks.
        QApplication::processEvents();
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(probe.count(), 1);
        // Puts the plain counter back. It captures the name by value, while the lambda it replaces
        // points at a variable that ends with this pass.
        f->setCommand(command, [this, command] { ran << command; });
    }
}

TEST_F(MainEventsTest, PagesListsAndPageToolbarsAnswerClicksAndKeys)
{
    QTabBar* pages = f->tab_Main->tabBar();
    // Clicks the middle of the tab's rectangle, in the tab bar's own coordinates. The tab must be
    // visible, which matters for the Shopping page further down.
    auto clickTab = [](QTabBar* bar, int index) {
        return input::click(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    };

    // tab_Main_Click: the counter and the current title follow the page.
    ASSERT_TRUE(clickTab(pages, form_Main::PageDVD));
    EXPECT_EQ(f->currentPage(), form_Main::PageDVD);
    // Brazil and Casablanca are the two DVDs of the seeded four titles.
    EXPECT_EQ(f->lab_Count->text(), "2");
    EXPECT_EQ(m->CurrentMedium, "D");
    ASSERT_TRUE(clickTab(pages, form_Main::PageRent));
    EXPECT_TRUE(f->tlb_Customers->isVisible());
    // Only Casablanca has a customer, so the rented list holds one title.
    EXPECT_EQ(f->lab_Count->text(), "1");
    // tab_Rent_Click.
    ASSERT_TRUE(clickTab(f->tab_Rent->tabBar(), form_Main::RentCustomers));
    // Zoe is just a name stored with the title; no customer record was written, so the customer
    // list is empty.
    EXPECT_EQ(f->lab_Count->text(), "0");
    // tlb_Customers: the customer dialog for a new customer; Edit only with rows.
    ran.clear();
    ASSERT_TRUE(input::pressToolButton(f->tlb_Customers, "New"));
    EXPECT_EQ(ran, QStringList{"CustomerDialog"});
    EXPECT_EQ(m->DialogMode, "New");
    ran.clear();
    ASSERT_TRUE(input::pressToolButton(f->tlb_Customers, "Edit"));
    // With no customer row to edit the dialog command stays silent, although DialogMode has
    // already changed from "New" to "Edit".
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(m->DialogMode, "Edit");

    // A header click sorts; a second one reverses.
    ASSERT_TRUE(clickTab(pages, form_Main::PageAll));
    ListView* all = f->lst_All;
    ASSERT_TRUE(input::clickHeader(all, 0));
    // The first click gives Alien, Brazil, Casablanca, Dune, and the second turns that round, so
    // Dune moves to row 0.
    EXPECT_EQ(all->text(0, 0), "Alien");
    ASSERT_TRUE(input::clickHeader(all, 0));
    EXPECT_EQ(all->text(0, 0), "Dune");

    // Enter on a title list is Edit; a double click opens the row's editor.
    ran.clear();
    all->setFocus();
    ASSERT_TRUE(input::key(Qt::Key_Return));
    EXPECT_EQ(ran, QStringList{"Edit"});
    ran.clear();
    // Row keys are the medium letter and the ID, so "L4" is Dune. Looking the row up by key keeps
    // the step independent of the sorting done above, and the letter L decides that the LD editor
    // opens.
    ASSERT_TRUE(input::doubleClickRow(all, all->row("L4")));
    EXPECT_EQ(ran, QStringList{"ShowLDEditor"});
    EXPECT_EQ(m->DialogMode, "Edit");
    EXPECT_EQ(m->CurrentID, 4);

    // A right click on a row pops the list menu up; its items run their commands.
    for (const char* item : {"mnu_ListEdit", "mnu_ListDelete", "mnu_ListRent"}) {
        SCOPED_TRACE(item);
        ran.clear();
        // The menu is opened afresh for each item, because choosing one closes it.
        ASSERT_TRUE(input::clickRow(all, 0, Qt::RightButton));
        ASSERT_TRUE(input::waitFor([this] { return f->mnu_List->isVisible(); }, 2000));
        EXPECT_FALSE(f->mnu_ListNew->isVisible());
        ASSERT_TRUE(input::clickMenuItem(f->mnu_List, f->mnu_List->findChild<QAction*>(item)));
        // Only the number of runs is checked here, so a renamed command would pass but a double
        // run would not.
        EXPECT_EQ(ran.size(), 1);
    }
    // A left click opens nothing.
    ASSERT_TRUE(input::clickRow(all, 1));
    EXPECT_FALSE(f->mnu_List->isVisible());

    // The quick-search box: typing, then Enter.
    ran.clear();
    ASSERT_TRUE(input::type(f->txt_Search, "dun"));
    ASSERT_TRUE(input::key(Qt::Key_Return));
    // Enter in the search box means QuickSearch, while the same key on a title list meant Edit;
    // the focus decides.
    EXPECT_EQ(ran, QStringList{"QuickSearch"});
    EXPECT_EQ(f->txt_Search->text(), "dun");

    // Search Results: New is the search dialog, Remove takes the selected rows out.
    ASSERT_TRUE(clickTab(pages, form_Main::PageSearch));
    // The rows are put in directly because the Search command is only a counter here and would
    // find nothing.
    f->lst_Search->addRow(ListRow{"T1", {"Alien"}, 1, {}, false, false});
    f->lst_Search->addRow(ListRow{"D2", {"Brazil"}, 3, {}, false, false});
    ran.clear();
    ASSERT_TRUE(input::pressToolButton(f->tlb_Search, "New"));
    EXPECT_EQ(ran, QStringList{"Search"});
    // Selects the row that Remove is to take out; the row T1 is not selected and must remain.
    ASSERT_TRUE(input::clickRow(f->lst_Search, f->lst_Search->row("D2")));
    ASSERT_TRUE(input::pressToolButton(f->tlb_Search, "Remove"));
    EXPECT_EQ(f->lst_Search->count(), 1);
    EXPECT_EQ(f->lst_Search->key(0), "T1");
    // The check box is a person's to tick.
    ASSERT_TRUE(input::click(f->chk_Search));
    // One click leaves the box unticked, so it was ticked to begin with.
    EXPECT_FALSE(f->chk_Search->isChecked());

    // Shopping: its close button hides the page.
    f->tab_Main->setTabVisible(form_Main::PageShopping, true);
    ASSERT_TRUE(clickTab(pages, form_Main::PageShopping));
    ASSERT_TRUE(input::pressToolButton(f->tlb_Shopping, "Close"));
    EXPECT_FALSE(f->tab_Main->isTabVisible(form_Main::PageShopping));

    // Esc presses the hidden cancel button, which closes with "ESC" on.
    sc::saveSetting(*m, "ESC", "1");
    ASSERT_TRUE(input::showActive(f.get()));
    f->lst_All->setFocus();
    ASSERT_TRUE(input::key(Qt::Key_Escape));
    // This has to stay the last step: the window is closed now and takes no further input.
    EXPECT_FALSE(f->isVisible());
}

TEST_F(MainEventsTest, TheCustomerBoxShowsTheChosenCustomersHistory)
{
    {
        // The block releases both recordsets and the connection before RefreshCustomer reads the
        // customers.
        auto db = dao::Database::open(m->AppDir + sc::CustomersFile);
        auto customers = db->openRecordset("Customers");
        auto history = db->openRecordset("History");
        // Each customer gets one history row whose title contains the name, so the list at the end
        // shows whose history it is.
        for (const auto& [id, name] : {std::pair{1, "Anna"}, std::pair{2, "Zoe"}}) {
            customers->addNew();
            customers->setField("CustomerID", id);
            customers->setField("Name", QString(name));
            customers->update();
            history->addNew();
            history->setField("ID", id);
            history->setField("Title", QString("Seen by %1").arg(name));
            history->setField("Customer", QString(name));
            history->setField("Format", "D");
            history->update();
        }
    }
    sc::RefreshCustomer(*m, *f);
    f->tab_Main->setCurrentIndex(form_Main::PageRent);
    f->tab_Rent->setCurrentIndex(form_Main::RentHistory);
    ASSERT_EQ(f->cmb_Customers->count(), 2);
    // Starts at the first name so that Down has somewhere to go; from the last entry the key would
    // change nothing.
    f->cmb_Customers->setCurrentIndex(0);
    // The person steps to the next name with the arrow key.
    ASSERT_TRUE(input::keyAt(f->cmb_Customers, Qt::Key_Down));
    EXPECT_EQ(f->cmb_Customers->currentText(), "Zoe");
    // Exactly one row means that Anna's history was left out and not merely listed after Zoe's.
    ASSERT_EQ(f->lst_History->count(), 1);
    EXPECT_EQ(f->lst_History->text(0, 0), "Seen by Zoe");
}
