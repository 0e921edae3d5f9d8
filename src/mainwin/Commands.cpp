/*
 * Carries out the main window's commands for collections, the picture window and the help entries.
 * The commands that change the collection first settle and check a path, then hand it to
 * SwitchCollection, which opens it and brings lists, pages and selections into line. New and Save
 * As put a finished file under its final name before that switch. Showing a picture goes from the
 * selected row's key to the title record and from there to an image path. The command bodies run
 * inside ErrorTrap::run, so an error thrown in one ends up there.
 */
#include "mainwin/Commands.h"

#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "mainwin/form_Picture.h"
#include "core/AtomicFile.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "platform/WindowPlace.h"
#include "core/dao.h"
#include "store/Common.h"
#include "store/Module.h"
#include "store/OpenDatabase.h"
#include "store/Picture.h"
#include "store/Settings.h"
#include "storewin/form_Properties.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTabWidget>
#include <sqlite3.h>

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;

namespace sc {

namespace {

constexpr const char* kFile = "form_Main";
// A twip is 1/1440 inch, which makes 15 of them one pixel at 96 dots per inch; a stored 3000
// becomes 200 pixels.
constexpr int kTwipsPerPixel = 15;

const QStringList& collectionFilter()
{
    static const QStringList f = {QStringLiteral("Scenecase Database"), QStringLiteral("*.twdb")};
    return f;
}

// Copies an SQLite file page by page through the engine's backup, in one
// read transaction, so the copy is consistent even while another program
// writes to the file, and no more than a few pages are held at a time.
bool copyDatabase(const QString& from, const QString& to, QString* error)
{
    // Both start as null because the closing calls below run on every path, and sqlite3_close
    // accepts null.
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    // Opened without the create flag, so the target must already exist; Save As makes it by
    // opening its AtomicFileWriter first.
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(QFile::encodeName(to).constData(), &dst, SQLITE_OPEN_READWRITE, nullptr);
    QString why;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(src, 5000);
        if (sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main")) {
            do {
                // Copies up to 256 pages a pass. If another connection changes the source between
                // passes, SQLite starts the copy again at a later pass. A busy or locked file is
                // retried after 50 ms, with no limit on the number of tries.
                rc = sqlite3_backup_step(b, 256);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    sqlite3_sleep(50);
            } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            sqlite3_backup_finish(b);
            // SQLITE_DONE only says that the last page was reached. The target's own error code,
            // read after the finish, turns it into SQLITE_OK or the real failure.
            if (rc == SQLITE_DONE)
                rc = sqlite3_errcode(dst);
        } else {
            rc = sqlite3_errcode(dst);
        }
    }
    if (rc != SQLITE_OK) {
        // Takes the message from the target if that connection holds an error, else from the
        // source. The target is still null when the source could not be opened. The text must be
        // fetched before the handles are closed.
        sqlite3* failed = dst && sqlite3_errcode(dst) != SQLITE_OK ? dst : src;
        why = QString::fromUtf8(failed ? sqlite3_errmsg(failed) : sqlite3_errstr(rc));
    }
    // A target that does not close properly makes the copy fail, even if all pages arrived; an
    // earlier error keeps its own message.
    if (sqlite3_close(dst) != SQLITE_OK && rc == SQLITE_OK) {
        rc = SQLITE_ERROR;
        why = QString::fromUtf8(sqlite3_errmsg(dst));
    }
    sqlite3_close(src);
    if (rc != SQLITE_OK && error)
        *error = why;
    return rc == SQLITE_OK;
}

// The reason may be empty, as for a template file without content; the message then has just its
// first line.
void couldNotCreate(form_Main& f, const QString& path, const QString& reason)
{
    QString text = QStringLiteral("The Database '") + path + QStringLiteral("' could not be created.");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    Dialogs::message(&f, text, Dialogs::Icon::Warning);
}

// The chosen file of a save dialog with the collection extension, or "".
QString chosenSaveName(Module& m, form_Main& f, const QString& title)
{
    // The dialog starts in the open collection's folder.
    const FileDialogResult r =
        BrowseSave(m, &f, collectionFilter(), title, QFileInfo(m.CurrentDatabasePath).absolutePath());
    if (r.Cancelled || r.Files.isEmpty())
        return QString();
    // The extension is added before the name is returned, so the callers' checks for an existing
    // or open file see the name that will really be written.
    return WithCollectionExtension(r.Folder + r.Files.first());
}

} // namespace

