/*
 * Drives the main window through its menu and tool bar commands: making, opening, copying and
 * reopening collections, the state of the menu items, and the launch of help, mail and the About
 * program. The fixture starts the program in a temporary home, fills two collections and loads the
 * window over the first. A test queues the answers for the coming dialogs, triggers an action, and
 * then compares the dialogs recorded, the path of the open collection, the settings and the lists.
 * Dialogs, the link opener and the write hook are shared by the whole process, so they are reset
 * between tests.
 */
#include "seed_titles.h"
#include "testutil.h"

#include "mainwin/Commands.h"
#include "mainwin/ListView.h"
#include "mainwin/form_Main.h"
#include "core/AtomicFile.h"
#include "core/Dialogs.h"
#include "core/Shell.h"
#include "core/SettingsStore.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/Startup.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

using platform::Dialogs;

// The program after its first run with the main window loaded over the
// home collection; further collections are made from the template.
class CommandsTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m = std::make_unique<sc::Module>();
        // Has to run before the home collection is filled, because the titles are added to an
        // existing file. The window comes last, so that its lists load those titles.
        sc::Main(*m, {});
        home = m->AppDir + "My Collection.twdb";
        addTitles(home, {{"T", "1", "Home Tape"}, {"D", "2", "Home DVD"}});
        other = makeCollection("Other.twdb", {{"D", "7", "Other DVD"}, {"L", "8", "Other LD"}});
        // An empty command line names no collection to open, and closing the window must not end
        // the program, which here is the test run.
        form_Main::Options o;
        o.commandLine = QString();
        o.endProgramOnClose = false;
        f = std::make_unique<form_Main>(*m, o);
        // Forgets the dialogs of the start, so a test counts only its own.
        Dialogs::clearShown();
        // Links are collected instead of being opened, and true reports success to the caller.
        platform::setUrlOpener([this](const QUrl& u) {
            opened << u;
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captures this fixture, so it must not outlive it.
        platform::setUrlOpener({});
        platform::setAtomicWriteHook({});
        // The window was built on a reference to the Module and therefore goes first.
        f.reset();
        m.reset();
        TempHome::TearDown();
    }

    // Writes through a connection of its own, so a window that already shows this collection does
    // not have its lists changed by the call. Each row holds the letter, the ID as text and the
    // title, in that order.
    void addTitles(const QString& path, const QList<QStringList>& rows)
    {
        auto db = dao::Database::open(path, sc::schema::collectionConnect(m->Settings));
        for (const QStringList& r : rows)
            seed::addTitles(*db, {{r[0], r[1].toLongLong(), r[2]}});
    }
    QString makeCollection(const QString& name, const QList<QStringList>& rows)
    {
        const QString path = root() + "/" + name;
        EXPECT_TRUE(QFile::copy(m->AppDir + "data06.kll", path));
        // QFile::copy carries the permissions of the source over, so a read-only template would
        // give a copy that takes no rows.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        addTitles(path, rows);
        return path;
    }
    // The texts of the first column, sorted, so the tests do not depend on the order of the list.
    QStringList titles(const ListView* l)
    {
        QStringList out;
        for (qsizetype i = 0; i < l->count(); ++i)
            out << l->text(i, 0);
        out.sort();
        return out;
    }
    // A row with one column, put straight into a list to see whether a command clears it. The key
    // is the letter and ID, such as "D2".
    static ListRow row(const QString& key, const QString& text)
    {
        ListRow r;
        r.key = key;
        r.texts = QStringList{text};
        return r;
    }
    // Looks up an item of the Open button's menu by object name, such as "File1" or "Home"; the
    // result is null if there is none.
    QAction* openItem(const char* key) { return f->mnu_OpenButton->findChild<QAction*>(QLatin1String(key)); }

    std::unique_ptr<sc::Module> m;
    std::unique_ptr<form_Main> f;
    QString home, other;
    QList<QUrl> opened;
};

