// A killed export or import leaves its temporary database and the engine's
// journal in the folder it wrote to, and an import the pictures it copied.
// The next export or import takes them away, and nothing else: not the
// files of a copy still writing, not files that only look alike.
#include "exchange_fixture.h"

#include "KillHalfWay.h"
#include "LookAlikes.h"

#include "core/AtomicFile.h"
#include "formats/ExportCollection.h"
#include "formats/ImportText.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace ex = sc::exchange;

namespace {

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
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
        // Every fiftieth line names a picture of its own.
        QByteArray text;
        QDir().mkpath(root() + "/covers");
        for (int i = 1; i <= 3000; ++i) {
            text += "Film " + QByteArray::number(i) + ";1999;";
            if (i % 50 == 0) {
                QImage cover(4, 4, QImage::Format_RGB32);
                cover.fill(qRgb(i % 256, i / 256, 7));
                cover.save(root() + QStringLiteral("/covers/%1.png").arg(i), "PNG");
                text += "covers/" + QByteArray::number(i) + ".png";
            }
            text += "\r\n";
        }
        textFile = root() + "/films.txt";
        writeAll(textFile, text);
    }

    // The collection is read by each run on its own connection.
    void closeCollection()
    {
        tape.reset();
        ld.reset();
        dvd.reset();
        db.reset();
    }

    ex::TextImportRequest importRequest() const
    {
        ex::TextImportRequest r;
        r.textFile = textFile;
        r.medium = QLatin1Char('T');
        r.separator = ";";
        r.properties = {"Title", "Year", "Picture"};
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

TEST_F(KilledRunTest, TheNextExportOrImportRemovesWhatAKilledOneLeft)
{
    closeCollection();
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
    const QString pictures = importRequest().pictureFolder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir(pictures).removeRecursively();
        QDir().mkpath(folder);
        writeAll(pictures + "/before.png", "there before");
        // Files that are not a killed run's: a finished export, names that
        // only look alike, and a copy writing an export right now.
        writeAll(folder + "/Earlier.mdb", "keep");
        const LookAlikes lookAlikes(folder);
        platform::AtomicFileWriter running(folder + "/Live.mdb");
        ASSERT_TRUE(running.open());
        const QString live = QFileInfo(running.temporaryPath()).fileName();
        writeAll(running.temporaryPath() + "-journal", "j");
        const QStringList unrelated = lookAlikes.names() + QStringList{"Earlier.mdb", live, live + "-journal"};

        // Killed while its database is half written (the engine's journal is
        // there) and, for an import, after it copied ten pictures.
        const auto halfWritten = [&] {
            return !QDir(folder).entryList({"." + c.killedTarget + ".scenecase-*-journal"}, QDir::Files | QDir::Hidden)
                        .isEmpty() &&
                   (c.killed != Run::TextImport || QDir(pictures).entryList(QDir::Files).size() > 10);
        };
        ASSERT_TRUE(killHalfWay([&](const std::function<void()>& halfway) {
            run(c.killed, folder + "/" + c.killedTarget, halfway);
        }, halfWritten));
        QStringList left = folderEntries(folder);
        for (const QString& name : unrelated)
            left.removeOne(name);
        // The half-written database and its journal, and no finished file.
        ASSERT_EQ(left.size(), 2) << left.join(" | ").toStdString();
        EXPECT_TRUE(left[0].startsWith("." + c.killedTarget + ".scenecase-")) << left[0].toStdString();
        EXPECT_EQ(left[1], left[0] + "-journal");
        EXPECT_GT(QFileInfo(folder + "/" + left[0]).size(), 0);

        run(c.next, folder + "/" + c.nextTarget);
        QStringList expected = unrelated + QStringList{c.nextTarget};
        expected.sort();
        EXPECT_EQ(folderEntries(folder), expected);
        EXPECT_EQ(lookAlikes.changes(), "");
        // The killed import's pictures are gone; a finished import's stay.
        const qsizetype copied = c.next == Run::TextImport ? 60 : 0;
        EXPECT_EQ(QDir(pictures).entryList(QDir::Files).size(), copied + 1);
        EXPECT_EQ(readAll(pictures + "/before.png"), "there before");

        // The running copy finishes as usual.
        ASSERT_TRUE(running.write("done"));
        ASSERT_TRUE(running.commit());
        EXPECT_EQ(readAll(folder + "/Live.mdb"), "done");
    }
}

