#include "settings/PictureFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

std::function<bool(const QString&, const QString&)>& hook()
{
    static std::function<bool(const QString&, const QString&)> h;
    return h;
}

// Never replaces an existing file: QFile::rename refuses a taken name.
bool renameFile(const QString& from, const QString& to)
{
    if (hook() && !hook()(from, to))
        return false;
    return QFile::rename(from, to);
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
                QFile::rename(target.filePath(backup), destination);
        }
    }
    return result;
}
