/*
 * Starts the program and hands it to the Qt event loop. Before the first window it sets up the
 * start-up probe and the password prompt, and fills one sc::Module with look-ups and with
 * functions that each add a group of commands to the main window. sc::Main then gets this module
 * and a function that shows the splash window. The module lives on main's stack and is captured by
 * reference, so it has to outlast the windows that app.exec() serves.
 */
#include "StartupProbe.h"
#include "mainwin/form_Main.h"
#include "reports/SearchCommands.h"
#include "reports/form_Print.h"
#include "reports/form_Report.h"
#include "editors/Editors.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/TitleFileCommands.h"
#include "settings/SettingsCommands.h"
#include "settings/form_Splash.h"
#include "online/OnlineCommands.h"
#include "online/form_Download.h"
#include "online/form_UPCSearch.h"
#include "core/ErrorTrap.h"
#include "platform/Browser.h"
#include "platform/GuardedApplication.h"
#include "store/Module.h"
#include "store/Startup.h"
#include "storewin/form_Password.h"

int main(int argc, char** argv)
{
    // Comes before the application is made, so the time Qt takes to start is part of the printed
    // figure.
    StartupProbe::startClock();
    platform::GuardedApplication app(argc, argv);
    // Needs the application: the probe becomes a child of qApp and filters its events.
    // printPagesOf comes after it, because it returns at once while there is no probe.
    StartupProbe::installIfAsked();
    StartupProbe::printPagesOf<platform::Browser>();
    sc::InstallPasswordPrompt();
    sc::Module module;
    online::InstallLookup(module);
    online::InstallUPCSearch(module);
    // Each extension casts its widget to form_Main without a check, so only the main window may be
    // passed to it.
    module.MainWindowExtensions.push_back(
        [&module](QWidget* w) { sc::InstallEditorCommands(module, *static_cast<form_Main*>(w)); });
    module.MainWindowExtensions.push_back(
        [&module](QWidget* w) { InstallReportCommands(module, *static_cast<form_Main*>(w)); });
    module.MainWindowExtensions.push_back(
        [&module](QWidget* w) { sc::InstallSearchCommands(module, *static_cast<form_Main*>(w)); });
    module.MainWindowExtensions.push_back(
        [&module](QWidget* w) { sc::InstallExportImportCommands(module, *static_cast<form_Main*>(w)); });
    module.MainWindowExtensions.push_back(
        [&module](QWidget* w) { sc::InstallTitleFileCommands(module, *static_cast<form_Main*>(w)); });
    module.MainWindowExtensions.push_back(
        [&module](QWidget* w) { online::InstallOnlineCommands(module, *static_cast<form_Main*>(w)); });
    module.MainWindowExtensions.push_back(
        [&module](QWidget* w) { InstallPrintCommands(module, *static_cast<form_Main*>(w)); });
    module.MainWindowExtensions.push_back(
        [&module](QWidget* w) { sc::InstallSettingsCommands(module, *static_cast<form_Main*>(w)); });
    try {
        sc::Main(module, [&module] {
            auto* splash = new form_Splash(module);
            splash->show();
        });
    } catch (const std::exception& e) {
        // Before the first window there is nothing to go on with.
        platform::ErrorTrap::report(QStringLiteral("Module.Main"), platform::errorText(e));
        // Leaves before app.exec(), so a failed start ends with exit code 1 instead of waiting in
        // an event loop.
        return 1;
    }
    return app.exec();
}
