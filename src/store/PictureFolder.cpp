/*
 * Moves the pictures from an old picture folder to a new one so that an interrupted or failed move
 * can be finished or undone. The settings hold a record of the two folders while a move is due:
 * RecordPictureFolderChange arranges for it, FinishPictureMove acts on it, and strikeRecord
 * removes it. MovePictureFolder moves file by file and notes each step, which lets
 * MovePicturesBack reverse them when the disk is full. At start-up FinishUnfinishedPictureMove
 * takes up a record left behind, under a PictureMoveLock so that two running copies do not move
 * the same files.
 */
#include "store/PictureFolder.h"

#include "core/AtomicFile.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLockFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::function<bool(const QString&, const QString&)>& hook()
{
    // Empty unless setPictureMoveHook was called. renameFile asks it first, and false from it
    // counts as a failed rename.
    static std::function<bool(const QString&, const QString&)> h;
    return h;
}

// Onto another file system a move is a copy. QFile::rename's copy, cut
// short by a full disk, leaves half a picture under the name, or, at its
// last bytes, reports success with the original already removed. Here the
// copy gets its name only once it is whole, and the original goes after.
bool copyAcross(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    // readAll gives back what it got even when a read fails, so only error() shows that the bytes
    // are incomplete.
    if (in.error() != QFileDevice::NoError)
        return false;
    in.close();
    if (platform::writeNewFile(to, bytes) != platform::NewFileResult::Written)
        return false;   // errno tells why
    if (QFile::remove(from))
        return true;
    // An original that cannot go stays the only one.
    QFile::remove(to);
    return false;
}

// Never replaces an existing file. On failure *error is the errno of the
// step that failed.
bool renameFile(const QString& from, const QString& to, int* error = nullptr)
{
    // Cleared so that a hook that refuses without setting errno reports 0 and not a value left
    // from earlier.
    errno = 0;
    const auto failed = [error] {
        if (error)
            *error = errno;
        return false;
    };
    if (hook() && !hook()(from, to))
        return failed();
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    // The kernel tests for the name and renames in one step, so a file that appears under that
    // name at the last moment is not overwritten.
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // link() also fails when the name exists, so this way keeps the promise not to replace. If it
    // fails, its errno goes on to the test for another file system below.
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
        // A file system without that rename: a second name, then the first goes.
        if (::link(f.constData(), t.constData()) == 0) {
            if (::unlink(f.constData()) == 0)
                return true;
            // Saved because the unlink that takes the second name away again may change errno, and
            // the caller needs the reason of the first failure.
            const int e = errno;
            ::unlink(t.constData());
            errno = e;
            return failed();
        }
    }
    if (errno == EXDEV && copyAcross(from, to))
        return true;
    return failed();
}

// A used-up quota or a file over the size limit is treated like a full disk and ends the move.
bool isFullDisk(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// The same bytes under both names.
bool sameContents(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    // Links are refused because the caller deletes one of the two files after a match: if one were
    // a link to the other, the only copy would be lost.
    if (fa.isSymLink() || fb.isSymLink() || !fa.isFile() || !fb.isFile() || fa.size() != fb.size())
        return false;
    QFile x(a), y(b);
    if (!x.open(QIODevice::ReadOnly) || !y.open(QIODevice::ReadOnly))
        return false;
    while (!x.atEnd()) {
        const QByteArray p = x.read(1 << 16), q = y.read(1 << 16);
        // An empty read before the end is a failed read. Returning here also keeps the loop from
        // running forever.
        if (p.isEmpty() || p != q)
            return false;
    }
    return y.atEnd();
}

} // namespace

void setPictureMoveHook(std::function<bool(const QString& from, const QString& to)> h) { hook() = std::move(h); }

bool IsPictureFile(const QString& path)
{
    const QFileInfo fi(path);
    // A link is not counted as a picture, so it stays in the old folder.
    if (fi.isSymLink() || !fi.isFile())
        return false;
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    // A known extension is enough, even if the content is damaged. Other files are judged by their
    // content.
    if (formats.contains(fi.suffix().toLower().toLatin1()))
        return true;
    return !QImageReader::imageFormat(path).isEmpty();
}

QString FreeBackupName(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    // For "cover.jpg" the names tried are "cover.jpg.bak", "cover.jpg.bak2", "cover.jpg.bak3" and
    // so on. A link whose target is gone counts as taken.
    QString candidate = name + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(dir.filePath(candidate)) || QFileInfo(dir.filePath(candidate)).isSymLink(); ++n)
        candidate = name + QStringLiteral(".bak%1").arg(n);
    return candidate;
}

