/*
 * Presents SQLite tables through record cursors that move, find, edit and add records, with nested
 * transactions and an optional password. A database opens one connection, loads its table
 * catalogue and checks the password; its recordsets then share that connection and its cache of
 * prepared statements. A recordset walks a sorted list of row ids, reads rows in windows around
 * the current one, and holds edits in memory until they are written. Writes through a recordset
 * raise counters per table, by which other recordsets notice that their keys or rows are out of
 * date. Closing the database makes recordsets still alive refuse further work.
 */
#include "core/dao.h"

#include "core/DaoCriteria.h"
#include "core/Error.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <algorithm>
#include <deque>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>
#include <sqlite3.h>

namespace dao {

using platform::Error;

namespace {

const QString kNoCurrent = QStringLiteral("No current record.");
const QString kDeleted = QStringLiteral("Record is deleted.");
const QString kNoEdit = QStringLiteral("Update or CancelUpdate without AddNew or Edit.");
const QString kReadOnly = QStringLiteral("Cannot update. Database or object is read-only.");
const QString kNoItem = QStringLiteral("Item not found in this collection.");
const QString kInvalid = QStringLiteral("Object invalid or no longer set.");
const QString kBadPassword = QStringLiteral("Not a valid password.");
// Thrown when no level is open at all; kRolledBack below is for a level that is open here but that
// the engine has already undone.
const QString kNoTransaction =
    QStringLiteral("You tried to commit or rollback a transaction without first beginning a transaction.");
const QString kRolledBack = QStringLiteral("The transaction was rolled back; nothing was saved.");
const QString kDuplicate = QStringLiteral(
    "The changes you requested to the table were not successful because they would create duplicate values "
    "in the index, primary key, or relationship. Change the data in the field or fields that contain "
    "duplicate data, remove the index, or redefine the index to permit duplicate entries and try again.");

// Our own table holding the engine password's verifier; not a data table.
const QString kLockTable = QStringLiteral("EngineLock");
constexpr int kPasswordRounds = 10000;
// The largest round count checkPassword accepts from a file, 4 * 10000 = 40000; writePassword
// stores 10000. Raising kPasswordRounds raises both together.
constexpr int kMaxPasswordRounds = 4 * kPasswordRounds;
// Rows per window that currentRow reads at once. The window reaches up to 16 rows behind the
// direction of travel, so a short step back stays inside it.
constexpr int kBlockRows = 512;

// Takes the first part that starts with PWD=, in either letter case: ";pwd=abc;X=1" gives "abc".
// The value ends at the next semicolon and loses blanks at its ends. Without such a part the
// result is a null string, which create() takes as no password.
QString passwordFromConnect(const QString& connect)
{
    const QStringList parts = connect.split(QLatin1Char(';'));
    for (const QString& p : parts) {
        const QString t = p.trimmed();
        if (t.startsWith(QLatin1String("PWD="), Qt::CaseInsensitive))
            return t.mid(4);
    }
    return QString();
}

// Goes through every byte and has no early exit on a difference, so the time taken does not tell
// where two digests part. Only a difference in length returns at once, and checkPassword has
// already insisted on 32 bytes.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Collects the differing bits of all byte pairs; one differing bit anywhere leaves it nonzero.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// PBKDF2 is slow on purpose; the same file is opened often in one run (each
// title sent to another collection opens it), so derived keys are kept.
QByteArray deriveKey(const QString& password, const QByteArray& salt, int rounds)
{
    static QMutex mutex;
    static QHash<QByteArray, QByteArray> memo;
    const QByteArray pw = password.toUtf8();
    // Salt and rounds are part of the memo key, so the same password in another file, or after a
    // new salt was written, gets an entry of its own.
    QByteArray key = salt + '\0' + QByteArray::number(rounds) + '\0' + pw;
    // Held during the derivation too: a second thread asking for the same key waits and then finds
    // it in the memo instead of deriving it again.
    QMutexLocker lock(&mutex);
    auto it = memo.constFind(key);
    if (it != memo.constEnd())
        return *it;
    const QByteArray d = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pw, salt, rounds, 32);
    // Bounds the memo: once it holds 65 entries the next new key empties it first. A dropped entry
    // only costs another derivation.
    if (memo.size() > 64)
        memo.clear();
    memo.insert(key, d);
    return d;
}

// The SQL function behind LIKE tests, called with the value and the pattern. NULL on either side
// gives 0, not NULL, so a negated test is true for such a row. The compiled pattern is attached to
// argument 1, so a pattern that is constant in the statement is compiled once and not for each
// row.
void likeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // The engine calls this from C code, which an exception must not cross, so each one is turned
    // into an SQL error here.
    try {
        auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 1));
        if (!pattern) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
            pattern = new LikePattern(QString::fromUtf8(p, sqlite3_value_bytes(argv[1])));
            sqlite3_set_auxdata(ctx, 1, pattern, [](void* v) { delete static_cast<LikePattern*>(v); });
            // Fetched again because the engine may discard the attached object at once, for
            // instance when memory runs out; the pointer from new could then already be deleted.
            pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 1));
            if (!pattern) {
                sqlite3_result_error_nomem(ctx);
                return;
            }
        }
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        sqlite3_result_int(ctx, pattern->matchesUtf8(QByteArrayView(t, sqlite3_value_bytes(argv[0]))) ? 1 : 0);
    } catch (const Error& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        // Connection::fail compares the engine's message with this exact text to pass it on
        // unwrapped, so both places must change together.
        sqlite3_result_error(ctx, "Invalid pattern string.", -1);
    }
}

StatementHook& statementHook()
{
    // One hook for the whole process, built at first use and shared by all connections.
    static StatementHook hook;
    return hook;
}

// What the test seam makes of a statement: SQLITE_OK lets it run.
int hookResult(const char* sql)
{
    // A result other than SQLITE_OK is handled by the callers as if the engine itself had returned
    // it, and the statement is not run.
    const StatementHook& hook = statementHook();
    return hook ? hook(QString::fromUtf8(sql)) : SQLITE_OK;
}

// The value a bulk change gives a field; NULL leaves the record alone.
// The change is the one Recordset::changeAll runs at the moment.
void changeFunction(sqlite3_context* ctx, int, sqlite3_value** argv);

} // namespace

// ---------------------------------------------------------------------------
// Connection: one SQLite handle with its statement cache and table catalogue.

struct TableInfo {
    QString name;
    // Key of the table maps and of the change counters, so that names differing only in letter
    // case mean the same table.
    QString lower;
    QStringList fields;
    QHash<QString, int> exact, folded;
    int keyColumn = -1;   // the INTEGER PRIMARY KEY column, -1 when rows are keyed by row id
    // Texts built once per table. Using the identical text each time is what makes
    // Connection::prepare find the statement in its cache.
    QString selectBlock, selectOne, selectKeys, selectFirst, selectKey;

    // Tries the name as written first, which spares the lower-casing in the common case, then
    // without regard to case. An unknown name gives -1; Recordset::Impl::index turns that into an
    // error.
    int indexOf(const QString& n) const
    {
        const int i = exact.value(n, -1);
        return i >= 0 ? i : folded.value(n.toLower(), -1);
    }
};

// Shared by the Database and its recordsets. close() only frees the handle and sets db to null
// while the object lives on, so a recordset that outlasts the database finds db null and throws
// instead of using a freed handle.
class Connection {
public:
    ~Connection() { close(); }

    sqlite3* db = nullptr;
    QString path;
    bool readOnly = false;
    // Open transaction levels: 0 is none, 1 is the BEGIN, and each further one is a savepoint.
    // Depth 3 means BEGIN, sp1 and sp2.
    int depth = 0;
    // The engine undid the running transaction by itself (a full disk, an
    // I/O error): every statement is refused until the outermost
    // transaction ends, so nothing later is stored outside it.
    mutable bool aborted = false;
    // Change counters per table: membership (rows added, deleted, re-keyed)
    // and any change at all; cursors compare them with what they last saw.
    quint64 globalEpoch = 0;
    // A table without an entry counts as 0. Readers go through keyEpoch and dataEpoch, which add
    // globalEpoch.
    QHash<QString, quint64> keyEpochs, dataEpochs;
    // Keyed by lower-case name. Recordsets hold their own reference, so loadTables can replace the
    // entries while a recordset keeps the description it was opened with.
    QHash<QString, std::shared_ptr<const TableInfo>> tables;
    QStringList tableOrder;
    // Owned here and keyed by SQL text; finalizeAll frees them.
    QHash<QString, sqlite3_stmt*> stmts;
    // Number of Stmt objects alive. prepare() empties the cache only when this is 0, since a live
    // Stmt holds a raw handle from it.
    int liveStmts = 0;
    // The change of the running Recordset::changeAll, and what it threw.
    const std::function<std::optional<QString>(const QString&)>* change = nullptr;
    // Kept here because the exception cannot pass through the engine; changeAll throws it again
    // once the statement has ended.
    std::exception_ptr changeError;

    // True once the engine has ended a transaction we still hold open.
    bool rolledBack() const
    {
        // SQLite switches autocommit off for the length of a transaction. Finding it on while
        // depth says a level is open means the engine ended the transaction itself. The flag then
        // sticks until the levels are counted down, an outermost commit fails or the connection
        // closes.
        if (!aborted && depth > 0 && db && sqlite3_get_autocommit(db))
            aborted = true;
        return aborted;
    }

    void refuseAfterRollback() const
    {
        if (rolledBack())
            throw Error(kRolledBack);
    }

