// Opens a collection and reads every row of every title table through
// dao::Recordset, printing rows per second:
//   bench_read_collection <path> [engine password]
// Three passes per table: a list fill (a few fields by name, as the title
// lists read them), a full read (every field by position), and a walk
// backwards; plus a find loop over a Like criterion. Beside each pass stands
// the raw engine's read of the same rows and fields.
#include "bench_util.h"
#include "core/ErrorTrap.h"
#include "core/dao.h"
#include "store/Schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace schema = sc::schema;

namespace {

// Set by main before the first report, because report opens its raw connection from it; both
// engines therefore read the same file.
QString rawPath;

// The pass's figure, and the raw engine's for the same rows and fields.
void report(const char* what, const char* table, long long rows, qint64 ns, const QString& rawSql = QString())
{
    // 50,000 rows in 250,000,000 ns give 0.25 s and 200,000 rows/s. A time of zero prints a rate
    // of 0 instead of dividing by it.
    const double s = ns / 1e9;
    std::printf("  %-6s %-28s %8lld rows %8.3f s %12.0f rows/s", table, what, rows, s, s > 0 ? rows / s : 0.0);
    // With no SQL given the line ends after the pass's own figure, as it does for the open pass.
    if (!rawSql.isEmpty()) {
        QElapsedTimer t;
        // The clock starts before the connection is made, so the raw figure includes opening the
        // file, while the passes in main run on a database opened beforehand.
        t.start();
        bench::RawDb db(rawPath);
        // Only a percent sign followed by a digit is a place for arg, so the wildcards in a
        // pattern such as '%drama%' reach the engine unchanged.
        const long long n = db.select(rawSql.arg(QString::fromLatin1(table)));
        const double r = bench::seconds(t);
        // The factor is the pass's time over the raw time: 0.30 s against 0.10 s prints x3.00, and
        // above 1 the pass was the slower one.
        std::printf("   raw %8lld rows %8.3f s  x%.2f", n, r, r > 0 ? s / r : 0.0);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_read_collection <path> [engine password]\n");
        return 2;
    }
    const QString path = bench::argPath(argv[1]);
    rawPath = path;
    const QString pw = argc > 2 ? QString::fromUtf8(argv[2]) : schema::defaultEnginePassword();
    try {
        QElapsedTimer timer;
        timer.start();
        auto db = dao::Database::open(path, schema::collectionConnect(pw));
        std::printf("open: %.3f s\n", timer.nsecsElapsed() / 1e9);
        long long total = 0;
        qint64 totalNs = 0;
        // Takes in the length of every value the reading passes fetch and is printed at the end,
        // so the reads have a visible result and cannot be dropped as unused work.
        size_t checksum = 0;
        for (const char* table : {"Tape", "LD", "DVD"}) {
            timer.restart();
            auto rs = db->openRecordset(table);
            const long long count = rs->recordCount();
            // The elapsed time is taken as the argument, before report runs its raw query, and
            // each pass restarts the timer, so raw reads never count towards a pass.
            report("open + RecordCount", table, count, timer.nsecsElapsed());

            timer.restart();
            long long rows = 0;
            // A table without rows starts at both ends at once; the move is then skipped and the
            // loop below does not run.
            if (!rs->bof())
                rs->moveFirst();
            while (!rs->eof()) {
                checksum += size_t(rs->field("ID").size() + rs->field("Title").size() + rs->field("Genre").size() +
                                   rs->field("Year").size() + rs->field("Customer").size() +
                                   rs->field("Status").size());
                ++rows;
                rs->moveNext();
            }
            // Kept in a variable because the same figure goes into this table's line and into the
            // total over the three tables.
            const qint64 listNs = timer.nsecsElapsed();
            report("list fill (6 fields by name)", table, rows, listNs,
                   "SELECT rowid, ID, Title, Genre, Year, Customer, Status FROM %1 ORDER BY rowid");
            total += rows;
            totalNs += listNs;

            timer.restart();
            rows = 0;
            const int n = rs->fieldCount();
            // The recordset is the one the previous pass left at its end, so it has to go back to
            // the first row; without rows it stays at the end and the pass counts 0.
            if (count > 0)
                rs->moveFirst();
            while (!rs->eof()) {
                for (int i = 0; i < n; ++i)
                    checksum += size_t(rs->field(i).size());
                ++rows;
                rs->moveNext();
            }
            report("every field by position", table, rows, timer.nsecsElapsed(), "SELECT rowid, * FROM %1 ORDER BY rowid");

            timer.restart();
            rows = 0;
            if (count > 0)
                rs->moveLast();
            while (!rs->bof()) {
                checksum += size_t(rs->field("Title").size());
                ++rows;
                rs->movePrevious();
            }
            report("backwards, Title only", table, rows, timer.nsecsElapsed(),
                   "SELECT rowid, Title FROM %1 ORDER BY rowid DESC");

            timer.restart();
            rows = 0;
            if (count > 0) {
                rs->moveFirst();
                // And binds tighter than Or, which the raw query spells out with brackets. The #
                // stands for one digit, hence GLOB '19[0-9]9' there: 1989 and 1999 match, 1990
                // does not.
                const QString crit = "[Genre] Like '*drama*' Or [Title] Like 'Star*' And [Year] Like '19#9'";
                rs->findFirst(crit);
                // Each findNext goes on from the match before it, until noMatch ends the loop. The
                // count is of matches, so the printed rate is matches per second and not rows
                // searched.
                while (!rs->noMatch()) {
                    ++rows;
                    rs->findNext(crit);
                }
            }
            report("FindFirst/FindNext matches", table, rows, timer.nsecsElapsed(),
                   "SELECT rowid FROM %1 WHERE Genre LIKE '%drama%' OR (Title LIKE 'Star%' AND Year GLOB '19[0-9]9') "
                   "ORDER BY rowid");
        }
        std::printf("list fill over all title tables: %lld rows in %.3f s = %.0f rows/s (checksum %zu)\n", total,
                    totalNs / 1e9, totalNs > 0 ? total / (totalNs / 1e9) : 0.0, checksum);
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "bench_read_collection: %s\n", e.what());
        return 1;
    }
    return 0;
}
