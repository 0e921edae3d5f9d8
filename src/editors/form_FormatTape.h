#pragma once
#include "editors/TitleEditor.h"

// The Tape editor: table "Tape".
class form_FormatTape : public sc::TitleEditor {
    Q_OBJECT
public:
    explicit form_FormatTape(sc::Module& m, QWidget* parent = nullptr);
};

namespace sc {
// Loads the title whose ID is CurrentID into the open Tape editor; nothing
// when none is open.
void ShowTape(Module& m);
} // namespace sc
