/*
 * Holds the bulk operations of a recordset against its record-by-record ones: findAll must select
 * the rows that findFirst and findNext select, and changeAll must write only what its callback
 * returns. The fixture builds a small table in a temporary file and turns both kinds of search
 * into comparable lists of strings. A test without the fixture compares the two ways a pattern can
 * be matched, over UTF-8 and over Unicode text, with random input. The last test changes the file
 * through a second connection and then checks counts and walks.
 */
#include "testutil.h"

#include "core/DaoCriteria.h"
#include "core/ErrorTrap.h"
#include "core/dao.h"

#include <QRandomGenerator>
#include <stdexcept>

using dao::Database;
using dao::Recordset;

class DaoBulkTest : public TempHome {
protected:
    std::shared_ptr<Database> makeDb()
    {
        auto db = Database::create(path("bulk.twdb"));
        db->execute(R"(CREATE TABLE "DVD" ("ID" INTEGER PRIMARY KEY, "Title" TEXT, "Genre" TEXT, "Year" TEXT,
                       "Notes" TEXT))");
        // The keys go in out of order, and the rows mix letter case, non-ASCII letters, NULL,
        // empty text, a quote and a line break, so the criteria meet each of these.
        const char* rows[] = {
            R"((3, 'Heat', 'Action / Drama', '1995', 'a long night in the city'))",
            R"((1, 'été meurtrier', 'drama', '1983', NULL))",
            R"((7, NULL, 'Comedy', '199x', 'multi
line notes'))",
            R"((12, 'Schindler''s List', 'DRAMA', '1993', 'black and white'))",
            R"((9, 'Ωmega', NULL, NULL, 'Drama at the end: drama'))",
            R"((20, 'Kelvin', 'Science Fiction', '2001', ''))",
        };
        for (const char* r : rows)
            db->execute(QStringLiteral("INSERT INTO \"DVD\" VALUES ") + QString::fromUtf8(r));
        return db;
    }

    // Keys and fields of every match, walked with FindFirst and FindNext.
    static QStringList walk(Recordset& rs, const QString& criteria)
    {
        QStringList out;
        rs.moveFirst();
        rs.findFirst(criteria);
        // findNext goes on from the current record, so the loop body must only read and never move
        // the cursor.
        while (!rs.noMatch()) {
            out << rs.field("ID") + "|" + rs.field("Title") + "|" + rs.field("Notes");
            rs.findNext(criteria);
        }
        return out;
    }

    static QStringList all(Recordset& rs, const QString& criteria)
    {
        QStringList out;
        // The order of this list sets the positions that v.text takes: Notes is the fifth column
        // of the table but v.text(2) here.
        const std::vector<int> fields{rs.fieldIndex("ID"), rs.fieldIndex("Title"), rs.fieldIndex("Notes")};
        rs.findAll(criteria, fields, [&](const Recordset::RowView& v) {
            // ID is an INTEGER PRIMARY KEY, which SQLite uses as the row's own key, so both must
            // agree.
            EXPECT_EQ(QString::number(v.key()), v.text(0));
            out << v.text(0) + "|" + v.text(1) + "|" + v.text(2);
        });
        return out;
    }
};

TEST_F(DaoBulkTest, FindAllSelectsWhatFindFirstAndFindNextSelect)
{
    auto db = makeDb();
    auto rs = db->openRecordset("DVD");
    const char* criteria[] = {
        "[Genre] Like '*drama*'",
        "[Genre] Like 'drama'",
        "[Genre] Like '*Action*' Or [Genre] Like '*Drama*' And [Year] Like '199#'",
        "([Genre] Like '*Action*' Or [Genre] Like '*Drama*') And [Year] Like '199#'",
        "[Title] Like '[A-H]*'",
        "[Title] Like '*É*'",
        "[Title] Like 'ω*'",
        "[Notes] Like '*line*'",
        "[Notes] Like '*'",
        "[Notes] Like ''",
        "[Title] Like '*''s*'",
        "ID = 12",
        "[Genre] = 'drama'",
        "[Title] Like '*nothing*'",
    };
    for (const char* c : criteria) {
        SCOPED_TRACE(c);
        // The walk moves the cursor; the bulk find leaves it where it is.
        ASSERT_TRUE(rs->findKey(9));
        const QStringList found = all(*rs, QString::fromUtf8(c));
        EXPECT_EQ(rs->bookmark(), 9);
        // Comparing lists checks the order of the rows as well as the selection. The walk has to
        // come after the bookmark check because it moves the same cursor.
        EXPECT_EQ(found, walk(*rs, QString::fromUtf8(c)));
    }
    // A fixed count, since two searches that both found nothing would also agree. Keys 1, 3 and 12
    // match; row 9 has the word only in its Notes.
    EXPECT_EQ(all(*rs, "[Genre] Like '*drama*'").size(), 3);

    // A text the engine cannot read fails before any row is handed over.
    for (const char* bad : {"[Nope] Like '*x*'", "[Title] Like '[ab'", "Title Like"}) {
        int rows = 0;
        EXPECT_THROW(rs->findAll(QString::fromUtf8(bad), {0}, [&](const Recordset::RowView&) { ++rows; }),
                     platform::Error)
            << bad;
        EXPECT_EQ(rows, 0);
    }
}

