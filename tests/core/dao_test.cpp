/*
 * Checks the dao layer over real SQLite files: cursor moves, finds by criteria text, edits,
 * passwords, transactions and locking. Most tests build the same four-record "Tape" table through
 * the fixture, open one or more Recordsets on it and compare keys, field texts and the exact
 * wording of errors. A cursor's state is its position, its pending edit and its no-match flag, so
 * the order of calls inside a test matters: a find or move sets up what the next line reads. Tests
 * about persistence close the Database and open the file again, and some go past dao to SQLite
 * itself to act as another program or to alter stored data.
 */
#include "testutil.h"

#include "core/DaoCriteria.h"
#include "core/Error.h"
#include "core/dao.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPasswordDigestor>
#include <QRegularExpression>
#include <functional>
#include <sqlite3.h>

using dao::Database;
using dao::Recordset;

namespace {

// The IDs a find loop visits.
QList<qint64> findAll(Recordset& rs, const QString& criteria)
{
    // The loop ends on noMatch(), not on eof(), because a find that fails leaves the cursor on the
    // last hit. The ID is read only after a successful find, so no record is listed twice.
    QList<qint64> ids;
    rs.findFirst(criteria);
    while (!rs.noMatch()) {
        ids << rs.value("ID").toLongLong();
        rs.findNext(criteria);
    }
    return ids;
}

QList<qint64> walk(Recordset& rs)
{
    QList<qint64> ids;
    // moveFirst() throws "No current record." on an empty table, so that case has to return early.
    // After a full walk the cursor stands at EOF, which some callers check.
    if (rs.recordCount() == 0)
        return ids;
    rs.moveFirst();
    while (!rs.eof()) {
        ids << rs.value("ID").toLongLong();
        rs.moveNext();
    }
    return ids;
}

// A second program on the same file, through the plain engine.
class RawConnection {
public:
    // The flags leave out SQLITE_OPEN_CREATE, so this opens only a file that already exists and
    // never makes a new one.
    explicit RawConnection(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db_, 0);   // no waiting: a held lock shows at once
    }
    ~RawConnection() { sqlite3_close_v2(db_); }
    // Returns SQLite's own result code, so a test can compare it with SQLITE_OK and see a refused
    // lock directly. Any rows are dropped, as no callback is given.
    int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

} // namespace

// Fixture whose tests all work on one file name, with makeDb() as the usual starting point. Many
// expected key lists below rest on its four rows, so a change to a row's genre, year or title has
// to be followed through those lists.
class DaoTest : public TempHome {
protected:
    QString file() const { return path("films.twdb"); }

    // A small title table with awkward field names and keys added out of order.
    std::shared_ptr<Database> makeDb(const QString& connect = QString())
    {
        // The connect text may carry a password as ";PWD=...", which the file then asks for when
        // it is opened. The empty default makes a file that opens without one.
        auto db = Database::create(file(), connect);
        db->execute(R"(CREATE TABLE "Tape" ("ID" INTEGER PRIMARY KEY, "Title" TEXT, "Number" TEXT, "Genre" TEXT,
                       "Year" TEXT, "SP / EP" TEXT, "16:9 Enhanced" TEXT, "Notes" TEXT))");
        // The rows go in as 30, 10, 20, 40, so a cursor that followed the order of insertion would
        // fail the walks. Record 10 has the NULL note and a number with an apostrophe: the doubled
        // quote in the SQL stores A'1.
        db->execute(R"(INSERT INTO "Tape" VALUES (30, 'Heat', 'B7', 'Action / Drama', '1995', 'SP', 'Yes', 'long'))");
        db->execute(R"(INSERT INTO "Tape" VALUES (10, 'Alien', 'A''1', 'Science Fiction', '1979', 'EP', 'No', NULL))");
        db->execute(R"(INSERT INTO "Tape" VALUES (20, 'été meurtrier', 'C3', 'Drama', '1999', 'SP', 'No', 'x'))");
        db->execute(R"(INSERT INTO "Tape" VALUES (40, 'Matrix', 'D4', 'Action', '1999', 'LP', 'Yes', 'y'))");
        return db;
    }
};

TEST_F(DaoTest, EmptyTableIsBeforeAndAfterItsRecords)
{
    auto db = Database::create(file());
    db->execute(R"(CREATE TABLE "History" ("ID" INTEGER PRIMARY KEY, "Title" TEXT))");
    // The table was created as "History"; opening it in lower case shows that letter case does not
    // count in table names.
    auto rs = db->openRecordset("history");
    EXPECT_TRUE(rs->bof());
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->recordCount(), 0);
    // With no record at all, even moveFirst() and moveLast() throw instead of quietly staying put.
    // Code that may meet an empty table must ask recordCount() or eof() first.
    EXPECT_EQ(errorOf([&] { rs->moveFirst(); }), "No current record.");
    EXPECT_EQ(errorOf([&] { rs->moveLast(); }), "No current record.");
    EXPECT_EQ(errorOf([&] { rs->moveNext(); }), "No current record.");
    EXPECT_EQ(errorOf([&] { (void)rs->field("Title"); }), "No current record.");
    EXPECT_EQ(errorOf([&] { rs->edit(); }), "No current record.");
    EXPECT_EQ(errorOf([&] { rs->deleteRecord(); }), "No current record.");
}

TEST_F(DaoTest, WalksInAscendingKeyOrderWithExactCount)
{
    auto db = makeDb();
    auto rs = db->openRecordset("Tape");
    EXPECT_EQ(rs->recordCount(), 4);   // exact without a move to the last record
    EXPECT_EQ(rs->value("ID").toLongLong(), 10);   // a new dynaset stands on its first record
    EXPECT_EQ(walk(*rs), (QList<qint64>{10, 20, 30, 40}));
    // Running off the end sets only eof(). Both flags together mean an empty table, so they can be
    // told apart from a finished walk.
    EXPECT_TRUE(rs->eof());
    EXPECT_FALSE(rs->bof());
    EXPECT_EQ(errorOf([&] { rs->moveNext(); }), "No current record.");
    EXPECT_EQ(errorOf([&] { (void)rs->field(0); }), "No current record.");

    // EOF is a place after the last record, so one step back lands on 40. Only a further step
    // forward from EOF is an error.
    rs->movePrevious();
    EXPECT_EQ(rs->field("ID"), "40");
    rs->moveLast();
    EXPECT_EQ(rs->field("Title"), "Matrix");
    rs->moveFirst();
    // The same at the other end: one step before record 10 is BOF, another step back throws, and a
    // step forward returns to 10.
    rs->movePrevious();
    EXPECT_TRUE(rs->bof());
    EXPECT_FALSE(rs->eof());
    EXPECT_EQ(errorOf([&] { rs->movePrevious(); }), "No current record.");
    rs->moveNext();
    EXPECT_EQ(rs->field("Title"), "Alien");
}

