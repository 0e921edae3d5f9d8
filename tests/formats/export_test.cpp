// The collection export without its dialog: the text styles against golden
// files, the database copy read back, and failures that must leave nothing
// half-written.
#include "exchange_fixture.h"

#include "DatabaseFault.h"
#include "formats/ExportCollection.h"
#include "formats/ImportText.h"
#include "core/AtomicFile.h"
#include "core/Win1252.h"

#include <QDir>
#include <QFile>
#include <set>

namespace ex = sc::exchange;

namespace {

// The folder comes from a macro set at build time, so the golden files are found, and rewritten,
// in the source tree whatever the working folder is.
QString goldenPath(const QString& name) { return QStringLiteral(SCENECASE_TEST_SOURCE_DIR "/formats/golden/") + name; }

// Hidden entries and subfolders are included, so a temporary file left behind by a failed export
// cannot go unnoticed.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(ExportColumns, DefaultListsHoldEveryExportablePropertyOnce)
{
    const struct {
        QChar medium;
        int count;
    } media[] = {{'T', 45}, {'L', 42}, {'D', 47}};
    for (const auto& m : media) {
        SCOPED_TRACE(QString(m.medium).toStdString());
        const QStringList defaults = ex::DefaultExportColumns(m.medium);
        const QStringList exportable = ex::ExportableProperties(m.medium);
        EXPECT_EQ(defaults.size(), m.count);
        EXPECT_EQ(exportable.size(), m.count);
        // Order may differ between the two lists, so they are compared as sets. Their lengths are
        // equal, so a name repeated in only one of them would make the sets differ.
        EXPECT_EQ(std::set<QString>(defaults.begin(), defaults.end()),
                  std::set<QString>(exportable.begin(), exportable.end()));
        ASSERT_FALSE(defaults.empty());
        EXPECT_EQ(defaults.first(), "Title");
        // These columns exist in the collection but describe the copy at hand, such as its number,
        // its picture or who has borrowed it, and are not offered for export.
        for (const char* left : {"ID", "Picture", "Customer", "RentDate", "Cart"})
            EXPECT_FALSE(exportable.contains(left)) << left;
    }
    EXPECT_EQ(ex::DefaultExportColumns('T').last(), "URL");
    EXPECT_EQ(ex::DefaultExportColumns('L').last(), "Released");
    EXPECT_EQ(ex::DefaultExportColumns('D').last(), "Bitrate");
    for (const char* memo : {"Extras", "Cast", "Notes", "Alternative Titles"})
        EXPECT_TRUE(ex::IsMemoProperty(memo));
    EXPECT_FALSE(ex::IsMemoProperty("Title"));
}

TEST(ExportColumns, BaseNameDropsTheCollectionExtensionInAnyCase)
{
    // Only the last ending goes: "old.films.db" keeps its inner dot and gives "old.films", and a
    // name without an ending stays whole.
    const struct {
        const char* path;
        const char* base;
    } cases[] = {
        {"/data/My Films.twdb", "My Films"}, {"/data/My Films.TWDB", "My Films"}, {"/data/old.films.db", "old.films"},
        {"/data/plain", "plain"},           {"C:/x/Films.TwDb", "Films"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ex::ExportBaseName(c.path), c.base) << c.path;
}

// Each test starts with three tapes (1, 4 and 7), one LaserDisc (2) and two DVDs (3 and 5). The
// title counts below build on these numbers.
class TextExportTest : public ExchangeCollection {
protected:
    void SetUp() override
    {
        ExchangeCollection::SetUp();
        fillThreeMedia();
    }
    // Any other medium gives null. Tests pass QChar() to export without a recordset.
    dao::Recordset* table(QChar medium)
    {
        return medium == 'T' ? tape.get() : medium == 'L' ? ld.get() : medium == 'D' ? dvd.get() : nullptr;
    }
    // Returns the raw bytes, undecoded, so that tests can check the code page and the line breaks.
    // Each call writes the same out.txt over the last one, and importBack reads whatever the
    // latest call left there.
    QByteArray exportText(QChar medium, const QStringList& columns, const ex::TextExportOptions& o,
                          ex::TextExportResult* result = nullptr)
    {
        const QString out = root() + "/out.txt";
        const ex::TextExportResult r = ex::ExportText(table(medium), columns, o, out);
        if (result)
            *result = r;
        return readAll(out);
    }
    // "out.txt" imported into a new collection with ";" and the mark '"':
    // the imported Tape titles, the header line first, or null when the
    // import did not bring `titles` of them.
    std::unique_ptr<dao::Recordset> importBack(const QStringList& columns, int titles)
    {
        const QString target = root() + "/back.twdb";
        const QString connect = sc::schema::collectionConnect(sc::schema::defaultEnginePassword());
        // The separator and the mark are fixed here, so the export before it must have used the
        // Table style with the same two, and the same columns in the same order.
        ex::TextImportRequest request{root() + "/out.txt", 'T', ";", "\"", columns, root() + "/pictures"};
        const ex::TextImportResult back = ex::ImportTextFile(request, shareDir() + "data06.kll", connect, target);
        EXPECT_EQ(back.titles, titles);
        // The database is held in a member so that it stays open after the return, while the
        // caller still reads the recordset.
        imported_ = dao::Database::open(target, connect);
        auto rs = imported_->openRecordset("Tape");
        // The number reported by the import and the number of records stored are checked apart.
        // Null lets the caller stop with an assertion instead of reading records that are not
        // there.
        if (rs->recordCount() != titles) {
            ADD_FAILURE() << "the collection holds " << rs->recordCount() << " titles";
            return nullptr;
        }
        rs->moveFirst();
        return rs;
    }
    std::shared_ptr<dao::Database> imported_;
};

TEST_F(TextExportTest, TheThreeStylesOfEveryMediumMatchTheGoldenFiles)
{
    // SCENECASE_WRITE_GOLDEN=1 writes the files anew (check them by eye).
    const bool write = qEnvironmentVariableIsSet("SCENECASE_WRITE_GOLDEN");
    const struct {
        const char* name;
        ex::TextExportOptions options;
    } styles[] = {
        {"cascading", {ex::TextStyle::Cascading, ",", "\""}},
        {"table-semicolon-quoted", {ex::TextStyle::Table, ";", "\""}},
        {"table-comma-blank", {ex::TextStyle::Table, ", ", ""}},
    };
    for (const auto& s : styles)
        for (QChar medium : {QChar('T'), QChar('L'), QChar('D')}) {
            // Three styles and three media make nine files, for example export-cascading-T.txt.
            const QString golden = goldenPath(QStringLiteral("export-%1-%2.txt").arg(s.name).arg(medium));
            SCOPED_TRACE(golden.toStdString());
            const QByteArray text = exportText(medium, ex::DefaultExportColumns(medium), s.options);
            // When writing, the file is made from the same text it is then compared with, so such
            // a run says nothing about the content.
            if (write)
                writeAll(golden, text);
            EXPECT_EQ(text, readAll(golden));
        }
}

TEST_F(TextExportTest, StylesLayOutNamesAndValuesAsWrittenInTheirOrder)
{
    tape->addNew();
    tape->setField("ID", 9);
    tape->setField("Title", "Solaris");
    tape->setField("Year", "1972");
    tape->update();
    // Year stands before Title, the reverse of the default list, so the output shows that the
    // given order is kept.
    const QStringList columns{"Year", "Title"};
    // With marks, the title of tape 4 ends in three of them: two for the doubled inner mark and
    // one that closes the value. Without marks a value goes out unchanged, even if it contains the
    // separator. Tape 7 has no year, which gives an empty pair of marks or nothing at all, but the
    // separator after it stays.
    const struct {
        const char* name;
        ex::TextExportOptions options;
        QByteArray expected;
    } cases[] = {
        {"table, semicolon, quotes", {ex::TextStyle::Table, ";", "\""},
         "\"Year\";\"Title\"\r\n\"1979\";\"Alien\"\r\n\"1995\";\"Heat; \"\"Director's Cut\"\"\"\r\n\"\";\"Blank\"\r\n"
         "\"1972\";\"Solaris\"\r\n"},
        {"table, comma and blank, no quotes", {ex::TextStyle::Table, ", ", ""},
         "Year, Title\r\n1979, Alien\r\n1995, Heat; \"Director's Cut\"\r\n, Blank\r\n1972, Solaris\r\n"},
        {"table, empty separator", {ex::TextStyle::Table, "", ""},
         "YearTitle\r\n1979Alien\r\n1995Heat; \"Director's Cut\"\r\nBlank\r\n1972Solaris\r\n"},
        {"cascading ignores separator and quotes", {ex::TextStyle::Cascading, ";", "\""},
         "Year: 1979\r\nTitle: Alien\r\n\r\nYear: 1995\r\nTitle: Heat; \"Director's Cut\"\r\n\r\n"
         "Year: \r\nTitle: Blank\r\n\r\nYear: 1972\r\nTitle: Solaris\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exportText('T', columns, c.options), c.expected) << c.name;

    // A memo of two lines keeps its line break inside the block.
    EXPECT_TRUE(exportText('T', {"Notes"}, {})
                    .startsWith("Notes: In space no one\r\ncan hear you scream.\r\n\r\nNotes: \r\n"));
}

TEST_F(TextExportTest, WithoutTitlesOrColumnsOnlyTheLayoutIsWritten)
{
    ex::TextExportResult r;
    // The Table style writes its header line even without columns, which leaves just the line
    // break. Cascading has no header, so its file below is empty.
    EXPECT_EQ(exportText(QChar(), {}, {ex::TextStyle::Table, ";", "\""}, &r), "\r\n");
    EXPECT_EQ(r.titles, 0);
    EXPECT_EQ(exportText(QChar(), {}, {ex::TextStyle::Cascading, ";", "\""}), "");
    // Empty output still creates the file.
    EXPECT_TRUE(QFile::exists(root() + "/out.txt"));
    // Titles without columns still give one line (Table) or one gap (Cascading) each.
    EXPECT_EQ(exportText('L', {}, {ex::TextStyle::Table, ";", "\""}, &r), "\r\n\r\n");
    EXPECT_EQ(r.titles, 1);
    // The bytes equal those of the LaserDisc table but come about differently: there an empty
    // header and one title, here two DVDs and no header.
    EXPECT_EQ(exportText('D', {}, {ex::TextStyle::Cascading, ";", "\""}), "\r\n\r\n");
}

TEST_F(TextExportTest, TextIsWindows1252AndCharactersItLacksAreReported)
{
    ex::TextExportResult r;
    const QByteArray tapeText = exportText('T', {"Language", "Price"}, {ex::TextStyle::Table, ";", ""}, &r);
    EXPECT_TRUE(r.lossless);
    // The literal is split after E7 because a hex escape takes in every hex digit that follows,
    // and the "a" of "ais" is one. The euro sign is the single byte 80 in Windows-1252.
    EXPECT_TRUE(tapeText.contains("Fran\xE7" "ais;\x80 12,50\r\n"));
    EXPECT_EQ(r.titles, 3);

    const QByteArray dvdText = exportText('D', {"Title", "Alternative Titles"}, {ex::TextStyle::Table, ";", ""}, &r);
    EXPECT_FALSE(r.lossless);
    EXPECT_TRUE(dvdText.contains("Am\xE9lie;Le Fabuleux Destin d'Am\xE9lie Poulain / ??\r\n"));
    // A separator the code page lacks is reported too.
    exportText('T', {"Title", "Year"}, {ex::TextStyle::Table, "→", ""}, &r);
    // The tape titles and years are plain ASCII, so only the arrow can have cleared the flag.
    EXPECT_FALSE(r.lossless);
}

TEST_F(TextExportTest, ATableWithQuotesReadsBackWithEveryFieldAndItsLineBreaks)
{
    // Memos of several lines, a separator inside a value, Windows-1252
    // letters; no quotation mark inside a value (the next test has those).
    add(*tape, 11,
        {{"Title", "Solaris"}, {"Year", "1972"}, {"Studio", "Mosfilm; Kinostudiya"}, {"Language", "Russian"},
         {"Notes", "Line one\r\nline two\r\n\r\nline four"}, {"Cast", "Donatas Banionis\r\nNatalya Bondarchuk"},
         {"Extras", "Trailer\nbooklet"}, {"Country", "Sowjetunion, Français"}});
    // A note that is nothing but a line break must come back as one, not as an empty field.
    add(*tape, 12, {{"Title", "Stalker"}, {"Year", "1979"}, {"Notes", "\r\n"}});
    tape->moveFirst();
    // The fixture tapes go because the title of tape 4 contains quotation marks. Only 11 and 12
    // remain, hence two titles.
    for (const qint64 gone : {1, 4, 7}) {
        ASSERT_TRUE(tape->findKey(gone));
        tape->deleteRecord();
    }
    const QStringList columns = ex::DefaultExportColumns('T');
    const ex::TextExportOptions table{ex::TextStyle::Table, ";", "\""};
    ex::TextExportResult r;
    exportText('T', columns, table, &r);
    EXPECT_TRUE(r.lossless);
    EXPECT_EQ(r.titles, 2);

    const auto rs = importBack(columns, 3);   // the header line is a title too
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->field("Title"), "Title");
    tape->moveFirst();
    // The first step skips the imported header line; from then on both recordsets move together,
    // one title at a time. Line breaks are compared exactly: the lone line feed in Extras must not
    // come back as a carriage return and line feed.
    for (rs->moveNext(); !rs->eof(); rs->moveNext(), tape->moveNext()) {
        SCOPED_TRACE(tape->field("Title").toStdString());
        for (const QString& column : columns)
            if (column != "ID")
                EXPECT_EQ(rs->field(column), tape->field(column)) << column.toStdString();
    }
}

TEST_F(TextExportTest, ATableWithQuotationMarksInsideValuesReadsBackTitleForTitle)
{
    // With quotation marks the Table export doubles a mark inside a value,
    // so the import tells it from the mark that closes the value, wherever
    // it stands: at the start or end, before a separator or a line break,
    // doubled already, next to line breaks of every kind.
    const QList<QMap<QString, QString>> awkward = {
        {{"Title", "The 12\" Single"}, {"Year", "2000"}, {"Notes", "Side \"A\" and\r\nside B"}},
        {{"Title", "\"Weird\" Al"}, {"Year", "1983"}, {"Notes", "\""}},
        {{"Title", "12\""}, {"Year", "1984"}, {"Notes", "\"\"x\r\n\"y"}},
        {{"Title", "Stalker"}, {"Year", "1979"}},
        {{"Title", "\"Weird Al\" Yankovic Live"}, {"Year", "\"1999\""}, {"Notes", "He said \"Stop\"\r\nThen he left"}},
        {{"Title", "a\";\"b"}, {"Year", "\";"}, {"Notes", "\";\"\r\n\";"}},
        {{"Title", "\"\""}, {"Year", "\"\"\""}, {"Notes", "\"\r\n\""}},
        {{"Title", "\"Alien\" "}, {"Year", ";"}, {"Notes", "x\"\ny\"\rz\"\r\n"}},
        {{"Title", "He said \"\"twice\"\""}, {"Year", ""}, {"Notes", "\r\n\"\r\n"}},
        {{"Title", "\" ;\" "}, {"Year", "\"a\" b"}, {"Notes", "line \"one\"\r\n\"line\" two\r\n\"\""}},
    };
    // The fixture uses ids up to 7, so the new tapes follow its three, which stay in the table
    // this time.
    qint64 id = 11;
    for (const auto& fields : awkward)
        add(*tape, id++, fields);
    const QStringList columns{"Title", "Year", "Notes"};
    ex::TextExportResult r;
    const QByteArray text = exportText('T', columns, {ex::TextStyle::Table, ";", "\""}, &r);
    ASSERT_EQ(r.titles, 3 + awkward.size());
    // Traced for the title a";"b with the year "; and two lines of notes. Marks inside a value are
    // doubled, so the title becomes "a"";""b" and the year """;". A separator ends a value only
    // after a mark that is not part of such a pair, which is how the import can tell the two
    // apart.
    EXPECT_TRUE(text.contains("\r\n\"a\"\";\"\"b\";\"\"\";\";\"\"\";\"\"\r\n\"\";\"\r\n"));

    // Three fixture tapes, the ten added here and the header line make fourteen.
    const auto rs = importBack(columns, 4 + int(awkward.size()));   // the header line is a title too
    ASSERT_TRUE(rs);
    // The import is moved past its header line while the tapes start at their first record, so
    // both sides stand on the same title.
    for (rs->moveNext(), tape->moveFirst(); !tape->eof(); rs->moveNext(), tape->moveNext()) {
        // Should the import run out early, the test stops here instead of reading past its end.
        ASSERT_FALSE(rs->eof());
        SCOPED_TRACE(tape->field("Title").toStdString());
        for (const QString& column : columns)
            EXPECT_EQ(rs->field(column), tape->field(column)) << column.toStdString();
    }
}

TEST_F(TextExportTest, ALetterOfSeveralBytesAtTheEndOfAValueIsWrittenWhole)
{
    const struct {
        const char* title;
        QByteArray line;
        bool lossless;
    } cases[] = {
        {"Café", "Caf\xE9", true},                       // two bytes in UTF-8
        {"é", "\xE9", true},
        {"Price 5 €", "Price 5 \x80", true},             // three bytes
        {"Smile 😀", "Smile ?", false},                  // four bytes, not in the code page
        {"Ł", "?", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Tape 7 is renamed in every round. The other two titles are ASCII, so the lossless flag
        // depends on this one alone.
        ASSERT_TRUE(tape->findKey(7));
        tape->edit();
        tape->setField("Title", QString::fromUtf8(c.title));
        tape->update();
        for (const ex::TextExportOptions& o :
             {ex::TextExportOptions{ex::TextStyle::Table, ";", ""}, ex::TextExportOptions{ex::TextStyle::Cascading, ";", ""}}) {
            ex::TextExportResult r;
            const QByteArray text = exportText('T', {"Title"}, o, &r);
            // The expected bytes include the line break before and after the value, so a cut
            // letter or a stray byte at its end would fail the search. In Cascading the leading
            // break is the empty line between two titles.
            const QByteArray expected = (o.style == ex::TextStyle::Table ? "\r\n" : "\r\nTitle: ") + c.line + "\r\n";
            EXPECT_TRUE(text.contains(expected)) << text.toStdString();
            EXPECT_EQ(r.lossless, c.lossless);
        }
    }
}

TEST_F(TextExportTest, ProgressCountsEveryTitleAndEndsAtTheirNumber)
{
    {
        // One transaction covers the 1300 inserts, which is much faster than committing each. The
        // block ends it before the export starts to read.
        dao::Transaction tx(*db);
        for (qint64 id = 100; id < 1400; ++id)
            add(*dvd, id, {{"Title", QStringLiteral("T%1").arg(id)}});
        tx.commit();
    }
    std::vector<qint64> seen;
    const auto r = ex::ExportText(dvd.get(), {"Title"}, {}, root() + "/out.txt", [&](qint64 n) { seen.push_back(n); });
    // The 1300 new DVDs and the two from the fixture.
    EXPECT_EQ(r.titles, 1302);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 1302);
    // Equal neighbours are allowed, so reporting the final number twice would be fine; going
    // backwards would not.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Three calls or more show that progress is reported along the way and not just at the end.
    // The step between calls is left open.
    EXPECT_GE(seen.size(), 3u);
}

TEST_F(TextExportTest, AFailedWriteLeavesTheEarlierFileAsItWasAndNothingElse)
{
    const QString out = root() + "/out/My Films.txt";
    writeAll(out, "earlier export\r\n");
    // With the hook returning false the write fails, and the message expected below is the one for
    // a full disk.
    platform::setAtomicWriteHook([](const QString&) { return false; });
    const QString error =
        errorOf([&] { ex::ExportText(tape.get(), ex::DefaultExportColumns('T'), {}, out); });
    // The hook is shared by the whole program, so it is taken out before the checks; left in
    // place, it would also fail the later exports in this test.
    platform::setAtomicWriteHook({});
    EXPECT_EQ(error, "The Export File '" + out + "' could not be written.\nNo space left on device");
    EXPECT_EQ(readAll(out), "earlier export\r\n");
    // The list includes hidden files, so it also shows that no temporary file stayed next to the
    // earlier export.
    EXPECT_EQ(folderEntries(root() + "/out"), QStringList{"My Films.txt"});

    // An engine failure while reading: the same.
    {
        // The fault lasts until the end of this block. It strikes SELECT statements, so the export
        // fails at its source and not at the file it writes.
        DatabaseFault fault({"SELECT"});
        EXPECT_EQ(errorOf([&] { ex::ExportText(tape.get(), {"Title"}, {}, out); }), "Disk or network error.");
    }
    EXPECT_EQ(readAll(out), "earlier export\r\n");
    EXPECT_EQ(folderEntries(root() + "/out"), QStringList{"My Films.txt"});

    // A folder that does not exist.
    EXPECT_TRUE(errorOf([&] { ex::ExportText(tape.get(), {"Title"}, {}, root() + "/gone/x.txt"); })
                    .startsWith("The Export File '" + root() + "/gone/x.txt' could not be written."));

    // A second export replaces the first without asking.
    ex::ExportText(tape.get(), {"Title"}, {}, out);
    EXPECT_EQ(readAll(out), "Title: Alien\r\n\r\nTitle: Heat; \"Director's Cut\"\r\n\r\nTitle: Blank\r\n\r\n");
}

// ------------------------------------------------------------ database export

class DatabaseExportTest : public ExchangeCollection {
protected:
    void SetUp() override
    {
        ExchangeCollection::SetUp();
        fillThreeMedia();
        templ = shareDir() + "data07.kll";
        // The export gets a folder of its own, away from the collection, so a listing of it shows
        // only what the export left there.
        out = root() + "/export/My Films.mdb";
        QDir().mkpath(root() + "/export");
    }

    // Every record of a table, every field by position (NULL as "<null>").
    static QList<QStringList> rows(dao::Recordset& rs)
    {
        QList<QStringList> out;
        // An empty table returns before moveFirst, which would have no record to go to.
        if (rs.recordCount() == 0)
            return out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QStringList r;
            // Showing NULL as a text of its own keeps an unset field apart from an empty one when
            // two tables are compared.
            for (int i = 0; i < rs.fieldCount(); ++i)
                r << (rs.isNull(i) ? QStringLiteral("<null>") : rs.field(i));
            out << r;
        }
        return out;
    }

    QString templ, out;
};

TEST_F(DatabaseExportTest, EveryRecordIsCopiedFieldByFieldWithItsID)
{
    // Starting at -1, the value shows whether the callback ran at all, which 0 would not.
    qint64 total = -1;
    std::vector<qint64> progress;
    // The first callback receives the number of titles to copy, the second the number copied so
    // far. Both end at 6: three tapes, one LaserDisc and two DVDs.
    ex::ExportDatabase(*tape, *ld, *dvd, templ, out, [&](qint64 n) { total = n; },
                       [&](qint64 n) { progress.push_back(n); });
    EXPECT_EQ(total, 6);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 6);

    // The copy opens without a password and holds the template's tables only.
    auto copy = dao::Database::open(out);
    EXPECT_EQ(copy->tableNames(), QStringList({"Tape", "LD", "DVD"}));
    for (const auto& [name, source] : {std::pair<QString, dao::Recordset*>{"Tape", tape.get()},
                                       {"LD", ld.get()}, {"DVD", dvd.get()}}) {
        SCOPED_TRACE(name.toStdString());
        auto target = copy->openRecordset(name);
        // rows compares by position, so the field names have to agree in order too.
        EXPECT_EQ(copy->fieldNames(name), db->fieldNames(name));
        EXPECT_EQ(rows(*target), rows(*source));
    }
    auto t = copy->openRecordset("Tape");
    ASSERT_TRUE(t->findKey(7));
    EXPECT_TRUE(t->isNull("Year"));   // unset stays unset
    ASSERT_TRUE(t->findKey(4));
    EXPECT_EQ(t->field("Language"), "Français");
    // Nothing but the finished copy is in the folder, no temporary or journal file either.
    EXPECT_EQ(folderEntries(root() + "/export"), QStringList{"My Films.mdb"});
}

TEST_F(DatabaseExportTest, FailuresLeaveNoFileAndAnEarlierExportUntouched)
{
    // The earlier export is plain text and no database, so any attempt to write into it would
    // change what is read back.
    writeAll(out, "earlier export");
    // Each case fails at a later stage: reading the template, copying the records, and putting the
    // finished file in place. The engine case refuses the first INSERT as if the disk were full.
    const struct {
        const char* name;
        std::function<void()> arrange, undo;
        QString templatePath;
        QString error;   // start of the text
    } cases[] = {
        {"template missing", {}, {}, root() + "/none.kll",
         "The export template '" + root() + "/none.kll' could not be read."},
        {"engine fails while copying", [] { dao::setStatementHook([](const QString& sql) {
             return sql.startsWith("INSERT") ? SQLITE_FULL : SQLITE_OK; }); },
         [] { dao::setStatementHook({}); }, templ, "Disk or network error."},
        {"rename refused", [] { platform::setAtomicWriteHook([](const QString&) { return false; }); },
         [] { platform::setAtomicWriteHook({}); }, templ,
         "The Export File '" + out + "' could not be written.\nNo space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case has nothing to arrange or undo. Calling an empty std::function throws, so
        // both are tested first.
        if (c.arrange)
            c.arrange();
        const QString error = errorOf([&] { ex::ExportDatabase(*tape, *ld, *dvd, c.templatePath, out); });
        // The hooks are undone before the checks, so a failing case cannot pass its fault on to
        // the next one.
        if (c.undo)
            c.undo();
        EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        EXPECT_EQ(readAll(out), "earlier export");
        EXPECT_EQ(folderEntries(root() + "/export"), QStringList{"My Films.mdb"});
    }
}

TEST_F(DatabaseExportTest, ATemplateWhoseTablesDoNotFitIsRefused)
{
    // A template whose Tape table lacks the last field.
    const QString odd = root() + "/odd.kll";
    {
        auto d = dao::Database::create(odd);
        QString sql = sc::schema::tapeTable().createSql();
        // Cutting the column out of the real table definition keeps the rest of the template
        // right. The other two tables are complete, so the message has to name Tape.
        sql.replace(", \"RentDate\" TEXT", "");
        d->execute(sql);
        d->execute(sc::schema::ldTable().createSql());
        d->execute(sc::schema::dvdTable().createSql());
    }
    // The block above has let go of the template database, so the export opens a finished file.
    EXPECT_EQ(errorOf([&] { ex::ExportDatabase(*tape, *ld, *dvd, odd, out); }),
              "The table 'Tape' of the export template '" + odd + "' does not have the fields of the collection.");
    EXPECT_FALSE(QFile::exists(out));
    // The folder is empty, hidden files included, so the refusal leaves no partly made copy
    // behind.
    EXPECT_TRUE(folderEntries(root() + "/export").isEmpty());
}
