#pragma once
#include <QString>

class QWidget;

namespace sc {

struct Module;

// Shows the picture file `path` in `window`, whose children are found by
// name: the frame "pic_Picture", the QLabel "img_Picture" inside it and the
// optional caption box "txt_PictureCaption". context is "Tape", "LD", "DVD"
// (the caption comes from that recordset's current record) or
// "ShowPicture" (no caption). The placeholder m.AppDir + "data05.kll" is
// recognised by its path. A file that cannot be loaded leaves the image
// empty; nothing is reported.
void DisplayPicture(Module& m, const QString& path, QWidget* window, const QString& context);
// The same for a title whose stored caption is given rather than read from
// a recordset (the title viewer reads it from the title's file).
void DisplayPictureWithCaption(Module& m, const QString& path, QWidget* window, const QString& storedCaption);

} // namespace sc
