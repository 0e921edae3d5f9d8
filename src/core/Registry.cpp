/*
 * Keeps a registry-like tree in a JSON file and writes the desktop files that announce file types
 * and programs. The JSON is flat: the top object maps a full key path such as "HKEY_USERS\A\B" to
 * an object of value names and strings, so parent and child are related only through their names.
 * Nothing is cached: each lookup that needs the tree loads the file again, and setValue loads it,
 * changes it and writes it back whole. The writers first create their target folder, then hand the
 * finished content to writeFileAtomic and return its result.
 */
#include "core/Registry.h"

#include "core/AtomicFile.h"
#include "core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace platform {
namespace {

struct RootName {
    Registry::Root root;
    const char* name;
};

// Read in both directions, by rootFromName and rootName. A root without a row here would get an
// empty name, and its keys would no longer start with a root.
constexpr RootName kRoots[] = {
    {Registry::Root::ClassesRoot, "HKEY_CLASSES_ROOT"},
    {Registry::Root::CurrentConfig, "HKEY_CURRENT_CONFIG"},
    {Registry::Root::CurrentUser, "HKEY_CURRENT_USER"},
    {Registry::Root::DynData, "HKEY_DYN_DATA"},
    {Registry::Root::LocalMachine, "HKEY_LOCAL_MACHINE"},
    {Registry::Root::PerformanceData, "HKEY_PERFORMANCE_DATA"},
    {Registry::Root::Users, "HKEY_USERS"},
};

// "a\\b\\" and "a\b" name the same key.
QString normalKey(const QString& subKey)
{
    // Dropping empty parts removes leading, trailing and doubled separators. The case is kept,
    // since findNoCase deals with that.
    const QStringList parts = subKey.split('\\', Qt::SkipEmptyParts);
    return parts.join('\\');
}

QString fullKey(Registry::Root root, const QString& subKey)
{
    const QString k = normalKey(subKey);
    // The root key itself is stored without a trailing separator.
    return k.isEmpty() ? Registry::rootName(root) : Registry::rootName(root) + '\\' + k;
}

QJsonObject loadTree()
{
    // A file that is missing, cannot be opened or does not hold a JSON object gives an empty tree;
    // callers cannot tell these cases apart.
    QFile f(Registry::fileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    return doc.isObject() ? doc.object() : QJsonObject();
}

// The stored spelling of a name that matches without regard to case
// ("" is a name too: the default value).
std::optional<QString> findNoCase(const QJsonObject& obj, const QString& name)
{
    // The exact spelling is tried first, so it wins if names differing only in case are both
    // present. With "Path" stored, asking for "PATH" returns "Path", which the caller must use for
    // the lookup because QJsonObject compares exactly.
    if (obj.contains(name))
        return name;
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return std::nullopt;
}

bool isDesktopShellFolder(Registry::Root root, const QString& subKey, const QString& valueName)
{
    return root == Registry::Root::CurrentUser &&
           normalKey(subKey).compare(
               QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
               Qt::CaseInsensitive) == 0 &&
           valueName.compare(QStringLiteral("Desktop"), Qt::CaseInsensitive) == 0;
}

// Escapes of a desktop-entry string value.
QString desktopString(const QString& s)
{
    // One pass over the input, so a backslash added by an escape is never escaped a second time.
    QString out;
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::optional<Registry::Root> Registry::rootFromName(const QString& name)
{
    for (const RootName& r : kRoots)
        if (name == QLatin1String(r.name))
            return r.root;
    return std::nullopt;
}

QString Registry::rootName(Root root)
{
    for (const RootName& r : kRoots)
        if (r.root == root)
            return QLatin1String(r.name);
    return QString();
}

QString Registry::fileName() { return configFolder() + QStringLiteral("registry.json"); }

bool Registry::setValue(Root root, const QString& subKey, const QString& valueName, const QString& value)
{
    QJsonObject tree = loadTree();
    const QString wanted = fullKey(root, subKey);
    // Reusing the stored spelling updates the existing key; inserting the caller's spelling would
    // add a second key that differs only in case. The value name is treated the same way below.
    const QString key = findNoCase(tree, wanted).value_or(wanted);
    QJsonObject values = tree.value(key).toObject();
    values.insert(findNoCase(values, valueName).value_or(valueName), value);
    tree.insert(key, values);
    // Creating a key creates its parents, as the registry does.
    for (qsizetype i = key.lastIndexOf('\\'); i > 0; i = key.lastIndexOf('\\', i - 1)) {
        // Works upwards from the nearest parent: "HKEY_USERS\A\B" adds "HKEY_USERS\A", then
        // "HKEY_USERS". Parents already present under another case are left alone, so their values
        // survive.
        const QString parent = key.left(i);
        if (!findNoCase(tree, parent))
            tree.insert(parent, QJsonObject());
    }
    if (!QDir().mkpath(configFolder()))
        return false;
    return writeFileAtomic(fileName(), QJsonDocument(tree).toJson(QJsonDocument::Indented));
}

std::optional<QString> Registry::value(Root root, const QString& subKey, const QString& valueName)
{
    // Answered before the file is read, so a value stored under this name is never returned.
    if (isDesktopShellFolder(root, subKey, valueName)) {
        // A user without a desktop folder gets the home folder.
        const QString desk = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        // The desktop folder is used only if it is named and exists as a directory.
        return !desk.isEmpty() && QFileInfo(desk).isDir() ? desk : QDir::homePath();
    }
    const QJsonObject tree = loadTree();
    const std::optional<QString> key = findNoCase(tree, fullKey(root, subKey));
    if (!key)
        return std::nullopt;
    const QJsonObject values = tree.value(*key).toObject();
    const std::optional<QString> name = findNoCase(values, valueName);
    if (!name)
        return std::nullopt;
    // A stored JSON value that is not a string comes back as empty text, not as nullopt: the name
    // does exist.
    return values.value(*name).toString();
}

bool Registry::keyExists(Root root, const QString& subKey)
{
    // Keeps this in step with value(), which answers for this key even when the file has no entry
    // for it. The fixed value name leaves only the root and the key to be tested.
    if (isDesktopShellFolder(root, subKey, QStringLiteral("Desktop")))
        return true;
    return findNoCase(loadTree(), fullKey(root, subKey)).has_value();
}

QString userDataFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return withSlash(QDir::cleanPath(data));
}

QString systemDataFile(const QString& relativePath)
{
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(':', Qt::SkipEmptyParts)) {
        // Only absolute folders count; a relative one is ignored, as the
        // desktop does.
        if (!QDir::isAbsolutePath(dir))
            continue;
        // Folders are tried in the order listed, so an earlier one hides the same file in a later
        // one. A directory of that name does not count as a hit.
        const QString file = withSlash(QDir::cleanPath(dir)) + relativePath;
        if (QFileInfo(file).isFile())
            return file;
    }
    return QString();
}

bool writeMimePackage(const QString& package, const QList<MimeTypeEntry>& types)
{
    const QString folder = userDataFolder() + QStringLiteral("mime/packages/");
    if (!QDir().mkpath(folder))
        return false;
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("mime-info"));
    // Has to follow the start of mime-info and come before any child, so that the declaration
    // lands on the root element and covers everything inside it.
    w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    for (const MimeTypeEntry& t : types) {
        w.writeStartElement(QStringLiteral("mime-type"));
        w.writeAttribute(QStringLiteral("type"), t.type);
        w.writeTextElement(QStringLiteral("comment"), t.comment);
        // An empty element needs no end call, but still takes the attribute written next. The
        // writeEndElement that follows therefore closes mime-type.
        w.writeEmptyElement(QStringLiteral("glob"));
        w.writeAttribute(QStringLiteral("pattern"), t.pattern);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return writeFileAtomic(folder + package + QStringLiteral(".xml"), xml);
}

QString desktopExecLine(const QString& program)
{
    // Inside double quotes the reserved characters take a backslash.
    QString quoted;
    for (const QChar c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted = '"' + quoted + '"';
    // Percent signs are doubled before " %f" is appended; otherwise the field code would be
    // doubled as well and lose its meaning.
    quoted.replace('%', QStringLiteral("%%"));
    // The second layer of escaping doubles the backslashes of the first: a$b becomes "a\$b" and
    // then "a\\$b", and one backslash in the path ends up as four.
    return desktopString(quoted) + QStringLiteral(" %f");
}

bool writeDesktopEntry(const QString& fileName, const QString& name, const QString& program,
                       const QStringList& mimeTypes, bool noDisplay)
{
    const QString folder = userDataFolder() + QStringLiteral("applications/");
    if (!QDir().mkpath(folder))
        return false;
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=") + desktopString(name) + '\n';
    // desktopExecLine returns text already escaped as a desktop-entry string; passing it through
    // desktopString again would double its backslashes once more.
    text += QStringLiteral("Exec=") + desktopExecLine(program) + '\n';
    // Each type is ended by a semicolon, the last one included: two types a and b give "a;b;".
    text += QStringLiteral("MimeType=") + mimeTypes.join(';') + QStringLiteral(";\n");
    text += QStringLiteral("Terminal=false\n");
    if (noDisplay)
        text += QStringLiteral("NoDisplay=true\n");
    return writeFileAtomic(folder + fileName, text.toUtf8());
}

} // namespace platform