TEST_F(CommandsTest, NewAppendsTheExtensionOnlyWhenMissingAndOpensTheEmptyCollection)
{
    // Capitals count as the extension being there, so "Upper.TWDB" stays as it is. In
    // "dot.twdb.txt" the extension is not at the end, so it is added once more.
    const struct {
        QString chosen;
        QString created;
    } cases[] = {{"Fresh", "Fresh.twdb"}, {"Upper.TWDB", "Upper.TWDB"}, {"dot.twdb.txt", "dot.twdb.txt.twdb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // Put in again for each case, so the empty Search list checked below proves that it was
        // cleared.
        f->lst_Search->addRow(row("D2", "Home DVD"));
        // The answer has to be queued before the trigger, because the dialog is asked while the
        // action runs.
        Dialogs::setNextFileNames({root() + "/" + c.chosen});
        f->mnu_DatabaseNew->trigger();
        const QString created = root() + "/" + c.created;
        ASSERT_TRUE(QFileInfo(created).isFile());
        EXPECT_EQ(m->CurrentDatabasePath, created);
        // completeBaseName cuts at the last dot only, so the third case expects a title ending in
        // "dot.twdb.txt".
        EXPECT_TRUE(f->windowTitle().endsWith(QFileInfo(created).completeBaseName()));
        EXPECT_EQ(f->lst_All->count(), 0);
        EXPECT_EQ(f->lst_Search->count(), 0);
        EXPECT_EQ(f->currentPage(), form_Main::PageAll);
        EXPECT_EQ(m->Settings.get("File1"), created);
        EXPECT_EQ(openItem("File1")->text(), created);
    }
    // File dialogs do not count among the shown texts: three were asked here, yet this list is
    // empty while shown() is not.
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    // The save dialog was asked with the program's title and filter.
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().front().title, "Create a New Database");
}

TEST_F(CommandsTest, NewRefusesAnExistingNameAndKeepsTheOpenCollectionOnAFailedWrite)
{
    Dialogs::setNextFileNames({other});
    f->mnu_DatabaseNew->trigger();
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"This Database does already exist. please choose another name."});
    EXPECT_EQ(m->CurrentDatabasePath, home);

    Dialogs::clearShown();
    // From here on each write through the atomic writer fails, as on a full disk.
    platform::setAtomicWriteHook([](const QString&) { return false; });
    Dialogs::setNextFileNames({root() + "/Full Disk"});
    f->mnu_DatabaseNew->trigger();
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    // The name in the message already has the extension added. Only the start is compared, which
    // leaves the reason after it open.
    EXPECT_TRUE(Dialogs::shownTexts()[0].startsWith("The Database '" + root() + "/Full Disk.twdb' could not be created."));
    EXPECT_FALSE(QFileInfo::exists(root() + "/Full Disk.twdb"));
    EXPECT_EQ(m->CurrentDatabasePath, home);
    EXPECT_EQ(titles(f->lst_All), QStringList({"Home DVD", "Home Tape"}));
    ASSERT_TRUE(m->CollectionDatabase);
    // The old collection must still be usable after the failure, so it may not be closed for good
    // before the new file is written.
    EXPECT_TRUE(m->CollectionDatabase->isOpen());

    // Cancel does nothing at all.
    Dialogs::clearShown();
    // An empty list of names means that the dialog was cancelled.
    Dialogs::setNextFileNames({});
    f->mnu_DatabaseNew->trigger();
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    EXPECT_EQ(m->CurrentDatabasePath, home);
}

TEST_F(CommandsTest, OpenSwitchesAndRefusesWrongExtensionsAndTheOpenFile)
{
    // Extension in capitals: not a collection here.
    const QString upper = root() + "/Caps.TWDB";
    // The copy is a proper collection, so the extension alone can cause the refusal. Open compares
    // it with case, unlike New.
    QFile::copy(other, upper);
    Dialogs::setNextFileNames({upper});
    f->mnu_DatabaseOpen->trigger();
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"The chosen File is not a valid Scenecase Database"});
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(m->CurrentDatabasePath, home);

    // The open collection itself: nothing happens.
    Dialogs::clearShown();
    Dialogs::setNextFileNames({home});
    f->mnu_DatabaseOpen->trigger();
    EXPECT_EQ(Dialogs::shownTexts(), QStringList());
    // The home collection was not entered among the recent files either.
    EXPECT_EQ(m->Settings.get("File1"), QString());

    // A row in Search and another tab in front give the switch something to reset; both are
    // checked after it.
    f->lst_Search->addRow(row("T1", "Home Tape"));
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    Dialogs::setNextFileNames({other});
    f->mnu_DatabaseOpen->trigger();
    EXPECT_EQ(m->CurrentDatabasePath, other);
    EXPECT_EQ(titles(f->lst_All), QStringList({"Other DVD", "Other LD"}));
    // The first row is selected in the DVD list too, although that list is not in front after the
    // switch.
    EXPECT_EQ(f->lst_DVD->selectedRows(), QList<qsizetype>({0}));
    EXPECT_EQ(f->lst_Search->count(), 0);
    EXPECT_EQ(f->currentPage(), form_Main::PageAll);
    EXPECT_EQ(f->lab_Count->text(), "2");
    // The recent-files menu of the Open button, and Home enabled again.
    EXPECT_EQ(openItem("File1")->text(), other);
    EXPECT_TRUE(openItem("File1")->isEnabled());
    EXPECT_TRUE(openItem("Home")->isEnabled());
    EXPECT_EQ(Dialogs::shown().back().title, "Choose a Database");
}

