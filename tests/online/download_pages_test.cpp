/*
 * Drives the download dialog through real clicks, with a loopback server answering in place of the
 * web service. The first group covers the databases page: the release page gives the dates, these
 * decide what is fetched or offered, and an accepted file replaces the local copy, which becomes
 * the backup. The second covers the cover shots page: an index fills the list, ticked items are
 * downloaded or copied from a CD, and pairings with titles are saved to the collection. Message
 * boxes are answered in advance, so answers must be queued before the click that needs them.
 */
#include "../editors/editor_fixture.h"
#include "DatabaseFault.h"
#include "LoopbackServer.h"
#include "online/CovershotsPage.h"
#include "online/DatabasesPage.h"
#include "online/OnlineCommands.h"
#include "online/form_Download.h"
#include "input.h"
#include "store/OpenDatabase.h"
#include "store/Startup.h"
#include "store/TitleRecords.h"

#include <QAction>
#include <QBuffer>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace {

QByteArray jpeg(const QColor& c)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(c);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    if (bytes.isEmpty())
        bytes = QByteArray("\xFF\xD8\xFF\xE0 picture", 13);
    return bytes;
}

// Reads the rows from top to bottom as they stand, so the result also shows the sort order.
QStringList column(QTreeWidget* list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

// Gives the first item whose first column is exactly the title. A missing item records a failure
// and gives null.
QTreeWidgetItem* byTitle(QTreeWidget* list, const QString& title)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == title)
            return list->topLevelItem(i);
    ADD_FAILURE() << "no item " << title.toStdString();
    return nullptr;
}

// Sorting moves the rows, so the number is looked up afresh for each click rather than kept.
int rowOf(QTreeWidget* list, const QString& title)
{
    return list->indexOfTopLevelItem(byTitle(list, title));
}

} // namespace

// The main window with its online commands over a small collection, and a
// loopback server in the place of the maker's web service.
class DownloadPages : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(server.listening());
        // The host setting sends the program's requests to the loopback server, below /svc/. The
        // time-out is in seconds, and tests that let a request hang shorten it on the dialog
        // itself or cancel before it runs out.
        m->Settings.save("HostMaker", server.base() + "/svc/");
        m->Settings.save("DownloadTimeout", "5");
        online::InstallOnlineCommands(*m, *f);
        f->updateCommandStates();
        f->show();
    }

    void TearDown() override
    {
        // The dialog is a child of the main window and works with the fixture's settings, so it
        // goes before the base class takes those down.
        if (auto* d = dialog())
            delete d;
        EditorTest::TearDown();
    }

    form_Download* dialog() const
    {
        // Searches the direct children by object name; null means that no download dialog is open.
        return f->findChild<form_Download*>("form_Download", Qt::FindDirectChildrenOnly);
    }

    // Features > Download > item, as chosen from the main menu.
    form_Download* openDownloads(QAction* item)
    {
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        // The dialog can be looked up as soon as the trigger returns, so it opens without blocking
        // the main window. The tests rely on this to work in both windows at once.
        form_Download* d = dialog();
        EXPECT_NE(d, nullptr);
        if (d) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        }
        return d;
    }

    // A reference collection file of the maker, as served, with one DVD
    // title; the statements in sql run on it last.
    QByteArray referenceBytes(const QString& status, const QString& title, const QStringList& sql = {})
    {
        // The title is part of the file name, and a file left by an earlier call with the same
        // title is removed first.
        const QString p = path("served-" + title + ".twdb");
        QFile::remove(p);
        sc::schema::writeCollectionTemplate(p, sc::schema::defaultEnginePassword());
        {
            // The inner block closes the database before the file is read back, so the bytes
            // served hold all that was written.
            auto rdb = dao::Database::open(p, sc::schema::collectionConnect(m->Settings));
            auto data = rdb->openRecordset("Data");
            data->moveFirst();
            data->edit();
            // The status in the first Data record tells the kinds of collection apart. These tests
            // serve 2 as the Upcoming database and 3 as the All database, while 1 marks a user's
            // own collection and is refused.
            data->setField("Status", status);
            data->update();
            auto dvd = rdb->openRecordset("DVD");
            dvd->addNew();
            dvd->setField("ID", 1);
            dvd->setField("Title", title);
            dvd->update();
            dvd->close();
            data->close();
            for (const QString& statement : sql)
                rdb->execute(statement);
        }
        return readAll(p);
    }

    // Puts the two release dates on the page that the program reads before it fetches a database.
    // Each date is written as month-day-year right after its marker comment, for example
    // <!--UR-->03-15-02.
    void releasePage(const QString& ur, const QString& ar)
    {
        server.setPage("/svc/scenecase/databases.htm",
                       QStringLiteral("<html><body><p>Upcoming: %1</p><p>All: %2</p></body></html>").arg(ur, ar).toUtf8());
    }

    LoopbackServer server;
};

// ---- page 1 ----

