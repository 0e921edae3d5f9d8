/*
 * Describes the two downloadable reference databases, reads and compares their release dates,
 * checks a downloaded copy and swaps it into place. ReleaseDateAfter hands back whatever text
 * follows the marker, so IsReleaseDate has to accept it before Frueher can compare it
 * meaningfully. CheckReferenceDatabase and InstallReferenceDatabase both answer with an empty
 * string on success and a message otherwise. The install does not run the check itself, so a
 * caller has to do that first. The rename fault is the only state that changes between calls.
 */
#include "online/ReferenceDatabases.h"

#include "core/ErrorTrap.h"
#include "core/dao.h"
#include "store/OpenDatabase.h"
#include "store/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

namespace online {

const ReferenceDatabase& Upcoming()
{
    static const ReferenceDatabase db{"<!--UR-->",
                                      "databases/dvdur.twdb",
                                      "Upcoming DVD Releases.twdb",
                                      "DateDownloadUR",
                                      "URFolder",
                                      "Downloading Upcoming DVD Releases...",
                                      "Upcoming DVD Releases Database"};
    return db;
}

const ReferenceDatabase& AllReleases()
{
    static const ReferenceDatabase db{"<!--AR-->",
                                      "databases/dvdar.twdb",
                                      "All DVD Releases.twdb",
                                      "DateDownloadAR",
                                      "ARFolder",
                                      "Downloading All DVD Releases...",
                                      "All DVD Releases Database"};
    return db;
}

// Compares text, not numbers: "12-31-98" is earlier than "01-01-99" because the years differ and
// the month is not looked at. Equal dates give false both ways. An empty date yields empty pieces
// and so counts as earlier than a complete one.
bool Frueher(const QString& a, const QString& b)
{
    const QString ya = a.mid(6, 2), yb = b.mid(6, 2);
    if (ya != yb)
        return ya < yb;
    const QString ma = a.mid(0, 2), mb = b.mid(0, 2);
    if (ma != mb)
        return ma < mb;
    return a.mid(3, 2) < b.mid(3, 2);
}

// Tests the shape only: "99-99-99" passes, "1-5-99" does not.
bool IsReleaseDate(const QString& date)
{
    static const QRegularExpression form(QStringLiteral("^\\d\\d-\\d\\d-\\d\\d$"));
    return form.match(date).hasMatch();
}

QString ReleaseDateAfter(const QString& page, const QString& marker)
{
    // The first occurrence counts, in exact letter case. A page that ends early gives fewer than
    // eight characters.
    const qsizetype at = page.indexOf(marker);
    if (at < 0)
        return QString();
    return page.mid(at + marker.size(), 8);
}

QUrl ReleasePageUrl(const OnlineHosts& hosts)
{
    // The path is appended as it stands, so hosts.Maker has to end with a slash.
    return QUrl(hosts.Maker + QStringLiteral("scenecase/databases.htm"), QUrl::StrictMode);
}

QUrl ReferenceDatabaseUrl(const OnlineHosts& hosts, const ReferenceDatabase& db)
{
    return QUrl(hosts.Maker + QLatin1String(db.remote), QUrl::StrictMode);
}

namespace {

// The engine's own checks, on a connection of their own: the whole file
// readable and consistent.
QString checkFile(const QString& path)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Set up before rc is looked at, because SQLite usually hands out a handle even when opening
    // fails, and that one must be closed too. Closing a null handle does nothing.
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};
    if (rc != SQLITE_OK)
        return QStringLiteral("The file is not a database.");
    // Has to precede the first query: schema expressions of the downloaded file may then not call
    // functions that are not marked harmless.
    sqlite3_exec(db, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr);

    // False means an SQL error. A query without rows counts as success and leaves out untouched.
    auto firstText = [db](const char* sql, QString* out) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            return false;
        const int step = sqlite3_step(s);
        if (step == SQLITE_ROW)
            *out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return step == SQLITE_ROW || step == SQLITE_DONE;
    };
    QString result;
    // Opening does not read the content yet, so a file of another kind usually fails only here.
    // The argument 1 ends the check at the first problem.
    if (!firstText("PRAGMA quick_check(1)", &result))
        return QStringLiteral("The file is not a database.");
    if (result != QLatin1String("ok"))
        return QStringLiteral("The database is damaged.");
    return QString();
}

