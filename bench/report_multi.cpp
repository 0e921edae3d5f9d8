// Fills a multi-title report for many selected DVD titles of a generated
// collection and prints the time:
//   bench_report_multi [titles=1000] [report="Multi Picture List"]
// The installation's report styles are taken from the build's share folder
// (or $SCENECASE_INSTALL_DIR).
#include "platform/Paths.h"
#include "platform/dao.h"
#include "reports/Report.h"
#include "store/Module.h"
#include "store/Schema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace schema = sc::schema;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir tmp;
    qputenv("SCENECASE_HOME", (tmp.path() + "/app").toUtf8());
    qputenv("XDG_CONFIG_HOME", (tmp.path() + "/config").toUtf8());
    QApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const QString report = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("Multi Picture List");

    try {
        sc::Module m;
        m.AppDir = tmp.path() + "/app/";
        const QString folder = m.AppDir + "Reports/" + report + '/';
        QDir().mkpath(folder);
        const QString src = platform::installationFolder() + report + " - RepDVD.html";
        if (!QFile::copy(src, folder + "RepDVD.html")) {
            std::fprintf(stderr, "bench_report_multi: no template %s\n", qPrintable(src));
            return 1;
        }

        QElapsedTimer t;
        t.start();
        const QString db = tmp.path() + "/bench.twdb";
        m.CollectionDatabase = dao::Database::create(db, schema::collectionConnect(schema::defaultEnginePassword()));
        schema::createCollection(*m.CollectionDatabase);
        m.DVDRecordset = m.CollectionDatabase->openRecordset("DVD");
        m.TapeRecordset = m.CollectionDatabase->openRecordset("Tape");
        m.LDRecordset = m.CollectionDatabase->openRecordset("LD");
        {
            dao::Transaction tx(*m.CollectionDatabase);
            const auto& table = schema::dvdTable();
            for (int id = 1; id <= n; ++id) {
                m.DVDRecordset->addNew();
                m.DVDRecordset->setField(0, id);
                for (int i = 1; i < table.fieldCount(); ++i) {
                    const QString& f = table.fields[size_t(i)].name;
                    QString v = QStringLiteral("%1 %2").arg(f).arg(id);
                    if (f == "Cast" || f == "Notes")
                        v = QString("Line one of %1\r\nLine two & <more>\r\n").repeated(12);
                    else if (f == "16:9 Enhanced" || f == "THX Certified")
                        v = id % 2 ? "Yes" : "No";
                    else if (f == "Picture")
                        v = QStringLiteral("%1.jpg").arg(id);
                    m.DVDRecordset->setField(i, v);
                }
                m.DVDRecordset->update();
            }
            tx.commit();
        }
        std::printf("collection of %d DVD titles made in %.2f s\n", n, t.elapsed() / 1000.0);

        sc::ReportContext ctx;
        ctx.reportName = report;
        ctx.mainPage = 2;
        ctx.currentKey = "D1";
        for (int id = 1; id <= n; ++id)
            ctx.selectedKeys << QStringLiteral("D%1").arg(id);
        ctx.counts = {n, 0, n, 0, 0};

        t.restart();
        if (!sc::RefreshReport(m, ctx)) {
            std::fprintf(stderr, "bench_report_multi: the fill failed\n");
            return 1;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("multi-title report '%s' of %d titles filled and written in %.1f ms (%.1f KB page, %lld "
                    "pictures)\n",
                    qPrintable(report), n, ms, QFileInfo(folder + "Temp.html").size() / 1024.0,
                    static_cast<long long>(ctx.pictures.size()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report_multi: %s\n", e.what());
        return 1;
    }
    return 0;
}