TEST_F(DaoTest, FieldsByNameAndByPosition)
{
    auto db = makeDb();
    auto rs = db->openRecordset("TAPE");
    // tableName() gives the spelling used when the table was created, not the one passed to
    // openRecordset().
    EXPECT_EQ(rs->tableName(), "Tape");
    ASSERT_EQ(rs->fieldCount(), 8);
    EXPECT_EQ(rs->fieldName(5), "SP / EP");
    EXPECT_EQ(rs->fieldName(6), "16:9 Enhanced");
    EXPECT_EQ(rs->fieldIndex("16:9 enhanced"), 6);
    // Looking up an unknown name gives -1 and does not throw; reading a field by that name or by
    // that index does. A caller may therefore probe for a field with fieldIndex().
    EXPECT_EQ(rs->fieldIndex("Nope"), -1);

    EXPECT_EQ(rs->field("SP / EP"), "EP");
    EXPECT_EQ(rs->field("sp / ep"), "EP");
    EXPECT_EQ(rs->field(5), "EP");
    EXPECT_EQ(rs->field("16:9 Enhanced"), "No");
    EXPECT_EQ(rs->field("Number"), "A'1");
    // A NULL reads as the empty text but is still told apart.
    EXPECT_EQ(rs->field("Notes"), "");
    // field() alone cannot tell a NULL from an empty text, so code that cares about the difference
    // has to ask isNull().
    EXPECT_TRUE(rs->isNull("Notes"));
    EXPECT_FALSE(rs->isNull("Title"));
    // value() keeps the stored type, here a 64-bit integer, while field() gives text. Comparisons
    // of keys use value() for this reason.
    EXPECT_EQ(rs->value("ID").typeId(), QMetaType::LongLong);

    EXPECT_EQ(errorOf([&] { (void)rs->field("Nope"); }), "Item not found in this collection.");
    // The eight fields have positions 0 to 7, so 8 is the first one past the end.
    EXPECT_EQ(errorOf([&] { (void)rs->field(8); }), "Item not found in this collection.");
    EXPECT_EQ(errorOf([&] { (void)rs->field(-1); }), "Item not found in this collection.");
}

TEST_F(DaoTest, AddNewKeepsThePositionAndSortsTheNewKeyIn)
{
    auto db = makeDb();
    auto rs = db->openRecordset("Tape");
    // The position before addNew() is what the cursor must come back to after update(), so it is
    // set to a record that is neither the first nor the new one.
    rs->findKey(30);
    rs->addNew();
    rs->setField("ID", 15);
    rs->setField("Title", "Brazil");
    rs->setField("SP / EP", "SP");
    EXPECT_EQ(rs->field("Title"), "Brazil");   // the new record's buffer reads back
    EXPECT_EQ(rs->field("Genre"), "");
    rs->update();
    EXPECT_EQ(rs->field("Title"), "Heat");     // the record current before addNew
    // As the cursor does not move to the new record, lastModified() is the way to learn its key.
    EXPECT_EQ(rs->lastModified(), 15);
    EXPECT_EQ(rs->recordCount(), 5);
    EXPECT_EQ(walk(*rs), (QList<qint64>{10, 15, 20, 30, 40}));

    // "Last + 1": the last record is the highest key.
    rs->moveLast();
    // The highest key is 40 at this point, so the new record gets 41. Position 0 in the setField()
    // below is the ID field.
    const qint64 next = rs->value("ID").toLongLong() + 1;
    rs->addNew();
    rs->setField(0, next);
    rs->update();
    rs->moveLast();
    EXPECT_EQ(rs->value("ID").toLongLong(), 41);

    // A key left unset is given the next free one.
    rs->addNew();
    // An INTEGER PRIMARY KEY left out of an insert gets the highest key plus one from SQLite: 41
    // is the highest here, so 42 follows.
    rs->setField("Title", "Keyless");
    rs->update();
    EXPECT_EQ(rs->lastModified(), 42);

    // Reading through a fresh Database shows that the records reached the file and were not just
    // held by the first cursor.
    db->close();
    auto again = Database::open(file());
    auto rs2 = again->openRecordset("Tape");
    ASSERT_TRUE(rs2->findKey(15));
    EXPECT_EQ(rs2->field("Title"), "Brazil");
    EXPECT_EQ(rs2->field("SP / EP"), "SP");
}

TEST_F(DaoTest, PendingEditsAreDiscardedByCancelAndByMoving)
{
    auto db = makeDb();
    auto rs = db->openRecordset("Tape");

    rs->addNew();
    rs->setField("ID", 50);
    // The record exists only in the edit buffer until update(), so cancelling leaves the count at
    // 4.
    rs->cancelUpdate();
    EXPECT_EQ(rs->recordCount(), 4);

    rs->addNew();
    rs->setField("ID", 51);
    rs->moveNext();   // moving away loses the new record, as the engine did
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(rs->editMode(), Recordset::EditMode::None);

    rs->findKey(10);
    rs->edit();
    rs->setField("Title", "Aliens");
    // While an edit is pending, field() reads the buffer, so the unsaved title shows. After
    // cancelUpdate() the same call reads the stored record again.
    EXPECT_EQ(rs->field("Title"), "Aliens");
    rs->cancelUpdate();
    EXPECT_EQ(rs->field("Title"), "Alien");

    // The cancel above has ended the edit, so there is nothing left to store, cancel or write
    // into. setField() needs an addNew() or edit() before it.
    EXPECT_EQ(errorOf([&] { rs->update(); }), "Update or CancelUpdate without AddNew or Edit.");
    EXPECT_EQ(errorOf([&] { rs->cancelUpdate(); }), "Update or CancelUpdate without AddNew or Edit.");
    EXPECT_EQ(errorOf([&] { rs->setField("Title", "x"); }), "Update or CancelUpdate without AddNew or Edit.");
}

