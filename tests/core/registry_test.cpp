/*
 * Checks a registry kept in a file, addressed by root, key path and value name, together with the
 * functions that write MIME packages and desktop entries. Everything lands in the temporary home
 * that TempHome provides, so the tests compare what Registry returns with the file on disk. One
 * test makes writes fail through the atomic write hook, which is set globally and therefore has to
 * be cleared again.
 */
#include "testutil.h"

#include "core/AtomicFile.h"
#include "core/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QXmlStreamReader>

using platform::Registry;
using Root = platform::Registry::Root;

class RegistryTest : public TempHome {
protected:
    // Clears the hook even when a failed ASSERT has left the test early; otherwise the writes of
    // later tests would fail too.
    void TearDown() override
    {
        platform::setAtomicWriteHook({});
        TempHome::TearDown();
    }
};

TEST_F(RegistryTest, ValuesPersistAndKeysIgnoreCase)
{
    // The empty value name stands for the key's default value, as in the Windows registry.
    ASSERT_TRUE(Registry::setValue(Root::ClassesRoot, "KorvelScenecaseTitleDVD\\Shell\\Properties\\Command", "",
                                   "/app/Scenecase03.kll %1"));
    ASSERT_TRUE(Registry::setValue(Root::ClassesRoot, ".twd", "", "KorvelScenecaseTitleDVD"));

    EXPECT_EQ(Registry::value(Root::ClassesRoot, "korvelscenecasetitledvd\\SHELL\\properties\\command", ""),
              "/app/Scenecase03.kll %1");
    // Creating a key creates its parents, without values.
    EXPECT_TRUE(Registry::keyExists(Root::ClassesRoot, "KorvelScenecaseTitleDVD\\Shell"));
    EXPECT_EQ(Registry::value(Root::ClassesRoot, "KorvelScenecaseTitleDVD\\Shell", ""), std::nullopt);
    // Another root, another value name: nothing.
    EXPECT_EQ(Registry::value(Root::CurrentUser, ".twd", ""), std::nullopt);
    EXPECT_EQ(Registry::value(Root::ClassesRoot, ".twd", "Other"), std::nullopt);
    // The stored .twd is only the beginning of .twdb; a key must match as a whole.
    EXPECT_FALSE(Registry::keyExists(Root::ClassesRoot, ".twdb"));

    // Writing with other capitals replaces the one value.
    ASSERT_TRUE(Registry::setValue(Root::ClassesRoot, ".TWD", "", "Replaced"));
    EXPECT_EQ(Registry::value(Root::ClassesRoot, ".twd", ""), "Replaced");
    const QByteArray file = readAll(Registry::fileName());
    EXPECT_EQ(file.count("Replaced"), 1);
    EXPECT_TRUE(Registry::fileName().startsWith(path("config/")));
}

TEST_F(RegistryTest, RootNamesAreTheFullUpperCaseNamesOnly)
{
    // Unlike key paths, root names are matched exactly: lower case, the short form and a trailing
    // blank are all refused. A known name must also survive the way to a root and back.
    const struct {
        const char* name;
        bool known;
    } cases[] = {{"HKEY_CLASSES_ROOT", true},  {"HKEY_CURRENT_CONFIG", true},   {"HKEY_CURRENT_USER", true},
                 {"HKEY_DYN_DATA", true},      {"HKEY_LOCAL_MACHINE", true},    {"HKEY_PERFORMANCE_DATA", true},
                 {"HKEY_USERS", true},         {"HKCU", false},                 {"hkey_current_user", false},
                 {"", false},                  {"HKEY_CURRENT_USER ", false}};
    for (const auto& c : cases) {
        const auto root = Registry::rootFromName(c.name);
        EXPECT_EQ(root.has_value(), c.known) << c.name;
        if (root) {
            EXPECT_EQ(Registry::rootName(*root), c.name);
        }
    }
}

TEST_F(RegistryTest, DesktopShellFolderIsTheUsersDesktopElseTheHomeFolder)
{
    // HOME is put back before the first ASSERT below, because a failing ASSERT returns at once and
    // would leave the changed HOME to later tests.
    const QByteArray home = qgetenv("HOME");
    const QString user = path("user");
    QDir().mkpath(user);
    qputenv("HOME", QFile::encodeName(user));
    // Asks anew on each call, so the answer can follow the folder that is created between the two
    // calls.
    auto desktop = [] {
        return Registry::value(Root::CurrentUser,
                               "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop");
    };
    // No desktop folder: the home folder, never the file-system root.
    const auto none = desktop();
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    const auto made = desktop();
    qputenv("HOME", home);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(*none, user);
    ASSERT_TRUE(made.has_value());
    // The slash rules out the home folder itself: once a desktop folder exists, the answer must
    // lie below home.
    EXPECT_TRUE(made->startsWith(user + "/")) << made->toStdString();
    EXPECT_TRUE(QFileInfo(*made).isDir());
}