TEST_F(CommandsTest, CollectionDialogsStartInTheOpenCollectionsFolder)
{
    // Switches to a collection that lies directly in root(), which is then the start folder
    // expected from all three dialogs.
    Dialogs::setNextFileNames({other});
    f->mnu_DatabaseOpen->trigger();
    ASSERT_EQ(m->CurrentDatabasePath, other);
    for (QAction* item : {f->mnu_DatabaseNew, f->mnu_DatabaseOpen, f->mnu_DatabaseSaveAs}) {
        SCOPED_TRACE(item->objectName().toStdString());
        Dialogs::clearShown();
        // Cancelling keeps the same collection open for the next item.
        Dialogs::setNextFileNames({});
        item->trigger();
        ASSERT_EQ(Dialogs::shown().size(), 1u);
        EXPECT_EQ(Dialogs::shown()[0].startFolder, root());
    }
}

TEST_F(CommandsTest, SaveAsCopiesAndGoesOnWithTheCopyLeavingTheOriginal)
{
    Dialogs::setNextFileNames({root() + "/Copy"});
    f->mnu_DatabaseSaveAs->trigger();
    const QString copy = root() + "/Copy.twdb";
    EXPECT_EQ(m->CurrentDatabasePath, copy);
    EXPECT_TRUE(f->windowTitle().endsWith("Copy"));
    EXPECT_EQ(m->Settings.get("File1"), copy);
    EXPECT_EQ(titles(f->lst_All), QStringList({"Home DVD", "Home Tape"}));

    // A change to the copy leaves the original as it was.
    addTitles(copy, {{"L", "3", "Only In Copy"}});
    auto db = dao::Database::open(home, sc::schema::collectionConnect(m->Settings));
    EXPECT_EQ(db->openRecordset("LD")->recordCount(), 0);

    // Onto the open file itself: refused, the file intact.
    const QByteArray before = readAll(copy);
    Dialogs::clearShown();
    Dialogs::setNextFileNames({copy});
    f->mnu_DatabaseSaveAs->trigger();
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"This is the Database that is open. please choose another name."});
    EXPECT_EQ(readAll(copy), before);
    EXPECT_EQ(m->CurrentDatabasePath, copy);

    // Onto another existing collection: asked first; No keeps it.
    const QByteArray otherBefore = readAll(other);
    Dialogs::clearShown();
    Dialogs::setNextFileNames({other});
    // Answers the question that follows the file dialog, so both answers are queued before the
    // trigger.
    Dialogs::setNextAnswer(Dialogs::Answer::No);
    f->mnu_DatabaseSaveAs->trigger();
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_EQ(Dialogs::shownTexts()[0], "The Database '" + other + "' already exists.\n\nDo you want to replace it?");
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().buttons, Dialogs::Buttons::YesNo);
    EXPECT_EQ(readAll(other), otherBefore);
    EXPECT_EQ(m->CurrentDatabasePath, copy);
    // Yes: replaced by the copy.
    Dialogs::setNextFileNames({other});
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    f->mnu_DatabaseSaveAs->trigger();
    EXPECT_EQ(m->CurrentDatabasePath, other);
    // The title added directly to the file is there as well, so the copy is made from what is
    // stored and not from what the list showed.
    EXPECT_EQ(titles(f->lst_All), QStringList({"Home DVD", "Home Tape", "Only In Copy"}));
}

