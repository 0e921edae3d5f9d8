#pragma once
#include "editors/TitleEditor.h"

// The LaserDisc editor: table "LD".
class form_FormatLD : public sc::TitleEditor {
    Q_OBJECT
public:
    explicit form_FormatLD(sc::Module& m, QWidget* parent = nullptr);
};

namespace sc {
// Loads the title whose ID is CurrentID into the open LaserDisc editor; nothing
// when none is open.
void ShowLD(Module& m);
} // namespace sc
