#include "input.h"
#include "testutil.h"

#include "platform/BusyCursor.h"
#include "settings/form_Splash.h"
#include "store/Module.h"
#include "store/Startup.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

class SplashTest : public TempHome {};

namespace {

int visibleTopLevels(const char* name)
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->objectName() == QLatin1String(name) && w->isVisible();
    return n;
}

QWidget* visibleTopLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

TEST_F(SplashTest, ShapedBorderlessWindowOfTheDesignSize)
{
    sc::Module m;
    form_Splash splash(m);
    splash.setAttribute(Qt::WA_DeleteOnClose, false);
    splash.tim_Splash->stop();

    EXPECT_EQ(splash.size(), QSize(597, 382));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.windowType(), Qt::SplashScreen) << "no task-bar entry";

    const QRegion mask = splash.mask();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_TRUE(splash.rect().contains(mask.boundingRect()));
    EXPECT_EQ(mask, form_Splash::CreateFormRegion(1, 1, 0, 0));
}

TEST_F(SplashTest, RegionFollowsTheDrawing)
{
    const QRegion region = form_Splash::CreateFormRegion(1, 1, 0, 0);
    const struct {
        QPoint p;
        bool inside;
        const char* what;
    } points[] = {
        {{152, 176}, true, "reel hub"},
        {{40, 176}, true, "reel rim"},
        {{400, 200}, true, "board"},
        {{400, 78}, true, "open stick"},
        {{232, 127}, true, "hinge"},
        {{400, 336}, true, "film frame"},
        {{590, 366}, true, "film strip's far corner"},
        {{211, 311}, false, "perforation"},
        {{579, 360}, false, "last perforation"},
        {{180, 311}, true, "strip under the reel keeps its perforations closed"},
        {{560, 110}, false, "wedge between stick and board"},
        {{400, 298}, false, "gap between board and strip"},
        {{2, 2}, false, "top left corner"},
        {{595, 380}, false, "bottom right corner"},
        {{20, 340}, false, "below the reel"},
    };
    for (const auto& c : points)
        EXPECT_EQ(region.contains(c.p), c.inside) << c.what;

    // Right and bottom of a rectangle are exclusive: the strip ends at x 591.
    EXPECT_TRUE(region.contains(QPoint(591, 340)));
    EXPECT_FALSE(region.contains(QPoint(592, 340)));
}

TEST_F(SplashTest, PictureAndRegionCoverTheSamePixels)
{
    const QImage picture = form_Splash::Picture();
    ASSERT_EQ(picture.size(), QSize(597, 382));
    const QRegion region = form_Splash::CreateFormRegion(1, 1, 0, 0);
    long area = 0, differ = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const bool inside = region.contains(QPoint(x, y));
            const bool drawn = qAlpha(picture.pixel(x, y)) >= 128;
            area += inside;
            differ += inside != drawn;
        }
    ASSERT_GT(area, 100000);
    // Only the anti-aliased edge may disagree.
    EXPECT_LT(differ, area / 100) << differ << " of " << area;
}

TEST_F(SplashTest, DeviceCoordinatesRoundHalvesToEven)
{
    const struct {
        qint16 v;
        float scale;
        double tpp;
        qint16 offset;
        int device;
    } cases[] = {
        {443, 1, 15, 0, 443}, {443, 1, 12, 0, 554}, {442, 1, 12, 0, 552}, {441, 1, 12, 0, 551},
        {1, 0.5f, 15, 0, 0},  {3, 0.5f, 15, 0, 2},  {10, 2, 15, 5, 25},   {100, 1, 20, -4, 71},
    };
    for (const auto& c : cases)
        EXPECT_EQ(form_Splash::DeviceCoordinate(c.v, c.scale, c.tpp, c.offset), c.device)
            << c.v << " x " << c.scale << " at " << c.tpp << " + " << c.offset;
}

TEST_F(SplashTest, RegionScalesWithTwipsPerPixelAndOffset)
{
    const QRegion design = form_Splash::CreateFormRegion(1, 1, 0, 0);
    const QRegion large = form_Splash::CreateFormRegion(1, 1, 0, 0, 12, 12);
    const QRect d = design.boundingRect(), l = large.boundingRect();
    EXPECT_EQ(d.left(), 12);
    EXPECT_EQ(d.right(), 591);
    EXPECT_EQ(d.bottom(), 367);
    EXPECT_EQ(l.left(), 15);
    EXPECT_EQ(l.right(), 739);
    EXPECT_EQ(l.bottom(), 459);
    EXPECT_TRUE(large.contains(QPoint(190, 220))) << "reel hub";
    EXPECT_FALSE(large.contains(QPoint(264, 389))) << "perforation (211, 311) scaled";

    const QRegion moved = form_Splash::CreateFormRegion(1, 1, 7, -3);
    EXPECT_EQ(moved, design.translated(7, -3));
}

TEST_F(SplashTest, TimerShowsTheMainWindowOnceAndCloses)
{
    sc::Module m;
    QPointer<form_Splash> splash;
    sc::Main(m, [&] {
        splash = new form_Splash(m);
        splash->show();
    });
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->tim_Splash->interval(), 300);
    EXPECT_TRUE(splash->tim_Splash->isActive());
    EXPECT_EQ(visibleTopLevels("form_Main"), 0);

    // A guard against a hang, not a measured time.
    QDeadlineTimer guard(20000);
    while (!visibleTopLevel("form_Main") && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    EXPECT_EQ(visibleTopLevels("form_Main"), 1);
    EXPECT_TRUE(splash.isNull()) << "the start screen is closed for good";
    EXPECT_EQ(visibleTopLevels("form_Splash"), 0);
    EXPECT_EQ(platform::BusyCursor::depth(), 0);

    if (QWidget* main = visibleTopLevel("form_Main"))
        main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The start screen offers nothing to click or type: a click or a key
// neither closes it nor opens anything; only its timer goes on.
TEST_F(SplashTest, ClicksAndKeysChangeNothing)
{
    sc::Module m;
    QPointer<form_Splash> splash;
    sc::Main(m, [&] {
        splash = new form_Splash(m);
        splash->show();
    });
    ASSERT_TRUE(splash);
    splash->tim_Splash->stop();   // held, so the test sees the screen alone
    ASSERT_TRUE(input::showActive(splash));
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
        ASSERT_TRUE(input::click(splash, b, {}, QPoint(190, 220)));
    ASSERT_TRUE(input::doubleClick(splash, QPoint(190, 220)));
    for (int k : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Space), int(Qt::Key_F4)})
        ASSERT_TRUE(input::key(k));
    QCoreApplication::processEvents();
    EXPECT_TRUE(splash && splash->isVisible());
    EXPECT_EQ(visibleTopLevels("form_Main"), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    splash->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
