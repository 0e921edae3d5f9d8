#pragma once
// The main window's Export and Import of title files.

class form_Main;

namespace sc {

struct Module;

// Writes a title file of every selected title into a folder the person
// chooses.
void ExportTitlesCommand(Module& m, form_Main& f);
// Adds the titles of the title files the person chooses.
void ImportTitlesCommand(Module& m, form_Main& f);

// Registers "ExportTitles" and "ImportTitles" and lets drops import title
// files (Module::ImportTitleFile).
void InstallTitleFileCommands(Module& m, form_Main& f);

} // namespace sc
