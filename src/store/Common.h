#pragma once
#include <QColor>
#include <QString>
#include <QStringList>

class QWidget;

namespace sc {

struct Module;

// What an open or save dialog gave back. Files holds the chosen names
// without folder (Files[0] is the first); Folder ends in exactly one "/", so
// Folder + Files[i] is a full path.
struct FileDialogResult {
    int Count = 0;
    QStringList Files;
    QString Folder;
    bool Cancelled = true;
};

// What the colour dialog gave back: Color keeps red in the low byte; 0 after
// Cancel.
struct ColorDialogResult {
    quint32 Color = 0;
    bool Cancelled = true;

    QColor toQColor() const { return QColor(Color & 0xff, (Color >> 8) & 0xff, (Color >> 16) & 0xff); }
};

// filter: pairs of description and pattern list ("Scenecase Database",
// "*.twdb"). The open dialog proposes the file the last open or save dialog
// returned; the save dialog proposes nothing.
FileDialogResult BrowseOpen(Module& m, QWidget* owner, const QStringList& filter, const QString& title,
                            const QString& startFolder, bool multiSelect);
FileDialogResult BrowseSave(Module& m, QWidget* owner, const QStringList& filter, const QString& title,
                            const QString& startFolder);
// The chosen folder without a trailing "/" (the root keeps its own), or "".
QString BrowseFolder(QWidget* owner, const QString& title, const QString& startFolder = QString());
// Where the dialogs that export or import files start: the export folder
// setting while it names a folder, else the home folder.
QString ExportStartFolder(const Module& m);
// Starts from the colour chosen last in this run; the 16 custom colours
// start as RGB 254, 254, 254 and are kept for the run.
ColorDialogResult BrowseColor(Module& m, QWidget* owner);

// Opens an existing file with its associated program; a relative name is
// taken in folder. A file that cannot be opened is reported in a warning.
void RunFile(const QString& file, const QString& folder, int showMode = 1);
// Opens an absolute http, https or mailto address in the user's programs;
// any other address is refused with a warning. Failed: the desktop found no
// program for it (the caller decides whether to say so).
enum class BrowserResult { Opened, Refused, Failed };
BrowserResult RunBrowser(const QString& address, int showMode = 1, QWidget* owner = nullptr);
// RunBrowser for the companion programs: when the desktop has no program
// for the address, says "Internet Connection could not be established.".
void RunLink(const QString& address, QWidget* owner);

// The folder part of a path ("/" and "\" both separate): the text before
// the last separator; the root and a drive ("C:") keep their separator; a
// text without a separator comes back unchanged.
QString GetPath(const QString& path);
// The text after the last dot of the last path component, trimmed; "" when
// that component has no dot.
QString GetExtension(const QString& fileName);
// Replaces every occurrence of find (letter case ignored) by replacement,
// scanning on after each inserted replacement; text holds the result too.
QString ReplaceChar(QString& text, const QString& find, const QString& replacement);

// One registry value as text, or "" when the root name is not one of the
// full upper-case names or the key or value does not exist; *type gets the
// value's type when it was found. Reports nothing.
QString RegGetEntry(const QString& rootName, const QString& keyPath, const QString& valueName,
                    int* type = nullptr);

// Appends "dd.mm.yyyy: text @ place" to "Error.log" in the program folder.
void ErrorLog(const QString& text, const QString& place);

} // namespace sc
