#pragma once
// The report window: the list of installed reports, the page filled by
// RefreshReport for the main window's current title or selection, and the
// commands that save, batch-save and print that page. It is owned by the
// main window, which opens and closes it with its Report command
// (InstallReportCommands). Places are kept in twips (15 twips = 1 pixel).

#include "reports/Report.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QComboBox;
class QFrame;
class QPrinter;
class QProgressBar;
class QPushButton;
class QToolBar;
class form_Main;

namespace platform {
class Browser;
}
namespace sc {
struct Module;
}

class form_Report : public QWidget {
    Q_OBJECT
public:
    // main may be null (then no page of the main window is shown: every
    // fill keeps the current title, and Batch is refused).
    form_Report(sc::Module& m, form_Main* main, QWidget* owner = nullptr);
    ~form_Report() override;

    // --- controls, named as the program names them ---
    QFrame* frm_Main = nullptr;
    QComboBox* cmb_Reports = nullptr;
    QToolBar* tlb_Report = nullptr;
    QProgressBar* prg_Multi = nullptr;
    QFrame* img_Line = nullptr;
    platform::Browser* brw_Report = nullptr;
    QPushButton* cmd_Close = nullptr;

    // The page buffer, block buffers, picture list and report folder of the
    // last fill (txt_Temp, txt_TempMulti, lst_Pictures, fil_Report).
    sc::ReportContext& context() { return ctx_; }

    // --- the window's procedures ---
    void Form_Load();
    void Form_Resize();
    // Returns false when the key was not one of the window's.
    bool Form_KeyUp(int key);
    void cmb_Reports_Click();
    void cmd_Close_Click();
    // key: "Refresh", "Save", "Batch" or "Print".
    void tlb_Report_ButtonClick(const QString& key);

    // Fills the chosen report (RefreshReport) with what the main window
    // shows now.
    bool RefreshReport(bool batch = false, const QString& folder = QString(), const QString& file = QString());
    // One page of a batch save: the title id of the medium ("T", "D", "L")
    // written into folder under its title's name.
    void BatchSave(const QString& id, const QString& medium, const QString& folder);

    // The end of the program closes the window without unloading it, so it
    // reopens where it was at the next start.
    void setProgramEnding(bool ending) { programEnding_ = ending; }

    // Test seam for the print dialog: set up the printer and answer whether
    // to print. Without it a scripted run (platform::Dialogs) prints nothing
    // and a real run asks with the system's print dialog.
    using PrintPrompt = std::function<bool(QPrinter& printer, QWidget* owner)>;
    static void setPrintPrompt(PrintPrompt prompt);

    // Window place in twips.
    static constexpr int kMinWidth = 5940;
    static constexpr int kMinHeight = 3645;

signals:
    // The window was unloaded (closed by the person or by the Report command).
    void unloaded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Unload();
    void refreshCommand();
    void saveCommand();
    void batchCommand();
    void printCommand();
    // The chosen report's folder, with "/".
    QString chosenReportFolder() const;
    void fillContextFromMain();

    sc::Module& m_;
    QPointer<form_Main> main_;
    sc::ReportContext ctx_;
    bool unloaded_ = false;
    bool programEnding_ = false;
};

namespace sc::reports {

// Copies the support files of a report folder into target: every file
// whose name does not begin with "rep" and is not "temp.html" (any letter
// case); files already in target are left alone.
void CopySupportFiles(const QString& reportFolder, const QString& target);

// Copies a file into a folder under its own name, replacing a file there;
// nothing when source and target are the same file. False when it failed.
bool CopyReplacing(const QString& source, const QString& targetFolder);

// A title as a file name: "<", ">", "\", "/", "?", "*", "|", ":" and
// control characters become "_", as do leading dots (no hidden file, no
// "." or ".."); an empty title gives "_". Cut between characters to 240
// bytes, so the name with a number and ".html" stays within 255.
QString BatchFileName(const QString& title);

// name + ".html", or with " 01" ... " 99", " 100", ... the first that is
// free in folder (name + suffix, without ".html").
QString FreeBatchName(const QString& folder, const QString& name);

// Save target: name + ".html" unless it already ends in ".html" (any case).
QString WithHtmlExtension(const QString& path);

} // namespace sc::reports

// Registers the main window's "Report" command (Features > Report, F8): a
// toggle that opens the report window where it was, fills it, and closes
// it; and the report refresh on title-row clicks.
void InstallReportCommands(sc::Module& m, form_Main& f);
