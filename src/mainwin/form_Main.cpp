#include "mainwin/form_Main.h"

#include "platform/Dialogs.h"
#include "store/Module.h"
#include "store/Settings.h"

#include <QLabel>

namespace {
constexpr int kTwipsPerPixel = 15;
}

form_Main::form_Main(sc::Module& m, QWidget* parent) : QMainWindow(parent), m_(m)
{
    setObjectName(QStringLiteral("form_Main"));
    setWindowTitle(platform::Dialogs::appTitle());
    setAttribute(Qt::WA_DeleteOnClose);
    lab_Collection = new QLabel(this);
    lab_Collection->setObjectName(QStringLiteral("lab_Collection"));
    lab_Collection->setAlignment(Qt::AlignCenter);
    lab_Collection->setText(m.CurrentDatabasePath);
    setCentralWidget(lab_Collection);
    resize(static_cast<int>(sc::settingInt(m, QStringLiteral("Width")) / kTwipsPerPixel),
           static_cast<int>(sc::settingInt(m, QStringLiteral("Height")) / kTwipsPerPixel));
    m.MainWindow = this;
}

form_Main::~form_Main()
{
    if (m_.MainWindow == this)
        m_.MainWindow = nullptr;
}
