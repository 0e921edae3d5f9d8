#pragma once

class form_Main;

namespace sc {
struct Module;

// Registers the main window's commands "ExportDatabase" (Database, Export...)
// and "ImportDatabase" (Database, Import...), which show the export and the
// text import dialog.
void InstallExportImportCommands(Module& m, form_Main& main);

} // namespace sc
