/*
 * Shows a filled report page in a tool window of its own and lets the user refresh, save, batch
 * save or print it. A toolbar button leads to one command method; a refresh first copies the main
 * window's page, keys and counts into ctx_, and the shared report code then fills the page from it
 * and reaches the window through the callbacks in ctx_. Save works on the page text kept in
 * ctx_.temp, while batch saving runs one fill for each chosen title. ReportCommands, at the end,
 * belongs to the main window: it creates the report window, keeps the menu's check mark in step
 * with it and refills it on row clicks. Window positions are stored in twips and converted to
 * pixels on use.
 */
#include "reports/form_Report.h"

#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/AtomicFile.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "platform/WindowPlace.h"
#include "core/Win1252.h"
#include "core/dao.h"
#include "platform/Browser.h"
#include "store/Common.h"
#include "store/Module.h"
#include "store/Settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QStandardPaths>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <cmath>

using platform::Dialogs;
using platform::ErrorTrap;

namespace {

constexpr const char* kFile = "form_Report";
constexpr int kTwipsPerPixel = 15;

// One prompt shared by the report windows. While it is set, printCommand calls it in place of the
// print dialog.
form_Report::PrintPrompt& printPrompt()
{
    static form_Report::PrintPrompt prompt;
    return prompt;
}

// Rounds to the nearest pixel: 8550 twips become 570 pixels, and 105 become 7.
int px(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }

// Sizes are cut off at zero, since a width or height worked out by subtraction can turn negative
// in a small window.
void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), std::max(0, px(width)), std::max(0, px(height)));
}

// A file that cannot be opened reads as empty text, so the caller cannot tell a missing file from
// an empty one.
QString readText(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return platform::win1252::decode(f.readAll());
}

// The pointer is borrowed from the module, which keeps the recordset. Callers must be ready for
// null, which an unknown letter gives.
dao::Recordset* recordsetOf(sc::Module& m, const QString& medium)
{
    if (medium == QLatin1String("D"))
        return m.DVDRecordset.get();
    if (medium == QLatin1String("L"))
        return m.LDRecordset.get();
    if (medium == QLatin1String("T"))
        return m.TapeRecordset.get();
    return nullptr;
}

} // namespace

// ------------------------------------------------------------ file helpers

namespace sc::reports {

bool CopyReplacing(const QString& source, const QString& targetFolder)
{
    const QFileInfo src(source);
    if (!src.isFile())
        return false;
    const QString target = platform::withSlash(targetFolder) + src.fileName();
    // Copying a picture onto itself (target = picture folder) must not
    // remove it first.
    if (platform::samePath(source, target))
        return true;
    // QFile::copy refuses to overwrite, so an older file of that name has to go first. If it
    // cannot be removed, nothing is copied and the caller gets false.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(source, target);
}

void CopySupportFiles(const QString& reportFolder, const QString& target)
{
    if (reportFolder.isEmpty())
        return;
    const QString to = platform::withSlash(target);
    const QFileInfoList files = QDir(reportFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& fi : files) {
        // Compared in lower case, so "RepTape.html" and "TEMP.HTML" are both left behind:
        // templates and the working page do not belong next to a saved report.
        const QString lower = fi.fileName().toLower();
        if (lower == QLatin1String("temp.html") || lower.startsWith(QLatin1String("rep")))
            continue;
        const QString dest = to + fi.fileName();
        // Unlike CopyReplacing, a file already in the target folder wins and is kept as it is.
        if (QFileInfo::exists(dest))
            continue;
        QFile::copy(fi.absoluteFilePath(), dest);   // one that fails is skipped
    }
}

// Makes a title usable as a file name without its extension. "Face/Off" becomes "Face_Off", and
// "...And Justice" becomes "___And Justice".
QString BatchFileName(const QString& title)
{
    QString name = title;
    for (QChar c : {u'<', u'>', u'\\', u'/', u'?', u'*', u'|', u':'})
        name.replace(c, u'_');
    for (QChar& c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    // Only the dots at the start are replaced; on Unix-like systems a leading dot would hide the
    // saved page.
    for (qsizetype i = 0; i < name.size() && name[i] == u'.'; ++i)
        name[i] = u'_';
    if (name.isEmpty())
        name = QStringLiteral("_");
    // File names hold 255 bytes; room is left for a number and ".html".
    constexpr qsizetype kMaxBytes = 240;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        // The limit counts encoded bytes, not characters, and a surrogate pair is taken as one
        // step so that the cut never splits it. In UTF-8 a title of 130 "é" takes two bytes each
        // and is cut after 120 of them.
        const qsizetype n = name[i].isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        bytes += QFile::encodeName(name.mid(i, n)).size();
        if (bytes > kMaxBytes) {
            name.truncate(i);
            break;
        }
        i += n;
    }
    return name;
}

QString FreeBatchName(const QString& folder, const QString& name)
{
    const QString f = platform::withSlash(folder);
    if (!QFileInfo::exists(f + name + QStringLiteral(".html")))
        return name;
    // Past 99 the numbers go on rather than overwrite a page.
    for (long long i = 1;; ++i) {
        // At least two digits, padded with zero: after "Alien" come "Alien 01", "Alien 02" and,
        // past "Alien 99", "Alien 100".
        const QString candidate = name + ' ' + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(f + candidate + QStringLiteral(".html")))
            return candidate;
    }
}