// "Films.TWDB" stays as it is, "Films" becomes "Films.twdb" and "Films.old" becomes
// "Films.old.twdb". A name shorter than five characters is compared whole.
QString WithCollectionExtension(const QString& name)
{
    if (name.right(5).toLower() == QLatin1String(".twdb"))
        return name;
    return name + QStringLiteral(".twdb");
}

// The path goes into the Module first, since OpenDatabase gets no path of its own here. When
// opening fails, the function returns before any list, menu or selection is touched, and the
// caller decides what happens to the file.
bool SwitchCollection(Module& m, form_Main& f, const QString& path, const SwitchKind& kind)
{
    m.CurrentDatabasePath = path;
    if (OpenDatabase(m, QString()) != OpenResult::Opened)
        return false;
    // The lists are refilled before anything is selected, because the selections below refer to
    // the new collection's rows.
    RefreshTitleLists(m, f);
    if (kind.rebuildSendTos)
        RefreshSendTosMenu(m, f);
    f.lst_Search->clear();
    // Setting the index that is already current makes a QTabWidget send no change signal, so on
    // the All page the click handler is called directly.
    if (f.currentPage() != form_Main::PageAll)
        f.tab_Main->setCurrentIndex(form_Main::PageAll);
    else
        f.tab_Main_Click();
    for (ListView* l : {f.lst_All, f.lst_Tape, f.lst_LD, f.lst_DVD})
        SelectFirstRowAlone(l);
    if (kind.selectRent)
        SelectFirstRowAlone(f.lst_Rent);
    else
        f.lst_Rent->clearRowSelection();
    // Reached only after a successful opening, so a file that failed to open is not recorded by
    // this call.
    if (kind.recordRecent)
        FileHistory(m, m.CurrentDatabasePath);
    // The focused list shows its current row.
    if (auto* focused = qobject_cast<ListView*>(QApplication::focusWidget()))
        focused->ensureVisible(focused->currentRow());
    return true;
}

void NewDatabaseCommand(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "mnu_DatabaseNew_Click", [&] {
        const QString name = chosenSaveName(m, f, QStringLiteral("Create a New Database"));
        if (name.isEmpty())
            return;
        if (QFileInfo::exists(name)) {
            Dialogs::message(&f, QStringLiteral("This Database does already exist. please choose another name."),
                             Dialogs::Icon::Information);
            return;
        }
        // The new file is complete before it gets its name, and the open
        // collection stays open until the new one has opened.
        QFile source(platform::findFileNoCase(m.AppDir, QStringLiteral("data06.kll")));
        if (!source.open(QIODevice::ReadOnly)) {
            couldNotCreate(f, name, source.errorString());
            return;
        }
        // A failed read also yields empty data, so an empty result counts as a failure and no
        // empty collection is written.
        const QByteArray data = source.readAll();
        QString error;
        if (data.isEmpty() || !platform::writeFileAtomic(name, data, &error)) {
            couldNotCreate(f, name, error);
            return;
        }
        // A new file that could not be opened is not left under the name.
        if (!SwitchCollection(m, f, QDir::cleanPath(name), SwitchKind{true, false, true}))
            QFile::remove(name);
    });
}

void OpenDatabaseCommand(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "mnu_DatabaseOpen_Click", [&] {
        const FileDialogResult r = BrowseOpen(m, &f, collectionFilter(), QStringLiteral("Choose a Database"),
                                              QFileInfo(m.CurrentDatabasePath).absolutePath(), false);
        if (r.Cancelled || r.Files.isEmpty())
            return;
        const QString name = r.Folder + r.Files.first();
        // The plain text comparison settles the common case; samePath then catches another
        // spelling of the same file.
        if (name == m.CurrentDatabasePath || platform::samePath(name, m.CurrentDatabasePath))
            return;
        if (GetExtension(name) != QLatin1String("twdb")) {
            if (!name.isEmpty())
                Dialogs::message(&f, QStringLiteral("The chosen File is not a valid Scenecase Database"),
                                 Dialogs::Icon::Warning);
            return;
        }
        // Set only after the dialogs are done, so that they are answered under the normal cursor;
        // it lasts until the end of the block.
        BusyCursor busy;
        SwitchCollection(m, f, name, SwitchKind{});
    });
}

