#pragma once
#include <QWidget>

class QTimer;

namespace sc {
struct Module;
}

// The start screen: a borderless window whose timer, 300 ms after it was
// shown, opens the main window and closes the start screen.
class form_Splash : public QWidget {
    Q_OBJECT
public:
    explicit form_Splash(sc::Module& m, QWidget* parent = nullptr);

    QTimer* tim_Splash = nullptr;

private:
    void tim_Splash_Timer();
    sc::Module& m_;
};
