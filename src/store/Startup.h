#pragma once
#include "core/Registry.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace sc {

struct Module;

// The start of the main program: sets m.AppDir, runs the first-run set-up
// when the settings do not record version "3.0" (wiping the settings of an
// older version first), and then calls showStartScreen, which shows the
// start screen without waiting.
void Main(Module& m, const std::function<void()>& showStartScreen);

// Brings a fresh or older installation into the expected state: every
// setting at its default, the program folder seeded from the installation
// and sorted, the recent files empty, the Send-To list holding only "Home",
// the file types registered.
void FirstStart(Module& m);
// A folder setting that holds a Windows drive-letter path ("C:\Export",
// carried over from an old installation) would name a folder relative to
// the working folder here: such a setting is removed, so it counts as unset.
void ForgetDriveLetterFolders(Module& m);

// Creates the folders and sorts the installation's flat report files into
// the report tree (only when the source exists and the destination not).
void PrepareProgramFolder(const QString& appDir);

// Copies the installation's files into the program folder, each only when
// it is missing there; nothing is overwritten.
void SeedProgramFolder(const QString& appDir, const QString& installDir);

// The folders a first run creates and the moves it makes, relative to the
// program folder.
QStringList ProgramFolders();
QList<QPair<QString, QString>> ReportFileMoves();

// Registers the program's file types: the registry entries of the classes
// root, and the freedesktop MIME types and .desktop entries of the user,
// each only when no installed one of the same name is in the system's data
// folders. Failures are ignored: the program works without its file types.
void MakeAssociations(Module& m);

// Creates subKey under root when missing and sets valueName ("" = the
// default value) to value. Failures are not reported.
void RegCreateEntry(platform::Registry::Root root, const QString& subKey, const QString& valueName,
                    const QString& value);

} // namespace sc
