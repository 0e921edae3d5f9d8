/*
 * Covers the small helpers for paths, text, dialogs, opening files and addresses, and registry
 * lookups. No real window or desktop program is needed: a test queues the next answer with a
 * Dialogs::setNext call, runs the helper and reads from Dialogs::shown() what the user would have
 * seen. Addresses end in a recording opener that the fixture installs. Dialog helpers remember the
 * last file or colour in the Module passed to them, so calls on one Module within a test build on
 * each other.
 */
#include "testutil.h"

#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Registry.h"
#include "core/Shell.h"
#include "store/Common.h"
#include "store/Module.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

using platform::Dialogs;

class CommonTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // The opener notes each address and answers with openerAnswer_, so a test can play a
        // desktop that fails to open it. The lambda holds this fixture's pointer.
        platform::setUrlOpener([this](const QUrl& u) {
            opened_ << u;
            return openerAnswer_;
        });
    }
    void TearDown() override
    {
        // The opener must go before the fixture does; a later call would otherwise write into a
        // destroyed object.
        platform::setUrlOpener({});
        TempHome::TearDown();
    }

    QList<QUrl> opened_;
    // Set to false to play a desktop that has no program for the address.
    bool openerAnswer_ = true;
};

TEST_F(CommonTest, GetPathTakesTheFolderPartWithEitherSeparator)
{
    // The last separator of either kind decides. "a\\b/c" is cut at the slash and gives "a\\b".
    // For "a/\\c" the cut is at the backslash; the folder "a/" has two characters, so the
    // backslash stays and the result is "a/\\". A name without a separator comes back whole, and a
    // file in the root gives "/".
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/home/me/Films/Alien.twdb", "/home/me/Films"},
        {"/Alien.twdb", "/"},
        {"/home/me/", "/home/me"},
        {"Alien.twdb", "Alien.twdb"},
        {"", ""},
        {"ab/c", "ab"},
        {"My Films/Sci-Fi/Alien.TWD", "My Films/Sci-Fi"},
        {"C:\\dir\\file.txt", "C:\\dir"},
        {"C:\\file.txt", "C:\\"},
        {"C:\\dir\\", "C:\\dir"},
        // Backslash paths follow the Windows rule: any two-character folder keeps its backslash.
        {"ab\\c", "ab\\"},
        {"\\c", ""},
        {"a\\b/c", "a\\b"},
        {"a/b\\c", "a/b"},
        {"a/\\c", "a/\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sc::GetPath(c.path), c.folder) << c.path;
}

TEST_F(CommonTest, GetExtensionLooksAtTheLastComponentOnly)
{
    // Only a dot after the last separator counts, so "/my.dir/file" has no extension. Of several
    // dots the last one wins, blanks around the result are trimmed, and letter case is kept:
    // callers that compare extensions must allow for "TWDB".
    const struct {
        const char* name;
        const char* ext;
    } cases[] = {
        {"a.b.twdb", "twdb"},
        {"name.", ""},
        {"/my.dir/file", ""},
        {"C:\\my.dir\\file", ""},
        {"file", ""},
        {"", ""},
        {"/films/Alien.TWDB", "TWDB"},
        {"/films/x. twd ", "twd"},
        {"/films/.hidden", "hidden"},
        {"/my.dir/file.twt", "twt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sc::GetExtension(c.name), c.ext) << c.name;
}

TEST_F(CommonTest, PathProceduresLeaveTheCallersPointerAlone)
{
    // With one wait cursor already set, a helper that pushed its own without removing it, or
    // cleared the override, would change the depth or the shape checked below.
    platform::BusyCursor busy;
    sc::GetPath("/a/b");
    sc::GetExtension("/a/b.twd");
    EXPECT_EQ(platform::BusyCursor::depth(), 1);
    // Stops the test here, because the next line dereferences the pointer.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

TEST_F(CommonTest, ReplaceCharReplacesEveryOccurrenceOnce)
{
    const QString longText(40000, '&');
    const struct {
        // Matching ignores letter case, and inserted text is not searched again: "aaa" with "a" to
        // "aa" gives six letters instead of growing without end. An empty search text leaves the
        // input as it is. The 40000-character row covers long input with a match at each position.
        QString text, find, replacement, expect;
    } cases[] = {
        {"Tom & Jerry", "&", "&&", "Tom && Jerry"},
        {"A&&B", "&", "+", "A++B"},
        {"Sci-fi", "SCI-FI", "Drama", "Drama"},
        {"Horror, sci-fi, SCI-FI", "Sci-Fi", "SF", "Horror, SF, SF"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"C:\\\\dir\\\\file", "\\\\", "\\", "C:\\dir\\file"},
        {"no match", "&", "+", "no match"},
        {"", "&", "+", ""},
        {"find nothing", "", "+", "find nothing"},
        {"a b c", " ", "", "abc"},
        {longText, "&", "+", QString(40000, '+')},
    };
    for (const auto& c : cases) {
        // The function changes its argument as well as returning the result, so each case works on
        // a copy and both are checked.
        QString text = c.text;
        EXPECT_EQ(sc::ReplaceChar(text, c.find, c.replacement), c.expect) << c.text.left(40).toStdString();
        EXPECT_EQ(text, c.expect) << "the caller's text holds the result";
    }
}

TEST_F(CommonTest, BrowseOpenReturnsEveryChosenFileAndRemembersTheLast)
{
    sc::Module m;
    const QString films = path("films");
    const QStringList filter{"Scenecase Database", "*.twdb"};

    // Queues the file the next dialog will return, as if the user had picked it.
    Dialogs::setNextFileNames({films + "/Alien.twdb"});
    sc::FileDialogResult r = sc::BrowseOpen(m, nullptr, filter, "Choose a Database", films, false);
    EXPECT_FALSE(r.Cancelled);
    EXPECT_EQ(r.Count, 1);
    // Folder ends with a separator and Files holds bare names, so joining the two gives the full
    // path. Callers rely on that without adding a separator.
    EXPECT_EQ(r.Folder, films + "/");
    EXPECT_EQ(r.Files, QStringList{"Alien.twdb"});
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().title, "Choose a Database");
    EXPECT_EQ(Dialogs::shown().back().startFolder, films);
    EXPECT_EQ(Dialogs::shown().back().proposed, "") << "nothing at the first call";

    // Many files at once must arrive complete and in the chosen order; first, last and count are
    // checked below.
    QStringList many;
    for (int i = 1; i <= 250; ++i)
        many << QStringLiteral("%1/Title %2.twd").arg(films).arg(i);
    Dialogs::setNextFileNames(many);
    r = sc::BrowseOpen(m, nullptr, {"All Formats", "*.twt;*.twl;*.twd"}, "Import a Scenecase Title", films, true);
    // The file remembered from the first call is Alien.twdb, which none of "*.twt;*.twl;*.twd"
    // admits, so the dialog starts without a name.
    EXPECT_EQ(Dialogs::shown().back().proposed, "") << "a collection is no title file";
    EXPECT_EQ(r.Count, 250);
    ASSERT_EQ(r.Files.size(), 250);
    EXPECT_EQ(r.Files.first(), "Title 1.twd");
    EXPECT_EQ(r.Files.last(), "Title 250.twd");
    EXPECT_EQ(r.Folder, films + "/") << "one separator also for several files";

    // The root already ends in a separator. Adding another would give "//" and a wrong joined
    // path.
    Dialogs::setNextFileNames({"/Root.twdb"});
    r = sc::BrowseOpen(m, nullptr, filter, "Choose a Database", "/", false);
    EXPECT_EQ(r.Folder, "/");
    EXPECT_EQ(r.Folder + r.Files.first(), "/Root.twdb");

    // An empty list plays the Cancel button. The result then carries no count, files or folder, so
    // callers have to look at Cancelled first.
    Dialogs::setNextFileNames({});
    r = sc::BrowseOpen(m, nullptr, filter, "Choose a Database", films, false);
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(r.Count, 0);
    EXPECT_TRUE(r.Files.isEmpty());
    EXPECT_EQ(r.Folder, "");
}

TEST_F(CommonTest, BrowseSaveProposesNothingAndItsFileIsProposedNext)
{
    sc::Module m;
    const QStringList filter{"Scenecase Database", "*.twdb"};
    // Gives the module a remembered file, so that the save and open dialogs below start from a
    // known state.
    Dialogs::setNextFileNames({path("a/Old.twdb")});
    sc::BrowseOpen(m, nullptr, filter, "Choose a Database", path("a"), false);

    Dialogs::setNextFileNames({path("b/New Films")});
    sc::FileDialogResult r = sc::BrowseSave(m, nullptr, filter, "Create a New Database", path("b"));
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().kind, "save");
    EXPECT_FALSE(r.Cancelled);
    EXPECT_EQ(r.Count, 1);
    EXPECT_EQ(r.Folder, path("b/"));
    // The name is returned as typed; a caller that needs ".twdb" has to add it.
    EXPECT_EQ(r.Files, QStringList{"New Films"}) << "no extension added";
    // A name the filter does not admit is not proposed.
    Dialogs::setNextFileNames({});
    // The remembered name "New Films" has no extension and "*.twdb" does not admit it. This open
    // dialog is cancelled; only its proposal matters.
    sc::BrowseOpen(m, nullptr, filter, "Choose a Database", path("b"), false);
    EXPECT_EQ(Dialogs::shown().back().proposed, "");

    Dialogs::setNextFileNames({path("b/New Films.twdb")});
    r = sc::BrowseSave(m, nullptr, filter, "Create a New Database", path("b"));
    Dialogs::setNextFileNames({});
    sc::BrowseOpen(m, nullptr, filter, "Choose a Database", path("b"), false);
    // With the extension typed, the same file passes the filter and is proposed with its full
    // path.
    EXPECT_EQ(Dialogs::shown().back().proposed, path("b/New Films.twdb"));

    // A cancelled save empties what the next open dialog proposes.
    Dialogs::setNextFileNames({});
    // The cancelled save replaces the remembered file with nothing, although "New Films.twdb" had
    // been proposed just before.
    EXPECT_TRUE(sc::BrowseSave(m, nullptr, filter, "Save Database as...", path("b")).Cancelled);
    Dialogs::setNextFileNames({});
    sc::BrowseOpen(m, nullptr, filter, "Choose a Database", path("b"), false);
    EXPECT_EQ(Dialogs::shown().back().proposed, "");
}

// An open dialog proposes the file the last dialog returned only when its
// first filter admits it; otherwise it starts with no name.
TEST_F(CommonTest, BrowseOpenProposesOnlyAFileItsFilterAdmits)
{
    // A filter list alternates label and patterns, with the patterns separated by semicolons. Only
    // the first pair decides about the proposal.
    const QStringList pictures{"All Picture Files", "*.bmp;*.gif;*.jpg;*.jpeg", "JPEG Files", "*.jpg;*.jpeg"};
    const QStringList titles{"All Formats", "*.twt;*.twl;*.twd", "Scenecase Tapes", "*.twt"};
    // The second pair would admit any name with a dot, yet the .twdb case below is refused under
    // this list. That shows later pairs are not consulted.
    const QStringList texts{"Text Files", "*.txt", "All Files", "*.*"};
    const QStringList collections{"Scenecase Database", "*.twdb"};
    // "cover.JPG" is admitted by "*.jpg", so the patterns ignore letter case. "single-report" has
    // no extension and fails under the title patterns.
    const struct {
        const char* last;   // what the dialog before returned
        QStringList filter;
        bool proposed;
    } cases[] = {
        {"films/My Collection.twdb", pictures, false},
        {"films/My Collection.twdb", titles, false},
        {"films/My Collection.twdb", texts, false},
        {"films/My Collection.twdb", collections, true},
        {"reports/single-report", titles, false},
        {"pictures/cover.JPG", pictures, true},
        {"pictures/cover.jpg", collections, false},
        {"titles/Alien.twd", titles, true},
        {"import/list.txt", texts, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.last) + " under " + c.filter.first().toStdString());
        // A new Module for each case, so the remembered file can only come from this case's own
        // save.
        sc::Module m;
        const QString last = path(c.last);
        Dialogs::setNextFileNames({last});
        // The save with the pattern "*" serves only to make the module remember the file; the open
        // dialog after it is the one under test.
        sc::BrowseSave(m, nullptr, {"Any", "*"}, "Before", QFileInfo(last).absolutePath());
        Dialogs::setNextFileNames({});
        sc::BrowseOpen(m, nullptr, c.filter, "Next", path("films"), false);
        ASSERT_FALSE(Dialogs::shown().empty());
        EXPECT_EQ(Dialogs::shown().back().proposed, c.proposed ? last : QString());
    }
}

TEST_F(CommonTest, BrowseFolderDropsTheTrailingSeparator)
{
    // The trailing separator is dropped except for the root, which would become empty. An empty
    // answer stays empty, so callers can tell that no folder was chosen.
    const struct {
        const char* chosen;
        const char* expect;
    } cases[] = {{"/home/me/Pictures/", "/home/me/Pictures"}, {"/home/me", "/home/me"}, {"/", "/"}, {"", ""}};
    for (const auto& c : cases) {
        Dialogs::setNextFolder(c.chosen);
        EXPECT_EQ(sc::BrowseFolder(nullptr, "Choose a Folder"), c.expect) << c.chosen;
    }
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().title, "Choose a Folder");
}

