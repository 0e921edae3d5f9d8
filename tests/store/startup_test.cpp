#include "testutil.h"

#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/ErrorTrap.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/SettingsStore.h"
#include "store/Common.h"
#include "store/Module.h"
#include "store/PrefRecords.h"
#include "store/Settings.h"
#include "store/Startup.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::Registry;
using Root = platform::Registry::Root;

namespace {

// A few of the installation's flat files, each with its name as content.
const char* const kInstalled[] = {
    "Multi Title List - RepTape.html",
    "Multi Title List - RepDVD.html",
    "Standard Cast & Crew Details - RepLaserDisc.html",
    "DVD Town Style - RepDVD.html",
    "00164a.gif",
    "wbackground_small.gif",
    "RepError02.html",
    "All.vrd",
    "data05.kll",
    "icons/Scenecase02.kll",
};

} // namespace

class StartupTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        install_ = path("install/");
        for (const char* f : kInstalled) {
            writeAll(install_ + f, f);
            // Installed files are read-only.
            QFile::setPermissions(install_ + f, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        qputenv("SCENECASE_INSTALL_DIR", install_.toUtf8());
    }
    void TearDown() override
    {
        platform::setAtomicWriteHook({});
        TempHome::TearDown();
    }

    // One start of the program; true when it showed the start screen.
    bool start()
    {
        sc::Module m;
        bool shown = false;
        sc::Main(m, [&] { shown = true; });
        lastAppDir_ = m.AppDir;
        return shown;
    }

    QString install_;
    QString lastAppDir_;
};

TEST_F(StartupTest, FirstRunWritesEveryDefaultAndSortsTheInstalledFiles)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(lastAppDir_, appDir());

    platform::SettingsStore s;
    EXPECT_EQ(s.keys().size(), 74 + 8);
    for (const auto& [key, value] : sc::firstRunDefaults(appDir()))
        EXPECT_EQ(s.get(key, "<missing>"), value) << key.toStdString();
    for (const QString& key : sc::recentFileKeys())
        EXPECT_EQ(s.get(key, "<missing>"), "") << key.toStdString();
    EXPECT_FALSE(s.contains("DefaultDatabase"));

    for (const QString& f : sc::ProgramFolders())
        EXPECT_TRUE(QFileInfo(appDir() + f).isDir()) << f.toStdString();

    const struct {
        const char* flat;
        const char* sorted;
    } moved[] = {
        {"Multi Title List - RepTape.html", "Reports/Multi Title List/RepTape.html"},
        {"Multi Title List - RepDVD.html", "Reports/Multi Title List/RepDVD.html"},
        {"Standard Cast & Crew Details - RepLaserDisc.html", "Reports/Standard Cast & Crew Details/RepLaserDisc.html"},
        {"DVD Town Style - RepDVD.html", "Reports/DVD Town Style/RepDVD.html"},
        {"00164a.gif", "Reports/DVD Town Style/00164a.gif"},
        {"wbackground_small.gif", "Reports/DVD Town Style/wbackground_small.gif"},
        {"RepError02.html", "Reports/RepError02.html"},
        {"All.vrd", "Reports/Print Reports/All.vrd"},
    };
    for (const auto& mv : moved) {
        EXPECT_FALSE(QFileInfo::exists(appDir() + mv.flat)) << mv.flat;
        EXPECT_EQ(readAll(appDir() + mv.sorted), QByteArray(mv.flat)) << mv.sorted;
        EXPECT_TRUE(QFileInfo::exists(install_ + mv.flat)) << "the installation keeps " << mv.flat;
    }
    // Files that are not sorted are copied as they lie, and are writable.
    EXPECT_EQ(readAll(appDir() + "data05.kll"), "data05.kll");
    EXPECT_EQ(readAll(appDir() + "icons/Scenecase02.kll"), "icons/Scenecase02.kll");
    EXPECT_TRUE(QFileInfo(appDir() + "data05.kll").permissions() & QFile::WriteOwner);

    // The Send-To list holds only the home collection.
    const QByteArray sendTos = readAll(appDir() + "Data08.kll");
    ASSERT_EQ(sendTos.size(), 3600);
    EXPECT_EQ(sendTos.left(30), QByteArray("Home").leftJustified(30, ' '));
    EXPECT_EQ(sendTos.mid(30, 150).trimmed(), (appDir() + "My Collection.twdb").toUtf8());
    EXPECT_EQ(sendTos.mid(180).count('\0') + sendTos.mid(180).count(' '), 3420) << "entries 2..20 empty";

    EXPECT_TRUE(platform::Dialogs::shown().empty());
}

