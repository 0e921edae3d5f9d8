#include "testutil.h"

#include "DiskFull.h"

#include "store/PictureFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

class PictureFolderTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        oldDir = path("old");
        newDir = path("new");
        QDir().mkpath(oldDir);
        QDir().mkpath(newDir);
    }
    void TearDown() override
    {
        setPictureMoveHook({});
        TempHome::TearDown();
    }

    // A small picture whose pixel tells where it came from.
    static void picture(const QString& file, QRgb colour)
    {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(file, "PNG")) << file.toStdString();
    }
    static QRgb pixel(const QString& file) { return QImage(file).pixel(0, 0); }
    static QStringList files(const QString& dir)
    {
        return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    }

    QString oldDir, newDir;
};

} // namespace

TEST_F(PictureFolderTest, PicturesMoveAndANameTakenInTheNewFolderIsSetAside)
{
    picture(oldDir + "/a.jpg", qRgb(255, 0, 0));
    picture(oldDir + "/b.jpg", qRgb(0, 255, 0));
    picture(oldDir + "/cover", qRgb(0, 0, 255));          // a picture without an extension
    picture(newDir + "/a.jpg", qRgb(9, 9, 9));            // the new folder's own a.jpg
    picture(newDir + "/b.jpg", qRgb(8, 8, 8));
    writeAll(newDir + "/b.jpg.bak", "an earlier backup");  // so b.jpg's own goes to .bak2
    writeAll(oldDir + "/notes.txt", "not a picture");
    QDir().mkpath(oldDir + "/thumbs.jpg");                // a folder, not a file
    picture(path("elsewhere.png"), qRgb(1, 2, 3));
    ASSERT_TRUE(QFile::link(path("elsewhere.png"), oldDir + "/link.png"));

    const PictureMoveResult r = MovePictureFolder(oldDir, newDir);
    EXPECT_TRUE(r.attempted);
    EXPECT_EQ(r.moved, 3);
    EXPECT_TRUE(r.failed.isEmpty());
    EXPECT_EQ(r.renamed, (QStringList{"a.jpg.bak", "b.jpg.bak2"}));
    EXPECT_EQ(files(newDir), (QStringList{"a.jpg", "a.jpg.bak", "b.jpg", "b.jpg.bak", "b.jpg.bak2", "cover"}));
    EXPECT_EQ(pixel(newDir + "/a.jpg"), qRgb(255, 0, 0));
    EXPECT_EQ(pixel(newDir + "/a.jpg.bak"), qRgb(9, 9, 9));
    EXPECT_EQ(pixel(newDir + "/b.jpg.bak2"), qRgb(8, 8, 8));
    EXPECT_EQ(readAll(newDir + "/b.jpg.bak"), "an earlier backup");
    EXPECT_EQ(pixel(newDir + "/cover"), qRgb(0, 0, 255));
    // What is not a picture file stays behind.
    EXPECT_EQ(files(oldDir), (QStringList{"link.png", "notes.txt", "thumbs.jpg"}));
}

TEST_F(PictureFolderTest, OneFolderWrittenTwoWaysOrAMissingFolderMovesNothing)
{
    picture(oldDir + "/a.jpg", qRgb(255, 0, 0));
    ASSERT_TRUE(QFile::link(oldDir, path("alias")));
    QDir().mkpath(path("sub"));
    const struct {
        const char* what;
        QString from, to;
    } cases[] = {
        {"the same text", oldDir, oldDir},
        {"a trailing slash", oldDir, oldDir + "/"},
        {"a path through another folder", oldDir, path("sub/../old")},
        {"a link to the folder", oldDir, path("alias")},
        {"a new folder that does not exist", oldDir, path("missing")},
        {"an old folder that does not exist", path("missing"), newDir},
        {"no old folder", QString(), newDir},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureMoveResult r = MovePictureFolder(c.from, c.to);
        EXPECT_FALSE(r.attempted);
        EXPECT_EQ(r.moved, 0);
        EXPECT_EQ(files(oldDir), QStringList{"a.jpg"});
        EXPECT_TRUE(files(newDir).isEmpty());
    }
    // A name that differs only in case is another folder here.
    QDir().mkpath(path("OLD"));
    const PictureMoveResult r = MovePictureFolder(oldDir, path("OLD"));
    EXPECT_TRUE(r.attempted);
    EXPECT_EQ(files(path("OLD")), QStringList{"a.jpg"});
}

