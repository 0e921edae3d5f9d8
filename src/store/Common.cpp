/*
 * Wraps desktop services for the rest of the program: dialogs, opening files and addresses, path
 * and text handling, registry reads and the log. The file and colour dialogs keep their memory in
 * the Module passed in, so one call's choice can become the next call's proposal. A cancelled file
 * or colour dialog gives back a result as its type constructs it. Files and addresses that can't
 * be opened are reported to the user here.
 */
#include "store/Common.h"

#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/SettingsStore.h"
#include "core/Shell.h"
#include "store/Module.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace sc {
namespace {

using platform::Dialogs;

void warn(const QString& text)
{
    Dialogs::message(nullptr, text, Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
}

// Gives -1 when neither separator occurs; GetExtension relies on this, as adding 1 then starts the
// name at 0.
qsizetype lastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
}

// Splits the dialog's full paths into one folder and names relative to it.
FileDialogResult splitPaths(const QStringList& paths)
{
    FileDialogResult r;
    if (paths.isEmpty())
        return r;
    // The functions below join Folder and a name with no separator between, so the folder must end
    // in its slash.
    r.Folder = platform::withSlash(QFileInfo(paths.first()).absolutePath());
    // With the folder "/a/b/", "/a/b/x.txt" becomes "x.txt" and "/a/c/y.txt" becomes "../c/y.txt",
    // which still resolves from that folder.
    const QDir dir(r.Folder);
    for (const QString& p : paths)
        r.Files << dir.relativeFilePath(QFileInfo(p).absoluteFilePath());
    r.Count = static_cast<int>(r.Files.size());
    r.Cancelled = false;
    return r;
}

} // namespace

FileDialogResult BrowseOpen(Module& m, QWidget* owner, const QStringList& filter, const QString& title,
                            const QString& startFolder, bool multiSelect)
{
    platform::ErrorTrap::Scope trace("Module", "BrowseOpen");
    // The file the last dialog returned is proposed only where the dialog's
    // first filter admits it: a collection is no picture, a report no title.
    const QString last = m.LastDialogFile;
    // Entry 1 holds the first filter's patterns: "*.jpg;*.png" gives two. A shorter list gives
    // none, and then no file is proposed.
    const QStringList firstPatterns = filter.size() >= 2 ? filter.at(1).split(';', Qt::SkipEmptyParts) : QStringList();
    // After a multiple selection the remembered value is a folder, which a pattern like "*" could
    // admit; the isDir test keeps it from being proposed as a file.
    const bool fits = !last.isEmpty() && !firstPatterns.isEmpty() &&
                      QDir::match(firstPatterns, QFileInfo(last).fileName()) && !QFileInfo(last).isDir();
    QStringList paths =
        Dialogs::openFiles(owner, filter, title, startFolder, multiSelect, fits ? last : QString());
    if (!multiSelect && paths.size() > 1)
        paths = paths.mid(0, 1);
    FileDialogResult r = splitPaths(paths);
    // One file is remembered by its full path, several by their folder alone. A cancelled dialog
    // keeps the earlier value.
    if (!r.Cancelled)
        m.LastDialogFile = r.Count == 1 ? r.Folder + r.Files.first() : r.Folder;
    return r;
}

FileDialogResult BrowseSave(Module& m, QWidget* owner, const QStringList& filter, const QString& title,
                            const QString& startFolder)
{
    platform::ErrorTrap::Scope trace("Module", "BrowseSave");
    // Cleared before the dialog opens, so a cancelled save forgets the remembered file, unlike a
    // cancelled open.
    m.LastDialogFile.clear();
    const QString path = Dialogs::saveFile(owner, filter, title, startFolder);
    if (path.isEmpty())
        return FileDialogResult();
    FileDialogResult r = splitPaths({path});
    m.LastDialogFile = r.Folder + r.Files.first();
    return r;
}

QString BrowseFolder(QWidget* owner, const QString& title, const QString& startFolder)
{
    platform::ErrorTrap::Scope trace("Module", "BrowseFolder");
    QString f = Dialogs::folder(owner, title, startFolder);
    // Stopping at one character keeps the root "/" whole, while "/a/b//" becomes "/a/b".
    while (f.size() > 1 && f.endsWith('/'))
        f.chop(1);
    return f;
}