void SaveDatabaseAsCommand(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "mnu_DatabaseSaveAs_Click", [&] {
        const QString name = chosenSaveName(m, f, QStringLiteral("Save Database as..."));
        if (name.isEmpty())
            return;
        // Copying the open file onto itself would destroy it.
        if (platform::samePath(name, m.CurrentDatabasePath)) {
            Dialogs::message(&f, QStringLiteral("This is the Database that is open. please choose another name."),
                             Dialogs::Icon::Information);
            return;
        }
        // The save dialog does not ask, and another collection would be gone.
        if (QFileInfo::exists(name) &&
            Dialogs::message(&f,
                             QStringLiteral("The Database '%1' already exists.\n\nDo you want to replace it?").arg(name),
                             Dialogs::Icon::Question, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
            return;
        // The copy gets the name only when it is whole.
        QString error;
        platform::AtomicFileWriter copy(name);
        // The order matters: open provides the temporary file, copyDatabase fills it and commit
        // gives it the final name. The first step that fails skips the rest and leaves its reason
        // in error.
        if (!copy.open(&error) || !copyDatabase(m.CurrentDatabasePath, copy.temporaryPath(), &error) ||
            !copy.commit(&error)) {
            couldNotCreate(f, name, error);
            return;
        }
        // The copy becomes the open collection, so later changes go into it and no longer into the
        // file it was made from.
        SwitchCollection(m, f, QDir::cleanPath(name), SwitchKind{false, false, true});
    });
}

void RecentFileCommand(Module& m, form_Main& f, const QString& path)
{
    ErrorTrap::run(kFile, "tlb_Main_ButtonMenuClick", [&] {
        if (path.isEmpty() || path == m.CurrentDatabasePath)
            return;
        // A recent entry may point to a file that has since been moved or deleted. Checking here
        // keeps the present collection open in that case.
        if (!QFileInfo(path).isFile()) {
            Dialogs::message(&f, QStringLiteral("Database '") + path + QStringLiteral("' does not exist."),
                             Dialogs::Icon::Warning);
            return;
        }
        if (platform::samePath(path, m.CurrentDatabasePath))
            return;
        BusyCursor busy;
        SwitchCollection(m, f, path, SwitchKind{});
    });
}

void HomeCommand(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "tlb_Main_ButtonMenuClick", [&] {
        const QString home = m.SendTos.homePath().trimmed();
        if (home.isEmpty() || platform::samePath(home, m.CurrentDatabasePath))
            return;
        const QString def = settingText(m, QStringLiteral("DefaultDatabase"));
        // Home also does nothing while the collection named by DefaultDatabase is open, even if
        // the home path is a different file.
        if (!def.isEmpty() && platform::samePath(def, m.CurrentDatabasePath))
            return;
        BusyCursor busy;
        SwitchCollection(m, f, home, SwitchKind{true, true, false});
    });
}

void PropertiesCommand(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "mnu_DatabaseProperties_Click", [&] {
        form_Properties dialog(m, &f);
        dialog.exec();
    });
}

// ------------------------------------------------------------- Show Picture

QString CurrentPicturePath(Module& m, form_Main& f, QString* caption)
{
    // Cleared at once, so a return before the record is found leaves no caption of an earlier
    // title. Once the record is found, the caption is filled even if the path turns out empty.
    if (caption)
        caption->clear();
    ListView* list = f.pageList(f.currentPage());
    if (!list)
        return QString();
    const QList<qsizetype> sel = list->selectedRows();
    if (sel.isEmpty())
        return QString();
    // With several rows selected the current row wins if it is one of them, otherwise the last
    // entry of the selection is used.
    const qsizetype row = sel.contains(list->currentRow()) ? list->currentRow() : sel.last();
    QString medium;
    long long id = 0;
    if (!SplitKey(list->key(row), &medium, &id) || medium.isEmpty())
        return QString();
    dao::Recordset* rs = titleRecordset(m, medium.at(0));
    if (!rs || !rs->findFirstEqual(QStringLiteral("ID"), id))
        return QString();
    const QString name = rs->field(QStringLiteral("Picture"));
    if (caption && rs->fieldIndex(QStringLiteral("Picture Caption")) >= 0)
        *caption = rs->field(QStringLiteral("Picture Caption"));
    // Only an image file inside the picture folder is shown.
    const QString path = name.trimmed().isEmpty() ? QString() : PicturePathFor(m, name);
    // imageFormat looks into the file and gives an empty result for one that Qt cannot read as an
    // image, whatever its name ends in.
    if (path.isEmpty() || !QFileInfo(path).isFile() || QImageReader::imageFormat(path).isEmpty())
        return QString();
    return path;
}

