// Times the quick search of the real main window over a generated
// collection:
//   bench_quicksearch <collection> [rounds=5] [engine password]
// Make a collection first with bench_gen_collection. Each round refills the
// lists and times the first search after the fill, then later searches, for
// the first column and for all columns, with a match near the end of All
// Formats and with no match at all. Beside each stands the raw engine's
// LIKE over the same columns of the three tables.
#include "bench_home.h"
#include "bench_util.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/QuickSearch.h"
#include "mainwin/form_Main.h"
#include "core/Dialogs.h"
#include "core/SettingsStore.h"
#include "store/Module.h"
#include "store/Startup.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using bench::seconds;

namespace {

// The first row at or after 0 whose texts (the first column, or all) hold
// the text, ignoring case; a plain scan, not timed.
qsizetype firstRowHolding(const ListView* list, const QString& text, bool allColumns)
{
    const int columns = allColumns ? std::max(1, list->headerCount()) : 1;
    for (qsizetype r = 0; r < list->count(); ++r)
        for (int c = 0; c < columns; ++c)
            if (list->text(r, c).contains(text, Qt::CaseInsensitive))
                return r;
    return -1;
}

// Among the titles of the last rows, the one first found farthest down.
QString needleNearTheEnd(const ListView* list, bool allColumns, qsizetype* row)
{
    QString best;
    *row = -1;
    const qsizetype n = list->count();
    for (qsizetype r = n - 1; r >= std::max<qsizetype>(0, n - 300); --r) {
        const QString t = list->text(r, 0);
        if (t.size() < 4)
            continue;
        const qsizetype first = firstRowHolding(list, t, allColumns);
        if (first > *row) {
            *row = first;
            best = t;
        }
        if (*row >= n - 50)
            break;
    }
    return best;
}

// The raw engine's LIKE over the list's columns of the three tables.
double rawLike(const QString& path, const sc::Module& m, const QString& text, bool allColumns)
{
    QElapsedTimer t;
    t.start();
    bench::RawDb db(path);
    QString pattern = text;
    pattern.replace('\'', "''");
    for (QChar letter : {QChar('L'), QChar('T'), QChar('D')}) {
        QStringList names = {"Title"};
        if (allColumns)
            for (int e = 2; e <= sc::ColumnsRecord::lastEntry(sc::ColumnArray::All); ++e)
                if (!m.Columns.isEmpty(sc::ColumnArray::All, e))
                    names << m.Columns.name(sc::ColumnArray::All, e);
        QStringList have, terms;
        for (const auto& f : bench::tableOf(letter).fields)
            have << f.name;
        for (const QString& n : std::as_const(names))
            if (have.contains(n))
                terms << QStringLiteral("%1 LIKE '%%2%'").arg(bench::quoted(n), pattern);
        db.select(QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(bench::tableName(letter), terms.join(" OR ")));
    }
    return seconds(t);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_quicksearch <collection> [rounds=5] [engine password]\n");
        return 2;
    }
    QTemporaryDir home;
    UseBenchHome(home);
    QApplication app(argc, argv);
    platform::Dialogs::beginScript();

    const QString path = bench::argPath(argv[1]);
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    sc::Module m;
    sc::Main(m, {});
    if (argc > 3)
        m.Settings.save(QStringLiteral("EnginePassword"), QString::fromUtf8(argv[3]));
    form_Main::Options o;
    o.commandLine = path;
    o.endProgramOnClose = false;
    form_Main f(m, o);
    ListView* list = f.lst_All;
    const qsizetype n = list->count();
    if (n == 0) {
        std::fprintf(stderr, "bench_quicksearch: the collection did not open or is empty\n");
        return 1;
    }
    qsizetype rowFirst = -1, rowAll = -1;
    const QString needleFirst = needleNearTheEnd(list, false, &rowFirst);
    const QString needleAll = needleNearTheEnd(list, true, &rowAll);
    const QString nothing = QStringLiteral("zqx-nothing-like-this");
    const QString nothingWide = QStringLiteral("\u00e6\u00f8\u00e5-nothing-like-this");
    std::printf("titles in All Formats: %lld, columns %d\n", (long long)n, list->headerCount());
    std::printf("match near the end: first column '%s' at row %lld, all columns '%s' at row %lld\n",
                qPrintable(needleFirst), (long long)rowFirst + 1, qPrintable(needleAll), (long long)rowAll + 1);

    // One search from the top; checks that it found the expected row.
    auto search = [&](const QString& text, bool allColumns, qsizetype expected) {
        list->setCurrentRow(0);
        f.txt_Search->setText(text);
        platform::Dialogs::clearShown();
        QElapsedTimer t;
        t.start();
        const long long found = sc::QuickSearch(m, f, form_Main::PageAll, allColumns);
        const double s = seconds(t);
        // The search starts after the current row, so row 0 itself comes last.
        if (found != expected && !(expected == 0 && found == 0)) {
            std::fprintf(stderr, "bench_quicksearch: '%s' found row %lld, expected %lld\n", qPrintable(text), found,
                         (long long)expected);
            std::exit(1);
        }
        return s;
    };

    bench::Figures fig;
    for (int round = 1; round <= rounds; ++round) {
        const struct {
            const char* what;
            const QString& text;
            bool all;
            qsizetype row;
        } cases[] = {
            {"first column, match near the end", needleFirst, false, rowFirst},
            {"all columns, match near the end", needleAll, true, rowAll},
            {"first column, no match", nothing, false, -1},
            {"all columns, no match", nothing, true, -1},
            {"all columns, no match beyond ASCII", nothingWide, true, -1},
        };
        for (const auto& c : cases) {
            sc::RefreshTitleLists(m, f);
            const double first = search(c.text, c.all, c.row);
            double later = 1e9;
            for (int i = 0; i < 5; ++i)
                later = std::min(later, search(c.text, c.all, c.row));
            const double raw = rawLike(path, m, c.text, c.all);
            const std::string a = std::string("first search after a fill, ") + c.what;
            const std::string b = std::string("later search (best of 5), ") + c.what;
            bench::printRound(round, a.c_str(), first, raw, "ms", 1000);
            bench::printRound(round, b.c_str(), later, raw, "ms", 1000);
            fig.add(a, first, raw);
            fig.add(b, later, raw);
        }
    }
    fig.print("ms", 1000);
    return 0;
}
