#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// A per-user key/value tree with the few calls the program makes of a
// registry: keys are paths of names joined by "\", compared without regard
// to case, each with named text values ("" names the default value). The
// tree lives in one file of our own under the configuration folder; every
// write replaces that file whole, so a failed write leaves it as it was.
class Registry {
public:
    enum class Root { ClassesRoot, CurrentConfig, CurrentUser, DynData, LocalMachine, PerformanceData, Users };
    enum ValueType { TypeString = 1 };

    // The root for its full upper-case name ("HKEY_CURRENT_USER"); nullopt
    // for anything else, short forms like "HKCU" included.
    static std::optional<Root> rootFromName(const QString& name);
    static QString rootName(Root root);

    // Creates the key when missing and sets the named value to a string.
    // False when the tree could not be written.
    static bool setValue(Root root, const QString& subKey, const QString& valueName, const QString& value);

    // The value as text; nullopt when the key or the value does not exist.
    // The shell folder "Desktop" of the current user answers the user's
    // desktop folder as the system knows it.
    static std::optional<QString> value(Root root, const QString& subKey, const QString& valueName);
    static bool keyExists(Root root, const QString& subKey);

    static QString fileName();
};

// freedesktop.org file types: what the registry's classes are to the Linux
// shell. The data folder is $XDG_DATA_HOME (~/.local/share).
QString userDataFolder();

struct MimeTypeEntry {
    QString type;      // "application/x-scenecase-database"
    QString comment;   // "Korvel Scenecase Database"
    QString pattern;   // "*.twdb"
};

// The file at <dir>/<relativePath> in the first of the system's data folders
// ($XDG_DATA_DIRS, else /usr/local/share and /usr/share) that holds it; empty
// when none does. The user's own data folder is not one of them.
QString systemDataFile(const QString& relativePath);

// Writes <data>/mime/packages/<package>.xml listing the types.
bool writeMimePackage(const QString& package, const QList<MimeTypeEntry>& types);

// Writes <data>/applications/<fileName> for a program that opens files of
// the given types: Exec is the quoted program path followed by %f.
bool writeDesktopEntry(const QString& fileName, const QString& name, const QString& program,
                       const QStringList& mimeTypes, bool noDisplay);

// The Exec line for a program and its file argument, quoted by the rules of
// desktop entries (and escaped again as a desktop-entry string).
QString desktopExecLine(const QString& program);

} // namespace platform
