/*
 * Moves single titles between an open collection and files on disk. The fixture gives a Module one
 * database with its three recordsets open; tests add rows, export them by a key of letter and ID,
 * and import files by path. Results are read from the tables, from CurrentID, from the rows
 * reported to the hooks and from the files in the output folder. The choice of a new ID is also
 * tested alone, on plain lists of IDs.
 */
#include "testutil.h"

#include "formats/TitleFile.h"
#include "formats/TitleFiles.h"
#include "core/AtomicFile.h"
#include "core/ErrorTrap.h"
#include "core/dao.h"
#include "store/MainWindowHooks.h"
#include "store/Module.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Notes each title reported as added by letter and ID, such as "D3", the same form as the keys
// ExportTitle takes.
struct AddedRows : sc::MainWindowHooks {
    QStringList rows;
    void addTitle(const QString& letter, long long id) override { rows << letter + QString::number(id); }
};

} // namespace

// An open collection made in the test, and a folder for title files.
class TitleFilesTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m = std::make_unique<sc::Module>();
        m->AppDir = appDir();
        // The Module gets a plain pointer to a member of the fixture, so TearDown destroys the
        // Module while hooks still exists.
        m->Main = &hooks;
        m->CurrentDatabasePath = appDir() + "Own.twdb";
        db = dao::Database::create(m->CurrentDatabasePath, sc::schema::collectionConnect(m->Settings));
        sc::schema::createCollection(*db);
        m->CollectionDatabase = db;
        // table() hands out these same recordsets, so a test and the Module share one cursor per
        // table, and a test looks its row up again after an import.
        m->TapeRecordset = db->openRecordset("Tape");
        m->LDRecordset = db->openRecordset("LD");
        m->DVDRecordset = db->openRecordset("DVD");
        folder = path("out");
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        // The hook is not held by the fixture, so one left behind by a test that stopped early
        // would make writes fail in the next test.
        platform::setAtomicWriteHook(nullptr);
        // Both m and db hold the database, so both let go of it before the base class tears down
        // the home.
        m.reset();
        db.reset();
        TempHome::TearDown();
    }
    // Any letter other than T and L gives the DVD table.
    dao::Recordset& table(char medium)
    {
        return medium == 'T' ? *m->TapeRecordset : medium == 'L' ? *m->LDRecordset : *m->DVDRecordset;
    }
    // The caller picks the ID, which lets a test leave gaps on purpose. The row is stored by
    // update(), after the fields are set.
    void add(char medium, qint64 id, const QMap<QString, QString>& fields)
    {
        dao::Recordset& rs = table(medium);
        rs.addNew();
        rs.setField("ID", id);
        for (auto it = fields.begin(); it != fields.end(); ++it)
            rs.setField(it.key(), it.value());
        rs.update();
    }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    QStringList filesOut() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QString writeFile(const QString& name, const QString& text)
    {
        const QString p = path(name);
        TempHome::writeAll(p, text.toLatin1());
        return p;
    }

    std::unique_ptr<sc::Module> m;
    std::shared_ptr<dao::Database> db;
    AddedRows hooks;
    QString folder;
};

TEST_F(TitleFilesTest, ExportNamesTheFileAfterTheTitleAndNeverWritesIntoAnExistingFile)
{
    add('T', 4, {{"Title", "AC/DC: Live?"}, {"Customer", "Ann"}});
    add('D', 5, {{"Title", "Heat"}});
    const sc::ExportResult r = sc::ExportTitle(*m, "T4", folder);
    EXPECT_EQ(r.path, folder + "/AC_DC_ Live_.twt");
    EXPECT_TRUE(r.lossless);
    // A title file never carries its loan or number.
    const QByteArray bytes = readAll(r.path);
    EXPECT_FALSE(bytes.contains("Ann"));
    EXPECT_FALSE(bytes.contains("Customer"));

    // Occupies the plain name, so the first export of this title has to move on to "Heat 01.twd".
    writeAll(folder + "/Heat.twd", "someone else's file");
    for (int i = 0; i < 101; ++i)
        sc::ExportTitle(*m, "D5", folder);
    EXPECT_EQ(readAll(folder + "/Heat.twd"), "someone else's file");
    const QStringList files = filesOut();
    // 101 exports of Heat, the file that was already there and the export of the tape make 103.
    EXPECT_EQ(files.size(), 103);
    // The names checked lie around the steps from one digit to two and from two to three.
    for (const char* name : {"Heat 01.twd", "Heat 02.twd", "Heat 09.twd", "Heat 10.twd", "Heat 99.twd", "Heat 100.twd",
                             "Heat 101.twd"})
        EXPECT_TRUE(files.contains(name)) << name;
    // No temporary file is left behind.
    EXPECT_FALSE(files.join(',').contains("scenecase"));
}

