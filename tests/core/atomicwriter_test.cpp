#include "testutil.h"

#include "DiskFull.h"
#include "KillHalfWay.h"
#include "LookAlikes.h"
#include "WriteFault.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::AtomicFileWriter;

namespace {

QStringList entries(const QString& folder)
{
    QStringList l = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    l.sort();
    return l;
}

} // namespace

class AtomicWriterTest : public TempHome {
protected:
    void TearDown() override
    {
        platform::setAtomicWriteHook({});
        platform::setSyncHook({});
        TempHome::TearDown();
    }
};

namespace {

mode_t modeOf(const QString& file)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode : 0;
}

// The writers of a whole file that replace one of that name.
struct Replacer {
    const char* name;
    std::function<bool(const QString& path, const QByteArray& data, QString* error)> write;
};

const Replacer kReplacers[] = {
    {"writeFileAtomic",
     [](const QString& p, const QByteArray& d, QString* e) { return platform::writeFileAtomic(p, d, e); }},
    {"AtomicFileWriter",
     [](const QString& p, const QByteArray& d, QString* e) {
         AtomicFileWriter w(p);
         return w.open(e) && w.write(d) && w.commit(e);
     }},
};

} // namespace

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

// What killed writers left goes at the next sweep, wherever they wrote and
// whatever the files are called; nothing else does, however much its name
// looks like ours, and a writer that is still running keeps its files.
TEST_F(AtomicWriterTest, TheSweepRemovesWhatKilledWritersLeftAndNothingElse)
{
    const QString dir = path("films"), other = path("elsewhere");
    QDir().mkpath(dir);
    QDir().mkpath(other);
    const LookAlikes lookAlikes(dir);
    ASSERT_EQ(lookAlikes.changes(), "");
    // A writer still at work, with an engine journal beside its file.
    AtomicFileWriter running(dir + "/Live.mdb");
    ASSERT_TRUE(running.open());
    const QString live = QFileInfo(running.temporaryPath()).fileName();
    writeAll(running.temporaryPath() + "-journal", "j");

    // Killed: an export half-way through filling its database (the engine's
    // journal beside it), and a new file killed while its data was synced.
    ASSERT_TRUE(killDatabaseWriteHalfWay(dir + "/Films.mdb"));
    ASSERT_TRUE(killNewFileHalfWay(other + "/Alien.twt"));
    QStringList leftInDir = entries(dir), leftInOther = entries(other);
    for (const QString& name : lookAlikes.names() + QStringList{live, live + "-journal"})
        leftInDir.removeOne(name);
    ASSERT_EQ(leftInDir.size(), 2) << leftInDir.join(" | ").toStdString();
    EXPECT_TRUE(leftInDir[0].startsWith(".Films.mdb.scenecase-")) << leftInDir[0].toStdString();
    EXPECT_EQ(leftInDir[1], leftInDir[0] + "-journal");
    ASSERT_EQ(leftInOther.size(), 1);
    EXPECT_TRUE(leftInOther[0].startsWith(".scenecase-")) << leftInOther[0].toStdString();

    EXPECT_EQ(platform::removeTemporaryLeftovers(), 3);
    QStringList expected = lookAlikes.names();
    expected << live << live + "-journal";
    expected.sort();
    EXPECT_EQ(entries(dir), expected);
    EXPECT_EQ(entries(other), QStringList());
    EXPECT_EQ(lookAlikes.changes(), "");

    // The running writer finishes as usual, and what is left of it is
    // nothing a sweep takes.
    ASSERT_TRUE(running.write("done"));
    ASSERT_TRUE(running.commit());
    EXPECT_EQ(readAll(dir + "/Live.mdb"), "done");
    EXPECT_EQ(platform::removeTemporaryLeftovers(), 0);
    EXPECT_TRUE(QFileInfo::exists(dir + "/" + live + "-journal"));
    EXPECT_EQ(entries(platform::writeRecordFolder()), QStringList());
}