TEST_F(StartupTest, FileTypesAreRegisteredInTheRegistryAndForTheDesktop)
{
    ASSERT_TRUE(start());
    const QString a = appDir();
    const struct {
        const char* key;
        QString value;
    } entries[] = {
        {".twdb", "KorvelScenecaseDatabase"},
        {"KorvelScenecaseDatabase", "Korvel Scenecase Database"},
        {"KorvelScenecaseDatabase\\DefaultIcon", a + "Scenecase02.kll,0"},
        {"KorvelScenecaseDatabase\\Shell\\open\\command", a + "Scenecase.exe %1"},
        {".kll", "KorvelLinkLibrary"},
        {"KorvelLinkLibrary\\Shell", ""},
        {"KorvelScenecaseTitleTape\\Shell", "Properties"},
        {"KorvelScenecaseTitleTape\\Shell\\Properties", ""},
        {"KorvelScenecaseTitleTape\\Shell\\Properties\\Command", a + "Scenecase03.kll %1"},
        {".twl", "KorvelScenecaseTitleLaserDisc"},
        {"KorvelScenecaseTitleLaserDisc\\DefaultIcon", a + "Scenecase02.kll,3"},
        {".twd", "KorvelScenecaseTitleDVD"},
        {"KorvelScenecaseTitleDVD\\Shell\\Properties\\Command", a + "Scenecase03.kll %1"},
    };
    for (const auto& e : entries)
        EXPECT_EQ(Registry::value(Root::ClassesRoot, e.key, ""), std::optional<QString>(e.value)) << e.key;

    const QString mime = QString::fromUtf8(readAll(path("data/mime/packages/scenecase.xml")));
    for (const char* glob : {"*.twdb", "*.twt", "*.twl", "*.twd", "*.kll"})
        EXPECT_TRUE(mime.contains(QStringLiteral("pattern=\"%1\"").arg(glob))) << glob;

    const QString bin = QCoreApplication::applicationDirPath();
    const QString main = QString::fromUtf8(readAll(path("data/applications/scenecase.desktop")));
    const QString viewer = QString::fromUtf8(readAll(path("data/applications/scenecase03.desktop")));
    EXPECT_TRUE(main.contains("\nExec=\"" + bin + "/Scenecase\" %f\n")) << main.toStdString();
    EXPECT_TRUE(main.contains("MimeType=application/x-scenecase-database;"));
    EXPECT_TRUE(viewer.contains("\nExec=\"" + bin + "/Scenecase03\" %f\n")) << viewer.toStdString();
    for (const char* t : {"x-scenecase-title-tape", "x-scenecase-title-laserdisc", "x-scenecase-title-dvd"})
        EXPECT_TRUE(viewer.contains(t)) << t;
}

TEST_F(StartupTest, ASecondStartRunsNoFirstRun)
{
    ASSERT_TRUE(start());
    {
        platform::SettingsStore s;
        s.save("Stars", "12");
        s.save("File1", "/films/Horror.twdb");
    }
    QFile::remove(appDir() + "Data08.kll");
    ASSERT_TRUE(start());
    platform::SettingsStore s;
    EXPECT_EQ(s.get("Stars"), "12");
    EXPECT_EQ(s.get("File1"), "/films/Horror.twdb");
    EXPECT_FALSE(QFileInfo::exists(appDir() + "Data08.kll"));
}