// Text of ASCII characters only is matched byte by byte; every pattern must
// give what it gives over the same text as Unicode.
TEST(DaoLikeAscii, MatchesAsOverUnicode)
{
    // The star is listed twice and so is drawn twice as often as any other part. The last two
    // parts are not ASCII although the texts are: the Kelvin sign has plain k as its lower case,
    // so it can match an ASCII letter.
    const QStringList parts = {"a", "A", "b", "z", "Z", "k", "1", " ", "-", "*", "*", "?", "#",
                               "[a-c]", "[!b]", "[A-Z]", "[0-9]", "[*]", "\u212A" /* Kelvin sign */, "\u00DF"};
    const QByteArray alphabet = "aAbBzZkK19 -#*?[]";
    // The fixed seed gives the same patterns and texts on each run, so a failure can be repeated.
    QRandomGenerator r(20240601);
    int checked = 0;
    for (int i = 0; i < 4000; ++i) {
        QString pattern;
        // Gives 0 to 5 parts, so the empty pattern is tried too.
        const int n = r.bounded(6);
        for (int j = 0; j < n; ++j)
            pattern += parts[r.bounded(int(parts.size()))];
        // The usual search form, "*text*", takes a path of its own.
        if (i % 3 == 0)
            pattern = "*" + pattern.remove('*').remove('?').remove('#').remove('[').remove(']').remove('!') + "*";
        std::optional<dao::LikePattern> p;
        try {
            p.emplace(pattern);
        } catch (const platform::Error&) {
            // A pattern the constructor refuses has no result to compare, so it is left out of the
            // count.
            continue;
        }
        for (int t = 0; t < 8; ++t) {
            QByteArray text;
            const int len = r.bounded(12);
            for (int j = 0; j < len; ++j)
                text += alphabet[r.bounded(int(alphabet.size()))];
            // The alphabet is pure ASCII, so reading the bytes as Latin-1 gives exactly the text
            // they hold as UTF-8.
            ASSERT_EQ(p->matchesUtf8(text), p->matches(QString::fromLatin1(text)))
                << "'" << text.constData() << "' Like '" << pattern.toStdString() << "'";
            ++checked;
        }
    }
    // Guards against a run that skips too much: 4000 patterns with 8 texts each give at most 32000
    // checks, so more than 2500 patterns must have been accepted.
    EXPECT_GT(checked, 20000);
    // Beyond ASCII the text is read as Unicode.
    EXPECT_TRUE(dao::LikePattern("*ÄRGER*").matchesUtf8(QString("viel ärger").toUtf8()));
    EXPECT_TRUE(dao::LikePattern("*K*").matchesUtf8(QString("\u212A").toUtf8()));
}

