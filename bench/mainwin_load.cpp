// Opens a collection in the real main window, offscreen, and times its load
// until every list is filled, then the refills:
//   bench_mainwin_load <collection> [engine password]
// Make a collection first with bench_gen_collection. The program folder is a
// fresh temporary one (first run included, not timed). For comparison it also
// times a plain read of the same rows and columns through dao::Recordset.
#include "bench_home.h"
#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "platform/Dialogs.h"
#include "platform/ErrorTrap.h"
#include "platform/SettingsStore.h"
#include "platform/dao.h"
#include "store/Module.h"
#include "store/Schema.h"
#include "store/Startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

long long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(k, 0) == 0)
            return std::stoll(line.substr(k.size()));
    return -1;
}

double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_mainwin_load <collection> [engine password]\n");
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
    const long long rssBefore = statusKb("VmRSS");

    QElapsedTimer t;
    t.start();
    form_Main::Options o;
    o.commandLine = path;
    o.endProgramOnClose = false;
    form_Main f(m, o);
    const double load = seconds(t);
    if (m.CurrentDatabasePath != path || !m.CollectionDatabase) {
        std::fprintf(stderr, "bench_mainwin_load: the collection did not open\n");
        return 1;
    }
    const long long rows = f.lst_All->count();
    std::printf("titles: %lld (Tape %lld, LD %lld, DVD %lld, lent %lld), All columns %d\n", rows,
                (long long)f.lst_Tape->count(), (long long)f.lst_LD->count(), (long long)f.lst_DVD->count(),
                (long long)f.lst_Rent->count(), f.lst_All->headerCount());
    std::printf("load until all lists are filled:   %8.3f s\n", load);

    t.restart();
    sc::RefreshAll(m, f);
    const double all = seconds(t);
    std::printf("RefreshAll:                        %8.3f s\n", all);
    t.restart();
    f.lst_All->clear();
    std::printf("  of which emptying the list:      %8.3f s\n", seconds(t));
    t.restart();
    sc::RefreshAll(m, f);
    std::printf("RefreshAll into an empty list:     %8.3f s\n", seconds(t));

    t.restart();
    sc::RefreshAll(m, f);
    sc::RefreshTape(m, f);
    sc::RefreshLD(m, f);
    sc::RefreshDVD(m, f);
    sc::RefreshRent(m, f);
    std::printf("refill of all lists (5 fillers):   %8.3f s\n", seconds(t));
    t.restart();
    sc::RefreshTitleLists(m, f);
    std::printf("refill of all lists in one pass:   %8.3f s\n", seconds(t));

    const long long peakWindow = statusKb("VmHWM");
    const long long rssWindow = statusKb("VmRSS");

    // The same rows and columns read plainly, as a filler reads them.
    t.restart();
    long long read = 0;
    size_t checksum = 0;
    for (QChar letter : {QLatin1Char('L'), QLatin1Char('T'), QLatin1Char('D')}) {
        dao::Recordset* rs = sc::titleRecordset(m, letter);
        if (!rs || rs->recordCount() == 0)
            continue;
        const sc::ColumnPlan plan = sc::ColumnPlan::forList(*f.lst_All, *rs);
        rs->moveFirst();
        while (!rs->eof()) {
            for (int i : {plan.id, plan.title, plan.customer, plan.status})
                checksum += size_t(rs->field(i).size());
            for (int i : plan.fields)
                checksum += i >= 0 ? size_t(rs->field(i).size()) : 0;
            ++read;
            rs->moveNext();
        }
    }
    const double raw = seconds(t);
    // The same read building the rows, kept outside any list.
    t.restart();
    {
        const sc::StatusColors colors(m);
        QList<ListRow> built;
        built.reserve(100000);
        for (QChar letter : {QLatin1Char('L'), QLatin1Char('T'), QLatin1Char('D')}) {
            dao::Recordset* rs = sc::titleRecordset(m, letter);
            if (!rs || rs->recordCount() == 0)
                continue;
            const sc::ColumnPlan plan = sc::ColumnPlan::forList(*f.lst_All, *rs);
            rs->moveFirst();
            while (!rs->eof()) {
                built.append(sc::TitleRow(*rs, letter, plan, &colors));
                rs->moveNext();
            }
        }
        std::printf("read and build the rows only:      %8.3f s\n", seconds(t));
        t.restart();
        f.lst_All->clear();
        std::printf("empty the list:                    %8.3f s\n", seconds(t));
        t.restart();
        f.lst_All->beginFill();
        for (const ListRow& r : std::as_const(built))
            f.lst_All->appendRow(r);
        f.lst_All->endFill();
        std::printf("fill the list from built rows:     %8.3f s\n", seconds(t));
        t.restart();
    }
    std::printf("free the built rows:               %8.3f s\n", seconds(t));
    std::printf("raw read of the same rows/columns: %8.3f s (%lld rows, checksum %zu)\n", raw, read, checksum);
    std::printf("RefreshAll / raw read:             %8.2f\n", raw > 0 ? all / raw : 0.0);
    std::printf("memory with the window filled: VmHWM %lld MB, VmRSS %lld MB (before the window %lld MB)\n",
                peakWindow / 1024, rssWindow / 1024, rssBefore / 1024);
    return 0;
}
