#pragma once
#include <QChar>
#include <memory>

class QWidget;
class form_Main;

namespace sc {

struct Module;
class TitleEditor;

// The editor of a medium letter ("T", "L", "D"), not shown yet; the caller
// sets DialogMode (and CurrentID for "Edit") and then shows it.
std::unique_ptr<TitleEditor> CreateTitleEditor(Module& m, QChar letter, QWidget* parent);

// Shows the editor of a medium letter modally over the main window with the
// DialogMode and CurrentID already set; returns when it closes.
void ShowTitleEditor(Module& m, form_Main& f, QChar letter);

// Registers the main window's commands that open the editors and the value
// dialog: "NewTape", "NewDVD", "NewLD" (refused in a supplied reference
// collection), "Edit" (a double-click on the page's list), the editors the
// lists open ("ShowTapeEditor", "ShowDVDEditor", "ShowLDEditor") and
// "CalculateValue".
void InstallEditorCommands(Module& m, form_Main& f);

} // namespace sc