TEST_F(DownloadPages, DatabasesAreCheckedByDateDownloadedAndRotated)
{
    const QString urDir = path("ur"), arDir = path("ar");
    QDir().mkpath(urDir);
    QDir().mkpath(arDir);
    m->Settings.save("URFolder", urDir);
    m->Settings.save("ARFolder", arDir);
    // Both stored dates lie before the ones on the release page, so both databases are due.
    m->Settings.save("DateDownloadUR", "01-01-00");
    m->Settings.save("DateDownloadAR", "01-01-00");
    releasePage("<!--UR-->03-15-02", "<!--AR-->03-01-02");
    const QByteArray ur1 = referenceBytes("2", "Upcoming One");
    const QByteArray ar1 = referenceBytes("3", "All One");
    server.setPage("/svc/databases/dvdur.twdb", ur1, "application/octet-stream");
    server.setPage("/svc/databases/dvdar.twdb", ar1, "application/octet-stream");

    form_Download* d = openDownloads(f->mnu_FeaturesDownloadDatabases);
    ASSERT_NE(d, nullptr);
    online::DatabasesPage* p = d->databases;
    EXPECT_EQ(d->tab_Main->currentIndex(), form_Download::PageDatabases);
    // Opened from the main menu, the dialog has its lookup page switched off.
    EXPECT_FALSE(d->tab_Main->isTabEnabled(form_Download::PageLookup));
    EXPECT_EQ(d->lab_Caption->text(), "Download our Upcoming and All DVD Releases Databases directly from our Website.");
    EXPECT_EQ(p->txt_DatabasesUR->text(), urDir);
    EXPECT_TRUE(p->chk_DatabasesUR->isChecked());
    EXPECT_TRUE(p->img_DownloadCheck[0]->isHidden());

    // The first download: the stored dates are older, so no offer.
    input::click(p->cmd_DatabasesDownload);
    // The click returns once the transfers are over, so the requests can be compared straight
    // away. The release page comes first because its dates decide about the other two.
    EXPECT_EQ(server.requests(), (QStringList{"/svc/scenecase/databases.htm", "/svc/databases/dvdur.twdb",
                                              "/svc/databases/dvdar.twdb"}));
    EXPECT_TRUE(platform::Dialogs::shownTexts().isEmpty()) << platform::Dialogs::shownTexts().join("|").toStdString();
    EXPECT_EQ(readAll(urDir + "/Upcoming DVD Releases.twdb"), ur1);
    EXPECT_EQ(readAll(arDir + "/All DVD Releases.twdb"), ar1);
    // There was no copy in place, so there is nothing to back up.
    EXPECT_FALSE(QFile::exists(urDir + "/Upcoming DVD Releases.twdb.bak"));
    // The stored date is the one from the release page, not the day of the download, so the next
    // check compares like with like.
    EXPECT_EQ(m->Settings.get("DateDownloadUR"), "03-15-02");
    EXPECT_EQ(m->Settings.get("DateDownloadAR"), "03-01-02");
    EXPECT_TRUE(p->img_DownloadCheck[0]->isVisible());
    EXPECT_TRUE(p->img_DownloadCheck[1]->isVisible());
    EXPECT_TRUE(p->cmd_DatabasesDownload->isEnabled());
    EXPECT_TRUE(d->tab_Main->tabBar()->isEnabled());
    EXPECT_TRUE(d->lab_Status->text().isEmpty());

    // Both up to date: the offer, declined.
    server.clearRequests();
    platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::No);
    input::click(p->cmd_DatabasesDownload);
    // After the No, the release page is the one request made.
    EXPECT_EQ(server.requests(), QStringList{"/svc/scenecase/databases.htm"});
    ASSERT_EQ(platform::Dialogs::shownTexts().size(), 1);
    EXPECT_EQ(platform::Dialogs::shownTexts()[0],
              "Both, the Upcoming DVD Database and the All DVD Database are up to date. No need for Downloading.\n\n"
              "Would you like to Download them anyway?");
    // The mark from the earlier download stays, since declining does not undo it.
    EXPECT_TRUE(p->img_DownloadCheck[0]->isVisible());

    // A newer Upcoming release, the All one taken anyway: one ".bak" each,
    // holding the copy that was in place.
    const QByteArray ur2 = referenceBytes("2", "Upcoming Two");
    const QByteArray ar2 = referenceBytes("3", "All Two");
    server.setPage("/svc/databases/dvdur.twdb", ur2, "application/octet-stream");
    server.setPage("/svc/databases/dvdar.twdb", ar2, "application/octet-stream");
    releasePage("<!--UR-->03-16-02", "<!--AR-->03-01-02");
    platform::Dialogs::clearShown();
    platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::Yes);
    input::click(p->cmd_DatabasesDownload);
    // Upcoming is due because 03-16-02 is later than the stored 03-15-02, so it is fetched without
    // a question. All has the same date as before, so the one question is about it.
    ASSERT_EQ(platform::Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(platform::Dialogs::shownTexts()[0].startsWith("The All DVD Database is up to date."));
    EXPECT_EQ(readAll(urDir + "/Upcoming DVD Releases.twdb"), ur2);
    EXPECT_EQ(readAll(urDir + "/Upcoming DVD Releases.twdb.bak"), ur1);
    EXPECT_EQ(readAll(arDir + "/All DVD Releases.twdb.bak"), ar1);
    EXPECT_EQ(m->Settings.get("DateDownloadUR"), "03-16-02");
    // Hidden files are counted too, so a temporary file left behind would make this more than the
    // copy and its backup.
    EXPECT_EQ(QDir(urDir).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Unticked: not fetched, though its offer still comes.
    server.clearRequests();
    platform::Dialogs::clearShown();
    input::click(p->chk_DatabasesUR);
    EXPECT_FALSE(p->chk_DatabasesUR->isChecked());
    platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::Yes);
    input::click(p->cmd_DatabasesDownload);
    // The Yes covers both databases, but the tick still decides which one is fetched.
    EXPECT_EQ(server.requests(), (QStringList{"/svc/scenecase/databases.htm", "/svc/databases/dvdar.twdb"}));
    EXPECT_TRUE(platform::Dialogs::shownTexts().value(0).startsWith("Both, the Upcoming"));
    // The backup still holds the first file: an unticked database is not rotated either.
    EXPECT_EQ(readAll(urDir + "/Upcoming DVD Releases.twdb.bak"), ur1);
}

