#include "editors/Editors.h"

#include "editors/form_FormatDVD.h"
#include "editors/form_FormatLD.h"
#include "editors/form_FormatTape.h"

namespace sc {

std::unique_ptr<TitleEditor> CreateTitleEditor(Module& m, QChar letter, QWidget* parent)
{
    switch (letter.unicode()) {
    case 'T':
        return std::make_unique<form_FormatTape>(m, parent);
    case 'L':
        return std::make_unique<form_FormatLD>(m, parent);
    case 'D':
        return std::make_unique<form_FormatDVD>(m, parent);
    default:
        return nullptr;
    }
}

} // namespace sc
