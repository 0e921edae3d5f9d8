#pragma once
// RefreshReport: fills the chosen report for the current title (or the
// selected titles of a medium page) and hands the page to the report
// window. The report window and the main window fill a ReportContext with
// what they show; the fill keeps its state there between fills.

#include "reports/ReportFill.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace sc {

struct Module;

struct ReportContext {
    // --- read by the fill ---
    QString reportName;   // the chosen report (cmb_Reports), a folder under "Reports/"
    int mainPage = 0;     // page of the main window: 0 all titles, 1 Tape, 2 DVD, 3 LaserDisc,
                          // 4 rented, 5 search results, 6 shopping
    QString currentKey;   // key of the current row of that page's list ("D12"); "" = none
    // Keys of the selected rows of the medium page's list, in list order.
    QStringList selectedKeys;
    reports::ListCounts counts;
    // Shows a page in the report window's browser (brw_Report).
    std::function<void(const QString& file)> navigate;
    // The multi-title progress bar (prg_Multi): shown with a value and maximum, or hidden.
    std::function<void(bool visible, int value, int maximum)> progress;

    // --- kept by the fill for the report window ---
    QString reportFolder;   // folder of the report last filled (fil_Report), with "/"
    QString temp;           // the page last filled (txt_Temp)
    QString tempMulti;      // the multi-title block (txt_TempMulti)
    // Picture folder + picture file of the title filled last, as a path; in
    // the page it appears as reports::pictureUrl, HTML-escaped.
    QString picturePath;
    QStringList pictures;   // lst_Pictures
    QString shown;          // the file the browser was last sent to
};

// The picture folder ("PictureFolder", read afresh) with a trailing "/".
QString pictureFolderPrefix(const Module& m);

// batch = false: takes the current title from ctx.mainPage/ctx.currentKey,
// shows the page. batch = true: the title is m.CurrentMedium/m.CurrentID;
// a single-title page is also written to folder/file and nothing is shown.
// Failures go to the error trap; false when the fill was left after one.
bool RefreshReport(Module& m, ReportContext& ctx, bool batch = false, const QString& folder = QString(),
                   const QString& file = QString());

} // namespace sc