// A file that replaced a killed writer's temporary file under its name, or
// the finished file a killed run had already renamed into place, is not the
// file the record names: it stays.
TEST_F(AtomicWriterTest, TheSweepTakesOnlyTheVeryFileAKilledWriterMade)
{
    const QString dir = path("films");
    QDir().mkpath(dir);
    QString temporary;
    ASSERT_TRUE(killHalfWay([&](const std::function<void()>& halfway) {
        AtomicFileWriter w(dir + "/Films.mdb");
        if (w.open() && w.write("half"))
            halfway();
    }));
    const QStringList left = entries(dir);
    ASSERT_EQ(left.size(), 1);
    // Replaced by someone else's file of that name (made while the other
    // still exists, so it cannot be given the same inode).
    writeAll(dir + "/theirs", "someone else's");
    ASSERT_EQ(std::rename(QFile::encodeName(dir + "/theirs").constData(), QFile::encodeName(dir + "/" + left[0]).constData()), 0);
    // Killed after its rename: the finished file stays.
    ASSERT_TRUE(killHalfWay([&](const std::function<void()>& halfway) {
        platform::WriteRecord run;
        AtomicFileWriter w(dir + "/Done.mdb", &run);
        if (w.open() && w.write("whole") && w.commit())
            halfway();
    }));
    EXPECT_EQ(platform::removeTemporaryLeftovers(), 0);
    EXPECT_EQ(readAll(dir + "/" + left[0]), "someone else's");
    EXPECT_EQ(readAll(dir + "/Done.mdb"), "whole");
    EXPECT_EQ(entries(platform::writeRecordFolder()), QStringList());
}

// Files a run gives their names stand or fall with it: a killed run's go at
// the next sweep, a completed run's stay; a failed run takes back its own
// and only while they are still its own.
TEST_F(AtomicWriterTest, NewFilesOfARunStandOrFallWithIt)
{
    const QString dir = path("pictures");
    QDir().mkpath(dir);
    for (const bool completes : {false, true}) {
        SCOPED_TRACE(completes ? "run completed, then killed" : "run killed before it completed");
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        writeAll(dir + "/before.png", "there before");
        ASSERT_TRUE(killHalfWay([&](const std::function<void()>& halfway) {
            platform::WriteRecord run;
            AtomicFileWriter collection(path("Imported.twdb"), &run);
            if (!collection.open() || !collection.write("titles"))
                return;
            for (const char* name : {"a.png", "b.png"})
                if (platform::writeNewFile(dir + "/" + name, name, nullptr, &run) != platform::NewFileResult::Written)
                    return;
            if (completes && !collection.commit())
                return;
            halfway();
        }));
        EXPECT_EQ(entries(dir), QStringList({"a.png", "b.png", "before.png"}));
        platform::removeTemporaryLeftovers();
        EXPECT_EQ(entries(dir), completes ? QStringList({"a.png", "b.png", "before.png"}) : QStringList{"before.png"});
        EXPECT_EQ(QFileInfo::exists(path("Imported.twdb")), completes);
        EXPECT_EQ(readAll(dir + "/before.png"), "there before");
    }

    // Taken back by the run itself: a file that is no longer the one it
    // wrote stays.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    platform::WriteRecord run;
    ASSERT_EQ(platform::writeNewFile(dir + "/a.png", "a", nullptr, &run), platform::NewFileResult::Written);
    ASSERT_EQ(platform::writeNewFile(dir + "/b.png", "b", nullptr, &run), platform::NewFileResult::Written);
    writeAll(dir + "/theirs", "someone else's");
    ASSERT_EQ(std::rename(QFile::encodeName(dir + "/theirs").constData(), QFile::encodeName(dir + "/b.png").constData()), 0);
    EXPECT_EQ(run.takeBack(), QStringList{dir + "/a.png"});
    EXPECT_EQ(entries(dir), QStringList{"b.png"});
}

