#pragma once
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <span>

class QTimer;
class form_Main;

namespace sc {
struct Module;
}

// The start screen: a borderless window cut to the outline of its picture, an
// opened clapperboard with the program's name on the slate. Once it is
// painted, the main window's controls are built while it shows; its timer,
// 300 ms after the window was made, runs the main window's load, shows it and
// closes the start screen.
class form_Splash : public QWidget {
    Q_OBJECT
public:
    explicit form_Splash(sc::Module& m, QWidget* parent = nullptr);

    QTimer* tim_Splash = nullptr;

    // Size of the picture and the window, in pixels (8955 x 5730 twips).
    static constexpr int DesignWidth = 597;
    static constexpr int DesignHeight = 382;

    // The picture at its own size (times the device pixel ratio): opaque on
    // every pixel of the window region, transparent elsewhere.
    static QImage Picture(qreal devicePixelRatio = 1);

    // The coordinate tables in design pixels (picture pixels at 15 twips per
    // pixel, origin top left, y downward): GP0 the outline of the drawing,
    // clockwise; GP1 to GP3 the small polygons that touch up its edge.
    static int GP0Count();
    static qint16 GP0X(int index);
    static qint16 GP0Y(int index);
    static int GP1Count();
    static qint16 GP1X(int index);
    static qint16 GP1Y(int index);
    static int GP2Count();
    static qint16 GP2X(int index);
    static qint16 GP2Y(int index);
    static int GP3Count();
    static qint16 GP3X(int index);
    static qint16 GP3Y(int index);

    // One shape applied to the region after the outline, in table order.
    struct RegionStep {
        enum Operation { Union, Difference };
        int polygon;                     // 0: the rectangle below; 1 to 3: that small polygon
        qint16 left, top, right, bottom; // design pixels, right and bottom exclusive
        Operation operation;
    };
    static std::span<const RegionStep> RegionSteps();

    // One design coordinate on the device: v x scale x 15 / twipsPerPixel +
    // offset, to the nearest whole number, an exact half to the even one.
    static int DeviceCoordinate(qint16 v, float scale, double twipsPerPixel, qint16 offset);

    // The window region from the tables. Qt's widget pixels are 15 twips
    // each whatever the screen (it scales for high resolutions itself), so
    // the window passes the defaults.
    static QRegion CreateFormRegion(float scaleX, float scaleY, qint16 offsetX, qint16 offsetY,
                                    double twipsPerPixelX = 15.0, double twipsPerPixelY = 15.0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tim_Splash_Timer();
    // The main window without its load (once).
    void buildMainWindow();
    sc::Module& m_;
    QImage picture_;
    QPointer<form_Main> main_;
    bool mainRequested_ = false;
};