// The ending is compared without regard to case, so "page.HTML" stays as it is, while "page.htm"
// becomes "page.htm.html".
QString WithHtmlExtension(const QString& path)
{
    if (path.right(5).toLower() == QLatin1String(".html"))
        return path;
    return path + QStringLiteral(".html");
}

} // namespace sc::reports

// ------------------------------------------------------------------ window

form_Report::form_Report(sc::Module& m, form_Main* main, QWidget* owner)
    : QWidget(owner, Qt::Tool), m_(m), main_(main)
{
    setObjectName(QStringLiteral("form_Report"));
    setWindowTitle(QStringLiteral("Report"));
    // Closing destroys the window, so whoever holds a pointer to it must let go on unloaded() or
    // use a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(px(kMinWidth), px(kMinHeight));

    frm_Main = new QFrame(this);
    frm_Main->setObjectName(QStringLiteral("frm_Main"));
    frm_Main->setFrameShape(QFrame::NoFrame);

    cmb_Reports = new QComboBox(frm_Main);
    cmb_Reports->setObjectName(QStringLiteral("cmb_Reports"));
    cmb_Reports->setEditable(false);
    cmb_Reports->setToolTip(QStringLiteral("Available Reports"));
    // The activated signal comes from a choice by the user, not from setCurrentIndex. That is why
    // Form_Load calls the handler itself.
    connect(cmb_Reports, &QComboBox::activated, this, [this](int) { cmb_Reports_Click(); });

    prg_Multi = new QProgressBar(frm_Main);
    prg_Multi->setObjectName(QStringLiteral("prg_Multi"));
    prg_Multi->setTextVisible(false);
    prg_Multi->hide();

    tlb_Report = new QToolBar(frm_Main);
    tlb_Report->setObjectName(QStringLiteral("tlb_Report"));
    tlb_Report->setIconSize(QSize(16, 16));
    const struct {
        const char* key;
        const char* tip;
        QStyle::StandardPixmap icon;
    } buttons[] = {{"Refresh", "Refresh Report View", QStyle::SP_BrowserReload},
                   {"Save", "Save Report", QStyle::SP_DialogSaveButton},
                   {"Batch", "Batch Save Reports", QStyle::SP_DirOpenIcon},
                   {"Print", "Print Report", QStyle::SP_FileDialogDetailedView}};
    for (const auto& b : buttons) {
        const QString key = QLatin1String(b.key);
        QAction* a = tlb_Report->addAction(style()->standardIcon(b.icon), key);
        a->setObjectName(key);
        a->setToolTip(QLatin1String(b.tip));
        // The key is captured by value because the loop's variable is gone by the time a button is
        // pressed.
        connect(a, &QAction::triggered, this, [this, key] { tlb_Report_ButtonClick(key); });
    }

    img_Line = new QFrame(frm_Main);
    img_Line->setObjectName(QStringLiteral("img_Line"));
    img_Line->setFrameShape(QFrame::HLine);
    img_Line->setFrameShadow(QFrame::Sunken);

    brw_Report = new platform::Browser(frm_Main);
    brw_Report->setObjectName(QStringLiteral("brw_Report"));

    // Outside the visible area; Esc clicks it.
    cmd_Close = new QPushButton(QStringLiteral("Close"), this);
    cmd_Close->setObjectName(QStringLiteral("cmd_Close"));
    cmd_Close->setGeometry(-200, -200, 20, 20);
    cmd_Close->setFocusPolicy(Qt::NoFocus);
    connect(cmd_Close, &QPushButton::clicked, this, &form_Report::cmd_Close_Click);

    // The report code gets at the browser and the progress bar through these two callbacks. They
    // capture this window, which holds ctx_ itself, so ctx_ must not be copied to anything that
    // outlives the window.
    ctx_.navigate = [this](const QString& file) { brw_Report->navigate(file); };
    ctx_.progress = [this](bool visible, int value, int maximum) {
        if (!visible) {
            prg_Multi->hide();
            return;
        }
        // A maximum of zero would put the end of the range below its start, hence the lower bound
        // of 1.
        prg_Multi->setRange(1, std::max(1, maximum));
        prg_Multi->setValue(value);
        prg_Multi->show();
        // The bar lies over the report list, at nearly the same place, and has to be on top to be
        // seen.
        prg_Multi->raise();
    };

    // The window sees every key of its controls (the page too) first.
    qApp->installEventFilter(this);
    resize(px(8550), px(6300));
    Form_Load();
}

