/*
 * Opens the window that about::Main makes from the command-line arguments and runs until it is
 * finished, or ends at once with 0 when none comes back.
 */
#include "about/About.h"
#include "about/form_Main.h"
#include "platform/GuardedApplication.h"
#include "store/Module.h"

int main(int argc, char** argv)
{
    platform::GuardedApplication app(argc, argv);
    sc::Module module;
    about::SingleInstance instance;
    const std::unique_ptr<about::form_Main> window = about::Main(module, app.arguments().mid(1), instance);
    if (!window)
        return 0;
    // Close and Esc end the program.
    QObject::connect(window.get(), &QDialog::finished, &app, &QCoreApplication::quit);
    return app.exec();
}
