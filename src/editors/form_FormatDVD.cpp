/*
 * Binds the shared title editor to the DVD medium and reloads its open window.
 */
#include "editors/form_FormatDVD.h"

form_FormatDVD::form_FormatDVD(sc::Module& m, QWidget* parent) : sc::TitleEditor(m, sc::dvdMedium(), parent) {}

namespace sc {

void ShowDVD(Module&)
{
    if (TitleEditor* e = TitleEditor::openEditor(dvdMedium().letter))
        e->ShowTitle();
}

} // namespace sc
