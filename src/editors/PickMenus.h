#pragma once
// The main window's pick menus, which fill the open title editor's fields.

class form_Main;

namespace sc {

struct Module;

// The pick menus of the main window chosen with item i (1..30): the value of
// slot i goes into the field of the editor named by PickListTarget, or out of
// it again when the item is ticked. Extras are only inserted. Without an open
// editor of that number nothing happens.
void mnu_Genre_Click(Module& m, form_Main& f, int index);
void mnu_Country_Click(Module& m, form_Main& f, int index);
void mnu_Language_Click(Module& m, form_Main& f, int index);
void mnu_Extra_Click(Module& m, form_Main& f, int index);

} // namespace sc
