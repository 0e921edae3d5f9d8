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
#include <algorithm>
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

TEST_F(StartupTest, AnOlderVersionsSettingsAreWipedButItsSendToListIsKept)
{
    // The older version's Send-To list: Home and one other collection.
    QByteArray sendTos(3600, ' ');
    sendTos.replace(0, 4, "Home").replace(30, 13, "/films/h.twdb");
    sendTos.replace(180, 5, "Films").replace(210, 13, "/films/a.twdb");
    writeAll(appDir() + "Data08.kll", sendTos);
    {
        platform::SettingsStore s;
        s.save("Version", "2.0");
        s.save("File1", "/films/Old.twdb");
        s.save("Stars", "12");
        s.save("SomethingOld", "x");
    }
    ASSERT_TRUE(start());
    {
        platform::SettingsStore s;
        EXPECT_FALSE(s.contains("SomethingOld"));
        EXPECT_EQ(s.get("File1", "<missing>"), "");
        EXPECT_EQ(s.get("Stars"), "8");
        EXPECT_EQ(s.get("Version"), "3.0");
        EXPECT_EQ(s.keys().size(), 74 + 8);
    }
    EXPECT_EQ(readAll(appDir() + "Data08.kll"), sendTos) << "the person's Send-To list stays";

    // A Send-To file without any entry gets the home collection.
    writeAll(appDir() + "Data08.kll", QByteArray(3600, ' '));
    platform::SettingsStore().save("Version", "2.0");
    ASSERT_TRUE(start());
    sc::Module m;
    m.AppDir = appDir();
    ASSERT_TRUE(sc::LoadSendTos(m));
    EXPECT_EQ(m.SendTos.caption(1), "Home");
    EXPECT_EQ(m.SendTos.homePath(), appDir() + "My Collection.twdb");
    EXPECT_TRUE(platform::Dialogs::shown().empty());
}

TEST_F(StartupTest, ADamagedSettingsFileIsSetAsideWithOneMessageAndNothingElseIsLost)
{
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise += char((i * 7919 + 13) % 256);
    const struct {
        const char* name;
        QByteArray content;
    } damaged[] = {
        {"random bytes", noise},
        {"broken INI", "[General\nVersion=3.0\nStars=12\n"},
        {"NUL bytes", QByteArray("[General]\nVersion=3.0\n\0\0\0\0", 26)},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        QDir(path("config")).removeRecursively();
        QFile::remove(appDir() + "Data08.kll");
        ASSERT_TRUE(start());
        // The person's own Send-To entry.
        {
            sc::Module user;
            user.AppDir = appDir();
            ASSERT_TRUE(sc::LoadSendTos(user));
            user.SendTos.setCaption(2, "Films");
            ASSERT_TRUE(user.SendTos.setDatabase(2, "/films/a.twdb"));
            ASSERT_TRUE(sc::SaveSendTos(user));
        }
        const QByteArray sendTos = readAll(appDir() + "Data08.kll");

        const QString ini = platform::SettingsStore::defaultFile();
        writeAll(ini, d.content);
        platform::Dialogs::clearShown();
        ASSERT_TRUE(start());

        const QStringList texts = platform::Dialogs::shownTexts();
        ASSERT_EQ(texts.size(), 1) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts[0].contains(ini + ".damaged")) << texts[0].toStdString();
        EXPECT_EQ(readAll(ini + ".damaged"), d.content) << "the damaged file is kept as it was";
        {
            platform::SettingsStore s;
            EXPECT_EQ(s.get("Version"), "3.0");
            EXPECT_EQ(s.keys().size(), 74 + 8);
        }
        EXPECT_EQ(readAll(appDir() + "Data08.kll"), sendTos);

        // The next start reads the new file without a word.
        platform::Dialogs::clearShown();
        ASSERT_TRUE(start());
        EXPECT_TRUE(platform::Dialogs::shown().empty());
    }
}

