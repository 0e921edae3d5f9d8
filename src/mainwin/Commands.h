#pragma once
// The main window's collection commands (New, Open, Save As, recent files,
// Home), its Show Picture toggle and the commands that only open another
// window, program or document.

#include <QString>

class QWidget;
class form_Main;

namespace sc {

struct Module;

// How a command switches to another collection.
struct SwitchKind {
    bool rebuildSendTos = true;
    bool selectRent = true;      // also select the first rented title
    bool recordRecent = true;    // the new path becomes the newest recent file
};

// Opens `path` as the open collection and refills the lists; false (and the
// old collection still open) when it could not be opened.
bool SwitchCollection(Module& m, form_Main& f, const QString& path, const SwitchKind& kind);

// The name a save dialog gave, with ".twdb" appended unless it already
// ends so (any letter case).
QString WithCollectionExtension(const QString& name);

void NewDatabaseCommand(Module& m, form_Main& f);
void OpenDatabaseCommand(Module& m, form_Main& f);
void SaveDatabaseAsCommand(Module& m, form_Main& f);
void RecentFileCommand(Module& m, form_Main& f, const QString& path);
void HomeCommand(Module& m, form_Main& f);
void PropertiesCommand(Module& m, form_Main& f);

// Opens the picture window with the current title's picture, or closes it.
void ShowPictureCommand(Module& m, form_Main& f);
// The picture file of the selected row of the page shown ("" when there is
// none, the title has none or its file is not an image in the picture
// folder), and the title's picture caption.
QString CurrentPicturePath(Module& m, form_Main& f, QString* caption = nullptr);

// The manual, "Scenecase.html" in the program folder.
void HelpContentsCommand(Module& m);
// Starts f.aboutProgram with the argument "0" and does not wait for it.
void HelpAboutCommand(form_Main& f);
void HelpEmailCommand(Module& m, QWidget* owner);
void HelpWebsiteCommand(Module& m, QWidget* owner);

} // namespace sc
