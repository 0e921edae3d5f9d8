#pragma once
// Finding and stepping through the rows of the main window's lists.

#include <QString>

class form_Main;
class ListView;

namespace sc {

struct Module;

// The list the quick search and stepping work on for a page of tab_Main;
// on Rented Titles the list of the inner page shown; nullptr on Shopping.
ListView* SearchList(form_Main& f, int page);

// Moves the selection of the page's list to the next row after the current
// one whose text (with allColumns: any column's text) contains the text of
// txt_Search, letter case ignored, wrapping to the top once. No match
// shows "No Titles match the entered query.". Returns the row found, or -1.
long long QuickSearch(Module& m, form_Main& f, int page, bool allColumns);

// Steps from the current row of `list` to the previous ("Minus") or next
// ("Plus") row of a kind ("Tape", "LD", "DVD", "Customer": rows whose key
// begins with T, L, D, C), turning round once at an end. When a row of the
// kind became current it sets DialogMode "Edit" and CurrentID and
// CurrentMedium (CurrentCustomerID for customers) and returns true: the
// caller then loads that row. At either end of the list, and in a list
// with no row of the kind, nothing changes and it returns false.
bool StepTo(Module& m, const QString& direction, const QString& kind, ListView* list);

} // namespace sc
