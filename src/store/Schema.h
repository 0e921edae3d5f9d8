#pragma once
// The layout of every database file the program writes: collections (and the
// older version 2 collections it converts), the export copy and the customers
// database, defined once here. Title fields keep their order, because titles
// are copied between tables and collections by position.

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

namespace dao {
class Database;
}
namespace platform {
class SettingsStore;
}

namespace sc::schema {

enum class FieldKind {
    Key,        // INTEGER PRIMARY KEY: the record's number, unique in its table
    Text,
    LongText,   // notes, cast and the like; stored like Text
};

struct Field {
    QString name;
    FieldKind kind;
};

struct Table {
    QString name;
    std::vector<Field> fields;

    int fieldCount() const { return int(fields.size()); }
    int indexOf(const QString& field) const;   // exact name, -1 when missing
    QStringList fieldNames() const;
    bool hasKey() const { return !fields.empty() && fields.front().kind == FieldKind::Key; }
    QString createSql() const;
};

// Collection, version 3.0.
const Table& tapeTable();        // "Tape", 49 fields
const Table& ldTable();          // "LD", 46 fields
const Table& dvdTable();         // "DVD", 52 fields
const Table& dataTable();        // "Data", the one-row properties table
const Table& allTable();         // "All", the print staging table (43 fields, no key)
// The title table of a medium letter ("T", "L", "D"); nullptr for others.
const Table* titleTable(QChar medium);
const Table* titleTable(const QString& medium);
// The 42 fields all three title tables share (everything but ID and the
// medium's own fields), in the order titles convert between media.
const QStringList& sharedTitleFields();

// Customers database.
const Table& customersTable();   // "Customers": CustomerID + 13 fields by position
const Table& historyTable();     // "History"

// Version 2 collections, as far as the conversion reads them.
namespace v2 {
const Table& tapeTable();
const Table& ldTable();
const Table& dvdTable();
const Table& dataTable();
} // namespace v2

// Values of a new collection's Data row.
inline constexpr const char* kCollectionVersion = "3.0";
inline constexpr const char* kNewCollectionStatus = "1";

// Creates the tables in an empty database.
void createCollection(dao::Database& db);            // title tables, "Data" (one row) and "All"
void createVersion2Collection(dao::Database& db);    // version 2 layout, Data Version "2.0"
void createExportTables(dao::Database& db);          // "Tape", "LD", "DVD"
void createCustomersTables(dao::Database& db);       // "Customers", "History"

// The engine password: setting "EnginePassword", default "quibbel".
QString defaultEnginePassword();
QString enginePassword(const platform::SettingsStore& settings);
// The connect text a collection opens with ("MS Access;PWD=" + password).
QString collectionConnect(const QString& password);
QString collectionConnect(const platform::SettingsStore& settings);

// The installation's database files, written whole under a temporary name
// and renamed over `path`. Throw platform::Error on failure.
void writeCollectionTemplate(const QString& path, const QString& enginePassword);   // "data06.kll"
void writeExportTemplate(const QString& path);                                     // "data07.kll"
void writeCustomersDatabase(const QString& path);                                  // "data04.kll"

} // namespace sc::schema