TEST_F(StartupTest, AnOlderVersionsSettingsAreWipedAndTheDefaultsWrittenAgain)
{
    // A Send-To list the older version left: only "Home" survives the first run.
    writeAll(appDir() + "Data08.kll", QByteArray(3600, ' ')
                                          .replace(180, 5, "Films")
                                          .replace(210, 15, "/films/a.twdb  "));
    {
        platform::SettingsStore s;
        s.save("Version", "2.0");
        s.save("File1", "/films/Old.twdb");
        s.save("Stars", "12");
        s.save("SomethingOld", "x");
    }
    ASSERT_TRUE(start());
    platform::SettingsStore s;
    EXPECT_FALSE(s.contains("SomethingOld"));
    EXPECT_EQ(s.get("File1", "<missing>"), "");
    EXPECT_EQ(s.get("Stars"), "8");
    EXPECT_EQ(s.get("Version"), "3.0");
    EXPECT_EQ(s.keys().size(), 74 + 8);

    sc::Module m;
    m.AppDir = appDir();
    ASSERT_TRUE(sc::LoadSendTos(m));
    EXPECT_EQ(m.SendTos.caption(1), "Home");
    EXPECT_TRUE(m.SendTos.isUnused(2));
    EXPECT_EQ(m.SendTos.homePath(), appDir() + "My Collection.twdb");
}

TEST_F(StartupTest, AFlatTemplateStaysWhenTheUserAlreadyHasOne)
{
    writeAll(appDir() + "Reports/Multi Title List/RepTape.html", "mine");
    writeAll(appDir() + "data05.kll", "my picture");
    ASSERT_TRUE(start());
    EXPECT_EQ(readAll(appDir() + "Reports/Multi Title List/RepTape.html"), "mine");
    EXPECT_EQ(readAll(appDir() + "Multi Title List - RepTape.html"), "Multi Title List - RepTape.html");
    EXPECT_EQ(readAll(appDir() + "data05.kll"), "my picture") << "seeding never overwrites";
    // The other templates of that style were sorted.
    EXPECT_EQ(readAll(appDir() + "Reports/Multi Title List/RepDVD.html"), "Multi Title List - RepDVD.html");
}

TEST_F(StartupTest, ARecordedProgramFolderIsKeptWhileItExistsAndRecomputedWhenGone)
{
    ASSERT_TRUE(start());
    const QString elsewhere = path("elsewhere/");
    QDir().mkpath(elsewhere);
    {
        platform::SettingsStore s;
        s.save("AppDir", elsewhere);
        s.save("Stars", "12");
    }
    ASSERT_TRUE(start());
    EXPECT_EQ(lastAppDir_, elsewhere);

    {
        platform::SettingsStore s;
        s.save("AppDir", path("gone/"));
    }
    QDir(appDir()).removeRecursively();
    ASSERT_TRUE(start());
    EXPECT_EQ(lastAppDir_, appDir());
    platform::SettingsStore s;
    EXPECT_EQ(s.get("AppDir"), appDir());
    EXPECT_EQ(s.get("Stars"), "12") << "no first run";
    EXPECT_EQ(s.get("Version"), "3.0");
    // The new folder is set up like a first run's.
    EXPECT_EQ(readAll(appDir() + "Reports/Print Reports/All.vrd"), "All.vrd");
    EXPECT_TRUE(QFileInfo(appDir() + "Pictures").isDir());
}

TEST_F(StartupTest, FailedRegistrationIsIgnored)
{
    const QString config = platform::configFolder();
    const QString data = platform::userDataFolder();
    platform::setAtomicWriteHook(
        [&](const QString& p) { return !p.startsWith(config + "registry") && !p.startsWith(data); });
    ASSERT_TRUE(start());
    platform::setAtomicWriteHook({});

    EXPECT_FALSE(QFileInfo::exists(Registry::fileName()));
    EXPECT_FALSE(QFileInfo::exists(path("data/applications/scenecase.desktop")));
    EXPECT_TRUE(platform::Dialogs::shown().empty());
    EXPECT_FALSE(QFileInfo::exists(appDir() + "Error.log"));
    // The rest of the first run is done.
    platform::SettingsStore s;
    EXPECT_EQ(s.get("Version"), "3.0");
    EXPECT_EQ(readAll(appDir() + "Data08.kll").size(), 3600);
}

TEST_F(StartupTest, ErrorLogLinesGoToTheProgramFolder)
{
    ASSERT_TRUE(start());
    sc::ErrorLog("Disk full", "Module.SaveSendTos");
    sc::ErrorLog("Second", "form_Main.Form_Load");
    const QString date = QDate::currentDate().toString("dd.MM.yyyy");
    EXPECT_EQ(QString::fromUtf8(readAll(appDir() + "Error.log")),
              date + ": Disk full @ Module.SaveSendTos\n" + date + ": Second @ form_Main.Form_Load\n");
}
