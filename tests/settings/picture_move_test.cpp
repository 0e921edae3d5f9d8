// A change of the picture folder that does not run to its end: a run
// killed while it moves the pictures, a new folder whose disk fills, and a
// second running copy whose Settings dialog was open while the first moved
// them. Afterwards every picture is in the folder the stored setting names,
// or the next start brings it there before the main window shows one.
#include "settings_fixture.h"

#include "DiskFull.h"
#include "KillHalfWay.h"
#include "seed_titles.h"

#include "mainwin/form_Picture.h"
#include "store/Picture.h"
#include "store/PictureFolder.h"
#include "store/Schema.h"
#include "store/Startup.h"

#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <sys/stat.h>

using platform::Dialogs;

namespace {

QStringList files(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A picture whose pixel tells which it is; `noise` makes it too large to
// compress (about 4 bytes a pixel).
void picture(const QString& file, QRgb colour, int size = 8, bool noise = false)
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(colour);
    if (noise)
        for (int y = 1; y < size; ++y)
            for (int x = 0; x < size; ++x)
                img.setPixel(x, y, QRandomGenerator::global()->generate() | 0xff000000u);
    ASSERT_TRUE(img.save(file, "PNG")) << file.toStdString();
}

QRgb pixel(const QString& file) { return QImage(file).pixel(0, 0); }


// Shows each title's picture in the picture window, as a person clicks
// from title to title, and checks its colour.
void eachTitleShowsItsPicture(form_Main& main, const QList<std::pair<QString, QRgb>>& titles)
{
    ListView* list = main.lst_All;
    list->setCurrentRow(list->row(titles.first().first));
    // A start may show it already (it was open when the last run ended).
    if (!main.pictureWindow() || !main.pictureWindow()->isVisible())
        main.runCommand("ShowPicture");
    form_Picture* window = main.pictureWindow();
    ASSERT_TRUE(window && window->isVisible());
    for (const auto& [key, colour] : titles) {
        SCOPED_TRACE(key.toStdString());
        const qsizetype row = list->row(key);
        ASSERT_GE(row, 0);
        list->scrollTo(list->model()->index(int(row), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(int(row), 0)).center());
        const QPixmap shown = window->img_Picture->pixmap();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.toImage().pixel(0, 0), colour);
    }
}

} // namespace

// ------------------------------------------------------------ killed move

class KilledPictureMoveTest : public TempHome {};