// A folder where the file should go: the name cannot be given, and the
// write says so instead of reporting the file written.
TEST_F(AtomicWriterTest, AFolderInTheFilesPlaceFailsTheWriteAndStays)
{
    for (const Replacer& r : kReplacers) {
        SCOPED_TRACE(r.name);
        QDir(path("out")).removeRecursively();
        const QString target = path("out/Settings.ini");
        writeAll(target + "/inside.txt", "kept");
        QString error;
        EXPECT_FALSE(r.write(target, "new", &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(QFileInfo(target).isDir());
        EXPECT_EQ(readAll(target + "/inside.txt"), "kept");
        EXPECT_EQ(entries(path("out")), QStringList{"Settings.ini"});
    }
}

// A file saved back through a link: the file the link names gets the data
// and keeps its permissions; the link stays a link, naming the same file.
TEST_F(AtomicWriterTest, AFileSavedBackThroughALinkIsWrittenWhereTheLinkPoints)
{
    const struct {
        const char* name;
        QString linkTo;   // what the link holds
        QString real;     // the file it names
    } cases[] = {
        {"relative link", "real/Settings.ini", path("home/real/Settings.ini")},
        {"absolute link into another folder", path("elsewhere/Settings.ini"), path("elsewhere/Settings.ini")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path("home")).removeRecursively();
        QDir(path("elsewhere")).removeRecursively();
        QDir().mkpath(path("home"));
        writeAll(c.real, "old");
        ASSERT_TRUE(QFile::setPermissions(c.real, QFile::ReadOwner | QFile::WriteOwner));
        const QString link = path("home/Settings.ini");
        ASSERT_EQ(::symlink(QFile::encodeName(c.linkTo).constData(), QFile::encodeName(link).constData()), 0);

        QString error;
        ASSERT_TRUE(platform::writeFileAtomic(link, "new", &error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFile::symLinkTarget(link), QFileInfo(c.real).absoluteFilePath());
        EXPECT_EQ(readAll(c.real), "new");
        EXPECT_EQ(modeOf(c.real) & 07777, mode_t(0600));
        // Nothing left beside either of them.
        EXPECT_EQ(entries(QFileInfo(c.real).absolutePath()), QStringList{"Settings.ini"});
    }
}

// A file saved back keeps the permissions it had; permissions given by the
// caller are the new file's.
TEST_F(AtomicWriterTest, AFileSavedBackKeepsItsPermissions)
{
    const QString target = path("home/Passwords.ini");
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0400), mode_t(0755)}) {
        SCOPED_TRACE(QString::number(mode, 8).toStdString());
        QFile::remove(target);
        writeAll(target, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), mode), 0);
        QString error;
        ASSERT_TRUE(platform::writeFileAtomic(target, "new", &error)) << error.toStdString();
        EXPECT_EQ(readAll(target), "new");
        EXPECT_EQ(modeOf(target) & 07777, mode);
    }
    ASSERT_TRUE(platform::writeFileAtomic(target, "given", nullptr, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    EXPECT_EQ(modeOf(target) & 07777, mode_t(0640));
}

// A file of the name that appears while a new file is written (another
// program, another copy of this one) is never replaced: the write says the
// name is taken and leaves nothing of its own.
TEST_F(AtomicWriterTest, ANewFileNeverReplacesOneThatAppearedMeanwhile)
{
    const QString target = path("out/Alien.twd");
    QDir().mkpath(path("out"));
    platform::setAtomicWriteHook([&](const QString& p) {
        EXPECT_EQ(p, target);
        writeAll(target, "theirs");
        return true;
    });
    QString error;
    EXPECT_EQ(platform::writeNewFile(target, "ours", &error), platform::NewFileResult::Exists);
    EXPECT_EQ(readAll(target), "theirs");
    EXPECT_EQ(entries(path("out")), QStringList{"Alien.twd"});
}

// Every writer syncs the data before the file takes its name (the old file
// is still there then) and the folder after; a sync the device fails fails
// the write and keeps the old file.
TEST_F(AtomicWriterTest, EveryWriteSyncsTheDataBeforeTheNameAndTheFolderAfter)
{
    struct Writer {
        const char* name;
        bool existing;
        std::function<bool(const QString&, QString*)> write;
    };
    std::vector<Writer> writers = {
        {"writeNewFile", false,
         [](const QString& p, QString* e) { return platform::writeNewFile(p, "new", e) == platform::NewFileResult::Written; }},
    };
    for (const Replacer& r : kReplacers)
        writers.push_back({r.name, true, [&r](const QString& p, QString* e) { return r.write(p, "new", e); }});
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        QDir(path("out")).removeRecursively();
        QDir().mkpath(path("out"));
        const QString target = path("out/Data02.kll");
        const QByteArray before = w.existing ? QByteArray("old") : QByteArray("(none)");
        if (w.existing)
            writeAll(target, "old");
        // What the file of that name held at each sync.
        QStringList syncs;
        platform::setSyncHook([&](const QString& p, bool folder) {
            EXPECT_EQ(p, target);
            syncs << QString(folder ? "folder:" : "data:") +
                         (QFileInfo::exists(target) ? QString(readAll(target)) : QString("(none)"));
            return 0;
        });
        QString error;
        ASSERT_TRUE(w.write(target, &error)) << error.toStdString();
        EXPECT_EQ(syncs, (QStringList{"data:" + before, "folder:new"}));

        // The device loses the data: the write fails, the old file stays.
        writeAll(target, "old");
        if (!w.existing)
            QFile::remove(target);
        platform::setSyncHook([](const QString&, bool folder) { return folder ? 0 : EIO; });
        EXPECT_FALSE(w.write(target, &error));
        EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EIO)));
        EXPECT_EQ(w.existing ? readAll(target) : QByteArray("(none)"), before);
        EXPECT_EQ(entries(path("out")), w.existing ? QStringList{"Data02.kll"} : QStringList{});
        platform::setSyncHook({});
    }
}

