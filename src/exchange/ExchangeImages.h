#pragma once
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

// The pictures of the export and import dialogs, drawn by the program itself.
namespace sc::exchange::images {

// The header picture: a collection with an arrow out of it (export) or into it (import), 32 x 32.
QPixmap header(bool import);
// The two export targets, 16 x 16: a database or a text file.
QPixmap target(bool text);
// The two text styles, 48 x 36: lines of "name: value" or a table.
QPixmap style(bool table);
// The medium buttons in the order Tape, DVD, LaserDisc.
QList<QIcon> media();
// "Add", "Remove", "Up", "Down": arrows right, left, up, down.
QIcon column(const QString& key);
// An open folder.
QIcon browse();

} // namespace sc::exchange::images