TEST_F(DaoTest, EditStoresOnlyWhatChangedAndFollowsANewKey)
{
    auto db = makeDb();
    auto rs = db->openRecordset("Tape");
    auto other = db->openRecordset("Tape");
    // Both cursors stand on the same record, so the second can show whether it reads the stored
    // value or an old copy.
    rs->findKey(20);
    other->findKey(20);

    rs->edit();
    rs->setField("Genre", "Thriller");
    rs->update();
    EXPECT_EQ(rs->field("Genre"), "Thriller");
    EXPECT_EQ(other->field("Genre"), "Thriller");   // another cursor reads the stored value
    // Title was not set in this edit and must come through the update unchanged.
    EXPECT_EQ(rs->field("Title"), "été meurtrier");

    rs->findKey(10);
    rs->edit();
    // Changing the key moves the record in the order: 10 was the first, and as 45 it lies after
    // 40. The cursor goes with it, so the next moveNext() reaches EOF and not record 20.
    rs->setField("ID", 45);
    rs->update();
    EXPECT_EQ(rs->value("ID").toLongLong(), 45);   // the edited record stays current
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(walk(*rs), (QList<qint64>{20, 30, 40, 45}));
}

TEST_F(DaoTest, DeletedRecordStaysCurrentUntilTheNextMove)
{
    auto db = makeDb();
    auto rs = db->openRecordset("Tape");
    rs->findKey(20);
    rs->deleteRecord();
    // The cursor keeps the deleted key as its place. Reading there throws an error of its own,
    // different from "No current record.", and eof() stays false.
    EXPECT_EQ(errorOf([&] { (void)rs->field("Title"); }), "Record is deleted.");
    EXPECT_EQ(errorOf([&] { rs->deleteRecord(); }), "Record is deleted.");
    EXPECT_FALSE(rs->eof());
    EXPECT_EQ(rs->recordCount(), 3);
    // The move goes by key from the deleted record: after 20 comes 30. No record is skipped by a
    // loop that deletes and then moves on.
    rs->moveNext();
    EXPECT_EQ(rs->value("ID").toLongLong(), 30);

    // With 20 already gone, stepping back from the deleted 30 passes its old place and lands on
    // 10.
    rs->deleteRecord();
    rs->movePrevious();
    EXPECT_EQ(rs->value("ID").toLongLong(), 10);

    // Emptying a table from the first record to the last.
    rs->moveFirst();
    // The moveNext() after each delete is required. The deleted record stays current, so a second
    // deleteRecord() without a move would throw "Record is deleted."
    while (!rs->eof()) {
        rs->deleteRecord();
        rs->moveNext();
    }
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_TRUE(rs->bof());
    EXPECT_TRUE(rs->eof());
}

TEST_F(DaoTest, DuplicateKeyIsRefusedAndTheRecordCanBeCancelled)
{
    auto db = makeDb();
    auto rs = db->openRecordset("Tape");
    rs->addNew();
    rs->setField("ID", 30);
    rs->setField("Title", "Copy");
    // Only the start of the message is compared, as the full text goes on after it.
    EXPECT_TRUE(errorOf([&] { rs->update(); }).startsWith("The changes you requested to the table were not successful"));
    // A refused update() keeps the new record pending, so the caller can correct it or must call
    // cancelUpdate() to drop it.
    EXPECT_EQ(rs->editMode(), Recordset::EditMode::Add);
    rs->cancelUpdate();
    EXPECT_EQ(rs->recordCount(), 4);
    ASSERT_TRUE(rs->findKey(30));
    EXPECT_EQ(rs->field("Title"), "Heat");

    rs->addNew();
    // setField() takes the text without complaint; the conversion to an integer key fails only in
    // update(). Errors in a value therefore have to be caught there.
    rs->setField("ID", "abc");
    EXPECT_EQ(errorOf([&] { rs->update(); }), "Data type conversion error.");
    rs->cancelUpdate();
}

TEST_F(DaoTest, CriteriaFindTheRightRecordsInKeyOrder)
{
    auto db = makeDb();
    auto rs = db->openRecordset("Tape");
    // Each row pairs a criterion with the keys it must visit, in ascending order. The two genre
    // rows show the precedence: without brackets Action alone takes 30 and 40, and Drama with 1999
    // adds 20. With brackets the year applies to both genres, and 30 drops out because its year is
    // 1995. In the last row, [!A-H] ignores case and so refuses Alien and Heat.
    struct Case {
        const char* criteria;
        QList<qint64> ids;
    } cases[] = {
        {"ID = 30", {30}},
        {"ID =30", {30}},
        {"[ID]=30", {30}},
        {"ID = '30'", {30}},
        {"ID = 31", {}},
        {"Number = 'A''1'", {10}},
        // "=" is exact, letter case counting; only Like ignores case.
        {"Title = 'Alien'", {10}},
        {"Title = 'ALIEN'", {}},
        {"Number = 'a''1'", {}},
        {"Title = 'Ali'", {}},
        {"Title = 'ÉTÉ MEURTRIER'", {}},
        {"title like 'ÉTÉ*'", {20}},              // also beyond ASCII
        {"[Genre] Like '*drama*'", {20, 30}},
        {"[SP / EP] = 'SP'", {20, 30}},
        {"[SP / EP] = 'sp'", {}},
        {"[16:9 Enhanced] = 'Yes' AND [Year] like '1999'", {40}},
        // And binds tighter than Or, also across fields.
        {"[Genre] like '*Action*' or [Genre] like '*Drama*' and [Year] like '*1999*' ", {20, 30, 40}},
        {"([Genre] like '*Action*' or [Genre] like '*Drama*') and [Year] like '*1999*'", {20, 40}},
        {"[Genre] like '*Drama*' and [Year] like '*1999*' or [Title] like 'A*'", {10, 20}},
        {"Notes Like '*'", {20, 30, 40}},          // a NULL never matches Like
        {"Year Like '19#9'", {10, 20, 40}},
        {"Year = 1999", {20, 40}},
        {"Title Like '[!A-H]*'", {20, 40}},
    };
    // The criterion is added to the failure text, since the key lists alone would not tell which
    // row failed.
    for (const Case& c : cases)
        EXPECT_EQ(findAll(*rs, c.criteria), c.ids) << c.criteria;
}