TEST_F(CommonTest, BrowseColorKeepsTheLastColourAndTheCustomColoursForTheRun)
{
    sc::Module m;
    Dialogs::setNextColor(QColor(10, 20, 30));
    sc::ColorDialogResult r = sc::BrowseColor(m, nullptr);
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().text, "#000000") << "black at the first call";
    EXPECT_FALSE(r.Cancelled);
    // Red sits in the lowest byte, then green, then blue: 10 + 20 * 256 + 30 * 65536 = 1971210.
    // Swapping the order would exchange red and blue.
    EXPECT_EQ(r.Color, 10u | 20u << 8 | 30u << 16);
    EXPECT_EQ(r.toQColor(), QColor(10, 20, 30));
    // The size is asserted first, as an entry is written by index further down.
    ASSERT_EQ(m.CustomColors.size(), 16u);
    for (const QColor& c : m.CustomColors)
        EXPECT_EQ(c, QColor(254, 254, 254));

    // If the defaults were filled in at each call, this edit would be lost at the next one.
    m.CustomColors[3] = QColor(1, 2, 3);   // as a user's edit in the dialog
    Dialogs::setNextColor(std::nullopt);
    r = sc::BrowseColor(m, nullptr);
    // #0a141e is 10, 20, 30 in hex: the dialog starts from the colour chosen last.
    EXPECT_EQ(Dialogs::shown().back().text, "#0a141e");
    EXPECT_TRUE(r.Cancelled);
    // A cancelled call also reports 0, which is black as well. Only Cancelled tells the two apart.
    EXPECT_EQ(r.Color, 0u);
    EXPECT_EQ(m.CustomColors[3], QColor(1, 2, 3)) << "custom colours are set only once";

    // A second call after a cancel: had the cancel stored its 0, the dialog would now start with
    // black.
    Dialogs::setNextColor(std::nullopt);
    sc::BrowseColor(m, nullptr);
    EXPECT_EQ(Dialogs::shown().back().text, "#0a141e") << "a cancel keeps the colour chosen before";
}

