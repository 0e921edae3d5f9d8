/*
 * Works out folders from environment variables with fallbacks under the home or program folder,
 * and finds and compares paths. The folder functions pass their result through QDir::cleanPath,
 * which drops a trailing slash, and then withSlash, which puts one back, so a caller can append a
 * file name directly. They only compute a path: no folder is created or checked here.
 */
#include "core/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString withSlash(const QString& folder)
{
    if (folder.isEmpty())
        return folder;
    QString f = folder;
    // The size limit protects the root: "//" shrinks to "/" and is returned as is, while "a//"
    // shrinks to "a" and becomes "a/".
    while (f.size() > 1 && f.endsWith('/'))
        f.chop(1);
    return f == "/" ? f : f + '/';
}

QString defaultProgramFolder()
{
    const QString home = qEnvironmentVariable("SCENECASE_HOME");
    if (!home.isEmpty())
        return withSlash(QDir::cleanPath(QDir(home).absolutePath()));
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + "/.local/share";
    return withSlash(QDir::cleanPath(data + "/scenecase"));
}

QString installationFolder()
{
    const QString env = qEnvironmentVariable("SCENECASE_INSTALL_DIR");
    if (!env.isEmpty())
        return withSlash(QDir::cleanPath(env));
    return withSlash(QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/scenecase"));
}

QString configFolder()
{
    QString cfg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (cfg.isEmpty())
        cfg = QDir::homePath() + "/.config";
    return withSlash(QDir::cleanPath(cfg + "/scenecase"));
}

QString findFileNoCase(const QString& folder, const QString& name)
{
    const QString dir = withSlash(folder);
    if (QFileInfo::exists(dir + name))
        return dir + name;
    // The folder is listed only when the exact spelling is missing, so an exact match wins over
    // one that differs in case.
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir + e;
    return dir + name;
}

bool samePath(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; the cleaned absolute paths are
    // then compared as text, with no links resolved.
    if (ca.isEmpty() || cb.isEmpty())
        return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
    return ca == cb;
}

} // namespace platform
