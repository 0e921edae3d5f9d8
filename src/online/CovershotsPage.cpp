/*
 * Fills a list of cover shots from an index, copies the checked pictures into the picture folder
 * and writes their file names into the DVD records they are paired with. The order of use is
 * Refresh, then Download or pairing, then Save; refreshed_ keeps the later buttons disabled until
 * a Refresh has been started. The rows themselves hold the working state: the key carries the
 * picture's address plus the ID of a paired DVD, the second column the DVD title, and the check
 * box, bold font and grey flag decide what the commands take. The four push-button commands go
 * through runCommand, which locks the controls while one is running. IndexVersion is set by
 * Refresh and used again when pictures are copied from the disc.
 */
#include "online/CovershotsPage.h"

#include "online/Covershots.h"
#include "core/AtomicFile.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/SettingsStore.h"
#include "core/Win1252.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/Picture.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

using platform::Dialogs;

namespace online {

namespace {

// Grey is kept as a flag in the item's data, so isGrey does not have to compare colours.
constexpr int GreyRole = Qt::UserRole + 2;
const QColor kGrey(128, 128, 128);

// AppDir is joined without a separator, so it has to end in a slash already.
QString indexFile(const sc::Module& m) { return m.AppDir + QStringLiteral("covershots.csl"); }

QString cdNotFoundText(const QString& drive)
{
    return QStringLiteral("The Scenecase CD-ROM could not be found in your CD-ROM Drive.\n\nPlease insert the "
                          "Scenecase CD-ROM into Drive ") +
           drive + QLatin1Char('.');
}

// Failures that concern the connection, not the one picture: the pictures
// after it would only fail the same way.
bool stopsTheRun(platform::Http::Error e)
{
    using E = platform::Http::Error;
    // An error not listed here counts against the one picture, and the download loop goes on with
    // the next.
    return e == E::Refused || e == E::HostNotFound || e == E::TimedOut || e == E::Cancelled || e == E::Network;
}

// A message shown with the normal pointer, whatever the command's hourglass.
Dialogs::Answer tell(QWidget* owner, const QString& text, Dialogs::Icon icon,
                     Dialogs::Buttons buttons = Dialogs::Buttons::Ok)
{
    // Override cursors form a stack: the arrow goes on top of the hourglass, and the restore below
    // takes off just the arrow, so the hourglass is back while the command goes on.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const Dialogs::Answer a = Dialogs::message(owner, text, icon, buttons);
    QGuiApplication::restoreOverrideCursor();
    return a;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QLatin1String(caption), parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog an auto-default button can be triggered by the Enter key; these commands should
    // start by a deliberate click.
    b->setAutoDefault(false);
    return b;
}

} // namespace

CovershotsPage::CovershotsPage(form_Download& dialog, QWidget* parent) : QWidget(parent), dlg_(dialog)
{
    setObjectName(QStringLiteral("CovershotsPage"));
    auto* v = new QVBoxLayout(this);

    lst_Covershots = new QTreeWidget(this);
    lst_Covershots->setObjectName(QStringLiteral("lst_Covershots"));
    lst_Covershots->setColumnCount(2);
    lst_Covershots->setHeaderLabels({QStringLiteral("Covershot Title"), QStringLiteral("Assign to...")});
    lst_Covershots->setRootIsDecorated(false);
    // All rows are single lines of text, so the view may measure one row and use its height for
    // the rest of a long list.
    lst_Covershots->setUniformRowHeights(true);
    lst_Covershots->setSelectionMode(QAbstractItemView::SingleSelection);
    lst_Covershots->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lst_Covershots->header()->setSectionsClickable(true);
    lst_Covershots->header()->setSortIndicatorShown(false);
    lst_Covershots->header()->resizeSection(0, 260);
    // The mouse events of an item view arrive at its viewport, so a filter on the tree widget
    // itself would not see the right click.
    lst_Covershots->viewport()->installEventFilter(this);
    v->addWidget(lst_Covershots, 1);
    connect(lst_Covershots, &QTreeWidget::itemDoubleClicked, this, [this] { lst_Covershots_DblClick(); });
    connect(lst_Covershots->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { lst_Covershots_ColumnClick(c); });

    auto* row = new QHBoxLayout;
    chk_CovershotsOffline = new QCheckBox(QStringLiteral("Get Covershots from your Scenecase CD-ROM"), this);
    chk_CovershotsOffline->setObjectName(QStringLiteral("chk_CovershotsOffline"));
    row->addWidget(chk_CovershotsOffline);
    row->addStretch();
    tlb_CovershotsDelete = new QToolBar(this);
    tlb_CovershotsDelete->setObjectName(QStringLiteral("tlb_CovershotsDelete"));
    tlb_CovershotsDelete->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* del = tlb_CovershotsDelete->addAction(QStringLiteral("Delete"));
    del->setObjectName(QStringLiteral("Delete"));
    del->setData(QStringLiteral("Delete"));
    del->setToolTip(QStringLiteral("Delete selected Assignation"));
    row->addWidget(tlb_CovershotsDelete);
    v->addLayout(row);
    connect(del, &QAction::triggered, this, [this] { tlb_CovershotsDelete_ButtonClick(); });

    auto* buttons = new QHBoxLayout;
    cmd_CovershotsRefresh = button(this, "cmd_CovershotsRefresh", "Refresh List");
    cmd_CovershotsDownload = button(this, "cmd_CovershotsDownload", "Download");
    cmd_CovershotsAssign = button(this, "cmd_CovershotsAssign", "Make Assignations");
    cmd_CovershotsSaveAssign = button(this, "cmd_CovershotsSaveAssign", "Save Assignations");
    for (QPushButton* b : {cmd_CovershotsRefresh, cmd_CovershotsDownload, cmd_CovershotsAssign, cmd_CovershotsSaveAssign})
        buttons->addWidget(b);
    buttons->addStretch();
    v->addLayout(buttons);
    // These three work on the rows of a list. They stay disabled until the first Refresh, after
    // which runCommand sets them by refreshed_.
    for (QPushButton* b : {cmd_CovershotsDownload, cmd_CovershotsAssign, cmd_CovershotsSaveAssign})
        b->setEnabled(false);
    connect(cmd_CovershotsRefresh, &QPushButton::clicked, this, [this] { cmd_CovershotsRefresh_Click(); });
    connect(cmd_CovershotsDownload, &QPushButton::clicked, this, [this] { cmd_CovershotsDownload_Click(); });
    connect(cmd_CovershotsAssign, &QPushButton::clicked, this, [this] { cmd_CovershotsAssign_Click(); });
    connect(cmd_CovershotsSaveAssign, &QPushButton::clicked, this, [this] { cmd_CovershotsSaveAssign_Click(); });

    mnu_PopCovershots = new QMenu(this);
    mnu_PopCovershots->setObjectName(QStringLiteral("mnu_PopCovershots"));
    auto item = [this](const char* name, const char* caption) {
        QAction* a = mnu_PopCovershots->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    mnu_PopCovershotsSelectNew = item("mnu_PopCovershotsSelectNew", "Select New");
    mnu_PopCovershotsSelectAll = item("mnu_PopCovershotsSelectAll", "Select All except already downloaded");
    mnu_PopCovershotsSelectNone = item("mnu_PopCovershotsSelectNone", "Select None");
    connect(mnu_PopCovershotsSelectNew, &QAction::triggered, this, [this] { mnu_PopCovershotsSelectNew_Click(); });
    connect(mnu_PopCovershotsSelectAll, &QAction::triggered, this, [this] { mnu_PopCovershotsSelectAll_Click(); });
    connect(mnu_PopCovershotsSelectNone, &QAction::triggered, this, [this] { mnu_PopCovershotsSelectNone_Click(); });
}

// Opens the selection menu when the right button is released over the list and consumes that
// event. Everything else goes on to the base class, so normal selection still works.
bool CovershotsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lst_Covershots->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            mnu_PopCovershots->popup(me->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returns the rows in their present display order. The tree still owns the items, so the pointers
// are good until Refresh clears the list.
QList<QTreeWidgetItem*> CovershotsPage::items() const
{
    QList<QTreeWidgetItem*> out;
    for (int i = 0; i < lst_Covershots->topLevelItemCount(); ++i)
        out << lst_Covershots->topLevelItem(i);
    return out;
}

bool CovershotsPage::isGrey(const QTreeWidgetItem* item) { return item->data(0, GreyRole).toBool(); }

// Sets flag and colour together so that they cannot disagree. Nothing turns a row back; the mark
// goes when Refresh replaces the rows.
void CovershotsPage::setGrey(QTreeWidgetItem* item)
{
    item->setData(0, GreyRole, true);
    item->setForeground(0, kGrey);
    item->setForeground(1, kGrey);
}

// Runs body inside the dialog's page command with this page's buttons and Delete toolbar disabled,
// so that they cannot start a second command while a fetch or a message is still waiting.
void CovershotsPage::runCommand(const char* proc, const std::function<void()>& body)
{
    const QList<QWidget*> controls{cmd_CovershotsRefresh, cmd_CovershotsDownload, cmd_CovershotsAssign,
                                   cmd_CovershotsSaveAssign, tlb_CovershotsDelete};
    dlg_.runPageCommand(proc, [&] {
        for (QWidget* w : controls)
            w->setEnabled(false);
        // Being a destructor, this also runs when body returns early or throws. The three list
        // commands come back according to refreshed_ and not simply enabled, because body may have
        // been the first Refresh, which sets it.
        struct Enable {
            CovershotsPage* p;
            ~Enable()
            {
                p->cmd_CovershotsRefresh->setEnabled(true);
                p->tlb_CovershotsDelete->setEnabled(true);
                for (QPushButton* b : {p->cmd_CovershotsDownload, p->cmd_CovershotsAssign, p->cmd_CovershotsSaveAssign})
                    b->setEnabled(p->refreshed_);
            }
        } enableAgain{this};
        // Declared after the guard and therefore destroyed before it: the hourglass ends first,
        // then the buttons come back.
        platform::BusyCursor busy;
        body();
    });
}

// ---- Refresh List ----

QString CovershotsPage::findDisc(const std::function<bool(const QString& root)>& test)
{
    // The setting is read once, but the candidate roots are built again on each round, so a disc
    // inserted while the message was open can be found after OK. The message names the first
    // candidate as the drive. The test may store what it found, because the search ends at the
    // first root it accepts.
    const QString configured = dlg_.module().Settings.get(QStringLiteral("CDRomFolder"));
    for (;;) {
        const QStringList roots = CDRootCandidates(configured);
        for (const QString& root : roots)
            if (test(root))
                return root;
        if (tell(&dlg_, cdNotFoundText(roots.value(0)), Dialogs::Icon::Warning, Dialogs::Buttons::OkCancel)
            != Dialogs::Answer::Ok)
            return QString();
    }
}

// Gets an index from the web or the disc, stores it as the local index file and builds the list
// from that file. Both sources thus share readIndex, with IndexVersion telling it which layout to
// expect.
void CovershotsPage::cmd_CovershotsRefresh_Click()
{
    runCommand("cmd_CovershotsRefresh_Click", [this] {
        sc::Module& m = dlg_.module();
        // This deletes the items, so row pointers from an earlier items() call are invalid from
        // here on.
        lst_Covershots->clear();
        // The names are added to those of earlier refreshes and downloads, so a name once seen
        // stays in the set while the page exists.
        downloadedNames_.unite(PictureNamesIn(sc::PictureFolder(m)));
        // Set before the index is fetched, so the other buttons are enabled even after a failed or
        // cancelled Refresh. With an empty list Download merely asks for a choice, and Assign and
        // Save have no rows to go through.
        refreshed_ = true;

        if (!chk_CovershotsOffline->isChecked()) {
            IndexVersion = QLatin1String(kIndex301);
            dlg_.setStatus(QStringLiteral("Downloading List... Please wait..."));
            const auto r = dlg_.Inet1.fetchBytes(QUrl(dlg_.hosts().Maker + QStringLiteral("sc_covershots.phtml")));
            // The dialog may have been closed during the fetch; then neither the index file nor
            // the list is touched any more.
            if (dlg_.closing())
                return;
            // A failed fetch keeps the index read last.
            if (r.ok())
                platform::writeFileAtomic(indexFile(m), r.body);
        } else {
            // Cleared first, so that a cancelled search leaves no version from an earlier Refresh
            // behind.
            IndexVersion.clear();
            CDIndex found;
            // The test keeps its result in found. As findDisc stops at the first hit, found
            // belongs to the returned root when the search succeeds.
            const QString root = findDisc([&found](const QString& r) {
                found = FindCDIndex(r);
                return !found.version.isEmpty();
            });
            if (root.isEmpty())
                return;
            IndexVersion = found.version;
            QFile source(found.path);
            if (source.open(QIODevice::ReadOnly))
                platform::writeFileAtomic(indexFile(m), source.readAll());
        }
        readIndex();
        lst_Covershots->setFocus();
    });
}

// Builds one row per index entry. The text is decoded as Windows-1252, and IndexVersion has to be
// set before the call because the parser depends on it. When there is no index file the list
// simply stays empty.
void CovershotsPage::readIndex()
{
    QFile f(indexFile(dlg_.module()));
    if (!f.open(QIODevice::ReadOnly))
        return;
    dlg_.setStatus(QStringLiteral("Adding Covershots to List..."));
    const auto entries = ReadCovershotIndex(platform::win1252::decode(f.readAll()), IndexVersion);
    // The rows are collected and added in one call, so the view is not updated for each of them,
    // and sorted once at the end.
    QList<QTreeWidgetItem*> add;
    add.reserve(qsizetype(entries.size()));
    for (const CovershotEntry& e : entries) {
        // The noTitle text is more than a caption: saving recognises an unpaired row by it.
        auto* item = new QTreeWidgetItem(QStringList{e.Title, noTitle()});
        form_Download::setItemKey(item, e.Key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // The bold font is also the record of this property: Select New reads it back from the
        // item.
        if (e.Bold) {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
            item->setFont(1, bold);
        }
        // The set comes from the picture folder, so pictures fetched in an earlier session are
        // grey as well.
        if (IsDownloaded(e.Key, downloadedNames_))
            setGrey(item);
        add << item;
    }
    lst_Covershots->addTopLevelItems(add);
    // Uses the sort state that the column clicks change, so the order the user chose survives a
    // Refresh.
    form_Download::applySort(lst_Covershots, sort_);
}

// ---- Download ----

QString CovershotsPage::downloadFromWeb(QTreeWidgetItem* item, bool* stop)
{
    // Returns an empty string on success and otherwise the reason for the failure; *stop is
    // written just when the fetch itself fails. The key of a paired row also carries a DVD ID,
    // which ItemKeyBase takes off to leave the plain address.
    const QString key = ItemKeyBase(form_Download::itemKey(item));
    const QUrl url(key, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QStringLiteral("\"%1\" is not a web address.").arg(key);
    const QString name = CovershotFileName(key);
    const QString target = sc::PicturePathFor(dlg_.module(), name);
    // The name decides where the picture is written, so it is checked before anything is fetched.
    // An empty target means that there is no path to write to.
    if (!IsPlainPictureName(name) || target.isEmpty())
        return QStringLiteral("\"%1\" names no JPEG picture file.").arg(key);
    // Inet1 belongs to the dialog and is used for other fetches too. Its size limit is put back
    // straight after the fetch, so that the returns below cannot leave the picture limit in force.
    const qint64 pageCap = dlg_.Inet1.maxBytes();
    dlg_.Inet1.setMaxBytes(kMaxCovershotBytes);
    const platform::Http::Result r = dlg_.Inet1.fetchBytes(url);
    dlg_.Inet1.setMaxBytes(pageCap);
    if (!r.ok()) {
        *stop = stopsTheRun(r.error);
        return r.message;
    }
    // A server can answer successfully with something else, such as an HTML page, so the content
    // is checked before it gets a picture's name.
    if (!LooksLikeJpeg(r.body))
        return QStringLiteral("What \"%1\" sent is not a JPEG picture.").arg(key);
    // On the first download the picture folder may not exist yet, and a file cannot be created in
    // a missing folder.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QString error;
    if (!platform::writeFileAtomic(target, r.body, &error))
        return error;
    return QString();
}

// The disc counterpart of downloadFromWeb, with the same result: empty on success, otherwise the
// reason. Where the picture lies on the disc depends on IndexVersion, so the version must still be
// the one the listed rows were read with. There is no stop flag, so a picture that fails here does
// not end the run.
QString CovershotsPage::copyFromDisc(QTreeWidgetItem* item, const QString& root)
{
    const QString key = form_Download::itemKey(item);
    const QString source = CovershotCDSource(root, IndexVersion, key);
    const QString target = sc::PicturePathFor(dlg_.module(), CovershotFileName(key));
    if (source.isEmpty() || target.isEmpty())
        return QStringLiteral("The Scenecase CD-ROM holds no picture \"%1\".").arg(ItemKeyBase(key));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QDir().mkpath(QFileInfo(target).absolutePath());
    QString error;
    if (!platform::writeFileAtomic(target, in.readAll(), &error))
        return error;
    return QString();
}

// Takes the checked rows one after another from the web or the disc. A success turns the row grey
// and clears its check, so a second click tries just those that are left.
void CovershotsPage::cmd_CovershotsDownload_Click()
{
    runCommand("cmd_CovershotsDownload_Click", [this] {
        // Grey rows are left out even when checked, which a double-click, Select New or pairing by
        // hand can cause. The choice is fixed here, before the loop begins to change checks and
        // colours.
        QList<QTreeWidgetItem*> chosen;
        for (QTreeWidgetItem* item : items())
            if (item->checkState(0) == Qt::Checked && !isGrey(item))
                chosen << item;
        if (chosen.isEmpty()) {
            tell(&dlg_, QStringLiteral("Please check the Covershots you want to Download."),
                 Dialogs::Icon::Information);
            return;
        }
        QProgressBar* bar = dlg_.prg_Covershots;
        bar->setRange(0, int(chosen.size()));
        bar->setValue(0);
        bar->show();
        // Hides the bar on each way out, including a cancelled disc search and a closing dialog.
        struct Hide {
            QProgressBar* b;
            ~Hide() { b->hide(); }
        } hideAfter{bar};

        QString root;
        const bool fromDisc = chk_CovershotsOffline->isChecked();
        if (fromDisc) {
            // Refresh looks for an index on the disc, but here a test picture is asked for, since
            // it is pictures that will be copied.
            root = findDisc([](const QString& r) { return HasCDTestPicture(r); });
            if (root.isEmpty())
                return;
        }
        QStringList failed;
        for (QTreeWidgetItem* item : chosen) {
            bool stop = false;
            const QString error = fromDisc ? copyFromDisc(item, root) : downloadFromWeb(item, &stop);
            // Tested before the row or the bar is touched, because the dialog may have been closed
            // during the transfer.
            if (dlg_.closing())
                return;
            if (!error.isEmpty()) {
                failed << item->text(0) + QStringLiteral(": ") + error;
                if (stop)
                    break;
                continue;
            }
            // Lower-cased like the other names in the set, so that the next Refresh shows this row
            // grey.
            downloadedNames_.insert(CovershotFileName(form_Download::itemKey(item)).toLower());
            setGrey(item);
            item->setCheckState(0, Qt::Unchecked);
            // The bar moves on successes alone, and the message below counts with its value.
            bar->setValue(bar->value() + 1);
        }
        // The count covers each chosen row without a success, also those never reached. With 12
        // chosen, 4 fetched and a time-out on the fifth, the run stops and the text says 8,
        // followed by the one reason known. At most 10 reasons are listed: 14 failures give 10
        // lines and "... and 4 more."
        if (!failed.isEmpty()) {
            const qsizetype shown = qMin<qsizetype>(failed.size(), 10);
            QString text = QStringLiteral("%1 of the checked Covershots could not be downloaded:\n\n")
                               .arg(chosen.size() - bar->value()) +
                           failed.mid(0, shown).join(QLatin1Char('\n'));
            if (failed.size() > shown)
                text += QStringLiteral("\n... and %1 more.").arg(failed.size() - shown);
            tell(&dlg_, text, Dialogs::Icon::Warning);
        }
    });
}

// ---- pairing ----

void CovershotsPage::cmd_CovershotsAssign_Click()
{
    // Goes through all rows, so a pairing made by hand is replaced by the result of the title
    // search. Nothing reaches the database before Save Assignations.
    runCommand("cmd_CovershotsAssign_Click", [this] {
        dao::Recordset* dvd = dlg_.module().DVDRecordset.get();
        if (!dvd)
            return;
        dlg_.setStatus(QStringLiteral("Searching Database..."));
        for (QTreeWidgetItem* item : items()) {
            // The search compares the whole title. Without a match just the text is reset and the
            // key stays as it is; that is enough, because saving skips a row by its text.
            if (!dvd->findFirstEqual(QStringLiteral("Title"), item->text(0))) {
                item->setText(1, noTitle());
                continue;
            }
            // The fields are read from the record the search has just moved to, so this must come
            // before the next row's search.
            form_Download::setItemKey(item, PairedKey(form_Download::itemKey(item), dvd->field(QStringLiteral("ID")).toLongLong()));
            item->setText(1, dvd->field(QStringLiteral("Title")));
            // A paired picture that is not in the folder yet is checked, ready for Download.
            if (!isGrey(item))
                item->setCheckState(0, Qt::Checked);
        }
    });
}

// Pairs the selected row, or does nothing without one. The ID in the key is what saving uses; the
// title is for display. The check is set on a grey row too, but Download skips that row.
void CovershotsPage::pairWith(long long id, const QString& title)
{
    const QList<QTreeWidgetItem*> selected = lst_Covershots->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* item = selected.first();
    item->setText(1, title);
    form_Download::setItemKey(item, PairedKey(form_Download::itemKey(item), id));
    item->setCheckState(0, Qt::Checked);
}

// Undoes a pairing in the row alone: the ID is taken off the key and the text goes back to
// noTitle. A "Picture" that was saved before stays in the database.
void CovershotsPage::unpair(QTreeWidgetItem* item)
{
    item->setCheckState(0, Qt::Unchecked);
    item->setText(1, noTitle());
    form_Download::setItemKey(item, ItemKeyBase(form_Download::itemKey(item)));
}

void CovershotsPage::tlb_CovershotsDelete_ButtonClick()
{
    const QList<QTreeWidgetItem*> selected = lst_Covershots->selectedItems();
    if (!selected.isEmpty())
        unpair(selected.first());
}

void CovershotsPage::cmd_CovershotsSaveAssign_Click()
{
    runCommand("cmd_CovershotsSaveAssign_Click", [this] {
        sc::Module& m = dlg_.module();
        dao::Recordset* dvd = m.DVDRecordset.get();
        if (!dvd || !m.CollectionDatabase)
            return;
        dlg_.setStatus(QStringLiteral("Saving to Database..."));
        try {
            // All pairings or none: a failure half-way stores nothing.
            dao::Transaction tx(*m.CollectionDatabase);
            // Grey is not asked for, so a picture can be assigned before it is downloaded. If two
            // rows are paired with the same DVD, the later one in display order wins.
            for (QTreeWidgetItem* item : items()) {
                if (item->text(1) == noTitle())
                    continue;
                const QString key = form_Download::itemKey(item);
                const auto id = PairedID(key);
                const QString name = CovershotFileName(key);
                // findKey also moves the recordset to the DVD's record, which the edit below then
                // changes, so it has to come right before it. A row whose DVD no longer exists, or
                // whose name is not a plain file name, is passed over without a message.
                if (!id || !IsPlainFileName(name) || !dvd->findKey(*id))
                    continue;
                dvd->edit();
                dvd->setField(QStringLiteral("Picture"), name);
                dvd->update();
            }
            tx.commit();
        } catch (const platform::Error& e) {
            // By now the transaction has gone out of scope uncommitted, so the message does not
            // hold it open.
            tell(&dlg_, QStringLiteral("The Assignations could not be saved.\n\n") + e.text(), Dialogs::Icon::Warning);
        }
    });
}

// ---- selection and sorting ----

void CovershotsPage::lst_Covershots_DblClick()
{
    // currentItem can be null, for instance when the list is empty.
    QTreeWidgetItem* item = lst_Covershots->currentItem();
    if (!item || lst_Covershots->topLevelItemCount() == 0)
        return;
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Replaces the present choice: rows that are not bold lose their check. A bold row that is grey
// gets one, and Download leaves it out later.
void CovershotsPage::mnu_PopCovershotsSelectNew_Click()
{
    platform::BusyCursor busy;
    for (QTreeWidgetItem* item : items())
        item->setCheckState(0, item->font(0).bold() ? Qt::Checked : Qt::Unchecked);
}

void CovershotsPage::mnu_PopCovershotsSelectAll_Click()
{
    platform::BusyCursor busy;
    for (QTreeWidgetItem* item : items())
        item->setCheckState(0, isGrey(item) ? Qt::Unchecked : Qt::Checked);
}

void CovershotsPage::mnu_PopCovershotsSelectNone_Click()
{
    platform::BusyCursor busy;
    for (QTreeWidgetItem* item : items())
        item->setCheckState(0, Qt::Unchecked);
}

// Changes the same sort_ that readIndex applies to a newly filled list.
void CovershotsPage::lst_Covershots_ColumnClick(int column)
{
    form_Download::columnClick(lst_Covershots, sort_, column);
}

} // namespace online
