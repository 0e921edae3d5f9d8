/*
 * Binds the shared title editor to the LaserDisc medium and reloads its open window.
 */
#include "editors/form_FormatLD.h"

form_FormatLD::form_FormatLD(sc::Module& m, QWidget* parent) : sc::TitleEditor(m, sc::ldMedium(), parent) {}

namespace sc {

void ShowLD(Module&)
{
    if (TitleEditor* e = TitleEditor::openEditor(ldMedium().letter))
        e->ShowTitle();
}

} // namespace sc
