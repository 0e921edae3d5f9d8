// Times the quick search of the real main window over a generated
// collection:
//   bench_quicksearch <collection> [engine password]
// Make a collection first with bench_gen_collection (100000 titles). The
// first search after a fill builds the list's lower-cased text; every later
// search is a scan of it. Both are timed, for the first column and for all
// columns, with a match near the end and with no match at all.
#include "bench_home.h"
#include "mainwin/ListView.h"
#include "mainwin/QuickSearch.h"
#include "mainwin/form_Main.h"
#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"
#include "store/Module.h"
#include "store/Startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_quicksearch <collection> [engine password]\n");
        return 2;
    }
    QTemporaryDir home;
    UseBenchHome(home);
    QApplication app(argc, argv);
    platform::Dialogs::beginScript();

    const QString path = QFile::decodeName(argv[1]);
    sc::Module m;
    sc::Main(m, {});
    if (argc > 2)
        m.Settings.save(QStringLiteral("EnginePassword"), QString::fromUtf8(argv[2]));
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
    std::printf("titles in All Formats: %lld, columns %d\n", (long long)n, list->headerCount());

    // A title near the end of the list, searched from the top.
    const QString lastTitle = list->text(n - 1, 0);
    const QString needle = lastTitle.mid(lastTitle.size() / 3, std::max<qsizetype>(4, lastTitle.size() / 3));

    auto run = [&](const char* what, const QString& text, bool allColumns, int repeats) {
        std::vector<double> times;
        for (int i = 0; i < repeats; ++i) {
            list->setCurrentRow(0);
            f.txt_Search->setText(text);
            platform::Dialogs::clearShown();
            QElapsedTimer t;
            t.start();
            sc::QuickSearch(m, f, form_Main::PageAll, allColumns);
            times.push_back(ms(t));
        }
        std::sort(times.begin(), times.end());
        std::printf("%-44s fastest %8.2f ms, median of the rest %8.2f ms\n", what, times[0],
                    times.size() > 1 ? times[times.size() / 2] : times[0]);
    };
    // The first search after a fill includes building the lower-cased text.
    {
        list->setCurrentRow(0);
        f.txt_Search->setText(needle);
        QElapsedTimer t;
        t.start();
        sc::QuickSearch(m, f, form_Main::PageAll, false);
        std::printf("%-44s %8.2f ms\n", "first search after the fill (first column):", ms(t));
        list->setCurrentRow(0);
        t.restart();
        sc::QuickSearch(m, f, form_Main::PageAll, true);
        std::printf("%-44s %8.2f ms\n", "first search after the fill (all columns):", ms(t));
    }
    run("match near the end, first column:", needle, false, 21);
    run("match near the end, all columns:", needle, true, 21);
    run("no match, first column:", QStringLiteral("\u00e6\u00f8\u00e5-nothing-like-this"), false, 21);
    run("no match, all columns:", QStringLiteral("\u00e6\u00f8\u00e5-nothing-like-this"), true, 21);
    return 0;
}