// A run whose claim no other writer can see (its record could not be made,
// or a line of it is not whole) makes its files all the same, and a failure
// takes none of them back: another writer may have taken one for its own.
TEST_F(AtomicWriterTest, ARunWhoseRecordFailedTakesNothingBack)
{
    const QString dir = path("pictures");
    const QString programFolder = qEnvironmentVariable("SCENECASE_HOME");
    // The size of the run's record once it holds what is written so far.
    auto recordSize = [] {
        const QStringList records = entries(platform::writeRecordFolder());
        return records.size() == 1 ? QFileInfo(platform::writeRecordFolder() + records[0]).size() : qint64(-1);
    };
    const struct {
        const char* name;
        // Put in before the first file; the second is what the claim misses.
        std::function<std::shared_ptr<void>()> beforeFirst, beforeSecond;
    } cases[] = {
        {"program folder is a file",
         [&] {
             writeAll(path("not a folder"), "x");
             qputenv("SCENECASE_HOME", QFile::encodeName(path("not a folder")));
             return std::shared_ptr<void>(nullptr, [&](void*) { qputenv("SCENECASE_HOME", QFile::encodeName(programFolder)); });
         },
         {}},
        {"record cannot be made",
         [] {
             return std::make_shared<WriteFault>([](const QString& p) {
                 return p.startsWith(platform::writeRecordFolder()) ? WriteFault::noPermission() : WriteFault::none();
             });
         },
         {}},
        {"disk full at the record's first line",
         [] {
             return std::make_shared<WriteFault>([](const QString& p) {
                 return p.startsWith(platform::writeRecordFolder()) ? WriteFault::fullAfter(5) : WriteFault::none();
             });
         },
         {}},
        {"a line cut short by the system (file size limit)", {},
         [&] {
             // Room for a few bytes of the next line: the kernel writes them
             // and refuses the rest.
             return std::make_shared<DiskFull>(rlim_t(recordSize() + 8));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        platform::WriteRecord run;
        {
            const auto first = c.beforeFirst ? c.beforeFirst() : nullptr;
            ASSERT_EQ(platform::writeNewFile(dir + "/a.png", "a", nullptr, &run), platform::NewFileResult::Written);
            const auto second = c.beforeSecond ? c.beforeSecond() : nullptr;
            ASSERT_EQ(platform::writeNewFile(dir + "/b.png", "b", nullptr, &run), platform::NewFileResult::Written);
            // Another writer sees no claim on the second file.
            platform::WriteRecord other;
            EXPECT_FALSE(other.namedElsewhere(dir + "/b.png"));
        }
        EXPECT_EQ(run.takeBack(), QStringList());
        EXPECT_EQ(entries(dir), QStringList({"a.png", "b.png"}));
        EXPECT_EQ(readAll(dir + "/b.png"), "b");
    }
}

// A sweep that gets the lock of a record whose writer unnamed it just
// before letting it go (done, its files kept or taken back) leaves it: the
// files it names may be someone else's by then.
TEST_F(AtomicWriterTest, TheSweepLeavesARecordItsWriterUnnamedMeanwhile)
{
    const QString dir = path("pictures");
    QDir().mkpath(dir);
    platform::WriteRecord writer;
    ASSERT_EQ(platform::writeNewFile(dir + "/a.png", "a", nullptr, &writer), platform::NewFileResult::Written);
    int opened = 0;
    // The writer lets its record go between the sweep's open and its lock.
    platform::setSweepHook([&](const QString&) {
        ++opened;
        writer.clear();
    });
    const int removed = platform::removeTemporaryLeftovers();
    platform::setSweepHook({});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(readAll(dir + "/a.png"), "a");
    EXPECT_EQ(entries(platform::writeRecordFolder()), QStringList());
}

// A record its writer cannot lock would look like a dead writer's to every
// sweep: the writer goes on without it, a sweep finds nothing to take, and a
// failure takes nothing back, as no other writer could see the claim.
TEST_F(AtomicWriterTest, AWriterThatCannotLockItsRecordKeepsNone)
{
    const QString dir = path("pictures");
    QDir().mkpath(dir);
    int asked = 0;
    platform::setRecordLockHook([&](const QString&) { return ++asked, ENOLCK; });
    platform::WriteRecord run;
    const platform::NewFileResult made = platform::writeNewFile(dir + "/a.png", "a", nullptr, &run);
    platform::setRecordLockHook({});
    ASSERT_EQ(made, platform::NewFileResult::Written);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(entries(platform::writeRecordFolder()), QStringList());
    EXPECT_EQ(platform::removeTemporaryLeftovers(), 0);
    EXPECT_FALSE(platform::WriteRecord().namedElsewhere(dir + "/a.png"));
    EXPECT_EQ(run.takeBack(), QStringList());
    EXPECT_EQ(readAll(dir + "/a.png"), "a");
}

// On a file system without links a new file's name is made anew after its
// data had been claimed under it; killed between making that name and
// saying which file it is, the run leaves an empty file that the sweep
// takes, while a file made before the plan stays.
TEST_F(AtomicWriterTest, TheSweepTakesAnEmptyFileMadeAnewUnderANameClaimedBefore)
{
    const QString dir = path("pictures");
    QDir().mkpath(dir);
    const QString target = dir + "/a.png", other = dir + "/b.png";
    ASSERT_TRUE(killHalfWay([&](const std::function<void()>& halfway) {
        platform::WriteRecord run;
        // The data first, in a file of its own claimed under the name.
        const QByteArray data = QFile::encodeName(dir + "/.data");
        const int first = ::open(data.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (first < 0)
            return;
        run.madeFile(target, first);
        ::close(first);
        ::unlink(data.constData());
        // An empty file the run never planned.
        writeAll(other, "");
        run.planned(target);
        if (::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666) < 0)
            return;
        halfway();
    }));
    ASSERT_EQ(entries(dir), QStringList({"a.png", "b.png"}));
    EXPECT_EQ(platform::removeTemporaryLeftovers(), 1);
    EXPECT_EQ(entries(dir), QStringList{"b.png"});
    EXPECT_EQ(entries(platform::writeRecordFolder()), QStringList());
}
