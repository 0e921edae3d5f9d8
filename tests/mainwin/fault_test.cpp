// The collection commands when the database engine fails: the open
// collection stays open with its lists, the failure is shown, and the same
// input works once the engine does.
#include "testutil.h"

#include "DatabaseFault.h"
#include "input.h"
#include "mainwin/ListView.h"
#include "mainwin/form_Main.h"
#include "core/Dialogs.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/Schema.h"
#include "store/Startup.h"
#include "storewin/form_Properties.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

using platform::Dialogs;

// Gives the tests a home collection with one DVD, a second collection file to open, and a shown
// window with real commands. DatabaseFault then makes the engine fail on demand, and Dialogs
// records what the user would have seen.
class CollectionFaultTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m = std::make_unique<sc::Module>();
        sc::Main(*m, {});
        home = m->AppDir + "My Collection.twdb";
        auto db = dao::Database::open(home, sc::schema::collectionConnect(m->Settings));
        auto rs = db->openRecordset("DVD");
        rs->addNew();
        rs->setField("ID", 1);
        rs->setField("Title", "Home DVD");
        rs->update();
        // The recordset goes before its database, and both before the window opens the same file.
        rs.reset();
        db.reset();
        other = root() + "/Other.twdb";
        QFile::copy(m->AppDir + "data06.kll", other);
        // QFile::copy can carry the source's permissions over, so the owner is given write access
        // in case the original is read-only.
        QFile(other).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        form_Main::Options o;
        o.commandLine = QString();
        o.endProgramOnClose = false;
        f = std::make_unique<form_Main>(*m, o);
        f->show();
        QApplication::setActiveWindow(f.get());
        f->lst_All->setFocus();
        // Forgets dialogs from the start, so that the tests count only their own.
        Dialogs::clearShown();
    }
    void TearDown() override
    {
        f.reset();
        m.reset();
        TempHome::TearDown();
    }

    // Checks the path, the open database and the list together, because a failed command could
    // leave the old path in place with an empty list or a closed database.
    bool homeStillOpen() const
    {
        return m->CurrentDatabasePath == home && m->CollectionDatabase && m->CollectionDatabase->isOpen() &&
               f->lst_All->count() == 1 && f->lst_All->text(0, 0) == "Home DVD";
    }

    std::unique_ptr<sc::Module> m;
    std::unique_ptr<form_Main> f;
    QString home, other;
};

TEST_F(CollectionFaultTest, NewOpenAndSaveAsKeepTheOpenCollectionWhileTheEngineFails)
{
    // leftBehind is false for New, whose unfinished file must be gone, and true for Ctrl+O, whose
    // file existed before. asksToReplace applies to the saved copy, which is already there at the
    // second try.
    const struct {
        const char* name;
        std::function<void()> input;
        QString target;
        bool leftBehind;   // the file after the failure
        bool asksToReplace = false;   // the second try finds that file and asks first
    } cases[] = {
        {"New button", [this] { input::click(f->tlb_Main, f->tlb_Main->findChild<QAction*>("New")); },
         root() + "/Fresh.twdb", false},
        {"Ctrl+O", [this] { input::key(f->lst_All, Qt::Key_O, Qt::ControlModifier); }, other, true},
        // The copy is whole; only opening it failed.
        {"Ctrl+S", [this] { input::key(f->lst_All, Qt::Key_S, Qt::ControlModifier); }, root() + "/Copy.twdb", true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(homeStillOpen());
        Dialogs::clearShown();
        {
            // The engine fails only while this object lives, so the closing brace brings it back
            // for the second try.
            DatabaseFault fault;
            // The file name is queued before the input, since the command asks for it while it
            // runs.
            Dialogs::setNextFileNames({c.target});
            c.input();
        }
        // An assertion, because the next lines read entry 1 of the list.
        ASSERT_EQ(Dialogs::shown().size(), 2u);   // the file dialog, then the failure
        EXPECT_EQ(Dialogs::shown()[1].text, "Disk or network error.");
        EXPECT_EQ(Dialogs::shown()[1].icon, Dialogs::Icon::Critical);
        EXPECT_TRUE(homeStillOpen());
        EXPECT_EQ(QFileInfo::exists(c.target), c.leftBehind);

        // The same input with the engine working opens the file.
        Dialogs::setNextFileNames({c.target});
        if (c.asksToReplace)
            Dialogs::setNextAnswer(Dialogs::Answer::Yes);
        c.input();
        EXPECT_EQ(m->CurrentDatabasePath, c.target);
        EXPECT_TRUE(m->CollectionDatabase->isOpen());
        // The list was not cleared, so it still holds the failure. File dialogs add no text, which
        // gives one entry for New and Ctrl+O, and two for Ctrl+S with its replace question.
        EXPECT_EQ(Dialogs::shownTexts().size(), c.asksToReplace ? 2 : 1);
        ASSERT_FALSE(Dialogs::shownTexts().empty());
        EXPECT_EQ(Dialogs::shownTexts().first(), "Disk or network error.");

        // Back home for the next case.
        m->CurrentDatabasePath.clear();
        // The next pass begins by asserting that the home collection is open.
        Dialogs::setNextFileNames({home});
        input::key(f->lst_All, Qt::Key_O, Qt::ControlModifier);
    }
}

TEST_F(CollectionFaultTest, PropertiesThatCannotReadOrStoreSayWhyAndStoreNothingHalfWay)
{
    auto chooseProperties = [this] {
        f->OpenMenu();
        input::choose(f->mnu_PopMenu, {"mnu_MenuDatabase", "mnu_DatabaseProperties"});
    };
    // Read before any fault, as the value that must survive the failed dialog.
    const QString storedTitle = m->DataRecordset->field("Title");

    // Nothing could be read: OK stays off, so the empty boxes are never stored.
    bool okEnabled = true;
    {
        DatabaseFault fault;
        // Registered before the dialog opens, because choosing the menu item returns only when the
        // dialog is closed. okEnabled starts as true, so the check below also fails if this never
        // ran.
        input::whenModal<form_Properties>([&okEnabled](form_Properties* d) {
            okEnabled = d->cmd_OK->isEnabled();
            input::click(d->cmd_Cancel);
        });
        chooseProperties();
    }
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{"An error occurred in form_Properties.Form_Load:\nDisk or network error."});
    m->DataRecordset->moveFirst();
    EXPECT_EQ(m->DataRecordset->field("Title"), storedTitle);

    // The store fails: the dialog stays open with what was typed, and the
    // next OK stores it.
    Dialogs::clearShown();
    // Only UPDATE fails, so the dialog can still read its fields and the error comes when OK
    // stores them.
    DatabaseFault storeFault({"UPDATE"});
    bool openAfterFailure = false;
    input::whenModal<form_Properties>([&](form_Properties* d) {
        // Selecting the old text first makes the typing replace it instead of adding to it.
        d->txt_Title->selectAll();
        QTest::keyClicks(d->txt_Title, "Renamed");
        input::click(d->cmd_OK);
        openAfterFailure = d->isVisible();
        // The engine is repaired while the dialog is still open, so the second OK stores the same
        // typed text without entering it again.
        storeFault.remove();
        input::click(d->cmd_OK);
    });
    chooseProperties();
    EXPECT_TRUE(openAfterFailure);
    // A single message shows that the second OK succeeded silently.
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{"An error occurred in form_Properties.cmd_OK_Click:\nDisk or network error."});
    m->DataRecordset->moveFirst();
    EXPECT_EQ(m->DataRecordset->field("Title"), "Renamed");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
