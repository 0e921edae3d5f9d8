// Search, replace and the report refresh when the database engine fails: the
// error trap's message, nothing changed half-way, and the same click works
// once the engine does.
#include "search_fixture.h"

#include "DatabaseFault.h"
#include "input.h"
#include "platform/Browser.h"
#include "reports/Replace.h"
#include "reports/Search.h"
#include "reports/form_Report.h"
#include "store/Settings.h"
#include "store/Startup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

using platform::Dialogs;

// Three titles, two of them with "Drama" in the genre, so a search or replace for that word has
// matches and one title to leave alone.
class SearchFaultTest : public SearchWindowTest {
protected:
    void SetUp() override
    {
        SearchWindowTest::SetUp();
        addTitle('T', 1, "Alien", {{"Genre", "Science Fiction"}});
        addTitle('D', 1, "Heat", {{"Genre", "Drama / Action"}});
        addTitle('D', 2, "Magnolia", {{"Genre", "Drama"}});
        refreshEverything();
        f->show();
    }
};

TEST_F(SearchFaultTest, ASearchTheEngineCannotRunLeavesTheResultsAndTheDialog)
{
    form_Search* s = SearchDialog(*m, *f);
    s->show();
    s->lst_Properties->setCurrentRow(s->lst_Properties->row("Genre"));
    QTest::keyClicks(s->cmb_Criteria->lineEdit(), "Drama");
    input::click(s->cmd_Add);
    // A row put into the results by hand: it must survive the failed search and be gone after the
    // one that works.
    ListRow before;
    before.key = "T1";
    before.texts = QStringList{"Alien"};
    f->lst_Search->addRow(before);
    {
        // The fault lasts as long as this object; the block ends it before the same button is
        // clicked again.
        DatabaseFault fault({"SELECT"});
        input::click(s->cmd_OK);
    }
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"An error occurred in form_Search.cmd_OK_Click:\nDisk or network error."});
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(keys(f->lst_Search), QStringList{"T1"});

    input::click(s->cmd_OK);
    EXPECT_FALSE(s->isVisible());
    // D1 matches with "Drama / Action", so the criterion is found inside the value. T1 is gone:
    // new results replace the old ones.
    EXPECT_EQ(sortedKeys(f->lst_Search), QStringList({"D1", "D2"}));
    EXPECT_EQ(f->currentPage(), form_Main::PageSearch);
    // Still the one message from the failed click; the second search added none.
    EXPECT_EQ(Dialogs::shownTexts().size(), 1);
}

TEST_F(SearchFaultTest, AReplaceOnALockedFileChangesNothingAndRetryCompletesIt)
{
    f->tab_Main->setCurrentIndex(form_Main::PageAll);
    form_Replace r(*m, *f);
    r.show();
    r.cmb_Columns->setCurrentIndex(r.cmb_Columns->findText("Genre"));
    QTest::keyClicks(r.txt_Find, "Drama");
    QTest::keyClicks(r.txt_Replace, "Noir");
    {
        // Another program holds the file: the transaction cannot begin.
        DatabaseFault locked({"BEGIN"}, -1, SQLITE_BUSY);
        input::click(r.cmd_OK);
        EXPECT_EQ(Dialogs::shownTexts(),
                  QStringList{"An error occurred in form_Replace.cmd_OK_Click:\nCouldn't update; currently locked."});
        EXPECT_EQ(stored('D', 1, "Genre"), "Drama / Action");
        EXPECT_TRUE(r.isVisible());
    }
    {
        // A write that fails half-way: the titles before it are undone too.
        Dialogs::clearShown();
        DatabaseFault broken({"UPDATE"}, 1);
        // A third match, so that the later replace has three titles to change.
        addTitle('D', 3, "Fargo", {{"Genre", "Drama"}});
        input::click(r.cmd_OK);
        EXPECT_EQ(Dialogs::shownTexts().size(), 1);
        EXPECT_EQ(QStringList({stored('D', 1, "Genre"), stored('D', 2, "Genre"), stored('D', 3, "Genre")}),
                  QStringList({"Drama / Action", "Drama", "Drama"}));
        // The failed replace must not leave its transaction open; the next click has to start with
        // a new BEGIN.
        EXPECT_EQ(db->transactionDepth(), 0);
    }
    // Retry after a lock that is gone by then.
    Dialogs::clearShown();
    // Only the first BEGIN is refused, as the count of failures below confirms; the one made by
    // the retry goes through.
    DatabaseFault once({"BEGIN"}, 1, SQLITE_BUSY);
    // Has to be set before the click, because the dialog is answered while the click is still
    // being handled.
    Dialogs::setNextAnswer(Dialogs::Answer::Retry);
    input::click(r.cmd_OK);
    EXPECT_EQ(once.failures(), 1);
    EXPECT_EQ(Dialogs::shownTexts().size(), 1);
    // Only the found text is exchanged, not the whole field: "Drama / Action" becomes "Noir /
    // Action".
    EXPECT_EQ(QStringList({stored('D', 1, "Genre"), stored('D', 2, "Genre"), stored('D', 3, "Genre")}),
              QStringList({"Noir / Action", "Noir", "Noir"}));
    // The row in the main window's list shows the new value too, not just the database.
    EXPECT_EQ(f->lst_DVD->text(f->lst_DVD->row("D2"), 1), "Noir");
}

