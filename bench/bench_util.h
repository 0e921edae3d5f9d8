#pragma once
// What the benchmark programs share: figures gathered over rounds and
// printed as min/median/max, the memory figures of the process, and the
// same work done raw through the SQLite C API, so that every figure is
// read beside what the engine itself takes in the same round.
#include "store/Module.h"
#include "store/PrefRecords.h"
#include "store/Schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace bench {

inline double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// Starts program with its start-up probe on, until the probe's line (its
// main window painted) or waitMs without output, and lets it end. What it
// printed goes to out; returns the seconds until the line.
inline double probedStart(const QString& program, const QStringList& args, int waitMs, QByteArray* out,
                          QByteArray* errors)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SCENECASE_STARTUP_PROBE", "1");
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    out->clear();
    while (!out->contains("startup probe:") || !out->endsWith('\n')) {
        if (!p.waitForReadyRead(waitMs))
            break;
        *out += p.readAllStandardOutput();
    }
    const double s = seconds(t);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
    }
    *errors = p.readAllStandardError();
    return s;
}

// A field of /proc/self/status in kB ("VmHWM", "RssAnon", "RssFile"); -1
// when the system has none.
inline long long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(k, 0) == 0)
            return std::stoll(line.substr(k.size()));
    return -1;
}

inline void printMemory(const char* when)
{
    std::printf("memory %s: VmHWM %lld MB, VmRSS %lld MB (RssAnon %lld MB, RssFile %lld MB)\n", when,
                statusKb("VmHWM") / 1024, statusKb("VmRSS") / 1024, statusKb("RssAnon") / 1024,
                statusKb("RssFile") / 1024);
}

// The command-line argument as a path; relative paths are the program's
// own working folder's, as for the program itself.
inline QString argPath(const char* arg) { return QFileInfo(QFile::decodeName(arg)).absoluteFilePath(); }

// Figures of one kind of work over the rounds: the program's own time and,
// where there is one, the raw engine's time for the same work.
class Figures {
public:
    void add(const std::string& what, double own, double raw = -1)
    {
        auto& s = series_[what];
        if (s.order < 0)
            s.order = int(series_.size());
        s.own.push_back(own);
        if (raw >= 0)
            s.raw.push_back(raw);
    }

    // min/median/max of each kind, in the order they were first added; the
    // ratio is the median of the rounds' own/raw ratios.
    void print(const char* unit = "s", double scale = 1.0) const
    {
        std::vector<std::pair<int, const std::pair<const std::string, Series>*>> order;
        for (const auto& e : series_)
            order.push_back({e.second.order, &e});
        std::sort(order.begin(), order.end());
        std::printf("\n%-48s %28s   %28s   %s\n", "summary (min / median / max)", "own", "raw SQLite", "own/raw");
        for (const auto& o : order) {
            const Series& s = o.second->second;
            std::printf("%-48s %8.3f %8.3f %8.3f %s", o.second->first.c_str(), stat(s.own, 0) * scale,
                        stat(s.own, 1) * scale, stat(s.own, 2) * scale, unit);
            if (!s.raw.empty() && s.raw.size() == s.own.size()) {
                std::vector<double> ratio;
                for (size_t i = 0; i < s.own.size(); ++i)
                    ratio.push_back(s.raw[i] > 0 ? s.own[i] / s.raw[i] : 0);
                std::printf("   %8.3f %8.3f %8.3f %s   %6.2f", stat(s.raw, 0) * scale, stat(s.raw, 1) * scale,
                            stat(s.raw, 2) * scale, unit, stat(ratio, 1));
            }
            std::printf("\n");
        }
    }

private:
    struct Series {
        int order = -1;
        std::vector<double> own, raw;
    };
    static double stat(std::vector<double> v, int which)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        if (which == 0)
            return v.front();
        if (which == 2)
            return v.back();
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::map<std::string, Series> series_;
};