TEST_F(DownloadPages, RefusedDownloadsLeaveTheCopyTheBackupAndTheDate)
{
    const QString dir = path("db");
    QDir().mkpath(dir);
    const QString local = dir + "/Upcoming DVD Releases.twdb";
    writeAll(local, "the copy in place");
    writeAll(local + ".bak", "the previous copy");
    m->Settings.save("URFolder", dir);
    // Both databases share one folder here, so a count of two files proves that no All database
    // and no partial file was added to the copy and its backup.
    m->Settings.save("ARFolder", dir);
    m->Settings.save("DateDownloadUR", "01-01-00");
    m->Settings.save("DateDownloadAR", "12-31-99");   // later than any 2002 date
    const QByteArray good = referenceBytes("2", "Good");

    LoopbackServer::Response hang;
    hang.mode = LoopbackServer::Mode::Hang;
    LoopbackServer::Response notFound;
    notFound.status = 404;
    notFound.reason = "Not Found";
    notFound.body = "<html>gone</html>";
    LoopbackServer::Response own;
    // This file opens as a collection, but its status 1 says it is a user's own, which gets a
    // message of its own.
    own.body = referenceBytes("1", "Own");
    LoopbackServer::Response damaged;
    // Half of a file that would be accepted whole, as when a transfer breaks off.
    damaged.body = good.left(good.size() / 2);
    LoopbackServer::Response page;
    page.body = "<html><body>Maintenance</body></html>";
    struct Case {
        const char* what;
        const char* releasePage;
        LoopbackServer::Response database;
        const char* message;
    };
    // The first five cases offer a newer Upcoming release and fail on the file or its transfer.
    // The last has no readable date, so it fails at the release page already. In each of them the
    // local files, the date and the check mark must come out unchanged.
    const Case cases[] = {
        {"html page", "<!--UR-->03-15-02 <!--AR-->03-01-02", page, "was not accepted"},
        {"damaged file", "<!--UR-->03-15-02 <!--AR-->03-01-02", damaged, "was not accepted"},
        {"own collection", "<!--UR-->03-15-02 <!--AR-->03-01-02", own, "not one of our DVD Databases"},
        {"missing file", "<!--UR-->03-15-02 <!--AR-->03-01-02", notFound, "404"},
        {"time-out", "<!--UR-->03-15-02 <!--AR-->03-01-02", hang, "did not answer"},
        {"no date", "<!--UR-->soon <!--AR-->03-01-02", LoopbackServer::Response{}, "could not be read"},
    };
    form_Download* d = openDownloads(f->mnu_FeaturesDownloadDatabases);
    ASSERT_NE(d, nullptr);
    // A short time-out replaces the configured five seconds, so the hanging case does not hold up
    // the test.
    d->Inet1.setTimeout(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.setPage("/svc/scenecase/databases.htm", c.releasePage);
        server.setResponse("/svc/databases/dvdur.twdb", c.database);
        server.clearRequests();
        platform::Dialogs::clearShown();
        // The All database is up to date and not wanted again.
        platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::No);
        input::click(d->databases->cmd_DatabasesDownload);
        const QStringList shown = platform::Dialogs::shownTexts();
        // The first text is the offer for the All database, the second is the reason Upcoming
        // failed; the order matters for the check on shown[1].
        ASSERT_EQ(shown.size(), 2) << shown.join("|").toStdString();
        EXPECT_TRUE(shown[1].contains(QLatin1String(c.message))) << shown[1].toStdString();
        EXPECT_EQ(readAll(local), "the copy in place");
        EXPECT_EQ(readAll(local + ".bak"), "the previous copy");
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 2);
        // The old date is what makes the release due again at the next click.
        EXPECT_EQ(m->Settings.get("DateDownloadUR"), "01-01-00");
        EXPECT_TRUE(d->databases->img_DownloadCheck[0]->isHidden());
        EXPECT_FALSE(server.requests().contains("/svc/databases/dvdar.twdb"));
        // A failed download has to give the button back, and the next round of the loop needs it.
        EXPECT_TRUE(d->databases->cmd_DatabasesDownload->isEnabled());
    }

    // No folder for a database that is due.
    m->Settings.save("DateDownloadAR", "01-01-00");
    server.setPage("/svc/scenecase/databases.htm", "<!--UR-->01-01-00 <!--AR-->03-01-02");
    d->databases->txt_DatabasesAR->clear();
    platform::Dialogs::clearShown();
    platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::No);
    input::click(d->databases->cmd_DatabasesDownload);
    EXPECT_EQ(platform::Dialogs::shownTexts().value(1), "You did not enter a Download Location Folder.");
}

