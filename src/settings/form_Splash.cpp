#include "settings/form_Splash.h"

#include "mainwin/form_Main.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

form_Splash::form_Splash(sc::Module& m, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_(m)
{
    setObjectName(QStringLiteral("form_Splash"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* label = new QLabel(platform::Dialogs::appTitle(), this);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSize(f.pointSize() * 2);
    label->setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    // 8955 x 5730 twips.
    resize(597, 382);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());

    tim_Splash = new QTimer(this);
    tim_Splash->setObjectName(QStringLiteral("tim_Splash"));
    tim_Splash->setInterval(300);
    connect(tim_Splash, &QTimer::timeout, this, &form_Splash::tim_Splash_Timer);
    tim_Splash->start();
}

void form_Splash::tim_Splash_Timer()
{
    tim_Splash->stop();
    platform::BusyCursor busy;
    auto* main = new form_Main(m_);
    main->show();
    close();
}