PictureMoveResult MovePictureFolder(const QString& oldFolder, const QString& newFolder, bool finishing)
{
    PictureMoveResult result;
    // The early returns leave attempted unset, which tells a move that never began from one that
    // found no pictures.
    if (oldFolder.isEmpty() || newFolder.isEmpty())
        return result;
    const QFileInfo from(oldFolder), to(newFolder);
    if (!from.isDir() || !to.isDir())
        return result;
    // Two ways of writing one folder move nothing.
    if (from.canonicalFilePath() == to.canonicalFilePath())
        return result;
    result.attempted = true;
    const QDir source(from.canonicalFilePath()), target(to.canonicalFilePath());
    // The names are listed once before anything moves, and in name order, so the loop does not
    // depend on a folder that changes under it.
    const QStringList names = source.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString path = source.filePath(name);
        if (!IsPictureFile(path))
            continue;
        const QString destination = target.filePath(name);
        const QFileInfo taken(destination);
        // A copy that got its name before the run that made it was killed.
        if (finishing && sameContents(path, destination) && QFile::remove(path)) {
            // Counted but not added to moves, so MovePicturesBack leaves this picture in the new
            // folder.
            ++result.moved;
            continue;
        }
        QString backup;
        int error = 0;
        // A file that already has the name is set aside, not replaced. If even that fails, this
        // picture stays where it is and the next one is tried.
        if (taken.exists() || taken.isSymLink()) {
            backup = FreeBackupName(target.path(), name);
            if (!renameFile(destination, target.filePath(backup), &error)) {
                result.failed << name;
                continue;
            }
        }
        if (renameFile(path, destination, &error)) {
            ++result.moved;
            if (!backup.isEmpty())
                result.renamed << backup;
            // With "cover.jpg" taken in the new folder, the pair is "cover.jpg" and
            // "cover.jpg.bak"; an empty second name means nothing was set aside. MovePicturesBack
            // needs both.
            result.moves.append({name, backup});
        } else {
            result.failed << name;
            // The set-aside file takes its name back.
            if (!backup.isEmpty())
                renameFile(target.filePath(backup), destination);
            // The pictures after it would meet the same full disk.
            if (isFullDisk(error)) {
                result.diskFull = true;
                break;
            }
        }
    }
    return result;
}

QStringList MovePicturesBack(const PictureMoveResult& moved, const QString& oldFolder, const QString& newFolder)
{
    QStringList stayed;
    const QDir source(QFileInfo(oldFolder).canonicalFilePath()), target(QFileInfo(newFolder).canonicalFilePath());
    // Undone last to first. Prepending the names that stay puts them back in the order of the
    // move.
    for (qsizetype i = moved.moves.size() - 1; i >= 0; --i) {
        const auto& [name, backup] = moved.moves[i];
        if (!renameFile(target.filePath(name), source.filePath(name))) {
            stayed.prepend(name);
            // The name in the new folder is still in use by the picture that stayed, so the
            // set-aside file keeps its backup name.
            continue;
        }
        if (!backup.isEmpty())
            renameFile(target.filePath(backup), target.filePath(name));
    }
    return stayed;
}

// The settings that hold the old and the new folder while a move is due. Either one being present
// counts as a record.
const char* const kPictureMoveFrom = "PictureMoveFrom";
const char* const kPictureMoveTo = "PictureMoveTo";

void RecordPictureFolderChange(platform::SettingsStore::Batch& batch)
{
    batch.recordChange(QStringLiteral("PictureFolder"), QLatin1String(kPictureMoveFrom),
                       QLatin1String(kPictureMoveTo));
}

// Defined here so that the header need not know QLockFile; lock_ can therefore only be deleted in
// this file.
struct PictureMoveLock::Lock {
    explicit Lock(const QString& file) : file(file) {}
    QLockFile file;
};

// The lock file is named after the settings file, so copies of the program that share their
// settings share the lock. The wait may run out, so callers must ask locked() before they move
// anything.
PictureMoveLock::PictureMoveLock(const platform::SettingsStore& settings, int waitMs)
    : lock_(new Lock(settings.fileName() + QStringLiteral(".pictures.lock")))
{
    // Held as long as a move takes: only a holder that is gone leaves it.
    lock_->file.setStaleLockTime(0);
    locked_ = lock_->file.tryLock(waitMs);
}

PictureMoveLock::~PictureMoveLock()
{
    if (locked_)
        lock_->file.unlock();
    delete lock_;
}

namespace {

QString pictureList(const QStringList& names)
{
    // Twenty names show as fifteen lines and "... and 5 more", which keeps the message box to a
    // usable height.
    const qsizetype shown = 15;
    QString list = QStringList(names.mid(0, shown)).join(QLatin1Char('\n'));
    if (names.size() > shown)
        list += QStringLiteral("\n... and %1 more").arg(names.size() - shown);
    return list;
}

// One write: the record goes, and with it, when given, the picture folder
// changes.
bool strikeRecord(platform::SettingsStore& settings, const QString& from, const QString& to,
                  const QString* folder, QString* why)
{
    platform::SettingsStore::Batch batch(
        settings, {{QString::fromLatin1(kPictureMoveFrom).toLower(), from}, {QString::fromLatin1(kPictureMoveTo).toLower(), to}});
    // Given only when every picture went back to the old folder; otherwise the setting
    // PictureFolder is not touched.
    if (folder)
        settings.save(QStringLiteral("PictureFolder"), *folder);
    settings.remove(QLatin1String(kPictureMoveFrom));
    settings.remove(QLatin1String(kPictureMoveTo));
    return batch.end(why);
}

} // namespace

