#include "testutil.h"

#include "core/Error.h"
#include "core/dao.h"

#include <sqlite3.h>

using dao::Database;
using dao::Recordset;

namespace {

struct Read {
    qint64 key;
    QStringList texts;
    QList<bool> nulls;
};

QList<Read> readRows(Recordset& rs, const std::vector<int>& fields)
{
    QList<Read> out;
    rs.readAll(fields, [&](const Recordset::RowView& v) {
        Read r{v.key(), {}, {}};
        for (int j = 0; j < int(fields.size()); ++j) {
            r.texts << v.text(j);
            r.nulls << v.isNull(j);
        }
        out << r;
    });
    return out;
}

} // namespace

class DaoReadAllTest : public TempHome {
protected:
    std::shared_ptr<Database> makeDb()
    {
        auto db = Database::create(path("bulk.twdb"));
        db->execute(R"(CREATE TABLE "DVD" ("ID" INTEGER PRIMARY KEY, "Title" TEXT, "Notes" TEXT, "Customer" TEXT))");
        db->execute(R"(INSERT INTO "DVD" VALUES (30, 'Heat', 'long notes', ''))");
        db->execute(R"(INSERT INTO "DVD" VALUES (10, 'été meurtrier', NULL, 'Anna'))");
        db->execute(R"(INSERT INTO "DVD" VALUES (20, NULL, 'x', NULL))");
        return db;
    }
};

TEST_F(DaoReadAllTest, ReadsTheAskedFieldsInKeyOrderAndEndsAtEof)
{
    auto db = makeDb();
    auto rs = db->openRecordset("DVD");
    const int id = rs->fieldIndex("ID"), title = rs->fieldIndex("Title"), customer = rs->fieldIndex("Customer");
    // A field twice and a missing one (-1) keep their places.
    const QList<Read> rows = readRows(*rs, {id, title, -1, customer, title});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].key, 10);
    EXPECT_EQ(rows[0].texts, (QStringList{"10", QString::fromUtf8("été meurtrier"), "", "Anna",
                                          QString::fromUtf8("été meurtrier")}));
    EXPECT_EQ(rows[0].nulls, (QList<bool>{false, false, true, false, false}));
    EXPECT_EQ(rows[1].key, 20);
    EXPECT_EQ(rows[1].texts, (QStringList{"20", "", "", "", ""}));
    EXPECT_EQ(rows[1].nulls, (QList<bool>{false, true, true, true, true}));
    EXPECT_EQ(rows[2].texts[3], "");
    EXPECT_FALSE(rows[2].nulls[3]);   // an empty text is no NULL

    // As after a walk with MoveNext: at EOF, and moves go on from there.
    EXPECT_TRUE(rs->eof());
    EXPECT_THROW((void)rs->field("Title"), platform::Error);
    rs->movePrevious();
    EXPECT_EQ(rs->field("ID"), "30");
}

TEST_F(DaoReadAllTest, SeesChangesOfOtherCursorsAndOpenTransactions)
{
    auto db = makeDb();
    auto list = db->openRecordset("DVD");
    auto editor = db->openRecordset("DVD");
    dao::Transaction t(*db);
    editor->addNew();
    editor->setField("ID", 5);
    editor->setField("Title", "Alien");
    editor->update();
    ASSERT_TRUE(editor->findKey(30));
    editor->deleteRecord();
    const QList<Read> rows = readRows(*list, {list->fieldIndex("Title")});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].key, 5);
    EXPECT_EQ(rows[0].texts[0], "Alien");
    EXPECT_EQ(rows[2].key, 20);
    EXPECT_EQ(list->recordCount(), 3);
}

