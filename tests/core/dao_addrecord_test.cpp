/*
 * Checks that a recordset's addRecord stores its values by field position and returns the key of
 * the new row, on a fresh one-table database for each test. A second recordset is opened on the
 * same table before anything is added, so rows stored through the first must also show up in the
 * second one's count, finds and value list.
 */
#include "testutil.h"

#include "core/dao.h"

using dao::Database;

class DaoAddRecordTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        db = Database::create(path("films.twdb"));
        db->execute("CREATE TABLE Tape (ID INTEGER PRIMARY KEY, Title TEXT, Year TEXT, Notes TEXT)");
    }
    std::shared_ptr<Database> db;
};

TEST_F(DaoAddRecordTest, StoresByPositionAndTheDynasetSeesTheRecords)
{
    auto rs = db->openRecordset("Tape");
    auto other = db->openRecordset("Tape");
    EXPECT_EQ(other->recordCount(), 0);
    {
        dao::Transaction tx(*db);
        EXPECT_EQ(rs->addRecord({"5", "Alien", "1979", QByteArrayView("", 0)}), 5);
        // Fewer values and null ones store NULL; no ID takes the next key.
        EXPECT_EQ(rs->addRecord({QByteArrayView(), "Heat"}), 6);
        const QByteArray text = QString("Ünïcode ✓").toUtf8();
        // Key 2 is stored after 5 and 6, so key order differs from the order of adding. The moves
        // below expect 2 first and 6 last.
        EXPECT_EQ(rs->addRecord({"2", text, QByteArrayView(), "a\r\nb"}), 2);
        tx.commit();
    }
    EXPECT_EQ(rs->lastModified(), 2);
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(other->recordCount(), 3);
    rs->moveFirst();
    EXPECT_EQ(rs->field("ID"), "2");
    EXPECT_EQ(rs->field("Title"), "Ünïcode ✓");
    EXPECT_TRUE(rs->isNull("Year"));
    EXPECT_EQ(rs->field("Notes"), "a\r\nb");
    rs->moveLast();
    EXPECT_EQ(rs->field("Title"), "Heat");
    EXPECT_TRUE(rs->isNull("Notes"));
    ASSERT_TRUE(other->findKey(5));
    EXPECT_FALSE(other->isNull("Notes"));   // empty text is not NULL
    EXPECT_EQ(other->value("ID").typeId(), QMetaType::LongLong);
    EXPECT_EQ(other->fieldValues("Title"), QStringList({"Ünïcode ✓", "Alien", "Heat"}));

    // A key that is taken, or more values than fields: refused, nothing stored.
    EXPECT_FALSE(errorOf([&] { rs->addRecord({"5", "Again"}); }).isEmpty());
    // Key 1 is free, so only the fifth value, one more than the table's four fields, can cause
    // this refusal.
    EXPECT_EQ(errorOf([&] { rs->addRecord({"1", "a", "b", "c", "d"}); }), "Item not found in this collection.");
    EXPECT_EQ(rs->recordCount(), 3);
}