bool FinishPictureMove(platform::SettingsStore& settings, QWidget* owner, bool fresh)
{
    using platform::Dialogs;
    // False means there was no record. Once one was found the result is true, however the move
    // went.
    if (!settings.contains(QLatin1String(kPictureMoveFrom)) && !settings.contains(QLatin1String(kPictureMoveTo)))
        return false;
    const QString from = settings.get(QLatin1String(kPictureMoveFrom));
    const QString to = settings.get(QLatin1String(kPictureMoveTo));
    // Only a move taken up again looks for copies that already reached the new folder. In a fresh
    // move an identical file there is set aside like any other.
    const PictureMoveResult moved = MovePictureFolder(from, to, !fresh);
    QStringList leftOld = moved.failed;   // pictures in the old folder
    QString why;
    QString text;
    bool struck = false;
    if (moved.diskFull) {
        const QStringList stayed = MovePicturesBack(moved, from, to);
        // Both conditions are needed to call the change off: after an interrupted move, or when a
        // picture could not go back, the new folder remains the setting.
        if (fresh && stayed.isEmpty()) {
            // Every picture is where it was: the old folder stays the setting.
            struck = strikeRecord(settings, from, to, &from, &why);
            text = struck ? QStringLiteral("The disk of the new Picture Folder is full. The Pictures were not "
                                           "moved: they are all in the old Picture Folder, which stays the Picture "
                                           "Folder.")
                          : QStringLiteral("The disk of the new Picture Folder is full. The Pictures were moved "
                                           "back and are all in the old Picture Folder, but the settings could "
                                           "not be saved (%1): Scenecase moves them to the new Picture Folder "
                                           "when it next starts.")
                                .arg(why);
        } else {
            // The record stays: the next start moves the rest.
            leftOld.clear();
            // Read from the folder again, because the move broke off at the full disk and its
            // failed list lacks the pictures it never reached.
            const QDir source(from);
            for (const QString& name : source.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
                if (IsPictureFile(source.filePath(name)))
                    leftOld << name;
            text = QStringLiteral("The disk of the new Picture Folder is full. These Pictures are still in the "
                                  "old Picture Folder; Scenecase moves them when it next starts:\n\n%1")
                       .arg(pictureList(leftOld));
        }
    } else {
        // The record goes even when single pictures failed, so the next start does not try them
        // again; the message names them instead.
        struck = strikeRecord(settings, from, to, nullptr, &why);
        if (!leftOld.isEmpty())
            text = QStringLiteral("These Pictures could not be moved to the new Picture Folder and are still in "
                                  "the old one:\n\n%1")
                       .arg(pictureList(leftOld));
    }
    // A record kept on purpose leaves why empty and writes no log line; only a failed save does.
    if (!struck && !why.isEmpty())
        platform::ErrorTrap::appendLog(QStringLiteral("%1: %2").arg(settings.fileName(), why),
                                       QStringLiteral("PictureFolder.FinishPictureMove"));
    if (!fresh)
        text = QStringLiteral("A move of the Pictures to the new Picture Folder was cut short%1")
                   .arg(text.isEmpty() ? QStringLiteral("; Scenecase has finished it.")
                                       : QStringLiteral(".\n\n") + text);
    // A fresh move without trouble ends here without a message.
    if (text.isEmpty())
        return true;
    text += QStringLiteral("\n\nOld Picture Folder: %1\nNew Picture Folder: %2").arg(from, to);
    const bool clean = !moved.diskFull && leftOld.isEmpty();
    Dialogs::message(owner, text, clean ? Dialogs::Icon::Information : Dialogs::Icon::Warning);
    return true;
}

void FinishUnfinishedPictureMove(platform::SettingsStore& settings)
{
    // Tested before the lock, so an ordinary start neither waits nor creates a lock file.
    if (!settings.contains(QLatin1String(kPictureMoveFrom)) && !settings.contains(QLatin1String(kPictureMoveTo)))
        return;
    // A copy that holds the lock is moving them now and finishes itself.
    const PictureMoveLock lock(settings, 30000);
    // The settings are read again because the copy that held the lock may have removed the record
    // meanwhile; FinishPictureMove then finds none and returns. If the lock is not obtained within
    // 30 seconds, nothing is moved.
    if (!lock.locked() || !settings.reload())
        return;
    FinishPictureMove(settings, nullptr, false);
}