inline void printRound(int round, const char* what, double own, double raw = -1, const char* unit = "s",
                       double scale = 1.0)
{
    std::printf("round %d  %-44s %9.3f %s", round, what, own * scale, unit);
    if (raw >= 0)
        std::printf("   raw %9.3f %s   x%.2f", raw * scale, unit, raw > 0 ? own / raw : 0.0);
    std::printf("\n");
    std::fflush(stdout);
}

// ------------------------------------------------------------ raw SQLite

// A connection with the engine's own defaults (no mapping, the default
// page cache), read-only unless asked otherwise.
class RawDb {
public:
    explicit RawDb(const QString& path, bool writable = false)
    {
        const int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw: cannot open %s\n", qPrintable(path));
            std::exit(1);
        }
    }
    ~RawDb() { sqlite3_close_v2(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    sqlite3* get() const { return db_; }

    void exec(const char* sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s: %s\n", sql, err ? err : "");
            std::exit(1);
        }
    }

    // Runs a query, touching every column's text of every row as a list
    // fill would; returns the rows.
    long long select(const QString& sql, size_t* checksum = nullptr)
    {
        sqlite3_stmt* s = nullptr;
        const QByteArray u = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, u.constData(), int(u.size()), &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s: %s\n", u.constData(), sqlite3_errmsg(db_));
            std::exit(1);
        }
        long long rows = 0;
        size_t sum = 0;
        const int n = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            sum += size_t(sqlite3_column_int64(s, 0));
            for (int i = 1; i < n; ++i) {
                sqlite3_column_text(s, i);
                sum += size_t(sqlite3_column_bytes(s, i));
            }
            ++rows;
        }
        sqlite3_finalize(s);
        if (checksum)
            *checksum += sum;
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

inline QString quoted(const QString& name) { return '"' + QString(name).replace('"', "\"\"") + '"'; }

inline const sc::schema::Table& tableOf(QChar letter)
{
    return letter == 'T' ? sc::schema::tapeTable() : letter == 'L' ? sc::schema::ldTable() : sc::schema::dvdTable();
}

inline QString tableName(QChar letter)
{
    return letter == 'T' ? QStringLiteral("Tape") : letter == 'L' ? QStringLiteral("LD") : QStringLiteral("DVD");
}

// The fields the title lists read from a table: the row recipe's own and
// the shown columns of the given column tables, each once, as SQL.
inline QString listFieldsSql(const sc::Module& m, QChar letter, std::initializer_list<sc::ColumnArray> arrays)
{
    QStringList names = {"ID", "Title", "Customer", "Status", "RentDate"};
    for (sc::ColumnArray a : arrays)
        for (int e = 2; e <= sc::ColumnsRecord::lastEntry(a); ++e)
            if (!m.Columns.isEmpty(a, e))
                names << m.Columns.name(a, e);
    QStringList have;
    for (const auto& f : tableOf(letter).fields)
        have << f.name;
    QStringList out = {"rowid"};
    for (const QString& n : std::as_const(names))
        if (have.contains(n, Qt::CaseInsensitive) && !out.contains(quoted(n)))
            out << quoted(n);
    return out.join(", ");
}

inline sc::ColumnArray mediumArray(QChar letter)
{
    return letter == 'T' ? sc::ColumnArray::Tape : letter == 'L' ? sc::ColumnArray::LD : sc::ColumnArray::DVD;
}

// The raw read of what a refill of every title list reads: each table once,
// every row, the recipe's fields and the columns of All Formats and of the
// medium's own list.
inline double rawListRead(const QString& path, const sc::Module& m, long long* rows = nullptr)
{
    QElapsedTimer t;
    t.start();
    RawDb db(path);
    long long n = 0;
    size_t sum = 0;
    for (QChar letter : {QChar('L'), QChar('T'), QChar('D')})
        n += db.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                           .arg(listFieldsSql(m, letter, {sc::ColumnArray::All, mediumArray(letter)}),
                                tableName(letter)),
                       &sum);
    if (rows)
        *rows = n;
    return seconds(t);
}

} // namespace bench
