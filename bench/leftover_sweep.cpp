// The start after a writer killed with many new files written, as an import
// killed after copying its pictures leaves it: the sweep of that writer's
// record beside the sweep of an empty record folder, and the program's whole
// start with such a record beside the plain start:
//   bench_leftover_sweep [files=100000] [rounds=3]
// Each round a writer (this program again, killed with SIGKILL once it has
// written) leaves a record naming that many small new files, written into
// the record as a new file of a run is (planned, temporary, made, renamed);
// their data is not synced, so the writing takes seconds, not minutes. Every
// sweep must leave none of them. The program folder is a fresh temporary one;
// offscreen unless QT_QPA_PLATFORM says otherwise. BENCH_PROGRAM names
// another build of the program to start.
#include "bench_home.h"
#include "bench_util.h"
#include "core/WriteRecord.h"
#include "store/Module.h"
#include "store/Startup.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using bench::seconds;

namespace {

// The killed writer: writes `count` new files into `folder` within one run's
// record, says so, and waits to be killed.
int writeAndWait(const QString& folder, int count)
{
    QDir().mkpath(folder);
    platform::WriteRecord run;
    const QByteArray data = "\x89PNG\r\n\x1a\n small picture";
    for (int i = 0; i < count; ++i) {
        const QString temporary = folder + QStringLiteral("/.scenecase-%1").arg(i, 6, 36, QLatin1Char('0'));
        const QString name = folder + QStringLiteral("/cover %1.png").arg(i);
        run.planned(temporary);
        const int fd = ::open(QFile::encodeName(temporary).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            run.notMade(temporary);
            return 1;
        }
        run.temporary(temporary, fd);
        if (::write(fd, data.constData(), size_t(data.size())) != data.size())
            return 1;
        run.madeFile(name, fd);
        if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(name).constData()) != 0)
            return 1;
        ::close(fd);
    }
    std::puts("written");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// Starts this program as the writer and kills it once it has written.
bool leaveKilledWriter(const QString& folder, int count)
{
    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--killed-writer"), folder, QString::number(count)});
    QByteArray said;
    while (!said.contains("written") && writer.waitForReadyRead(600000))
        said += writer.readAllStandardOutput();
    writer.kill();
    writer.waitForFinished(30000);
    if (!said.contains("written")) {
        std::fprintf(stderr, "bench_leftover_sweep: the writer did not finish writing\n%s\n",
                     writer.readAllStandardError().constData());
        return false;
    }
    return true;
}

qsizetype filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size();
}

// The program's start until its main window painted (its start-up probe).
bool startOnce(const QString& program, double* outside)
{
    QByteArray out, errors;
    *outside = bench::probedStart(program, {}, 600000, &out, &errors);
    if (!out.contains("startup probe:")) {
        std::fprintf(stderr, "bench_leftover_sweep: no probe line; output:\n%s\n%s\n", out.constData(),
                     errors.constData());
        return false;
    }
    return true;
}

// min / median / max
QString spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return QString::asprintf("%8.3f %8.3f %8.3f s", v.front(), median, v.back());
}

struct Series {
    const char* what;
    std::vector<double> own, anchor;
    void add(int round, double o, double a)
    {
        own.push_back(o);
        anchor.push_back(a);
        std::printf("round %d  %-44s %9.3f s   anchor %9.3f s\n", round, what, o, a);
        std::fflush(stdout);
    }
    void print() const
    {
        std::printf("%-44s %s   anchor %s\n", what, qPrintable(spread(own)), qPrintable(spread(anchor)));
    }
};

bool noneLeft(const QString& folder, const char* after)
{
    const qsizetype left = filesIn(folder), records = filesIn(platform::writeRecordFolder());
    if (left == 0 && records == 0)
        return true;
    std::fprintf(stderr, "bench_leftover_sweep: %lld files and %lld records left after %s\n", qlonglong(left),
                 qlonglong(records), after);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--killed-writer") == 0)
        return writeAndWait(QFile::decodeName(argv[2]), QByteArray(argv[3]).toInt());

    QTemporaryDir home;
    UseBenchHome(home);
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100000;
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 3;
    const QString program = qEnvironmentVariableIsEmpty("BENCH_PROGRAM")
                                ? QCoreApplication::applicationDirPath() + "/../bin/Scenecase"
                                : qEnvironmentVariable("BENCH_PROGRAM");
    const QString folder = home.path() + "/Pictures";
    sc::Module m;
    sc::Main(m, {});   // the first run, so the starts below are ordinary ones
    double warm = 0;
    if (!startOnce(program, &warm))
        return 1;
    std::printf("%d files in the killed writer's record; warm-up start %.3f s\n", count, warm);

    Series sweeps{"sweep of the record (anchor: empty sweep)", {}, {}};
    Series starts{"start after the kill (anchor: plain start)", {}, {}};
    for (int round = 1; round <= rounds; ++round) {
        QElapsedTimer t;
        t.start();
        platform::removeTemporaryLeftovers();
        const double empty = seconds(t);
        if (!leaveKilledWriter(folder, count))
            return 1;
        t.restart();
        const int removed = platform::removeTemporaryLeftovers();
        const double sweep = seconds(t);
        if (removed != count || !noneLeft(folder, "the sweep"))
            return 1;
        sweeps.add(round, sweep, empty);

        double plain = 0, start = 0;
        if (!startOnce(program, &plain) || !leaveKilledWriter(folder, count) || !startOnce(program, &start) ||
            !noneLeft(folder, "the start"))
            return 1;
        starts.add(round, start, plain);
    }
    std::printf("\nsummary (min / median / max)\n");
    sweeps.print();
    starts.print();
    return 0;
}