    // Turns an engine code into an Error with a message for the user. It never returns, so callers
    // must have put their own state in order before calling it.
    [[noreturn]] void fail(int rc) const
    {
        // Notes at once whether this failure also ended the running transaction. With db null, as
        // after a failed open, it does nothing.
        rolledBack();
        // Extended codes carry the primary code in their low byte: SQLITE_CONSTRAINT_UNIQUE is
        // 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT.
        const int primary = rc & 0xff;
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        switch (primary) {
        case SQLITE_CONSTRAINT:
            // Compares the full code, which needs the extended result codes that openConnection
            // switches on; the primary code alone could not tell a missing value from a duplicate.
            if (rc == SQLITE_CONSTRAINT_NOTNULL)
                throw Error(QStringLiteral("Index or primary key cannot contain a Null value."));
            throw Error(kDuplicate);
        case SQLITE_MISMATCH:
            throw Error(QStringLiteral("Data type conversion error."));
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw Error(QStringLiteral("Couldn't update; currently locked."));
        case SQLITE_READONLY:
            throw Error(kReadOnly);
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            throw Error(QStringLiteral("Unrecognized database format '%1'.").arg(path));
        case SQLITE_IOERR:
        case SQLITE_FULL:
            throw Error(QStringLiteral("Disk or network error."));
        case SQLITE_CANTOPEN:
            throw Error(QStringLiteral("Cannot open the file '%1'.").arg(path));
        default:
            // A bad LIKE pattern is reported by likeFunction and arrives as a general error; its
            // text is already fit for the user.
            if (msg == QLatin1String("Invalid pattern string."))
                throw Error(msg);
            throw Error(QStringLiteral("Database engine error %1: %2").arg(rc).arg(msg));
        }
    }

    void ensureOpen() const
    {
        if (!db)
            throw Error(kInvalid);
    }

    // Returns the one cached handle for this SQL text, compiling it at first use. Because equal
    // text means the same handle, a Stmt must not be opened with a text that another Stmt is still
    // stepping through.
    sqlite3_stmt* prepare(const QString& sql)
    {
        ensureOpen();
        auto it = stmts.constFind(sql);
        if (it != stmts.constEnd())
            return *it;
        // Finds build statements from criteria; keep the cache bounded.
        if (stmts.size() > 200 && liveStmts == 0)
            finalizeAll();
        sqlite3_stmt* s = nullptr;
        const QByteArray u = sql.toUtf8();
        const int rc = sqlite3_prepare_v3(db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        if (rc != SQLITE_OK)
            fail(rc);
        // Reached only after a successful compile, so the cache holds no null handles.
        stmts.insert(sql, s);
        return s;
    }

    // Frees every cached handle. No Stmt may be alive, as it would be left with a freed handle;
    // callers end their Stmt blocks first.
    void finalizeAll()
    {
        for (sqlite3_stmt* s : std::as_const(stmts))
            sqlite3_finalize(s);
        stmts.clear();
    }

    // Runs SQL without the cache and without reading rows. The text may hold several statements,
    // as the savepoint rollback does; the hook sees the whole text once.
    void exec(const QString& sql)
    {
        ensureOpen();
        refuseAfterRollback();
        const QByteArray u = sql.toUtf8();
        int rc = hookResult(u.constData());
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, u.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(rc);
    }

    void close()
    {
        if (!db)
            return;
        // Statements go before the handle: sqlite3_close_v2 keeps a connection with unfinalized
        // statements alive until the last one is freed.
        finalizeAll();
        sqlite3_close_v2(db);
        db = nullptr;
        depth = 0;
        aborted = false;
        ++globalEpoch;
    }

    // The sum lets bumpAll change the value of every table with one increment. With globalEpoch 2
    // and a table counter of 5 the result is 7, and it is 8 after either one rises.
    quint64 keyEpoch(const QString& lowerTable) const { return globalEpoch + keyEpochs.value(lowerTable); }
    quint64 dataEpoch(const QString& lowerTable) const { return globalEpoch + dataEpochs.value(lowerTable); }
    // The rows changed lately, so that other cursors refresh just those.
    struct Change {
        // The table's data epoch just after this change, so a cursor that has seen epoch 10 needs
        // the entries from 11 on.
        quint64 epoch;
        qint64 key;
    };
    QHash<QString, std::deque<Change>> recent;

    // Records one changed row. The data counter always rises and the key counter only when the set
    // of keys changed; a cursor that finds the key counter unmoved can keep its key list.
    void bump(const QString& lowerTable, bool membership, qint64 key)
    {
        ++dataEpochs[lowerTable];
        if (membership)
            ++keyEpochs[lowerTable];
        auto& log = recent[lowerTable];
        log.push_back({dataEpoch(lowerTable), key});
        // Keeps the last 64 changes. A cursor further behind sees the gap in the epochs and drops
        // its whole row cache instead.
        if (log.size() > 64)
            log.pop_front();
    }
    // For changes whose extent is unknown, such as free SQL or a rollback: the key epochs move as
    // well, so each cursor gives up both its keys and its rows at the next sync.
    void bumpAll() { ++globalEpoch; }

    qint64 dataVersion();
    void loadTables();
    // Looks the table up without regard to letter case. The lock table is not in the map, so it
    // cannot be opened as a recordset this way.
    std::shared_ptr<const TableInfo> table(const QString& name) const
    {
        auto t = tables.value(name.toLower());
        if (!t)
            throw Error(QStringLiteral("The database engine cannot find the input table or query '%1'. "
                                       "Make sure it exists and that its name is spelled correctly.")
                            .arg(name));
        return t;
    }
    bool hasLockTable() const;
    void checkPassword(const QString& password);
    void writePassword(const QString& password);
};

// A cached statement in use for one call; reset when the call ends, so no
// statement holds a lock on the file between calls.
class Stmt {
public:
    // The count rises only after prepare() succeeded: if that throws, no destructor runs to take
    // it back.
    Stmt(Connection& c, const QString& sql) : c_(c), s_(c.prepare(sql)) { ++c_.liveStmts; }
    ~Stmt()
    {
        // The result is ignored on purpose: it repeats an error that step() has already thrown.
        sqlite3_reset(s_);
        // Lets go of the text that bindStatic only pointed to, and leaves every mark NULL for the
        // next user of the cached statement.
        sqlite3_clear_bindings(s_);
        --c_.liveStmts;
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    void bind(int i, qint64 v) { check(sqlite3_bind_int64(s_, i, v)); }
    // UTF-8 text that outlives the step: SQLite reads it in place.
    void bindStatic(int i, QByteArrayView utf8)
    {
        // Keeps NULL and empty text apart: a null view is stored as NULL, while an empty one
        // passes "" because a null data pointer would be bound as NULL too.
        if (utf8.isNull())
            check(sqlite3_bind_null(s_, i));
        else
            check(sqlite3_bind_text64(s_, i, utf8.isEmpty() ? "" : utf8.data(), sqlite3_uint64(utf8.size()),
                                      SQLITE_STATIC, SQLITE_UTF8));
    }
    // Whole numbers of the listed types and doubles are bound as numbers, everything else as text;
    // a bool, for example, is stored as "true" or "false".
    void bind(int i, const QVariant& v)
    {
        if (!v.isValid() || v.isNull()) {
            check(sqlite3_bind_null(s_, i));
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
            check(sqlite3_bind_int64(s_, i, v.toLongLong()));
            break;
        case QMetaType::Double:
            check(sqlite3_bind_double(s_, i, v.toDouble()));
            break;
        default: {
            // This buffer ends with the block, hence SQLITE_TRANSIENT: the engine takes its own
            // copy.
            const QByteArray u = v.toString().toUtf8();
            check(sqlite3_bind_text64(s_, i, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT,
                                      SQLITE_UTF8));
        }
        }
    }
    // True for a result row, false at the end of the statement, an Error for anything else.
    bool step()
    {
        // The refusal and the test hook apply once per use, before the first row, and not between
        // the rows of a running read.
        if (!stepped_) {
            c_.refuseAfterRollback();
            stepped_ = true;
            if (const int rc = hookResult(sqlite3_sql(s_)); rc != SQLITE_OK)
                c_.fail(rc);
        }
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // Ends the failed statement first, so it no longer holds the file while the error travels
        // up; the message stays on the connection for fail() to read.
        sqlite3_reset(s_);
        c_.fail(rc);
    }
    sqlite3_stmt* get() const { return s_; }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            c_.fail(rc);
    }
    Connection& c_;
    sqlite3_stmt* s_;
    bool stepped_ = false;
};

// The engine's value changes when another connection has written to the file, not for writes made
// here. It therefore completes the epochs, which see only this connection's changes.
qint64 Connection::dataVersion()
{
    Stmt s(*this, QStringLiteral("PRAGMA data_version"));
    return s.step() ? sqlite3_column_int64(s.get(), 0) : 0;
}

// Rebuilds the catalogue from the file. As the first real read after opening, it is also where a
// file that is no database fails. Recordsets already open keep their earlier TableInfo.
void Connection::loadTables()
{
    tables.clear();
    tableOrder.clear();
    QStringList names;
    // Temporary tables of this connection come last: an unqualified name
    // means the temporary table where both exist, for the engine and here.
    for (const char* catalogue : {"sqlite_master", "sqlite_temp_master"}) {
        // The escape makes the underscore literal: "sqlite_sequence" is left out, while a table
        // named "sqliteData" stays.
        Stmt s(*this, QStringLiteral("SELECT name FROM %1 WHERE type = 'table' "
                                     "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")
                          .arg(QLatin1String(catalogue)));
        while (s.step()) {
            const QString n = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
            // A later temporary table replaces an earlier main table of the same name, and also
            // takes its place at the end of the order.
            names.removeIf([&n](const QString& o) { return o.compare(n, Qt::CaseInsensitive) == 0; });
            names << n;
        }
    }
    for (const QString& n : std::as_const(names)) {
        if (n.compare(kLockTable, Qt::CaseInsensitive) == 0)
            continue;
        auto t = std::make_shared<TableInfo>();
        t->name = n;
        t->lower = n.toLower();
        int pkCount = 0, pkCol = -1;
        bool pkInteger = false;
        {
            Stmt s(*this, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(n)));
            while (s.step()) {
                const QString col = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1)));
                const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 2)));
                const int idx = int(t->fields.size());
                // Column 5 is the position within the primary key, counted from 1, and 0 for other
                // columns. Counting the hits tells a lone key column from a composite key.
                if (sqlite3_column_int(s.get(), 5) > 0) {
                    ++pkCount;
                    pkCol = idx;
                    // The declared type must be INTEGER itself: an INT PRIMARY KEY is an ordinary
                    // column in SQLite and not the row id.
                    pkInteger = type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
                }
                t->fields << col;
                t->exact.insert(col, idx);
                t->folded.insert(col.toLower(), idx);
            }
        }
        // Only a lone INTEGER PRIMARY KEY is the row id itself.
        if (pkCount == 1 && pkInteger)
            t->keyColumn = pkCol;
        const QString q = quoteIdentifier(n);
        // The row id comes first in the block and single-row selects, so field i is result column
        // i + 1; readRow depends on that.
        t->selectBlock = QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid BETWEEN ? AND ? ORDER BY rowid").arg(q);
        t->selectOne = QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = ?").arg(q);
        t->selectKeys = QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(q);
        t->selectFirst = QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid LIMIT 1").arg(q);
        t->selectKey = QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?").arg(q);
        tables.insert(t->lower, t);
        tableOrder << n;
    }
}