TEST_F(CommonTest, RunFileOpensOnlyAnExistingFile)
{
    const QString pics = path("Pictures");
    writeAll(pics + "/Alien Cover.jpg", "jpeg");
    // A folder with a picture's name: it exists, but it is no file and must not be opened.
    QDir().mkpath(pics + "/folder.jpg");
    // A full path in the file argument wins over the folder, so even a missing folder does no harm
    // in the third case. A missing folder that is needed gives "Invalid Path." before the file is
    // looked for. "alien cover.jpg" counts as missing because the file names here are
    // case-sensitive.
    const struct {
        QString file, folder;
        const char* message;   // nullptr = opened
    } cases[] = {
        {"Alien Cover.jpg", pics, nullptr},
        {pics + "/Alien Cover.jpg", "", nullptr},
        {pics + "/Alien Cover.jpg", path("nowhere"), nullptr},
        {"Missing.jpg", pics, "File Not Found."},
        {"alien cover.jpg", pics, "File Not Found."},
        {"folder.jpg", pics, "File Not Found."},
        {"", pics, "File Not Found."},
        {"Alien Cover.jpg", path("nowhere"), "Invalid Path."},
        {path("nowhere/Alien Cover.jpg"), "", "Invalid Path."},
    };
    for (const auto& c : cases) {
        // Both records are emptied for each case, or the calls and messages of earlier cases would
        // be counted again.
        opened_.clear();
        Dialogs::clearShown();
        sc::RunFile(c.file, c.folder, 1);
        if (c.message) {
            EXPECT_TRUE(opened_.isEmpty()) << c.file.toStdString();
            ASSERT_EQ(Dialogs::shown().size(), 1u) << c.file.toStdString();
            EXPECT_EQ(Dialogs::shown().back().text, c.message) << c.file.toStdString();
            EXPECT_EQ(Dialogs::shown().back().title, "Korvel Scenecase");
            EXPECT_EQ(Dialogs::shown().back().icon, Dialogs::Icon::Warning);
        } else {
            // The opener gets a proper file URL; QUrl::fromLocalFile takes care of the blank in
            // the name.
            EXPECT_EQ(opened_, QList<QUrl>{QUrl::fromLocalFile(pics + "/Alien Cover.jpg")}) << c.file.toStdString();
            EXPECT_TRUE(Dialogs::shown().empty());
        }
    }

    // Now the file exists but the desktop refuses it, which has a message of its own.
    openerAnswer_ = false;
    Dialogs::clearShown();
    sc::RunFile("Alien Cover.jpg", pics, 1);
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"No application found for this File."});
}