// A download whose tables the program could not open as a collection (a
// generated column is left out of the field list yet read with every
// record; a table without row ids cannot be walked) is refused as other
// foreign files are, and the user's copy stays a collection that opens.
TEST_F(DownloadPages, DownloadsWithTablesNoCollectionOpensWithAreRefused)
{
    const QString dir = path("db");
    QDir().mkpath(dir);
    const QString local = dir + "/Upcoming DVD Releases.twdb";
    const QByteArray mine = referenceBytes("2", "Mine");
    writeAll(local, mine);
    writeAll(local + ".bak", "the previous copy");
    m->Settings.save("URFolder", dir);
    m->Settings.save("ARFolder", dir);
    m->Settings.save("DateDownloadUR", "01-01-00");
    m->Settings.save("DateDownloadAR", "12-31-99");   // later than any 2002 date
    releasePage("<!--UR-->03-15-02", "<!--AR-->03-01-02");

    // The replacement puts the generated column G right behind Title, in the middle of the table.
    // It depends on the exact text of the CREATE statement; if that text changes, nothing is
    // replaced and the case serves an ordinary table.
    QString virtualColumn = sc::schema::dvdTable().createSql();
    virtualColumn.replace(R"("Title" TEXT, )", R"("Title" TEXT, "G" TEXT AS ('GEN:' || "Title") VIRTUAL, )");
    QString storedColumn = sc::schema::ldTable().createSql();
    // The last character of the statement is its closing bracket, so the column goes in just
    // before it, as the last one.
    storedColumn.insert(storedColumn.size() - 1, R"(, "G" TEXT AS (upper("Title")) STORED)");
    // SQLite can add a virtual generated column to an existing table but not a stored one, and it
    // cannot drop the row ids afterwards. Those cases therefore drop the table and create it anew.
    const struct {
        const char* what;
        QStringList sql;
    } cases[] = {
        {"virtual generated column", {"DROP TABLE DVD", virtualColumn}},
        {"stored generated column", {"DROP TABLE LD", storedColumn}},
        {"generated column added", {R"(ALTER TABLE Tape ADD COLUMN "G" TEXT AS ("Title" || '!') VIRTUAL)"}},
        {"without row ids", {"DROP TABLE Tape", sc::schema::tapeTable().createSql() + " WITHOUT ROWID"}},
    };
    form_Download* d = openDownloads(f->mnu_FeaturesDownloadDatabases);
    ASSERT_NE(d, nullptr);
    // The counter gives each served file its own title and, through that, its own file name.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case from the same start, whatever the one before did.
        writeAll(local, mine);
        writeAll(local + ".bak", "the previous copy");
        m->Settings.save("DateDownloadUR", "01-01-00");
        server.setPage("/svc/databases/dvdur.twdb", referenceBytes("2", QString::number(++n), c.sql),
                       "application/octet-stream");
        platform::Dialogs::clearShown();
        // The All database is up to date and not wanted again.
        platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::No);
        input::click(d->databases->cmd_DatabasesDownload);
        const QStringList shown = platform::Dialogs::shownTexts();
        EXPECT_EQ(shown.size(), 2) << shown.join("|").toStdString();
        // The four kinds of damage share one message, which also tells the user that the old copy
        // is still there.
        EXPECT_EQ(shown.value(1), "The downloaded Upcoming DVD Releases Database was not accepted: The file is not "
                                  "a Scenecase Database.\n\nYour copy was left as it was.");
        EXPECT_EQ(readAll(local), mine);
        EXPECT_EQ(readAll(local + ".bak"), "the previous copy");
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 2);
        EXPECT_EQ(m->Settings.get("DateDownloadUR"), "01-01-00");
        EXPECT_TRUE(d->databases->img_DownloadCheck[0]->isHidden());
    }

    // The copy kept opens as a collection, with its title.
    {
        // The block closes the collection again before the next download replaces its file.
        sc::OtherCollection kept;
        ASSERT_TRUE(sc::OpenOtherCollection(*m, local, true, kept));
        ASSERT_TRUE(kept.dvd->findKey(1));
        EXPECT_EQ(kept.dvd->field("Title"), "Mine");
    }

    // The same file without the damage takes its place.
    const QByteArray intact = referenceBytes("2", "intact");
    server.setPage("/svc/databases/dvdur.twdb", intact, "application/octet-stream");
    platform::Dialogs::clearShown();
    platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::No);
    input::click(d->databases->cmd_DatabasesDownload);
    // The offer for the All database is the one message, so nothing was refused.
    EXPECT_EQ(platform::Dialogs::shownTexts().size(), 1) << platform::Dialogs::shownTexts().join("|").toStdString();
    EXPECT_EQ(readAll(local), intact);
    // The rotation overwrites the old backup with the copy that was in place until now.
    EXPECT_EQ(readAll(local + ".bak"), mine);
    EXPECT_EQ(m->Settings.get("DateDownloadUR"), "03-15-02");
}

TEST_F(DownloadPages, FoldersAreBrowsedAndKeptWhenTheDialogCloses)
{
    m->Settings.save("URFolder", "/old/ur");
    m->Settings.save("ARFolder", "/old/ar");
    form_Download* d = openDownloads(f->mnu_FeaturesDownloadDatabases);
    ASSERT_NE(d, nullptr);
    platform::Dialogs::setNextFolder(path("chosen"));
    input::pressToolButton(d->databases->tlb_DatabasesUR, "Browse");
    EXPECT_EQ(d->databases->txt_DatabasesUR->text(), path("chosen"));
    ASSERT_FALSE(platform::Dialogs::shown().empty());
    EXPECT_EQ(platform::Dialogs::shown().back().title, "Choose a Folder");
    // An empty folder stands for a cancelled choice, and the text field must keep what it had.
    platform::Dialogs::setNextFolder(QString());   // cancelled
    input::pressToolButton(d->databases->tlb_DatabasesAR, "Browse");
    EXPECT_EQ(d->databases->txt_DatabasesAR->text(), "/old/ar");

    // OK on this page closes without touching any editor.
    QPointer<form_Download> gone(d);
    input::click(d->cmd_OK);
    EXPECT_TRUE(input::waitFor([&] { return gone.isNull(); }));
    EXPECT_EQ(m->Settings.get("URFolder"), path("chosen"));
    EXPECT_EQ(m->Settings.get("ARFolder"), "/old/ar");
}

// ---- page 2 ----