// Uses a statement of its own instead of Stmt, so neither the cache nor the statement hook takes
// part.
bool Connection::hasLockTable() const
{
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'EngineLock'";
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    rc = sqlite3_step(s);
    // Freed before the result is judged, so the handle is gone even when fail() throws.
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(rc);
    return rc == SQLITE_ROW;
}

// Compares the password with the stored verifier. A file without the lock table opens whatever
// password is given. Otherwise the key is derived with the file's own salt and round count and
// must equal the stored digest.
void Connection::checkPassword(const QString& password)
{
    if (!hasLockTable())
        return;
    QByteArray salt, digest;
    int rounds = 0;
    {
        Stmt s(*this, QStringLiteral("SELECT Salt, Digest, Rounds FROM \"EngineLock\" LIMIT 1"));
        if (!s.step())
            return;
        salt = QByteArray::fromHex(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
        digest = QByteArray::fromHex(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1)));
        const sqlite3_int64 stored = sqlite3_column_int64(s.get(), 2);
        // Checked while still 64 bits wide, so a huge count cannot wrap into a small valid int.
        // 40000 is kept; 40001 becomes -1 and fails the test below.
        rounds = stored < 0 || stored > kMaxPasswordRounds ? -1 : int(stored);
    }
    // A verifier we never wrote (a count that would stall the open, a salt or
    // digest of another size) marks a file that is not a collection of ours.
    if (rounds < 1 || rounds > kMaxPasswordRounds || salt.size() < 8 || salt.size() > 64 || digest.size() != 32)
        throw Error(QStringLiteral("Unrecognized database format '%1'.").arg(path));
    if (!constantTimeEqual(deriveKey(password, salt, rounds), digest))
        throw Error(kBadPassword);
}

// Replaces the verifier, or removes it when the password is empty. The old table is dropped and
// the new one filled inside one savepoint, so a failure half way leaves the former password in
// force.
void Connection::writePassword(const QString& password)
{
    if (readOnly)
        throw Error(kReadOnly);
    // A savepoint works both inside a running transaction and on its own, where releasing it
    // commits.
    exec(QStringLiteral("SAVEPOINT engine_password"));
    try {
        exec(QStringLiteral("DROP TABLE IF EXISTS \"EngineLock\""));
        if (!password.isEmpty()) {
            exec(QStringLiteral("CREATE TABLE \"EngineLock\" (Salt TEXT NOT NULL, Digest TEXT NOT NULL, "
                                "Rounds INTEGER NOT NULL)"));
            // 16 random bytes, filled as four 32-bit words, so the size must stay a multiple of 4.
            // A new salt for each call gives the same password a different digest every time.
            QByteArray salt(16, '\0');
            QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                                 reinterpret_cast<quint32*>(salt.data() + salt.size()));
            const QByteArray digest = deriveKey(password, salt, kPasswordRounds);
            Stmt s(*this, QStringLiteral("INSERT INTO \"EngineLock\" (Salt, Digest, Rounds) VALUES (?, ?, ?)"));
            s.bind(1, QVariant(QString::fromLatin1(salt.toHex())));
            s.bind(2, QVariant(QString::fromLatin1(digest.toHex())));
            s.bind(3, qint64(kPasswordRounds));
            s.step();
        }
        exec(QStringLiteral("RELEASE engine_password"));
    } catch (...) {
        // Called directly, so neither the hook nor the refusal after an engine rollback can stop
        // the clean-up. ROLLBACK TO leaves the savepoint itself open, hence the RELEASE after it.
        sqlite3_exec(db, "ROLLBACK TO engine_password; RELEASE engine_password", nullptr, nullptr, nullptr);
        throw;
    }
    finalizeAll();   // the catalogue changed
}

namespace {

// Opens the handle and sets up what the rest of the code counts on: extended error codes, the busy
// wait, the mapping limit and the two SQL functions.
std::shared_ptr<Connection> openConnection(const QString& path, int flags)
{
    auto c = std::make_shared<Connection>();
    c->path = path;
    c->readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
    // Each connection lives on the thread that opened it.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &c->db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed.
        // Setting db to null keeps the destructor from closing it again and tells fail() that
        // there is no message to read.
        if (c->db) {
            sqlite3_close_v2(c->db);
            c->db = nullptr;
        }
        c->fail(rc);
    }
    // Needed by fail() to tell a NOT NULL violation from the other constraint errors.
    sqlite3_extended_result_codes(c->db, 1);
    // Two running copies share a file: wait for the other one's write.
    sqlite3_busy_timeout(c->db, 5000);
    // The first 64 MB of the file are read through a mapping, the rest with
    // plain reads. A list fill or search reads every page of the file, and a
    // mapped page stays in the program's resident memory: measured at
    // 10,000, 100,000 and 200,000 titles, a whole mapping (256 MB) made
    // scans 2-3 times faster but pushed the resident size past 300 MB from
    // 100,000 titles on; 64 MB keeps the whole gain for small collections,
    // part of it for big ones, and bounds its cost. The page cache stays at
    // the engine's own size: a scan reads each page once.
    sqlite3_exec(c->db, "PRAGMA mmap_size = 67108864", nullptr, nullptr, nullptr);
    // Deterministic: the result depends on the two arguments alone.
    sqlite3_create_function_v2(c->db, kLikeFunction, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               likeFunction, nullptr, nullptr, nullptr);
    // Not marked deterministic, since its result depends on the change set at the moment. It
    // receives the bare Connection pointer, which stays valid because the Connection closes this
    // handle before it goes.
    sqlite3_create_function_v2(c->db, kChangeFunction, 1, SQLITE_UTF8, c.get(), changeFunction, nullptr, nullptr,
                               nullptr);
    return c;
}

} // namespace