TEST_F(CommonTest, RunBrowserOpensOnlyWebAndMailAddresses)
{
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"http://www.example.com/scenecase/", true},
        {"https://www.example.com/search?q=Alien+1979", true},
        {"mailto:support@example.com", true},
        {"HTTPS://www.example.com/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"www.example.com", false},
        {"/usr/bin/xterm", false},
        {"http://", false},
        {"mailto:", false},
        {"", false},
    };
    for (const auto& c : cases) {
        opened_.clear();
        Dialogs::clearShown();
        sc::RunBrowser(c.address, 1, nullptr);
        // Exactly one of two things happens: the address is opened silently, or it is refused with
        // one message.
        EXPECT_EQ(opened_.size(), c.opened ? 1 : 0) << c.address;
        EXPECT_EQ(Dialogs::shownTexts().size(), c.opened ? 0 : 1) << c.address;
        if (c.opened) {
            ASSERT_FALSE(opened_.empty());
            // Both sides are compared as QUrl, which lower-cases the scheme, so the "HTTPS" case
            // is equal as well.
            EXPECT_EQ(opened_.first(), QUrl(c.address)) << c.address;
        }
    }
}

TEST_F(CommonTest, RunBrowserSaysSoWhenTheDesktopCannotOpenTheAddress)
{
    openerAnswer_ = false;
    sc::RunBrowser("https://www.example.com/", 1, nullptr);
    // The address was handed to the opener, so the message comes from the failed attempt and not
    // from the scheme check.
    EXPECT_EQ(opened_.size(), 1);
    ASSERT_EQ(Dialogs::shownTexts(), QStringList{"Internet Connection could not be established."});
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().icon, Dialogs::Icon::Critical);
    EXPECT_EQ(Dialogs::shown().back().title, "Korvel Scenecase");
}

