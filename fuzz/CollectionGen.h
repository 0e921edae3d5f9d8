#pragma once
// Collection files made from fuzz input: a real collection (made once by the
// program's own code, engine password included) copied and then changed
// statement by statement, with a record of what the changes broke, so a
// target can say whether the file must be taken or refused.

#include "FuzzSupport.h"

#include "core/dao.h"
#include "store/Schema.h"

#include "../tests/common/DamagedFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPasswordDigestor>
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

namespace fuzz {

struct Generated {
    QString path;
    bool damaged = false;        // bytes of the file overwritten: no verdict
    bool layoutOk = true;        // Tape, LD, DVD, Data with our fields in our order
    int dataRows = 1;
    QString version = "3.0";
    bool versionNull = false;    // the Data row's Version is NULL
    QString status;
    bool runners = false;        // a trigger or a view
    bool lockOk = true;          // the engine password's record still fits
};

inline const char* kTitleTables[] = {"Tape", "LD", "DVD", "Data"};

inline const sc::schema::Table& layoutOf(int t)
{
    switch (t) {
    case 0: return sc::schema::tapeTable();
    case 1: return sc::schema::ldTable();
    case 2: return sc::schema::dvdTable();
    default: return sc::schema::dataTable();
    }
}

// The template, made once: a new collection with status.
inline QByteArray collectionTemplate(const QString& status)
{
    static QHash<QString, QByteArray> made;
    if (made.contains(status))
        return made.value(status);
    const QString path = home() + "template-" + status + ".twdb";
    QFile::remove(path);
    {
        auto db = dao::Database::create(path, sc::schema::collectionConnect(sc::schema::defaultEnginePassword()));
        sc::schema::createCollection(*db);
        auto data = db->openRecordset(QStringLiteral("Data"));
        data->moveFirst();
        data->edit();
        data->setField(QStringLiteral("Status"), status);
        data->update();
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    made.insert(status, f.readAll());
    return made.value(status);
}

inline QString quoted(const QString& s)
{
    QString q = s;
    q.replace('\'', "''");
    return '\'' + q + '\'';
}

inline QString ident(const QString& s)
{
    QString q = s;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

inline Generated generate(FuzzedDataProvider& in, const QString& status)
{
    Generated g;
    g.status = status;
    g.path = home() + "generated.twdb";
    QFile::remove(g.path);
    QFile::remove(g.path + "-journal");
    {
        QFile f(g.path);
        f.open(QIODevice::WriteOnly);
        f.write(collectionTemplate(status));
    }
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(g.path).constData(), &db);
    sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    auto run = [db](const QString& sql) {
        return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    // A change that touched rows (an UPDATE or INSERT of none changes nothing).
    auto changed = [db, &run](const QString& sql) { return run(sql) && sqlite3_changes(db) > 0; };
    auto text = [&in](size_t n) { return QString::fromUtf8(QByteArray::fromStdString(in.ConsumeRandomLengthString(n))); };

    const int ops = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < ops && in.remaining_bytes() > 0; ++i) {
        const int t = in.ConsumeIntegralInRange(0, 3);
        const QString table = QString::fromLatin1(kTitleTables[t]);
        const auto& layout = layoutOf(t);
        const int col = in.ConsumeIntegralInRange(0, layout.fieldCount() - 1);
        switch (in.ConsumeIntegralInRange(0, 11)) {
        case 0:
            if (run("DROP TABLE " + ident(table)))
                g.layoutOk = false;
            break;
        case 1: {
            const QString name = text(12);
            if (!name.isEmpty() &&
                run("ALTER TABLE " + ident(table) + " RENAME COLUMN " + ident(layout.fields[size_t(col)].name) +
                    " TO " + ident(name)) &&
                name.compare(layout.fields[size_t(col)].name, Qt::CaseInsensitive) != 0)
                g.layoutOk = false;
            break;
        }
        case 2:
            if (run("ALTER TABLE " + ident(table) + " ADD COLUMN " + ident("x" + text(8)) + " TEXT"))
                g.layoutOk = false;
            break;
        case 3:
            if (run("ALTER TABLE " + ident(table) + " DROP COLUMN " + ident(layout.fields[size_t(col)].name)))
                g.layoutOk = false;
            break;
        case 4:
            if (run("CREATE VIEW " + ident("v" + text(8)) + " AS SELECT 1"))
                g.runners = true;
            break;
        case 5:
            if (run("CREATE TRIGGER " + ident("t" + text(8)) + " AFTER INSERT ON \"Tape\" BEGIN SELECT 1; END"))
                g.runners = true;
            break;
        case 6: {
            const QString v = text(6);
            if (run("UPDATE \"Data\" SET \"Version\" = " + quoted(v))) {
                g.version = v;
                g.versionNull = false;
            }
            break;
        }
        case 7: {
            const QString s = text(6);
            if (run("UPDATE \"Data\" SET \"Status\" = " + quoted(s)))
                g.status = s;
            break;
        }
        case 8:
            if (in.ConsumeBool()) {
                if (changed("INSERT INTO \"Data\" SELECT * FROM \"Data\" LIMIT 1"))
                    ++g.dataRows;
            } else if (run("DELETE FROM \"Data\"")) {
                g.dataRows = 0;
            }
            break;
        case 9: {
            // The engine password's record: its salt, digest or round count.
            const int which = in.ConsumeIntegralInRange(0, 3);
            if (which == 0) {
                const int64_t rounds = in.ConsumeIntegral<int64_t>();
                // The record is read as a 32-bit count.
                if (changed("UPDATE \"EngineLock\" SET Rounds = " + QString::number(rounds)) && int32_t(rounds) != 10000)
                    g.lockOk = false;
            } else if (which == 1) {
                if (changed("UPDATE \"EngineLock\" SET Salt = " + quoted(text(40))))
                    g.lockOk = false;
            } else if (which == 2) {
                if (changed("UPDATE \"EngineLock\" SET Digest = " + quoted(text(80))))
                    g.lockOk = false;
            } else {
                // No record: no password is asked, whatever the record held.
                if (run("DELETE FROM \"EngineLock\""))
                    g.lockOk = true;
            }
            break;
        }
        case 10: {
            // A title with values of any type.
            const QString title = text(40);
            const int64_t n = in.ConsumeIntegral<int64_t>();
            run("INSERT INTO \"" + QString::fromLatin1(kTitleTables[t % 3]) + "\" (\"Title\", \"Year\", \"Notes\") VALUES (" +
                quoted(title) + ", " + QString::number(n) + ", x'" + QByteArray::fromStdString(in.ConsumeBytesAsString(8)).toHex() +
                "')");
            break;
        }
        case 11:
            if (t == 3 && run("UPDATE \"Data\" SET \"Version\" = NULL")) {
                g.version.clear();
                g.versionNull = true;
            }
            break;
        }
    }
    sqlite3_close_v2(db);

    // Damage: bytes of the input over the file, or (asked for after those
    // decisions, so inputs made before keep their meaning) a title table
    // filled past one page whose second leaf page gets its first one's
    // bytes, as a torn copy leaves it: the engine then hands out row keys twice.
    const bool overwrite = in.ConsumeBool();
    if (!overwrite && in.remaining_bytes() > 0 && in.ConsumeBool()) {
        const int t = in.ConsumeIntegralInRange(0, 2);
        const int rows = in.ConsumeIntegralInRange(40, 400);
        if (repeatTitleKeys(g.path, QString::fromLatin1(kTitleTables[t]), rows))
            g.damaged = true;
    }
    if (overwrite && in.remaining_bytes() > 2) {
        // Damage: bytes of the input over the file.
        QFile f(g.path);
        f.open(QIODevice::ReadWrite);
        const qint64 size = f.size();
        while (in.remaining_bytes() > 2) {
            f.seek(in.ConsumeIntegralInRange<qint64>(0, size - 1));
            const std::string b = in.ConsumeBytesAsString(in.ConsumeIntegralInRange(1, 16));
            f.write(b.data(), qint64(b.size()));
        }
        g.damaged = true;
    }
    return g;
}

} // namespace fuzz
