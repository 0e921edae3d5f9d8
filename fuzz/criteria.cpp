// Criteria texts as a person types them in a find: compiled to SQL, the SQL
// must prepare and run on a real table with the values bound as parameters,
// and nothing of a value may reach the SQL text.
#include "FuzzSupport.h"

#include "core/DaoCriteria.h"
#include "core/Error.h"

#include <sqlite3.h>

namespace {

const QStringList kFields = {"ID", "Title", "Original Title", "Year", "Rating/Age", "Genre:Sub", "Notes"};
sqlite3* db = nullptr;

void like(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (!t || !p) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    try {
        sqlite3_result_int(ctx, dao::likeMatch(QString::fromUtf8(t), QString::fromUtf8(p)) ? 1 : 0);
    } catch (const platform::Error& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    sqlite3_open(":memory:", &db);
    sqlite3_create_function(db, dao::kLikeFunction, 2, SQLITE_UTF8, nullptr, like, nullptr, nullptr);
    QString create = "CREATE TABLE T (";
    for (const QString& f : kFields)
        create += dao::quoteIdentifier(f) + (f == "ID" ? " INTEGER PRIMARY KEY," : " TEXT,");
    create.chop(1);
    create += ");INSERT INTO T VALUES (1,'Alien','x','1979','16','SF','it''s');"
              "INSERT INTO T VALUES (2,NULL,NULL,NULL,NULL,NULL,NULL);";
    sqlite3_exec(db, create.toUtf8().constData(), nullptr, nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::utf8(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    dao::CompiledCriteria c;
    try {
        c = dao::compileCriteria(text, kFields);
    } catch (const platform::Error& e) {
        FUZZ_CHECK(!e.text().isEmpty(), text);
        return 0;
    }
    FUZZ_CHECK(!c.sql.isEmpty(), text);
    // Values travel only as parameters: one "?" each, and no quote of a text
    // value in the SQL (identifiers are in double quotes).
    FUZZ_CHECK(c.sql.count('?') == qsizetype(c.params.size()), text + "\n" + c.sql);
    FUZZ_CHECK(!c.sql.contains('\''), text + "\n" + c.sql);
    FUZZ_CHECK(!c.sql.contains(';'), text + "\n" + c.sql);
    FUZZ_CHECK(c.sql.size() <= 64 + 24 * text.size(), text + "\n" + c.sql);

    const QByteArray sql = "SELECT ID FROM T WHERE " + c.sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    FUZZ_CHECK(rc == SQLITE_OK, text + "\n" + c.sql + "\n" + QString::fromUtf8(sqlite3_errmsg(db)));
    FUZZ_CHECK(sqlite3_bind_parameter_count(st) == int(c.params.size()), c.sql);
    for (size_t i = 0; i < c.params.size(); ++i) {
        const QVariant& v = c.params[i];
        if (v.typeId() == QMetaType::QString) {
            const QByteArray b = v.toString().toUtf8();
            sqlite3_bind_text(st, int(i + 1), b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(st, int(i + 1), v.toLongLong());
        }
    }
    int step;
    while ((step = sqlite3_step(st)) == SQLITE_ROW) {
    }
    // A malformed Like pattern is the only failure left to the engine.
    const QString err = QString::fromUtf8(sqlite3_errmsg(db));
    FUZZ_CHECK(step == SQLITE_DONE || err == "Invalid pattern string.", text + "\n" + c.sql + "\n" + err);
    sqlite3_finalize(st);
    return 0;
}