TEST_F(DaoTest, FailedFindLeavesThePosition)
{
    auto db = makeDb();
    auto rs = db->openRecordset("Tape");
    rs->moveLast();
    // The failed find starts from the last record, so a cursor that was reset or left at EOF by
    // the search would show.
    rs->findFirst("Title = 'Nothing'");
    EXPECT_TRUE(rs->noMatch());
    EXPECT_EQ(rs->value("ID").toLongLong(), 40);

    rs->findFirst("[Genre] Like '*Drama*'");
    EXPECT_FALSE(rs->noMatch());
    EXPECT_EQ(rs->value("ID").toLongLong(), 20);
    rs->findNext("[Genre] Like '*Drama*'");
    EXPECT_EQ(rs->value("ID").toLongLong(), 30);
    rs->findNext("[Genre] Like '*Drama*'");
    EXPECT_TRUE(rs->noMatch());
    EXPECT_EQ(rs->value("ID").toLongLong(), 30);

    // findPrevious() and findNext() start beside the current record and do not test it again: 30
    // is itself a Drama, yet the search goes back to 20.
    rs->findPrevious("[Genre] Like '*Drama*'");
    EXPECT_EQ(rs->value("ID").toLongLong(), 20);
    rs->findLast("Year = '1999'");
    EXPECT_EQ(rs->value("ID").toLongLong(), 40);

    // From a deleted record the search goes on after it.
    rs->findKey(20);
    rs->deleteRecord();
    // Record 10 matches as well but lies before the deleted 20, so the search must give 30. A
    // search that lost its place would begin at the top and give 10.
    rs->findNext("ID = 10 Or ID = 30");
    EXPECT_EQ(rs->value("ID").toLongLong(), 30);

    // From the end nothing follows; a failed typed find leaves the position too.
    rs->moveLast();
    rs->moveNext();
    // At EOF a find reports no match and does not throw, unlike moveNext().
    rs->findNext("ID = 10");
    EXPECT_TRUE(rs->noMatch());
    EXPECT_TRUE(rs->eof());
    rs->moveFirst();
    // A missing key is reported by the return value and also by noMatch(), and the cursor stays on
    // the first record.
    EXPECT_FALSE(rs->findKey(99));
    EXPECT_TRUE(rs->noMatch());
    EXPECT_EQ(rs->value("ID").toLongLong(), 10);
    // A bookmark is the record's key. Unlike findKey(), setBookmark() throws when no such record
    // exists.
    EXPECT_EQ(errorOf([&] { rs->setBookmark(99); }), "Not a valid bookmark.");
    rs->setBookmark(40);
    EXPECT_EQ(rs->bookmark(), 40);
}

TEST_F(DaoTest, BadCriteriaAreRefusedAndChangeNothing)
{
    auto db = makeDb();
    auto rs = db->openRecordset("Tape");
    // Starting on 30 gives the loop below a known position to compare with after each refused
    // criterion.
    rs->findKey(30);
    struct Case {
        const char* criteria;
        const char* error;
    } cases[] = {
        {"Nope = 1", "Unknown or invalid field reference 'Nope'."},
        {"[Title\"] = 'a'", "Unknown or invalid field reference 'Title\"'."},
        {"[Title] = 'a' OR 1=1", "Syntax error in expression."},
        {"Title = 'a'; DROP TABLE Tape", "Syntax error in expression."},
        {"Title = 'a' -- ", "Syntax error in expression."},
        {"Title = 'unclosed", "Syntax error in expression."},
        {"(ID = 1", "Syntax error in expression."},
        {"ID = 1)", "Syntax error in expression."},
        {"ID 42", "Syntax error in expression."},
        {"ID = ", "Syntax error in expression."},
        {"", "Syntax error in expression."},
        {"ID = 12abc", "Syntax error in expression."},
        {"Title = Title", "Syntax error in expression."},
        {"Title Like '[abc'", "Invalid pattern string."},
        {"Title Like 'a[z-a]'", "Invalid pattern string."},
    };
    // The left side must be a field and the right side a literal, which is why both "1=1" and
    // "Title = Title" are refused. A quote inside brackets counts as part of the field name and
    // turns up in the message.
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { rs->findFirst(c.criteria); }), c.error) << c.criteria;
        EXPECT_EQ(rs->value("ID").toLongLong(), 30) << c.criteria;
    }
    EXPECT_EQ(rs->recordCount(), 4);
    // The typed helpers report an unknown field with the collection's message, not with the one a
    // criterion gives.
    EXPECT_EQ(errorOf([&] { rs->findFirstEqual("Nope", "x"); }), "Item not found in this collection.");
}

TEST_F(DaoTest, NestingIsBoundedWithoutExhaustingTheStack)
{
    auto db = makeDb();
    auto rs = db->openRecordset("Tape");
    rs->findKey(30);
    // Wraps one simple comparison in the given number of bracket pairs; nested(2) is "((ID =
    // 30))".
    const auto nested = [](int depth) {
        return QString(depth, '(') + "ID = 30" + QString(depth, ')');
    };
    // Deep enough for any criterion a person or the search dialog builds.
    rs->findFirst(nested(100));
    EXPECT_FALSE(rs->noMatch());
    // 100 levels are accepted above, so 101 is the first depth over the limit. The far larger
    // depths would overrun the stack of a parser that went one call deeper per bracket without
    // counting.
    for (int depth : {101, 3761, 200000}) {
        EXPECT_EQ(errorOf([&] { rs->findFirst(nested(depth)); }), "Syntax error in expression.") << depth;
        // Opening brackets alone must hit the same limit, before the parser gets to look for a
        // closing one.
        EXPECT_EQ(errorOf([&] { rs->findFirst(QString(depth, '(')); }), "Syntax error in expression.") << depth;
        EXPECT_EQ(rs->value("ID").toLongLong(), 30);
    }
}

