// Opens a collection in the real main window, offscreen, and times its load
// until every list is filled, then the refills, each round beside a raw read
// of the same rows and fields through the SQLite C API:
//   bench_mainwin_load <collection> [rounds=5] [engine password]
// Make a collection first with bench_gen_collection. The program folder is a
// fresh temporary one (first run included, not timed).
#include "bench_home.h"
#include "bench_util.h"
#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/Dialogs.h"
#include "core/SettingsStore.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/Startup.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using bench::seconds;

// Each round builds a new window, times its load and three kinds of refill against raw reads, then
// empties one list and closes the window. The module is shared by all rounds, so settings and
// first-run work are done once, before the timing. Returns 2 for a missing argument and 1 if the
// collection does not open.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_mainwin_load <collection> [rounds=5] [engine password]\n");
        return 2;
    }
    QTemporaryDir home;
    UseBenchHome(home);
    QApplication app(argc, argv);
    platform::Dialogs::beginScript();

    const QString path = bench::argPath(argv[1]);
    // At least one round runs, also when the argument is 0 or not a number.
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    sc::Module m;
    sc::Main(m, {});
    // Must be saved before the first window, whose constructor opens the collection.
    if (argc > 3)
        m.Settings.save(QStringLiteral("EnginePassword"), QString::fromUtf8(argv[3]));
    bench::printMemory("before the window");

    bench::Figures fig;
    for (int round = 1; round <= rounds; ++round) {
        QElapsedTimer t;
        t.start();
        form_Main::Options o;
        o.commandLine = path;
        o.endProgramOnClose = false;
        // The constructor opens the collection and fills the lists, so its return ends the load
        // time. The window is on the heap so that closing it can be timed as a step of its own.
        auto f = std::make_unique<form_Main>(m, o);
        const double load = seconds(t);
        // Checked after the time is taken but before the figure is recorded, so a failed load
        // never enters the summary.
        if (!m.CollectionDatabase || !m.CollectionDatabase->isOpen()) {
            std::fprintf(stderr, "bench_mainwin_load: the collection did not open\n");
            return 1;
        }
        long long rawRows = 0;
        // The anchor is read again after each refill as well, so every figure is compared with a
        // read made close to it in time.
        double raw = bench::rawListRead(path, m, &rawRows);
        if (round == 1) {
            std::printf("titles: %lld (Tape %lld, LD %lld, DVD %lld, lent %lld), columns All %d, Tape %d, LD %d, "
                        "DVD %d; raw rows %lld\n",
                        (long long)f->lst_All->count(), (long long)f->lst_Tape->count(),
                        (long long)f->lst_LD->count(), (long long)f->lst_DVD->count(),
                        (long long)f->lst_Rent->count(), f->lst_All->headerCount(), f->lst_Tape->headerCount(),
                        f->lst_LD->headerCount(), f->lst_DVD->headerCount(), rawRows);
            bench::printMemory("after the load");
        }
        bench::printRound(round, "load until all lists are filled", load, raw);
        fig.add("load until all lists are filled", load, raw);

        // Refills only the list of all formats, in the window that is already loaded.
        t.restart();
        sc::RefreshAll(m, *f);
        const double all = seconds(t);
        {
            // All Formats alone reads the recipe's fields and its own columns.
            QElapsedTimer r;
            // A timer of its own, as t belongs to the refill. Opening the raw connection is
            // counted; closing it is not, because the time is taken before the brace.
            r.start();
            bench::RawDb db(path);
            // Three selects, one for each medium's table, limited to the fields that this one list
            // needs. The wider read of rawListRead would make the refill look better than it is.
            for (QChar letter : {QChar('L'), QChar('T'), QChar('D')})
                db.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                              .arg(bench::listFieldsSql(m, letter, {sc::ColumnArray::All}), bench::tableName(letter)));
            raw = seconds(r);
        }
        bench::printRound(round, "RefreshAll", all, raw);
        fig.add("RefreshAll", all, raw);

        // Each list is refilled by its own call, one after another; the step after this does the
        // work with a single call, and both are set beside the same kind of raw read.
        t.restart();
        sc::RefreshAll(m, *f);
        sc::RefreshTape(m, *f);
        sc::RefreshLD(m, *f);
        sc::RefreshDVD(m, *f);
        sc::RefreshRent(m, *f);
        const double five = seconds(t);
        raw = bench::rawListRead(path, m);
        bench::printRound(round, "refill of all lists (5 fillers)", five, raw);
        fig.add("refill of all lists (5 fillers)", five, raw);

        t.restart();
        sc::RefreshTitleLists(m, *f);
        const double one = seconds(t);
        raw = bench::rawListRead(path, m);
        bench::printRound(round, "refill of all lists in one pass", one, raw);
        fig.add("refill of all lists in one pass", one, raw);

        // Emptying and closing have no raw counterpart, so they are added without an anchor and
        // appear only in the summary.
        t.restart();
        f->lst_All->clear();
        fig.add("emptying All Formats", seconds(t));
        if (round == 1)
            bench::printMemory("with the window filled");
        // Restarted after the memory line, so that printing it is not counted as closing.
        t.restart();
        // Destroys the window here, not at the end of the round, so the time can be taken. The
        // next round then opens the collection anew.
        f.reset();
        fig.add("closing the window", seconds(t));
    }
    fig.print();
    // Taken with all windows gone, to be compared with the figure printed before the first one.
    bench::printMemory("at the end");
    return 0;
}
