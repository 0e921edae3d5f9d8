#pragma once

class form_Main;

namespace sc {
struct Module;

// Registers the main window's commands "Search" (Ctrl+F, the New button of
// the Search Results page) and "Replace" (Ctrl+R).
void InstallSearchCommands(Module& m, form_Main& main);

} // namespace sc