// A run killed at several points of its move, on one file system (renames)
// and onto another (copies): the next start finishes the move before the
// main window shows, says so once, and every title shows its picture.
TEST_F(KilledPictureMoveTest, TheNextStartFinishesTheMoveAndSaysSoOnce)
{
    const std::unique_ptr<QTemporaryDir> other = folderOnAnotherFileSystem(root());
    const struct {
        const char* what;
        bool across;       // the new folder on another file system
        const char* kind;  // where the writer stops: before a rename, in a copy's sync, once a copy has its name
        int after;         // renames or copies done before it stops
    } cases[] = {
        {"before the first picture", false, "renames", 0},
        {"after the namesake was set aside", false, "renames", 3},
        {"half-way", false, "renames", 6},
        {"at the last picture", false, "renames", 10},
        {"half-way across", true, "renames", 5},
        {"while a copy is written", true, "copies", 4},
        {"with the copy of the taken name written", true, "copies", 2},
        {"once a copy has its name, before the original goes", true, "named", 6},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.across && !other) {
            ADD_FAILURE() << "no folder on another file system than " << root().toStdString();
            continue;
        }
        // The program after its first run, the titles' pictures in the old
        // folder; the new one holds a file of one picture's name.
        const QString oldDir = path(QStringLiteral("old%1").arg(round));
        const QString newDir = (c.across ? other->path() : root()) + QStringLiteral("/new%1").arg(round);
        ++round;
        QDir().mkpath(oldDir);
        QDir().mkpath(newDir);
        QList<std::pair<QString, QRgb>> titles;
        {
            sc::Module first;
            sc::Main(first, {});
            first.Settings.save("PictureFolder", oldDir);
            auto db = dao::Database::open(first.AppDir + "My Collection.twdb",
                                          sc::schema::collectionConnect(first.Settings));
            db->execute("DELETE FROM DVD");
            for (int i = 1; i <= 10; ++i) {
                const QString name = QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'));
                const QRgb colour = qRgb(20 * i, 255 - 20 * i, 7 * round);
                picture(oldDir + '/' + name, colour);
                seed::addTitles(*db, {{"D", i, QStringLiteral("Title %1").arg(i), {{"Picture", name}}}});
                titles.append({QStringLiteral("D%1").arg(i), colour});
            }
        }
        picture(newDir + "/p03.png", qRgb(1, 2, 3));
        const QString settingsFile = platform::SettingsStore::defaultFile();

        ASSERT_TRUE(killWriterHalfWay(
            {"picturemove", settingsFile, newDir, QString::fromLatin1(c.kind), QString::number(c.after)}));
        ASSERT_EQ(platform::SettingsStore(settingsFile).get("PictureFolder"), newDir);

        // The next start, as the program starts.
        Dialogs::clearShown();
        sc::Module m;
        sc::Main(m, {});
        EXPECT_EQ(Dialogs::shownTexts(),
                  QStringList{"A move of the Pictures to the new Picture Folder was cut short; Scenecase has "
                              "finished it.\n\nOld Picture Folder: " +
                              oldDir + "\nNew Picture Folder: " + newDir});
        EXPECT_TRUE(files(oldDir).isEmpty()) << files(oldDir).join(' ').toStdString();
        QStringList expected{"p03.png.bak"};
        for (const auto& t : titles)
            expected << QStringLiteral("p%1.png").arg(t.first.mid(1).toInt(), 2, 10, QLatin1Char('0'));
        expected.sort();
        EXPECT_EQ(files(newDir), expected);
        EXPECT_EQ(pixel(newDir + "/p03.png.bak"), qRgb(1, 2, 3));
        const platform::SettingsStore stored(settingsFile);
        EXPECT_EQ(stored.get("PictureFolder"), newDir);
        EXPECT_FALSE(stored.contains(kPictureMoveFrom));
        EXPECT_FALSE(stored.contains(kPictureMoveTo));
        {
            form_Main::Options o;
            o.commandLine = QString();
            o.endProgramOnClose = false;
            form_Main main(m, o);
            main.resize(900, 600);
            main.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
            eachTitleShowsItsPicture(main, titles);
        }

        // Once: the start after it has nothing to say.
        Dialogs::clearShown();
        sc::Module again;
        sc::Main(again, {});
        EXPECT_TRUE(Dialogs::shownTexts().isEmpty()) << Dialogs::shownTexts().join('\n').toStdString();
    }
}

// --------------------------------------------------- the dialog's moves

class PictureMoveDialogTest : public SettingsDialogTest {
protected:
    // Picks the folder with the Browse button and says Yes to the move.
    void chooseFolder(const QString& folder)
    {
        clickNode("Picture");
        Dialogs::setNextFolder(folder);
        Dialogs::setNextAnswer(Dialogs::Answer::Yes);
        press(d->tlb_ShowPicture, "Browse");
        ASSERT_EQ(d->txt_ShowPicture->text(), folder);
    }
};

// The new folder's disk fills half-way: what moved goes back, the new
// folder's own files (a namesake and an earlier set-aside one) keep their
// names, the old folder stays the setting, and the message says so.
TEST_F(PictureMoveDialogTest, ANewFolderWhoseDiskFillsKeepsEveryPictureInTheOldFolderAndItsSetting)
{
    const std::unique_ptr<QTemporaryDir> other = folderOnAnotherFileSystem(root());
    ASSERT_TRUE(other) << "no folder on another file system than " << root().toStdString();
    const QString oldDir = path("pictures"), newDir = other->path() + "/pictures";
    QDir().mkpath(oldDir);
    QDir().mkpath(newDir);
    const QList<std::pair<QString, QRgb>> titles = {
        {"D1", qRgb(255, 0, 0)}, {"D2", qRgb(0, 255, 0)}, {"D3", qRgb(0, 0, 255)}, {"D4", qRgb(9, 9, 9)}};
    for (int i = 0; i < titles.size(); ++i) {
        const QString name = QStringLiteral("%1.png").arg(QChar('a' + i));
        // The third does not fit on what is left of the disk.
        picture(oldDir + '/' + name, titles[i].second, i == 2 ? 200 : 8, i == 2);
        addTitle('D', i + 1, QStringLiteral("Title %1").arg(i + 1), {{"Picture", name}});
    }
    picture(newDir + "/a.png", qRgb(1, 1, 1));
    writeAll(newDir + "/a.png.bak", "an earlier backup");
    QMap<QString, QByteArray> before;
    for (const QString& name : files(oldDir))
        before.insert(name, readAll(oldDir + '/' + name));
    ASSERT_GT(before.value("c.png").size(), 100000);
    m->Settings.save("PictureFolder", oldDir);
    refreshEverything();

    open();
    chooseFolder(newDir);
    Dialogs::clearShown();
    {
        const DiskFull full(50000);
        input::click(d->cmd_OK);
    }
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{"The disk of the new Picture Folder is full. The Pictures were not moved: they are all in "
                          "the old Picture Folder, which stays the Picture Folder.\n\nOld Picture Folder: " +
                          oldDir + "\nNew Picture Folder: " + newDir});
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(files(oldDir), before.keys());
    for (const QString& name : before.keys())
        EXPECT_EQ(readAll(oldDir + '/' + name), before.value(name)) << name.toStdString();
    EXPECT_EQ(files(newDir), (QStringList{"a.png", "a.png.bak"}));
    EXPECT_EQ(pixel(newDir + "/a.png"), qRgb(1, 1, 1));
    EXPECT_EQ(readAll(newDir + "/a.png.bak"), "an earlier backup");
    EXPECT_EQ(setting("PictureFolder"), oldDir);
    const platform::SettingsStore stored(m->Settings.fileName());
    EXPECT_EQ(stored.get("PictureFolder"), oldDir);
    EXPECT_FALSE(stored.contains(kPictureMoveFrom));
    eachTitleShowsItsPicture(*f, titles);

    // A start after it has nothing to move or say.
    Dialogs::clearShown();
    sc::Module next;
    sc::Main(next, {});
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    EXPECT_EQ(files(oldDir), before.keys());
}