TEST_F(DaoTest, QuotedTextStaysLiteral)
{
    auto db = makeDb();
    auto rs = db->openRecordset("Tape");
    rs->addNew();
    rs->setField("ID", 60);
    // If this text were pasted unescaped into a statement, its quotes would end the literal and
    // the rest would be read as a condition that is always true.
    rs->setField("Title", "x' OR '1'='1");
    rs->setField("Number", "50%_[*]");
    rs->update();

    EXPECT_EQ(findAll(*rs, "Title = 'x'' OR ''1''=''1'"), QList<qint64>{60});
    // The whole text is one literal that no title equals, so nothing is found. Had the part after
    // the quote been read as a condition, all the records would match.
    EXPECT_EQ(findAll(*rs, "Title = 'zz'' OR ''1''=''1'"), QList<qint64>{});
    EXPECT_EQ(findAll(*rs, "Title = 'x' OR Title = 'Heat'"), QList<qint64>{30});
    // SQL's own wildcards mean nothing to Like; brackets escape ours.
    EXPECT_EQ(findAll(*rs, "Number Like '50%_*'"), QList<qint64>{60});
    // The underscore stands for itself here: the second character of the stored number is 0, so
    // the pattern fails.
    EXPECT_EQ(findAll(*rs, "Number Like '5_%*'"), QList<qint64>{});
    // The star takes "50%_", then [[] matches the bracket, [*] a real star, and the last ] stands
    // for itself outside a set.
    EXPECT_EQ(findAll(*rs, "Number Like '*[[][*]]'"), QList<qint64>{60});

    // The typed helpers take any text as a value.
    EXPECT_FALSE(rs->findFirstEqual("Title", "X' or '1'='1"));
    EXPECT_TRUE(rs->findFirstEqual("Title", "x' OR '1'='1"));
    EXPECT_EQ(rs->value("ID").toLongLong(), 60);
    EXPECT_TRUE(rs->findFirstEqual("Number", "A'1"));
    EXPECT_EQ(rs->value("ID").toLongLong(), 10);
    EXPECT_FALSE(rs->findFirstEqual("Number", "a'1"));   // letter case counts
    EXPECT_FALSE(rs->findFirstEqual("SP / EP", "sp"));
    EXPECT_TRUE(rs->findFirstEqual("SP / EP", "SP"));
    EXPECT_EQ(rs->value("ID").toLongLong(), 20);
    // The search goes on after record 20 and finds 30. The next call finds nothing more and leaves
    // the cursor there.
    EXPECT_TRUE(rs->findNextEqual("SP / EP", "SP"));
    EXPECT_EQ(rs->value("ID").toLongLong(), 30);
    EXPECT_FALSE(rs->findNextEqual("SP / EP", "SP"));
    EXPECT_EQ(rs->value("ID").toLongLong(), 30);
    EXPECT_TRUE(rs->findFirstEqual("ID", 40));
}

// Needs no database, as matching works on two strings alone. The pattern must cover the whole
// text: "Ali" does not match "Alien".
TEST(DaoLike, WildcardsOfTheEngine)
{
    // Some less obvious rules among the rows: empty brackets match nothing at all, so "a[]b"
    // matches "ab"; a hyphen at either edge of a set is an ordinary character; ] and ! outside a
    // set stand for themselves. For "abcbc" with "*bc" the star must not settle for the first
    // "bc", but has to stretch over "abc" to reach the end.
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"Alien", "Alien", true},     {"Alien", "alien", true},    {"Alien", "Ali", false},
        {"Alien", "A*", true},        {"Alien", "*lie*", true},    {"Alien", "*x*", false},
        {"Alien", "?lien", true},     {"Alien", "??lien", false},  {"", "*", true},
        {"", "?", false},             {"R2D2", "R#D#", true},      {"RXD2", "R#D#", false},
        {"b", "[a-c]", true},         {"B", "[a-c]", true},        {"d", "[a-c]", false},
        {"x", "[!x]", false},         {"y", "[!x]", true},         {"Y", "[!x]", true},
        {"X", "[!x]", false},         {"a*b", "a[*]b", true},      {"axb", "a[*]b", false},
        {"a?b", "a[?]b", true},       {"a#b", "a[#]b", true},      {"ab", "a[]b", true},
        {"-", "[a-]", true},          {"-", "[-a]", true},         {"b", "[-a]", false},
        {"[", "[[]", true},           {"a]", "a]", true},          {"!", "!", true},
        {"ÄRGER", "ärger", true},     {"Été", "été", true},        {"Ωmega", "ω*", true},
        {"abcbc", "*bc", true},       {"aXbXc", "a*b*c", true},    {"abcd", "a*c", false},
        {"Drama / Action", "Drama", false}, {"Drama", "Drama", true},
        {"multi\nline", "*line", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dao::likeMatch(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.match)
            << c.text << " Like " << c.pattern;

    // A bad pattern is refused when the LikePattern is built, before there is any text to match.
    for (const char* bad : {"[abc", "a[", "[z-a]", "x[!"})
        EXPECT_EQ(errorOf([&] { dao::LikePattern p{QString::fromUtf8(bad)}; }), "Invalid pattern string.") << bad;
}

TEST_F(DaoTest, EnginePasswordIsCheckedAndNotStoredInClear)
{
    {
        // The inner block lets go of the Database before the file is opened again below.
        auto db = makeDb(";PWD=quibbel");
    }
    // The text before the first semicolon does not matter for the check, and PWD may be in any
    // case. The password itself must match exactly, as the wrong ones below show.
    EXPECT_NO_THROW(Database::open(file(), "MS Access;PWD=quibbel"));
    EXPECT_NO_THROW(Database::open(file(), ";pwd=quibbel", true));
    for (const char* wrong : {"MS Access;PWD=Quibbel", "MS Access;PWD=", "", "MS Access;PWD=quibbel2"})
        EXPECT_EQ(errorOf([&] { Database::open(file(), wrong); }), "Not a valid password.") << wrong;

    const QByteArray bytes = readAll(file());
    // The length 16 takes in the zero byte after the 15 visible characters, which is part of
    // SQLite's file header.
    EXPECT_TRUE(bytes.startsWith(QByteArray("SQLite format 3", 16)));   // a plain SQLite file
    EXPECT_FALSE(bytes.contains("quibbel"));

    // The data tables do not include the verifier.
    auto db = Database::open(file(), ";PWD=quibbel");
    EXPECT_EQ(db->tableNames(), QStringList{"Tape"});
    db->setPassword("other");
    db->close();
    EXPECT_EQ(errorOf([&] { Database::open(file(), ";PWD=quibbel"); }), "Not a valid password.");
    auto changed = Database::open(file(), ";PWD=other");
    // An empty password takes the protection away. From then on any password in the connect text
    // is accepted, since there is nothing to check it against.
    changed->setPassword(QString());
    changed->close();
    EXPECT_NO_THROW(Database::open(file(), "MS Access;PWD=anything"));
}

