/*
 * Drives sc::DisplayPicture against small hand-built windows and checks what it leaves on the
 * picture label, its frame and the caption box. A test builds a PictureWindow, usually draws a
 * real image file, in some cases puts a one-title DVD table behind the module, and then reads
 * geometry, pixmap, tool tips and caption back from the widgets. The module is shared by the steps
 * of one test, so a setting or recordset put there stays in force for later calls. The context
 * string, such as "DVD" or "ShowPicture", decides which texts are touched.
 */
#include "testutil.h"

#include "core/BusyCursor.h"
#include "core/dao.h"
#include "store/Module.h"
#include "storewin/PictureDisplay.h"
#include "store/Schema.h"
#include "store/Settings.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <memory>

namespace {

// A window with the controls DisplayPicture addresses by name.
struct PictureWindow {
    // Owns the controls below through Qt's parent links, so the raw pointers are never deleted by
    // hand and end with the window.
    QWidget window;
    QFrame* frame;
    QLabel* image;
    // Stays null when the window is built without a caption box.
    QLineEdit* caption = nullptr;

    explicit PictureWindow(QSize frameSize, bool withCaption = true)
    {
        frame = new QFrame(&window);
        frame->setObjectName("pic_Picture");
        frame->setGeometry(QRect(QPoint(10, 10), frameSize));
        // The label is a child of the frame, so the expected rectangles are in the frame's
        // coordinates and its (10, 10) offset does not enter them.
        image = new QLabel(frame);
        image->setObjectName("img_Picture");
        if (withCaption) {
            caption = new QLineEdit(&window);
            caption->setObjectName("txt_PictureCaption");
        }
    }
};

} // namespace

class PictureTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m.AppDir = appDir();
    }

    // A real picture file of w x h pixels.
    QString picture(const QString& name, int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        const QString file = path(name);
        // The format is given outright, so the file holds PNG data whatever its name; tests pass
        // names like "front" that have no suffix to choose by.
        EXPECT_TRUE(img.save(file, "PNG"));
        return file;
    }

    // A DVD table with one title whose "Picture Caption" is given, current.
    void dvdTitle(const QString& caption)
    {
        db = dao::Database::create(path("films.twdb"));
        db->execute(sc::schema::dvdTable().createSql());
        std::shared_ptr<dao::Recordset> rs = db->openRecordset("DVD");
        rs->addNew();
        rs->setField("ID", 1);
        rs->setField("Title", "Heat");
        rs->setField("Picture Caption", caption);
        rs->update();
        // Puts the recordset on the row just added, since the caption is read from the current
        // record.
        rs->moveFirst();
        m.DVDRecordset = rs;
    }

    sc::Module m;
    // Filled by dvdTitle alone; null in tests that need no record.
    std::shared_ptr<dao::Database> db;
};

