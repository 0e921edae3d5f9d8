/*
 * Runs the program's start sequence in a test home and checks what it leaves behind: settings,
 * program folder, Send-To list, file types, messages and log. The fixture lays out a small
 * read-only installation, and start() runs sc::Main once with a new Module, so one start can
 * influence the next only through what is on disk or in the environment. Tests prepare that state,
 * start again and read the files back. Missing settings or an older Version lead to a first run, a
 * damaged settings file is set aside and replaced, and a current one is kept apart from folder
 * settings that cannot be used.
 */
#include "testutil.h"

#include "KillHalfWay.h"
#include "LookAlikes.h"

#include "core/AtomicFile.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/SettingsStore.h"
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
#include <QXmlStreamReader>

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

// Gives each test its own installation and an empty system data folder on top of TempHome.
// TempHome is set up first because path() is needed for both, and torn down last.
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
        // No system data folder holds installed desktop files unless a test
        // says so, whatever this machine has installed.
        systemDirs_ = qgetenv("XDG_DATA_DIRS");
        // qgetenv returns an empty array for an unset variable and for an empty one. The flag
        // tells them apart, so that TearDown can unset the variable again instead of leaving it
        // empty.
        hadSystemDirs_ = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
        QDir().mkpath(path("system"));
        qputenv("XDG_DATA_DIRS", path("system").toUtf8());
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT skips its own clean-up, so the write hook is
        // cleared here too and cannot make writes fail in the next test.
        platform::setAtomicWriteHook({});
        if (hadSystemDirs_)
            qputenv("XDG_DATA_DIRS", systemDirs_);
        else
            qunsetenv("XDG_DATA_DIRS");
        TempHome::TearDown();
    }

    // One start of the program; true when it showed the start screen.
    bool start()
    {
        // The Module lives for this one start, so nothing it held in memory reaches the next. Only
        // its AppDir is kept, for tests that ask which program folder was chosen.
        sc::Module m;
        bool shown = false;
        sc::Main(m, [&] { shown = true; });
        lastAppDir_ = m.AppDir;
        return shown;
    }

    QString install_;
    QString lastAppDir_;
    QByteArray systemDirs_;
    bool hadSystemDirs_ = false;
};

namespace {

// The names below are built from kAppId at start-up. Constants in one source file are initialised
// in the order they are written, so it has to stay first.
const QString kAppId = QStringLiteral(SCENECASE_TEST_APP_ID);
const QString kMainEntry = "applications/" + kAppId + ".desktop";
const QString kViewerEntry = "applications/" + kAppId + "03.desktop";
const QString kMimePackage = "mime/packages/" + kAppId + ".xml";

// The desktop files as the build installs them: <build>/share.
QString builtShare() { return QDir::cleanPath(QStringLiteral(SCENECASE_TEST_SHARE_DIR "/..")) + '/'; }

// The types of a MIME package, each as "type comment glob".
QStringList mimeTypes(const QByteArray& xml)
{
    // Relies on the reader standing at the end of an element each time readNextStartElement is
    // called, because that call returns false at the parent's end tag and so closes the inner loop
    // after the last child of a type.
    QStringList types;
    QXmlStreamReader r(xml);
    while (r.readNextStartElement()) {
        // The root element is entered, not skipped, since the types are its children.
        if (r.name() == QLatin1String("mime-info"))
            continue;
        if (r.name() != QLatin1String("mime-type")) {
            r.skipCurrentElement();
            continue;
        }
        QString type = r.attributes().value("type").toString(), comment, glob;
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("comment"))
                comment = r.readElementText();
            else {
                // readElementText already moves past the comment's end tag. Other children, the
                // glob with its attribute included, have to be skipped by hand, or their own end
                // tags would close the loop too early.
                if (r.name() == QLatin1String("glob"))
                    glob = r.attributes().value("pattern").toString();
                r.skipCurrentElement();
            }
        }
        types << type + ' ' + comment + ' ' + glob;
    }
    // The loop ends in the same way at the end of the document and at malformed XML; only this
    // check tells a short list from a broken file.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return types;
}

QString desktopKey(const QByteArray& entry, const QString& key)
{
    // The equals sign is part of the match, so Name does not find a translated Name[de]. The first
    // match wins, whatever group it stands in. A missing key gives an empty text, so a key absent
    // from both entries compares as equal.
    for (const QString& line : QString::fromUtf8(entry).split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    return QString();
}

} // namespace

