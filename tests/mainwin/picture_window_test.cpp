/*
 * Runs the ShowPicture command over two titles, D1 with a 120 x 90 picture and T2 without one, and
 * checks the window's size, pop-up, keys and stored settings. The usual path is to store
 * PictureFormat, select a title in the All list, run the command and take the window from
 * pictureWindow(). Places and sizes are stored in twips but read from the widget in pixels. Opened
 * links land in a list instead of reaching the desktop.
 */
#include "input.h"
#include "mainwin_fixture.h"

#include "mainwin/Commands.h"
#include "mainwin/form_Picture.h"
#include "core/Dialogs.h"
#include "core/SettingsStore.h"
#include "core/Shell.h"
#include "store/Settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>

// The picture window opened by Show Picture over a real collection.
class PictureWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QDir().mkpath(path("Pictures"));
        m->Settings.save("PictureFolder", path("Pictures"));
        m->Settings.save("PictureLeft", "1500");
        m->Settings.save("PictureTop", "1500");
        // At 15 twips to the pixel, 3000 x 4500 makes a window of 200 x 300 pixels.
        m->Settings.save("PictureWidth", "3000");
        m->Settings.save("PictureHeight", "4500");
        QImage img(120, 90, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.save(path("Pictures/cover.png"));
        // The stored path is relative and has a folder in it, so the tests can tell whether the
        // window reduces it to the file name.
        addTitle('D', 1, "Has Cover", {{"Picture", "../Pictures/cover.png"}, {"Picture Caption", "Front"}});
        addTitle('T', 2, "No Cover");
        // selectTitle finds rows by key, so the lists must hold both titles before a test starts.
        refreshEverything();
        platform::setUrlOpener([this](const QUrl& u) {
            opened << u;
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captured this fixture, so it is taken out before the fixture goes.
        platform::setUrlOpener({});
        MainWindowTest::TearDown();
    }
    void selectTitle(const QString& key)
    {
        f->tab_Main->setCurrentIndex(form_Main::PageAll);
        f->lst_All->setCurrentRow(f->lst_All->row(key));
    }
    // The command toggles: with a picture window already open it closes that one, and the result
    // is null. Call this only while none is open.
    form_Picture* open(const QString& format, const QString& key)
    {
        m->Settings.save("PictureFormat", format);
        selectTitle(key);
        f->runCommand("ShowPicture");
        return f->pictureWindow();
    }
    static int twips(int pixels) { return pixels * 15; }

    QList<QUrl> opened;
};

TEST_F(PictureWindowTest, FitPictureModeKeepsTheSizeButNotBelowTheMinimum)
{
    form_Picture* p = open("0", "D1");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(f->mnu_FeaturesShowPicture->isChecked());
    EXPECT_EQ(sc::settingText(*m, "StartUpShowShowPicture"), "1");
    EXPECT_EQ(p->size(), QSize(200, 300));
    EXPECT_EQ(p->pictureFile(), "cover.png");   // the name from the collection reduced to the folder
    EXPECT_EQ(p->img_Picture->toolTip(), "Front");
    EXPECT_FALSE(p->img_Picture->pixmap().isNull());
    // The frame takes 8 pixels of the width, the same 8 that the fitted size in the next test
    // adds.
    EXPECT_EQ(p->pic_Picture->width(), 200 - 8);

    p->resize(20, 30);
    QApplication::processEvents();
    EXPECT_EQ(p->size(), QSize(62, 75));   // 930 x 1125 twips
    // The re-fit waits for the timer, then fits the same picture anew.
    p->resize(400, 500);
    QApplication::processEvents();
    EXPECT_TRUE(p->tim_Resize->isActive());
    // Calls the timer's handler directly instead of waiting for it to fire; the handler also has
    // to stop the timer.
    p->tim_Resize_Timer();
    EXPECT_FALSE(p->tim_Resize->isActive());
    EXPECT_EQ(p->pictureFile(), "cover.png");
    EXPECT_LE(p->img_Picture->width(), p->pic_Picture->width());
}

TEST_F(PictureWindowTest, FitWindowModeSnapsBackToThePicture)
{
    form_Picture* p = open("1", "D1");
    ASSERT_TRUE(p);
    // Picture plus frame: 128 x 109 pixels. The stored 200 x 300 has no effect on the size in this
    // mode.
    const QSize fitted(120 + 8, 90 + 19);
    EXPECT_EQ(p->size(), fitted);
    // This mode gives the full path, where format 0 gives the bare file name.
    EXPECT_EQ(p->pictureFile(), path("Pictures/cover.png"));
    p->resize(500, 500);
    QApplication::processEvents();
    EXPECT_EQ(p->size(), fitted);
}

TEST_F(PictureWindowTest, ViewerOpensTheSameFileInBothModesAndIsOffWithoutPicture)
{
    for (const char* format : {"0", "1"}) {
        form_Picture* p = open(format, "D1");
        ASSERT_TRUE(p);
        // Sets which items are enabled; called by hand because no pop-up is shown here.
        p->preparePopup();
        EXPECT_TRUE(p->mnu_Viewer->isEnabled());
        p->mnu_Viewer->trigger();
        p->mnu_Clipboard->trigger();
        EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(120, 90));
        // Without this close, the open() of the next round would shut the window instead of
        // showing one.
        f->runCommand("ShowPicture");   // closes
        EXPECT_FALSE(f->pictureWindow());
    }
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(path("Pictures/cover.png")));
    EXPECT_EQ(opened[1], opened[0]);

    form_Picture* p = open("0", "T2");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pictureFile(), "");
    p->preparePopup();
    EXPECT_FALSE(p->mnu_Viewer->isEnabled());
    EXPECT_FALSE(p->mnu_Clipboard->isEnabled());
    EXPECT_TRUE(p->mnu_Close->isEnabled());
    // A click on another title shows its picture in the open window.
    selectTitle("D1");
    // Setting the current row is not a click, so the signal is sent by hand.
    emit f->lst_All->itemClick(f->lst_All->row("D1"), Qt::LeftButton);
    EXPECT_EQ(f->pictureWindow(), p);
    EXPECT_EQ(p->pictureFile(), "cover.png");
    EXPECT_TRUE(f->mnu_FeaturesShowPicture->isChecked());
}