TEST_F(PictureTest, PicturesAreFittedIntoTheFrame)
{
    // A picture larger than the frame shrinks by the tighter side and is centred: 600x400 in
    // 200x100 is limited by height, 100/400 = 0.25, giving 150x100 with (200-150)/2 = 25 on the
    // left. A smaller one keeps its size: 60x40 sits at (200-60)/2 = 70 and (200-40)/2 = 80.
    const struct {
        QSize picture, frame;
        QRect shown;
        bool stretched;
    } cases[] = {
        {{400, 200}, {200, 200}, {0, 50, 200, 100}, true},
        {{100, 400}, {200, 200}, {75, 0, 50, 200}, true},
        {{60, 40}, {200, 200}, {70, 80, 60, 40}, false},
        {{600, 400}, {200, 100}, {25, 0, 150, 100}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        PictureWindow w(c.frame);
        sc::DisplayPicture(m, picture("p.png", c.picture.width(), c.picture.height()), &w.window, "ShowPicture");
        EXPECT_EQ(w.image->geometry(), c.shown);
        EXPECT_EQ(w.image->hasScaledContents(), c.stretched);
        // The pixmap keeps its full size; the label does the shrinking through its scaled
        // contents.
        EXPECT_EQ(w.image->pixmap().size(), c.picture);
        // The window is not shown here, so isVisible would be false in any case; isHidden tells
        // about the label itself.
        EXPECT_FALSE(w.image->isHidden());
    }
    EXPECT_EQ(platform::BusyCursor::depth(), 0);
}

TEST_F(PictureTest, BorderFollowsTheSetting)
{
    PictureWindow w({200, 200});
    const QString file = picture("p.png", 50, 50);
    sc::saveSetting(m, "PictureBorder", "1");
    sc::DisplayPicture(m, file, &w.window, "ShowPicture");
    EXPECT_EQ(w.image->frameShape(), QFrame::Box);
    // The same window is used again, so this call has to take the box away, not merely leave it
    // off.
    sc::saveSetting(m, "PictureBorder", "False");
    sc::DisplayPicture(m, file, &w.window, "ShowPicture");
    EXPECT_EQ(w.image->frameShape(), QFrame::NoFrame);
}

TEST_F(PictureTest, PlaceholderTextsPerContext)
{
    const QString placeholder = appDir() + "data05.kll";
    ASSERT_TRUE(QFile::copy(shareDir() + "data05.kll", placeholder));
    for (const char* context : {"Tape", "LD", "DVD", "ShowPicture"}) {
        SCOPED_TRACE(context);
        PictureWindow w({200, 200});
        // Old texts are planted so that a cleared text can be told from one left alone.
        w.frame->setToolTip("old.jpg");
        w.caption->setText("Old caption");
        sc::DisplayPicture(m, placeholder, &w.window, context);

        EXPECT_FALSE(w.image->pixmap().isNull()) << "the installed no-picture image loads";
        EXPECT_EQ(w.image->toolTip(), "No Picture assigned");
        // The picture window clears the frame's tool tip and keeps the caption; the three editors
        // do the reverse.
        if (QLatin1String(context) == QLatin1String("ShowPicture")) {
            EXPECT_EQ(w.frame->toolTip(), "");
            EXPECT_EQ(w.caption->text(), "Old caption");
        } else {
            EXPECT_EQ(w.frame->toolTip(), "old.jpg") << "left to the caller";
            EXPECT_EQ(w.caption->text(), "");
        }
    }
}

TEST_F(PictureTest, CaptionComesFromTheRecordElseFromTheFileName)
{
    const QString file = picture("cover.front.jpg", 30, 30);
    const struct {
        const char* stored;
        // Without a stored caption the name is cut at its last dot only, so "cover.front.jpg"
        // gives "cover.front".
        const char* shown;
    } cases[] = {{"", "cover.front"}, {"Special Edition", "Special Edition"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        dvdTitle(c.stored);
        PictureWindow w({200, 200});
        sc::DisplayPicture(m, file, &w.window, "DVD");
        EXPECT_EQ(w.caption->text(), c.shown);
        EXPECT_EQ(w.frame->toolTip(), "cover.front.jpg");
        EXPECT_EQ(w.image->toolTip(), "Doubleclick to Launch Picture Viewer");
        // The next round creates films.twdb again, so the recordset is dropped, the database
        // closed and its file removed first.
        m.DVDRecordset.reset();
        db->close();
        QFile::remove(path("films.twdb"));
    }
}

TEST_F(PictureTest, CaptionIgnoresOtherMediaAndMissingRecords)
{
    dvdTitle("Special Edition");
    const QString file = picture("front", 30, 30);
    PictureWindow w({200, 200});

    // The Tape editor's caption does not come from the DVD table.
    sc::DisplayPicture(m, file, &w.window, "Tape");
    EXPECT_EQ(w.caption->text(), "front") << "a name without a dot is used whole";

    // No current record: past the end of the table.
    m.DVDRecordset->moveLast();
    m.DVDRecordset->moveNext();
    ASSERT_TRUE(m.DVDRecordset->eof());
    // The stored "Special Edition" is out of reach at the end of the table, so the file name is
    // used instead.
    sc::DisplayPicture(m, file, &w.window, "DVD");
    EXPECT_EQ(w.caption->text(), "front");

    // The picture window gets neither caption nor image tool tip.
    m.DVDRecordset->moveFirst();
    w.caption->setText("untouched");
    w.image->setToolTip("set by the picture window");
    sc::DisplayPicture(m, file, &w.window, "ShowPicture");
    EXPECT_EQ(w.caption->text(), "untouched");
    EXPECT_EQ(w.image->toolTip(), "set by the picture window");
    EXPECT_EQ(w.frame->toolTip(), "front");
}

TEST_F(PictureTest, EmptyPathAndUnreadableFileClearTheImage)
{
    PictureWindow w({200, 200});
    const QString good = picture("good.png", 40, 40);
    // A picture is loaded first, so that an empty pixmap later means it was cleared.
    sc::DisplayPicture(m, good, &w.window, "ShowPicture");
    ASSERT_FALSE(w.image->pixmap().isNull());

    sc::DisplayPicture(m, QString(), &w.window, "ShowPicture");
    EXPECT_TRUE(w.image->pixmap().isNull());
    EXPECT_EQ(w.frame->toolTip(), "");
    EXPECT_FALSE(w.image->isHidden());

    sc::DisplayPicture(m, good, &w.window, "ShowPicture");
    ASSERT_FALSE(w.image->pixmap().isNull());
    const QString broken = path("broken.jpg");
    writeAll(broken, "this is not a picture");
    sc::DisplayPicture(m, broken, &w.window, "DVD");
    EXPECT_TRUE(w.image->pixmap().isNull()) << "the previous picture must not stay under this name";
    // The texts still follow the name.
    EXPECT_EQ(w.frame->toolTip(), "broken.jpg");
    EXPECT_EQ(w.caption->text(), "broken");
    EXPECT_EQ(w.image->toolTip(), "Doubleclick to Launch Picture Viewer");

    sc::DisplayPicture(m, path("missing.png"), &w.window, "ShowPicture");
    EXPECT_TRUE(w.image->pixmap().isNull());
    EXPECT_EQ(w.frame->toolTip(), "missing.png");
}

TEST_F(PictureTest, WindowWithoutCaptionBoxGetsTheRest)
{
    PictureWindow w({100, 100}, false);
    // "LD" is a context that normally writes a caption; the absent box must not stop the tool tips
    // and the fitting.
    sc::DisplayPicture(m, picture("a.b.png", 10, 10), &w.window, "LD");
    EXPECT_EQ(w.frame->toolTip(), "a.b.png");
    EXPECT_EQ(w.image->toolTip(), "Doubleclick to Launch Picture Viewer");
    // 10x10 in a 100x100 frame: (100-10)/2 = 45 on both axes.
    EXPECT_EQ(w.image->geometry(), QRect(45, 45, 10, 10));
}