class CovershotPage : public DownloadPages {
protected:
    void SetUp() override
    {
        DownloadPages::SetUp();
        // The name in capitals checks that the folder is compared without regard to case: the
        // index lists this picture as 0002.jpg.
        writeAll(pictures + "0002.JPG", jpeg(Qt::blue));
        addTitle('D', 1, "Alien");
        addTitle('D', 2, "Casablanca");
        addTitle('D', 3, QString::fromUtf8("Rick's Caf\u00e9"));
        // The accented letter follows the title through the index, the list and the pairing, so a
        // wrong decoding at one step breaks the match.
        addTitle('D', 4, "Brazil (1985)");
        // The tape is called exactly Brazil and the DVD is not, so pairing by title must leave the
        // Brazil picture alone.
        addTitle('T', 5, "Brazil");
        fillLists();
        const QString b = server.base();
        // In each line the key stands between @~@ marks, the title between @#@ marks and the mark
        // for new pictures between @$@ marks. The last line repeats the first key and must not add
        // a row, so seven lines give six items.
        const QString index =
            "<html>the list of cover shots\n"
            "@~@" + b + "/covers/0001.jpg@~@ @#@Alien@#@ @$@1@$@\n"
            "@~@" + b + "/covers/0002.jpg@~@ @#@Brazil@#@ @$@0@$@\n"
            "@~@" + b + "/covers/0003.jpg@~@ @#@Casablanca@#@ @$@1@$@\n"
            "@~@" + b + QString::fromUtf8("/covers/0004.jpg@~@ @#@Rick's Caf\u00e9@#@\n") +
            "@~@" + b + "/covers/evil.php@~@ @#@Evil@#@\n"
            "@~@" + b + "/covers/fake.jpg@~@ @#@Fake@#@\n"
            "@~@" + b + "/covers/0001.jpg@~@ @#@Alien again@#@\n";
        // The index is single-byte text.
        server.setPage("/svc/sc_covershots.phtml", index.toLatin1(), "text/plain");
        for (const char* n : {"0001", "0003", "0004"})
            server.setPage(QStringLiteral("/covers/%1.jpg").arg(QLatin1String(n)), jpeg(Qt::red), "image/jpeg");
        // This one serves a real picture, so its name alone can get it refused. The next has a
        // proper name but no picture in it, so its content has to give it away.
        server.setPage("/covers/evil.php", jpeg(Qt::red), "image/jpeg");
        server.setPage("/covers/fake.jpg", "<html>not a picture</html>");
    }

    // A right-click on the list, then the item of the pop-up menu.
    void popupChoose(online::CovershotsPage* p, QAction* item)
    {
        input::clickRow(p->lst_Covershots, 0, Qt::RightButton);
        ASSERT_TRUE(input::waitFor([&] { return p->mnu_PopCovershots->isVisible(); }));
        // The click goes to the item's place in the open menu, which is why the menu must be
        // visible first. The wait afterwards keeps it from covering the next click.
        QTest::mouseClick(p->mnu_PopCovershots, Qt::LeftButton, {},
                          p->mnu_PopCovershots->actionGeometry(item).center());
        EXPECT_TRUE(input::waitFor([&] { return !p->mnu_PopCovershots->isVisible(); }));
    }

    // Gives the titles in list order, which is also the order in which the downloads are asked
    // for.
    QStringList ticked(online::CovershotsPage* p)
    {
        QStringList out;
        for (int i = 0; i < p->lst_Covershots->topLevelItemCount(); ++i)
            if (p->lst_Covershots->topLevelItem(i)->checkState(0) == Qt::Checked)
                out << p->lst_Covershots->topLevelItem(i)->text(0);
        return out;
    }
};