// Opened by F7 in the main window, the picture window has the keys at once:
// Esc, F7 and its pop-up's Close each close it, store its place and keep
// it closed at the next start, as the Show Picture command does.
TEST_F(PictureWindowTest, EscF7AndCloseEachCloseAndStoreThePlace)
{
    m->Settings.save("PictureFormat", "0");
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        // Reset in each round, so the 600 twips expected below can only come from this round's
        // close.
        m->Settings.save("PictureLeft", "0");
        ASSERT_TRUE(input::showActive(f.get()));
        selectTitle("D1");
        f->lst_All->setFocus();
        ASSERT_TRUE(input::key(Qt::Key_F7));
        form_Picture* p = f->pictureWindow();
        ASSERT_TRUE(p);
        // Activation may arrive later than the show, and the keys below must reach the picture
        // window, not the main one.
        ASSERT_TRUE(input::waitFor([p] { return QApplication::activeWindow() == p; }, 2000));
        EXPECT_EQ(sc::settingText(*m, "StartUpShowShowPicture"), "1");
        p->move(40, 50);
        if (way == 0) {
            ASSERT_TRUE(input::key(Qt::Key_Escape));
        } else if (way == 1) {
            ASSERT_TRUE(input::key(Qt::Key_F7));
        } else {
            ASSERT_TRUE(input::click(p->pic_Picture, Qt::RightButton));
            ASSERT_TRUE(input::waitFor([p] { return p->mnu_Popup->isVisible(); }, 2000));
            EXPECT_TRUE(p->mnu_Viewer->isEnabled());
            ASSERT_TRUE(input::clickMenuItem(p->mnu_Popup, p->mnu_Close));
        }
        // A widget given to deleteLater goes only when its DeferredDelete event is delivered, so
        // these are sent before the window is checked for.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(f->pictureWindow());
        EXPECT_FALSE(f->mnu_FeaturesShowPicture->isChecked());
        // The move to x = 40 is stored as 40 * 15 = 600; the width was not touched and stays 3000.
        EXPECT_EQ(sc::settingText(*m, "PictureLeft"), QString::number(twips(40)));
        EXPECT_EQ(sc::settingText(*m, "PictureWidth"), "3000");
        EXPECT_EQ(sc::settingText(*m, "StartUpShowShowPicture"), "0");
    }
    // F7 twice in the main window: open, close.
    ASSERT_TRUE(input::showActive(f.get()));
    f->lst_All->setFocus();
    ASSERT_TRUE(input::key(Qt::Key_F7));
    EXPECT_TRUE(f->pictureWindow() && f->pictureWindow()->isVisible());
    // Brings the main window back to the front, so the second F7 is pressed there and not in the
    // picture window, which the loop above covered.
    ASSERT_TRUE(input::showActive(f.get()));
    f->lst_All->setFocus();
    ASSERT_TRUE(input::key(Qt::Key_F7));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f->pictureWindow());
    EXPECT_EQ(sc::settingText(*m, "StartUpShowShowPicture"), "0");
}

// The end of the program leaves an open picture window to come back.
TEST_F(PictureWindowTest, OpenAtTheEndOfTheProgramItComesBack)
{
    form_Picture* p = open("0", "D1");
    ASSERT_TRUE(p);
    // Closing the main window keeps the setting at 1, while closing the picture window by itself
    // sets it to 0.
    f->close();
    EXPECT_EQ(sc::settingText(*m, "StartUpShowShowPicture"), "1");
}

// The pop-up's items chosen by clicks: the viewer opens the picture file,
// the clipboard takes the picture as loaded from its file.
TEST_F(PictureWindowTest, PopupItemsAnswerClicks)
{
    form_Picture* p = open("0", "D1");
    ASSERT_TRUE(p);
    ASSERT_TRUE(input::showActive(p));
    for (QAction* item : {p->mnu_Viewer, p->mnu_Clipboard}) {
        SCOPED_TRACE(item->objectName().toStdString());
        ASSERT_TRUE(input::click(p->pic_Picture, Qt::RightButton));
        ASSERT_TRUE(input::waitFor([p] { return p->mnu_Popup->isVisible(); }, 2000));
        ASSERT_TRUE(input::clickMenuItem(p->mnu_Popup, item));
    }
    // Two items were clicked but one link was opened: the clipboard item opens nothing.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(path("Pictures/cover.png")));
    // The size of the file's picture, not of the one scaled to the window.
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(120, 90));
    // A right click on the strip offers nothing.
    ASSERT_TRUE(input::click(p->lab_TitleBar, Qt::RightButton));
    // Gives a pop-up the chance to appear before the check that there is none.
    QApplication::processEvents();
    EXPECT_FALSE(p->mnu_Popup->isVisible());
}
