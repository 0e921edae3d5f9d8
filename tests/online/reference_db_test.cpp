/*
 * Tests the release-date functions, the check of a reference collection file and its installation
 * over an earlier copy. The date functions get plain strings; the other tests work on files in a
 * temporary directory, where a collection is written from the template and then spoiled in one
 * respect. Both the check and the installation answer with an empty string for success and a
 * reason otherwise, so the tests compare that string and then look at the files left behind.
 */
#include "online/ReferenceDatabases.h"
#include "core/dao.h"
#include "store/Schema.h"
#include "testutil.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>

using namespace online;
namespace schema = sc::schema;

TEST(ReleaseDates, FrueherComparesYearMonthDayAsText)
{
    struct Case {
        const char* a;
        const char* b;
        bool earlier;
    };
    // The comparison is strict, so equal dates give false. 12-31-01 comes before 01-01-02 because
    // the year decides first; comparing the whole strings from the left would give the opposite
    // answer.
    const Case cases[] = {
        {"01-01-00", "03-15-02", true},  {"03-14-02", "03-15-02", true}, {"03-15-02", "03-15-02", false},
        {"03-16-02", "03-15-02", false}, {"12-31-01", "01-01-02", true}, {"02-01-02", "01-30-02", false},
        // Two-digit years compare as text: 99 is later than 00.
        {"01-01-00", "12-31-99", true},  {"12-31-99", "01-01-00", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Frueher(c.a, c.b), c.earlier) << c.a << " " << c.b;

    for (const char* good : {"01-01-00", "12-31-99"})
        EXPECT_TRUE(IsReleaseDate(good)) << good;
    // The shape has to match exactly: 1-1-00 lacks the leading zeros, 01-01-2000 runs on past the
    // two-digit year and 01-01-0 stops short of it.
    for (const char* bad : {"", "1-1-00", "01/01/00", "01-01-2000", "<html>x", "ab-cd-ef", "01-01-0"})
        EXPECT_FALSE(IsReleaseDate(bad)) << bad;

    const QString page = "<p>Upcoming: <!--UR-->03-15-02</p><p>All: <!--AR-->03-01-02</p>";
    // Two dates stand in the page, so a search that ignored its marker would return 03-15-02 for
    // both calls.
    EXPECT_EQ(ReleaseDateAfter(page, "<!--UR-->"), "03-15-02");
    EXPECT_EQ(ReleaseDateAfter(page, "<!--AR-->"), "03-01-02");
    EXPECT_EQ(ReleaseDateAfter("no markers", "<!--AR-->"), "");
}

class ReferenceFile : public TempHome {
protected:
    // A supplied reference collection: our layout, Data Status 2.
    QString makeReference(const QString& name, const QString& status = "2", const QString& version = "3.0")
    {
        // The defaults give a collection that passes; a test changes one argument to spoil just
        // that property. Both database objects are local, so they are gone before the caller opens
        // the file again.
        const QString p = path(name);
        schema::writeCollectionTemplate(p, schema::defaultEnginePassword());
        auto db = dao::Database::open(p, connect());
        auto data = db->openRecordset("Data");
        data->moveFirst();
        data->edit();
        data->setField("Status", status);
        data->setField("Version", version);
        data->update();
        return p;
    }
    static QString connect() { return schema::collectionConnect(schema::defaultEnginePassword()); }
};

TEST_F(ReferenceFile, OnlyAnIntactReferenceCollectionPasses)
{
    EXPECT_EQ(CheckReferenceDatabase(makeReference("ok.twdb"), connect()), "");
    EXPECT_EQ(CheckReferenceDatabase(makeReference("status4.twdb", "4"), connect()), "");

    struct Case {
        const char* what;
        QString file;
    };
    std::vector<Case> bad;
    bad.push_back({"own collection", makeReference("own.twdb", "1")});
    // Status stays at the accepted 2 here, which leaves the version as the reason for the refusal.
    bad.push_back({"old version", makeReference("v2.twdb", "2", "2.0")});

    const QString trigger = makeReference("trigger.twdb");
    dao::Database::open(trigger, connect())
        ->execute("CREATE TRIGGER t AFTER UPDATE ON DVD BEGIN DELETE FROM Tape; END");
    bad.push_back({"trigger", trigger});
    const QString view = makeReference("view.twdb");
    dao::Database::open(view, connect())->execute("CREATE VIEW v AS SELECT * FROM DVD");
    bad.push_back({"view", view});
    const QString field = makeReference("field.twdb");
    dao::Database::open(field, connect())->execute("ALTER TABLE DVD ADD COLUMN Extra TEXT");
    bad.push_back({"extra field", field});
    const QString noRow = makeReference("norow.twdb");
    dao::Database::open(noRow, connect())->execute("DELETE FROM Data");
    bad.push_back({"no Data row", noRow});

    const QString garbage = path("garbage.twdb");
    writeAll(garbage, "<html><body>Not Found</body></html>");
    bad.push_back({"html page", garbage});
    const QString truncated = path("truncated.twdb");
    // The start of a genuine collection is kept, so a file that merely begins correctly must still
    // be refused.
    writeAll(truncated, readAll(makeReference("whole.twdb")).left(3000));
    bad.push_back({"truncated", truncated});
    const QString other = path("other.twdb");
    {
        auto db = dao::Database::create(other, schema::collectionConnect("another password"));
        schema::createCollection(*db);
    }
    bad.push_back({"other engine password", other});

    // Any reason will do: the test does not fix the wording, and c.what tells which file was let
    // through.
    for (const Case& c : bad)
        EXPECT_NE(CheckReferenceDatabase(c.file, connect()), "") << c.what;
}

TEST_F(ReferenceFile, InstallKeepsExactlyOnePreviousCopy)
{
    const QString target = path("Upcoming DVD Releases.twdb");
    writeAll(path("first.part"), "first");
    EXPECT_EQ(InstallReferenceDatabase(path("first.part"), target), "");
    EXPECT_EQ(readAll(target), "first");
    EXPECT_FALSE(QFile::exists(target + ".bak"));
    EXPECT_FALSE(QFile::exists(path("first.part")));

    writeAll(path("second.part"), "second");
    EXPECT_EQ(InstallReferenceDatabase(path("second.part"), target), "");
    // At this point the target holds "second" and its .bak holds "first". The third installation
    // moves "second" to .bak in place of "first", so copies do not pile up.
    writeAll(path("third.part"), "third");
    EXPECT_EQ(InstallReferenceDatabase(path("third.part"), target), "");
    EXPECT_EQ(readAll(target), "third");
    EXPECT_EQ(readAll(target + ".bak"), "second");

    // A download that has gone missing leaves the collection in place.
    EXPECT_NE(InstallReferenceDatabase(path("gone.part"), target), "");
    EXPECT_EQ(readAll(target), "third");
    EXPECT_EQ(readAll(target + ".bak"), "second");
}

TEST_F(ReferenceFile, ADownloadThatCannotBeMovedLeavesTheOldFileUnderItsName)
{
    const QString target = path("All DVD Releases.twdb");
    writeAll(path("old.part"), "old");
    ASSERT_EQ(InstallReferenceDatabase(path("old.part"), target), "");
    writeAll(path("new.part"), "new");
    // The download lies on another file system: only its rename fails, the
    // way the system call does.
    QStringList renames;
    // The function sees each rename before it happens: 0 lets it go ahead, an error number makes
    // it fail with that error. Recording the pairs also gives the order of the steps.
    setInstallRenameFault([&](const QString& from, const QString& to) {
        renames << QFileInfo(from).fileName() + " > " + QFileInfo(to).fileName();
        return from == path("new.part") ? EXDEV : 0;
    });
    const QString why = InstallReferenceDatabase(path("new.part"), target);
    // The function holds a reference to the local renames, so it must not stay installed after
    // this test.
    setInstallRenameFault({});
    EXPECT_EQ(why, QString::fromStdString(std::make_error_code(std::errc::cross_device_link).message()));
    // The old file steps aside, the new one fails to take its place, and the old one is moved
    // back. That is why no .bak remains and the download is still there.
    EXPECT_EQ(renames, (QStringList{"All DVD Releases.twdb > All DVD Releases.twdb.bak",
                                    "new.part > All DVD Releases.twdb",
                                    "All DVD Releases.twdb.bak > All DVD Releases.twdb"}));
    EXPECT_EQ(readAll(target), "old");
    EXPECT_FALSE(QFile::exists(target + ".bak"));
    EXPECT_EQ(readAll(path("new.part")), "new");
}