bool sameFields(const QStringList& fields, const sc::schema::Table& layout)
{
    // Comparing the counts first keeps fields.at(i) in range below.
    if (fields.size() != layout.fieldCount())
        return false;
    for (int i = 0; i < layout.fieldCount(); ++i)
        if (fields.at(i).compare(layout.fields[size_t(i)].name, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

} // namespace

QString CheckReferenceDatabase(const QString& path, const QString& connect)
{
    if (const QString e = checkFile(path); !e.isEmpty())
        return e;
    try {
        const auto db = dao::Database::open(path, connect, true);
        // Refused here, a file the program could not open never takes the
        // place of the user's copy.
        if (!sc::IsOpenableCollection(*db))
            return QStringLiteral("The file is not a Scenecase Database.");
        namespace schema = sc::schema;
        const std::pair<const char*, const schema::Table*> tables[] = {{"Tape", &schema::tapeTable()},
                                                                       {"LD", &schema::ldTable()},
                                                                       {"DVD", &schema::dvdTable()},
                                                                       {"Data", &schema::dataTable()}};
        // The table has to exist before its field names are asked for; the first mismatch ends the
        // check.
        for (const auto& [name, layout] : tables)
            if (!db->hasTable(QLatin1String(name)) || !sameFields(db->fieldNames(QLatin1String(name)), *layout))
                return QStringLiteral("The file is not a Scenecase Database.");
        auto data = db->openRecordset(QStringLiteral("Data"));
        // Exactly one row, so there is no doubt which Version and Status are meant, and moveFirst
        // has a row to go to.
        if (data->recordCount() != 1)
            return QStringLiteral("The file is not a Scenecase Database.");
        data->moveFirst();
        if (data->field(QStringLiteral("Version")) != QLatin1String(schema::kCollectionVersion))
            return QStringLiteral("The database is not of version %1.").arg(QLatin1String(schema::kCollectionVersion));
        const QString status = data->field(QStringLiteral("Status")).trimmed();
        if (status != QLatin1String("2") && status != QLatin1String("3") && status != QLatin1String("4"))
            return QStringLiteral("The file is not one of our DVD Databases.");
    } catch (const platform::Error& e) {
        return e.text();
    }
    return QString();
}

namespace {

// Holds the function set by setInstallRenameFault; while it is empty, renames go straight to the
// file system.
std::function<int(const QString&, const QString&)>& renameFault()
{
    static std::function<int(const QString&, const QString&)> fault;
    return fault;
}

void renameFile(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec)
{
    if (const auto& fault = renameFault()) {
        // A number other than 0 skips the real rename and leaves both files untouched; 0 lets it
        // go ahead.
        if (const int e = fault(QFile::decodeName(from.c_str()), QFile::decodeName(to.c_str()))) {
            ec = std::error_code(e, std::generic_category());
            return;
        }
    }
    std::filesystem::rename(from, to, ec);
}

} // namespace

void setInstallRenameFault(std::function<int(const QString& from, const QString& to)> fault)
{
    renameFault() = std::move(fault);
}

// Works by renames alone: target to ".bak", then the download to target. If the first fails,
// nothing has moved yet.
QString InstallReferenceDatabase(const QString& downloaded, const QString& target)
{
    namespace fs = std::filesystem;
    const fs::path from(QFile::encodeName(downloaded).constData());
    const fs::path to(QFile::encodeName(target).constData());
    const fs::path bak(QFile::encodeName(target + QStringLiteral(".bak")).constData());
    std::error_code ec;
    if (!fs::is_regular_file(from, ec))
        return QStringLiteral("The downloaded file is missing.");
    const bool hadOld = fs::exists(to, ec);
    if (hadOld) {
        // rename replaces the older copy in one step.
        renameFile(to, bak, ec);
        if (ec)
            return QString::fromStdString(ec.message());
    }
    renameFile(from, to, ec);
    if (ec) {
        const QString why = QString::fromStdString(ec.message());
        if (hadOld) {
            // The way back gets its own error code, and the message is taken beforehand, so the
            // caller learns why the install failed. Should this rename fail too, the old copy
            // stays under its ".bak" name.
            std::error_code back;
            renameFile(bak, to, back);
        }
        return why;
    }
    return QString();
}

} // namespace online
