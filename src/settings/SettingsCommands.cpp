/*
 * Binds one command to a handler that builds a new dialog and runs it inside an error trap. The
 * handler keeps references, so the module and the main window must outlive the command.
 */
#include "settings/SettingsCommands.h"

#include "mainwin/form_Main.h"
#include "core/ErrorTrap.h"
#include "settings/form_Settings.h"
#include "store/Module.h"

#include <memory>

namespace sc {

void InstallSettingsCommands(Module& m, form_Main& main)
{
    main.setCommand(QStringLiteral("Settings"), [&m, &main] {
        platform::ErrorTrap::run("form_Main", "mnu_MenuSettings_Click", [&] {
            // Loaded afresh for every opening.
            auto dialog = std::make_unique<form_Settings>(m, main);
            dialog->exec();
        });
    });
}

} // namespace sc
