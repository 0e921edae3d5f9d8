// Prints every title of a collection with the list of all formats to a PDF
// and reports the time of each step and the page count:
//   bench_print_pdf <collection> [layout=<installed All.vrd>] [pdf=<temporary>] [rounds=1]
// The collection is opened read-only, as a print opens it; pages are A4. A
// layout of one medium ("Tape.vrd") prints that medium's table. The
// processor figure is the print's own. Each round sets the print beside two
// anchors of the same round: the floor (print_floor.h: the raw select and a
// bare writer drawing the detail cells in twips), and a bare QPdfWriter
// drawing every cell the print placed, at the writer's own resolution with
// no transform.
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
#include <QFontMetricsF>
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

// Every cell the document placed, in twips, with its style.
struct BareCell {
    QString text;
    QRectF rect;
    Qt::Alignment align;
    int style;
};

// The cells drawn by a bare QPdfWriter at its own resolution: positions and
// font sizes converted to its device units, one drawText at the baseline of
// each cell, no clipping, eliding, backgrounds or rules. Returns the pages.
int bareWriter(const QString& file, const PrintDocument& doc, const std::vector<std::vector<BareCell>>& pages,
    int* dpi)
{
    QPdfWriter w(file);
    *dpi = w.resolution();
    w.setPageSize(QPageSize(QPageSize::A4));
    PreparePageDevice(w, doc.layout());
    const double sx = w.logicalDpiX() / 1440.0, sy = w.logicalDpiY() / 1440.0;
    std::vector<QFont> fonts;
    for (int s = 0; s < StyleCount; ++s) {
        QFont f = doc.font(s);
        f.setPixelSize(std::max(1, int(std::lround(f.pixelSize() * sy))));
        fonts.push_back(f);
    }
    std::vector<QFontMetricsF> metrics;
    for (const QFont& f : fonts)
        metrics.emplace_back(f, &w);
    QPainter p(&w);
    int style = -1;
    for (size_t page = 0; page < pages.size(); ++page) {
        if (page > 0)
            w.newPage();
        for (const BareCell& c : pages[page]) {
            if (c.style != style) {
                style = c.style;
                p.setFont(fonts[size_t(style)]);
            }
            const QFontMetricsF& fm = metrics[size_t(style)];
            const QRectF r(c.rect.x() * sx, c.rect.y() * sy, c.rect.width() * sx, c.rect.height() * sy);
            double x = r.left();
            if (c.align & Qt::AlignRight)
                x = r.right() - fm.horizontalAdvance(c.text);
            else if (c.align & Qt::AlignHCenter)
                x = r.center().x() - fm.horizontalAdvance(c.text) / 2;
            p.drawText(QPointF(x, r.center().y() + (fm.ascent() - fm.descent()) / 2), c.text);
        }
    }
    return p.end() ? int(pages.size()) : -1;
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
            const double cpu = cpuSeconds() - cpu0;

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

            // The bare writer: the cells gathered first, only the drawing timed.
            std::vector<std::vector<BareCell>> cells(size_t(doc.pageCount()));
            qsizetype cellCount = 0;
            for (int p = 0; p < doc.pageCount(); ++p)
                for (const PlacedLine& l : doc.pageLines(p))
                    for (const PlacedCell& c : l.cells) {
                        cells[size_t(p)].push_back({c.text, c.rect, c.align, l.style});
                        ++cellCount;
                    }
            const QString barePdf = home.path() + "/bare.pdf";
            int bareDpi = 0;
            QElapsedTimer bt;
            bt.start();
            const int barePages = bareWriter(barePdf, doc, cells, &bareDpi);
            const double bare = bench::seconds(bt);

            std::printf("round %d: %lld titles, %d pages, stage %.2f s, read %.2f s, lay out %.2f s, "
                        "first page %.3f s, paint %.2f s, total %.2f s (processor %.2f s), PDF %.1f MB\n",
                round + 1, (long long)table->rowCount(), doc.pageCount(), staged, read, laidOut, firstPage, painted,
                total, cpu, QFileInfo(pdf).size() / 1e6);
            std::printf("         floor drew %d pages; the bare writer drew %lld cells on %d pages at %d dpi, "
                        "%.1f MB\n",
                floorPages, (long long)cellCount, barePages, bareDpi, QFileInfo(barePdf).size() / 1e6);
            const char* byFloor = "print All to PDF (anchor: floor, raw select + bare writer in twips)";
            const char* byBare = "print All to PDF (anchor: bare QPdfWriter, same cells, own resolution)";
            const char* paintByBare = "paint step alone (anchor: the same bare QPdfWriter)";
            bench::printRound(round + 1, byFloor, total, floor);
            bench::printRound(round + 1, byBare, total, bare);
            bench::printRound(round + 1, paintByBare, painted, bare);
            fig.add(byFloor, total, floor);
            fig.add(byBare, total, bare);
            fig.add(paintByBare, painted, bare);
            fig.add("print All to PDF, processor time of the print alone", cpu);
        }
        fig.print();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_print_pdf: %s\n", e.what());
        return 1;
    }
    return 0;
}