TEST_F(CovershotPage, RefreshDownloadPairAndSave)
{
    form_Download* d = openDownloads(f->mnu_FeaturesDownloadCovershots);
    ASSERT_NE(d, nullptr);
    online::CovershotsPage* p = d->covershots;
    QTreeWidget* l = p->lst_Covershots;
    EXPECT_EQ(d->tab_Main->currentIndex(), form_Download::PageCovershots);
    // Until a list is there, nothing can be downloaded, paired or saved, so the three buttons
    // start switched off.
    for (QPushButton* b : {p->cmd_CovershotsDownload, p->cmd_CovershotsAssign, p->cmd_CovershotsSaveAssign})
        EXPECT_FALSE(b->isEnabled());

    input::click(p->cmd_CovershotsRefresh);
    EXPECT_EQ(server.requests(), QStringList{"/svc/sc_covershots.phtml"});
    // The index is kept on disk as well as shown.
    EXPECT_TRUE(QFile::exists(appDir() + "covershots.csl"));
    EXPECT_EQ(p->indexVersion(), "3.01");
    EXPECT_EQ(column(l, 0), (QStringList{"Alien", "Brazil", "Casablanca", QString::fromUtf8("Rick's Caf\u00e9"), "Evil", "Fake"}));
    EXPECT_EQ(column(l, 1), QStringList(6, "(no Title found)"));
    EXPECT_TRUE(byTitle(l, "Alien")->font(0).bold());
    EXPECT_FALSE(byTitle(l, "Brazil")->font(0).bold());
    // The picture is in the folder already (its name in capitals).
    EXPECT_TRUE(online::CovershotsPage::isGrey(byTitle(l, "Brazil")));
    EXPECT_FALSE(online::CovershotsPage::isGrey(byTitle(l, "Alien")));
    for (QPushButton* b : {p->cmd_CovershotsDownload, p->cmd_CovershotsAssign, p->cmd_CovershotsSaveAssign})
        EXPECT_TRUE(b->isEnabled());

    // Nothing ticked.
    input::click(p->cmd_CovershotsDownload);
    EXPECT_EQ(platform::Dialogs::shownTexts(), QStringList{"Please check the Covershots you want to Download."});

    popupChoose(p, p->mnu_PopCovershotsSelectNew);
    // Only the two lines with a 1 between the @$@ marks count as new.
    EXPECT_EQ(ticked(p), (QStringList{"Alien", "Casablanca"}));
    popupChoose(p, p->mnu_PopCovershotsSelectAll);
    // Select All passes over Brazil, as its picture is already in the folder.
    EXPECT_EQ(ticked(p), (QStringList{"Alien", "Casablanca", QString::fromUtf8("Rick's Caf\u00e9"), "Evil", "Fake"}));
    // A grey item ticked by hand is not downloaded either.
    input::doubleClickRow(l, rowOf(l, "Brazil"));
    EXPECT_EQ(byTitle(l, "Brazil")->checkState(0), Qt::Checked);

    server.clearRequests();
    platform::Dialogs::clearShown();
    input::click(p->cmd_CovershotsDownload);
    // Four requests for six ticked items: Brazil is there already, and evil.php is turned down by
    // its name before a request is made. The fake picture has to be fetched before its content can
    // show what it is.
    EXPECT_EQ(server.requests(), (QStringList{"/covers/0001.jpg", "/covers/0003.jpg", "/covers/0004.jpg",
                                              "/covers/fake.jpg"}));
    for (const char* n : {"0001.jpg", "0003.jpg", "0004.jpg"})
        EXPECT_EQ(readAll(pictures + n), jpeg(Qt::red)) << n;
    EXPECT_FALSE(QFile::exists(pictures + "evil.php"));
    EXPECT_FALSE(QFile::exists(pictures + "fake.jpg"));
    ASSERT_EQ(platform::Dialogs::shownTexts().size(), 1);
    // The two are evil.php and fake.jpg. Brazil was skipped, which is not a failure.
    EXPECT_TRUE(platform::Dialogs::shownTexts()[0].startsWith("2 of the checked Covershots could not be downloaded"));
    EXPECT_TRUE(online::CovershotsPage::isGrey(byTitle(l, "Alien")));
    EXPECT_EQ(byTitle(l, "Alien")->checkState(0), Qt::Unchecked);
    // A failed item keeps its tick, so another click tries it again, while a finished one turns
    // grey and loses it.
    EXPECT_EQ(byTitle(l, "Fake")->checkState(0), Qt::Checked);
    EXPECT_TRUE(d->prg_Covershots->isHidden());

    // Pairing by title, twice: one ID in the key.
    input::click(p->cmd_CovershotsAssign);
    input::click(p->cmd_CovershotsAssign);
    // The second pairing must not add to the first: the key ends in @1, not in @1@1.
    EXPECT_EQ(form_Download::itemKey(byTitle(l, "Alien")), server.base() + "/covers/0001.jpg@1");
    EXPECT_EQ(byTitle(l, "Alien")->text(1), "Alien");
    EXPECT_EQ(byTitle(l, QString::fromUtf8("Rick's Caf\u00e9"))->text(1), QString::fromUtf8("Rick's Caf\u00e9"));
    // The exact title belongs to a Tape, which does not count here, and the DVD is called Brazil
    // (1985).
    EXPECT_EQ(byTitle(l, "Brazil")->text(1), "(no Title found)");
    // Grey pictures are paired but not ticked.
    EXPECT_EQ(byTitle(l, "Alien")->checkState(0), Qt::Unchecked);

    // A DVD row double-clicked in the main window pairs the selected item;
    // a Tape row there does nothing, not even open its editor.
    input::clickRow(l, rowOf(l, "Brazil"));
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    input::doubleClickRow(f->lst_DVD, int(f->lst_DVD->row("D4")));
    EXPECT_EQ(byTitle(l, "Brazil")->text(1), "Brazil (1985)");
    EXPECT_EQ(form_Download::itemKey(byTitle(l, "Brazil")), server.base() + "/covers/0002.jpg@4");
    // Pairing by hand ticks even a grey item, unlike the pairing by title above.
    EXPECT_EQ(byTitle(l, "Brazil")->checkState(0), Qt::Checked);
    f->tab_Main->setCurrentIndex(form_Main::PageAll);
    input::clickRow(l, rowOf(l, "Fake"));
    {
        // If the double-click opened a modal editor, the test would be stuck in that window's
        // event loop. The timer fires inside that loop, reports the window and closes it. Having
        // watch as its context ends the timer with the block.
        QObject watch;
        QTimer::singleShot(0, &watch, [] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a window opened: " << w->objectName().toStdString();
                w->close();
            }
        });
        input::doubleClickRow(f->lst_All, int(f->lst_All->row("T5")));
        // Lets the timer run now if no window opened, while watch still exists.
        QApplication::processEvents();
    }
    EXPECT_EQ(byTitle(l, "Fake")->text(1), "(no Title found)");

    // The delete button takes a pairing back.
    input::clickRow(l, rowOf(l, "Casablanca"));
    input::pressToolButton(p->tlb_CovershotsDelete, "Delete");
    EXPECT_EQ(byTitle(l, "Casablanca")->text(1), "(no Title found)");
    // The ID is cut from the key as well as the title from the row, since saving goes by the key.
    EXPECT_EQ(form_Download::itemKey(byTitle(l, "Casablanca")), server.base() + "/covers/0003.jpg");
    EXPECT_EQ(byTitle(l, "Casablanca")->checkState(0), Qt::Unchecked);

    const QString listedTitle = f->lst_DVD->text(f->lst_DVD->row("D4"), 0);
    input::click(p->cmd_CovershotsSaveAssign);
    // The file name from the key is stored, without address or ID. The item is not ticked, so the
    // pairing and not the tick decides what is saved.
    EXPECT_EQ(stored('D', 1, "Picture"), "0001.jpg");
    EXPECT_EQ(stored('D', 2, "Picture"), "");
    EXPECT_EQ(stored('D', 3, "Picture"), "0004.jpg");
    EXPECT_EQ(stored('D', 4, "Picture"), "0002.jpg");
    // The save changes the picture of the title; its row in the main list must still show the same
    // text.
    EXPECT_EQ(f->lst_DVD->text(f->lst_DVD->row("D4"), 0), listedTitle);
}

