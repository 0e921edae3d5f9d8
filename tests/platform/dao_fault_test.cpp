/*
 * Makes chosen database statements fail and checks the error text, the transaction depth and the
 * stored records. A DatabaseFault acts while it is in scope, on the statements it names or, with
 * no names, on all of them. Records are changed through the shared recordset rs and checked
 * through title(), which reads them anew.
 */
#include "testutil.h"

#include "DatabaseFault.h"
#include "platform/Error.h"
#include "platform/dao.h"

using dao::Database;

class DaoFaultTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        db = Database::create(path("films.twdb"));
        db->execute(R"(CREATE TABLE "DVD" ("ID" INTEGER PRIMARY KEY, "Title" TEXT))");
        db->execute(R"(INSERT INTO "DVD" VALUES (1, 'Alien'), (2, 'Heat'))");
        rs = db->openRecordset("DVD");
    }
    void TearDown() override
    {
        // The recordset was opened from the database, so it is released first.
        rs.reset();
        db.reset();
        TempHome::TearDown();
    }

    QString title(qint64 id)
    {
        // A fresh recordset shows what is stored, not what rs still holds in an unfinished edit.
        auto fresh = db->openRecordset("DVD");
        return fresh->findKey(id) ? fresh->field("Title") : QStringLiteral("<missing>");
    }

    std::shared_ptr<Database> db;
    std::unique_ptr<dao::Recordset> rs;
};

TEST_F(DaoFaultTest, AFailingStatementThrowsTheEnginesTextAndChangesNothing)
{
    const struct {
        int code;
        QString text;
    } cases[] = {{SQLITE_IOERR, "Disk or network error."},
                 {SQLITE_FULL, "Disk or network error."},
                 {SQLITE_BUSY, "Couldn't update; currently locked."},
                 {SQLITE_READONLY, "Cannot update. Database or object is read-only."},
                 {SQLITE_CORRUPT, "Unrecognized database format '" + path("films.twdb") + "'."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        DatabaseFault fault({"UPDATE"}, -1, c.code);
        ASSERT_TRUE(rs->findKey(1));
        rs->edit();
        rs->setField("Title", "Changed");
        EXPECT_EQ(errorOf([&] { rs->update(); }), c.text);
        // Ends the edit that the failed update() left pending, so the next case starts from a
        // clean record.
        rs->cancelUpdate();
        EXPECT_EQ(title(1), "Alien");   // reads are not named by the fault
        EXPECT_EQ(fault.failures(), 1);
    }
    // Without the fault the same store goes through.
    rs->findKey(1);
    rs->edit();
    rs->setField("Title", "Changed");
    rs->update();
    EXPECT_EQ(title(1), "Changed");
}

TEST_F(DaoFaultTest, ReadsTransactionsAndCommitsFailWhereTheFaultNamesThem)
{
    {
        // Every statement: even finding a record fails.
        DatabaseFault fault;
        EXPECT_EQ(errorOf([&] { rs->findKey(2); }), "Disk or network error.");
        EXPECT_EQ(errorOf([&] { db->beginTrans(); }), "Disk or network error.");
        EXPECT_EQ(db->transactionDepth(), 0);
    }
    {
        // A commit that fails keeps nothing of the transaction.
        DatabaseFault fault({"COMMIT"});
        // Declared after the fault and so destroyed before it: the fault is still active when the
        // transaction ends.
        dao::Transaction tx(*db);
        rs->addNew();
        rs->setField("ID", 3);
        rs->setField("Title", "Brazil");
        rs->update();
        EXPECT_EQ(errorOf([&] { tx.commit(); }), "Disk or network error.");
        EXPECT_EQ(db->transactionDepth(), 0);
    }
    EXPECT_EQ(title(3), "<missing>");
    {
        // A fault for one statement: the second attempt goes through.
        DatabaseFault once({"INSERT"}, 1);
        rs->addNew();
        rs->setField("ID", 3);
        rs->setField("Title", "Brazil");
        EXPECT_FALSE(errorOf([&] { rs->update(); }).isEmpty());
        // Works without another addNew() or setField(), because the failed update() keeps the new
        // record and its values pending.
        rs->update();
        EXPECT_EQ(once.failures(), 1);
    }
    EXPECT_EQ(title(3), "Brazil");
    // Two records from SetUp() plus one: the failed attempts added nothing.
    EXPECT_EQ(rs->recordCount(), 3);
}
