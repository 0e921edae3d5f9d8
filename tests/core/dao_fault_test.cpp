#include "testutil.h"

#include "DamagedFile.h"
#include "DatabaseFault.h"
#include "core/Error.h"
#include "core/dao.h"

#include <set>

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
        rs.reset();
        db.reset();
        TempHome::TearDown();
    }

    QString title(qint64 id)
    {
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
        rs->update();
        EXPECT_EQ(once.failures(), 1);
    }
    EXPECT_EQ(title(3), "Brazil");
    EXPECT_EQ(rs->recordCount(), 3);
}

// A savepoint the engine cannot release is undone alone and ends its level:
// the outer transaction goes on, and its commit stores the rest.
TEST_F(DaoFaultTest, ASavepointThatCannotBeReleasedIsUndoneAndTheOuterCommitStillCommits)
{
    auto add = [&](qint64 id, const QString& title) {
        rs->addNew();
        rs->setField("ID", id);
        rs->setField("Title", title);
        rs->update();
    };
    {
        dao::Transaction outer(*db);
        {
            dao::Transaction item(*db);
            add(3, "Brazil");
            DatabaseFault fault({"RELEASE"}, 1);
            EXPECT_EQ(errorOf([&] { item.commit(); }), "Disk or network error.");
        }
        EXPECT_EQ(db->transactionDepth(), 1);
        {
            dao::Transaction item(*db);
            add(4, "Casablanca");
            item.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(db->transactionDepth(), 0);
    // What another connection reads.
    auto other = Database::open(path("films.twdb"), QString(), true);
    QStringList stored = other->openRecordset("DVD")->fieldValues("ID");
    stored.sort();
    EXPECT_EQ(stored, (QStringList{"1", "2", "4"}));
}

// A file that may not grow (as on a full disk): the engine fails an insert
// that needs a new page with SQLITE_FULL and undoes the whole transaction
// by itself, savepoints and all.
TEST_F(DaoFaultTest, AfterTheEngineUndidTheTransactionNothingMoreIsStoredUntilItEnds)
{
    db->execute("PRAGMA max_page_count = 1");   // never below the file's size: it may not grow
    auto add = [&](qint64 id, const QString& title) {
        rs->addNew();
        rs->setField("ID", id);
        rs->setField("Title", title);
        rs->update();
    };
    auto cancel = [&] {
        if (rs->editMode() != dao::Recordset::EditMode::None)
            rs->cancelUpdate();
    };
    {
        dao::Transaction outer(*db);
        {
            dao::Transaction item(*db);
            add(3, "Brazil");   // fits the file's free room
            item.commit();
        }
        {
            dao::Transaction item(*db);
            EXPECT_EQ(errorOf([&] { add(4, QString(20000, 'x')); }), "Disk or network error.");
            cancel();
        }
        EXPECT_TRUE(db->rolledBackByEngine());
        EXPECT_EQ(db->transactionDepth(), 1);
        // Neither a new savepoint, nor a store, nor a read runs on its own.
        const QString refused = "The transaction was rolled back; nothing was saved.";
        EXPECT_EQ(errorOf([&] { db->beginTrans(); }), refused);
        EXPECT_EQ(db->transactionDepth(), 1);
        EXPECT_EQ(errorOf([&] { add(5, "Casablanca"); }), refused);
        cancel();
        EXPECT_EQ(errorOf([&] { rs->findKey(1); }), refused);
        EXPECT_EQ(errorOf([&] { outer.commit(); }), refused);
        EXPECT_EQ(db->transactionDepth(), 0);
        EXPECT_FALSE(db->rolledBackByEngine());
    }
    // The rows of the undone transaction are gone, and none came after it.
    for (qint64 id : {3, 4, 5})
        EXPECT_EQ(title(id), "<missing>") << id;
    // The file works again once the transaction ended.
    add(6, "Dune");
    EXPECT_EQ(title(6), "Dune");

    // A rollback of the outermost level ends the refusal too.
    db->beginTrans();
    EXPECT_FALSE(errorOf([&] { add(7, QString(20000, 'y')); }).isEmpty());
    cancel();
    EXPECT_TRUE(db->rolledBackByEngine());
    db->rollback();
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(title(1), "Alien");
}

// Every way a recordset fills its list of keys on a file whose table hands
// out keys twice (a bulk read, a count, a move, a requery, a catch-up after
// another cursor's change) leaves the same sorted, unique keys, so the walk
// that follows ends and meets each key once: whether the repeats come out of
// order or one right after the other.
TEST_F(DaoFaultTest, EveryFillOfTheKeysOverRepeatedKeysLeavesThemSortedAndUnique)
{
    rs.reset();
    db->close();
    const QString file = path("films.twdb");
    const struct {
        const char* name;
        QString table;
        std::function<bool(const QString&)> damage;
        bool inOrder;   // the keys as handed out
    } damages[] = {
        {"keys repeated out of order", "Tape", [&](const QString& t) { return repeatTitleKeys(file, t, 120); }, false},
        {"a key repeated next to itself (1, 2, 2, 4)", "LD",
         [&](const QString& t) { return repeatTitleKeyInPlace(file, t, 20); }, true},
    };
    // The damaged title tables' rows: titles only, their notes fill pages.
    for (const auto& d : damages) {
        Database::open(file)->execute(
            QStringLiteral(R"(CREATE TABLE "%1" ("ID" INTEGER PRIMARY KEY, "Title" TEXT, "Notes" TEXT))").arg(d.table));
        ASSERT_TRUE(d.damage(d.table)) << d.name;
    }
    db = Database::open(file);

    // The keys as the engine hands them out, in its order, read apart from
    // the recordsets.
    const auto scan = [&](const QString& table) {
        std::vector<qint64> keys;
        sqlite3* raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        const QByteArray sql = "SELECT rowid FROM \"" + table.toUtf8() + "\"";
        if (sqlite3_prepare_v2(raw, sql.constData(), -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                keys.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        sqlite3_close(raw);
        return keys;
    };
    const auto walk = [](dao::Recordset& r) {
        QList<qint64> seen;
        if (r.recordCount() == 0)
            return seen;
        r.moveFirst();
        for (int guard = 0; !r.eof() && guard < 1000; ++guard) {
            seen << r.bookmark();
            r.moveNext();
        }
        return seen;
    };

    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        const std::vector<qint64> handed = scan(d.table);
        const std::set<qint64> distinct(handed.begin(), handed.end());
        ASSERT_LT(distinct.size(), handed.size()) << "the damage repeats a key";
        ASSERT_EQ(std::is_sorted(handed.begin(), handed.end()), d.inOrder);
        const QList<qint64> expected(distinct.begin(), distinct.end());

        const struct {
            const char* name;
            std::function<void(dao::Recordset&)> fill;
        } fills[] = {
            {"bulk read", [](dao::Recordset& r) { r.readAll({0, 1}, [](const dao::Recordset::RowView&) {}); }},
            {"bulk read of a prefix",
             [](dao::Recordset& r) { r.readAll({1}, [](const dao::Recordset::RowView&) {}, 4); }},
            {"count", [](dao::Recordset& r) { r.recordCount(); }},
            {"move last", [](dao::Recordset& r) { r.moveLast(); }},
            {"requery", [](dao::Recordset& r) { r.requery(); }},
            {"bulk read, then another cursor's change",
             [&](dao::Recordset& r) {
                 r.readAll({0}, [](const dao::Recordset::RowView&) {});
                 auto other = db->openRecordset(d.table);
                 other->addNew();
                 other->setField("ID", 100000);
                 other->setField("Title", "Added");
                 other->update();
                 other->findKey(100000);
                 other->deleteRecord();
             }},
        };
        for (const auto& f : fills) {
            SCOPED_TRACE(f.name);
            auto r = db->openRecordset(d.table);
            f.fill(*r);
            EXPECT_EQ(r->recordCount(), expected.size());
            EXPECT_EQ(walk(*r), expected);
            // Backward too, from where a bulk read leaves it.
            QList<qint64> back;
            r->moveLast();
            for (int guard = 0; !r->bof() && guard < 1000; ++guard) {
                back << r->bookmark();
                r->movePrevious();
            }
            EXPECT_EQ(QList<qint64>(back.rbegin(), back.rend()), expected);
        }
    }
}

// A damaged file whose table hands out row keys twice and out of order:
// every walk, forward and backward, by moves and by finds, ends, and meets
// each key once.
TEST_F(DaoFaultTest, EveryWalkOverADamagedFileWithRepeatedKeysEnds)
{
    rs.reset();
    db->execute(R"(CREATE TABLE "Customers" ("CustomerID" INTEGER PRIMARY KEY, "Name" TEXT))");
    db->beginTrans();
    auto customers = db->openRecordset("Customers");
    for (int id = 1; id <= 60; ++id)
        customers->addRecord({QByteArray::number(id), QByteArray("Customer ") + QByteArray(200, 'x')});
    db->commitTrans();
    customers.reset();
    db->close();
    ASSERT_TRUE(repeatFirstLeafPage(path("films.twdb"), "Customers"));
    db = Database::open(path("films.twdb"));
    customers = db->openRecordset("Customers");

    const auto walk = [&](const std::function<void()>& first, const std::function<void()>& next,
                          const std::function<bool()>& end) {
        QList<qint64> seen;
        first();
        for (int guard = 0; !end() && guard < 1000; ++guard) {
            seen << customers->bookmark();
            next();
        }
        return seen;
    };
    const QList<qint64> forward = walk([&] { customers->moveFirst(); }, [&] { customers->moveNext(); },
                                       [&] { return customers->eof(); });
    const QList<qint64> backward = walk([&] { customers->moveLast(); }, [&] { customers->movePrevious(); },
                                        [&] { return customers->bof(); });
    const QList<qint64> found = walk([&] { customers->findFirst("[Name] Like 'Customer*'"); },
                                     [&] { customers->findNext("[Name] Like 'Customer*'"); },
                                     [&] { return customers->noMatch(); });
    for (const QList<qint64>& keys : {forward, found}) {
        ASSERT_FALSE(keys.isEmpty());
        EXPECT_LT(keys.size(), 60);   // a page of rows is lost to the damage
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    }
    EXPECT_EQ(QList<qint64>(backward.rbegin(), backward.rend()), forward);
    EXPECT_EQ(customers->recordCount(), forward.size());
}