TEST_F(CovershotPage, HeadersSortAndADeadServiceStopsTheDownload)
{
    form_Download* d = openDownloads(f->mnu_FeaturesDownloadCovershots);
    ASSERT_NE(d, nullptr);
    online::CovershotsPage* p = d->covershots;
    QTreeWidget* l = p->lst_Covershots;
    input::click(p->cmd_CovershotsRefresh);
    ASSERT_EQ(l->topLevelItemCount(), 6);

    // The six titles start with different capital letters, so plain string sorting gives the same
    // order as the list.
    QStringList up = column(l, 0);
    std::sort(up.begin(), up.end());
    QStringList down = up;
    std::reverse(down.begin(), down.end());
    input::clickHeader(l, 0);
    // The first click on the header sorts downwards and the second upwards. The rows end in
    // ascending order, which puts Alien first in the download below.
    EXPECT_EQ(column(l, 0), down);
    input::clickHeader(l, 0);
    EXPECT_EQ(column(l, 0), up);

    // The service stops answering: the pictures after the first are not
    // asked for, and nothing is left half-written.
    LoopbackServer::Response hang;
    hang.mode = LoopbackServer::Mode::Hang;
    server.setResponse("/covers/0001.jpg", hang);
    d->Inet1.setTimeout(300);
    popupChoose(p, p->mnu_PopCovershotsSelectNew);
    server.clearRequests();
    platform::Dialogs::clearShown();
    input::click(p->cmd_CovershotsDownload);
    // Alien and Casablanca are ticked, but after the time-out on the first the second is not
    // requested. One message covers the whole run instead of one per picture.
    EXPECT_EQ(server.requests(), QStringList{"/covers/0001.jpg"});
    ASSERT_EQ(platform::Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(platform::Dialogs::shownTexts()[0].contains("did not answer"));
    // The picture from the fixture is the single file, hidden ones included, so no partial
    // download is left.
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files | QDir::Hidden), QStringList{"0002.JPG"});

    // A refresh that cannot reach the service lists the index read last.
    server.setResponse("/svc/sc_covershots.phtml", hang);
    input::click(p->cmd_CovershotsRefresh);
    EXPECT_EQ(l->topLevelItemCount(), 6);
}

// With the folder setting unset, or dropped at start-up for naming a drive
// letter, the pictures already there are looked for in the folder the
// downloads go to, never in the working folder.
TEST_F(CovershotPage, DownloadedPicturesAreLookedForWhereDownloadsGo)
{
    const QString elsewhere = path("working");
    QDir().mkpath(elsewhere);
    // A decoy with the name of the Alien picture. A search in the working folder would find it and
    // turn Alien grey.
    writeAll(elsewhere + "/0001.jpg", jpeg(Qt::green));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere));
    // Restores the working folder in its destructor, so a failed ASSERT that leaves the test early
    // does not move the tests after it.
    struct Back {
        QString dir;
        ~Back() { QDir::setCurrent(dir); }
    } back{before};

    struct Case {
        const char* name;
        const char* stored;   // nullptr: no setting at all
    };
    for (const Case& c : {Case{"unset", nullptr}, Case{"drive letter", "C:\\Scenecase\\Pictures"}}) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            m->Settings.save("PictureFolder", QString::fromLatin1(c.stored));
        else
            m->Settings.remove("PictureFolder");
        // Clears a stored folder that names a drive letter, as at start-up. After it both cases
        // have an empty setting, which the next line makes sure of.
        sc::ForgetDriveLetterFolders(*m);
        ASSERT_TRUE(m->Settings.get("PictureFolder").isEmpty());

        form_Download* d = openDownloads(f->mnu_FeaturesDownloadCovershots);
        ASSERT_NE(d, nullptr);
        online::CovershotsPage* p = d->covershots;
        ASSERT_TRUE(input::click(p->cmd_CovershotsRefresh));
        ASSERT_EQ(p->lst_Covershots->topLevelItemCount(), 6);
        // Brazil is found in the fixture's picture folder although no folder is set; Alien stays
        // black because the decoy is not looked at.
        EXPECT_TRUE(online::CovershotsPage::isGrey(byTitle(p->lst_Covershots, "Brazil")));
        EXPECT_FALSE(online::CovershotsPage::isGrey(byTitle(p->lst_Covershots, "Alien")));
        // The next round must get a new dialog, which looks for the pictures again under its own
        // setting.
        delete d;
    }
}

