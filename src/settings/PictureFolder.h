#pragma once
// Moving the title pictures when the picture folder changes. Titles store
// only a picture's file name, so the files move and the collection stays.

#include <QString>
#include <QStringList>
#include <functional>

struct PictureMoveResult {
    bool attempted = false;   // both folders exist and are two folders
    int moved = 0;
    QStringList renamed;      // files of the new folder set aside under a ".bak" name
    QStringList failed;       // names of pictures left in the old folder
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
PictureMoveResult MovePictureFolder(const QString& oldFolder, const QString& newFolder);

// Test seam: asked before every rename (within the new folder or from the
// old folder into it); a false answer makes that rename fail.
void setPictureMoveHook(std::function<bool(const QString& from, const QString& to)> hook);
