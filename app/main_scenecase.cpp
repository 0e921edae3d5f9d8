#include "StartupProbe.h"
#include "mainwin/form_Main.h"
#include "reports/SearchCommands.h"
#include "reports/form_Report.h"
#include "editors/Editors.h"
#include "settings/form_Splash.h"
#include "online/form_Download.h"
#include "store/Module.h"
#include "store/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    StartupProbe::startClock();
    QApplication app(argc, argv);
    StartupProbe::installIfAsked();
    sc::Module module;
    online::InstallLookup(module);
    module.MainWindowExtensions.push_back(
        [&module](QWidget* w) { sc::InstallEditorCommands(module, *static_cast<form_Main*>(w)); });
    module.MainWindowExtensions.push_back(
        [&module](QWidget* w) { InstallReportCommands(module, *static_cast<form_Main*>(w)); });
    module.MainWindowExtensions.push_back(
        [&module](QWidget* w) { sc::InstallSearchCommands(module, *static_cast<form_Main*>(w)); });
    sc::Main(module, [&module] {
        auto* splash = new form_Splash(module);
        splash->show();
    });
    return app.exec();
}