TEST_F(CovershotPage, CdRomIndexAndPictures)
{
    const QString cd = path("cdrom");
    m->Settings.save("CDRomFolder", cd);
    form_Download* d = openDownloads(f->mnu_FeaturesDownloadCovershots);
    ASSERT_NE(d, nullptr);
    online::CovershotsPage* p = d->covershots;
    // With this box ticked, the index and the pictures come from the CD folder instead of the
    // service.
    input::click(p->chk_CovershotsOffline);

    // No disc: the request to insert it, cancelled.
    input::click(p->cmd_CovershotsRefresh);
    ASSERT_FALSE(platform::Dialogs::shownTexts().isEmpty());
    EXPECT_EQ(platform::Dialogs::shownTexts()[0],
              "The Scenecase CD-ROM could not be found in your CD-ROM Drive.\n\nPlease insert the Scenecase CD-ROM "
              "into Drive " + cd + ".");
    EXPECT_EQ(p->lst_Covershots->topLevelItemCount(), 0);
    EXPECT_TRUE(server.requests().isEmpty());

    // The folder names are spelt differently from the keys in the index, as the lookup on the disc
    // must not depend on case.
    QDir().mkpath(cd + "/WebSite/TapeWright");
    QDir().mkpath(cd + "/WebSite/Covershots");
    // This place and layout make it a 2.0 index. The key of the third link climbs out of the
    // covershots folder: the item is listed like the others, and the copying has to refuse it.
    writeAll(cd + "/WebSite/TapeWright/CoverShots.htm",
             "<html>\r\n<a href=\"../covershots/0005.jpg\">Alien &amp; Co</a><br>\r\n"
             "<b><a href=\"../covershots/0007.jpg\">Casablanca</a></b><br>\r\n"
             "<a href=\"../covershots/../../secret.jpg\">Secret</a><br>\r\n</html>\r\n");
    writeAll(cd + "/WebSite/Covershots/0005.jpg", jpeg(Qt::green));
    writeAll(cd + "/WebSite/Covershots/0007.jpg", jpeg(Qt::yellow));
    writeAll(path("secret.jpg"), "secret");
    platform::Dialogs::clearShown();
    input::click(p->cmd_CovershotsRefresh);
    EXPECT_TRUE(platform::Dialogs::shownTexts().isEmpty());
    EXPECT_EQ(p->indexVersion(), "2.0");
    EXPECT_EQ(column(p->lst_Covershots, 0), (QStringList{"Alien & Co", "Casablanca", "Secret"}));
    EXPECT_TRUE(byTitle(p->lst_Covershots, "Casablanca")->font(0).bold());

    // The disc's test picture is missing: asked for again.
    popupChoose(p, p->mnu_PopCovershotsSelectAll);
    input::click(p->cmd_CovershotsDownload);
    // The pictures 0005 and 0007 are on the disc, but the test picture 0001 is looked for before
    // copying starts, so nothing is copied without it.
    EXPECT_TRUE(platform::Dialogs::shownTexts().value(0).startsWith("The Scenecase CD-ROM could not be found"));
    EXPECT_FALSE(QFile::exists(pictures + "0007.jpg"));

    platform::Dialogs::clearShown();
    writeAll(cd + "/WebSite/Covershots/0001.JPG", jpeg(Qt::green));
    // The ticks outlast the failed attempt, so the same selection is copied without choosing it
    // again.
    input::click(p->cmd_CovershotsDownload);
    EXPECT_EQ(readAll(pictures + "0005.jpg"), jpeg(Qt::green));
    EXPECT_EQ(readAll(pictures + "0007.jpg"), jpeg(Qt::yellow));
    EXPECT_FALSE(QFile::exists(pictures + "secret.jpg"));
    // The two good pictures are copied although a third is refused, and the one message names that
    // title.
    ASSERT_EQ(platform::Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(platform::Dialogs::shownTexts()[0].contains("Secret"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CovershotPage, ClosingTheMainWindowMidwayStopsTheTransferFirst)
{
    // The fixture owns the window; here it only closes.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    form_Download* d = openDownloads(f->mnu_FeaturesDownloadCovershots);
    ASSERT_NE(d, nullptr);
    input::click(d->covershots->cmd_CovershotsRefresh);
    LoopbackServer::Response hang;
    hang.mode = LoopbackServer::Mode::Hang;
    server.setResponse("/covers/0001.jpg", hang);
    popupChoose(d->covershots, d->covershots->mnu_PopCovershotsSelectNew);

    QPointer<form_Download> dialog(d);
    // The click below waits in an event loop for the hanging transfer, and the timer closes the
    // main window from within that loop.
    QTimer::singleShot(200, f.get(), [this] { f->close(); });
    QElapsedTimer clock;
    clock.start();
    input::click(d->covershots->cmd_CovershotsDownload);
    // Cancelled at once, not after the five seconds of the time-out.
    EXPECT_LT(clock.elapsed(), 4000);
    // The dialog is deleted and the window hidden after the transfer has unwound, which may take
    // some more turns of the event loop.
    EXPECT_TRUE(input::waitFor([&] { return dialog.isNull() && !f->isVisible(); }));
    // A transfer cancelled by closing is no error to report, unlike a time-out.
    EXPECT_TRUE(platform::Dialogs::shownTexts().isEmpty());
    EXPECT_FALSE(QFile::exists(pictures + "0001.jpg"));
}

TEST_F(CovershotPage, AFailedSaveStoresNoPairingAndSaysSo)
{
    form_Download* d = openDownloads(f->mnu_FeaturesDownloadCovershots);
    ASSERT_NE(d, nullptr);
    online::CovershotsPage* p = d->covershots;
    input::click(p->cmd_CovershotsRefresh);
    input::click(p->cmd_CovershotsAssign);
    // Makes sure there is a pairing to save, or the checks on empty pictures below would prove
    // nothing.
    ASSERT_EQ(byTitle(p->lst_Covershots, "Casablanca")->text(1), "Casablanca");
    {
        // Every title is written, then the commit fails, as on a full disk.
        DatabaseFault fault({"COMMIT"});
        input::click(p->cmd_CovershotsSaveAssign);
        // Proves that the commit was reached and failed; without this, a save that never started
        // would look the same.
        EXPECT_GT(fault.failures(), 0);
    }
    ASSERT_EQ(platform::Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(platform::Dialogs::shownTexts()[0].startsWith("The Assignations could not be saved."));
    // These are the three DVDs that pairing by title found. None may keep a picture, so the save
    // must undo the titles it had written before the commit.
    for (qint64 id : {1, 2, 3})
        EXPECT_EQ(stored('D', id, "Picture"), "") << id;
    EXPECT_TRUE(p->cmd_CovershotsSaveAssign->isEnabled());
    // Once the disk works again, the pairings are saved.
    input::click(p->cmd_CovershotsSaveAssign);
    // The pairings were still in the list, so a second click is enough. The name is stored though
    // the picture itself was not downloaded in this test.
    EXPECT_EQ(stored('D', 2, "Picture"), "0003.jpg");
}