TEST_F(RegistryTest, FailedWriteLeavesTheTreeAsItWas)
{
    ASSERT_TRUE(Registry::setValue(Root::ClassesRoot, ".twdb", "", "KorvelScenecaseDatabase"));
    const QByteArray before = readAll(Registry::fileName());
    // Returning false from the hook makes the write fail. One attempt adds a key and the other
    // changes an existing value, so both kinds of change have to be undone.
    platform::setAtomicWriteHook([](const QString&) { return false; });
    EXPECT_FALSE(Registry::setValue(Root::ClassesRoot, ".twt", "", "KorvelScenecaseTitleTape"));
    EXPECT_FALSE(Registry::setValue(Root::ClassesRoot, ".twdb", "", "Changed"));
    platform::setAtomicWriteHook({});
    EXPECT_EQ(readAll(Registry::fileName()), before);
    // Compares through Registry as well as by file, since a value kept in memory after a failed
    // write would not show in the file.
    EXPECT_EQ(Registry::value(Root::ClassesRoot, ".twdb", ""), "KorvelScenecaseDatabase");
    EXPECT_FALSE(Registry::keyExists(Root::ClassesRoot, ".twt"));
}

TEST_F(RegistryTest, ExecLinesQuoteTheProgramAndPassTheFile)
{
    // In the last case the single backslash between b and c becomes two through quoting and four
    // through the string escape. The %f stays outside the quotes, where the desktop replaces it
    // with the file.
    const struct {
        const char* program;
        const char* exec;   // as it stands in the .desktop file
    } cases[] = {
        {"/opt/scenecase/bin/Scenecase", R"("/opt/scenecase/bin/Scenecase" %f)"},
        {"/home/me/My Films/bin/Scenecase03", R"("/home/me/My Films/bin/Scenecase03" %f)"},
        // $ and " take a backslash inside the quotes, % doubles, and every
        // backslash is doubled again as a desktop-entry string.
        {R"(/a/$HOME "x"/100%/b\c)", R"("/a/\\$HOME \\"x\\"/100%%/b\\\\c" %f)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::desktopExecLine(c.program), c.exec) << c.program;
}

TEST_F(RegistryTest, MimePackageAndDesktopEntryAreWrittenUnderDataHome)
{
    // The second description holds characters that XML reserves, so it reads back correctly only
    // if the writer escaped them.
    ASSERT_TRUE(platform::writeMimePackage(
        "scenecase", {{"application/x-scenecase-database", "Korvel Scenecase Database", "*.twdb"},
                      {"application/x-scenecase-title-dvd", "Korvel Scenecase <DVD> & more", "*.twd"}}));
    ASSERT_TRUE(platform::writeDesktopEntry("scenecase.desktop", "Korvel Scenecase", "/opt/x y/Scenecase",
                                            {"application/x-scenecase-database"}, false));

    const QByteArray xml = readAll(path("data/mime/packages/scenecase.xml"));
    // Parsing the file tests its meaning and not its layout. Types and patterns are collected in
    // document order, while comment keeps just the last description, the one with the reserved
    // characters.
    QXmlStreamReader r(xml);
    QStringList seen;
    QString comment;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("mime-type"))
            seen << r.attributes().value("type").toString();
        if (r.isStartElement() && r.name() == QLatin1String("glob"))
            seen << r.attributes().value("pattern").toString();
        if (r.isStartElement() && r.name() == QLatin1String("comment"))
            comment = r.readElementText();
    }
    // The loop also ends on a parse error, because atEnd is then true; without this check a broken
    // file could pass for a short one.
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(seen, QStringList({"application/x-scenecase-database", "*.twdb", "application/x-scenecase-title-dvd",
                                 "*.twd"}));
    EXPECT_EQ(comment, "Korvel Scenecase <DVD> & more");

    // With value(0) an empty or absent file gives a failed comparison instead of an access outside
    // the list.
    const QStringList lines =
        QString::fromUtf8(readAll(path("data/applications/scenecase.desktop"))).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), "[Desktop Entry]");
    EXPECT_TRUE(lines.contains("Type=Application"));
    EXPECT_TRUE(lines.contains(R"(Exec="/opt/x y/Scenecase" %f)"));
    EXPECT_TRUE(lines.contains("MimeType=application/x-scenecase-database;"));
}