// Two running copies on one settings file: B's dialog was open while A
// moved the pictures to newpics; B's OK moves them on from newpics, the
// folder the file named when B's write replaced it.
TEST_F(PictureMoveDialogTest, ASecondCopyMovesFromTheFolderTheFileNamesWhenItsOkWrites)
{
    const QString oldPics = path("oldpics"), newPics = path("newpics"), thirdPics = path("thirdpics");
    for (const QString& dir : {oldPics, newPics, thirdPics})
        QDir().mkpath(dir);
    const QList<std::pair<QString, QRgb>> titles = {{"D1", qRgb(255, 0, 0)}, {"D2", qRgb(0, 255, 0)}};
    picture(oldPics + "/a.png", titles[0].second);
    picture(oldPics + "/b.png", titles[1].second);
    addTitle('D', 1, "Alpha", {{"Picture", "a.png"}});
    addTitle('D', 2, "Beta", {{"Picture", "b.png"}});
    m->Settings.save("PictureFolder", oldPics);
    refreshEverything();

    // B (this fixture's window) opens its dialog first.
    open();
    std::unique_ptr<form_Settings> dialogB = std::move(d);

    // A: another copy on the same settings file moves them to newpics.
    {
        sc::Module a;
        ASSERT_EQ(a.Settings.fileName(), m->Settings.fileName());
        a.AppDir = appDir();
        form_Main::Options o;
        o.load = false;
        o.endProgramOnClose = false;
        form_Main mainA(a, o);
        mainA.show();
        d = std::make_unique<form_Settings>(a, mainA);
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        chooseFolder(newPics);
        input::click(d->cmd_OK);
        EXPECT_FALSE(d->isVisible());
        d.reset();
    }
    ASSERT_EQ(files(newPics), (QStringList{"a.png", "b.png"}));
    ASSERT_EQ(platform::SettingsStore(m->Settings.fileName()).get("PictureFolder"), newPics);

    // B, its dialog still showing the old folder, takes thirdpics.
    d = std::move(dialogB);
    EXPECT_EQ(d->txt_ShowPicture->text(), oldPics);
    Dialogs::clearShown();
    chooseFolder(thirdPics);
    input::click(d->cmd_OK);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(Dialogs::shownTexts().size(), 1) << Dialogs::shownTexts().join('\n').toStdString();   // the question
    EXPECT_EQ(files(thirdPics), (QStringList{"a.png", "b.png"}));
    EXPECT_TRUE(files(newPics).isEmpty());
    EXPECT_TRUE(files(oldPics).isEmpty());
    EXPECT_EQ(setting("PictureFolder"), thirdPics);
    const platform::SettingsStore stored(m->Settings.fileName());
    EXPECT_EQ(stored.get("PictureFolder"), thirdPics);
    EXPECT_FALSE(stored.contains(kPictureMoveFrom));
    eachTitleShowsItsPicture(*f, titles);

    // And at the next start.
    sc::Module next;
    for (const auto& [name, colour] : {std::pair{"a.png", titles[0].second}, std::pair{"b.png", titles[1].second}})
        EXPECT_EQ(pixel(sc::PicturePathFor(next, name)), colour) << name;
}
