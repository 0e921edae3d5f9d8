// Opens the print window on every title of a collection with the list of
// all formats, offscreen, and reports when its first page shows and when
// all pages are in the preview:
//   bench_print_preview <collection> [layout=<installed All.vrd>]
#include "bench_home.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/dao.h"
#include "reports/PrintPreview.h"
#include "reports/PrintSource.h"
#include "store/Schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

}   // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    UseBenchHome(home);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_print_preview <collection> [layout]\n");
        return 2;
    }
    platform::Dialogs::beginScript();
    const QString collection = QFile::decodeName(argv[1]);
    const QString layoutPath = argc > 2 ? QFile::decodeName(argv[2]) : platform::installationFolder() + "All.vrd";
    try {
        QElapsedTimer t;
        t.start();
        auto db =
            OpenPrintingConnection(collection, sc::schema::collectionConnect(sc::schema::defaultEnginePassword()));
        StageAllTitles(*db);
        auto rs = db->openRecordset("All");
        const double staged = t.elapsed() / 1000.0;
        PrintContext ctx;
        ctx.databaseName = QFileInfo(collection).completeBaseName();
        ctx.recordSource = QStringLiteral("All");
        ctx.now = QDateTime::currentDateTime();
        PrintPreview preview(
            ctx, [&rs](const PrintLayout& l) { return std::make_shared<const PrintTable>(ReadPrintTable(*rs, l)); });
        preview.ShowLayoutWindow = true;
        preview.AccessMode = 1;
        preview.DoReport(layoutPath);
        const double opened = t.elapsed() / 1000.0;
        if (!preview.document()) {
            std::fprintf(stderr, "bench_print_preview: no layout\n");
            return 1;
        }
        const int pages = preview.document()->pageCount();
        const int first = preview.shownPages();
        while (preview.shownPages() < pages && t.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double all = t.elapsed() / 1000.0;
        std::printf("%d pages: staged %.2f s, window open with %d page(s) shown %.2f s, all pages in the preview "
                    "%.2f s, peak memory %.0f MB\n",
            pages, staged, first, opened, all, peakKilobytes() / 1024.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_print_preview: %s\n", e.what());
        return 1;
    }
    return 0;
}
