// A killed export or import leaves its temporary database and the engine's
// journal in the folder it wrote to. The next export or import to that folder
// takes them away, and nothing else: not the files of a copy still writing,
// not files that only look alike.
#include "exchange_fixture.h"

#include "core/AtomicFile.h"
#include "formats/ExportCollection.h"
#include "formats/ImportText.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ex = sc::exchange;

namespace {

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs `work` in a child process and kills that (SIGKILL, as the system
// kills a program) once the folder holds the engine's journal of the file
// it writes to `target`, that is while the temporary database is half
// written. `work` calls `halfway` now and then (from its progress). False
// when the child ended before that.
bool killHalfWay(const QString& folder, const QString& target,
                 const std::function<void(const std::function<void()>& halfway)>& work)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::close(pipeFds[0]);
        const auto halfway = [&] {
            if (QDir(folder).entryList({"." + target + ".scenecase-*-journal"}, QDir::Files | QDir::Hidden).isEmpty())
                return;
            const char c = 'k';
            if (::write(pipeFds[1], &c, 1) == 1)
                for (;;)
                    ::pause();
            ::_exit(2);
        };
        try {
            work(halfway);
        } catch (...) {
        }
        ::_exit(3);   // the work ended without being killed
    }
    ::close(pipeFds[1]);
    pollfd ready{pipeFds[0], POLLIN, 0};
    char c = 0;
    const bool reached = ::poll(&ready, 1, 60000) == 1 && ::read(pipeFds[0], &c, 1) == 1;
    ::close(pipeFds[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return reached && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class KilledRunTest : public ExchangeCollection {
protected:
    void SetUp() override
    {
        ExchangeCollection::SetUp();
        connect = sc::schema::collectionConnect(sc::schema::defaultEnginePassword());
        folder = root() + "/out";
        QDir().mkpath(folder);
        // Enough titles that the copy reports progress before it ends.
        dao::Transaction tx(*db);
        for (int i = 1; i <= 3000; ++i)
            add(*tape, i, {{"Title", QStringLiteral("Film %1").arg(i)}, {"Year", "1999"}});
        tx.commit();
        QByteArray text;
        for (int i = 1; i <= 3000; ++i)
            text += "Film " + QByteArray::number(i) + ";1999\r\n";
        textFile = root() + "/films.txt";
        writeAll(textFile, text);
    }

    ex::TextImportRequest importRequest() const
    {
        ex::TextImportRequest r;
        r.textFile = textFile;
        r.medium = QLatin1Char('T');
        r.separator = ";";
        r.properties = {"Title", "Year"};
        r.pictureFolder = root() + "/Pictures";
        return r;
    }

    // The three ways of writing into the folder, run with a collection of
    // their own (a child must not share its parent's connection).
    enum class Run { DatabaseExport, TextExport, TextImport };
    void run(Run how, const QString& target, const std::function<void()>& halfway = {})
    {
        auto source = dao::Database::open(path, connect);
        auto t = source->openRecordset("Tape");
        auto l = source->openRecordset("LD");
        auto d = source->openRecordset("DVD");
        const auto progress = [&](qint64) {
            if (halfway)
                halfway();
        };
        switch (how) {
        case Run::DatabaseExport:
            ex::ExportDatabase(*t, *l, *d, shareDir() + "data07.kll", target, {}, progress);
            break;
        case Run::TextExport:
            ex::ExportText(t.get(), {"Title", "Year"}, {}, target, progress);
            break;
        case Run::TextImport: {
            ex::TextImportProgress p;
            p.step = progress;
            ex::ImportTextFile(importRequest(), shareDir() + "data06.kll", connect, target, p);
            break;
        }
        }
    }

    QString connect, folder, textFile;
};

TEST_F(KilledRunTest, TheNextExportOrImportToTheFolderRemovesWhatAKilledOneLeft)
{
    // The collection is read by each run on its own connection.
    tape.reset();
    ld.reset();
    dvd.reset();
    db.reset();
    const struct {
        const char* name;
        Run killed;
        QString killedTarget;
        Run next;
        QString nextTarget;
    } cases[] = {
        {"database export killed, text export next", Run::DatabaseExport, "My Films.mdb", Run::TextExport,
         "Tapes.txt"},
        {"text import killed, database export next", Run::TextImport, "Imported.twdb", Run::DatabaseExport,
         "My Films.mdb"},
        {"database export killed, text import next", Run::DatabaseExport, "My Films.mdb", Run::TextImport,
         "Imported.twdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // Files that are not a killed run's: a finished export, names that
        // only look alike, and a copy writing an export right now.
        const QStringList unrelated = {"Earlier.mdb", ".Earlier.mdb.backup", "notes.scenecase-Ab12Cd",
                                       ".Earlier.mdb.scenecase-toolong"};
        for (const QString& name : unrelated)
            writeAll(folder + "/" + name, "keep");
        platform::AtomicFileWriter running(folder + "/Live.mdb");
        ASSERT_TRUE(running.open());
        const QString live = QFileInfo(running.temporaryPath()).fileName();
        writeAll(running.temporaryPath() + "-journal", "j");

        ASSERT_TRUE(killHalfWay(folder, c.killedTarget, [&](const std::function<void()>& halfway) {
            run(c.killed, folder + "/" + c.killedTarget, halfway);
        }));
        QStringList left = folderEntries(folder);
        for (const QString& name : unrelated + QStringList{live, live + "-journal"})
            left.removeOne(name);
        // The half-written database and its journal, and no finished file.
        ASSERT_EQ(left.size(), 2) << left.join(" | ").toStdString();
        EXPECT_TRUE(left[0].startsWith("." + c.killedTarget + ".scenecase-")) << left[0].toStdString();
        EXPECT_EQ(left[1], left[0] + "-journal");
        EXPECT_GT(QFileInfo(folder + "/" + left[0]).size(), 0);

        run(c.next, folder + "/" + c.nextTarget);
        QStringList expected = unrelated + QStringList{live, live + "-journal", c.nextTarget};
        expected.sort();
        EXPECT_EQ(folderEntries(folder), expected);

        // The running copy finishes as usual.
        ASSERT_TRUE(running.write("done"));
        ASSERT_TRUE(running.commit());
        EXPECT_EQ(readAll(folder + "/Live.mdb"), "done");
    }
}

} // namespace