TEST_F(StartupTest, FirstRunWritesEveryDefaultAndSortsTheInstalledFiles)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(lastAppDir_, appDir());

    platform::SettingsStore s;
    // The 74 catalogue defaults and the 8 recent-file keys, which start empty. DefaultDatabase
    // belongs to neither group and must not be written.
    EXPECT_EQ(s.keys().size(), 74 + 8);
    for (const auto& [key, value] : sc::firstRunDefaults(appDir()))
        EXPECT_EQ(s.get(key, "<missing>"), value) << key.toStdString();
    for (const QString& key : sc::recentFileKeys())
        EXPECT_EQ(s.get(key, "<missing>"), "") << key.toStdString();
    EXPECT_FALSE(s.contains("DefaultDatabase"));

    for (const QString& f : sc::ProgramFolders())
        EXPECT_TRUE(QFileInfo(appDir() + f).isDir()) << f.toStdString();

    // Each installed file holds its own flat name, so the content found at the sorted place proves
    // which file was moved there. The prefix before " - " becomes the folder of a template; the
    // two pictures go to the folder of the style they are listed under.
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
    // The installed file has no write permission and a plain QFile::copy would carry that over, so
    // the write bit shows that it was added to the copy.
    EXPECT_TRUE(QFileInfo(appDir() + "data05.kll").permissions() & QFile::WriteOwner);

    // The Send-To list holds only the home collection.
    const QByteArray sendTos = readAll(appDir() + "Data08.kll");
    // The list has 20 entries of 180 bytes, 20 * 180 = 3600: a caption of 30 bytes padded with
    // blanks, then a path of 150 bytes in UTF-8.
    ASSERT_EQ(sendTos.size(), 3600);
    EXPECT_EQ(sendTos.left(30), QByteArray("Home").leftJustified(30, ' '));
    EXPECT_EQ(sendTos.mid(30, 150).trimmed(), (appDir() + "My Collection.twdb").toUtf8());
    // Entries 2 to 20 take 19 * 180 = 3420 bytes. Blanks and zero bytes both count as empty here,
    // so the sum reaches 3420 only if nothing else is stored.
    EXPECT_EQ(sendTos.mid(180).count('\0') + sendTos.mid(180).count(' '), 3420) << "entries 2..20 empty";

    EXPECT_TRUE(platform::Dialogs::shown().empty());
}

TEST_F(StartupTest, FileTypesAreRegisteredInTheRegistryAndForTheDesktop)
{
    ASSERT_TRUE(start());
    const QString a = appDir();
    // A file ending names a class, and the icon and commands hang below that class. Databases are
    // opened with the main program, while the tape and DVD title classes have Properties as their
    // default verb and run the viewer.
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

    const QString mime = QString::fromUtf8(readAll(path("data/" + kMimePackage)));
    for (const char* glob : {"*.twdb", "*.twt", "*.twl", "*.twd", "*.kll"})
        EXPECT_TRUE(mime.contains(QStringLiteral("pattern=\"%1\"").arg(glob))) << glob;

    const QString bin = QCoreApplication::applicationDirPath();
    const QString main = QString::fromUtf8(readAll(path("data/" + kMainEntry)));
    const QString viewer = QString::fromUtf8(readAll(path("data/" + kViewerEntry)));
    // The line breaks on both sides pin the whole Exec line. The program's path is quoted so that
    // a folder with blanks stays one argument, and %f stands for a single file.
    EXPECT_TRUE(main.contains("\nExec=\"" + bin + "/Scenecase\" %f\n")) << main.toStdString();
    EXPECT_TRUE(main.contains("MimeType=application/x-scenecase-database;"));
    EXPECT_TRUE(viewer.contains("\nExec=\"" + bin + "/Scenecase03\" %f\n")) << viewer.toStdString();
    for (const char* t : {"x-scenecase-title-tape", "x-scenecase-title-laserdisc", "x-scenecase-title-dvd"})
        EXPECT_TRUE(viewer.contains(t)) << t;
}

