/*
 * Table layouts are built once from ordered name lists and drive the creation of the collection,
 * export and customers databases. The same Table objects answer name and position lookups and
 * generate the CREATE TABLE text, so a change to a list moves both together. The create functions
 * need an open database without those tables and wrap their work in one transaction. The write
 * functions at the end run a create function on a temporary database, close it and rename it into
 * place.
 */
#include "store/Schema.h"

#include "core/DaoCriteria.h"
#include "core/Error.h"
#include "core/SettingsStore.h"
#include "core/dao.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>
#include <initializer_list>

namespace sc::schema {

namespace {

// Matched by exact name in makeTable. The tables are built on first call, so calling their
// functions from another file's static initialiser could run before this list exists.
const QStringList kLongTexts = {"Extras", "Alternative Titles", "Cast", "Notes"};

// Builds a table from its field names in order; a first name marked as key
// becomes the INTEGER PRIMARY KEY, the long texts are marked by name.
Table makeTable(const QString& name, const QString& key, std::initializer_list<const char*> fields,
                const QStringList& longTexts = kLongTexts)
{
    Table t;
    t.name = name;
    // The key takes index 0 and shifts the other fields up by one: "Title" is 1 in Tape, while
    // "Status" is 0 in Data, which has no key.
    if (!key.isEmpty())
        t.fields.push_back({key, FieldKind::Key});
    for (const char* f : fields) {
        const QString n = QString::fromUtf8(f);
        t.fields.push_back({n, longTexts.contains(n) ? FieldKind::LongText : FieldKind::Text});
    }
    return t;
}

} // namespace

// A linear search with case-sensitive comparison. The result counts the key column, so it matches
// the column order that createSql produces.
int Table::indexOf(const QString& field) const
{
    for (int i = 0; i < fieldCount(); ++i)
        if (fields[size_t(i)].name == field)
            return i;
    return -1;
}

QStringList Table::fieldNames() const
{
    QStringList l;
    for (const Field& f : fields)
        l << f.name;
    return l;
}

QString Table::createSql() const
{
    QStringList cols;
    // Only Key changes the column type; Text and LongText both become TEXT. The names must go
    // through quoteIdentifier because many hold blanks or signs, such as "SP / EP" and "16:9
    // Enhanced".
    for (const Field& f : fields)
        cols << dao::quoteIdentifier(f.name) +
                    (f.kind == FieldKind::Key ? QStringLiteral(" INTEGER PRIMARY KEY") : QStringLiteral(" TEXT"));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(dao::quoteIdentifier(name), cols.join(", "));
}

// The static local is built on the first call and lives until the program ends, so the returned
// reference and pointers to it stay valid. The other tables work the same way.
const Table& tapeTable()
{
    // The sixteen fields from "Title" to "Video Norm" sit at 1 to 16 here as in LD and DVD. After
    // them the medium's own fields move the rest: "Status" is 23 here but 20 in LD.
    static const Table t = makeTable(
        "Tape", "ID",
        {"Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Released", "Date", "Language",
         "Subtitles", "Aspect Ratio", "Sound Mix", "Color", "Extras", "Video Norm", "System", "SP / EP", "Source",
         "Length", "Position", "Channel", "Status", "Studio", "Retailer", "Price", "Price Paid", "THX Certified",
         "Closed Captioned", "Box Set", "Alternative Titles", "Director", "Producer", "Writer", "Cinematographer",
         "Editor", "Composer", "Cast", "Notes", "StarsMovie", "StarsAudio", "StarsVideo", "StarsExtras", "URL",
         "Picture", "Picture Caption", "Customer", "RentDate"});
    return t;
}

const Table& ldTable()
{
    static const Table t = makeTable(
        "LD", "ID",
        {"Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Released", "Date", "Language",
         "Subtitles", "Aspect Ratio", "Sound Mix", "Color", "Extras", "Video Norm", "CLV / CAV", "Sides",
         "Chapters", "Status", "Studio", "Retailer", "Price", "Price Paid", "THX Certified", "Closed Captioned",
         "Box Set", "Alternative Titles", "Director", "Producer", "Writer", "Cinematographer", "Editor",
         "Composer", "Cast", "Notes", "StarsMovie", "StarsAudio", "StarsVideo", "StarsExtras", "URL", "Picture",
         "Picture Caption", "Customer", "RentDate"});
    return t;
}

const Table& dvdTable()
{
    // Besides the block after "Video Norm", this medium has "Interactive Menus" and "16:9
    // Enhanced" before "Box Set", and "Cart" at the end, so one fixed offset cannot map its shared
    // fields to those of another medium.
    static const Table t = makeTable(
        "DVD", "ID",
        {"Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Released", "Date", "Language",
         "Subtitles", "Aspect Ratio", "Sound Mix", "Color", "Extras", "Video Norm", "Region Code", "Discs",
         "Chapters", "Bitrate", "Format", "Packaging", "Status", "Studio", "Retailer", "Price", "Price Paid",
         "THX Certified", "Closed Captioned", "Interactive Menus", "16:9 Enhanced", "Box Set",
         "Alternative Titles", "Director", "Producer", "Writer", "Cinematographer", "Editor", "Composer", "Cast",
         "Notes", "StarsMovie", "StarsAudio", "StarsVideo", "StarsExtras", "URL", "Picture", "Picture Caption",
         "Customer", "RentDate", "Cart"});
    return t;
}

const Table& dataTable()
{
    static const Table t =
        makeTable("Data", QString(), {"Status", "Company", "Version", "Title", "Author", "Comments", "Password"});
    return t;
}

const Table& allTable()
{
    // The print layouts address these by name; the order is the staging order.
    static const Table t = makeTable(
        "All", QString(),
        {"Title", "Media", "Number", "Genre", "Country", "Runtime", "Rating", "Released", "Date", "Language",
         "Subtitles", "Aspect Ratio", "Sound Mix", "Color", "Extras", "Video Norm", "Status", "Studio", "Retailer",
         "Price", "Price Paid", "THX Certified", "Closed Captioned", "Box Set", "Alternative Titles", "Director",
         "Producer", "Writer", "Cinematographer", "Editor", "Composer", "Cast", "Notes", "StarsMovie",
         "StarsAudio", "StarsVideo", "StarsExtras", "URL", "Picture", "Picture Caption", "Customer", "RentDate",
         "Year"});
    return t;
}

// Only the capital letters match; 't' gives nullptr, so callers must test the result before using
// it.
const Table* titleTable(QChar medium)
{
    switch (medium.unicode()) {
    case 'T':
        return &tapeTable();
    case 'L':
        return &ldTable();
    case 'D':
        return &dvdTable();
    default:
        return nullptr;
    }
}

// The length test comes first, so an empty string is never indexed, and a full name such as "Tape"
// gives nullptr.
const Table* titleTable(const QString& medium) { return medium.size() == 1 ? titleTable(medium[0]) : nullptr; }

const QStringList& sharedTitleFields()
{
    // Names here must match the title tables letter for letter, because indexOf finds exact names
    // only.
    static const QStringList l = {
        "Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Released", "Date", "Language",
        "Subtitles", "Aspect Ratio", "Sound Mix", "Color", "Extras", "Video Norm", "Status", "Studio", "Retailer",
        "Price", "Price Paid", "THX Certified", "Closed Captioned", "Box Set", "Alternative Titles", "Director",
        "Producer", "Writer", "Cinematographer", "Editor", "Composer", "Cast", "Notes", "StarsMovie",
        "StarsAudio", "StarsVideo", "StarsExtras", "URL", "Picture", "Picture Caption", "Customer", "RentDate"};
    return l;
}

const Table& customersTable()
{
    // Field 13, the notes, is addressed only by position.
    static const Table t = makeTable("Customers", "CustomerID",
                                     {"Name", "ID", "Street", "Zip Code", "City", "State", "Country", "Phone",
                                      "Cellular", "Fax", "Email", "Homepage", "Notes"},
                                     {"Notes"});
    return t;
}

const Table& historyTable()
{
    static const Table t =
        makeTable("History", "ID", {"Title", "Customer", "RentDate", "ReturnDate", "Format"}, {});
    return t;
}

namespace v2 {

// Positions differ from the current layout: without "Released", "Date" is 8 here and 9 in the
// current Tape. The key is also named MovieID, not ID.
const Table& tapeTable()
{
    static const Table t = makeTable(
        "Tape", "MovieID",
        {"Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Date", "Language", "Subtitles",
         "Aspect Ratio", "Sound Mix", "Color", "Extras", "Video Norm", "System", "SP / EP", "Source", "Studio",
         "Price", "THX Certified", "Closed Captioned", "Director", "Producer", "Writer", "Cast", "Notes", "URL",
         "Picture", "Customer", "RentDate"});
    return t;
}

const Table& ldTable()
{
    static const Table t = makeTable(
        "LD", "MovieID",
        {"Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Date", "Language", "Subtitles",
         "Aspect Ratio", "Sound Mix", "Color", "Extras", "Video Norm", "CLV / CAV", "Sides", "Chapters", "Studio",
         "Price", "THX Certified", "Closed Captioned", "Director", "Producer", "Writer", "Cast", "Notes", "URL",
         "Picture", "Customer", "RentDate"});
    return t;
}

const Table& dvdTable()
{
    // "Interactive Menu" is singular here and plural in the current DVD table, so a lookup by the
    // current name returns -1.
    static const Table t = makeTable(
        "DVD", "MovieID",
        {"Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Date", "Language", "Subtitles",
         "Aspect Ratio", "Sound Mix", "Color", "Extras", "Video Norm", "Region Code", "Discs", "Chapters",
         "Format", "Packaging", "Studio", "Price", "THX Certified", "Closed Captioned", "Interactive Menu",
         "16:9 Enhanced", "Director", "Producer", "Writer", "Cast", "Notes", "URL", "Picture", "Customer",
         "RentDate"});
    return t;
}

// Both versions share one Data layout, so a field added there also appears in version 2
// collections; the Version value tells them apart.
const Table& dataTable() { return schema::dataTable(); }

} // namespace v2

namespace {

void createTables(dao::Database& db, std::initializer_list<const Table*> tables)
{
    for (const Table* t : tables)
        db.execute(t->createSql());
}

// The Data table must already exist, so this runs after createTables and before the caller's
// commit.
void insertDataRow(dao::Database& db, const QString& version)
{
    auto rs = db.openRecordset("Data");
    rs->addNew();
    // Every field gets an empty value first; Status and Version are then overwritten, so this loop
    // must stay ahead of them.
    for (const Field& f : dataTable().fields)
        rs->setField(f.name, QString());
    rs->setField("Status", QString::fromLatin1(kNewCollectionStatus));
    rs->setField("Version", version);
    rs->update();
    rs->close();
}

} // namespace

void createCollection(dao::Database& db)
{
    // The commit is reached only if every table and the Data row were created without an
    // exception.
    dao::Transaction tx(db);
    createTables(db, {&tapeTable(), &ldTable(), &dvdTable(), &dataTable(), &allTable()});
    insertDataRow(db, QString::fromLatin1(kCollectionVersion));
    tx.commit();
}

void createVersion2Collection(dao::Database& db)
{
    dao::Transaction tx(db);
    // No "All" table is created for this version.
    createTables(db, {&v2::tapeTable(), &v2::ldTable(), &v2::dvdTable(), &v2::dataTable()});
    insertDataRow(db, QStringLiteral("2.0"));
    tx.commit();
}

void createExportTables(dao::Database& db)
{
    dao::Transaction tx(db);
    createTables(db, {&tapeTable(), &ldTable(), &dvdTable()});
    tx.commit();
}

void createCustomersTables(dao::Database& db)
{
    dao::Transaction tx(db);
    createTables(db, {&customersTable(), &historyTable()});
    tx.commit();
}

QString defaultEnginePassword() { return QStringLiteral("quibbel"); }

// The setting is read again on each call, and the default applies only when the store has no value
// for it.
QString enginePassword(const platform::SettingsStore& settings)
{
    return settings.get(QStringLiteral("EnginePassword"), defaultEnginePassword());
}

QString collectionConnect(const QString& password) { return QStringLiteral("MS Access;PWD=") + password; }

QString collectionConnect(const platform::SettingsStore& settings)
{
    return collectionConnect(enginePassword(settings));
}

namespace {

// Builds a database under a temporary name beside `path`, then renames it
// over `path`, so a failure never leaves half a file under the real name.
template <typename Fill>
void writeDatabaseFile(const QString& path, const QString& connect, Fill fill)
{
    // The random number is written in hexadecimal: 255 with the path "data06.kll" gives
    // "data06.kll.ff.tmp". Staying in the target's directory keeps the rename within one file
    // system.
    const QString tmp = QStringLiteral("%1.%2.tmp").arg(path).arg(QRandomGenerator::global()->generate(), 0, 16);
    try {
        auto db = dao::Database::create(tmp, connect);
        fill(*db);
        // The database must be closed before the rename, so that its content is complete in the
        // file that takes the real name.
        db->close();
    } catch (...) {
        // By now db has been destroyed, since it was local to the try block, so the file is no
        // longer held open through it. The original exception goes on to the caller.
        QFile::remove(tmp);
        throw;
    }
    // rename reports failure by its return value instead of throwing, so the temporary file is
    // removed here as well.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tmp);
        throw platform::Error(QStringLiteral("Cannot write the file '%1'.").arg(path));
    }
}

} // namespace

void writeCollectionTemplate(const QString& path, const QString& enginePassword)
{
    writeDatabaseFile(path, collectionConnect(enginePassword), [](dao::Database& db) { createCollection(db); });
}

void writeExportTemplate(const QString& path)
{
    // The empty connect text means no password is passed, unlike for the collection template.
    writeDatabaseFile(path, QString(), [](dao::Database& db) { createExportTables(db); });
}

void writeCustomersDatabase(const QString& path)
{
    writeDatabaseFile(path, QString(), [](dao::Database& db) { createCustomersTables(db); });
}

} // namespace sc::schema