TEST_F(CommandsTest, RecentFilesDeletedFileAndHome)
{
    Dialogs::setNextFileNames({other});
    f->mnu_DatabaseOpen->trigger();
    const QString gone = makeCollection("Gone.twdb", {});
    Dialogs::setNextFileNames({gone});
    f->mnu_DatabaseOpen->trigger();
    // The newest file comes first, so opening Other and then Gone leaves them as File2 and File1.
    ASSERT_EQ(openItem("File1")->text(), gone);
    ASSERT_EQ(openItem("File2")->text(), other);

    // A recent file that has been deleted.
    Dialogs::setNextFileNames({other});
    // Opening Other again moves it back to File1 and pushes Gone to File2. It also means that the
    // file deleted next is not the open one.
    f->mnu_DatabaseOpen->trigger();
    QFile::remove(gone);
    Dialogs::clearShown();
    openItem("File2")->trigger();
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"Database '" + gone + "' does not exist."});
    EXPECT_EQ(m->CurrentDatabasePath, other);
    EXPECT_EQ(titles(f->lst_All), QStringList({"Other DVD", "Other LD"}));

    // Home: back to the home collection, the recent files unchanged.
    f->lst_Search->addRow(row("D7", "Other DVD"));
    f->tab_Main->setCurrentIndex(form_Main::PageSearch);
    // Kept for comparison, since going home must not add an entry to the recent files.
    const QString file1 = m->Settings.get("File1");
    openItem("Home")->trigger();
    EXPECT_EQ(m->CurrentDatabasePath, home);
    EXPECT_EQ(m->Settings.get("File1"), file1);
    EXPECT_EQ(f->lst_Search->count(), 0);
    EXPECT_EQ(f->currentPage(), form_Main::PageAll);
    EXPECT_FALSE(openItem("Home")->isEnabled());
    // A recent file item: switches and becomes the newest.
    openItem("File1")->trigger();
    EXPECT_EQ(m->CurrentDatabasePath, other);
}

TEST_F(CommandsTest, MenuItemsFollowRegisteredCommandsAndTheCurrentList)
{
    // Nothing of the other subsystems registered: their items are disabled.
    f->OpenMenu();
    f->mnu_PopMenu->hide();
    for (QAction* a : {f->mnu_TitleEdit, f->mnu_DatabasePrint, f->mnu_FeaturesSearch, f->mnu_FeaturesReplace,
                       f->mnu_FeaturesReport, f->mnu_MenuSettings, f->mnu_FeaturesCalculateValue})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // A submenu is enabled or disabled through its menuAction, so that is what is checked here and
    // below.
    EXPECT_FALSE(f->mnu_FeaturesOnline->menuAction()->isEnabled());
    EXPECT_FALSE(f->tlb_Main->findChild<QAction*>("Edit")->isEnabled());
    for (QAction* a : {f->mnu_DatabaseNew, f->mnu_DatabaseOpen, f->mnu_DatabaseSaveAs, f->mnu_DatabaseProperties,
                       f->mnu_FeaturesShowPicture, f->mnu_FeaturesSearchQuick, f->mnu_HelpContents, f->mnu_MenuExit})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // The About program does not exist next to the test program.
    EXPECT_FALSE(f->mnu_HelpAbout->isEnabled());

    // Commands that do nothing are enough, since only their being registered matters for the
    // states.
    for (const char* c : {"Edit", "Delete", "Rent", "Return", "ExportTitles", "ConvertTape", "SendToHome", "OnlineIMDb",
                          "Report", "Replace", "Print"})
        f->setCommand(QLatin1String(c), [] {});
    // These twelve items change together with the page in front.
    QAction* const twelve[] = {f->mnu_TitleDelete,   f->mnu_TitleEdit,    f->mnu_FeaturesSearchQuick,
                               f->mnu_FeaturesReplace, f->mnu_TitleConvert->menuAction(), f->mnu_TitleRent,
                               f->mnu_TitleReturn,   f->mnu_TitleExport,  f->mnu_TitleSendTos->menuAction(),
                               f->mnu_FeaturesOnline->menuAction(), f->mnu_FeaturesShowPicture,
                               f->mnu_FeaturesReport};
    // The home collection has a tape and a DVD but no LaserDisc, so the LaserDisc page has nothing
    // to act on. This test puts no row into Search, and the items are still expected to be enabled
    // there.
    const struct {
        int page;
        bool enabled;
    } pages[] = {{form_Main::PageAll, true}, {form_Main::PageLD, false}, {form_Main::PageRent, false},
                 {form_Main::PageSearch, true}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        f->tab_Main->setCurrentIndex(p.page);
        const QPoint at = f->OpenMenu();
        EXPECT_TRUE(f->mnu_PopMenu->isVisible());
        f->mnu_PopMenu->hide();
        for (QAction* a : twelve)
            EXPECT_EQ(a->isEnabled(), p.enabled) << a->text().toStdString();
        // Never disabled by an empty list.
        EXPECT_TRUE(f->mnu_DatabasePrint->isEnabled());
        // Directly below the menu button.
        const QRect button = form_Main::twipsGeometry(f->pic_Menu);
        // Geometry is in twips, 15 to a pixel. The 420 twips added are the height of the button,
        // 28 pixels, which leads to its lower edge.
        EXPECT_EQ(at, f->pic_Menu->parentWidget()->mapTo(f.get(), QPoint(button.x() / 15, (button.y() + 420) / 15)));
        // The button at its designed place: the menu at (45, 450) twips.
        EXPECT_EQ(at, QPoint(45 / 15, 450 / 15));
    }
}

