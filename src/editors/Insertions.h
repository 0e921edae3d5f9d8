#pragma once
// What the editors' captions put into their fields: values of the pick
// menus, the next free title number and today's date.

#include <QString>
#include <QStringList>

class form_Main;

namespace sc {

struct Module;

// The first of 1..100000, written with at least `digits` digits (leading
// zeros; 0 = none), that no entry of `used` equals exactly; "" when all are taken.
QString NextFreeNumber(const QStringList& used, int digits);

// A value cut out of a field: its first occurrence (case counts) and, when
// values are joined with `separator`, the separator just before it, or the
// one it leaves at the start. A text without the value stays as it is.
QString CutPickValue(const QString& text, const QString& value, const QString& separator, bool join);

// The pick menus of the main window chosen with item i (1..30): the value of
// slot i goes into the field of the editor named by PickListTarget, or out of
// it again when the item is ticked. Extras are only inserted. Without an open
// editor of that number nothing happens.
void mnu_Genre_Click(Module& m, form_Main& f, int index);
void mnu_Country_Click(Module& m, form_Main& f, int index);
void mnu_Language_Click(Module& m, form_Main& f, int index);
void mnu_Extra_Click(Module& m, form_Main& f, int index);

} // namespace sc
