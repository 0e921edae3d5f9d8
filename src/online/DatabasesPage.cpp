/*
 * Downloads two reference databases into folders the user picks, skipping those whose stored
 * release date is still current. One click reads a web page with both release dates, compares them
 * with the dates in the settings, asks whether current databases should be fetched anyway, and
 * then handles the two in turn. A Download record for each database carries its widgets, page date
 * and up-to-date state from step to step. A fetched file is checked under a temporary name before
 * it takes its final place, and its date is stored last, so a failed attempt remains due.
 */
#include "online/DatabasesPage.h"

#include "online/ReferenceDatabases.h"
#include "online/form_Download.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "store/Common.h"
#include "store/Module.h"
#include "store/Schema.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryFile>
#include <QToolBar>
#include <QVBoxLayout>
#include <optional>

using platform::Dialogs;

namespace online {

namespace {

// A database file is far larger than a page.
constexpr qint64 kMaxDatabaseBytes = 512LL * 1024 * 1024;

} // namespace

// buildFrame fills the widget members through its reference parameters, so both frames must exist
// before the connections below use them.
DatabasesPage::DatabasesPage(form_Download& dialog, QWidget* parent) : QWidget(parent), dlg_(dialog)
{
    setObjectName(QStringLiteral("DatabasesPage"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(buildFrame(QStringLiteral("Download our Upcoming DVD Releases Database"),
                            QStringLiteral("This Database contains Street Date Changes, Feature Additions and New "
                                           "Announcements of US Region 1 DVDs."),
                            chk_DatabasesUR, txt_DatabasesUR, tlb_DatabasesUR, img_DownloadCheck[0], 0));
    v->addWidget(buildFrame(QStringLiteral("Download our All DVD Releases Database"),
                            QStringLiteral("This Database contains all movies ever released on US Region 1 DVD and "
                                           "literally all their Features."),
                            chk_DatabasesAR, txt_DatabasesAR, tlb_DatabasesAR, img_DownloadCheck[1], 1));
    auto* row = new QHBoxLayout;
    row->addStretch();
    cmd_DatabasesDownload = new QPushButton(QStringLiteral("Download"), this);
    cmd_DatabasesDownload->setObjectName(QStringLiteral("cmd_DatabasesDownload"));
    cmd_DatabasesDownload->setAutoDefault(false);
    row->addWidget(cmd_DatabasesDownload);
    v->addLayout(row);
    v->addStretch();
    connect(cmd_DatabasesDownload, &QPushButton::clicked, this, [this] { cmd_DatabasesDownload_Click(); });
    // buildFrame puts a single action, Browse, on each toolbar, so the first action is the right
    // one.
    connect(tlb_DatabasesUR->actions().first(), &QAction::triggered, this, [this] { tlb_DatabasesUR_ButtonClick(); });
    connect(tlb_DatabasesAR->actions().first(), &QAction::triggered, this, [this] { tlb_DatabasesAR_ButtonClick(); });
}

// Builds the group for one database and hands its widgets back through the references. The index
// selects the object names, 0 for "UR" and anything else for "AR", and has to match the
// img_DownloadCheck slot passed with it.
QWidget* DatabasesPage::buildFrame(const QString& caption, const QString& text, QCheckBox*& chk, QLineEdit*& folder,
                                   QToolBar*& browse, QLabel*& check, int index)
{
    const QString suffix = index == 0 ? QStringLiteral("UR") : QStringLiteral("AR");
    auto* frame = new QGroupBox(this);
    auto* v = new QVBoxLayout(frame);
    auto* head = new QHBoxLayout;
    chk = new QCheckBox(caption, frame);
    chk->setObjectName(QStringLiteral("chk_Databases") + suffix);
    QFont bold = chk->font();
    bold.setBold(true);
    chk->setFont(bold);
    chk->setChecked(true);
    head->addWidget(chk, 1);
    check = new QLabel(frame);
    check->setObjectName(QStringLiteral("img_DownloadCheck(%1)").arg(index));
    check->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
    check->setToolTip(QStringLiteral("Up to date"));
    // Hidden at first: whether a database is up to date is known after the release page has been
    // read.
    check->hide();
    head->addWidget(check);
    v->addLayout(head);
    auto* note = new QLabel(text, frame);
    note->setWordWrap(true);
    v->addWidget(note);
    v->addWidget(new QLabel(QStringLiteral("Download to this Folder:"), frame));
    auto* row = new QHBoxLayout;
    folder = new QLineEdit(frame);
    folder->setObjectName(QStringLiteral("txt_Databases") + suffix);
    // The path cannot be typed; the Browse action puts it in.
    folder->setReadOnly(true);
    row->addWidget(folder, 1);
    browse = new QToolBar(frame);
    browse->setObjectName(QStringLiteral("tlb_Databases") + suffix);
    browse->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* b = browse->addAction(QStringLiteral("Browse"));
    b->setObjectName(QStringLiteral("Browse"));
    b->setData(QStringLiteral("Browse"));
    b->setToolTip(QStringLiteral("Browse for Folder"));
    row->addWidget(browse);
    v->addLayout(row);
    return frame;
}

void DatabasesPage::browse(QLineEdit* folder)
{
    const QString chosen = sc::BrowseFolder(&dlg_, QStringLiteral("Choose a Folder"));
    // A cancelled folder dialog gives an empty string, and the folder chosen before is kept.
    if (!chosen.isEmpty())
        folder->setText(chosen);
}

void DatabasesPage::tlb_DatabasesUR_ButtonClick() { browse(txt_DatabasesUR); }
void DatabasesPage::tlb_DatabasesAR_ButtonClick() { browse(txt_DatabasesAR); }

// The release page is read once for both databases, and without it neither is downloaded. The
// question about current databases comes before the first download, so the user is asked once and
// not in the middle of the run.
void DatabasesPage::cmd_DatabasesDownload_Click()
{
    dlg_.runPageCommand("cmd_DatabasesDownload_Click", [this] {
        cmd_DatabasesDownload->setEnabled(false);
        // Enables the button again on each way out, also after a failed page fetch or an
        // exception.
        struct Enable {
            QPushButton* b;
            ~Enable() { b->setEnabled(true); }
        } enableAgain{cmd_DatabasesDownload};

        const platform::SettingsStore& s = dlg_.module().Settings;
        // The last member starts out empty and is filled from the page below. Both records live
        // until the end of this command and are changed in place by offer and download.
        Download ur{&Upcoming(), chk_DatabasesUR, txt_DatabasesUR, img_DownloadCheck[0], {}};
        Download ar{&AllReleases(), chk_DatabasesAR, txt_DatabasesAR, img_DownloadCheck[1], {}};

        QString page;
        {
            // The block ends the hourglass before offer shows its question; download starts one of
            // its own.
            platform::BusyCursor busy;
            dlg_.setStatus(QStringLiteral("Checking for new Databases..."));
            const platform::Http::Result r = dlg_.Inet1.fetchText(ReleasePageUrl(dlg_.hosts()), &page);
            if (dlg_.closing())
                return;
            dlg_.setStatus(QString());
            if (!r.ok()) {
                Dialogs::message(&dlg_,
                                 QStringLiteral("The release dates of our DVD Databases could not be read from our "
                                                "Website.\n\n") + r.message,
                                 Dialogs::Icon::Warning);
                return;
            }
        }
        for (Download* d : {&ur, &ar}) {
            // Each database has its own marker text, after which its date is looked for in the
            // shared page. If no readable date follows, checkable is false, which also rules out
            // upToDate, and download reports it.
            d->pageDate = ReleaseDateAfter(page, QLatin1String(d->db->marker));
            d->checkable = IsReleaseDate(d->pageDate);
            const QString stored = s.get(QLatin1String(d->db->dateSetting));
            // A stored date that cannot be read counts as no download yet.
            d->upToDate = d->checkable && IsReleaseDate(stored) && !Frueher(stored, d->pageDate);
            d->check->setVisible(d->upToDate);
        }
        offer(ur, ar);
        download(ur);
        // The first download may have ended because the dialog was closed; then the second must
        // not start.
        if (!dlg_.closing())
            download(ar);
    });
}

// Yes clears upToDate, which makes download fetch a current database as if it were outdated. No
// leaves the flag set, and download skips it. A database that is not current is unaffected by the
// answer: with the Upcoming one current and the other outdated, No still downloads the other. If
// neither is current, no question is asked.
void DatabasesPage::offer(Download& ur, Download& ar)
{
    QString text;
    if (ur.upToDate && ar.upToDate)
        text = QStringLiteral("Both, the Upcoming DVD Database and the All DVD Database are up to date. No need for "
                              "Downloading.\n\nWould you like to Download them anyway?");
    else if (ur.upToDate)
        text = QStringLiteral("The Upcoming DVD Database is up to date. No need for Downloading.\n\nWould you like to "
                              "Download it anyway?");
    else if (ar.upToDate)
        text = QStringLiteral("The All DVD Database is up to date. No need for Downloading.\n\nWould you like to "
                              "Download it anyway?");
    else
        return;
    if (Dialogs::message(&dlg_, text, Dialogs::Icon::Question, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    for (Download* d : {&ur, &ar}) {
        if (d->upToDate) {
            d->upToDate = false;
            // The tick comes back when the repeated download has succeeded.
            d->check->hide();
        }
    }
}

// Handles one database from the fetch to the stored date. Each way out before the end leaves the
// stored date as it was, so the next click finds the database in the same state.
void DatabasesPage::download(Download& d)
{
    if (!d.chk->isChecked())
        return;
    const QString name = QLatin1String(d.db->name);
    if (!d.checkable) {
        // Without a date nothing says whether a download is due, and no
        // date could be stored for it.
        Dialogs::message(&dlg_,
                         QStringLiteral("The release date of our %1 could not be read from our Website, so it was "
                                        "not downloaded.")
                             .arg(name),
                         Dialogs::Icon::Warning);
        return;
    }
    const QString folder = d.folder->text();
    // The missing folder is mentioned just when a download is due; for a current database that the
    // user declined, it does not matter.
    if (folder.isEmpty()) {
        if (!d.upToDate)
            Dialogs::message(&dlg_, QStringLiteral("You did not enter a Download Location Folder."),
                             Dialogs::Icon::Warning);
        dlg_.setStatus(QString());
        return;
    }
    if (d.upToDate)
        return;

    // Held in an optional so that fail can end the hourglass before its message appears, while a
    // plain return ends it too.
    std::optional<platform::BusyCursor> busy(std::in_place);
    dlg_.setStatus(QLatin1String(d.db->status));
    // The larger limit is meant for this one fetch. It is reset before the result is looked at,
    // since the dialog's other fetches use the same Inet1.
    const qint64 pageCap = dlg_.Inet1.maxBytes();
    dlg_.Inet1.setMaxBytes(kMaxDatabaseBytes);
    const platform::Http::Result r = dlg_.Inet1.fetchBytes(ReferenceDatabaseUrl(dlg_.hosts(), *d.db));
    dlg_.Inet1.setMaxBytes(pageCap);
    if (dlg_.closing())
        return;
    // Every failure after the fetch goes through here: hourglass off, status cleared, then the
    // reason. The part file needs no clean-up here, as QTemporaryFile deletes it when the function
    // returns.
    auto fail = [&](const QString& why) {
        busy.reset();
        dlg_.setStatus(QString());
        Dialogs::message(&dlg_, why, Dialogs::Icon::Warning);
    };
    if (!r.ok())
        return fail(QStringLiteral("Our %1 could not be downloaded.\n\n").arg(name) + r.message);

    // Written beside its place first and checked there, so a damaged or
    // foreign file never replaces the copy the user has.
    const QString dir = platform::withSlash(folder);
    // The file is made in the target folder itself, so putting it in place needs no copy from
    // another drive. Qt replaces XXXXXX with characters that make the name unique, so a file
    // already there is not overwritten.
    QTemporaryFile part(dir + QStringLiteral(".") + QLatin1String(d.db->local) + QStringLiteral(".XXXXXX"));
    // A full disk can show as a short write or, because of buffering, not before the flush, so
    // both are tested.
    if (!part.open() || part.write(r.body) != r.body.size() || !part.flush())
        return fail(QStringLiteral("Our %1 could not be written to the folder \"%2\".\n\n%3")
                        .arg(name, folder, part.errorString()));
    // Closed so that the check and the installation can open the file by name; closing a
    // QTemporaryFile does not delete it.
    part.close();
    const QString problem = CheckReferenceDatabase(part.fileName(), sc::schema::collectionConnect(dlg_.module().Settings));
    if (!problem.isEmpty())
        return fail(QStringLiteral("The downloaded %1 was not accepted: %2\n\nYour copy was left as it was.")
                        .arg(name, problem));
    // The final name is fixed by the database's local name, so a later download replaces the
    // earlier copy in the same folder.
    const QString target = dir + QLatin1String(d.db->local);
    const QString moved = InstallReferenceDatabase(part.fileName(), target);
    if (!moved.isEmpty())
        return fail(QStringLiteral("Our %1 could not be put in place of \"%2\".\n\n%3").arg(name, target, moved));
    // The file has been put in place, so part must no longer delete anything when it is destroyed.
    // Before this point the automatic removal is wanted, as it clears away rejected files.
    part.setAutoRemove(false);

    // Stored after the installation has succeeded; earlier, a failed download would count as up to
    // date next time. It is the date from the page, not today's, because the next check compares
    // it with the page again.
    dlg_.module().Settings.save(QLatin1String(d.db->dateSetting), d.pageDate);
    busy.reset();
    dlg_.setStatus(QString());
    d.check->show();
}

} // namespace online
