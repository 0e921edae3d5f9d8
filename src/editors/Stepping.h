#pragma once
#include <QChar>
#include <QString>

class ListView;

namespace sc {

struct Module;

// Moves the one selected row of `list` to the previous ("Minus") or next
// ("Plus") row whose key begins with `letter`, turning round once at the end
// of the list. When a row of the medium became the current row, sets
// DialogMode "Edit", CurrentID and CurrentMedium and returns true; at either
// end of the list, and in a list without any row of the medium, nothing
// changes and it returns false.
bool StepTitle(Module& m, const QString& direction, QChar letter, ListView* list);

} // namespace sc