// Whether a killed import completed is judged by its collection: the very
// file it wrote under the name, not any file of that name. Its pictures go
// at the next sweep unless that file had its name.
TEST_F(KilledRunTest, AKilledImportKeepsItsPicturesOnlyOnceItsCollectionHasItsName)
{
    closeCollection();
    const QString pictures = importRequest().pictureFolder;
    const QString target = folder + "/Imported.twdb";
    const QByteArray earlier = "an earlier collection of that name";
    const struct {
        const char* name;
        bool targetExists;
        bool atLastStep;   // killed after the collection got its name
    } cases[] = {
        {"killed mid-way, a collection of that name there", true, false},
        {"killed at the last step", false, true},
        {"killed at the last step, over a collection of that name", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir(pictures).removeRecursively();
        QDir().mkpath(folder);
        writeAll(pictures + "/before.png", "there before");
        if (c.targetExists)
            writeAll(target, earlier);
        const auto killedWhen = [&] {
            if (c.atLastStep)
                return QFile::exists(target) && readAll(target) != earlier;
            return QDir(pictures).entryList(QDir::Files).size() > 10;
        };
        ASSERT_TRUE(killHalfWay([&](const std::function<void()>& halfway) { run(Run::TextImport, target, halfway); },
                                killedWhen));
        const QStringList copied = QDir(pictures).entryList(QDir::Files);
        ASSERT_GT(copied.size(), 10);

        platform::removeTemporaryLeftovers();
        if (c.atLastStep) {
            // Every title's picture is there.
            EXPECT_EQ(QDir(pictures).entryList(QDir::Files), copied);
            EXPECT_EQ(copied.size(), 61);
            auto imported = dao::Database::open(target, connect);
            auto titles = imported->openRecordset("Tape");
            EXPECT_EQ(titles->recordCount(), 3000);
            int named = 0;
            for (titles->moveFirst(); !titles->eof(); titles->moveNext())
                if (!titles->field("Picture").isEmpty()) {
                    ++named;
                    EXPECT_FALSE(QImage(pictures + "/" + titles->field("Picture")).isNull())
                        << titles->field("Picture").toStdString();
                }
            EXPECT_EQ(named, 60);
        } else {
            EXPECT_EQ(QDir(pictures).entryList(QDir::Files), QStringList{"before.png"});
            EXPECT_EQ(readAll(target), earlier);
        }
        EXPECT_EQ(readAll(pictures + "/before.png"), "there before");
        EXPECT_EQ(folderEntries(folder), QStringList{"Imported.twdb"});
        EXPECT_EQ(folderEntries(platform::writeRecordFolder()), QStringList());
    }
}

// A picture folder on a file system that can neither rename without
// replacing nor give a file a second name (a FAT memory stick): a killed
// import's pictures go at the next sweep there too, and an import that runs
// whole keeps them.
TEST_F(KilledRunTest, OnAFileSystemWithoutLinksAKilledImportLeavesNoPictures)
{
    closeCollection();
    const QString pictures = importRequest().pictureFolder;
    const QString target = folder + "/Imported.twdb";
    int asked = 0;
    // Such a file system gives every new file a number of its own, where this
    // one would give the new file the number of the temporary file it has
    // just removed: the temporary files are held open until the end.
    std::vector<int> held;
    platform::setLinklessFileSystemHook([&](const QString& p) {
        ++asked;
        if (!p.startsWith(pictures + "/"))
            return false;
        for (const QString& name : QDir(pictures).entryList({".scenecase-*"}, QDir::Files | QDir::Hidden))
            if (const int fd = ::open(QFile::encodeName(pictures + "/" + name).constData(), O_RDONLY | O_CLOEXEC); fd >= 0)
                held.push_back(fd);
        return true;
    });
    writeAll(pictures + "/before.png", "there before");
    ASSERT_TRUE(killHalfWay([&](const std::function<void()>& halfway) { run(Run::TextImport, target, halfway); },
                            [&] { return QDir(pictures).entryList(QDir::Files).size() > 10; }));
    // Under their own names, none half written.
    const QStringList copied = QDir(pictures).entryList(QDir::Files | QDir::Hidden);
    ASSERT_GT(copied.size(), 10);
    for (const QString& name : copied)
        EXPECT_FALSE(name.startsWith(".")) << name.toStdString();
    platform::removeTemporaryLeftovers();
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files | QDir::Hidden), QStringList{"before.png"});
    EXPECT_EQ(folderEntries(folder), QStringList());

    run(Run::TextImport, target);
    platform::setLinklessFileSystemHook({});
    for (const int fd : held)
        ::close(fd);
    EXPECT_GE(asked, 60);
    EXPECT_GE(held.size(), size_t(60));
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files | QDir::Hidden).size(), 61);
    EXPECT_EQ(readAll(pictures + "/before.png"), "there before");
    auto imported = dao::Database::open(target, connect);
    auto titles = imported->openRecordset("Tape");
    int shown = 0;
    for (titles->moveFirst(); !titles->eof(); titles->moveNext())
        if (!titles->field("Picture").isEmpty() && !QImage(pictures + "/" + titles->field("Picture")).isNull())
            ++shown;
    EXPECT_EQ(shown, 60);
    EXPECT_EQ(folderEntries(platform::writeRecordFolder()), QStringList());
}

} // namespace
