#pragma once
#include <QString>

class QWidget;

namespace sc {

struct Module;

// The picture folder: the setting "PictureFolder", else (unset, or dropped
// at start-up) its first-run default; never the working folder.
QString PictureFolder(const Module& m);

// The file of a title's picture: the stored name reduced to its bare file
// name inside the picture folder (setting "PictureFolder"), so a name from a
// collection or a title file can never point elsewhere. "" when no usable
// name is left ("", ".", "..", a name ending in a separator).
QString PicturePathFor(const Module& m, const QString& name);

// A picture name from outside (a title file, a drop) as a bare file name:
// its last component ("/" and "\" both separate) without control
// characters; "" for nothing usable ("", ".", "..").
QString BarePictureName(const QString& name);

// Where a picture sits in a frame, all in twips: fitted without distortion,
// never enlarged, centred. stretch is set when the picture had to shrink.
struct PicturePlacement {
    double left = 0, top = 0, width = 0, height = 0;
    bool stretch = false;
};
PicturePlacement FitPicture(double imageWidth, double imageHeight, double frameWidth, double frameHeight);

// The caption of a picture whose title has none: the file name without its
// last dot and what follows; a name without a dot is used whole.
QString PictureCaptionFromFile(const QString& fileName);

// True when the file is a picture that can be read (judged by its content).
bool IsPictureFile(const QString& path);
// Copies a picture to target, creating its folder; a file of that name is
// replaced only once the copy is whole. Throws platform::Error.
void CopyPictureFile(const QString& source, const QString& target);
// Puts a chosen picture into the picture folder as `target` (from
// PicturePathFor). Nothing is copied when it is that file or the same
// picture is there already. Another file of that name is replaced only when
// the person says so (owner asks): Yes replaces it, No copies under a free
// name ("cover 2.jpg"), Cancel changes nothing. Returns the path to show,
// "" after Cancel. Throws platform::Error when the copy fails.
QString PlacePictureFile(QWidget* owner, const QString& source, const QString& target);

} // namespace sc