TEST_F(CommonTest, RegGetEntryAnswersValuesAndFailsSilently)
{
    // Directs the error log into the temp home, so the last check would find an entry if a failed
    // lookup wrote one.
    platform::ErrorTrap::setLogFolder(appDir());
    platform::Registry::setValue(platform::Registry::Root::ClassesRoot, ".twdb", "", "KorvelScenecaseDatabase");
    const QString shell = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    // The user has a desktop folder (without one the home folder answers).
    ASSERT_TRUE(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)));
    // Root names are matched exactly: the short form and the lower-case form find nothing. An
    // empty value name asks for the key's default value, which is what ".twdb" was given above.
    const struct {
        const char* root;
        QString key;
        const char* value;
        QString expect;
        bool found;
    } cases[] = {
        {"HKEY_CURRENT_USER", shell, "Desktop", QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
         true},
        {"HKEY_CLASSES_ROOT", ".twdb", "", "KorvelScenecaseDatabase", true},
        {"HKCU", shell, "Desktop", "", false},
        {"hkey_current_user", shell, "Desktop", "", false},
        {"HKEY_CLASSES_ROOT", ".twt", "", "", false},
        {"HKEY_CLASSES_ROOT", ".twdb", "Other", "", false},
    };
    for (const auto& c : cases) {
        // 77 is a marker. It must survive a failed lookup, which shows that the type is written
        // only when a value was found.
        int type = 77;
        EXPECT_EQ(sc::RegGetEntry(c.root, c.key, c.value, &type), c.expect) << c.root << " " << c.value;
        EXPECT_EQ(type, c.found ? int(platform::Registry::TypeString) : 77) << c.root << " " << c.value;
    }
    EXPECT_TRUE(Dialogs::shown().empty());
    EXPECT_FALSE(QFileInfo::exists(appDir() + "Error.log"));
}