TEST_F(StartupTest, AProgramFolderInAnyScriptGetsItsHomeEntry)
{
    const struct {
        const char* name;
        QString folder;
        bool fits;
    } cases[] = {
        {"Cyrillic", QString::fromUtf8("\u0424\u0438\u043b\u044c\u043c\u044b"), true},
        {"Greek", QString::fromUtf8("\u03a4\u03b1\u03b9\u03bd\u03af\u03b5\u03c2"), true},
        {"CJK", QString::fromUtf8("\u6620\u753b"), true},
        {"too long for the field", QString(80, QChar(0x416)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path("config")).removeRecursively();
        const QString home = path(c.folder + "/");
        qputenv("SCENECASE_HOME", home.toUtf8());
        platform::Dialogs::clearShown();
        ASSERT_TRUE(start());
        EXPECT_EQ(lastAppDir_, home);
        sc::Module m;
        m.AppDir = home;
        ASSERT_TRUE(sc::LoadSendTos(m));
        EXPECT_EQ(m.SendTos.caption(1), "Home");
        if (c.fits) {
            EXPECT_EQ(m.SendTos.homePath(), home + "My Collection.twdb");
            EXPECT_TRUE(platform::Dialogs::shown().empty());
        } else {
            EXPECT_EQ(m.SendTos.homePath(), "");
            EXPECT_EQ(platform::Dialogs::shownTexts().size(), 1);
        }
    }
}

TEST_F(StartupTest, ASecondDamagedFileDoesNotReplaceTheFirstSetAside)
{
    const QString ini = platform::SettingsStore::defaultFile();
    writeAll(ini, "[General");
    ASSERT_TRUE(start());
    writeAll(ini, QByteArray("\xff\xfe", 2));
    ASSERT_TRUE(start());
    EXPECT_EQ(readAll(ini + ".damaged"), "[General");
    EXPECT_EQ(readAll(ini + ".damaged2"), QByteArray("\xff\xfe", 2));
}

TEST_F(StartupTest, AnUpgradeLeavesNoFlatReportFilesBesideTheSortedTree)
{
    ASSERT_TRUE(start());
    platform::SettingsStore().save("Version", "2.0");
    ASSERT_TRUE(start());
    const auto moves = sc::ReportFileMoves();
    for (const char* f : kInstalled) {
        const QString name = QLatin1String(f);
        const bool sorted = std::any_of(moves.cbegin(), moves.cend(), [&](const auto& mv) { return mv.first == name; });
        EXPECT_EQ(QFileInfo::exists(appDir() + name), !sorted) << f;
    }
    EXPECT_EQ(readAll(appDir() + "Reports/Multi Title List/RepTape.html"), "Multi Title List - RepTape.html");
}

TEST_F(StartupTest, AFlatTemplateStaysWhenTheUserAlreadyHasOne)
{
    writeAll(appDir() + "Reports/Multi Title List/RepTape.html", "mine");
    writeAll(appDir() + "Standard Cast & Crew Details - RepLaserDisc.html", "flat");
    writeAll(appDir() + "Reports/Standard Cast & Crew Details/RepLaserDisc.html", "my LD");
    writeAll(appDir() + "data05.kll", "my picture");
    ASSERT_TRUE(start());
    EXPECT_EQ(readAll(appDir() + "Reports/Multi Title List/RepTape.html"), "mine");
    EXPECT_FALSE(QFileInfo::exists(appDir() + "Multi Title List - RepTape.html"))
        << "the installation's copy is not seeded where it could not be sorted";
    EXPECT_EQ(readAll(appDir() + "Standard Cast & Crew Details - RepLaserDisc.html"), "flat");
    EXPECT_EQ(readAll(appDir() + "Reports/Standard Cast & Crew Details/RepLaserDisc.html"), "my LD");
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

TEST_F(StartupTest, AStartRemovesTemporaryFilesAKilledRunLeftBeside)
{
    ASSERT_TRUE(start());
    const QString films = path("films/");
    QDir().mkpath(films);
    {
        platform::SettingsStore s;
        s.save("File2", films + "Horror.twdb");
    }
    // An export and an import killed half-way, with the engine's journals.
    const QStringList left = {appDir() + ".Test.twdb.scenecase-Ab12Cd", appDir() + ".Test.twdb.scenecase-Ab12Cd-journal",
                              films + ".Export.mdb.scenecase-Q1w2E3", films + ".Export.mdb.scenecase-Q1w2E3-journal"};
    const QStringList kept = {appDir() + ".hidden.backup", films + "Horror.twdb", path("elsewhere/.x.scenecase-Ab12Cd")};
    for (const QString& f : left + kept)
        writeAll(f, QByteArray(1000, 'x'));
    ASSERT_TRUE(start());
    for (const QString& f : left)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    for (const QString& f : kept)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
}
