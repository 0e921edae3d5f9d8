// Text export and text import at collection scale, beside the plain engine:
//   bench_exchange_text <collection> [rounds] [export|import|both] [engine password]
// Export: every title of the three title tables (one text file per medium,
// Table style, ";" and quotation marks, each medium's default columns),
// against a plain SQLite select of the same columns and rows. Import: one line
// per title of the collection (the fields the media share, without the
// multi-line Cast) into a new DVD collection, against a plain SQLite insert of
// the same values into a copy of the collection template.
#include "bench_home.h"
#include "formats/ExportCollection.h"
#include "formats/ImportText.h"
#include "core/Paths.h"
#include "core/Win1252.h"
#include "core/dao.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace ex = sc::exchange;
namespace schema = sc::schema;

namespace {

// Processor time of the process: on a shared machine it shows the work
// apart from the waiting.
double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// The seconds of each round for one kind of work. text() and median() read elements without asking
// whether there are any, so add() must have run at least once; main sees to it by never going
// below one round.
struct Figures {
    std::vector<double> s;
    void add(double v) { s.push_back(v); }
    QString text() const
    {
        // Sorts a copy, since the method is const and s keeps the order of the rounds.
        std::vector<double> v = s;
        std::sort(v.begin(), v.end());
        return QStringLiteral("min %1 s, median %2 s, max %3 s")
            .arg(v.front(), 0, 'f', 3)
            .arg(v[v.size() / 2], 0, 'f', 3)
            .arg(v.back(), 0, 'f', 3);
    }
    // Takes the element at size / 2 of the sorted times: with 3 rounds that is index 1, the middle
    // one; with 4 rounds it is index 2, the upper of the two middle ones, not their mean.
    double median() const
    {
        std::vector<double> v = s;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

// Runs parallel to kLetters and to the tables array made in main: index 1 is LD in all three, so a
// change of order has to be made in each.
const char* kTables[] = {"Tape", "LD", "DVD"};
const QChar kLetters[] = {QLatin1Char('T'), QLatin1Char('L'), QLatin1Char('D')};

// Puts a name in quotation marks for SQL. The name goes in as it stands, so it must not hold a
// quotation mark itself.
QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// The plain engine reading the columns an export writes, every row.
qint64 rawSelect(const QString& path, size_t* bytes)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    qint64 rows = 0;
    for (int t = 0; t < 3; ++t) {
        QStringList cols;
        for (const QString& c : ex::DefaultExportColumns(kLetters[t]))
            cols << quoted(c);
        // Ordering by rowid follows the order in which SQLite stores the table, so no sort is
        // added to the time.
        const QByteArray sql =
            QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(cols.join(", "), quoted(kTables[t])).toUtf8();
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
        const int n = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Asking for the text makes the engine fetch each value and turn it into UTF-8, as a
            // reader would need; the byte count taken afterwards is the length of that text.
            for (int i = 0; i < n; ++i) {
                sqlite3_column_text(s, i);
                *bytes += size_t(sqlite3_column_bytes(s, i));
            }
            ++rows;
        }
        // Goes before sqlite3_close, which refuses to close a connection that still has a
        // statement open.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return rows;
}

// The plain engine inserting pre-split rows into a copy of the template.
void rawInsert(const QString& templatePath, const QString& path, const QStringList& fields,
               const std::vector<QStringList>& rows)
{
    // QFile::copy does not overwrite, so the file of the round before has to go first.
    QFile::remove(path);
    QFile::copy(templatePath, path);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // ID takes the first column and the first mark. Two fields therefore give three marks, and
    // value i of a row is bound to parameter i + 2, as parameters count from 1.
    QStringList cols{QStringLiteral("\"ID\"")}, marks{QStringLiteral("?")};
    for (const QString& f : fields) {
        cols << quoted(f);
        marks << QStringLiteral("?");
    }
    const QByteArray sql =
        QStringLiteral("INSERT INTO \"DVD\" (%1) VALUES (%2)").arg(cols.join(", "), marks.join(", ")).toUtf8();
    // One transaction spans all the rows; without it SQLite would commit every insert by itself,
    // and the time would be mostly that of the commits.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    qint64 id = 0;
    for (const QStringList& r : rows) {
        sqlite3_bind_int64(s, 1, ++id);
        for (int i = 0; i < r.size(); ++i) {
            const QByteArray u = r[i].toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text at once: u is gone at the end of this
            // pass, before sqlite3_step reads the value.
            sqlite3_bind_text(s, i + 2, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(s);
        // Makes the statement ready for the next row. Reset keeps the old bindings, which does no
        // harm as every row has the same number of values and replaces them all.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Each round times the export and then the plain select, so that both meet much the same load on
// the machine. The recordsets stay main's and are read again in every round.
void benchExport(const QString& path, std::unique_ptr<dao::Recordset> (&tables)[3], qint64 titles, int rounds,
                 const QString& out)
{
    Figures exportTimes, exportCpu, selectTimes;
    qint64 fileBytes = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = cpuSeconds();
        // Starts from zero in each round, so the size printed is that of one export, not the sum
        // over the rounds.
        fileBytes = 0;
        for (int t = 0; t < 3; ++t) {
            const QString file = out + kTables[t] + QStringLiteral(".txt");
            ex::ExportText(tables[t].get(), ex::DefaultExportColumns(kLetters[t]),
                           {ex::TextStyle::Table, QStringLiteral(";"), QStringLiteral("\"")}, file);
            fileBytes += QFile(file).size();
        }
        exportTimes.add(timer.nsecsElapsed() / 1e9);
        exportCpu.add(cpuSeconds() - cpu);
        timer.restart();
        size_t bytes = 0;
        rawSelect(path, &bytes);
        selectTimes.add(timer.nsecsElapsed() / 1e9);
    }
    std::printf("text export, Table style, %lld titles, %.1f MB written\n", titles, fileBytes / 1e6);
    std::printf("  export:             %s\n", qPrintable(exportTimes.text()));
    std::printf("  export, processor:  %s\n", qPrintable(exportCpu.text()));
    std::printf("  plain select:       %s\n", qPrintable(selectTimes.text()));
    std::printf("  ratio (medians):    %.2f\n", exportTimes.median() / selectTimes.median());
}

// Reads the collection once, before any timing, into a text file for the import and into rows for
// the plain insert. Both sides thus start from the same titles and fields.
void benchImport(std::unique_ptr<dao::Recordset> (&tables)[3], qint64 titles, int rounds, const QString& out)
{
    const QString templatePath = platform::installationFolder() + QStringLiteral("data06.kll");
    // One line per title: the fields the media share, without the multi-line Cast.
    QStringList fields = schema::sharedTitleFields();
    fields.removeAll(QStringLiteral("Cast"));
    const QString textFile = out + QStringLiteral("import.txt");
    std::vector<QStringList> rows;
    rows.reserve(size_t(titles));
    {
        QFile f(textFile);
        f.open(QIODevice::WriteOnly);
        QByteArray buf;
        for (int t = 0; t < 3; ++t) {
            // Positions are looked up by name for each table, as the same field need not stand at
            // the same place in all three.
            std::vector<int> idx;
            for (const QString& name : fields)
                idx.push_back(tables[t]->fieldIndex(name));
            tables[t]->readAll(idx, [&](const dao::Recordset::RowView& row) {
                QStringList values;
                for (int i = 0; i < int(idx.size()); ++i) {
                    values << row.text(i);
                    // The separator goes before every value but the first, so two values a and b
                    // become "a";"b". It and the quotation mark must agree with those set in the
                    // request below.
                    if (i > 0)
                        buf += ';';
                    buf += '"' + platform::win1252::encode(values.back()) + '"';
                }
                buf += "\r\n";
                rows.push_back(values);
                // Writes out whenever the buffer has passed 1 MiB (1 << 20 bytes), so it stays
                // small however large the collection is.
                if (buf.size() > (1 << 20)) {
                    f.write(buf);
                    buf.clear();
                }
            });
        }
        // Writes what is left below the limit. The block then ends and closes the file, so the
        // import finds it complete.
        f.write(buf);
    }
    Figures importTimes, importCpu, insertTimes;
    ex::TextImportRequest request;
    request.textFile = textFile;
    request.medium = QLatin1Char('D');
    request.separator = QStringLiteral(";");
    request.quote = QStringLiteral("\"");
    // The same list in the same order as the values were written to each line.
    request.properties = fields;
    request.pictureFolder = out + QStringLiteral("Pictures");
    ex::TextImportResult result;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = cpuSeconds();
        result = ex::ImportTextFile(request, templatePath, schema::collectionConnect(schema::defaultEnginePassword()),
                                    out + QStringLiteral("Imported.twdb"));
        importTimes.add(timer.nsecsElapsed() / 1e9);
        importCpu.add(cpuSeconds() - cpu);
        timer.restart();
        // The template is copied inside the timed part, so the raw figure covers making the new
        // file as well as filling it.
        rawInsert(templatePath, out + QStringLiteral("Raw.twdb"), fields, rows);
        insertTimes.add(timer.nsecsElapsed() / 1e9);
    }
    std::printf("text import, %lld lines (%.1f MB) into a new DVD collection, %lld titles, %lld fields a line\n",
                result.lines, QFile(textFile).size() / 1e6, result.titles, qlonglong(fields.size()));
    std::printf("  import:             %s\n", qPrintable(importTimes.text()));
    std::printf("  import, processor:  %s\n", qPrintable(importCpu.text()));
    std::printf("  plain insert:       %s\n", qPrintable(insertTimes.text()));
    std::printf("  ratio (medians):    %.2f\n", importTimes.median() / insertTimes.median());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: bench_exchange_text <collection> [rounds] [export|import|both] [engine password]\n");
        return 2;
    }
    // Lives until main returns and then deletes its folder, with the exported texts and imported
    // collections under it.
    QTemporaryDir home;
    UseBenchHome(home);
    QCoreApplication app(argc, argv);
    const QString path = QFile::decodeName(argv[1]);
    // atoi gives 0 for a word that is no number, and max lifts 0 or a negative count to 1.
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const QByteArray what = argc > 3 ? QByteArray(argv[3]) : QByteArray("both");
    const QString connect =
        schema::collectionConnect(argc > 4 ? QString::fromUtf8(argv[4]) : schema::defaultEnginePassword());
    const QString out = home.path() + QStringLiteral("/");
    try {
        auto db = dao::Database::open(path, connect);
        // Declared after db, so the recordsets are destroyed before it when the block is left, by
        // an exception too.
        std::unique_ptr<dao::Recordset> tables[3];
        qint64 titles = 0;
        for (int t = 0; t < 3; ++t) {
            tables[t] = db->openRecordset(kTables[t]);
            titles += tables[t]->recordCount();
        }
        std::printf("collection %s: %lld titles\n", argv[1], titles);
        // Each part is left out only when the other one is named, so "both" and any unknown word
        // run the two.
        if (what != "import")
            benchExport(path, tables, titles, rounds, out);
        if (what != "export")
            benchImport(tables, titles, rounds, out);
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "bench_exchange_text: %s\n", e.what());
        return 1;
    }
    return 0;
}