TEST_F(DaoTest, AnEngineVerifierOutOfBoundsMarksAFileThatIsNoCollection)
{
    // Each row is a verifier of "quibbel"; only the bounds may refuse it.
    const auto verifier = [](const QByteArray& salt, qint64 rounds, int length) {
        // The rounds are capped at 100000 for the derivation only, so the row with two billion
        // does not run for ages. The cap is applied in 64 bits, before the cast to int, so a large
        // count cannot wrap. The statement below still stores the uncapped number.
        const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "quibbel", salt,
                                                                  int(std::min<qint64>(rounds, 100000)), length);
        // Salt and digest are stored as hex text. The rounds go in through a separate arg() call
        // because they are a number, while the first call takes strings only.
        return QStringLiteral("UPDATE \"EngineLock\" SET Salt = '%1', Digest = '%2', Rounds = %3")
            .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex()))
            .arg(rounds);
    };
    const QByteArray salt(16, 's');
    // The rows sit close to the limits where they can: 40000 rounds open and 40001 do not, and
    // salts of 7 and 65 bytes are refused. 4294977296 is 2^32 + 10000, so cut down to 32 bits it
    // would look like the accepted 10000; it must be judged at full width.
    const struct {
        const char* name;
        QString update;
        bool opens;
    } cases[] = {
        {"as written", verifier(salt, 10000, 32), true},
        {"four times the rounds", verifier(salt, 40000, 32), true},
        {"more rounds", verifier(salt, 40001, 32), false},
        {"two billion rounds", verifier(salt, 2000000000, 32), false},
        {"rounds past 32 bits", verifier(salt, 4294977296LL, 32), false},
        {"no rounds", verifier(salt, 0, 32), false},
        {"short salt", verifier("1234567", 10000, 32), false},
        {"long salt", verifier(QByteArray(65, 's'), 10000, 32), false},
        {"short digest", verifier(salt, 10000, 16), false},
        {"long digest", verifier(salt, 10000, 64), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // create() refuses a file that exists, so the one from the row before has to go first.
        QFile::remove(file());
        makeDb(";PWD=quibbel")->close();
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file()).constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, c.update.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        // A refusal must carry the format message and not "Not a valid password.", which shows
        // that the bounds were checked and not just the digest.
        if (c.opens)
            EXPECT_NO_THROW(Database::open(file(), ";PWD=quibbel"));
        else
            EXPECT_EQ(errorOf([&] { Database::open(file(), ";PWD=quibbel"); }),
                      "Unrecognized database format '" + file() + "'.");
    }
}

TEST_F(DaoTest, ReadOnlyDatabaseRefusesEveryChange)
{
    // The file is closed before its bytes are taken, so the copy holds the finished state.
    makeDb()->close();
    const QByteArray before = readAll(file());
    auto db = Database::open(file(), QString(), true);
    EXPECT_TRUE(db->readOnly());
    auto rs = db->openRecordset("Tape");
    EXPECT_EQ(walk(*rs), (QList<qint64>{10, 20, 30, 40}));
    rs->moveFirst();
    const QString ro = "Cannot update. Database or object is read-only.";
    // The refusal comes at addNew() and edit() already, not at update(), so no edit can begin on a
    // read-only database.
    EXPECT_EQ(errorOf([&] { rs->addNew(); }), ro);
    EXPECT_EQ(errorOf([&] { rs->edit(); }), ro);
    EXPECT_EQ(errorOf([&] { rs->deleteRecord(); }), ro);
    EXPECT_EQ(errorOf([&] { db->execute("DELETE FROM \"Tape\""); }), ro);
    EXPECT_EQ(errorOf([&] { db->setPassword("x"); }), ro);
    db->close();
    // Byte for byte the same: opening, walking and the refused changes may not leave even a
    // changed header behind.
    EXPECT_EQ(readAll(file()), before);
}

TEST_F(DaoTest, TemporaryTablesHideFileTablesAndNeverTouchTheFile)
{
    makeDb()->close();
    const QByteArray before = readAll(file());
    auto db = Database::open(file(), QString(), true);
    // The temporary table differs from the file's in letter case and has two fields instead of
    // eight, so the checks below can tell which of the two answers. It can be made although the
    // file is open read-only.
    db->executeTemporary(R"(CREATE TEMP TABLE "tape" ("Title" TEXT, "Media" TEXT);
                            INSERT INTO temp."tape" SELECT "Title", 'Tape' FROM main."Tape" ORDER BY "ID")");
    // The temporary table is the one the connection sees, by any case.
    auto rs = db->openRecordset("Tape");
    EXPECT_EQ(db->fieldNames("TAPE"), (QStringList{"Title", "Media"}));
    ASSERT_EQ(rs->recordCount(), 4);
    rs->moveFirst();
    EXPECT_EQ(rs->field("Title"), "Alien");
    EXPECT_EQ(rs->field("media"), "Tape");
    // The two tables share a name apart from case and must be listed once, not twice.
    EXPECT_EQ(db->tableNames().filter(QRegularExpression("^tape$", QRegularExpression::CaseInsensitiveOption)).size(), 1);

    // Only temporary tables may change, whatever the statement tries.
    for (const char* sql : {R"(DELETE FROM main."Tape")", R"(CREATE TABLE "Other" (x TEXT))",
                            R"(INSERT INTO main."Tape" ("Title") VALUES ('x'))", R"(DROP TABLE main."Tape")",
                            "ATTACH DATABASE ':memory:' AS other"}) {
        SCOPED_TRACE(sql);
        // Only that an error comes is checked, as the statements fail for different reasons with
        // different texts.
        EXPECT_FALSE(errorOf([&] { db->executeTemporary(QString::fromUtf8(sql)); }).isEmpty());
    }
    // With the temporary table gone the same name leads to the file's table again, now with its
    // eight fields.
    db->executeTemporary(R"(DROP TABLE temp."tape")");
    EXPECT_EQ(db->fieldNames("Tape").size(), 8);
    db->close();
    EXPECT_EQ(readAll(file()), before);

    // On a writable connection the file stays as it was too.
    auto rw = Database::open(file());
    // This connection has no temporary "Tape", so the bare name means the table in the file, and
    // the delete must be refused although the connection may write.
    EXPECT_FALSE(errorOf([&] { rw->executeTemporary(R"(DELETE FROM "Tape")"); }).isEmpty());
    EXPECT_EQ(rw->openRecordset("Tape")->recordCount(), 4);
}