TEST_F(TitleFilesTest, ExportOfNothingWritesNothing)
{
    add('T', 1, {{"Title", "A"}});
    // In turn: an unknown letter, an ID that is not there, an ID that exists only as a tape, no
    // number, an empty key and a letter in place of the number. Each gives an empty path instead
    // of an error.
    for (const char* key : {"X1", "T2", "D1", "T", "", "Tx"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(sc::ExportTitle(*m, key, folder).path.isEmpty());
    }
    EXPECT_TRUE(filesOut().isEmpty());
}

TEST_F(TitleFilesTest, AFailedExportLeavesNoFileAndSaysSo)
{
    add('T', 1, {{"Title", "Full"}});
    platform::setAtomicWriteHook([](const QString&) { return false; });
    EXPECT_THROW(sc::ExportTitle(*m, "T1", folder), platform::Error);
    EXPECT_TRUE(filesOut().isEmpty());
    // With the hook gone, the next failure can come only from the missing folder.
    platform::setAtomicWriteHook(nullptr);
    EXPECT_THROW(sc::ExportTitle(*m, "T1", path("missing/folder")), platform::Error);
}

TEST_F(TitleFilesTest, ImportTakesTheLowestFreeIdAndNeverALoan)
{
    for (qint64 id : {1, 2, 4})
        add('D', id, {{"Title", QString("D%1").arg(id)}});
    add('D', 900, {{"Title", "Far"}, {"Customer", "Ann"}, {"StarsMovie", "750"}});
    ASSERT_FALSE(sc::ExportTitle(*m, "D900", folder).path.isEmpty());

    // IDs 1, 2, 4 and 900 are taken, so the first import fills the gap at 3 and the second takes
    // 5, well below 900.
    ASSERT_TRUE(sc::ImportTitle(*m, folder + "/Far.twd"));
    EXPECT_EQ(m->CurrentID, 3);
    EXPECT_EQ(hooks.rows, QStringList{"D3"});
    dao::Recordset& rs = table('D');
    ASSERT_TRUE(rs.findKey(3));
    EXPECT_EQ(rs.field("Title"), "Far");
    EXPECT_EQ(rs.field("StarsMovie"), "750");
    EXPECT_EQ(rs.field("Customer"), "");
    EXPECT_EQ(rs.field("RentDate"), "");
    ASSERT_TRUE(sc::ImportTitle(*m, folder + "/Far.twd"));
    EXPECT_EQ(m->CurrentID, 5);
    // Without a gap the next ID follows the last.
    ASSERT_TRUE(rs.findKey(900));
    // Deletes the current row, hence the lookup of 900 just before. IDs 1 to 5 remain, so the next
    // one is 6.
    rs.deleteRecord();
    ASSERT_TRUE(sc::ImportTitle(*m, folder + "/Far.twd"));
    EXPECT_EQ(m->CurrentID, 6);
}

TEST_F(TitleFilesTest, AnExportedTitleImportsBackWithEveryField)
{
    QMap<QString, QString> all;
    // Each field gets its own name plus an accented letter, so swapped fields and a wrong encoding
    // both show in the final comparison.
    for (const auto& f : sc::schema::ldTable().fields)
        if (f.name != "ID")
            all[f.name] = f.name + QString::fromUtf8(" é");
    all["Notes"] = "two\r\nlines";
    all["Picture"] = "ld.jpg";
    // The file leaves the loan out, so the imported row is expected to have both fields empty.
    all["Customer"] = all["RentDate"] = "";
    add('L', 7, all);
    const QString file = sc::ExportTitle(*m, "L7", folder).path;
    ASSERT_TRUE(sc::ImportTitle(*m, file));
    dao::Recordset& rs = table('L');
    // The source row keeps ID 7 and the import takes the free ID 1, so the comparison looks at the
    // new row.
    ASSERT_TRUE(rs.findKey(1));
    for (auto it = all.begin(); it != all.end(); ++it)
        EXPECT_EQ(rs.field(it.key()), it.value()) << it.key().toStdString();
}

TEST_F(TitleFilesTest, FilesThatAreNoTitleFilesAddNothing)
{
    const QString lower = writeFile("lower.twd", "[Basics]\r\nFormat=dvd\r\n[Properties]\r\nTitle=x\r\n");
    const QString text = writeFile("notes.txt", "just some text");
    for (const QString& p : {lower, text, path("missing.twt"), path("")}) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_FALSE(sc::ImportTitle(*m, p));
    }
    EXPECT_EQ(table('D').recordCount(), 0);
    EXPECT_TRUE(hooks.rows.isEmpty());
    // A huge file is not read into memory to find that out.
    const QString big = path("big.twt");
    {
        // The text at the start would pass as a tape, so the size of 64 MiB is what has to get the
        // file refused. The block closes the file before the import.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Basics]\r\nFormat=Tape\r\n");
        ASSERT_TRUE(f.resize(64ll * 1024 * 1024));
    }
    EXPECT_FALSE(sc::ImportTitle(*m, big));
    EXPECT_EQ(table('T').recordCount(), 0);
}