QString ExportStartFolder(const Module& m)
{
    const QString folder = m.Settings.get(QStringLiteral("ExportFolder"));
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

ColorDialogResult BrowseColor(Module& m, QWidget* owner)
{
    platform::ErrorTrap::Scope trace("Module", "BrowseColor");
    // Filled only while empty, so what the dialog stores through the pointer lasts to the next
    // call.
    if (m.CustomColors.empty())
        m.CustomColors.assign(16, QColor(254, 254, 254));
    const std::optional<QColor> c = Dialogs::color(owner, m.LastColor, &m.CustomColors);
    ColorDialogResult r;
    if (!c || !c->isValid())
        return r;
    m.LastColor = *c;
    // Red goes in the lowest byte and alpha is dropped: (255, 128, 0) gives 255 + 128 * 256 =
    // 33023.
    r.Color = static_cast<quint32>(c->red()) | static_cast<quint32>(c->green()) << 8 |
              static_cast<quint32>(c->blue()) << 16;
    r.Cancelled = false;
    return r;
}

void RunFile(const QString& file, const QString& folder, int showMode)
{
    (void)showMode;   // the desktop decides how the program shows itself
    platform::ErrorTrap::Scope trace("Module", "RunFile");
    QFileInfo fi(file);
    // The folder counts only for a relative name; an absolute one ignores it, even if the folder
    // does not exist.
    if (!file.isEmpty() && fi.isRelative() && !folder.isEmpty()) {
        if (!QFileInfo(folder).isDir()) {
            warn(QStringLiteral("Invalid Path."));
            return;
        }
        fi = QFileInfo(QDir(folder), file);
    }
    if (file.isEmpty() || !fi.isFile()) {
        // The wording depends on the parent folder: if it exists, only the file is missing. A
        // directory given as the file also ends up here, since isFile is false for it.
        warn(fi.absoluteDir().exists() || file.isEmpty() ? QStringLiteral("File Not Found.")
                                                         : QStringLiteral("Invalid Path."));
        return;
    }
    // fromLocalFile encodes characters such as # and %, which would otherwise be read as URL
    // syntax.
    if (!platform::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath())))
        warn(QStringLiteral("No application found for this File."));
}

BrowserResult RunBrowser(const QString& address, int showMode, QWidget* owner)
{
    (void)showMode;
    platform::ErrorTrap::Scope trace("Module", "RunBrowser");
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    bool allowed = false;
    // An address without a scheme is relative and stays refused, as does a web address without a
    // host or a bare "mailto:". QUrl lowercases the scheme, so capitals in it do no harm.
    if (url.isValid() && !url.isRelative()) {
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            allowed = !url.host().isEmpty();
        else if (scheme == QLatin1String("mailto"))
            allowed = !url.path().isEmpty();
    }
    if (!allowed) {
        warn(QStringLiteral("Only web addresses (http, https) and e-mail addresses (mailto) can be opened."));
        return BrowserResult::Refused;
    }
    if (platform::openUrl(url))
        return BrowserResult::Opened;
    platform::Dialogs::message(owner, QStringLiteral("Internet Connection could not be established."),
                               platform::Dialogs::Icon::Critical);
    return BrowserResult::Failed;
}

void RunLink(const QString& address, QWidget* owner)
{
    // RunBrowser already says when the desktop cannot open the address.
    RunBrowser(address, 1, owner);
}

QString GetPath(const QString& path)
{
    const qsizetype i = lastSeparator(path);
    if (i < 0)
        return path;
    const QString head = path.left(i);
    // A path written the Windows way keeps the Windows rule: a two-character
    // folder ("C:", but also "ab") gets its backslash back.
    if (path[i] == QLatin1Char('\\'))
        return head.size() == 2 ? head + path[i] : head;
    // The root and a drive keep their separator: "/" and "C:/".
    if (head.isEmpty())
        return path.left(1);
    // "C:/x.txt" gives "C:/", but "ab/x.txt" gives "ab", because only a letter and a colon count
    // as a drive.
    if (head.size() == 2 && head[1] == ':' && head[0].isLetter())
        return head + path[i];
    return head;
}

QString GetExtension(const QString& fileName)
{
    // The folder is cut off first so that its dots don't count: "/a.b/c" has no extension,
    // "a.tar.gz" gives "gz".
    const QString name = fileName.mid(lastSeparator(fileName) + 1);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0)
        return QString();
    return name.mid(dot + 1).trimmed();
}

QString ReplaceChar(QString& text, const QString& find, const QString& replacement)
{
    // An empty search text would match at the same position forever, since the scan advances by
    // its length.
    if (find.isEmpty())
        return text;
    // The scan goes on behind each replacement, so the result is built in
    // one pass over the text: a page full of matches costs no more than it is long.
    qsizetype from = 0, hit = text.indexOf(find, 0, Qt::CaseInsensitive);
    if (hit < 0)
        return text;
    QString out;
    out.reserve(text.size());
    // Replacing "a" by "aa" in "aba" appends "aa", then "b" and "aa", giving "aabaa"; inserted
    // text is not searched again.
    for (; hit >= 0; hit = text.indexOf(find, from, Qt::CaseInsensitive)) {
        out += QStringView(text).mid(from, hit - from);
        out += replacement;
        from = hit + find.size();
    }
    out += QStringView(text).mid(from);
    // The caller's string changes only now, because the pieces above were views into it.
    text = out;
    return text;
}

// An unknown root, a missing value and an empty value all return an empty string. type is written
// only when a value was found, so a caller who presets it can tell the last case apart.
QString RegGetEntry(const QString& rootName, const QString& keyPath, const QString& valueName, int* type)
{
    const std::optional<platform::Registry::Root> root = platform::Registry::rootFromName(rootName);
    if (!root)
        return QString();
    const std::optional<QString> v = platform::Registry::value(*root, keyPath, valueName);
    if (!v)
        return QString();
    if (type)
        *type = platform::Registry::TypeString;
    return *v;
}

void ErrorLog(const QString& text, const QString& place) { platform::ErrorTrap::appendLog(text, place); }

} // namespace sc
