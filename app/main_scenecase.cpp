#include "settings/form_Splash.h"
#include "store/Module.h"
#include "store/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    sc::Module module;
    sc::Main(module, [&module] {
        auto* splash = new form_Splash(module);
        splash->show();
    });
    return app.exec();
}
