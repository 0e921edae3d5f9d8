#pragma once
// The database layer of the program: collections, the customers database and
// the export copies are SQLite files, read and written through a database
// handle and dynaset cursors with the operations the program is written
// against. Failures throw platform::Error with the engine's kind of text
// ("No current record.", "Not a valid password.").

#include "core/Error.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace dao {

class Connection;
class Recordset;

// Test seam for engine failures: while a hook is set, each statement asks it
// before it runs, with its SQL text; a result other than 0 (an SQLite result
// code such as SQLITE_IOERR or SQLITE_BUSY) makes the statement fail as if
// the engine had returned it. An empty hook removes the seam.
using StatementHook = std::function<int(const QString& sql)>;
void setStatementHook(StatementHook hook);

class Database {
public:
    // Opens an existing file, shared with other programs. `connect` is a
    // connect text such as "MS Access;PWD=secret" or ";PWD=secret"; a file that
    // records an engine password opens only with that password.
    static std::shared_ptr<Database> open(const QString& path, const QString& connect = QString(),
                                          bool readOnly = false);
    // Creates a new, empty file (fails when one exists); a password in
    // `connect` is recorded as the file's engine password.
    static std::shared_ptr<Database> create(const QString& path, const QString& connect = QString());

    // Destroying the handle closes the file, as close() does: keep it while
    // its recordsets are in use.
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Releases the file. Every recordset of the database becomes unusable.
    void close();
    bool isOpen() const;
    QString path() const;
    bool readOnly() const;

    // A dynaset on a table (name compared without regard to case).
    std::unique_ptr<Recordset> openRecordset(const QString& table);

    QStringList tableNames() const;   // the data tables, in creation order
    bool hasTable(const QString& table) const;
    QStringList fieldNames(const QString& table) const;
    // True when the file's catalogue holds a trigger or a view. The program
    // never makes either, and both run statements of their own when a
    // table is written or read: a file holding one is not ours.
    bool holdsTriggersOrViews() const;
    // True when a table of the file has a generated column: the engine
    // works its expression out on reads, and a read of every field hands
    // it out although fieldNames() leaves it out.
    bool holdsGeneratedColumns() const;
    // False for a table the file stores WITHOUT ROWID: its rows have no row
    // keys, so no recordset can walk it.
    bool hasRowKeys(const QString& table) const;

    // Runs one statement of the program's own (table definitions). Never
    // hand it text from outside the program.
    void execute(const QString& sql);

    // Runs statements of the program's own that create, fill or drop
    // temporary tables of this connection, also on a read-only one; any
    // change to the file is refused. A temporary table hides a file table of
    // the same name for this connection and vanishes when it closes.
    void executeTemporary(const QString& sql);

    // Attaches another file of the program's own to this connection under
    // `name` (outside a transaction): one transaction then covers both, and
    // the engine commits them together or not at all (its journal mode keeps
    // a commit over several files atomic). detach() lets it go.
    void attach(const QString& path, const QString& name);
    void detach(const QString& name);
    // Stores one row in `table` of the attached file `name`: values by field
    // name, bound; names are the program's own.
    void insertAttached(const QString& name, const QString& table, const QStringList& fields,
                        const QVariantList& values);
    // The highest value of the INTEGER field `field` of that table, 0 when
    // it holds no row.
    qint64 highestAttached(const QString& name, const QString& table, const QString& field);

    // Reads the file with plain reads from now on instead of through the
    // memory map every connection starts with: for a connection that reads
    // each page once into a copy of its own, a mapped page only stays
    // resident beside the copy.
    void readWithoutMapping();

    // Records a new engine password (the empty text removes it).
    void setPassword(const QString& password);

    // Transactions nest: the outermost one is a real transaction, inner ones
    // are savepoints. Changes reach the file only with the outermost commit.
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionDepth() const;
    // The engine undid the running transaction by itself (a full disk, an
    // I/O error). Until the outermost transaction is committed (which then
    // fails) or rolled back, every statement and savepoint is refused.
    bool rolledBackByEngine() const;

private:
    explicit Database(std::shared_ptr<Connection> c);
    std::shared_ptr<Connection> c_;
};

// Scoped transaction (or savepoint, when one is already running): rolled
// back when it goes out of scope without commit(), so an exception undoes it.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

