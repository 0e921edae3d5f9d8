/*
 * Turns a report template and the current title, or the selected titles, into a finished page on
 * disk and sends the browser to it. The fill first settles which medium and title are meant, then
 * picks the template by medium, and a marker in its text decides between one title and many. The
 * result is kept in the context, encoded, and written as Temp.html beside the template before it
 * is shown. Errors are thrown by the helpers and caught in RefreshReport.
 */
#include "reports/Report.h"

#include "core/AtomicFile.h"
#include "core/BusyCursor.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/Win1252.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/Settings.h"

#include <QFile>
#include <QFileInfo>

namespace sc {
namespace {

// The file is recorded before the callback runs, so a callback that reads the context sees the new
// value. Without a callback only the record is kept.
void show(ReportContext& ctx, const QString& file)
{
    ctx.shown = file;
    if (ctx.navigate)
        ctx.navigate(file);
}

void progress(ReportContext& ctx, bool visible, int value, int maximum)
{
    if (ctx.progress)
        ctx.progress(visible, value, maximum);
}

// Skips the medium letter: "D12" gives 12. A key without a valid number gives 0.
long long idOfKey(const QString& key)
{
    bool ok = false;
    const long long id = key.mid(1).toLongLong(&ok);
    return ok ? id : 0;
}

// The module keeps ownership of the recordset. Null is a valid answer, which RecordsetSource
// treats as a source without titles.
dao::Recordset* recordsetOf(Module& m, const QString& medium)
{
    if (medium == QLatin1String("T"))
        return m.TapeRecordset.get();
    if (medium == QLatin1String("L"))
        return m.LDRecordset.get();
    if (medium == QLatin1String("D"))
        return m.DVDRecordset.get();
    return nullptr;
}

// Templates are read as Windows-1252, the same encoding encodePage writes.
QString readTemplate(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw platform::Error(QStringLiteral("Cannot read the report template '%1'.").arg(path));
    return platform::win1252::decode(f.readAll());
}

void writePage(const QString& path, const QByteArray& bytes)
{
    QString why;
    if (!platform::writeFileAtomic(path, bytes, &why))
        throw platform::Error(QStringLiteral("Cannot write the report page '%1': %2").arg(path, why));
}

void fill(Module& m, ReportContext& ctx, bool batch, const QString& folder, const QString& file)
{
    // Checked first, so a call without a target changes neither the context nor any file.
    if (batch && (folder.isEmpty() || file.isEmpty()))
        throw platform::Error(QStringLiteral("No target file was given for the batch save."));
    const QString reports = m.AppDir + QStringLiteral("Reports/");
    const QString reportFolder = reports + ctx.reportName + '/';
    ctx.reportFolder = reportFolder;
    ctx.pictures.clear();

    // Takes the title from the main window's row. A batch call or another page leaves
    // CurrentMedium and CurrentID as they stand.
    if (!batch && ctx.mainPage >= 0 && ctx.mainPage <= 5) {
        // An empty list has no title to show: a blank page, nothing older.
        if (ctx.currentKey.isEmpty()) {
            ctx.temp.clear();
            ctx.tempMulti.clear();
            ctx.picturePath.clear();
            show(ctx, QStringLiteral("about:blank"));
            return;
        }
        // On a medium page the page itself names the medium. The mixed lists take it from the
        // first letter of the key, so "L7" means LaserDisc 7.
        static const char* const kPageMedium[] = {nullptr, "T", "D", "L"};
        if (ctx.mainPage >= 1 && ctx.mainPage <= 3)
            m.CurrentMedium = QString::fromLatin1(kPageMedium[ctx.mainPage]);
        else
            m.CurrentMedium = ctx.currentKey.left(1);
        m.CurrentID = idOfKey(ctx.currentKey);
    }

    // The name becomes part of the file name, as in "RepTape.html", looked up without regard to
    // letter case. An unknown medium leaves the path empty and ends at the error page.
    const QString name = reports::mediumName(m.CurrentMedium);
    const QString templ =
        name.isEmpty() ? QString() : platform::findFileNoCase(reportFolder, QStringLiteral("Rep") + name + ".html");
    if (templ.isEmpty() || !QFileInfo(templ).isFile()) {
        show(ctx, reports + QStringLiteral("RepError01.html"));
        return;
    }

    platform::BusyCursor busy;
    ctx.temp = readTemplate(templ);

    reports::FillOptions o;
    o.medium = m.CurrentMedium;
    o.pictureFolder = pictureFolderPrefix(m);
    o.batch = batch;
    o.counts = ctx.counts;
    reports::RecordsetSource src(recordsetOf(m, m.CurrentMedium));
    const QString tempFile = reportFolder + QStringLiteral("Temp.html");

    // A multi-title page needs the selected rows of one medium's list, which only pages 1 to 3
    // have.
    if (reports::isMultiTemplate(ctx.temp)) {
        if (ctx.mainPage < 1 || ctx.mainPage > 3) {
            show(ctx, reports + QStringLiteral("RepError03.html"));
            return;
        }
        // The end marker is looked for behind the begin marker, and the block keeps it. If the
        // block starts at 120 and an end marker of 10 characters is found at 300, 190 characters
        // are taken. Without an end marker the rest of the text is taken.
        const qsizetype b = ctx.temp.indexOf(reports::kMultiBegin) + reports::kMultiBegin.size();
        const qsizetype e = ctx.temp.indexOf(reports::kMultiEnd, b);
        ctx.tempMulti = e < 0 ? ctx.temp.mid(b) : ctx.temp.mid(b, e + reports::kMultiEnd.size() - b);

        // The order of the selected keys is the order of the titles on the page. Keys of another
        // medium are left out, as their numbers would hit other titles in this table.
        std::vector<long long> ids;
        ids.reserve(size_t(ctx.selectedKeys.size()));
        for (const QString& k : ctx.selectedKeys)
            if (k.left(1) == m.CurrentMedium)
                ids.push_back(idOfKey(k));
        // The bar begins at 1 of the number of titles plus one, and fillMulti counts on from
        // there.
        progress(ctx, true, 1, int(ids.size()) + 1);
        o.progress = [&ctx](int value, int maximum) { progress(ctx, true, value, maximum); };
        reports::FillResult r = reports::fillMulti(ctx.temp, src, ids, o);
        ctx.temp = r.page;
        ctx.pictures = r.pictures;
        ctx.picturePath = r.picturePath;
        // Hidden before the file is written, so a failed write does not leave the bar standing.
        progress(ctx, false, 0, 0);
        writePage(tempFile, reports::encodePage(ctx.temp));
        show(ctx, tempFile);
        return;
    }

    reports::FillResult r = reports::fillSingle(ctx.temp, src, m.CurrentID, o);
    ctx.temp = r.page;
    ctx.picturePath = r.picturePath;
    // Encoded once, so that Temp.html and the batch file hold the same bytes.
    const QByteArray bytes = reports::encodePage(ctx.temp);
    // Temp.html lies in the template's folder, so relative links in the template still resolve.
    writePage(tempFile, bytes);
    if (batch)
        writePage(platform::withSlash(folder) + file, bytes);
    else
        show(ctx, tempFile);
}

} // namespace

// Falls back to the default when the setting is empty. File names can be appended directly to the
// result.
QString pictureFolderPrefix(const Module& m)
{
    QString f = settingText(m, QStringLiteral("PictureFolder"));
    if (f.isEmpty())
        f = settingDefault(m, QStringLiteral("PictureFolder"));
    return platform::withSlash(f);
}

bool RefreshReport(Module& m, ReportContext& ctx, bool batch, const QString& folder, const QString& file)
{
    return platform::ErrorTrap::run("Module", "RefreshReport", [&] { fill(m, ctx, batch, folder, file); });
}

} // namespace sc