TEST_F(DaoBulkTest, ChangeAllWritesOnlyTheChangedValuesInOneStatement)
{
    auto db = makeDb();
    auto rs = db->openRecordset("DVD");
    auto other = db->openRecordset("DVD");
    const int genre = rs->fieldIndex("Genre");
    // This cursor stays on record 12 with no move or requery until its second read, which must
    // therefore pick up the new value by itself.
    ASSERT_TRUE(other->findKey(12));
    EXPECT_EQ(other->field("Genre"), "DRAMA");   // read before the change
    ASSERT_TRUE(rs->findKey(20));

    QStringList seen;
    // The callback has three outcomes: no value leaves the field alone, a text already in capitals
    // becomes empty, and other matches gain a mark. So "Comedy" stays, "DRAMA" becomes "" and
    // "drama" becomes "drama!".
    const long long changed = rs->changeAll(genre, [&](const QString& v) -> std::optional<QString> {
        seen << v;
        if (!v.contains("drama", Qt::CaseInsensitive))
            return std::nullopt;
        return v.toUpper() == v ? QString() : v + "!";
    });
    EXPECT_EQ(changed, 3);
    // Every value but NULL was offered.
    for (const char* v : {"Action / Drama", "drama", "Comedy", "DRAMA", "Science Fiction"})
        EXPECT_TRUE(seen.contains(QString::fromUtf8(v))) << v;
    EXPECT_EQ(rs->bookmark(), 20);
    EXPECT_EQ(other->field("Genre"), "");   // another cursor sees the new value
    auto check = db->openRecordset("DVD");
    const std::pair<qint64, const char*> expected[] = {
        {1, "drama!"}, {3, "Action / Drama!"}, {7, "Comedy"}, {12, ""}, {20, "Science Fiction"}};
    for (const auto& [id, value] : expected) {
        ASSERT_TRUE(check->findKey(id));
        EXPECT_EQ(check->field("Genre"), QString::fromUtf8(value)) << id;
    }
    ASSERT_TRUE(check->findKey(9));
    EXPECT_TRUE(check->isNull("Genre"));

    // A failing change throws its own error and leaves the table as it was,
    // also inside a transaction, which stays usable.
    dao::Transaction tx(*db);
    // This change succeeds inside the transaction, in the one row with 1995, and must survive the
    // failure that follows.
    ASSERT_EQ(rs->changeAll(rs->fieldIndex("Year"), [](const QString& v) -> std::optional<QString> {
        return v == "1995" ? std::optional<QString>("1996") : std::nullopt;
    }),
              1);
    EXPECT_THROW(rs->changeAll(genre,
                               [](const QString& v) -> std::optional<QString> {
                                   // Other rows hold values that would get a question mark, so the
                                   // checks after the commit show that none of those was kept.
                                   if (v == "Comedy")
                                       throw std::runtime_error("no");
                                   return v + "?";
                               }),
                 std::runtime_error);
    tx.commit();
    ASSERT_TRUE(check->findKey(1));
    EXPECT_EQ(check->field("Genre"), "drama!");
    ASSERT_TRUE(check->findKey(3));
    EXPECT_EQ(check->field("Year"), "1996");

    auto readOnly = Database::open(path("bulk.twdb"), QString(), true);
    auto ro = readOnly->openRecordset("DVD");
    EXPECT_THROW(ro->changeAll(genre, [](const QString&) { return std::optional<QString>("x"); }), platform::Error);
}

TEST_F(DaoBulkTest, FirstRecordAndFindsNeedNoKeysAndSeeOtherPrograms)
{
    auto db = makeDb();
    auto rs = db->openRecordset("DVD");
    EXPECT_EQ(rs->field("ID"), "1");   // on the first record at once
    EXPECT_TRUE(rs->findKey(12));
    EXPECT_FALSE(rs->findKey(13));
    // A search for a missing key leaves the cursor on the record found before it.
    EXPECT_EQ(rs->bookmark(), 12);

    // Another program adds and removes titles before this cursor walks.
    {
        auto other = Database::open(path("bulk.twdb"));
        other->execute(R"(INSERT INTO "DVD" ("ID", "Title") VALUES (2, 'Ran'))");
        other->execute(R"(DELETE FROM "DVD" WHERE "ID" = 20)");
    }
    // One row added and one removed leave the count at six, so only the list of keys below shows
    // that both changes were seen.
    EXPECT_EQ(rs->recordCount(), 6);
    QStringList ids;
    rs->moveFirst();
    while (!rs->eof()) {
        ids << rs->field("ID");
        rs->moveNext();
    }
    EXPECT_EQ(ids, QStringList({"1", "2", "3", "7", "9", "12"}));

    // A bulk read brings the keys with the rows.
    auto fresh = db->openRecordset("DVD");
    int rows = 0;
    fresh->readAll({0}, [&](const Recordset::RowView&) { ++rows; });
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(fresh->recordCount(), 6);
    // Stepping back once must land on the last key, 12, which means the bulk read left the cursor
    // past the end.
    fresh->movePrevious();
    EXPECT_EQ(fresh->field("ID"), "12");

    auto empty = Database::create(path("empty.twdb"));
    empty->execute(R"(CREATE TABLE "T" ("ID" INTEGER PRIMARY KEY, "Title" TEXT))");
    auto none = empty->openRecordset("T");
    // With no rows, the cursor is before the first and past the last record at the same time.
    EXPECT_TRUE(none->bof());
    EXPECT_TRUE(none->eof());
    EXPECT_EQ(none->recordCount(), 0);
    EXPECT_FALSE(none->findKey(1));
}
