#include "testutil.h"

#include "DiskFull.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

using platform::AtomicFileWriter;

namespace {

QStringList entries(const QString& folder)
{
    QStringList l = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    l.sort();
    return l;
}

} // namespace

class AtomicWriterTest : public TempHome {
protected:
    void TearDown() override
    {
        platform::setAtomicWriteHook({});
        TempHome::TearDown();
    }
};

TEST_F(AtomicWriterTest, TheFileGetsItsNameOnlyWhenWholeAndReplacesTheOldOne)
{
    const QString target = path("out/export.txt");
    writeAll(target, "old");
    {
        AtomicFileWriter w(target);
        ASSERT_TRUE(w.open());
        ASSERT_TRUE(w.write("first "));
        ASSERT_TRUE(w.write(QByteArray("second")));
        EXPECT_EQ(readAll(target), "old");   // not yet
        QString error;
        ASSERT_TRUE(w.commit(&error)) << error.toStdString();
    }
    EXPECT_EQ(readAll(target), "first second");
    EXPECT_EQ(entries(path("out")), QStringList{"export.txt"});
    // The usual permissions, not the temporary file's private ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(int(QFileInfo(target).permissions() & (QFile::ReadGroup | QFile::ReadOther)) != 0,
              (mask & 044) != 044);
}

TEST_F(AtomicWriterTest, WithoutACommitOrWithARefusedOneNothingChanges)
{
    const QString target = path("out/export.txt");
    writeAll(target, "old");
    {
        AtomicFileWriter w(target);
        ASSERT_TRUE(w.open());
        w.write("never");
    }
    EXPECT_EQ(entries(path("out")), QStringList{"export.txt"});

    platform::setAtomicWriteHook([](const QString&) { return false; });
    {
        AtomicFileWriter w(target);
        ASSERT_TRUE(w.open());
        w.write("never");
        QString error;
        EXPECT_FALSE(w.commit(&error));
        EXPECT_EQ(error, "No space left on device");
    }
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(entries(path("out")), QStringList{"export.txt"});

    AtomicFileWriter missing(path("gone/x.txt"));
    QString error;
    EXPECT_FALSE(missing.open(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(missing.commit());
}

// A disk with 8 kB free: every writer of a whole file reports the failure,
// and the file of that name stays as it was (or is not created).
TEST_F(AtomicWriterTest, AFullDiskFailsTheWriteAndKeepsTheOldFile)
{
    const QByteArray old(15872, 'o');
    const QByteArray data(15872, 'n');
    const struct {
        const char* name;
        bool existing;
        std::function<bool(const QString&, QString*)> write;
    } writers[] = {
        {"writeFileAtomic", true,
         [&](const QString& p, QString* e) { return platform::writeFileAtomic(p, data, e); }},
        {"writeFileAtomic with permissions", true,
         [&](const QString& p, QString* e) {
             return platform::writeFileAtomic(p, data, e, QFile::ReadOwner | QFile::WriteOwner);
         }},
        {"writeNewFile", false,
         [&](const QString& p, QString* e) {
             return platform::writeNewFile(p, data, e) == platform::NewFileResult::Written;
         }},
        {"AtomicFileWriter in pieces", true,
         [&](const QString& p, QString* e) {
             AtomicFileWriter w(p);
             if (!w.open(e))
                 return false;
             for (int i = 0; i < 4; ++i)
                 if (!w.write(data.constData() + i * 3968, 3968)) {
                     // Nothing more goes after a failed piece, not even at commit.
                     EXPECT_FALSE(w.write("x"));
                     return w.commit(e);
                 }
             return w.commit(e);
         }},
    };
    for (const auto& c : writers) {
        SCOPED_TRACE(c.name);
        QDir(path("out")).removeRecursively();
        const QString target = path("out/Data02.kll");
        if (c.existing)
            writeAll(target, old);
        else
            QDir().mkpath(path("out"));
        QString error;
        bool ok;
        {
            DiskFull full(8192);
            ok = c.write(target, &error);
        }
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.isEmpty());
        if (c.existing)
            EXPECT_EQ(readAll(target), old);
        else
            EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(entries(path("out")), c.existing ? QStringList{"Data02.kll"} : QStringList{});
        // With room again the same write goes through whole.
        ASSERT_TRUE(c.write(target, &error)) << error.toStdString();
        EXPECT_EQ(readAll(target), data);
    }
}

TEST_F(AtomicWriterTest, AFailedWriteTakesTheEngineJournalAlong)
{
    const QString target = path("out/Films.mdb");
    QDir().mkpath(path("out"));
    QString temporary;
    {
        AtomicFileWriter w(target);
        ASSERT_TRUE(w.open());
        temporary = w.temporaryPath();
        // What an engine that could not roll back leaves beside its file.
        writeAll(temporary + "-journal", QByteArray(4096, 'j'));
    }
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_TRUE(entries(path("out")).isEmpty()) << entries(path("out")).join(' ').toStdString();
}

TEST_F(AtomicWriterTest, LeftoversOfAKilledRunGoButNothingInUseOrNotOurs)
{
    const QString dir = path("films");
    QDir().mkpath(dir);
    // A running copy writing an export right now, with its journal.
    AtomicFileWriter running(dir + "/Live.mdb");
    ASSERT_TRUE(running.open());
    const QString live = QFileInfo(running.temporaryPath()).fileName();
    writeAll(running.temporaryPath() + "-journal", "j");
    const QStringList left = {".Films.mdb.scenecase-Ab12Cd", ".Films.mdb.scenecase-Ab12Cd-journal",
                              ".scenecase-Zz99Yy", ".Old.twdb.scenecase-Qq11Ww-journal",
                              ".My Collection.twdb.scenecase-x0X0x0-wal"};
    const QStringList kept = {".bashrc.backup", "Films.mdb", ".Films.mdb.scenecase-toolong", "notes.scenecase-Ab12Cd",
                              ".Films.mdb.Ab12Cd", ".Films.mdb.scenecase-Ab12C"};
    for (const QString& name : left + kept)
        writeAll(dir + "/" + name, "x");

    EXPECT_EQ(platform::removeTemporaryLeftovers(dir), left.size());
    QStringList expected = kept;
    expected << live << live + "-journal";
    expected.sort();
    EXPECT_EQ(entries(dir), expected);
    // The running copy finishes as usual.
    ASSERT_TRUE(running.write("done"));
    ASSERT_TRUE(running.commit());
    QFile::remove(dir + "/" + live + "-journal");
    EXPECT_EQ(readAll(dir + "/Live.mdb"), "done");
    EXPECT_EQ(platform::removeTemporaryLeftovers(dir), 0);
    EXPECT_EQ(platform::removeTemporaryLeftovers(path("missing")), 0);
}
