// Times the replace dialog's column replacement with its refill over a copy
// of a collection in the real main window, offscreen, beside the raw
// engine's UPDATE of the same titles on a second copy:
//   bench_replace <collection> [rounds=5] [engine password]
// Make a collection first with bench_gen_collection. Rounds alternate
// "Drama" -> "Melodrama" and back, so every round changes the same titles.
#include "bench_home.h"
#include "bench_util.h"
#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/Dialogs.h"
#include "core/SettingsStore.h"
#include "reports/Replace.h"
#include "store/Module.h"
#include "store/Startup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

using bench::seconds;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_replace <collection> [rounds=5] [engine password]\n");
        return 2;
    }
    // Declared first so that it is destroyed last: the folder holds both copies of the collection
    // and must outlast the window and the module that use them.
    QTemporaryDir home;
    UseBenchHome(home);
    QApplication app(argc, argv);
    platform::Dialogs::beginScript();

    const QString source = bench::argPath(argv[1]);
    const QString path = home.path() + "/bench.twdb", rawPath = home.path() + "/raw.twdb";
    // Both sides write to copies, so the given collection stays as it was, and each starts from
    // the same contents without seeing the other's changes.
    if (!QFile::copy(source, path) || !QFile::copy(source, rawPath)) {
        std::fprintf(stderr, "bench_replace: cannot copy %s\n", argv[1]);
        return 1;
    }
    // Text that is not a number converts to 0, which is raised to one round.
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    sc::Module m;
    sc::Main(m, {});
    // Saved before the window is constructed, since the collection is already expected to be open
    // right after that.
    if (argc > 3)
        m.Settings.save(QStringLiteral("EnginePassword"), QString::fromUtf8(argv[3]));
    form_Main::Options o;
    o.commandLine = path;
    o.endProgramOnClose = false;
    form_Main f(m, o);
    if (!m.CollectionDatabase) {
        std::fprintf(stderr, "bench_replace: the collection did not open\n");
        return 1;
    }
    std::printf("titles: %lld (Tape %lld, LD %lld, DVD %lld)\n", (long long)f.lst_All->count(),
                (long long)f.lst_Tape->count(), (long long)f.lst_LD->count(), (long long)f.lst_DVD->count());
    f.tab_Main->setCurrentIndex(form_Main::PageAll);

    bench::Figures fig;
    for (int round = 1; round <= rounds; ++round) {
        // Round 1 searches for Drama and writes Melodrama, round 2 does the reverse, and round 3
        // finds Drama again.
        const bool forth = round % 2 == 1;
        const QString find = forth ? "Drama" : "Melodrama", repl = forth ? "Melodrama" : "Drama";
        double own = 0;
        {
            // The dialog is built and filled in before the clock starts, and the time is read
            // before it is destroyed, so only the click handler is measured.
            form_Replace r(m, f);
            r.chk_Displayed->setChecked(false);
            // The column is chosen by its text, so its place in the list does not matter.
            r.cmb_Columns->setCurrentIndex(r.cmb_Columns->findText("Genre"));
            r.txt_Find->setText(find);
            r.txt_Replace->setText(repl);
            QElapsedTimer t;
            t.start();
            if (!r.cmd_OK_Click()) {
                std::fprintf(stderr, "bench_replace: the replacement failed\n");
                return 1;
            }
            own = seconds(t);
        }
        double raw = 0;
        long long changed = 0;
        {
            QElapsedTimer t;
            t.start();
            bench::RawDb db(rawPath, true);
            // One transaction spans the three updates; without it each would commit on its own and
            // add its own wait for the disk to the raw figure.
            db.exec("BEGIN IMMEDIATE");
            for (const char* table : {"Tape", "DVD", "LD"}) {
                // In round 1 the pattern becomes '%Drama%': the first percent sign stays and %2 is
                // filled in. replace() changes only the part found, so "Action, Drama" becomes
                // "Action, Melodrama". LIKE ignores the case of ASCII letters, while replace()
                // heeds it.
                const QByteArray sql = QStringLiteral("UPDATE %1 SET \"Genre\" = replace(\"Genre\", '%2', '%3') "
                                                      "WHERE \"Genre\" LIKE '%%2%'")
                                           .arg(table, find, repl)
                                           .toUtf8();
                db.exec(sql.constData());
                // The engine reports the count of the latest statement only, so it is added up
                // after each update.
                changed += sqlite3_changes(db.get());
            }
            // The commit falls inside the timed part, so writing the changes out counts as well.
            db.exec("COMMIT");
            raw = seconds(t);
        }
        const std::string what = std::string("replace Genre with refill");
        bench::printRound(round, what.c_str(), own, raw);
        if (round == 1)
            std::printf("         raw UPDATE changed %lld titles\n", changed);
        fig.add(what, own, raw);

        // The refill the dialog runs, alone, beside the raw read of its rows.
        QElapsedTimer t;
        t.start();
        sc::RefreshAll(m, f);
        sc::RefreshTape(m, f);
        sc::RefreshLD(m, f);
        sc::RefreshDVD(m, f);
        sc::RefreshRent(m, f);
        const double five = seconds(t);
        // The same window is now refilled through the single call that stands against the five
        // fillers above.
        t.restart();
        sc::RefreshTitleLists(m, f);
        const double one = seconds(t);
        // Reads the program's own copy, which holds this round's replacement, and is measured once
        // so that both refill figures are set against the same anchor.
        const double rawRead = bench::rawListRead(path, m);
        bench::printRound(round, "refill alone, 5 fillers", five, rawRead);
        bench::printRound(round, "refill alone, one pass", one, rawRead);
        fig.add("refill alone, 5 fillers", five, rawRead);
        fig.add("refill alone, one pass", one, rawRead);
    }
    fig.print();
    return 0;
}