namespace {

void changeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* c = static_cast<Connection*>(sqlite3_user_data(ctx));
    // NULL means "leave the record alone" to the WHERE clause of changeAll. A stored NULL is
    // therefore never handed to the change.
    if (!c->change || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    try {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const std::optional<QString> now = (*c->change)(QString::fromUtf8(t, sqlite3_value_bytes(argv[0])));
        if (!now) {
            sqlite3_result_null(ctx);
            return;
        }
        const QByteArray u = now->toUtf8();
        sqlite3_result_text64(ctx, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    } catch (...) {
        // Nothing may unwind through the engine; the caller throws it again.
        c->changeError = std::current_exception();
        sqlite3_result_error(ctx, "The change of a value failed.", -1);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Database

void setStatementHook(StatementHook hook) { statementHook() = std::move(hook); }

Database::Database(std::shared_ptr<Connection> c) : c_(std::move(c)) {}

// Closes the connection even if recordsets still share it; they throw "Object invalid" from then
// on.
Database::~Database() { close(); }

// Opens an existing file. Tables are loaded before the password is checked, and the Database
// object exists only once both have succeeded; on an error the connection closes itself.
std::shared_ptr<Database> Database::open(const QString& path, const QString& connect, bool readOnly)
{
    // Tested beforehand so that a missing path, or a directory, gets its own message instead of
    // the engine's general open error.
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("Could not find file '%1'.").arg(path));
    auto c = openConnection(path, (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE));
    c->loadTables();   // also tells a file that is no database
    c->checkPassword(passwordFromConnect(connect));
    return std::shared_ptr<Database>(new Database(std::move(c)));
}

// Never opens over an existing path. The password table is written before the catalogue is loaded,
// so the catalogue needs no second load.
std::shared_ptr<Database> Database::create(const QString& path, const QString& connect)
{
    if (QFileInfo::exists(path))
        throw Error(QStringLiteral("Database already exists."));
    auto c = openConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const QString pw = passwordFromConnect(connect);
    if (!pw.isEmpty())
        c->writePassword(pw);
    c->loadTables();
    return std::shared_ptr<Database>(new Database(std::move(c)));
}

// May be called repeatedly: a connection that is already closed does nothing.
void Database::close()
{
    if (c_)
        c_->close();
}

bool Database::isOpen() const { return c_ && c_->db; }
// Still answers after close(), since the closed Connection object is kept.
QString Database::path() const { return c_->path; }
bool Database::readOnly() const { return c_->readOnly; }

// Main tables first, temporary ones after them; the lock table is not listed.
QStringList Database::tableNames() const
{
    c_->ensureOpen();
    return c_->tableOrder;
}

bool Database::hasTable(const QString& table) const
{
    c_->ensureOpen();
    return c_->tables.contains(table.toLower());
}

// Looks only at the main file's own catalogue, so temporary triggers and views do not count.
bool Database::holdsTriggersOrViews() const
{
    c_->ensureOpen();
    Stmt s(*c_, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('trigger', 'view') LIMIT 1"));
    return s.step();
}

bool Database::holdsGeneratedColumns() const
{
    c_->ensureOpen();
    // Hidden columns 2 and 3 are the generated ones (virtual and stored).
    Stmt s(*c_, QStringLiteral("SELECT 1 FROM sqlite_master AS m JOIN pragma_table_xinfo(m.name) AS x "
                               "WHERE m.type = 'table' AND x.hidden IN (2, 3) LIMIT 1"));
    return s.step();
}

// False for a table made WITHOUT ROWID, which the selects by rowid used in this code cannot read.
// A name that matches nothing gives true, as there is no row to object. The loop covers a main and
// a temporary table of the same name.
bool Database::hasRowKeys(const QString& table) const
{
    c_->ensureOpen();
    Stmt s(*c_, QStringLiteral("SELECT wr FROM pragma_table_list WHERE name = ? COLLATE NOCASE AND type = 'table'"));
    s.bind(1, QVariant(table));
    while (s.step())
        if (sqlite3_column_int(s.get(), 0) != 0)
            return false;
    return true;
}

QStringList Database::fieldNames(const QString& table) const
{
    c_->ensureOpen();
    return c_->table(table)->fields;
}

// Runs free SQL. What it changed is not known, so statements, catalogue and every cursor's state
// are renewed afterwards. Recordsets already open keep the field list they started with.
void Database::execute(const QString& sql)
{
    if (c_->readOnly)
        throw Error(kReadOnly);
    c_->exec(sql);
    c_->finalizeAll();
    c_->loadTables();
    c_->bumpAll();
}

namespace {

// Lets a statement read anything but change only temporary tables.
int temporaryOnly(void*, int action, const char*, const char*, const char* database, const char*)
{
    switch (action) {
    case SQLITE_READ:
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
        return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // Creating a temporary table also inserts into the temp schema table, which passes here
        // because that belongs to "temp"; the same actions on main or an attached database are
        // refused.
        return database && std::strcmp(database, "temp") == 0 ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

} // namespace

// Undoes the mapping that openConnection set, so pages are read with plain reads from then on.
// Does nothing on a closed database.
void Database::readWithoutMapping()
{
    if (c_->db)
        sqlite3_exec(c_->db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
}

// Like execute(), but also allowed on a read-only database, because the authorizer lets the SQL
// write to temporary tables only.
void Database::executeTemporary(const QString& sql)
{
    c_->ensureOpen();
    sqlite3_set_authorizer(c_->db, temporaryOnly, nullptr);
    try {
        c_->exec(sql);
    } catch (...) {
        // The authorizer must come off on both ways out; left in place, it would refuse ordinary
        // writes prepared later.
        sqlite3_set_authorizer(c_->db, nullptr, nullptr);
        throw;
    }
    sqlite3_set_authorizer(c_->db, nullptr, nullptr);
    c_->finalizeAll();
    c_->loadTables();
    c_->bumpAll();
}

void Database::attach(const QString& path, const QString& name)
{
    c_->ensureOpen();
    if (c_->readOnly)
        throw Error(kReadOnly);
    {
        // The path is bound as a value, so quotes in it need no care; the name is part of the SQL
        // and has to be quoted. The block ends the statement before finalizeAll frees its handle.
        Stmt s(*c_, QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(name)));
        s.bind(1, QVariant(path));
        s.step();
    }
    c_->finalizeAll();
}

void Database::detach(const QString& name)
{
    c_->ensureOpen();
    // Must come before the new Stmt: the other way round it would free the handle that Stmt is
    // using.
    c_->finalizeAll();
    Stmt s(*c_, QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(name)));
    s.step();
}

void Database::insertAttached(const QString& name, const QString& table, const QStringList& fields,
                              const QVariantList& values)
{
    c_->ensureOpen();
    QStringList names, marks;
    for (const QString& f : fields) {
        names << quoteIdentifier(f);
        marks << QStringLiteral("?");
    }
    Stmt s(*c_, QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                    .arg(quoteIdentifier(name), quoteIdentifier(table), names.join(QStringLiteral(", ")),
                         marks.join(QStringLiteral(", "))));
    // Pairs values with fields up to the shorter list. With three fields and two values the third
    // mark stays unbound and stores NULL; surplus values are ignored.
    for (qsizetype i = 0; i < values.size() && i < fields.size(); ++i)
        s.bind(int(i + 1), values[i]);
    s.step();
}

qint64 Database::highestAttached(const QString& name, const QString& table, const QString& field)
{
    c_->ensureOpen();
    Stmt s(*c_, QStringLiteral("SELECT max(%3) FROM %1.%2")
                    .arg(quoteIdentifier(name), quoteIdentifier(table), quoteIdentifier(field)));
    // max() over an empty table is one row holding NULL, which reads as 0.
    return s.step() ? sqlite3_column_int64(s.get(), 0) : 0;
}

void Database::setPassword(const QString& password)
{
    c_->ensureOpen();
    c_->writePassword(password);
}

void Database::beginTrans()
{
    c_->ensureOpen();
    // BEGIN IMMEDIATE takes the write lock now, so a conflict with another writer shows here and
    // not in the middle of the work. A read-only connection cannot take that lock and uses a plain
    // BEGIN.
    if (c_->depth == 0)
        c_->exec(c_->readOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    else
        c_->exec(QStringLiteral("SAVEPOINT sp%1").arg(c_->depth));   // refused after an engine rollback
    // Raised only after the statement succeeded, so a failed begin leaves no level to end.
    ++c_->depth;
}

namespace {

// Ends one level of a transaction the engine already undid: the levels
// still count down to the outermost one, which clears the refusal.
void endRolledBackLevel(Connection& c)
{
    if (--c.depth <= 0) {
        c.depth = 0;
        c.aborted = false;
    }
    c.bumpAll();
}

} // namespace

// Ends one level. Inner levels release their savepoint, and only the outermost one writes to the
// file. When it throws for a failed commit, the level has ended all the same, so the caller must
// not roll it back again.
void Database::commitTrans()
{
    c_->ensureOpen();
    if (c_->depth == 0)
        throw Error(kNoTransaction);
    if (c_->rolledBack()) {
        endRolledBackLevel(*c_);
        throw Error(kRolledBack);
    }
    if (c_->depth > 1) {
        // Savepoints are numbered by the depth at which they were begun: at depth 3 the innermost
        // is sp2.
        const int sp = c_->depth - 1;
        try {
            c_->exec(QStringLiteral("RELEASE sp%1").arg(sp));
        } catch (...) {
            // A savepoint that could not be released must not stay open
            // under the next one: its changes are undone and the level
            // ends, so the outermost commit still commits.
            sqlite3_exec(c_->db, QStringLiteral("ROLLBACK TO sp%1; RELEASE sp%1").arg(sp).toUtf8().constData(),
                         nullptr, nullptr, nullptr);
            --c_->depth;
            c_->bumpAll();
            throw;
        }
        --c_->depth;
        return;
    }
    // Run directly and not through exec(), because the state must be put right before fail()
    // throws.
    int rc = hookResult("COMMIT");
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(c_->db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // A commit that did not happen must not look like one.
        if (!sqlite3_get_autocommit(c_->db))
            sqlite3_exec(c_->db, "ROLLBACK", nullptr, nullptr, nullptr);
        // Reset first, as fail() does not return. The epochs move because cursors may hold rows
        // and keys whose changes have just been undone.
        c_->depth = 0;
        c_->aborted = false;
        c_->bumpAll();
        c_->fail(rc);
    }
    c_->depth = 0;
}

// Undoes one level. If the engine has already undone the transaction this only counts the level
// down and does not throw, unlike commitTrans.
void Database::rollback()
{
    c_->ensureOpen();
    if (c_->depth == 0)
        throw Error(kNoTransaction);
    // Before anything that can throw: cached rows may hold values that are about to disappear, and
    // cursors must read again in any case.
    c_->bumpAll();
    if (c_->rolledBack()) {
        endRolledBackLevel(*c_);
        return;
    }
    if (c_->depth > 1) {
        const int sp = c_->depth - 1;
        c_->exec(QStringLiteral("ROLLBACK TO sp%1; RELEASE sp%1").arg(sp));
        --c_->depth;
        return;
    }
    // Cleared before the statement, so the level counts as ended even if ROLLBACK fails.
    c_->depth = 0;
    c_->exec(QStringLiteral("ROLLBACK"));
}

bool Database::rolledBackByEngine() const { return c_->db && c_->rolledBack(); }

int Database::transactionDepth() const { return c_->db ? c_->depth : 0; }

// Begins a level that the destructor rolls back unless commit() was called. If beginTrans throws,
// no object exists and nothing is undone.
Transaction::Transaction(Database& db) : db_(db) { db_.beginTrans(); }

Transaction::~Transaction()
{
    if (done_)
        return;
    try {
        // The database may have been closed in the meantime, or its transactions already ended;
        // there is then nothing to undo. Errors are swallowed because a destructor must not throw.
        if (db_.isOpen() && db_.transactionDepth() > 0)
            db_.rollback();
    } catch (...) {
    }
}

void Transaction::commit()
{
    // Set before the commit: even a failed commitTrans has ended this level, and a rollback in the
    // destructor would then undo the level around it.
    done_ = true;
    db_.commitTrans();
}

// ---------------------------------------------------------------------------
// Recordset

struct Recordset::Impl {
    std::shared_ptr<Connection> c;
    // The table as it was when the recordset was opened; field numbers refer to this list even
    // after the catalogue is loaded again.
    std::shared_ptr<const TableInfo> t;
    bool open = true;

    // The keys are read when a move, a count or a row window first needs
    // them (or by readAll, which reads them anyway): reading them walks every
    // page of the table.
    std::vector<qint64> keys;
    bool keysLoaded = false;
    // On means curKey names the current record. Deleted keeps curKey as a place, from which moves
    // and finds go on to the neighbours.
    enum class Pos { Bof, Eof, On, Deleted } pos = Pos::Bof;
    qint64 curKey = 0;
    quint64 seenKeyEpoch = 0, seenDataEpoch = 0;
    qint64 seenDataVersion = -1;

    struct Row {
        qint64 key = 0;
        // The texts of all fields read, one after another without separators. For "ab", NULL,
        // "xyz" it is "abxyz", and span holds 0,2, then -1,-1, then 2,3.
        QByteArray data;
        std::vector<int> span;   // offset, length per field; length -1 = NULL
        // Set by markStale when the row was changed; currentRow reads it again before handing it
        // out.
        bool stale = false;
    };
    // The current window, in key order. blockLo and blockHi are the keys it was asked for, both
    // included; lo 0 with hi -1 is no window at all.
    std::vector<Row> block;
    qint64 blockLo = 0, blockHi = -1;
    // One whole row read by itself, used by values() and for a record inside the window's range
    // that the window does not hold.
    Row single;
    bool singleValid = false;
    // Direction of the last move; it decides on which side of the current row a new window
    // extends.
    bool backward = false;
    std::vector<int> blockCols;     // fields of the window's rows; empty = all
    std::vector<char> used;         // fields read since the window was fetched
    bool anyUsed = false;
    // Both are negative, so a test for a length below 0 means NULL only once rowWith has made sure
    // the field was read.
    static constexpr int kNull = -1, kNotRead = -2;

    EditMode mode = EditMode::None;
    // One slot per field while adding or editing. An empty slot is a field not set, which update()
    // leaves out; a slot holding a null value writes NULL.
    std::vector<std::optional<QVariant>> pending;
    // The record that edit() was called on; update() writes to this key, not to curKey.
    qint64 editKey = 0;
    bool noMatch = false;
    qint64 lastModified = 0;
    // The insert of addRecord for its last value count.
    QString addSql;
    size_t addCount = 0;

    int n() const { return int(t->fields.size()); }

    void ensureOpen() const
    {
        if (!open || !c || !c->db)
            throw Error(kInvalid);
    }

    void dropCache()
    {
        block.clear();
        blockLo = 0;
        blockHi = -1;
        singleValid = false;
    }

    // Reads all keys anew, takes over the counters and drops the cached rows. A current record
    // that is no longer in the list becomes Deleted.
    void reload()
    {
        // Read before the keys: a write by another program in between then shows up as a change at
        // the next sync instead of going unnoticed.
        const qint64 dv = c->dataVersion();
        std::vector<qint64> k;
        k.reserve(keys.size());
        {
            Stmt s(*c, t->selectKeys);
            while (s.step())
                k.push_back(sqlite3_column_int64(s.get(), 0));
        }
        sortedUnique(k);
        keys.swap(k);
        keysLoaded = true;
        seenKeyEpoch = c->keyEpoch(t->lower);
        seenDataEpoch = c->dataEpoch(t->lower);
        seenDataVersion = dv;
        dropCache();
        if (pos == Pos::On && !contains(curKey))
            pos = Pos::Deleted;
    }

    // A damaged file can hand out a key twice or out of order; a walk over
    // such a list would come back to a row it has left and never end. Every
    // list of keys a recordset keeps goes through here.
    static void sortedUnique(std::vector<qint64>& k)
    {
        // Looks for the first pair that does not rise. A sound list costs one pass without a sort;
        // 3, 5, 5, 4 becomes 3, 4, 5.
        if (std::adjacent_find(k.begin(), k.end(), std::greater_equal<qint64>()) != k.end()) {
            std::sort(k.begin(), k.end());
            k.erase(std::unique(k.begin(), k.end()), k.end());
        }
    }

    void needKeys()
    {
        if (!keysLoaded)
            reload();
    }

    // Without keys read yet, a change only makes the cached rows stale.
    void forget(qint64 dv)
    {
        seenKeyEpoch = c->keyEpoch(t->lower);
        seenDataEpoch = c->dataEpoch(t->lower);
        seenDataVersion = dv;
        dropCache();
    }

    // Answers from the key list if there is one, otherwise with a single lookup, so findKey does
    // not make the whole table be read.
    bool exists(qint64 k)
    {
        if (keysLoaded)
            return contains(k);
        Stmt s(*c, t->selectKey);
        s.bind(1, k);
        return s.step();
    }

    // Catches up with changes made through other cursors of this connection
    // (always) and by other connections (when `external`). With keepKeys
    // off, changed keys are dropped instead of read again (the caller reads
    // them itself).
    void sync(bool external, bool keepKeys = true)
    {
        ensureOpen();
        const bool keysChanged = c->keyEpoch(t->lower) != seenKeyEpoch;
        // Without `external` the last seen value is used again, which spares a query for each step
        // of a walk.
        const qint64 dv = external ? c->dataVersion() : seenDataVersion;
        if (keysChanged || dv != seenDataVersion) {
            if (keysLoaded && keepKeys) {
                reload();
            } else {
                // The position is left as it is; whether the current record still exists shows
                // when it is read or the keys are loaded.
                keysLoaded = false;
                keys.clear();
                forget(dv);
            }
        } else if (c->dataEpoch(t->lower) != seenDataEpoch) {
            // Another cursor changed values only: the keys still hold, and
            // usually only its rows need reading again.
            const auto& log = c->recent.value(t->lower);
            // The log must reach back to the first unseen change. Having seen epoch 10, a front
            // entry of 11 is complete; a front of 12 means 11 has been pushed out, so the whole
            // cache goes.
            if (log.empty() || log.front().epoch > seenDataEpoch + 1) {
                dropCache();
            } else {
                for (const auto& ch : log)
                    if (ch.epoch > seenDataEpoch)
                        markStale(ch.key);
            }
            seenDataEpoch = c->dataEpoch(t->lower);
        }
    }

    // Our own change: keep in step without reloading.
    void ownWrite(bool membership, qint64 key)
    {
        // Callers sync first. Taking over the counters here would otherwise step over another
        // cursor's change that this one has not handled.
        c->bump(t->lower, membership, key);
        seenKeyEpoch = c->keyEpoch(t->lower);
        seenDataEpoch = c->dataEpoch(t->lower);
    }

    // Index of the first key not below k. For a key that was deleted this is its next neighbour,
    // which the moves rely on.
    size_t lower(qint64 k) const { return size_t(std::lower_bound(keys.begin(), keys.end(), k) - keys.begin()); }
    bool contains(qint64 k) const
    {
        const size_t i = lower(k);
        return i < keys.size() && keys[i] == k;
    }
    // Keeps the list sorted and free of duplicates. Without a loaded list there is nothing to do,
    // as a later load brings the key along.
    void insertKey(qint64 k)
    {
        if (!keysLoaded)
            return;
        const size_t i = lower(k);
        if (i >= keys.size() || keys[i] != k)
            keys.insert(keys.begin() + qsizetype(i), k);
    }
    void eraseKey(qint64 k)
    {
        if (!keysLoaded)
            return;
        const size_t i = lower(k);
        if (i < keys.size() && keys[i] == k)
            keys.erase(keys.begin() + qsizetype(i));
    }
    // A single row is simply forgotten, while a window row keeps its place and is read again when
    // it becomes current.
    void markStale(qint64 k)
    {
        if (singleValid && single.key == k)
            singleValid = false;
        auto it = std::lower_bound(block.begin(), block.end(), k, [](const Row& r, qint64 v) { return r.key < v; });
        if (it != block.end() && it->key == k)
            it->stale = true;
    }

    void discardEdit()
    {
        mode = EditMode::None;
        pending.clear();
    }

    // Reads one result row; `cols` names the field of each result column
    // after the row id (empty = every field). Fields not read stay kNotRead.
    void readRow(sqlite3_stmt* s, Row& r, const std::vector<int>& cols) const
    {
        r.key = sqlite3_column_int64(s, 0);
        const int k = cols.empty() ? n() : int(cols.size());
        // When only some fields were asked for, the others start as kNotRead, so rowWith can tell
        // them from NULL.
        r.span.assign(size_t(2 * n()), cols.empty() ? kNull : kNotRead);
        r.stale = false;
        int total = 0;
        for (int j = 0; j < k; ++j) {
            const int i = cols.empty() ? j : cols[size_t(j)];
            if (sqlite3_column_type(s, j + 1) == SQLITE_NULL) {
                r.span[size_t(2 * i + 1)] = kNull;
                continue;
            }
            // Asked for before the length: the call converts the value to UTF-8 text, and the byte
            // count must be that of the converted text.
            sqlite3_column_text(s, j + 1);
            const int len = sqlite3_column_bytes(s, j + 1);
            r.span[size_t(2 * i)] = total;
            r.span[size_t(2 * i + 1)] = len;
            total += len;
        }
        // The first pass measured and this one copies, so the row needs a single allocation of the
        // exact size.
        r.data.resize(total);
        char* out = r.data.data();
        for (int j = 0; j < k; ++j) {
            const int i = cols.empty() ? j : cols[size_t(j)];
            const int len = r.span[size_t(2 * i + 1)];
            if (len > 0)
                std::memcpy(out + r.span[size_t(2 * i)], sqlite3_column_text(s, j + 1), size_t(len));
        }
    }

    // Fills the row with all its fields, whatever the window reads. False means the record is
    // gone, and `into` is then left as it was.
    bool fetchSingle(qint64 k, Row& into)
    {
        Stmt s(*c, t->selectOne);
        s.bind(1, k);
        if (!s.step())
            return false;
        readRow(s.get(), into, {});
        return true;
    }

    [[noreturn]] void vanished()
    {
        pos = Pos::Deleted;
        throw Error(kDeleted);
    }

    // Finds the current record in the cheapest place that has it: the single row, the window, then
    // a new window. Throws when there is no current record or it has been deleted.
    const Row& currentRow()
    {
        // Only changes made on this connection are looked for here; those of other programs are
        // noticed when a new window is read, or by a caller that syncs with `external`.
        sync(false);
        if (pos == Pos::Bof || pos == Pos::Eof)
            throw Error(kNoCurrent);
        if (pos == Pos::Deleted)
            throw Error(kDeleted);
        if (singleValid && single.key == curKey)
            return single;
        if (!block.empty() && curKey >= blockLo && curKey <= blockHi) {
            auto it = std::lower_bound(block.begin(), block.end(), curKey,
                                       [](const Row& r, qint64 v) { return r.key < v; });
            if (it != block.end() && it->key == curKey) {
                if (!it->stale)
                    return *it;
                if (!fetchSingle(curKey, *it))
                    vanished();
                return *it;
            }
            // Inside the window's range but not among its rows: a record added after the window
            // was read.
            if (!fetchSingle(curKey, single))
                vanished();
            singleValid = true;
            return single;
        }
        // A new window of rows; first catch up with other programs' changes.
        if (c->dataVersion() != seenDataVersion || !keysLoaded) {
            reload();
            if (pos != Pos::On)
                throw Error(kDeleted);
        }
        const qsizetype i = qsizetype(lower(curKey));
        const qsizetype last = qsizetype(keys.size()) - 1;
        qsizetype i0, i1;
        // With 1000 keys, going forward from index 100 reads 84 to 595, and going backward from
        // index 600 reads 105 to 616: 512 rows each.
        if (backward) {
            i1 = std::min(last, i + 16);
            i0 = std::max<qsizetype>(0, i1 - kBlockRows + 1);
        } else {
            i0 = std::max<qsizetype>(0, i - 16);
            i1 = std::min(last, i0 + kBlockRows - 1);
        }
        block.clear();
        singleValid = false;
        // Read the fields the caller used on the previous window (all of
        // them the first time); a list fill reads a few short fields of
        // rows that carry long notes and cast lists.
        blockCols.clear();
        if (anyUsed) {
            for (int f = 0; f < n(); ++f)
                if (used[size_t(f)])
                    blockCols.push_back(f);
            // With every field in use the ready text of the table serves, so the statement comes
            // from the cache.
            if (int(blockCols.size()) == n())
                blockCols.clear();
        }
        // Starts counting afresh, so the next window is chosen by what is read from this one.
        std::fill(used.begin(), used.end(), char(0));
        anyUsed = false;
        QString sql = t->selectBlock;
        if (!blockCols.empty()) {
            QStringList names;
            for (int f : blockCols)
                names << quoteIdentifier(t->fields[f]);
            sql = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid BETWEEN ? AND ? ORDER BY rowid")
                      .arg(names.join(", "), quoteIdentifier(t->name));
        }
        {
            Stmt s(*c, sql);
            s.bind(1, keys[size_t(i0)]);
            s.bind(2, keys[size_t(i1)]);
            while (s.step()) {
                block.emplace_back();
                readRow(s.get(), block.back(), blockCols);
            }
        }
        // Taken from the key list and not from the rows that came back, so a missing row still
        // falls inside the window and is looked up by itself.
        blockLo = keys[size_t(i0)];
        blockHi = keys[size_t(i1)];
        auto it = std::lower_bound(block.begin(), block.end(), curKey,
                                   [](const Row& r, qint64 v) { return r.key < v; });
        if (it == block.end() || it->key != curKey)
            vanished();
        return *it;
    }

    // The current row with field i read.
    const Row& rowWith(int i)
    {
        // Marked before currentRow(), so a window that this very call fetches already includes
        // field i.
        used[size_t(i)] = 1;
        anyUsed = true;
        const Row& r = currentRow();
        if (r.span[size_t(2 * i + 1)] != kNotRead)
            return r;
        // The reference points into this object's own block or single row, so writing through it
        // is allowed. The whole row is read in place, and its other fields then need no further
        // query.
        Row& w = const_cast<Row&>(r);
        if (!fetchSingle(curKey, w))
            vanished();
        return w;
    }

    // Throws for an unknown name, where fieldIndex() returns -1.
    int index(const QString& name) const
    {
        const int i = t->indexOf(name);
        if (i < 0)
            throw Error(kNoItem);
        return i;
    }
    void checkIndex(int i) const
    {
        if (i < 0 || i >= n())
            throw Error(kNoItem);
    }

    // A value set but not yet written comes first. During an add, the other fields read as null,
    // and the record underneath does not show through; during an edit they come from the stored
    // row.
    QVariant readValue(int i)
    {
        ensureOpen();
        checkIndex(i);
        if (mode != EditMode::None && pending[size_t(i)])
            return *pending[size_t(i)];
        if (mode == EditMode::Add)
            return QVariant();
        const Row& r = rowWith(i);
        const int off = r.span[size_t(2 * i)], len = r.span[size_t(2 * i + 1)];
        if (len < 0)
            return QVariant();
        const QString s = QString::fromUtf8(r.data.constData() + off, len);
        // Only the key column comes back as a number. Any other field is text, even if the engine
        // stores a number in it.
        if (i == t->keyColumn)
            return QVariant(s.toLongLong());
        return QVariant(s);
    }

    QString readText(int i)
    {
        ensureOpen();
        checkIndex(i);
        if (mode != EditMode::None && pending[size_t(i)]) {
            const QVariant& v = *pending[size_t(i)];
            return v.isNull() ? QString() : v.toString();
        }
        if (mode == EditMode::Add)
            return QString();
        const Row& r = rowWith(i);
        const int len = r.span[size_t(2 * i + 1)];
        return len < 0 ? QString() : QString::fromUtf8(r.data.constData() + r.span[size_t(2 * i)], len);
    }

    void checkWritable() const
    {
        if (c->readOnly)
            throw Error(kReadOnly);
    }

    // Does not check that the key exists; callers pass one they have just found.
    void setOn(qint64 k)
    {
        pos = Pos::On;
        curKey = k;
    }

    enum class Dir { First, Next, Last, Previous };

    // Shared by all finds. Each is one query that returns at most one row id; only a hit moves the
    // cursor. A pending edit is dropped either way.
    bool find(Dir dir, const CompiledCriteria& cc)
    {
        ensureOpen();
        discardEdit();
        sync(true);
        const bool fwd = dir == Dir::First || dir == Dir::Next;
        bool fromKey = false;
        if (dir == Dir::Next) {
            if (pos == Pos::Eof) {
                noMatch = true;
                return false;
            }
            // From a deleted record the search starts at its old place. From before the first
            // record it has no starting key and covers the whole table.
            fromKey = pos == Pos::On || pos == Pos::Deleted;
        } else if (dir == Dir::Previous) {
            if (pos == Pos::Bof) {
                noMatch = true;
                return false;
            }
            fromKey = pos == Pos::On || pos == Pos::Deleted;
        }
        QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE ").arg(quoteIdentifier(t->name));
        if (fromKey)
            sql += fwd ? QStringLiteral("rowid > ? AND ") : QStringLiteral("rowid < ? AND ");
        sql += cc.sql;
        sql += fwd ? QStringLiteral(" ORDER BY rowid LIMIT 1") : QStringLiteral(" ORDER BY rowid DESC LIMIT 1");
        std::optional<qint64> found;
        {
            Stmt s(*c, sql);
            int p = 1;
            // The mark for the key stands before those of the criteria in the SQL, so it must be
            // bound first.
            if (fromKey)
                s.bind(p++, curKey);
            for (const QVariant& v : cc.params)
                s.bind(p++, v);
            if (s.step())
                found = sqlite3_column_int64(s.get(), 0);
        }
        // A damaged file may answer with a key on the wrong side: a find
        // that does not move on finds nothing, so no find loop can cycle.
        if (found && fromKey && (fwd ? *found <= curKey : *found >= curKey))
            found.reset();
        noMatch = !found;
        if (!found)
            return false;
        // The query can find a record that another program added after the sync; without the
        // reload, the moves would not know its key.
        if (keysLoaded && !contains(*found))
            reload();
        backward = false;
        setOn(*found);
        return true;
    }

    CompiledCriteria equalCriteria(const QString& field, const QVariant& value) const
    {
        const int i = index(field);
        CompiledCriteria cc;
        // Whole numbers are bound as numbers and everything else as text, so a double 1.5 is
        // compared as "1.5".
        const bool numeric = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
                             value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::Long;
        // Text equals text exactly, letter case counting (the engine's binary order).
        cc.sql = QStringLiteral("(%1 = ?)").arg(quoteIdentifier(t->fields[i]));
        cc.params.push_back(numeric ? QVariant(value.toLongLong()) : QVariant(value.toString()));
        return cc;
    }
};

Recordset::Recordset(std::unique_ptr<Impl> d) : d_(std::move(d)) {}
Recordset::~Recordset() = default;

// Starts on the record with the lowest key, or before the first one if the table is empty. The
// field list is the catalogue's at this moment.
std::unique_ptr<Recordset> Database::openRecordset(const QString& table)
{
    c_->ensureOpen();
    auto d = std::make_unique<Recordset::Impl>();
    d->c = c_;
    d->t = c_->table(table);
    d->used.assign(size_t(d->n()), 0);
    // On the first record, found without reading the keys.
    d->forget(c_->dataVersion());
    {
        Stmt s(*c_, d->t->selectFirst);
        if (s.step())
            d->setOn(sqlite3_column_int64(s.get(), 0));
    }
    return std::unique_ptr<Recordset>(new Recordset(std::move(d)));
}

QString Recordset::tableName() const { return d_->t->name; }
int Recordset::fieldCount() const { return d_->n(); }

QString Recordset::fieldName(int index) const
{
    d_->checkIndex(index);
    return d_->t->fields[index];
}

int Recordset::fieldIndex(const QString& name) const { return d_->t->indexOf(name); }

// Asks for changes by other programs too, unlike moveNext and movePrevious, which are called once
// per record. Throws on an empty table.
void Recordset::moveFirst()
{
    d_->ensureOpen();
    d_->discardEdit();
    d_->sync(true);
    d_->needKeys();
    if (d_->keys.empty())
        throw Error(kNoCurrent);
    d_->backward = false;
    d_->setOn(d_->keys.front());
}

void Recordset::moveLast()
{
    d_->ensureOpen();
    d_->discardEdit();
    d_->sync(true);
    d_->needKeys();
    if (d_->keys.empty())
        throw Error(kNoCurrent);
    // A window read from the last record then reaches back over the records before it.
    d_->backward = true;
    d_->setOn(d_->keys.back());
}

void Recordset::moveNext()
{
    auto& d = *d_;
    d.ensureOpen();
    d.discardEdit();
    d.sync(false);
    d.needKeys();
    using P = Impl::Pos;
    d.backward = false;
    switch (d.pos) {
    case P::Eof:
        throw Error(kNoCurrent);
    case P::Bof:
        if (d.keys.empty())
            throw Error(kNoCurrent);
        d.setOn(d.keys.front());
        return;
    case P::On:
    case P::Deleted: {
        // With keys 3, 5, 9, a step from 5 finds index 1 and goes on to 9. If 5 was deleted, the
        // list is 3, 9 and index 1 is already the next record, so the extra step is left out.
        size_t i = d.lower(d.curKey);
        if (d.pos == P::On)
            ++i;   // the current key is at i
        if (i < d.keys.size())
            d.setOn(d.keys[i]);
        else
            d.pos = P::Eof;
        return;
    }
    }
}

void Recordset::movePrevious()
{
    auto& d = *d_;
    d.ensureOpen();
    d.discardEdit();
    d.sync(false);
    d.needKeys();
    using P = Impl::Pos;
    d.backward = true;
    switch (d.pos) {
    case P::Bof:
        throw Error(kNoCurrent);
    case P::Eof:
        if (d.keys.empty())
            throw Error(kNoCurrent);
        d.setOn(d.keys.back());
        return;
    case P::On:
    case P::Deleted: {
        // No case for a deleted record is needed: the key before the place is the previous one
        // either way. With 5 deleted from 3, 5, 9 the index is 1, and 3 is next.
        const size_t i = d.lower(d.curKey);
        if (i > 0)
            d.setOn(d.keys[i - 1]);
        else
            d.pos = P::Bof;
        return;
    }
    }
}

// An empty table counts as both before the first and after the last record. The answer needs the
// key list, so a first call may read all keys.
bool Recordset::bof() const
{
    d_->sync(false);
    d_->needKeys();
    return d_->pos == Impl::Pos::Bof || (d_->pos == Impl::Pos::Eof && d_->keys.empty());
}

bool Recordset::eof() const
{
    d_->sync(false);
    d_->needKeys();
    return d_->pos == Impl::Pos::Eof || (d_->pos == Impl::Pos::Bof && d_->keys.empty());
}

long long Recordset::recordCount() const
{
    d_->sync(true);
    d_->needKeys();
    return (long long)d_->keys.size();
}

QString Recordset::field(const QString& name) const { return d_->readText(d_->index(name)); }
QString Recordset::field(int index) const { return d_->readText(index); }
QVariant Recordset::value(const QString& name) const { return d_->readValue(d_->index(name)); }
QVariant Recordset::value(int index) const { return d_->readValue(index); }
// A field counts as null when its value is invalid: stored as NULL, or not set yet during an add.
bool Recordset::isNull(const QString& name) const { return !value(name).isValid(); }
bool Recordset::isNull(int index) const { return !value(index).isValid(); }

void Recordset::setField(const QString& name, const QVariant& v) { setField(d_->index(name), v); }

// Only remembers the value; the table is written by update(). A null value is remembered as such
// and writes NULL.
void Recordset::setField(int index, const QVariant& v)
{
    d_->ensureOpen();
    d_->checkIndex(index);
    if (d_->mode == EditMode::None)
        throw Error(kNoEdit);
    d_->pending[size_t(index)] = v;
}

// Returns the whole current record in one query and ignores which fields the window holds. NULL
// fields stay invalid variants. Not allowed during an add or edit, as pending values would not be
// included.
std::vector<QVariant> Recordset::values()
{
    auto& d = *d_;
    d.ensureOpen();
    if (d.mode != EditMode::None)
        throw Error(kNoCurrent);
    d.sync(false);
    if (d.pos == Impl::Pos::Bof || d.pos == Impl::Pos::Eof)
        throw Error(kNoCurrent);
    if (d.pos == Impl::Pos::Deleted)
        throw Error(kDeleted);
    if (!(d.singleValid && d.single.key == d.curKey)) {
        if (!d.fetchSingle(d.curKey, d.single))
            d.vanished();
        d.singleValid = true;
    }
    std::vector<QVariant> out(size_t(d.n()));
    for (int i = 0; i < d.n(); ++i) {
        const int off = d.single.span[size_t(2 * i)], len = d.single.span[size_t(2 * i + 1)];
        if (len < 0)
            continue;
        const QString text = QString::fromUtf8(d.single.data.constData() + off, len);
        out[size_t(i)] = i == d.t->keyColumn ? QVariant(text.toLongLong()) : QVariant(text);
    }
    return out;
}

Recordset::EditMode Recordset::editMode() const { return d_->mode; }

// Replaces the values of any earlier edit. The position is kept, so cancelling, or writing the
// record, leaves the former one current.
void Recordset::addNew()
{
    d_->ensureOpen();
    d_->checkWritable();
    d_->sync(true);
    d_->mode = EditMode::Add;
    d_->pending.assign(size_t(d_->n()), std::nullopt);
}

// Inserts without the add mode: values fill the first fields in table order, a null view writes
// NULL, and fields beyond them get their default. The text is read in place and must live until
// the call returns. The position does not move; the new key is in lastModified.
qint64 Recordset::addRecord(const std::vector<QByteArrayView>& values)
{
    auto& d = *d_;
    d.ensureOpen();
    d.checkWritable();
    if (values.size() > size_t(d.n()))
        throw Error(kNoItem);
    d.sync(false);
    const QString table = quoteIdentifier(d.t->name);
    if (values.empty()) {
        d.addSql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        d.addCount = 0;
    } else if (d.addSql.isEmpty() || d.addCount != values.size()) {
        QStringList cols, marks;
        for (size_t i = 0; i < values.size(); ++i) {
            cols << quoteIdentifier(d.t->fields[int(i)]);
            marks << QStringLiteral("?");
        }
        d.addSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(", "), marks.join(", "));
        d.addCount = values.size();
    }
    {
        Stmt s(*d.c, d.addSql);
        for (size_t i = 0; i < values.size(); ++i)
            s.bindStatic(int(i + 1), values[i]);
        s.step();
    }
    const qint64 key = sqlite3_last_insert_rowid(d.c->db);
    d.ownWrite(true, key);
    d.insertKey(key);
    // The engine may give a new record the number of a deleted one, whose row could still be
    // cached.
    d.markStale(key);
    d.lastModified = key;
    return key;
}

void Recordset::edit()
{
    d_->ensureOpen();
    d_->checkWritable();
    d_->discardEdit();
    d_->sync(true);
    d_->currentRow();   // there must be a current, existing record
    d_->mode = EditMode::Edit;
    // Kept apart from curKey, so the write goes to the record the edit began on.
    d_->editKey = d_->curKey;
    d_->pending.assign(size_t(d_->n()), std::nullopt);
}

// Writes the pending values as an insert or as an update by key. If the statement fails, the mode
// and the values stay, so the caller can correct a field and try again or cancel.
void Recordset::update()
{
    auto& d = *d_;
    d.ensureOpen();
    if (d.mode == EditMode::None)
        throw Error(kNoEdit);
    d.checkWritable();
    d.sync(true);
    const QString table = quoteIdentifier(d.t->name);
    QStringList cols;
    // Points into `pending`, so discardEdit() may be called only after the values have been used.
    std::vector<const QVariant*> vals;
    for (int i = 0; i < d.n(); ++i)
        if (d.pending[size_t(i)]) {
            cols << quoteIdentifier(d.t->fields[i]);
            vals.push_back(&*d.pending[size_t(i)]);
        }

    if (d.mode == EditMode::Add) {
        QString sql;
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        } else {
            QStringList marks;
            for (qsizetype i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(", "), marks.join(", "));
        }
        {
            Stmt s(*d.c, sql);
            for (size_t i = 0; i < vals.size(); ++i)
                s.bind(int(i + 1), *vals[i]);
            s.step();
        }
        const qint64 key = sqlite3_last_insert_rowid(d.c->db);
        d.ownWrite(true, key);
        d.insertKey(key);
        d.markStale(key);
        d.lastModified = key;
        d.discardEdit();
        return;
    }

    // Edit: only the fields that were set are written.
    if (cols.isEmpty()) {
        d.lastModified = d.editKey;
        d.discardEdit();
        return;
    }
    QStringList sets;
    for (const QString& col : std::as_const(cols))
        sets << col + QStringLiteral(" = ?");
    // RETURNING gives the key as it is after the write, which differs from the old one when the
    // key field itself was set. No row at all means the record no longer exists.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ? RETURNING rowid").arg(table, sets.join(", "));
    std::optional<qint64> newKey;
    {
        Stmt s(*d.c, sql);
        size_t i = 0;
        for (; i < vals.size(); ++i)
            s.bind(int(i + 1), *vals[i]);
        s.bind(int(i + 1), d.editKey);
        if (s.step())
            newKey = sqlite3_column_int64(s.get(), 0);
        // Steps to the end, since an error that comes up there is thrown by step(), while the
        // reset in ~Stmt would ignore it.
        while (s.step()) {
        }
    }
    const qint64 oldKey = d.editKey;
    d.discardEdit();
    if (!newKey) {
        // Someone else deleted it meanwhile.
        d.ownWrite(true, oldKey);
        d.eraseKey(oldKey);
        if (d.pos == Impl::Pos::On && d.curKey == oldKey)
            d.pos = Impl::Pos::Deleted;
        throw Error(kDeleted);
    }
    // If the key went from 5 to 8, the set of keys changed: 5 leaves the list, 8 enters it, and
    // the current position follows to 8.
    d.ownWrite(*newKey != oldKey, oldKey);
    d.markStale(oldKey);
    if (*newKey != oldKey) {
        d.eraseKey(oldKey);
        d.insertKey(*newKey);
        d.markStale(*newKey);
        if (d.pos == Impl::Pos::On && d.curKey == oldKey)
            d.curKey = *newKey;   // the record stays current under its new key
    }
    d.lastModified = *newKey;
}

void Recordset::cancelUpdate()
{
    d_->ensureOpen();
    if (d_->mode == EditMode::None)
        throw Error(kNoEdit);
    d_->discardEdit();
}

// The position becomes Deleted but keeps the key, so a following moveNext goes to the record after
// it.
void Recordset::deleteRecord()
{
    auto& d = *d_;
    d.ensureOpen();
    d.checkWritable();
    d.discardEdit();
    d.sync(true);
    if (d.pos == Impl::Pos::Bof || d.pos == Impl::Pos::Eof)
        throw Error(kNoCurrent);
    if (d.pos == Impl::Pos::Deleted)
        throw Error(kDeleted);
    int changes = 0;
    {
        Stmt s(*d.c, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(d.t->name)));
        s.bind(1, d.curKey);
        s.step();
        // Read at once, since it reports the latest write on the connection.
        changes = sqlite3_changes(d.c->db);
    }
    d.ownWrite(true, d.curKey);
    d.eraseKey(d.curKey);
    d.markStale(d.curKey);
    d.pos = Impl::Pos::Deleted;
    // Thrown last: another program had already deleted the record, and the list and the position
    // should show that too.
    if (changes == 0)
        throw Error(kDeleted);
}

void Recordset::findFirst(const QString& criteria)
{
    d_->ensureOpen();
    // The criteria are compiled before find() starts, so an error in them leaves the position and
    // a pending edit untouched.
    d_->find(Impl::Dir::First, compileCriteria(criteria, d_->t->fields));
}

void Recordset::findNext(const QString& criteria)
{
    d_->ensureOpen();
    d_->find(Impl::Dir::Next, compileCriteria(criteria, d_->t->fields));
}

void Recordset::findLast(const QString& criteria)
{
    d_->ensureOpen();
    d_->find(Impl::Dir::Last, compileCriteria(criteria, d_->t->fields));
}

void Recordset::findPrevious(const QString& criteria)
{
    d_->ensureOpen();
    d_->find(Impl::Dir::Previous, compileCriteria(criteria, d_->t->fields));
}

bool Recordset::noMatch() const { return d_->noMatch; }

// Goes to the record with this key. If there is none, the position stays and noMatch is set; a
// pending edit is dropped in both cases.
bool Recordset::findKey(qint64 key)
{
    auto& d = *d_;
    d.ensureOpen();
    d.discardEdit();
    d.sync(true);
    d.noMatch = !d.exists(key);
    if (!d.noMatch) {
        d.backward = false;
        d.setOn(key);
    }
    return !d.noMatch;
}

bool Recordset::findFirstEqual(const QString& field, const QVariant& value)
{
    d_->ensureOpen();
    return d_->find(Impl::Dir::First, d_->equalCriteria(field, value));
}

bool Recordset::findNextEqual(const QString& field, const QVariant& value)
{
    d_->ensureOpen();
    return d_->find(Impl::Dir::Next, d_->equalCriteria(field, value));
}

// The bookmark is the row key itself, also for a record that has been deleted; setBookmark throws
// if it no longer exists.
qint64 Recordset::bookmark() const
{
    d_->ensureOpen();
    if (d_->pos == Impl::Pos::Bof || d_->pos == Impl::Pos::Eof)
        throw Error(kNoCurrent);
    return d_->curKey;
}

void Recordset::setBookmark(qint64 key)
{
    if (!findKey(key))
        throw Error(QStringLiteral("Not a valid bookmark."));
}

qint64 Recordset::lastModified() const { return d_->lastModified; }

// Reads one field of all records without moving the cursor or touching its caches. NULL gives a
// null string, so the list has one entry per record, in no promised order.
QStringList Recordset::fieldValues(const QString& name) const
{
    auto& d = *d_;
    d.ensureOpen();
    const int i = d.index(name);
    QStringList out;
    Stmt s(*d.c, QStringLiteral("SELECT %1 FROM %2")
                     .arg(quoteIdentifier(d.t->fields[i]), quoteIdentifier(d.t->name)));
    while (s.step()) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        out << (text ? QString::fromUtf8(text, sqlite3_column_bytes(s.get(), 0)) : QString());
    }
    return out;
}

// A view reads straight from the running statement, so it and the text it returns are good only
// until the callback ends.
qint64 Recordset::RowView::key() const { return sqlite3_column_int64(s_, 0); }

bool Recordset::RowView::isNull(int j) const
{
    // j counts in the caller's field list. A place whose field number was negative has no column
    // and reads as NULL.
    return j < 0 || j >= n_ || col_[j] == 0 || sqlite3_column_type(s_, col_[j]) == SQLITE_NULL;
}

QByteArrayView Recordset::RowView::utf8(int j) const
{
    if (j < 0 || j >= n_ || col_[j] == 0)
        return {};
    // The type before the text: asking for the text may convert the value.
    const bool binary = prefix_ > 0 && sqlite3_column_type(s_, col_[j]) == SQLITE_BLOB;
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col_[j]));
    if (!p)
        return {};
    const int bytes = sqlite3_column_bytes(s_, col_[j]);
    // A text of no more bytes than the limit has no more characters either:
    // the common case reads straight from the engine's page.
    if (prefix_ <= 0 || bytes <= prefix_)
        return QByteArrayView(p, bytes);
    if (binary)
        return QByteArrayView(p, prefix_);
    // Characters counted as substr() counts them: a byte from 0xC0 up
    // starts a character that takes the continuation bytes after it; any
    // other byte is one character.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const auto* end = u + bytes;
    // For "éab" (bytes C3 A9 61 62) and a limit of 2, C3 takes A9 with it and 61 is the second
    // character, so 3 bytes are returned and no character is cut in half.
    for (int c = 0; c < prefix_ && u < end; ++c)
        if (*u++ >= 0xC0)
            while (u < end && (*u & 0xC0) == 0x80)
                ++u;
    return QByteArrayView(p, reinterpret_cast<const char*>(u) - p);
}

