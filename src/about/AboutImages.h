#pragma once
#include <QPixmap>
#include <QSize>

// The About window's pictures, drawn by the program itself; sizes are in
// pixels of the window, the pixmaps are made for the screen's pixel ratio.
namespace about::images {

// The logo: a film reel with a strip of film running off it. The other logo
// is the same reel at night, glowing.
QPixmap logo(QSize size, bool night);
// The product picture: the program's name over a strip of film.
QPixmap product(QSize size);
// The program's icon.
QPixmap icon(QSize size);
// The tall credits picture: headings and lines of the credits, with room
// left where the link labels lie.
QPixmap credits(QSize size);
// The small cue in the corner of the credits: a spark.
QPixmap cue(QSize size);
// What a dragged hidden label shows under the pointer: a small star.
QPixmap dragIcon();

} // namespace about::images