TEST_F(CommandsTest, ReplaceIsRefusedOnRentedTitlesAndShopping)
{
    int replaces = 0;
    f->setCommand("Replace", [&] { ++replaces; });
    for (int page : {form_Main::PageRent, form_Main::PageShopping}) {
        // A page must be visible before it can be brought to the front, so the tab is shown first.
        f->tab_Main->setTabVisible(page, true);
        f->tab_Main->setCurrentIndex(page);
        Dialogs::clearShown();
        f->mnu_FeaturesReplace->trigger();
        // The user is told by a message, and the counter below proves that the command itself did
        // not run.
        EXPECT_EQ(Dialogs::shownTexts(),
                  QStringList{"The Replace Feature is only available for the All Formats, Tape, DVD, LaserDisc and "
                              "Search Tabs."});
    }
    EXPECT_EQ(replaces, 0);
    f->tab_Main->setCurrentIndex(form_Main::PageSearch);
    f->mnu_FeaturesReplace->trigger();
    f->tab_Main->setCurrentIndex(form_Main::PageAll);
    // The same command by its shortcut, Ctrl+R, handed straight to the key handler. Together with
    // the menu on the Search page this makes two runs.
    f->Form_KeyUp(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(replaces, 2);
}

TEST_F(CommandsTest, HelpEmailWebsiteAndAboutLaunch)
{
    f->mnu_HelpContents->trigger();
    // The three calls take different ways in: a menu item, a drop-down item of the tool bar and a
    // tool bar button.
    f->tlb_Main_ButtonMenuClick("Email", QString());
    f->tlb_Main_ButtonClick("Help");
    // Stops the test if a link is missing, because the lines below index into the list.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(m->AppDir + "Scenecase.html"));
    EXPECT_TRUE(QFileInfo(m->AppDir + "Scenecase.html").isFile());
    EXPECT_EQ(opened[1].scheme(), "mailto");
    EXPECT_EQ(opened[1].path(), sc::settingText(*m, "Email"));
    EXPECT_EQ(opened[2], opened[0]);

    // The About program is started with its tab argument, not waited for.
    const QString program = root() + "/Scenecase01";
    const QString out = root() + "/about-args";
    // A small shell script serves as the About program and writes its arguments to a file, the
    // only trace the test can look for. The quotes keep a path with spaces in one piece.
    writeAll(program, QString("#!/bin/sh\necho \"$@\" > '%1'\n").arg(out).toUtf8());
    // The script needs the execute right to be started as a program.
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    f->aboutProgram = program;
    // The path was set after the window was built, so the states must be worked out again before
    // the item becomes enabled.
    f->updateCommandStates();
    ASSERT_TRUE(f->mnu_HelpAbout->isEnabled());
    f->mnu_HelpAbout->trigger();
    QElapsedTimer wait;
    wait.start();
    // The program runs on its own, so the test looks for its output every 20 ms for at most 10
    // seconds. It asks for the size and not for the file, because the shell creates the file empty
    // before echo writes to it.
    while (!QFileInfo(out).size() && wait.elapsed() < 10000)
        QThread::msleep(20);
    // echo ends its line with a line feed, which trimmed() removes.
    EXPECT_EQ(readAll(out).trimmed(), "0");
}