// ------------------------------------------------------------ the report

class ReportFaultTest : public TempHome {
protected:
    // Lets the program's own start-up create the collection, adds one DVD to it through a separate
    // connection, and only then opens the main window on it.
    void SetUp() override
    {
        TempHome::SetUp();
        m = std::make_unique<sc::Module>();
        sc::Main(*m, {});
        auto db = dao::Database::open(m->AppDir + "My Collection.twdb", sc::schema::collectionConnect(m->Settings));
        auto rs = db->openRecordset("DVD");
        rs->addNew();
        rs->setField("ID", 1);
        rs->setField("Title", "Heat");
        rs->update();
        // The recordset is released before its database, and both before the window opens, so the
        // test itself holds nothing of the file.
        rs.reset();
        db.reset();
        // Registered before the window is made, so that the "Report" command is there when the
        // test runs it. The cast relies on the widget passed in being the main window.
        m->MainWindowExtensions.push_back(
            [this](QWidget* w) { InstallReportCommands(*m, *static_cast<form_Main*>(w)); });
        form_Main::Options o;
        o.commandLine = QString();
        o.endProgramOnClose = false;
        f = std::make_unique<form_Main>(*m, o);
        f->show();
    }
    void TearDown() override
    {
        // The window was built on *m and the extension refers to it as well, so the window goes
        // before the module.
        f.reset();
        m.reset();
        TempHome::TearDown();
    }

    std::unique_ptr<sc::Module> m;
    std::unique_ptr<form_Main> f;
};

TEST_F(ReportFaultTest, ARefreshThatCannotReadTheTitleKeepsTheWindowAndWorksAgainLater)
{
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    f->lst_DVD->setCurrentRow(0);
    ASSERT_TRUE(f->runCommand("Report"));
    auto* r = f->findChild<form_Report*>("form_Report");
    ASSERT_NE(r, nullptr);
    r->brw_Report->waitForLoad();
    r->cmb_Reports->setCurrentIndex(r->cmb_Reports->findText("Standard Cast & Crew Details"));
    const QString temp = m->AppDir + "Reports/" + r->cmb_Reports->currentText() + "/Temp.html";
    // Removes the page left by the earlier fill; from here on the file can exist only if a refresh
    // wrote it.
    QFile::remove(temp);
    Dialogs::clearShown();
    QAction* refresh = r->tlb_Report->findChild<QAction*>("Refresh");
    {
        DatabaseFault fault;
        input::click(r->tlb_Report, refresh);
    }
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"An error occurred in Module.RefreshReport:\nDisk or network error."});
    EXPECT_TRUE(r->isVisible());
    // The refresh failed before it wrote anything, so no half-filled page is left to be shown.
    EXPECT_FALSE(QFile::exists(temp));

    input::click(r->tlb_Report, refresh);
    EXPECT_TRUE(QString::fromLatin1(readAll(temp)).contains("Heat"));
    EXPECT_EQ(Dialogs::shownTexts().size(), 1);
    // Lets the page finish loading before TearDown destroys the window.
    r->brw_Report->waitForLoad();
}
