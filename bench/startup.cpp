// Times the whole program's start on a collection: from starting the process
// until its main window has painted the filled lists (the program's
// SCENECASE_STARTUP_PROBE prints then and ends), with its peak memory, beside
// the raw read of the rows the lists show in the same round:
//   bench_startup <collection> [rounds=7] [engine password]
// The program folder is a fresh temporary one; its first run and one warm-up
// start are not timed. Offscreen unless QT_QPA_PLATFORM says otherwise.
// Every round also starts the floor (bench_floor_list: a bare list view over
// the raw select of the All Formats list's fields) on the same collection;
// BENCH_PROGRAM names another build of the program to time.
#include "bench_home.h"
#include "bench_util.h"
#include "core/SettingsStore.h"
#include "store/Module.h"
#include "store/PrefRecords.h"
#include "store/Startup.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

using bench::seconds;

namespace {

struct Start {
    double outside = 0, sinceMain = 0;   // seconds
    double peakMb = 0, anonMb = 0, fileMb = 0;
    bool web = false;   // the web engine was loaded
};

bool startOnce(const QString& program, const QStringList& args, Start* s)
{
    QByteArray out, errors;
    s->outside = bench::probedStart(program, args, 60000, &out, &errors);
    static const QRegularExpression re(QStringLiteral(
        "startup probe: ([0-9.]+) ms since main, VmHWM (\\d+) kB, VmRSS \\d+ kB, RssAnon (\\d+) kB, RssFile (\\d+) kB"));
    const auto match = re.match(QString::fromUtf8(out));
    if (!match.hasMatch()) {
        std::fprintf(stderr, "bench_startup: no probe line; output:\n%s\n%s\n", out.constData(),
                     errors.constData());
        return false;
    }
    s->sinceMain = match.captured(1).toDouble() / 1000;
    s->peakMb = match.captured(2).toDouble() / 1024;
    s->anonMb = match.captured(3).toDouble() / 1024;
    s->fileMb = match.captured(4).toDouble() / 1024;
    s->web = out.contains("web engine loaded");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup <collection> [rounds=7] [engine password]\n");
        return 2;
    }
    QTemporaryDir home;
    UseBenchHome(home);
    QApplication app(argc, argv);

    const QString path = bench::argPath(argv[1]);
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 7;
    const QString program = qEnvironmentVariableIsEmpty("BENCH_PROGRAM")
                                ? QCoreApplication::applicationDirPath() + "/../bin/Scenecase"
                                : qEnvironmentVariable("BENCH_PROGRAM");
    const QString floorProgram = QCoreApplication::applicationDirPath() + "/bench_floor_list";
    sc::Module m;
    sc::Main(m, {});   // the first run, so the starts below are ordinary ones
    if (argc > 3)
        m.Settings.save(QStringLiteral("EnginePassword"), QString::fromUtf8(argv[3]));
    sc::LoadColumns(m);

    // The floor's selects: the All Formats list's fields of each table, a
    // field a table lacks as NULL, so every row has the same columns.
    QStringList floorArgs = {path};
    {
        const QStringList names =
            bench::listFieldsSql(m, QChar('D'), {sc::ColumnArray::All}).split(QStringLiteral(", "));
        for (QChar letter : {QChar('L'), QChar('T'), QChar('D')}) {
            QStringList have;
            for (const auto& f : bench::tableOf(letter).fields)
                have << bench::quoted(f.name);
            QStringList cols;
            for (const QString& n : names)
                cols << (n == QLatin1String("rowid") || have.contains(n, Qt::CaseInsensitive) ? n
                                                                                              : QStringLiteral("NULL"));
            floorArgs << QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                             .arg(cols.join(QStringLiteral(", ")), bench::tableName(letter));
        }
    }
    Start s, f;
    if (!startOnce(program, {path}, &s) || !startOnce(floorProgram, floorArgs, &f))
        return 1;
    std::printf("warm-up start: %.3f s\n", s.outside);
    bench::Figures fig, mem;
    for (int round = 1; round <= rounds; ++round) {
        if (!startOnce(program, {path}, &s) || !startOnce(floorProgram, floorArgs, &f))
            return 1;
        const double raw = bench::rawListRead(path, m);
        bench::printRound(round, "start to a painted main window (anchor: floor)", s.outside, f.outside);
        std::printf("         of which after main() %.3f s; VmHWM %.0f MB (RssAnon %.0f MB, RssFile %.0f MB); "
                    "floor VmHWM %.0f MB; raw list read %.3f s; web engine %s\n",
                    s.sinceMain, s.peakMb, s.anonMb, s.fileMb, f.peakMb, raw, s.web ? "loaded" : "not loaded");
        fig.add("start to a painted main window (anchor: floor)", s.outside, f.outside);
        fig.add("  start minus the floor's", s.outside - f.outside);
        fig.add("  of which after main()", s.sinceMain, f.sinceMain);
        fig.add("start to a painted main window (anchor: raw read)", s.outside, raw);
        mem.add("peak resident memory (VmHWM)", s.peakMb);
        mem.add("  the floor's peak resident memory", f.peakMb);
        mem.add("  resident at the paint: anonymous", s.anonMb);
        mem.add("  resident at the paint: mapped files", s.fileMb);
    }
    fig.print();
    mem.print("MB");
    return 0;
}
