// Opens the print window on every title of a collection with the list of
// all formats, offscreen, and reports when its first page is painted and
// when its last page is painted after Last Page:
//   bench_print_preview <collection> [layout=<installed All.vrd>] [rounds=5]
// beside the raw read of the same rows and the first page drawn bare
// (print_floor.h) in the same round.
#include "bench_home.h"
#include "print_floor.h"

#include "core/Dialogs.h"
#include "core/Paths.h"
#include "core/dao.h"
#include "reports/PageView.h"
#include "reports/PrintPreview.h"
#include "reports/PrintSource.h"
#include "store/Schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <cstdio>

using namespace sc::print;

namespace {

long peakKilobytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts the peak resident figure again from the present one.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

}   // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    UseBenchHome(home);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_print_preview <collection> [layout] [rounds=5]\n");
        return 2;
    }
    platform::Dialogs::beginScript();
    const QString collection = QFile::decodeName(argv[1]);
    const QString layoutPath =
        argc > 2 && argv[2][0] ? QFile::decodeName(argv[2]) : platform::installationFolder() + "All.vrd";
    const int rounds = argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 5;
    const LayoutReadResult layout = ReadPrintLayout(layoutPath);
    if (!layout.layout) {
        std::fprintf(stderr, "bench_print_preview: %s\n", qPrintable(layout.error));
        return 1;
    }
    bench::Figures fig, mem;
    try {
        for (int round = 1; round <= rounds; ++round) {
            resetPeak();
            QElapsedTimer t;
            t.start();
            double staged = 0, opened = 0, all = 0;
            int pages = 0, first = 0;
            {
                auto db = OpenPrintingConnection(collection,
                                                 sc::schema::collectionConnect(sc::schema::defaultEnginePassword()));
                StageAllTitles(*db, FieldsUsed(*layout.layout));
                auto rs = db->openRecordset("All");
                staged = t.elapsed() / 1000.0;
                PrintContext ctx;
                ctx.databaseName = QFileInfo(collection).completeBaseName();
                ctx.recordSource = QStringLiteral("All");
                ctx.now = QDateTime::currentDateTime();
                PrintPreview preview(ctx, [&rs](const PrintLayout& l) {
                    return std::make_shared<const PrintTable>(ReadPrintTable(*rs, l));
                });
                preview.ShowLayoutWindow = true;
                preview.AccessMode = 1;
                preview.DoReport(layoutPath);
                if (!preview.document()) {
                    std::fprintf(stderr, "bench_print_preview: no layout\n");
                    return 1;
                }
                while (!preview.vp->wasPainted(1) && t.elapsed() < 600000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                opened = t.elapsed() / 1000.0;
                pages = preview.document()->pageCount();
                first = int(preview.vp->paintedPages());
                preview.act_Last->trigger();
                while (!preview.vp->wasPainted(pages) && t.elapsed() < 600000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                all = t.elapsed() / 1000.0;
            }
            const double peak = peakKilobytes() / 1024.0;

            // The anchor: raw read of the same rows and the first page drawn
            // on an image of the paper at the screen's resolution.
            QElapsedTimer ft;
            ft.start();
            {
                const bench::FloorPrint rows = bench::floorRead(collection, *layout.layout);
                const QSizeF paper(11906, 16838);   // A4 upright, twips
                QImage page(QSize(int(paper.width() / 15), int(paper.height() / 15)), QImage::Format_RGB32);
                page.fill(Qt::white);
                QPainter p(&page);
                p.scale(1 / 15.0, 1 / 15.0);
                bench::floorPaint(p, rows, *layout.layout, paper, [] {}, 1);
            }
            const double floor = bench::seconds(ft);
            std::printf("round %d: %d pages: staged %.2f s, first page painted (%d page(s)) %.2f s, last page "
                        "painted %.2f s, peak memory %.0f MB\n",
                        round, pages, staged, first, opened, all, peak);
            bench::printRound(round, "preview, first page shown (anchor: raw read + first page)", opened, floor);
            fig.add("preview, first page shown (anchor: raw read + first page)", opened, floor);
            fig.add("preview, last page shown", all);
            mem.add("preview, peak memory (VmHWM)", peak);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_print_preview: %s\n", e.what());
        return 1;
    }
    fig.print();
    mem.print("MB");
    return 0;
}
