// Fills a multi-title report for many selected DVD titles and prints the
// time over rounds, beside the raw read of every field of the same titles
// through the SQLite C API:
//   bench_report_multi [titles=1000] [report="Multi Picture List"] [collection]
// Without a collection one of that many DVD titles is made first; with one
// (e.g. from bench_gen_collection) its first DVD titles are reported.
// The installation's report styles are taken from the build's share folder
// (or $SCENECASE_INSTALL_DIR).
#include "bench_util.h"
#include "core/Paths.h"
#include "core/dao.h"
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

// Prepares a throw-away program folder, the report's template and a collection, gathers the title
// keys, then times five rounds of the report's fill against the raw read. A missing template, a
// failed fill or an exception ends it with 1.
int main(int argc, char** argv)
{
    // The platform must be chosen before the QApplication is built, because its constructor loads
    // the platform plugin; a value set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir tmp;
    qputenv("SCENECASE_HOME", (tmp.path() + "/app").toUtf8());
    qputenv("XDG_CONFIG_HOME", (tmp.path() + "/config").toUtf8());
    QApplication app(argc, argv);
    // Text that is no number gives 0: then no titles are made, the key loop stops at once and the
    // report is filled for an empty selection.
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const QString report = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("Multi Picture List");
    const QString given = argc > 3 ? bench::argPath(argv[3]) : QString();

    try {
        sc::Module m;
        m.AppDir = tmp.path() + "/app/";
        // The template goes into this folder under a fixed name, and the filled page, Temp.html,
        // is measured there at the end.
        const QString folder = m.AppDir + "Reports/" + report + '/';
        QDir().mkpath(folder);
        const QString src = platform::installationFolder() + report + " - RepDVD.html";
        if (!QFile::copy(src, folder + "RepDVD.html")) {
            std::fprintf(stderr, "bench_report_multi: no template %s\n", qPrintable(src));
            return 1;
        }

        QElapsedTimer t;
        t.start();
        const QString db = given.isEmpty() ? tmp.path() + "/bench.twdb" : given;
        if (!given.isEmpty()) {
            m.CollectionDatabase =
                dao::Database::open(db, schema::collectionConnect(schema::defaultEnginePassword()));
            m.DVDRecordset = m.CollectionDatabase->openRecordset("DVD");
            m.TapeRecordset = m.CollectionDatabase->openRecordset("Tape");
            m.LDRecordset = m.CollectionDatabase->openRecordset("LD");
        } else {
            m.CollectionDatabase = dao::Database::create(db, schema::collectionConnect(schema::defaultEnginePassword()));
            schema::createCollection(*m.CollectionDatabase);
            m.DVDRecordset = m.CollectionDatabase->openRecordset("DVD");
            m.TapeRecordset = m.CollectionDatabase->openRecordset("Tape");
            m.LDRecordset = m.CollectionDatabase->openRecordset("LD");
            {
                // One transaction spans all inserts, so the file is not synced to disk for each
                // title. The commit must come before the rounds, as the raw read uses its own
                // connection and sees committed rows only.
                dao::Transaction tx(*m.CollectionDatabase);
                const auto& table = schema::dvdTable();
                for (int id = 1; id <= n; ++id) {
                    m.DVDRecordset->addNew();
                    // Field 0 takes the running number from 1 to n; the loop below starts at 1 so
                    // that it is not overwritten.
                    m.DVDRecordset->setField(0, id);
                    for (int i = 1; i < table.fieldCount(); ++i) {
                        const QString& f = table.fields[size_t(i)].name;
                        QString v = QStringLiteral("%1 %2").arg(f).arg(id);
                        // Two lines repeated 12 times make a text of 24 lines, with &, < and >,
                        // which mean something in HTML.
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
        }
        // The first n DVD titles in key order.
        QStringList keys;
        if (m.DVDRecordset->recordCount() > 0) {
            m.DVDRecordset->moveFirst();
            while (!m.DVDRecordset->eof() && keys.size() < n) {
                // A key is the letter of the medium and the ID, so the DVD title with ID 12
                // becomes D12.
                keys << QStringLiteral("D%1").arg(m.DVDRecordset->value("ID").toLongLong());
                m.DVDRecordset->moveNext();
            }
        }
        std::printf("%lld DVD titles of %s\n", (long long)keys.size(), qPrintable(db));

        sc::ReportContext ctx;
        ctx.reportName = report;
        ctx.mainPage = 2;
        // value(0) gives an empty string when no title was found, where at(0) would fail.
        ctx.currentKey = keys.value(0);
        ctx.selectedKeys = keys;
        ctx.counts = {int(keys.size()), 0, int(keys.size()), 0, 0};

        bench::Figures fig;
        for (int round = 1; round <= 5; ++round) {
            t.restart();
            // The context is reused in every round; without this, pictures of earlier rounds could
            // be part of the count printed at the end.
            ctx.pictures.clear();
            if (!sc::RefreshReport(m, ctx)) {
                std::fprintf(stderr, "bench_report_multi: the fill failed\n");
                return 1;
            }
            const double own = bench::seconds(t);
            t.restart();
            {
                // The inner block closes the raw connection before the clock is read, so opening
                // and closing are both part of the raw time.
                bench::RawDb raw(db);
                // The limit is the number of keys, not n, as a given collection may hold fewer
                // titles: with n = 1000 and 300 titles, both sides handle 300.
                raw.select(QStringLiteral("SELECT * FROM DVD ORDER BY rowid LIMIT %1").arg(keys.size()));
            }
            const double raw = bench::seconds(t);
            bench::printRound(round, "multi-title report filled and written", own, raw, "ms", 1000);
            fig.add("multi-title report filled and written", own, raw);
        }
        std::printf("report '%s' of %lld titles: %.1f KB page, %lld pictures\n", qPrintable(report),
                    (long long)keys.size(), QFileInfo(folder + "Temp.html").size() / 1024.0,
                    static_cast<long long>(ctx.pictures.size()));
        fig.print("ms", 1000);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report_multi: %s\n", e.what());
        return 1;
    }
    return 0;
}