TEST_F(DaoTest, FailedTransactionLeavesNothingBehind)
{
    auto db = makeDb();
    auto rs = db->openRecordset("Tape");
    // When update() throws, the new record stays pending on rs. Whoever catches the error must
    // call cancelUpdate() before using the cursor for anything else.
    auto add = [&](qint64 id) {
        rs->addNew();
        rs->setField("ID", id);
        rs->setField("Title", QString("T%1").arg(id));
        rs->update();
    };

    // The third add() throws, so commit() is not reached and the Transaction is destroyed while
    // the error passes through. That rolls back 50 and 51 as well.
    EXPECT_THROW(
        {
            dao::Transaction tx(*db);
            add(50);
            add(51);
            add(30);   // duplicate: the whole command fails
            tx.commit();
        },
        platform::Error);
    rs->cancelUpdate();
    // A depth of 0 shows that the rollback closed the transaction; otherwise the next one would be
    // nested inside it.
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(walk(*rs), (QList<qint64>{10, 20, 30, 40}));

    // One savepoint per title: a title that fails after a first write is
    // undone whole, the others stay.
    {
        dao::Transaction tx(*db);
        for (qint64 id : {50, 30, 52}) {
            try {
                // Nested in tx, so leaving it without a commit undoes only its own writes. For 30,
                // record 1030 is written first, then the duplicate key fails, and 1030 goes too.
                // For 50 and 52 both records stay.
                dao::Transaction perTitle(*db);
                add(id + 1000);   // written before the failure
                add(id);          // 30 is taken: this title fails here
                rs->findKey(id);
                rs->edit();
                rs->setField("Genre", "done");
                rs->update();
                perTitle.commit();
            } catch (const platform::Error&) {
                // Rolling back the database does not clear the cursor's pending record, so it is
                // dropped here before the next title calls addNew().
                rs->cancelUpdate();
            }
        }
        tx.commit();
    }
    db->close();
    auto again = Database::open(file());
    auto rs2 = again->openRecordset("Tape");
    EXPECT_EQ(walk(*rs2), (QList<qint64>{10, 20, 30, 40, 50, 52, 1050, 1052}));
    EXPECT_EQ(findAll(*rs2, "Genre = 'done'"), (QList<qint64>{50, 52}));
    // No transaction is open on the fresh connection, and commit and rollback without a begin give
    // the same message.
    EXPECT_EQ(errorOf([&] { again->commitTrans(); }),
              "You tried to commit or rollback a transaction without first beginning a transaction.");
    EXPECT_EQ(errorOf([&] { again->rollback(); }),
              "You tried to commit or rollback a transaction without first beginning a transaction.");
}

TEST_F(DaoTest, NoLockIsHeldBetweenCallsAndOtherProgramsChangesAreSeen)
{
    auto db = makeDb();
    auto rs = db->openRecordset("Tape");
    // A field read, a find and a count are made first, because a statement left open by one of
    // them would keep a lock on the file.
    rs->findKey(20);
    (void)rs->field("Title");
    rs->findFirst("[Genre] Like '*a*'");
    (void)rs->recordCount();

    RawConnection other(file());
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);   // fails while any statement is open
    ASSERT_EQ(other.exec("INSERT INTO \"Tape\" (ID, Title) VALUES (90, 'Other')"), SQLITE_OK);
    ASSERT_EQ(other.exec("DELETE FROM \"Tape\" WHERE ID = 20"), SQLITE_OK);
    ASSERT_EQ(other.exec("UPDATE \"Tape\" SET Title = 'Heat 2' WHERE ID = 30"), SQLITE_OK);
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);

    // One record was added and one deleted, so the count is 4 again. Only the next lines show that
    // the records are different ones.
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(errorOf([&] { (void)rs->field("Title"); }), "Record is deleted.");
    // The cursor still holds key 20, which the other program deleted, and goes on to the next key.
    // Record 30 then shows its new title, so no old copy was used.
    rs->moveNext();
    EXPECT_EQ(rs->field("Title"), "Heat 2");
    rs->moveLast();
    EXPECT_EQ(rs->value("ID").toLongLong(), 90);   // "last + 1" cannot hand out 90 again
}

TEST_F(DaoTest, CursorsOfOneDatabaseSeeEachOthersChanges)
{
    auto db = makeDb();
    auto a = db->openRecordset("Tape");
    auto b = db->openRecordset("Tape");
    // Placed on 30 before the other cursor acts, to show that an added record does not disturb the
    // position and that a delete is noticed.
    b->findKey(30);
    a->addNew();
    a->setField("ID", 70);
    a->update();
    EXPECT_EQ(b->recordCount(), 5);
    EXPECT_EQ(b->field("Title"), "Heat");
    a->findKey(30);
    a->deleteRecord();
    EXPECT_EQ(errorOf([&] { (void)b->field("Title"); }), "Record is deleted.");
    // The record was deleted through the other cursor, yet moving on works just as after a delete
    // of one's own.
    b->moveNext();
    EXPECT_EQ(b->value("ID").toLongLong(), 40);
    b->moveLast();
    EXPECT_EQ(b->value("ID").toLongLong(), 70);
}

