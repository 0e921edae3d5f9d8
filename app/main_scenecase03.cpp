#include "platform/GuardedApplication.h"
#include "viewer/Viewer.h"
#include "viewer/form_Main.h"

int main(int argc, char** argv)
{
    platform::GuardedApplication app(argc, argv);
    viewer::Module module;
    const std::unique_ptr<viewer::form_Main> window = viewer::Main(module, app.arguments().mid(1));
    if (!window)
        return 0;
    // OK, Close and the close box end the program.
    QObject::connect(window.get(), &QDialog::finished, &app, &QCoreApplication::quit);
    return app.exec();
}