TEST_F(DaoReadAllTest, RefusesABadFieldAndLeavesNoStatementBehind)
{
    auto db = makeDb();
    auto rs = db->openRecordset("DVD");
    EXPECT_THROW(rs->readAll({99}, [](const Recordset::RowView&) {}), platform::Error);
    // A caller's failure in mid-walk must not keep the file locked.
    EXPECT_THROW(rs->readAll({1}, [](const Recordset::RowView&) { throw platform::Error(QStringLiteral("stop")); }),
                 platform::Error);
    auto other = Database::open(path("bulk.twdb"));
    auto w = other->openRecordset("DVD");
    ASSERT_TRUE(w->findKey(20));
    w->edit();
    w->setField("Title", "Ran");
    EXPECT_NO_THROW(w->update());
    int n = 0;
    rs->readAll({rs->fieldIndex("Title")}, [&](const Recordset::RowView& v) {
        if (v.key() == 20) {
            EXPECT_EQ(v.text(0), "Ran");
        }
        ++n;
    });
    EXPECT_EQ(n, 3);
}

TEST_F(DaoReadAllTest, AReadOfPrefixesCutsEachValueAsTheEnginesSubstrCutsIt)
{
    auto db = Database::create(path("cut.twdb"));
    db->execute(R"(CREATE TABLE "DVD" ("ID" INTEGER PRIMARY KEY, "Notes" TEXT))");
    // Five characters asked for: values at, over and under the limit in
    // bytes and in characters, of one to four bytes a character, broken
    // UTF-8 (texts written as bytes), a binary value, numbers, NULL.
    const char* values[] = {
        "'abcde'",
        "'abcdef'",
        "'abc'",
        "CAST(X'C3A9C3A9C3A9C3A9C3A9C3A9' AS TEXT)",   // six of "é"
        "CAST(X'6162E282ACE282ACE282AC78797A' AS TEXT)",   // "ab€€€xyz"
        "CAST(X'61F09F9880626364656667' AS TEXT)",   // a character outside the first plane
        "CAST(X'80808080808080' AS TEXT)",   // stray continuation bytes
        "CAST(X'C3616263646566' AS TEXT)",   // a lead byte with nothing after it
        "CAST(X'41C3A9C3A9C3A9C3' AS TEXT)",   // cut off in the last character
        "X'00010203040506'",
        "1234567",
        "3.25",
        "NULL",
        "''",
    };
    int id = 0;
    for (const char* v : values)
        db->execute(QStringLiteral(R"(INSERT INTO "DVD" VALUES (%1, %2))").arg(++id).arg(QLatin1String(v)));
    db.reset();

    // What the engine's own substr() gives for each row, byte for byte.
    QList<QByteArray> expected;
    QList<bool> expectedNull;
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path("cut.twdb")).constData(), &raw, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, R"(SELECT substr("Notes", 1, 5) FROM "DVD" ORDER BY rowid)", -1, &st, nullptr),
              SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW) {
        expectedNull << (sqlite3_column_type(st, 0) == SQLITE_NULL);
        const auto* t = static_cast<const char*>(sqlite3_column_blob(st, 0));
        expected << QByteArray(t ? t : "", sqlite3_column_bytes(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close(raw);
    ASSERT_EQ(expected.size(), id);

    auto db2 = Database::open(path("cut.twdb"));
    auto rs = db2->openRecordset("DVD");
    const int notes = rs->fieldIndex("Notes");
    int seen = 0;
    auto check = [&](const Recordset::RowView& v) {
        const int row = int(v.key()) - 1;
        SCOPED_TRACE(values[row]);
        EXPECT_EQ(v.isNull(0), expectedNull[row]);
        EXPECT_EQ(v.utf8(0).toByteArray(), expected[row]);
        ++seen;
    };
    rs->readAll({notes}, check, 5);
    for (int i = 1; i <= id; ++i)
        rs->findAll(QStringLiteral("ID = %1").arg(i), {notes}, check, 5);
    EXPECT_EQ(seen, 2 * id);
    // Without a limit every value comes whole.
    rs->readAll({notes}, [&](const Recordset::RowView& v) {
        if (v.key() == 5)
            EXPECT_EQ(v.text(0), QString::fromUtf8("ab\u20ac\u20ac\u20acxyz"));
    });
}
