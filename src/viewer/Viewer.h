#pragma once
// The title viewer: one title file shown and edited in a window of its own,
// without the main program and without a collection.

#include "store/Module.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <memory>

namespace viewer {

class form_Main;

// The program-wide values of the viewer.
struct Module {
    // AppDir, the settings store, Values, Standards and the four Ratings
    // (half stars), shared with the editors' and the store's procedures.
    sc::Module shared;
    QString TitlePath;    // the open file, used as given
    QString MediumWord;   // "Tape", "DVD", "LD"; "" when the path names none
};

// The path the command line names. The desktop hands it over whole; a path
// with blanks that reached us split is joined again with single blanks.
QString TitlePathFrom(const QStringList& arguments);
// "Tape", "DVD" or "LD" by the last letter of the path, any case; "".
QString MediumWordOf(const QString& path);
// "T", "D", "L" for a medium word; null for others.
QChar MediumLetter(const QString& mediumWord);

// The title files of a medium in a folder (extension compared without
// regard to case), as a file list shows them: sorted by name without regard
// to case.
QStringList TitleFilesIn(const QString& folder, QChar letter);
// The file to step to from `current` (a file name) among `files`: the one
// before ("Minus") or after ("Plus"); "" at either end. A name that is not
// in the list steps from where it would stand.
QString StepTarget(const QStringList& files, const QString& current, const QString& direction);

// Start-up: reads "AppDir", the Values and Standards records, the title
// file the arguments name, and shows the window. Returns nullptr, after a
// message that says why, when there is no title file to show.
std::unique_ptr<form_Main> Main(Module& m, const QStringList& arguments);

} // namespace viewer
