// Opens the print window on every title of a collection with the list of
// all formats, offscreen, and reports when its first page is painted and
// when its last page is painted after Last Page:
//   bench_print_preview <collection> [layout=<installed All.vrd>] [rounds=5]
// beside the raw read of the same rows and the first page drawn bare
// (print_floor.h) in the same round. Memory is taken twice a round: in the
// real program (the main window open on the collection, then Print on All
// Formats until the last page is painted), beside the main window alone; and
// for the print window alone without a main window, as the rise of the peak
// over what was resident before it.
#include "bench_home.h"
#include "print_floor.h"

#include "core/Dialogs.h"
#include "core/Paths.h"
#include "core/dao.h"
#include "reports/PageView.h"
#include "reports/PrintPreview.h"
#include "reports/PrintSource.h"
#include "reports/form_Print.h"
#include "mainwin/form_Main.h"
#include "store/Module.h"
#include "store/Startup.h"
#include "store/Schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <malloc.h>
#include <memory>

using namespace sc::print;

namespace {

double megabytes(const char* key) { return bench::statusKb(key) / 1024.0; }

// Freed memory goes back to the system and the peak resident figure starts
// again from the present one, so a figure holds only what came after; false
// when the system keeps the old peak.
bool resetPeak()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1 && (f.close(), true) &&
           bench::statusKb("VmHWM") <= bench::statusKb("VmRSS") + 1024;
}

template <typename Done>
bool waitUntil(Done done, const QElapsedTimer& t)
{
    while (!done() && t.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

struct InProgram {
    double mainOnly = -1;   // resident with the main window open, MB
    double peak = -1;       // the peak while the print window opened and showed its last page, MB
    double firstPage = -1;  // s from Print to the first page painted
};

// The real program: the main window opened on the collection, its lists
// filled, then Database > Print on All Formats until the last page shows.
InProgram inTheProgram(sc::Module& m, const QString& collection)
{
    InProgram out;
    form_Main::Options o;
    o.commandLine = collection;
    o.endProgramOnClose = false;
    auto f = std::make_unique<form_Main>(m, o);
    InstallPrintCommands(m, *f);
    f->updateCommandStates();
    f->show();
    f->tab_Main->setCurrentIndex(form_Main::PageAll);
    QElapsedTimer t;
    t.start();
    waitUntil([&] { return f->isVisible(); }, t);
    QCoreApplication::processEvents();
    if (!resetPeak())
        std::printf("         (the peak could not be reset: the figures below hold the process's peak)\n");
    out.mainOnly = megabytes("VmRSS");
    t.restart();
    f->mnu_DatabasePrint->trigger();
    auto* launcher = f->findChild<form_Print*>(QStringLiteral("form_Print"), Qt::FindDirectChildrenOnly);
    PrintPreview* preview = launcher ? launcher->preview() : nullptr;
    if (!preview || !preview->document()) {
        std::fprintf(stderr, "bench_print_preview: Print opened no pages in the program\n");
        std::exit(1);
    }
    waitUntil([&] { return preview->vp->wasPainted(1); }, t);
    out.firstPage = t.elapsed() / 1000.0;
    const int pages = preview->document()->pageCount();
    preview->act_Last->trigger();
    waitUntil([&] { return preview->vp->wasPainted(pages); }, t);
    out.peak = megabytes("VmHWM");
    preview->close();
    waitUntil([&] { return !f->findChild<form_Print*>(QStringLiteral("form_Print")); }, t);
    f.reset();
    QCoreApplication::processEvents();
    return out;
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
    // The program's own folder, as a first run leaves it; the list of all
    // formats prints with the layout given.
    sc::Module m;
    sc::Main(m, {});
    if (argc > 2 && argv[2][0]) {
        const QString own = m.AppDir + QStringLiteral("Reports/Print Reports/All.vrd");
        QFile::remove(own);
        QFile::copy(layoutPath, own);
    }
    bench::Figures fig, mem;
    try {
        for (int round = 1; round <= rounds; ++round) {
            const InProgram program = inTheProgram(m, collection);
            const char* inProgram = "program: main window, then preview: peak (anchor: main window alone)";
            bench::printRound(round, inProgram, program.peak, program.mainOnly, "MB");
            mem.add(inProgram, program.peak, program.mainOnly);
            fig.add("program: Print to first page shown, main window open", program.firstPage);

            const bool reset = resetPeak();
            const double before = megabytes("VmRSS");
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
                waitUntil([&] { return preview.vp->wasPainted(1); }, t);
                opened = t.elapsed() / 1000.0;
                pages = preview.document()->pageCount();
                first = int(preview.vp->paintedPages());
                preview.act_Last->trigger();
                waitUntil([&] { return preview.vp->wasPainted(pages); }, t);
                all = t.elapsed() / 1000.0;
            }
            // Taken after the window and its rows are gone: the peak stays.
            const double peak = megabytes("VmHWM");
            if (!reset)
                std::printf("         (the peak could not be reset: the figures below hold the process's peak)\n");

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
                        "painted %.2f s; without a main window: resident before %.0f MB, peak %.0f MB; in the "
                        "program: main window alone %.0f MB, peak with the preview %.0f MB\n",
                        round, pages, staged, first, opened, all, before, peak, program.mainOnly, program.peak);
            bench::printRound(round, "preview, first page shown (anchor: raw read + first page)", opened, floor);
            fig.add("preview, first page shown (anchor: raw read + first page)", opened, floor);
            fig.add("preview, last page shown", all);
            const char* alone = "preview without a main window: peak rise over resident before";
            bench::printRound(round, alone, peak - before, -1, "MB");
            mem.add(alone, peak - before);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_print_preview: %s\n", e.what());
        return 1;
    }
    fig.print();
    mem.print("MB");
    return 0;
}