// Works as a switch on the menu item's check mark: checked on entry means close the window,
// unchecked means show it. Both ways update the mark and the saved setting.
void ShowPictureCommand(Module& m, form_Main& f)
{
    // Goes on after any error: the window shows what it could get.
    ErrorTrap::run(
        kFile, "mnu_FeaturesShowPicture_Click",
        [&] {
            if (f.mnu_FeaturesShowPicture->isChecked()) {
                // The window may not exist although the item is checked; mark and setting are
                // still reset.
                if (form_Picture* p = f.pictureWindow())
                    p->close();
                f.mnu_FeaturesShowPicture->setChecked(false);
                saveSetting(m, QStringLiteral("StartUpShowShowPicture"), QStringLiteral("0"));
                return;
            }
            f.mnu_FeaturesShowPicture->setChecked(true);
            saveSetting(m, QStringLiteral("StartUpShowShowPicture"), QStringLiteral("1"));
            BusyCursor busy;
            QString caption;
            const QString path = CurrentPicturePath(m, f, &caption);
            form_Picture* p = f.pictureWindow();
            if (!p)
                p = new form_Picture(m, f);
            // A window that is already visible keeps its place and size, and only its picture and
            // caption change.
            if (!p->isVisible()) {
                auto px = [](double twips) { return int(std::lround(twips / kTwipsPerPixel)); };
                p->move(px(settingDouble(m, QStringLiteral("PictureLeft"))),
                        px(settingDouble(m, QStringLiteral("PictureTop"))));
                // The saved size is applied only for the setting "0"; with another value the
                // window keeps the size it has.
                if (settingText(m, QStringLiteral("PictureFormat")) == QLatin1String("0"))
                    p->resize(px(settingDouble(m, QStringLiteral("PictureWidth"))),
                              px(settingDouble(m, QStringLiteral("PictureHeight"))));
                // Comes after the move and the resize, because the saved place and size may not
                // suit the present screen.
                platform::fitOnScreen(p);
                p->show();
                // Its keys (Esc, F7) reach it at once.
                p->raise();
                p->activateWindow();
            }
            // Called with an empty path too, when no picture was found, so the window does not go
            // on showing the previous title's picture as the current one.
            p->ShowPicture(path, caption);
        },
        true);
}

// ---------------------------------------------------------------- launchers

void HelpContentsCommand(Module& m)
{
    ErrorTrap::run(kFile, "mnu_HelpContents_Click", [&] { RunFile(QStringLiteral("Scenecase.html"), m.AppDir); });
}

void HelpAboutCommand(form_Main& f)
{
    ErrorTrap::run(kFile, "mnu_HelpAbout_Click", [&] {
        BusyCursor busy;
        // startDetached does not wait for the program and only reports whether it started; a
        // failure is thrown so that the surrounding trap handles it.
        if (!QProcess::startDetached(f.aboutProgram, {QStringLiteral("0")}))
            throw platform::Error(QStringLiteral("File not found: ") + f.aboutProgram);
    });
}

void HelpEmailCommand(Module& m, QWidget* owner)
{
    ErrorTrap::run(kFile, "mnu_HelpEmail_Click", [&] {
        // Mail goes through the same browser call as the website, with the "mailto:" scheme put
        // before the Email setting.
        RunBrowser(QStringLiteral("mailto:") + settingText(m, QStringLiteral("Email")), 1, owner);
    });
}

void HelpWebsiteCommand(Module& m, QWidget* owner)
{
    ErrorTrap::run(kFile, "mnu_HelpWebsite_Click",
                   [&] { RunBrowser(settingText(m, QStringLiteral("PageURL")), 1, owner); });
}

} // namespace sc