// The filter hangs on the whole application, so it is taken off before the members are destroyed.
form_Report::~form_Report() { qApp->removeEventFilter(this); }

void form_Report::setPrintPrompt(PrintPrompt prompt) { printPrompt() = std::move(prompt); }

void form_Report::Form_Load()
{
    ErrorTrap::run(kFile, "Form_Load", [this] {
        platform::BusyCursor busy;
        QStringList names;
        const QDir reports(m_.AppDir + QStringLiteral("Reports"));
        // Each folder below Reports is offered as one report. "Print Reports" is left out because
        // it holds the layout files of the print window.
        for (const QString& name : reports.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            if (name != QLatin1String("Print Reports"))
                names << name;
        // Names are sorted without regard to case; the plain comparison settles ties, so "List"
        // and "list" have a fixed order.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            const int c = QString::compare(a, b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
        const QSignalBlocker block(cmb_Reports);
        cmb_Reports->clear();
        cmb_Reports->addItems(names);
        // Without reports the title stays plain "Report", and Refresh will show an error page.
        if (names.isEmpty())
            return;
        // The first report is the fallback when no last one is stored or its folder is gone.
        int chosen = 0;
        const QString last = sc::settingText(m_, QStringLiteral("ReportLastUsed"));
        if (!last.isEmpty()) {
            const int at = int(names.indexOf(last));
            if (at >= 0)
                chosen = at;
        }
        cmb_Reports->setCurrentIndex(chosen);
        cmb_Reports_Click();
    });
}

// Choosing a report changes the title and nothing else; the page shown stays until the next
// refresh.
void form_Report::cmb_Reports_Click()
{
    ErrorTrap::run(kFile, "cmb_Reports_Click", [this] {
        if (cmb_Reports->currentIndex() >= 0)
            setWindowTitle(QStringLiteral("Report \u00B7 ") + cmb_Reports->currentText());
    });
}

void form_Report::Form_Resize()
{
    ErrorTrap::run(kFile, "Form_Resize", [this] {
        if (isMinimized())
            return;
        const int w = width() * kTwipsPerPixel;
        const int h = height() * kTwipsPerPixel;
        // The new size brings another resize event, and that one does the layout, so this pass
        // ends here. Width is put right first and height in the following pass.
        if (w < kMinWidth) {
            resize(px(kMinWidth), height());
            return;
        }
        if (h < kMinHeight) {
            resize(width(), px(kMinHeight));
            return;
        }
        // Our sizes are the inside of the window, without frame and caption.
        const int fw = w - 90, fh = h - 60;
        place(frm_Main, 45, 0, fw, fh);
        place(cmb_Reports, 60, 105, 3600, 330);
        place(prg_Multi, 60, 150, 3600, 240);
        place(tlb_Report, 3780, 75, 1800, 390);
        place(img_Line, 0, 525, fw, 30);
        // The page takes what is left below the line. At the starting size of 8550 by 6300 twips,
        // fw is 8460 and fh is 6240, so the page gets 8340 by 5580 twips, or 556 by 372 pixels.
        place(brw_Report, 60, 600, fw - 120, fh - 660);
    });
}

void form_Report::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Returns true when the key was used, which makes eventFilter swallow it.
bool form_Report::Form_KeyUp(int key)
{
    if (key != Qt::Key_F8)
        return false;
    close();
    return true;
}

void form_Report::cmd_Close_Click() { close(); }

bool form_Report::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    // Key events also pass through objects that are not widgets, such as the native window, so the
    // type is checked before the cast.
    if ((t == QEvent::KeyRelease || t == QEvent::KeyPress) && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* focus = QApplication::focusWidget();
        // Each key once: at the widget that has it, inside this window.
        if (w->window() == this && (w == focus || (!focus && w == this)) && !key->isAutoRepeat()) {
            // Escape acts when pressed and F8 when released. Auto-repeat is ignored, so a key held
            // down counts once.
            if (t == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
                cmd_Close->click();
                return true;
            }
            if (t == QEvent::KeyRelease && Form_KeyUp(key->key()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void form_Report::closeEvent(QCloseEvent* event)
{
    // Unloading runs once even if the window is closed again before its deletion. At the end of
    // the program it is skipped, because Form_Unload would clear the mark that reopens the report
    // at the next start.
    if (!unloaded_ && !programEnding_) {
        unloaded_ = true;
        Form_Unload();
    }
    event->accept();
}

void form_Report::Form_Unload()
{
    ErrorTrap::run(kFile, "Form_Unload", [this] {
        // A minimised window has no place worth keeping.
        if (!isMinimized()) {
            // Stored in twips, as the layout constants are: a width of 570 pixels is kept as 8550
            // and comes back as 570 when ReportCommands reads it.
            sc::saveSettingNumber(m_, QStringLiteral("ReportLeft"), double(x() * kTwipsPerPixel));
            sc::saveSettingNumber(m_, QStringLiteral("ReportTop"), double(y() * kTwipsPerPixel));
            sc::saveSettingNumber(m_, QStringLiteral("ReportHeight"), double(height() * kTwipsPerPixel));
            sc::saveSettingNumber(m_, QStringLiteral("ReportWidth"), double(width() * kTwipsPerPixel));
        }
        sc::saveSetting(m_, QStringLiteral("StartUpShowReport"), QStringLiteral("0"));
    });
    // Sent outside the trap, so the menu mark is cleared even when a setting could not be saved.
    emit unloaded();
}

// ----------------------------------------------------------------- filling

QString form_Report::chosenReportFolder() const
{
    return m_.AppDir + QStringLiteral("Reports/") + cmb_Reports->currentText() + '/';
}

void form_Report::fillContextFromMain()
{
    ctx_.reportName = cmb_Reports->currentText();
    // Emptied first, since a page without a list or a current row sets no keys and would otherwise
    // keep those of the previous fill.
    ctx_.currentKey.clear();
    ctx_.selectedKeys.clear();
    if (!main_) {
        // Without a main window there is no page, which -1 stands for, and the counts go back to
        // their defaults.
        ctx_.mainPage = -1;
        ctx_.counts = {};
        return;
    }
    form_Main& f = *main_;
    ctx_.mainPage = f.currentPage();
    if (ListView* list = f.pageList(ctx_.mainPage)) {
        const qsizetype row = list->currentRow();
        if (row >= 0)
            ctx_.currentKey = list->key(row);
        // The selection is passed on just for the three media pages; on the other pages the report
        // has at most the current row's key.
        if (ctx_.mainPage >= form_Main::PageTape && ctx_.mainPage <= form_Main::PageLD)
            ctx_.selectedKeys = list->selectedKeys();
    }
    ctx_.counts.all = f.lst_All->count();
    ctx_.counts.tape = f.lst_Tape->count();
    ctx_.counts.dvd = f.lst_DVD->count();
    ctx_.counts.ld = f.lst_LD->count();
    ctx_.counts.rent = f.lst_Rent->count();
}

bool form_Report::RefreshReport(bool batch, const QString& folder, const QString& file)
{
    // The main window is read anew for each fill, batch pages included, so a fill follows the page
    // and row that are current at that moment.
    fillContextFromMain();
    return sc::RefreshReport(m_, ctx_, batch, folder, file);
}

// ----------------------------------------------------------------- toolbar

void form_Report::tlb_Report_ButtonClick(const QString& key)
{
    // Each command goes on past a failing step.
    ErrorTrap::run(
        kFile, "tlb_Report_ButtonClick",
        [&] {
            if (key == QLatin1String("Refresh"))
                refreshCommand();
            else if (key == QLatin1String("Save"))
                saveCommand();
            else if (key == QLatin1String("Batch"))
                batchCommand();
            else if (key == QLatin1String("Print"))
                printCommand();
        },
        true);
}

void form_Report::refreshCommand()
{
    if (cmb_Reports->count() == 0) {
        brw_Report->navigate(m_.AppDir + QStringLiteral("Reports/RepError02.html"));
        return;
    }
    RefreshReport(false);
    // The report is remembered here, on the Refresh button. A refill through ReportCommands calls
    // RefreshReport directly and leaves this setting alone.
    sc::saveSetting(m_, QStringLiteral("ReportLastUsed"), cmb_Reports->currentText());
}

void form_Report::saveCommand()
{
    QString target;
    // Where the last report went, else the person's documents.
    QString start = m_.ReportSaveFolder;
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Runs until there is a name to write to. A new name or Yes leaves the loop, No opens the file
    // dialog again, and Cancel in either dialog ends the command with nothing written.
    for (;;) {
        const sc::FileDialogResult r =
            sc::BrowseSave(m_, this, {QStringLiteral("HTML Document"), QStringLiteral("*.html")},
                           QStringLiteral("Save Report as HTML Document"), start);
        if (r.Cancelled || r.Files.isEmpty())
            return;
        // The ending is added before the check for an existing file, so the question concerns the
        // name that will really be written.
        target = sc::reports::WithHtmlExtension(r.Folder + r.Files.first());
        if (!QFileInfo::exists(target))
            break;
        const Dialogs::Answer a =
            Dialogs::message(this, QStringLiteral("The entered Fileame already exists.\n\nOverwrite existing File?"),
                             Dialogs::Icon::Question, Dialogs::Buttons::YesNoCancel);
        if (a == Dialogs::Answer::Yes)
            break;
        if (a != Dialogs::Answer::No)
            return;
    }

    platform::BusyCursor busy;
    const QString targetFolder = QFileInfo(target).absolutePath();
    m_.ReportSaveFolder = targetFolder;
    // The folder comes from ctx_, as the page text does, and not from the report list, where
    // another report may have been picked since the page was filled.
    sc::reports::CopySupportFiles(ctx_.reportFolder, targetFolder);

    // The page names its pictures by file URL, escaped as every inserted
    // value is; the saved page names them by bare file name next to it.
    const QString pictureFolder = sc::pictureFolderPrefix(m_);
    if (!ctx_.pictures.isEmpty()) {
        // Just plain file names are joined to the picture folder; an entry carrying a path is
        // passed over.
        for (const QString& picture : std::as_const(ctx_.pictures))
            if (sc::reports::isBareFileName(picture))
                sc::reports::CopyReplacing(pictureFolder + picture, targetFolder);
        // With the folder part cut out, each picture address shrinks to its file name. The text in
        // ctx_ is changed itself, so it keeps the short names until the page is filled again.
        ctx_.temp.remove(sc::reports::htmlEscape(sc::reports::pictureUrl(pictureFolder)));
    } else if (!ctx_.picturePath.isEmpty()) {
        const QFileInfo picture(ctx_.picturePath);
        ctx_.temp.replace(sc::reports::htmlEscape(sc::reports::pictureUrl(ctx_.picturePath)),
                          sc::reports::htmlEscape(sc::reports::pictureUrlName(picture.fileName())));
        // The address was already shortened above, whether or not the picture exists; a missing
        // one is just not copied.
        if (picture.isFile())
            sc::reports::CopyReplacing(ctx_.picturePath, targetFolder);
    }

    QString why;
    // The page is written last, once its support files and pictures have been dealt with, and the
    // reason for a failure is shown to the user.
    if (!platform::writeFileAtomic(target, sc::reports::encodePage(ctx_.temp), &why))
        Dialogs::message(this, QStringLiteral("The Report could not be saved.\n\n") + why, Dialogs::Icon::Warning);
}

void form_Report::batchCommand()
{
    // The -1 for a missing main window fails the range check below, which is what allows main_ to
    // be dereferenced further down.
    const int page = main_ ? main_->currentPage() : -1;
    if (page < form_Main::PageTape || page > form_Main::PageLD) {
        Dialogs::message(this,
                         QStringLiteral("You have to select either the Tape, DVD or LaserDisc Format Tab in the "
                                        "Main Window to use the Batch Save Feature."),
                         Dialogs::Icon::Information);
        return;
    }
    // The batch fills the chosen report, so its template decides.
    static const char* const kMedium[] = {"", "T", "D", "L"};
    // The page number serves as the index, so the media pages must keep the numbers 1 to 3 in the
    // order tape, DVD, LaserDisc.
    const QString medium = QLatin1String(kMedium[page]);
    const QString reportFolder = chosenReportFolder();
    const QString templ = platform::findFileNoCase(
        reportFolder, QStringLiteral("Rep") + sc::reports::mediumName(medium) + QStringLiteral(".html"));
    if (sc::reports::isMultiTemplate(readText(templ))) {
        Dialogs::message(this, QStringLiteral("You can not use the Batch Save Feature with a Mulit-Report."),
                         Dialogs::Icon::Information);
        return;
    }
    // Asked after the checks, so a refused batch never bothers the user with a folder. An empty
    // answer ends the command before anything is copied.
    const QString folder = sc::BrowseFolder(this, QStringLiteral("Select Batch Save Folder"));
    if (folder.isEmpty())
        return;

    sc::reports::CopySupportFiles(reportFolder, folder);
    form_Main& f = *main_;
    sc::SelectedTitles(m_, f);
    ListView* list = f.pageList(page);
    const qsizetype rows = list ? list->count() : 0;
    // The progress bar takes int, so larger row counts are capped.
    prg_Multi->setRange(0, int(std::min<qsizetype>(rows, INT_MAX)));
    prg_Multi->setValue(0);
    prg_Multi->show();
    prg_Multi->raise();
    // A copy: a fill may run the main window's selection again.
    const std::vector<QString> keys = m_.SelectedKeys;
    // Keys are read from index 1, in step with the rows: three rows use keys[1] to keys[3], and
    // keys[0] is not touched. The size check covers a key list shorter than the page, and empty or
    // "0" entries are skipped.
    for (qsizetype i = 1; i <= rows && size_t(i) < keys.size(); ++i) {
        const QString& key = keys[size_t(i)];
        if (key != QLatin1String("0") && !key.isEmpty()) {
            QString letter;
            long long id = 0;
            if (sc::SplitKey(key, &letter, &id)) {
                // The module's current title moves along with the loop and is not put back
                // afterwards.
                m_.CurrentID = id;
                m_.CurrentMedium = letter;
                BatchSave(QString::number(id), letter, folder);
            }
        }
        prg_Multi->setValue(int(std::min<qsizetype>(i, INT_MAX)));
    }
    prg_Multi->hide();
}

void form_Report::BatchSave(const QString& id, const QString& medium, const QString& folder)
{
    // Each title has a trap of its own, so an error in one does not stop the titles after it.
    ErrorTrap::run(kFile, "BatchSave", [&] {
        dao::Recordset* rs = recordsetOf(m_, medium);
        bool ok = false;
        const long long n = id.toLongLong(&ok);
        // A title that is not there writes no page (and no other title's).
        if (!rs || !ok || !rs->findKey(n))
            return;
        // The fields belong to the record that findKey has just moved to, so they are read before
        // the fill, which may use the same recordset.
        const QString title = rs->field(QStringLiteral("Title"));
        const QString picture = rs->field(QStringLiteral("Picture"));
        if (sc::reports::isBareFileName(picture)) {
            const QString source = sc::pictureFolderPrefix(m_) + picture;
            if (QFileInfo(source).isFile())
                sc::reports::CopyReplacing(source, folder);
        }
        // The name is looked for just before its page is written, so pages of the same batch count
        // as taken: two titles "Alien" become "Alien.html" and "Alien 01.html".
        const QString name = sc::reports::FreeBatchName(folder, sc::reports::BatchFileName(title));
        RefreshReport(true, folder, name + QStringLiteral(".html"));
    });
}

void form_Report::printCommand()
{
    QPrinter printer(QPrinter::HighResolution);
    // Margins a printer can print, as the dialog proposes them.
    printer.setPageLayout(platform::Browser::defaultPageLayout());
    // Stays false when dialogs are scripted and no prompt is set, so such a run prints nothing
    // instead of waiting for an answer.
    bool go = false;
    if (printPrompt())
        go = printPrompt()(printer, this);
    else if (!Dialogs::scripted()) {
        QPrintDialog dlg(&printer, this);
        go = dlg.exec() == QDialog::Accepted;
    }
    if (!go)
        return;
    // A page still loading would be printed incomplete.
    brw_Report->waitForLoad();
    // Printing into a PDF file: the engine writes it, the text stays text.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        if (!brw_Report->printToPdfSync(printer.outputFileName(), printer.pageLayout()))
            Dialogs::message(this, QStringLiteral("The Report could not be printed to '%1'.").arg(printer.outputFileName()),
                             Dialogs::Icon::Warning);
        return;
    }
    brw_Report->printSync(&printer);
}

// ------------------------------------------------------- main window side

namespace {

// The main window's Report command with its check mark, and the report
// refresh on row clicks. Lives as long as the main window.
class ReportCommands : public QObject {
public:
    // Being a child of the main window, the object is deleted with it and needs no other owner.
    ReportCommands(sc::Module& m, form_Main& f) : QObject(&f), m_(m), f_(f)
    {
        f.installEventFilter(this);
        // Refills on a left click on a real row, provided the report is visible and the setting
        // asks for it. A click beside the rows comes with a negative row and is ignored.
        const auto click = [this](qsizetype row, Qt::MouseButton button) {
            if (row >= 0 && button == Qt::LeftButton && shown()
                && sc::settingBool(m_, QStringLiteral("OneClickReportRefresh")))
                refill();
        };
        for (ListView* list : {f.lst_All, f.lst_Tape, f.lst_DVD, f.lst_LD, f.lst_Rent, f.lst_Search})
            if (list)
                connect(list, &ListView::itemClick, this, click);
        // The double click on lst_Rent and lst_Search is the main window's:
        // it clears the mark and runs the command while the report is shown.
    }

    // mnu_FeaturesReport_Click
    void toggle()
    {
        ErrorTrap::run("form_Main", "mnu_FeaturesReport_Click", [this] {
            if (mark()) {
                // Closing sends unloaded(), whose handler already clears the mark and report_. The
                // lines after it cover the case where the mark was set without a window.
                if (report_)
                    report_->close();
                setMark(false);
                sc::saveSetting(m_, QStringLiteral("StartUpShowReport"), QStringLiteral("0"));
                return;
            }
            setMark(true);
            sc::saveSetting(m_, QStringLiteral("StartUpShowReport"), QStringLiteral("1"));
            if (!shown()) {
                if (!report_) {
                    report_ = new form_Report(m_, &f_, &f_);
                    // A closed window is gone for the command, even before
                    // its deferred deletion.
                    connect(report_, &form_Report::unloaded, this, [this] {
                        setMark(false);
                        report_ = nullptr;
                    });
                }
                const auto twips = [this](const char* key) {
                    return px(sc::settingDouble(m_, QLatin1String(key)));
                };
                // Size and place are set and fitted to the screen before the window is shown, so
                // it does not jump. Values too small are held at the window's minimum size.
                report_->resize(twips("ReportWidth"), twips("ReportHeight"));
                report_->move(twips("ReportLeft"), twips("ReportTop"));
                platform::fitOnScreen(report_);
                report_->show();
            }
            // Reached for a new window as well as for one already open, which is what refill
            // relies on.
            if (report_->cmb_Reports->count() > 0)
                report_->RefreshReport(false);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The end of the program: the report stays marked to reopen.
        if (watched == &f_ && event->type() == QEvent::Close && report_)
            report_->setProgramEnding(true);
        return QObject::eventFilter(watched, event);
    }

private:
    bool shown() const { return report_ && report_->isVisible(); }

    void refill()
    {
        // With the mark cleared, toggle takes its switching-on branch. The window is already
        // shown, so nothing is created or moved; the mark is set again and the page is filled.
        setMark(false);
        toggle();
    }

    // The check mark of Features > Report is the toggle's state; without
    // that menu item the command keeps its own.
    bool mark() const
    {
        if (auto* item = f_.findChild<QAction*>(QStringLiteral("mnu_FeaturesReport")); item && item->isCheckable())
            return item->isChecked();
        return mark_;
    }

    void setMark(bool on)
    {
        // Kept even when the menu item exists, so that mark() has an answer without one.
        mark_ = on;
        if (auto* item = f_.findChild<QAction*>(QStringLiteral("mnu_FeaturesReport"))) {
            // Must come before setChecked, which does nothing on an action that is not checkable.
            item->setCheckable(true);
            item->setChecked(on);
        }
    }

    sc::Module& m_;
    form_Main& f_;
    // Turns null by itself if the window is deleted without unloaded(), for instance together with
    // its parent.
    QPointer<form_Report> report_;
    bool mark_ = false;
};

} // namespace

void InstallReportCommands(sc::Module& m, form_Main& f)
{
    auto* commands = new ReportCommands(m, f);
    // The bare pointer can be captured because the main window owns both the command and the
    // object behind it.
    f.setCommand(QStringLiteral("Report"), [commands] { commands->toggle(); });
}
