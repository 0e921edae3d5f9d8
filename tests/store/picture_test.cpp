#include "testutil.h"

#include "DiskFull.h"

#include "store/Module.h"
#include "store/Picture.h"
#include "store/Settings.h"

#include <QDir>
#include <QFile>

class PictureTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m.AppDir = appDir();
    }

    sc::Module m;
};

TEST(FitPicture, ShrinksByHeightThenWidthAndCentres)
{
    const struct {
        double imageW, imageH, frameW, frameH;
        double w, h, left, top;
        bool stretch;
    } cases[] = {
        {6000, 3000, 3000, 3000, 3000, 1500, 0, 750, true},
        {1500, 4500, 3000, 3000, 1000, 3000, 1000, 0, true},
        {1000, 800, 3000, 3000, 1000, 800, 1000, 1100, false},
        // The height rule already makes it narrow enough.
        {9000, 6000, 3000, 1500, 2250, 1500, 375, 0, true},
        {3000, 3000, 3000, 3000, 3000, 3000, 0, 0, false},
    };
    for (const auto& c : cases) {
        const sc::PicturePlacement p = sc::FitPicture(c.imageW, c.imageH, c.frameW, c.frameH);
        SCOPED_TRACE(testing::Message() << c.imageW << " x " << c.imageH << " in " << c.frameW << " x " << c.frameH);
        EXPECT_DOUBLE_EQ(p.width, c.w);
        EXPECT_DOUBLE_EQ(p.height, c.h);
        EXPECT_DOUBLE_EQ(p.left, c.left);
        EXPECT_DOUBLE_EQ(p.top, c.top);
        EXPECT_EQ(p.stretch, c.stretch);
    }
}

TEST_F(PictureTest, StoredNamesStayInsideThePictureFolder)
{
    sc::saveSetting(m, "PictureFolder", "/films/pics");
    const struct {
        const char* stored;
        const char* path;
    } cases[] = {
        {"cover.jpg", "/films/pics/cover.jpg"},
        {"../../etc/x.jpg", "/films/pics/x.jpg"},
        {"/abs/x.jpg", "/films/pics/x.jpg"},
        {"..\\..\\windows\\x.jpg", "/films/pics/x.jpg"},
        {"C:\\Pictures\\cover front.jpg", "/films/pics/cover front.jpg"},
        {"", ""},
        {"..", ""},
        {"../", ""},
        {"sub/.", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sc::PicturePathFor(m, c.stored), c.path) << c.stored;

    // Without the setting the default folder of the program folder is used.
    sc::saveSetting(m, "PictureFolder", "");
    EXPECT_EQ(sc::PicturePathFor(m, "../x.jpg"), appDir() + "Pictures/x.jpg");
}

// A 3 MB picture copied over another with 1 MB of room: the copy fails
// and says so, and the picture that was there stays whole.
TEST_F(PictureTest, ACopyThatDoesNotFitKeepsThePictureThatWasThere)
{
    QByteArray big(3 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + i / 4096);
    const QString source = path("elsewhere/cover.jpg");
    const QString target = path("Pictures/cover.jpg");
    writeAll(source, big);
    writeAll(target, "the other title's picture");
    QString error;
    {
        DiskFull full(1000000);   // a megabyte or so: the cut falls inside a piece
        error = errorOf([&] { sc::CopyPictureFile(source, target); });
    }
    EXPECT_TRUE(error.startsWith("The file '" + target + "' could not be written")) << error.toStdString();
    EXPECT_EQ(readAll(target), "the other title's picture");
    EXPECT_EQ(QDir(path("Pictures")).entryList(QDir::Files | QDir::Hidden), QStringList{"cover.jpg"});

    // With room the copy is whole.
    sc::CopyPictureFile(source, target);
    EXPECT_EQ(readAll(target), big);
}
