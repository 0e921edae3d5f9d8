#pragma once
// The main window's commands over the selected titles: Delete, Convert to
// another medium, Duplicate and Send To another collection; and the list
// pop-up's New and Edit. Delete on the Customers and History pages is
// lending's (LendingCommands.h).

#include <QString>

class form_Main;
class ListView;

namespace sc {

struct Module;

// The list a title command acts on: the page's list (Rented Titles:
// lst_Rent); nullptr on Shopping.
ListView* CommandList(form_Main& f);

// Makes the title of a selected row key current; false for an element that
// names no row.
bool MakeCurrent(Module& m, const QString& key);

void DeleteCommand(Module& m, form_Main& f);
// word: "Tape", "DVD" or "LaserDisc".
void ConvertCommand(Module& m, form_Main& f, const QString& word);
void DuplicateCommand(Module& m, form_Main& f);
// index 1..20 of the Send-To list; 0 is the entry captioned "Home".
void SendToCommand(Module& m, form_Main& f, int index);

// Registers "Delete", "ConvertTape", "ConvertDVD", "ConvertLD",
// "Duplicate", "SendToHome" and "SendTo1" .. "SendTo20".
void InstallTitleCommands(Module& m, form_Main& f);

} // namespace sc
