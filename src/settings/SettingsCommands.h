#pragma once

class form_Main;

namespace sc {

struct Module;

// Registers the main window's command "Settings" (menu item "Settings...",
// toolbar button "Settings", F12): the settings dialog, shown modally.
void InstallSettingsCommands(Module& m, form_Main& main);

} // namespace sc