TEST_F(TitleFilesTest, ForeignFilesImportSoundly)
{
    // The memo contains a [Basics] that says DVD, while the real section at the end says Tape, so
    // the row must land in the tape table. The sections are also out of their usual order.
    const QString file = writeFile("foreign.twt", "[Memo - Notes]\n[Basics]\nFormat=DVD@~@\n\n"
                                                  "[Picture]\nPicture=../../../etc/x.jpg\n"
                                                  "[Properties]\nTitle=" + QString("t").repeated(300) + "\n"
                                                  "[Basics]\nFormat=Tape\n");
    ASSERT_TRUE(sc::ImportTitle(*m, file));
    dao::Recordset& rs = table('T');
    ASSERT_TRUE(rs.findKey(1));
    EXPECT_EQ(rs.field("Notes"), "[Basics]\nFormat=DVD");
    EXPECT_EQ(rs.field("Picture"), "x.jpg");
    EXPECT_EQ(rs.field("Title").size(), 300);
}

TEST(LowestFreeIdTest, GapsAndTheLimit)
{
    QStringList full;
    for (int i = 1; i <= 100000; ++i)
        full << QString::number(i);
    // IDs of zero or below do not count. With 1 to 100000 taken the next is 100001, but once
    // 250000 is in use as well the result is 250001, although 100001 is free: past the low range
    // the search goes on from the highest ID.
    const struct {
        QStringList ids;
        long long expected;
    } cases[] = {
        {{}, 1},
        {{"1", "2", "4"}, 3},
        {{"2", "3"}, 1},
        {{"0", "-5", "1"}, 2},
        {full, 100001},
        {full + QStringList{"250000"}, 250001},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sc::LowestFreeID(c.ids), c.expected);
    // Every low ID taken and the highest possible one too: no ID is left.
    EXPECT_EQ(errorOf([&] { sc::LowestFreeID(full + QStringList{"9223372036854775807"}); }),
              "No more IDs are left: the highest possible ID (9223372036854775807) is already in use.");
}