QString Recordset::RowView::text(int j) const
{
    const QByteArrayView u = utf8(j);
    return u.isNull() ? QString() : QString::fromUtf8(u);
}

namespace {

// Each field once in a statement, whatever the caller's list repeats: the
// result column of every place (0 = none) and the statement's field list.
QString resultColumns(const TableInfo& t, const std::vector<int>& fields, std::vector<int>* colOf)
{
    // Fields 4, -1, 4, 2 give the columns 4, 2 and the places 1, 0, 1, 2: result column 0 is the
    // row id, so the fields start at 1.
    std::vector<int> cols;
    colOf->assign(fields.size(), 0);
    for (size_t j = 0; j < fields.size(); ++j) {
        const int f = fields[j];
        if (f < 0)
            continue;
        if (f >= int(t.fields.size()))
            throw Error(kNoItem);
        auto it = std::find(cols.begin(), cols.end(), f);
        if (it == cols.end())
            it = cols.insert(cols.end(), f);
        (*colOf)[j] = int(it - cols.begin()) + 1;
    }
    QStringList names{QStringLiteral("rowid")};
    for (int f : cols)
        names << quoteIdentifier(t.fields[f]);
    return names.join(QLatin1String(", "));
}

} // namespace

// Hands each record to fn in key order with one statement, without filling the row cache, and
// leaves the position after the last record. The keys met on the way become the key list, which
// saves a separate walk. fn must not keep the view.
void Recordset::readAll(const std::vector<int>& fields, const std::function<void(const RowView&)>& fn,
                        int prefixChars)
{
    auto& d = *d_;
    d.ensureOpen();
    d.discardEdit();
    // The keys come with the rows; a change since they were read only drops them.
    d.sync(true, false);
    // The version from before the read, so a write by another program during it is noticed at the
    // next sync.
    const qint64 dv = d.seenDataVersion;
    std::vector<int> colOf;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                            .arg(resultColumns(*d.t, fields, &colOf), quoteIdentifier(d.t->name));
    std::vector<qint64> keys;
    keys.reserve(d.keys.size());
    {
        Stmt s(*d.c, sql);
        RowView v;
        v.s_ = s.get();
        v.col_ = colOf.data();
        v.n_ = int(colOf.size());
        v.prefix_ = prefixChars;
        while (s.step()) {
            keys.push_back(v.key());
            fn(v);
        }
    }
    // What the statement saw, unless a cursor of this connection changed
    // the table meanwhile.
    if (d.c->keyEpoch(d.t->lower) == d.seenKeyEpoch) {
        Impl::sortedUnique(keys);
        d.keys.swap(keys);
        d.keysLoaded = true;
        d.seenDataVersion = dv;
    }
    d.backward = false;
    d.pos = Impl::Pos::Eof;
}

