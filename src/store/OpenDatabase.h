#pragma once
#include <QString>
#include <array>
#include <functional>

class QWidget;

namespace dao {
class Database;
}

namespace sc {

struct Module;
struct OtherCollection;

// What came of an attempt to open the collection at CurrentDatabasePath.
enum class OpenResult {
    Opened,   // the handles name the collection now open (maybe Home, after a fallback)
    Kept,     // nothing changed: the previous collection stays open
    Quit      // the person chose to end the program (Cancel at start-up, Escape at a password)
};

// The prompt that holds a protected collection until its password is typed
// (stored: the Data row's Password as kept in the file): true once the right
// one was typed, false when the person escaped it. The window layer serves it
// (InstallPasswordPrompt); without one a protected collection stays closed,
// as after Escape, so a program without windows never waits on a prompt.
using PasswordPrompt = std::function<bool(QWidget* owner, const QString& stored)>;
void SetPasswordPrompt(PasswordPrompt prompt);

// Opens the collection at m.CurrentDatabasePath and replaces the shared
// handles only on success. Any mode but "0" prepares the progress bar.
OpenResult OpenDatabase(Module& m, const QString& mode);

// The check every collection file passes before anything opens it (the
// open collection, Send To, dragged titles, a downloaded reference
// database): the four tables, each with row keys, and nothing in the file
// that runs statements or expressions of its own (a trigger, a view, a
// generated column). Field layouts and the Data row are checked apart.
bool IsOpenableCollection(const dao::Database& db);

// Records path as the newest recent file ("" only rebuilds the menu model).
void FileHistory(Module& m, const QString& path);

// Opens another collection for a copy of titles (the target of Send To
// read-write, the source of dragged titles read-only). Only a collection of
// this version whose title tables have our fields in our order is taken; a
// protected one only after its password was typed. False when the person
// escaped the password prompt; throws platform::Error with the text to show
// when the file is not such a collection or cannot be opened.
bool OpenOtherCollection(Module& m, const QString& path, bool readOnly, OtherCollection& out);

// True when the open collection is a supplied reference database (Data
// "Status" 2, 3 or 4), which refuses changes to its titles.
bool IsReferenceCollection(const Module& m);

// The cleaned absolute path when every component exists, else "".
QString GetLongFilename(const QString& path);

// The Open button's drop-down menu: entries "File1".."File8" and "Home".
struct RecentFilesMenu {
    struct Entry {
        QString caption;
        bool visible = false;
        bool enabled = false;
    };
    std::array<Entry, 8> files;
    bool homeEnabled = true;
};

} // namespace sc
