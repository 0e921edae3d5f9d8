/*
 * Binds the main window's export and import commands to functions that open a modal dialog. Each
 * click builds a new dialog, runs it inside ErrorTrap::run and destroys it when it closes, so no
 * dialog state lasts from one click to the next.
 */
#include "exchange/ExportImportCommands.h"

#include "exchange/form_Export.h"
#include "exchange/form_Import.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/ErrorTrap.h"
#include "store/Module.h"

#include <memory>

namespace sc {

namespace {

void mnu_DatabaseExport_Click(Module& m, form_Main& main)
{
    platform::ErrorTrap::run("form_Main", "mnu_DatabaseExport_Click", [&] {
        std::unique_ptr<form_Export> dialog;
        {
            // The hourglass while the dialog loads; the dialog itself takes input.
            platform::BusyCursor busy;
            // The dialog is held by pointer so that it can outlive this block, while the busy
            // cursor ends before exec().
            dialog = std::make_unique<form_Export>(m, main);
        }
        dialog->exec();
    });
}

void mnu_DatabaseImport_Click(Module& m, form_Main& main)
{
    platform::ErrorTrap::run("form_Main", "mnu_DatabaseImport_Click", [&] {
        form_Import dialog(m, main);
        dialog.exec();
    });
}

} // namespace

void InstallExportImportCommands(Module& m, form_Main& main)
{
    // The commands capture references, so the module and the window must exist as long as the
    // commands can be run.
    main.setCommand(QStringLiteral("ExportDatabase"), [&m, &main] { mnu_DatabaseExport_Click(m, main); });
    main.setCommand(QStringLiteral("ImportDatabase"), [&m, &main] { mnu_DatabaseImport_Click(m, main); });
}

} // namespace sc