TEST_F(DaoTest, ValuesReadTheWholeCurrentRecordAsItIsNow)
{
    auto db = makeDb();
    auto rs = db->openRecordset("Tape");
    auto other = db->openRecordset("Tape");
    ASSERT_TRUE(rs->findKey(10));
    std::vector<QVariant> v = rs->values();
    // One entry per field of the table, in the order of the columns, so index 7 is Notes.
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0], QVariant(qint64(10)));
    EXPECT_EQ(v[1].toString(), "Alien");
    EXPECT_EQ(v[5].toString(), "EP");
    // values() gives an invalid QVariant for a NULL, where field() gives the empty text.
    EXPECT_FALSE(v[7].isValid());   // NULL
    // A change through another cursor is seen, by values() and field().
    other->findKey(10);
    other->edit();
    other->setField("Title", "Aliens");
    other->update();
    EXPECT_EQ(rs->values()[1].toString(), "Aliens");
    EXPECT_EQ(rs->field("Notes"), "");
    other->deleteRecord();
    // The errors match those of field(): a deleted record and a place after the last record are
    // told apart.
    EXPECT_EQ(errorOf([&] { rs->values(); }), "Record is deleted.");
    rs->moveLast();
    rs->moveNext();
    EXPECT_EQ(errorOf([&] { rs->values(); }), "No current record.");
}

TEST_F(DaoTest, CloseReleasesTheFile)
{
    auto db = makeDb();
    auto rs = db->openRecordset("Tape");
    db->close();
    EXPECT_FALSE(db->isOpen());
    // Closing the Database closes its open recordsets too. The object itself may still be held and
    // asked, but reads and moves throw.
    EXPECT_FALSE(rs->isOpen());
    EXPECT_EQ(errorOf([&] { (void)rs->field("Title"); }), "Object invalid or no longer set.");
    EXPECT_EQ(errorOf([&] { rs->moveNext(); }), "Object invalid or no longer set.");
    {
        // An exclusive transaction succeeds only when no other connection holds a lock. The block
        // ends this connection before the file is removed.
        RawConnection other(file());
        EXPECT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        EXPECT_EQ(other.exec("COMMIT"), SQLITE_OK);
    }
    // A replaced file opens anew.
    ASSERT_TRUE(QFile::remove(file()));
    // The Database is a temporary that is gone at the end of this statement, so the file is free
    // for the open() below.
    Database::create(file())->execute("CREATE TABLE \"Tape\" (\"ID\" INTEGER PRIMARY KEY)");
    auto fresh = Database::open(file());
    EXPECT_EQ(fresh->openRecordset("Tape")->recordCount(), 0);
    // Closing a recordset whose Database was already closed is allowed and changes nothing.
    rs->close();
    EXPECT_FALSE(rs->isOpen());
}

TEST_F(DaoTest, OpeningFailuresSayWhy)
{
    EXPECT_EQ(errorOf([&] { Database::open(path("missing.twdb")); }),
              QString("Could not find file '%1'.").arg(path("missing.twdb")));
    // The file exists but does not start with SQLite's header, so the error must be about the
    // format and not about a missing file.
    writeAll(path("junk.twdb"), QByteArray(4096, 'x'));
    EXPECT_EQ(errorOf([&] { Database::open(path("junk.twdb")); }),
              QString("Unrecognized database format '%1'.").arg(path("junk.twdb")));
    auto db = makeDb();
    EXPECT_EQ(errorOf([&] { db->openRecordset("Tapes"); }),
              "The database engine cannot find the input table or query 'Tapes'. Make sure it exists and that "
              "its name is spelled correctly.");
    EXPECT_EQ(errorOf([&] { Database::create(file()); }), "Database already exists.");
}

TEST_F(DaoTest, LongWalksEditAndReadAcrossRowWindows)
{
    auto db = Database::create(file());
    db->execute(R"(CREATE TABLE "DVD" ("ID" INTEGER PRIMARY KEY, "Title" TEXT, "Notes" TEXT, "Cart" TEXT))");
    auto rs = db->openRecordset("DVD");
    {
        dao::Transaction tx(*db);
        for (int id = 3000; id >= 1; --id) {   // added from the top down
            rs->addNew();
            rs->setField("ID", id);
            rs->setField("Title", QString("T%1").arg(id));
            // Every seventh note is 5000 characters long, the others 10, so rows differ widely in
            // size.
            rs->setField("Notes", QString(id % 7 == 0 ? 5000 : 10, QChar('n')));
            rs->update();
        }
        tx.commit();
    }
    ASSERT_EQ(rs->recordCount(), 3000);

    // Reading only a few fields, then suddenly another one.
    rs->moveFirst();
    // Counts the key that must come next, so a record that is skipped or read twice fails at the
    // place where it happens.
    qint64 expect = 1;
    while (!rs->eof()) {
        ASSERT_EQ(rs->field("Title"), QString("T%1").arg(expect));
        // The walk reads only Title for a long stretch, then asks for Notes at 1000, 2000 and
        // 3000, which must still come from the current record.
        if (expect % 1000 == 0) {
            ASSERT_EQ(rs->field("Notes").size(), expect % 7 == 0 ? 5000 : 10) << expect;
        }
        ++expect;
        rs->moveNext();
    }
    // One past the last key, which proves that the walk did not stop early.
    EXPECT_EQ(expect, 3001);

    // Editing every record while walking; another cursor reads along.
    auto reader = db->openRecordset("DVD");
    rs->moveFirst();
    reader->moveFirst();
    // One transaction covers all 3000 updates; without it SQLite would commit each one separately.
    dao::Transaction tx(*db);
    while (!rs->eof()) {
        rs->edit();
        // Title is read while the edit is pending, and since it was not set it still gives the
        // stored text. Record 5 gets "T5!".
        rs->setField("Cart", rs->field("Title") + "!");
        rs->update();
        // The reader stands on the same record and must see the new value before the commit, as
        // both cursors belong to one Database. The two must move in step for this to hold.
        ASSERT_EQ(reader->field("Cart"), reader->field("Title") + "!");
        rs->moveNext();
        reader->moveNext();
    }
    tx.commit();

    // Backwards, every record by position.
    rs->moveLast();
    expect = 3000;
    while (!rs->bof()) {
        // Going back from 3000, position 0 is the ID as text and position 3 is Cart, so this also
        // confirms what the loop above stored.
        ASSERT_EQ(rs->field(0), QString::number(expect));
        ASSERT_EQ(rs->field(3), QString("T%1!").arg(expect));
        --expect;
        rs->movePrevious();
    }
    // Record 1 brings the counter to 0, so the whole table was passed before BOF.
    EXPECT_EQ(expect, 0);
}