// Hands over the matching records in key order. Unlike the other finds it leaves position and
// noMatch alone; only a pending edit is dropped.
void Recordset::findAll(const QString& criteria, const std::vector<int>& fields,
                        const std::function<void(const RowView&)>& fn, int prefixChars)
{
    auto& d = *d_;
    d.ensureOpen();
    d.discardEdit();
    const CompiledCriteria cc = compileCriteria(criteria, d.t->fields);
    std::vector<int> colOf;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY rowid")
                            .arg(resultColumns(*d.t, fields, &colOf), quoteIdentifier(d.t->name),
                                 cc.sql);
    Stmt s(*d.c, sql);
    int p = 1;
    for (const QVariant& value : cc.params)
        s.bind(p++, value);
    RowView v;
    v.s_ = s.get();
    v.col_ = colOf.data();
    v.n_ = int(colOf.size());
    v.prefix_ = prefixChars;
    while (s.step())
        fn(v);
}

// Changes one field in all records with a single UPDATE and returns how many were changed. An
// error in any value undoes the whole statement.
long long Recordset::changeAll(int index, const std::function<std::optional<QString>(const QString&)>& change)
{
    auto& d = *d_;
    d.ensureOpen();
    d.checkIndex(index);
    d.checkWritable();
    d.discardEdit();
    d.sync(true);
    const QString col = quoteIdentifier(d.t->fields[index]);
    // The function stands in the statement twice, in the test and in the new value, so the change
    // can run twice for one record and must give the same answer for the same text.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = %3(%2) WHERE %3(%2) IS NOT NULL RETURNING rowid")
                            .arg(quoteIdentifier(d.t->name), col, QLatin1String(kChangeFunction));
    std::vector<qint64> changed;
    // Points to the caller's object, so it must be null again on every way out.
    d.c->change = &change;
    d.c->changeError = nullptr;
    try {
        Stmt s(*d.c, sql);
        while (s.step())
            changed.push_back(sqlite3_column_int64(s.get(), 0));
    } catch (...) {
        d.c->change = nullptr;
        // What the change itself threw goes to the caller in place of the engine's general error.
        // The exchange empties the slot for the next run.
        if (d.c->changeError)
            std::rethrow_exception(std::exchange(d.c->changeError, nullptr));
        throw;
    }
    d.c->change = nullptr;
    // A changed key moves records: the keys are read again when needed.
    const bool membership = index == d.t->keyColumn;
    // Logged key by key, so other cursors refresh just those rows; beyond 64 changes they drop
    // their whole cache.
    for (qint64 key : changed) {
        d.ownWrite(membership, key);
        d.markStale(key);
    }
    if (membership && !changed.empty()) {
        d.keysLoaded = false;
        d.keys.clear();
        d.dropCache();
    }
    if (!changed.empty())
        d.lastModified = changed.back();
    return (long long)changed.size();
}

// Reads the keys in any case, even if no counter has moved, and goes to the first record, or
// before it if there is none.
void Recordset::requery()
{
    auto& d = *d_;
    d.ensureOpen();
    d.discardEdit();
    d.reload();
    d.pos = Impl::Pos::Bof;
    if (!d.keys.empty())
        d.setOn(d.keys.front());
}

// Releases only this recordset's share of the connection; the database stays open. The table
// description is kept, so the name and the fields can still be asked for.
void Recordset::close()
{
    d_->discardEdit();
    d_->dropCache();
    d_->keys.clear();
    d_->open = false;
    d_->c.reset();
}

bool Recordset::isOpen() const { return d_->open && d_->c && d_->c->db; }

} // namespace dao
