// Times the whole program's start on a collection: from starting the process
// until its main window has painted the filled lists (the program's
// SCENECASE_STARTUP_PROBE prints then and ends), with its peak memory, beside
// the raw read of the rows the lists show in the same round:
//   bench_startup <collection> [rounds=7] [engine password]
// The program folder is a fresh temporary one; its first run and one warm-up
// start are not timed. Offscreen unless QT_QPA_PLATFORM says otherwise.
#include "bench_home.h"
#include "bench_util.h"
#include "platform/SettingsStore.h"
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
};

bool startOnce(const QString& program, const QString& path, Start* s)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SCENECASE_STARTUP_PROBE", "1");
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, {path});
    QByteArray out;
    while (!out.contains("startup probe:") || !out.endsWith('\n')) {
        if (!p.waitForReadyRead(60000))
            break;
        out += p.readAllStandardOutput();
    }
    s->outside = seconds(t);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
    }
    static const QRegularExpression re(QStringLiteral(
        "startup probe: ([0-9.]+) ms since main, VmHWM (\\d+) kB, VmRSS \\d+ kB, RssAnon (\\d+) kB, RssFile (\\d+) kB"));
    const auto match = re.match(QString::fromUtf8(out));
    if (!match.hasMatch()) {
        std::fprintf(stderr, "bench_startup: no probe line; output:\n%s\n%s\n", out.constData(),
                     p.readAllStandardError().constData());
        return false;
    }
    s->sinceMain = match.captured(1).toDouble() / 1000;
    s->peakMb = match.captured(2).toDouble() / 1024;
    s->anonMb = match.captured(3).toDouble() / 1024;
    s->fileMb = match.captured(4).toDouble() / 1024;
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
    const QString program = QCoreApplication::applicationDirPath() + "/../bin/Scenecase";
    sc::Module m;
    sc::Main(m, {});   // the first run, so the starts below are ordinary ones
    if (argc > 3)
        m.Settings.save(QStringLiteral("EnginePassword"), QString::fromUtf8(argv[3]));
    sc::LoadColumns(m);

    Start s;
    if (!startOnce(program, path, &s))
        return 1;
    std::printf("warm-up start: %.3f s\n", s.outside);
    bench::Figures fig, mem;
    for (int round = 1; round <= rounds; ++round) {
        if (!startOnce(program, path, &s))
            return 1;
        const double raw = bench::rawListRead(path, m);
        bench::printRound(round, "start to a painted main window", s.outside, raw);
        std::printf("         of which after main() %.3f s; VmHWM %.0f MB (RssAnon %.0f MB, RssFile %.0f MB)\n",
                    s.sinceMain, s.peakMb, s.anonMb, s.fileMb);
        fig.add("start to a painted main window", s.outside, raw);
        fig.add("  of which after main()", s.sinceMain);
        mem.add("peak resident memory (VmHWM)", s.peakMb);
        mem.add("  resident at the paint: anonymous", s.anonMb);
        mem.add("  resident at the paint: mapped files", s.fileMb);
    }
    fig.print();
    mem.print("MB");
    return 0;
}