// A dynaset: the rows of one table in ascending key order (the INTEGER
// PRIMARY KEY, else the row id). It keeps the list of row keys in memory and
// reads rows when they are needed, so no statement stays open between calls;
// rows that other cursors or other programs add or delete are seen at the
// next move or find.
class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    QString tableName() const;
    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const;   // -1 when there is none

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    bool bof() const;
    bool eof() const;
    long long recordCount() const;   // always exact

    // Fields of the current record (or of the record being edited or added).
    // A NULL reads as "".
    QString field(const QString& name) const;
    QString field(int index) const;
    QVariant value(const QString& name) const;   // invalid QVariant for NULL
    QVariant value(int index) const;
    bool isNull(const QString& name) const;
    bool isNull(int index) const;
    void setField(const QString& name, const QVariant& v);
    void setField(int index, const QVariant& v);
    // Every field of the current record by position (a NULL as an invalid
    // QVariant), read on its own: after a jump to a far record its
    // neighbours are not read along.
    std::vector<QVariant> values();

    enum class EditMode { None, Edit, Add };
    EditMode editMode() const;
    void addNew();
    void edit();
    // Stores the record. After an addition the current record stays the one
    // that was current before addNew (lastModified() names the new one).
    void update();
    void cancelUpdate();
    // Deletes the current record; it stays current but unreadable until
    // the next move.
    void deleteRecord();
    // Stores one new record from UTF-8 texts by field position (fields past
    // the end of the list stay NULL, so does a null view), as addNew,
    // setField of each and update would, but with one prepared statement
    // for the table and no copies: for bulk additions inside a transaction.
    // The position stays as it is; returns the new record's key.
    qint64 addRecord(const std::vector<QByteArrayView>& utf8);

    // Finds by a criteria text ("ID = 42", "[Genre] Like '*x*' Or ...").
    // A failed find sets noMatch() and leaves the position as it was.
    void findFirst(const QString& criteria);
    void findNext(const QString& criteria);
    void findLast(const QString& criteria);
    void findPrevious(const QString& criteria);
    bool noMatch() const;

    // Typed finds for the program's own code.
    bool findKey(qint64 key);   // the record with that key (ID)
    bool findFirstEqual(const QString& field, const QVariant& value);
    bool findNextEqual(const QString& field, const QVariant& value);

    qint64 bookmark() const;   // key of the current record
    void setBookmark(qint64 key);
    qint64 lastModified() const;   // key of the record last added or edited, 0 if none
    // Every value of one field over the whole table, read with one
    // statement (a NULL reads as ""); the position is left as it is.
    QStringList fieldValues(const QString& name) const;

    // One row of readAll: the fields asked for, by their place in its list.
    class RowView {
    public:
        qint64 key() const;              // the row's key (ID)
        bool isNull(int j) const;        // also for a field index of -1
        QByteArrayView utf8(int j) const;   // empty for NULL
        QString text(int j) const;       // "" for NULL, like field()

    private:
        friend class Recordset;
        sqlite3_stmt* s_ = nullptr;
        const int* col_ = nullptr;   // result column per place, 0 = none
        int n_ = 0;
        int prefix_ = 0;             // characters handed over, 0 = all
    };
    // Walks every record in key order, as MoveFirst and MoveNext up to EOF
    // would, but with one statement reading only `fields` (indexes; -1 reads
    // as NULL), and leaves the recordset at EOF. For list fills: with
    // prefixChars > 0 a row hands over only the first prefixChars characters
    // of each value (bytes of a binary one), cut as the engine's substr()
    // cuts, so a huge value costs the caller no more than its start.
    void readAll(const std::vector<int>& fields, const std::function<void(const RowView&)>& fn,
                 int prefixChars = 0);
    // Every record a criteria text selects, in key order, as FindFirst and
    // FindNext up to NoMatch would find them, read with one statement like
    // readAll; the position stays where it was. A criteria text the engine
    // cannot read throws before any row.
    void findAll(const QString& criteria, const std::vector<int>& fields,
                 const std::function<void(const RowView&)>& fn, int prefixChars = 0);
    // Changes one field over the whole table with one statement: change gets
    // every value that is not NULL and returns the new one, or nothing to
    // leave the record as it is. Returns the records changed; the position
    // stays. What change throws is thrown again, and the statement undone.
    long long changeAll(int index, const std::function<std::optional<QString>(const QString&)>& change);

    void requery();
    void close();
    bool isOpen() const;

private:
    friend class Database;
    struct Impl;
    explicit Recordset(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d_;
};

} // namespace dao