TEST_F(StartupTest, InstalledDesktopFilesAreNotCopiedForTheUser)
{
    // A system folder holding some of the installed files, copied from the
    // build's own.
    const auto system = [&](const QString& name, const QStringList& files) {
        const QString dir = path(name) + '/';
        for (const QString& f : files) {
            // QFile::copy does not create folders, so the parent has to exist first.
            QDir().mkpath(QFileInfo(dir + f).absolutePath());
            EXPECT_TRUE(QFile::copy(builtShare() + f, dir + f)) << f.toStdString();
        }
        return dir;
    };
    const QString everything = system("all", {kMainEntry, kViewerEntry, kMimePackage});
    const QString mimeOnly = system("mime-only", {kMimePackage});
    const QString viewerOnly = system("viewer-only", {kViewerEntry});
    const QString empty = system("empty", {});
    // The three files are decided one by one: a file found in any listed system folder gets no
    // copy for the user, and the others still do. With only the viewer installed, the main entry
    // and the MIME package are written.
    const struct {
        const char* what;
        QString dataDirs;
        bool main, viewer, mime;   // per-user copy expected
    } cases[] = {
        {"nothing installed", empty, true, true, true},
        {"the package", everything, false, false, false},
        {"the build tree's share folder", builtShare(), false, false, false},
        {"installed in a later folder", empty + ':' + everything, false, false, false},
        {"only the file types", mimeOnly, true, true, false},
        {"only the viewer", viewerOnly, true, false, true},
        {"two folders with a part each", mimeOnly + ":" + viewerOnly, true, false, false},
        // The desktop ignores relative folders.
        {"a relative folder", QDir::current().relativeFilePath(everything), true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // What the case before wrote is removed, registry included, so that a file found below can
        // only come from this call.
        QDir(path("data")).removeRecursively();
        QFile::remove(Registry::fileName());
        qputenv("XDG_DATA_DIRS", c.dataDirs.toUtf8());
        sc::Module m;
        // MakeAssociations is called directly, without a whole start, so the program folder that
        // Main would have set is filled in by hand.
        m.AppDir = appDir();
        sc::MakeAssociations(m);
        EXPECT_EQ(QFileInfo::exists(path("data/" + kMainEntry)), c.main);
        EXPECT_EQ(QFileInfo::exists(path("data/" + kViewerEntry)), c.viewer);
        EXPECT_EQ(QFileInfo::exists(path("data/" + kMimePackage)), c.mime);
        // The program's own registry is written all the same.
        EXPECT_EQ(Registry::value(Root::ClassesRoot, ".twd", ""), "KorvelScenecaseTitleDVD");
    }
}

TEST_F(StartupTest, InstalledDesktopFilesDeclareWhatTheFirstRunWrites)
{
    ASSERT_TRUE(start());
    // The same types with the same names and patterns.
    const QStringList installed = mimeTypes(readAll(builtShare() + kMimePackage));
    // The count guards the comparison that follows: two packages without any type would be equal
    // as well.
    EXPECT_EQ(installed.size(), 5);
    EXPECT_EQ(installed, mimeTypes(readAll(path("data/" + kMimePackage))));
    // Each entry opens the same types under the same name; the installed one
    // finds its program on the PATH.
    for (const auto& [entry, program] : {std::pair{kMainEntry, "Scenecase"}, std::pair{kViewerEntry, "Scenecase03"}}) {
        // Only Exec may differ between the two: the user's entry names the program by its full
        // path, the installed one by its bare name.
        const QByteArray mine = readAll(path("data/" + entry)), theirs = readAll(builtShare() + entry);
        for (const char* key : {"MimeType", "Name", "NoDisplay", "Type"})
            EXPECT_EQ(desktopKey(theirs, key), desktopKey(mine, key)) << entry.toStdString() << ' ' << key;
        EXPECT_EQ(desktopKey(theirs, "Exec"), QString(program) + " %f");
    }
}

TEST_F(StartupTest, ASecondStartRunsNoFirstRun)
{
    ASSERT_TRUE(start());
    {
        platform::SettingsStore s;
        s.save("Stars", "12");
        s.save("File1", "/films/Horror.twdb");
    }
    // The deleted list serves as a probe. A first run would write it again, so its absence after
    // the second start shows that none took place.
    QFile::remove(appDir() + "Data08.kll");
    ASSERT_TRUE(start());
    platform::SettingsStore s;
    EXPECT_EQ(s.get("Stars"), "12");
    EXPECT_EQ(s.get("File1"), "/films/Horror.twdb");
    EXPECT_FALSE(QFileInfo::exists(appDir() + "Data08.kll"));
}

TEST_F(StartupTest, AnOlderVersionsSettingsAreWipedAndItsSendToListStartsAnew)
{
    // The older version's Send-To list: Home and one other collection.
    QByteArray sendTos(3600, ' ');
    // A caption starts at byte 0 of its entry and a path at byte 30, so the second entry's parts
    // lie at 180 and 210. Each text replaces just as many blanks, which keeps the size at 3600 and
    // later offsets in place.
    sendTos.replace(0, 4, "Home").replace(30, 13, "/films/h.twdb");
    sendTos.replace(180, 5, "Films").replace(210, 13, "/films/a.twdb");
    writeAll(appDir() + "Data08.kll", sendTos);
    {
        platform::SettingsStore s;
        // The older Version is what makes the next start a first run. The other keys show a full
        // wipe: an unknown key goes, Stars returns to 8 and File1 is emptied.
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
    // Whatever the file held, and a file without any entry alike: the home
    // collection in entry 1, the other 19 entries empty (zero bytes).
    const QByteArray homeOnly = [&] {
        sc::Module m;
        m.SendTos.setCaption(1, "Home");
        EXPECT_TRUE(m.SendTos.setDatabase(1, appDir() + "My Collection.twdb"));
        return m.SendTos.bytes();
    }();
    ASSERT_EQ(homeOnly.mid(180), QByteArray(3420, '\0'));
    EXPECT_EQ(readAll(appDir() + "Data08.kll"), homeOnly);
    // Version is set back in each round because the start before has raised it to 3.0, and a
    // current version would leave the list alone.
    for (const QByteArray& before : {sendTos, QByteArray(3600, ' ')}) {
        writeAll(appDir() + "Data08.kll", before);
        platform::SettingsStore().save("Version", "2.0");
        ASSERT_TRUE(start());
        EXPECT_EQ(readAll(appDir() + "Data08.kll"), homeOnly);
        sc::Module m;
        m.AppDir = appDir();
        ASSERT_TRUE(sc::LoadSendTos(m));
        EXPECT_EQ(m.SendTos.caption(1), "Home");
        EXPECT_EQ(m.SendTos.homePath(), appDir() + "My Collection.twdb");
    }
    EXPECT_TRUE(platform::Dialogs::shown().empty());
}

TEST_F(StartupTest, ADamagedSettingsFileIsSetAsideWithOneMessageAndNothingElseIsLost)
{
    QByteArray noise;
    // A fixed formula gives the same bytes in every run. As 7919 is odd, 256 steps pass through
    // every byte value once, so 4096 bytes hold each value 16 times: 13 comes first, then 7932 %
    // 256 = 252.
    for (int i = 0; i < 4096; ++i)
        noise += char((i * 7919 + 13) % 256);
    // The third content needs its length spelled out, or it would end at the first zero byte: 10
    // bytes for the section line, 12 for the version line and 4 zeros make 26.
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
        // Without settings the next start is a first run. Removing the folder also takes away the
        // file set aside in the case before, so this one gets the plain .damaged name again.
        QDir(path("config")).removeRecursively();
        QFile::remove(appDir() + "Data08.kll");
        ASSERT_TRUE(start());
        // The person's own Send-To entry.
        {
            // Entry 2 is what a rebuilt list would lose. The list is loaded before the change, so
            // that saving it keeps the home entry that the start has just written.
            sc::Module user;
            user.AppDir = appDir();
            ASSERT_TRUE(sc::LoadSendTos(user));
            user.SendTos.setCaption(2, "Films");
            ASSERT_TRUE(user.SendTos.setDatabase(2, "/films/a.twdb"));
            ASSERT_TRUE(sc::SaveSendTos(user));
        }
        const QByteArray sendTos = readAll(appDir() + "Data08.kll");

        const QString ini = platform::SettingsStore::defaultFile();
        // The damage replaces the good settings only after the list is saved, so the next start
        // meets an unreadable file beside a complete program folder.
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
        // Here lies the difference from an older version: the settings return to a full set of 82
        // keys, but the Send-To list stays as it was, byte for byte.
        EXPECT_EQ(readAll(appDir() + "Data08.kll"), sendTos);

        // The next start reads the new file without a word.
        platform::Dialogs::clearShown();
        ASSERT_TRUE(start());
        EXPECT_TRUE(platform::Dialogs::shown().empty());
    }
}

TEST_F(StartupTest, AProgramFolderInAnyScriptGetsItsHomeEntry)
{
    // The path field counts bytes, not characters. The Greek and Cyrillic letters take two bytes
    // each in UTF-8, so the last name alone needs 80 * 2 = 160 bytes and cannot fit in 150,
    // although it has only 80 characters.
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
        // Removing the settings forces a first run, which then takes its program folder from the
        // variable set below and not from the AppDir recorded in the case before.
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
            // A path that does not fit is left out whole, not cut off. The caption stays, one
            // message is shown and the start goes on.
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
    // The first start left a readable settings file behind, so it has to be damaged anew. The name
    // .damaged is taken by then, and the second file gets the number 2.
    writeAll(ini, QByteArray("\xff\xfe", 2));
    ASSERT_TRUE(start());
    EXPECT_EQ(readAll(ini + ".damaged"), "[General");
    EXPECT_EQ(readAll(ini + ".damaged2"), QByteArray("\xff\xfe", 2));
}

TEST_F(StartupTest, AnUpgradeLeavesNoFlatReportFilesBesideTheSortedTree)
{
    ASSERT_TRUE(start());
    // The older version brings on another first run while the sorted tree already exists. Seeding
    // must then not bring back flat files that have nowhere to go.
    platform::SettingsStore().save("Version", "2.0");
    ASSERT_TRUE(start());
    const auto moves = sc::ReportFileMoves();
    for (const char* f : kInstalled) {
        const QString name = QLatin1String(f);
        // A file with an entry in the list of moves must be gone from the flat folder, as All.vrd
        // is; one without, such as data05.kll, must still lie there.
        const bool sorted = std::any_of(moves.cbegin(), moves.cend(), [&](const auto& mv) { return mv.first == name; });
        EXPECT_EQ(QFileInfo::exists(appDir() + name), !sorted) << f;
    }
    EXPECT_EQ(readAll(appDir() + "Reports/Multi Title List/RepTape.html"), "Multi Title List - RepTape.html");
}

TEST_F(StartupTest, AFlatTemplateStaysWhenTheUserAlreadyHasOne)
{
    // Two conflicts are set up. RepTape exists only in the sorted place, so the installation's
    // flat copy is not brought in. RepLaserDisc exists in both places, so both of the user's files
    // stay as they are.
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

TEST_F(StartupTest, AFolderSettingWithADriveLetterCountsAsUnset)
{
    ASSERT_TRUE(start());
    // What counts is one letter and a colon at the very start, in either case and with or without
    // a slash after it. "D:" alone is enough, while "C_drive" has no colon and "./C:\x" does not
    // begin with the letter. The rule covers folder settings only, so Stars keeps such a text.
    const struct {
        const char* key;
        const char* value;
        bool kept;
    } cases[] = {
        {"ExportFolder", "C:\\Export", false},   {"URFolder", "c:/Films", false},
        {"ARFolder", "D:", false},                {"CDRomFolder", "E:\\", false},
        {"PictureFolder", "C:\\Scenecase\\Pictures", false},
        {"ExportFolder", "/films/export", true},  {"URFolder", "C_drive", true},
        {"ARFolder", "./C:\\x", true},           {"Stars", "C:\\x", true},   // no folder setting
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        platform::SettingsStore().save(c.key, c.value);
        ASSERT_TRUE(start());
        platform::SettingsStore s;
        // A rejected setting is removed from the file, not replaced with its default.
        EXPECT_EQ(s.contains(c.key), c.kept);
        if (c.kept)
            EXPECT_EQ(s.get(c.key), c.value);
        // ExportFolder, URFolder and ARFolder come up twice, so each case leaves its key unset for
        // the next.
        s.remove(c.key);
    }
    // The program folder alike: the default one is used and recorded.
    platform::SettingsStore().save("AppDir", "C:\\Program Files\\Scenecase\\");
    // Unlike the other folders this one cannot stay unset, because the program has to work
    // somewhere.
    ASSERT_TRUE(start());
    EXPECT_EQ(lastAppDir_, appDir());
    EXPECT_EQ(platform::SettingsStore().get("AppDir"), appDir());
}

TEST_F(StartupTest, ARecordedProgramFolderIsKeptWhileItExistsAndRecomputedWhenGone)
{
    ASSERT_TRUE(start());
    const QString elsewhere = path("elsewhere/");
    // The folder must exist, or the start would treat the recorded path as gone and choose the
    // default.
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
    // The path recorded above is never created, and the default folder is deleted as well.
    // Whatever lies there after the start was therefore set up by it, while Stars still being 12
    // shows that the settings were not reset.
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
    // The hook refuses writes to the registry file and below the user's data folder and lets
    // others through. Only the registration can fail, so the settings and the program folder must
    // still come out complete.
    platform::setAtomicWriteHook(
        [&](const QString& p) { return !p.startsWith(config + "registry") && !p.startsWith(data); });
    ASSERT_TRUE(start());
    platform::setAtomicWriteHook({});

    EXPECT_FALSE(QFileInfo::exists(Registry::fileName()));
    EXPECT_FALSE(QFileInfo::exists(path("data/" + kMainEntry)));
    EXPECT_TRUE(platform::Dialogs::shown().empty());
    // The failure is neither shown nor logged.
    EXPECT_FALSE(QFileInfo::exists(appDir() + "Error.log"));
    // The rest of the first run is done.
    platform::SettingsStore s;
    EXPECT_EQ(s.get("Version"), "3.0");
    EXPECT_EQ(readAll(appDir() + "Data08.kll").size(), 3600);
}

TEST_F(StartupTest, ErrorLogLinesGoToTheProgramFolder)
{
    // ErrorLog is given no folder, so the start comes first to settle which one is in use. The
    // second call must add its line after the first and not replace it.
    ASSERT_TRUE(start());
    sc::ErrorLog("Disk full", "Module.SaveSendTos");
    sc::ErrorLog("Second", "form_Main.Form_Load");
    const QString date = QDate::currentDate().toString("dd.MM.yyyy");
    EXPECT_EQ(QString::fromUtf8(readAll(appDir() + "Error.log")),
              date + ": Disk full @ Module.SaveSendTos\n" + date + ": Second @ form_Main.Form_Load\n");
}

TEST_F(StartupTest, AStartRemovesWhatKilledRunsLeftAndNothingThatLooksAlike)
{
    ASSERT_TRUE(start());
    const QString films = path("films/"), exports = path("exports");
    QDir().mkpath(films);
    QDir().mkpath(exports);
    {
        platform::SettingsStore s;
        // These two settings are the only link between the start and the folders outside the
        // program folder: one through a recent file that lies there, the other through the export
        // folder, which is given without a closing slash.
        s.save("File2", films + "Horror.twdb");
        s.save("ExportFolder", exports);
    }
    writeAll(films + "Horror.twdb", "a collection");
    // The look-alikes are made before the first listing, so they belong to what must remain.
    const LookAlikes inAppDir(appDir()), inExports(exports);
    const auto everything = [&] {
        QStringList names;
        // Hidden and system files are listed too, so a leftover cannot escape the comparison by
        // its name. Sorting makes two listings comparable whatever order the file system returns.
        for (const QString& folder : {appDir(), films, exports + "/"})
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                names << folder + name;
        names.sort();
        return names;
    };
    const QStringList before = everything();
    // A collection, an export and a title export killed half-way.
    ASSERT_TRUE(killDatabaseWriteHalfWay(appDir() + "Test.twdb"));
    ASSERT_TRUE(killDatabaseWriteHalfWay(films + "Export.mdb"));
    ASSERT_TRUE(killNewFileHalfWay(exports + "/Alien.twt"));
    // The three interrupted writes must leave five files in all. Without this check the test would
    // also pass if there had been nothing to remove.
    ASSERT_EQ(everything().size(), before.size() + 5) << everything().join(" | ").toStdString();
    ASSERT_TRUE(start());
    // Equal listings show that the leftovers are gone and that no file has vanished; changes()
    // then covers the look-alikes themselves.
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(inAppDir.changes(), "");
    EXPECT_EQ(inExports.changes(), "");
    EXPECT_EQ(readAll(films + "Horror.twdb"), "a collection");
}
