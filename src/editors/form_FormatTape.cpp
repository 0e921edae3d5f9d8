/*
 * Binds the shared title editor to the Tape medium and reloads its open window.
 */
#include "editors/form_FormatTape.h"

form_FormatTape::form_FormatTape(sc::Module& m, QWidget* parent) : sc::TitleEditor(m, sc::tapeMedium(), parent) {}

namespace sc {

void ShowTape(Module&)
{
    if (TitleEditor* e = TitleEditor::openEditor(tapeMedium().letter))
        e->ShowTitle();
}

} // namespace sc
