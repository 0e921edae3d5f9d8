#pragma once
#include "editors/TitleEditor.h"

// The DVD editor: table "DVD".
class form_FormatDVD : public sc::TitleEditor {
    Q_OBJECT
public:
    explicit form_FormatDVD(sc::Module& m, QWidget* parent = nullptr);
};

namespace sc {
// Loads the title whose ID is CurrentID into the open DVD editor; nothing
// when none is open.
void ShowDVD(Module& m);
} // namespace sc
