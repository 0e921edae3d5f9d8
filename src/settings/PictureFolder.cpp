#include "settings/PictureFolder.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::function<bool(const QString&, const QString&)>& hook()
{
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
    if (in.error() != QFileDevice::NoError)
        return false;
    in.close();
    if (platform::writeNewFile(to, bytes) != platform::NewFileResult::Written)
        return false;
    if (QFile::remove(from))
        return true;
    // An original that cannot go stays the only one.
    QFile::remove(to);
    return false;
}

// Never replaces an existing file.
bool renameFile(const QString& from, const QString& to)
{
    if (hook() && !hook()(from, to))
        return false;
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
        // A file system without that rename: a second name, then the first goes.
        if (::link(f.constData(), t.constData()) == 0) {
            if (::unlink(f.constData()) == 0)
                return true;
            ::unlink(t.constData());
            return false;
        }
    }
    return errno == EXDEV && copyAcross(from, to);
}

} // namespace

void setPictureMoveHook(std::function<bool(const QString& from, const QString& to)> h) { hook() = std::move(h); }

bool IsPictureFile(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.isSymLink() || !fi.isFile())
        return false;
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    if (formats.contains(fi.suffix().toLower().toLatin1()))
        return true;
    return !QImageReader::imageFormat(path).isEmpty();
}

QString FreeBackupName(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    QString candidate = name + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(dir.filePath(candidate)) || QFileInfo(dir.filePath(candidate)).isSymLink(); ++n)
        candidate = name + QStringLiteral(".bak%1").arg(n);
    return candidate;
}

PictureMoveResult MovePictureFolder(const QString& oldFolder, const QString& newFolder)
{
    PictureMoveResult result;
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
    const QStringList names = source.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString path = source.filePath(name);
        if (!IsPictureFile(path))
            continue;
        const QString destination = target.filePath(name);
        const QFileInfo taken(destination);
        QString backup;
        if (taken.exists() || taken.isSymLink()) {
            backup = FreeBackupName(target.path(), name);
            if (!renameFile(destination, target.filePath(backup))) {
                result.failed << name;
                continue;
            }
        }
        if (renameFile(path, destination)) {
            ++result.moved;
            if (!backup.isEmpty())
                result.renamed << backup;
        } else {
            result.failed << name;
            // The set-aside file takes its name back.
            if (!backup.isEmpty())
                renameFile(target.filePath(backup), destination);
        }
    }
    return result;
}
