// Prints every title of a collection with the list of all formats to a PDF
// and reports the time of each step and the page count:
//   bench_print_pdf <collection> [layout=<installed All.vrd>] [pdf=<temporary>] [rounds=1]
// The collection is opened read-only, as a print opens it; pages are A4. A
// layout of one medium ("Tape.vrd") prints that medium's table. Each round
// also prints the floor of the same round: the raw select and a bare PDF
// writer drawing the same cells (print_floor.h).
#include "bench_home.h"
#include "print_floor.h"

#include "core/Paths.h"
#include "core/dao.h"
#include "reports/PrintDocument.h"
#include "reports/PrintLayout.h"
#include "reports/PrintSource.h"
#include "store/Schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <sys/resource.h>

using namespace sc::print;

namespace {

// Processor time of this process so far (user and system), seconds: on a
// shared machine it shows the work apart from the waiting.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}   // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    UseBenchHome(home);
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_print_pdf <collection> [layout] [pdf] [rounds]\n");
        return 2;
    }
    const QString collection = QFile::decodeName(argv[1]);
    const QString layoutPath =
        argc > 2 && argv[2][0] ? QFile::decodeName(argv[2]) : platform::installationFolder() + "All.vrd";
    const QString pdf = argc > 3 && argv[3][0] ? QFile::decodeName(argv[3]) : home.path() + "/list.pdf";
    const int rounds = argc > 4 ? std::max(1, QByteArray(argv[4]).toInt()) : 1;

    const LayoutReadResult layout = ReadPrintLayout(layoutPath);
    if (!layout.layout) {
        std::fprintf(stderr, "bench_print_pdf: %s\n", qPrintable(layout.error));
        return 1;
    }
    bench::Figures fig;
    try {
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer all, t;
            all.start();
            const double cpu0 = cpuSeconds();
            t.start();
            auto db =
                OpenPrintingConnection(collection, sc::schema::collectionConnect(sc::schema::defaultEnginePassword()));
            // The list of all formats is staged; a medium's list reads its table.
            const QString source =
                layout.layout->recordSource.isEmpty() ? QStringLiteral("All") : layout.layout->recordSource;
            if (source.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0)
                StageAllTitles(*db, FieldsUsed(*layout.layout));
            auto rs = db->openRecordset(source);
            const double staged = t.restart() / 1000.0;
            auto table = std::make_shared<const PrintTable>(ReadPrintTable(*rs, *layout.layout));
            const double read = t.restart() / 1000.0;

            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setTitle(QStringLiteral("All Titles"));
            const QSizeF paper = PreparePageDevice(writer, *layout.layout);
            PrintContext ctx;
            ctx.databaseName = QFileInfo(collection).completeBaseName();
            ctx.recordSource = source;
            ctx.layoutFile = QFileInfo(layoutPath).fileName();
            ctx.now = QDateTime::currentDateTime();
            const PrintDocument doc(*layout.layout, table, paper, ctx);
            const double laidOut = t.restart() / 1000.0;
            QElapsedTimer first;
            first.start();
            double firstPage = -1;
            if (!PaintPages(doc, writer, 0, doc.pageCount() - 1, [&](int p) {
                    if (p == 0)
                        firstPage = first.elapsed() / 1000.0;
                    return true;
                })) {
                std::fprintf(stderr, "bench_print_pdf: cannot paint on %s\n", qPrintable(pdf));
                return 1;
            }
            const double painted = t.restart() / 1000.0;
            const double total = all.elapsed() / 1000.0;

            // The floor: raw select, bare writer, the same cells.
            QElapsedTimer ft;
            ft.start();
            int floorPages = 0;
            {
                const bench::FloorPrint rows = bench::floorRead(collection, *layout.layout);
                QPdfWriter fw(home.path() + "/floor.pdf");
                fw.setPageSize(QPageSize(QPageSize::A4));
                fw.setPageMargins(QMarginsF(0, 0, 0, 0));
                QPainter p(&fw);
                p.scale(fw.logicalDpiX() / 1440.0, fw.logicalDpiY() / 1440.0);
                floorPages = bench::floorPaint(p, rows, *layout.layout, paper, [&fw] { fw.newPage(); });
            }
            const double floor = bench::seconds(ft);
            std::printf("round %d: %lld titles, %d pages, stage %.2f s, read %.2f s, lay out %.2f s, "
                        "first page %.3f s, paint %.2f s, total %.2f s (processor %.2f s), PDF %.1f MB\n",
                round + 1, (long long)table->rowCount(), doc.pageCount(), staged, read, laidOut, firstPage, painted,
                total, cpuSeconds() - cpu0, QFileInfo(pdf).size() / 1e6);
            bench::printRound(round + 1, "print All to PDF (floor: raw select + bare writer)", total, floor);
            std::printf("         floor drew %d pages\n", floorPages);
            fig.add("print All to PDF (floor: raw select + bare writer)", total, floor);
        }
        fig.print();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_print_pdf: %s\n", e.what());
        return 1;
    }
    return 0;
}