TEST_F(PictureFolderTest, APictureThatCannotMoveStaysAndIsListedWhileTheOthersMove)
{
    picture(oldDir + "/a.jpg", qRgb(255, 0, 0));
    picture(oldDir + "/b.jpg", qRgb(0, 255, 0));
    picture(oldDir + "/c.jpg", qRgb(0, 0, 255));
    picture(newDir + "/b.jpg", qRgb(8, 8, 8));
    // b.jpg is in use: it cannot leave the old folder.
    setPictureMoveHook([this](const QString& from, const QString&) { return from != oldDir + "/b.jpg"; });

    const PictureMoveResult r = MovePictureFolder(oldDir, newDir);
    EXPECT_EQ(r.moved, 2);
    EXPECT_EQ(r.failed, QStringList{"b.jpg"});
    EXPECT_TRUE(r.renamed.isEmpty());
    EXPECT_EQ(files(oldDir), QStringList{"b.jpg"});
    // The new folder's b.jpg was set aside for the move and has its name back.
    EXPECT_EQ(files(newDir), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(pixel(newDir + "/b.jpg"), qRgb(8, 8, 8));
    EXPECT_EQ(pixel(oldDir + "/b.jpg"), qRgb(0, 255, 0));

    // A taken name that cannot be set aside keeps both files where they are.
    picture(oldDir + "/d.jpg", qRgb(1, 1, 1));
    picture(newDir + "/d.jpg", qRgb(2, 2, 2));
    setPictureMoveHook([this](const QString& from, const QString&) { return from != newDir + "/d.jpg"; });
    const PictureMoveResult again = MovePictureFolder(oldDir, newDir);
    EXPECT_EQ(again.failed, QStringList{"d.jpg"});
    EXPECT_EQ(pixel(newDir + "/d.jpg"), qRgb(2, 2, 2));
    EXPECT_EQ(pixel(oldDir + "/d.jpg"), qRgb(1, 1, 1));
}

// Onto another file system a picture is copied: a write cut short there
// keeps the picture whole in the old folder, leaves nothing of it in the
// new one, and gives the new folder's own file of that name its name back.
TEST_F(PictureFolderTest, APictureCutShortOnTheWayToAnotherFileSystemStaysWholeInTheOldFolder)
{
    const std::unique_ptr<QTemporaryDir> other = folderOnAnotherFileSystem(root());
    if (!other)
        GTEST_SKIP() << "no folder on another file system than " << root().toStdString();
    const QString target = other->path();
    picture(oldDir + "/a.png", qRgb(255, 0, 0));
    // Noise does not compress: a picture far larger than the limit below.
    QImage noise(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, QRandomGenerator::global()->generate() | 0xff000000u);
    ASSERT_TRUE(noise.save(oldDir + "/b.png", "PNG"));
    picture(target + "/b.png", qRgb(8, 8, 8));   // the new folder's own b.png
    const QByteArray a = readAll(oldDir + "/a.png"), b = readAll(oldDir + "/b.png"),
                     ownB = readAll(target + "/b.png");
    ASSERT_GT(b.size(), 100000);
    ASSERT_LT(a.size(), 20000);

    PictureMoveResult r;
    {
        const DiskFull limit(50000);
        r = MovePictureFolder(oldDir, target);
    }
    EXPECT_EQ(r.moved, 1);
    EXPECT_EQ(r.failed, QStringList{"b.png"});
    EXPECT_EQ(files(oldDir), QStringList{"b.png"});
    EXPECT_EQ(readAll(oldDir + "/b.png"), b);
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(readAll(target + "/a.png"), a);
    EXPECT_EQ(readAll(target + "/b.png"), ownB);

    // With room, it moves whole; the new folder's own is set aside.
    const PictureMoveResult again = MovePictureFolder(oldDir, target);
    EXPECT_EQ(again.moved, 1);
    EXPECT_TRUE(again.failed.isEmpty());
    EXPECT_TRUE(files(oldDir).isEmpty());
    EXPECT_EQ(readAll(target + "/b.png"), b);
    EXPECT_EQ(readAll(target + "/b.png.bak"), ownB);
}
