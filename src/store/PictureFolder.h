#pragma once
// Moving the title pictures when the picture folder changes. Titles store
// only a picture's file name, so the files move and the collection stays.

#include "core/SettingsStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QWidget;
namespace platform {
class SettingsStore;
}

struct PictureMoveResult {
    bool attempted = false;   // both folders exist and are two folders
    int moved = 0;
    QStringList renamed;      // files of the new folder set aside under a ".bak" name
    QStringList failed;       // names of pictures left in the old folder
    // The new folder's disk filled: the move stopped at that picture, which
    // stays in the old folder (and is listed in failed).
    bool diskFull = false;
    // Each picture moved, with the name its namesake in the new folder was
    // set aside under ("" when there was none), in the order they moved.
    QList<std::pair<QString, QString>> moves;
};

// A regular file (not a link or a folder) that holds a picture by its name
// or its contents.
bool IsPictureFile(const QString& path);

// The first of name.bak, name.bak2, name.bak3 ... that folder does not hold.
QString FreeBackupName(const QString& folder, const QString& name);

// Moves every picture file of oldFolder into newFolder under its own name;
// onto another file system a copy that is whole before the original goes.
// Nothing moves when either folder is missing or both are one folder. A
// file of that name in newFolder is first renamed to a free ".bak" name;
// nothing is overwritten. A picture that cannot be moved stays where it was
// and is listed in the result.
// Finishing a move that was cut short, a picture found whole under its name
// in both folders (a copy killed before the original went) loses only the
// original.
PictureMoveResult MovePictureFolder(const QString& oldFolder, const QString& newFolder, bool finishing = false);

// Takes back the moves of a result: each picture goes back to the old folder
// and the file set aside for it takes its name again, last move first;
// nothing is overwritten. Returns the pictures that could not go back and
// stay in the new folder.
QStringList MovePicturesBack(const PictureMoveResult& moved, const QString& oldFolder, const QString& newFolder);

// A change of the picture folder is recorded in the settings file, in the
// same write as the new folder: these keys hold the folders the pictures
// move from and to until the last picture has moved.
extern const char* const kPictureMoveFrom;
extern const char* const kPictureMoveTo;

// Makes the batch's write of the picture folder record the move from the
// folder the file named at that write.
void RecordPictureFolderChange(platform::SettingsStore::Batch& batch);

// While it lives, no other copy of the program moves the pictures of this
// settings file, or changes its picture folder through the Settings
// dialog. Waits up to waitMs for a copy that is moving them now.
class PictureMoveLock {
public:
    PictureMoveLock(const platform::SettingsStore& settings, int waitMs);
    ~PictureMoveLock();
    PictureMoveLock(const PictureMoveLock&) = delete;
    PictureMoveLock& operator=(const PictureMoveLock&) = delete;
    bool locked() const { return locked_; }

private:
    struct Lock;
    Lock* lock_;
    bool locked_ = false;
};

// Moves the pictures as the record in the settings names them and strikes
// the record once every picture has moved (or could not, as a picture in
// use cannot). Call it holding the PictureMoveLock. A new folder's disk
// that fills takes back what this call moved; after a move just recorded
// (fresh), that is every picture, and the setting names the old folder
// again, in the write that strikes the record. The person is told what
// happened, through the dialog seam, when anything did not go as chosen
// or a cut-short move was finished (owner: the window to show it over).
// False when no move was recorded.
bool FinishPictureMove(platform::SettingsStore& settings, QWidget* owner, bool fresh);

// At the start: a move that a killed run left unfinished is finished, and
// the person told, before a window shows a picture.
void FinishUnfinishedPictureMove(platform::SettingsStore& settings);

// Test seam: asked before every rename (within the new folder or from the
// old folder into it); a false answer makes that rename fail.
void setPictureMoveHook(std::function<bool(const QString& from, const QString& to)> hook);
