/*
 * Title export and import are driven here through a loaded main window. A test fills a collection,
 * opens it with the title file commands installed, sets the answers the dialogs will give, and
 * triggers a command from a menu, by its name or by a drop. It then checks the files in the
 * folder, the ids in the collection and the dialogs that were shown. An answer has to be set
 * before the command that asks for it. One test ends the scripted mode to read the real file
 * dialogs and has to start it again before the window closes.
 */
#include "../mainwin/loaded_fixture.h"

#include "KillHalfWay.h"
#include "LookAlikes.h"
#include "exchange/TitleFileCommands.h"
#include "core/SettingsStore.h"
#include "core/Win1252.h"

#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QProgressBar>
#include <QTabWidget>
#include <QUrl>

using platform::Dialogs;

class TitleFileCommandsTest : public LoadedWindowTest {
protected:
    // The lambda captures this, so m is read when open calls it with the window and not when the
    // lambda is made.
    void openWithCommands(const QString& path)
    {
        open(path, {[this](form_Main& w) { sc::InstallTitleFileCommands(*m, w); }});
    }
    // Hidden files are listed too, so a stray temporary file would show up in the comparisons.
    // Sorting by name lets callers compare with a literal list.
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Plays a drag from outside: enter first, then drop, both sent straight to the viewport at its
    // centre. It returns void because ASSERT_TRUE needs that.
    void dropFiles(ListView* l, const QStringList& files)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& f : files)
            urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        const QPoint p = l->viewport()->rect().center();
        QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(l->viewport(), &enter);
        // A drag that was not accepted gets no drop, so the helper stops here. The assertion
        // leaves only this helper; the calling test runs on.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(p), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(l->viewport(), &drop);
        // Work that the drop leaves in the event queue, and work queued by that in turn, gets its
        // chance to run before the caller checks the lists.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
};

TEST_F(TitleFileCommandsTest, ExportWritesAFileForEachSelectedTitleIntoTheChosenFolder)
{
    addTitles(own, {{"T", 1, "Alien"}, {"D", 2, "AC/DC: Live"}, {"L", 3, "Dune"}});
    openWithCommands(own);
    const QString out = root() + "/out";
    QDir().mkpath(out);
    ListView* all = f->lst_All;
    selectKeys(all, {"T1", "D2"});

    // An empty folder plays the cancelled dialog: it is shown, but no file may appear.
    Dialogs::setNextFolder(QString());
    popupCommand(all, all->row("D2"), {"mnu_ListExport"});
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().kind, "folder");
    EXPECT_EQ(Dialogs::shown().back().title, "Select Export Folder");
    EXPECT_TRUE(filesIn(out).isEmpty());

    Dialogs::setNextFolder(out);
    popupCommand(all, all->row("D2"), {"mnu_ListExport"});
    // The slash and the colon of "AC/DC: Live" each become an underscore, and the medium picks the
    // ending: twd for D2, twt for T1. L3 is not selected and gets no file.
    EXPECT_EQ(filesIn(out), (QStringList{"AC_DC_ Live.twd", "Alien.twt"}));
    Dialogs::setNextFolder(out + "/");
    popupCommand(all, all->row("D2"), {"mnu_ListExport"});
    // A name already taken is not overwritten: the second export puts " 01" before the ending. The
    // slash at the end of the folder makes no difference.
    EXPECT_EQ(filesIn(out), (QStringList{"AC_DC_ Live 01.twd", "AC_DC_ Live.twd", "Alien 01.twt", "Alien.twt"}));
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    EXPECT_FALSE(f->prg_Main->isVisible());
    // Export changes nothing in the collection.
    EXPECT_EQ(ids('T'), QList<qint64>{1});
}

TEST_F(TitleFileCommandsTest, ExportSaysWhichTitlesLostCharactersAndWhichFailed)
{
    // D1 has a name outside Windows-1252 and D2 a plain one, so the second export below has one
    // title that loses characters and one that does not.
    addTitles(own, {{"D", 1, QString::fromUtf8("東京物語")}, {"D", 2, "Heat"}});
    openWithCommands(own);
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    selectRows(f->lst_DVD, {0, 1});
    // Nobody creates this folder, so the titles cannot be written. A single message lists them,
    // each with its key and a reason after the colon.
    Dialogs::setNextFolder(root() + "/missing");
    f->runCommand("ExportTitles");
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(Dialogs::shownTexts()[0].startsWith("These Titles could not be exported:\n\n"));
    EXPECT_TRUE(Dialogs::shownTexts()[0].contains("Heat (D2): ")) << Dialogs::shownTexts()[0].toStdString();

    Dialogs::clearShown();
    QDir().mkpath(root() + "/out");
    Dialogs::setNextFolder(root() + "/out");
    f->runCommand("ExportTitles");
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(Dialogs::shownTexts()[0].contains(QString::fromUtf8("東京物語 (D1)")));
    // Lost characters are reported, but the title is still written: both files are there.
    EXPECT_EQ(filesIn(root() + "/out").size(), 2);
}

TEST_F(TitleFileCommandsTest, ImportAddsTheChosenFilesAsNewTitles)
{
    addTitles(own, {{"T", 1, "Alien"}, {"T", 3, "Brazil"}});
    const QString in = root() + "/in";
    writeAll(in + "/Heat.twd", "[Basics]\r\nFormat=DVD\r\n[Properties]\r\nTitle=Heat\r\n");
    writeAll(in + "/Ran.twt", "[Basics]\r\nFormat=Tape\r\n[Properties]\r\nTitle=Ran\r\n");
    writeAll(in + "/Notes.twl", "not a title file");
    openWithCommands(own);

    // A report saved just before: its name is no title file to propose.
    m->LastDialogFile = root() + "/single-report";
    // The file that is no title file stands in the middle, so Ran.twt arriving shows that the
    // import carries on after it. It is passed over without a message.
    Dialogs::setNextFileNames({in + "/Heat.twd", in + "/Notes.twl", in + "/Ran.twt"});
    mainMenuCommand({"mnu_MenuTitle", "mnu_TitleImport"});
    ASSERT_FALSE(Dialogs::shown().empty());
    const Dialogs::Shown& dialog = Dialogs::shown().front();
    EXPECT_EQ(dialog.kind, "open");
    EXPECT_EQ(dialog.title, "Import a Scenecase Title");
    EXPECT_EQ(dialog.proposed, "");
    EXPECT_EQ(dialog.text, "All Formats|*.twt;*.twl;*.twd|Scenecase Tapes|*.twt|Scenecase DVDs|*.twd|"
                           "Scenecase LaserDiscs|*.twl");
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    // Ran takes id 2, the gap between the tapes 1 and 3, rather than 4. Heat is the first DVD and
    // gets 1.
    EXPECT_EQ(ids('T'), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(ids('D'), QList<qint64>{1});
    EXPECT_TRUE(f->lst_All->contains("T2"));
    EXPECT_TRUE(f->lst_DVD->contains("D1"));
    EXPECT_FALSE(f->prg_Main->isVisible());

    // Cancel imports nothing; a reference collection refuses before asking.
    Dialogs::clearShown();
    Dialogs::setNextFileNames({});
    f->runCommand("ImportTitles");
    EXPECT_EQ(ids('T').size(), 3);
    f->close();
    f.reset();
    // The status is changed while the window is closed, and the collection is then opened anew
    // with it.
    setData(own, "Status", "4");
    openWithCommands(own);
    f->runCommand("ImportTitles");
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"This is one of our DVD Databases and may not be edited."});
    // The count shows that the refused import opened no file dialog.
    EXPECT_EQ(Dialogs::shown().size(), 1u);
}

// Title > Export and Title > Import start in the export folder setting
// while it names a folder, else in the home folder; never where the working
// folder or the last file dialog happened to be.
TEST_F(TitleFileCommandsTest, ExportAndImportDialogsStartInTheExportFolderElseHome)
{
    addTitles(own, {{"T", 1, "Alien"}});
    openWithCommands(own);
    const QString exports = root() + "/exports";
    QDir().mkpath(exports);
    // The cases run in this order on the same settings, each replacing what the one before it
    // saved. The folder "gone" is never created, so a setting that names it has to count as no
    // folder.
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString start;
    } cases[] = {
        {"export folder set", [&] { m->Settings.save("ExportFolder", exports); }, exports},
        {"export folder gone", [&] { m->Settings.save("ExportFolder", root() + "/gone"); }, QDir::homePath()},
        {"export folder unset", [&] { m->Settings.remove("ExportFolder"); }, QDir::homePath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Clearing in each round makes entry 0 the export dialog and entry 1 the import dialog of
        // this round. Both are cancelled, so the next round finds the same collection.
        Dialogs::clearShown();
        selectKeys(f->lst_All, {"T1"});
        Dialogs::setNextFolder(QString());
        mainMenuCommand({"mnu_MenuTitle", "mnu_TitleExport"});
        Dialogs::setNextFileNames({});
        mainMenuCommand({"mnu_MenuTitle", "mnu_TitleImport"});
        ASSERT_EQ(Dialogs::shown().size(), 2u);
        EXPECT_EQ(Dialogs::shown()[0].kind, "folder");
        EXPECT_EQ(Dialogs::shown()[0].startFolder, c.start);
        EXPECT_EQ(Dialogs::shown()[1].kind, "open");
        EXPECT_EQ(Dialogs::shown()[1].startFolder, c.start);
    }
}

// The same through the menu with the real dialogs: the folder each one shows
// is read, and each is left with Esc, which exports and imports nothing. The
// two go in either order, since a dialog given no folder opens where the
// one before it was.
TEST_F(TitleFileCommandsTest, TheRealExportAndImportDialogsStartInTheExportFolderElseHome)
{
    addTitles(own, {{"T", 1, "Alien"}});
    openWithCommands(own);
    const QString exports = root() + "/exports";
    QDir().mkpath(exports);
    QDir().mkpath(QDir::homePath());   // a person's home folder is there
    Dialogs::endScript();
    // Scripted again before the window closes, whatever happens here.
    struct Rescript {
        ~Rescript() { Dialogs::beginScript(); }
    } rescript;
    const QString exportItem = "mnu_TitleExport", importItem = "mnu_TitleImport";
    // The first round leaves off in the exports folder. In the second, a dialog that was given no
    // folder would therefore show exports where home is expected.
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString start;
        QStringList items;
    } cases[] = {
        {"export folder set", [&] { m->Settings.save("ExportFolder", exports); }, exports, {exportItem, importItem}},
        {"export folder unset", [&] { m->Settings.remove("ExportFolder"); }, QDir::homePath(),
         {importItem, exportItem}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        selectKeys(f->lst_All, {"T1"});
        QStringList shown;
        // The handler has to be in place before the menu commands run, because a modal dialog
        // holds up its command until it is closed.
        modal_guard::ExpectModal dialogs("QFileDialog", [&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            shown << d->directory().absolutePath();
            input::key(Qt::Key_Escape);
            // If Esc fails, the dialog is closed by hand; otherwise the menu command would never
            // return and the test would hang.
            if (d->isVisible()) {
                ADD_FAILURE() << "Esc did not close the dialog";
                d->reject();
            }
        });
        for (const QString& item : c.items)
            mainMenuCommand({"mnu_MenuTitle", item});
        EXPECT_EQ(dialogs.count(), 2);
        EXPECT_EQ(shown, (QStringList{c.start, c.start}));
    }
    EXPECT_TRUE(filesIn(exports).isEmpty());
    EXPECT_EQ(ids('T'), QList<qint64>{1});
}

// A title export killed while writing left its temporary file in the
// folder; the next title export removes it, and nothing that only looks
// like it.
TEST_F(TitleFileCommandsTest, ExportRemovesWhatAKilledExportLeftInTheFolder)
{
    addTitles(own, {{"T", 1, "Alien"}});
    openWithCommands(own);
    const QString out = root() + "/out";
    QDir().mkpath(out);
    writeAll(out + "/Heat.twd", "x");
    const LookAlikes lookAlikes(out);
    ASSERT_TRUE(killNewFileHalfWay(out + "/Ran.twl"));
    // System entries are listed as well, which filesIn leaves out. The explicit sort gives both
    // sides of the later comparison the same order.
    const auto everything = [&] {
        QStringList names = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    };
    // The two extra files are Heat.twd and the leftover of Ran.twl. Without this check the test
    // could pass with nothing there to remove.
    ASSERT_EQ(everything().size(), lookAlikes.names().size() + 2);
    selectKeys(f->lst_All, {"T1"});
    Dialogs::setNextFolder(out);
    mainMenuCommand({"mnu_MenuTitle", "mnu_TitleExport"});
    QStringList expected = lookAlikes.names() + QStringList{"Heat.twd", "Alien.twt"};
    expected.sort();
    EXPECT_EQ(everything(), expected);
    EXPECT_EQ(lookAlikes.changes(), "");
}

TEST_F(TitleFileCommandsTest, DroppedTitleFilesAreImported)
{
    addTitles(own, {{"T", 1, "Alien"}});
    const QString a = root() + "/Heat.twd", b = root() + "/Ran.twl";
    writeAll(a, "[Basics]\r\nFormat=DVD\r\n[Properties]\r\nTitle=Heat\r\n");
    writeAll(b, "[Basics]\r\nFormat=LaserDisc\r\n[Properties]\r\nTitle=Ran\r\n");
    const QString c1 = root() + "/One.twdb", c2 = root() + "/Two.twdb";
    // The copies are made before the window opens the collection, so they are taken from a file
    // not in use.
    QFile::copy(own, c1);
    QFile::copy(own, c2);
    openWithCommands(own);
    f->tab_Main->setCurrentIndex(form_Main::PageTape);
    // Neither file is a tape, though they are dropped on the tape list: the medium of the file
    // decides where a title goes, and the page stays as it was.
    dropFiles(f->lst_Tape, {a, b});
    EXPECT_EQ(ids('D'), QList<qint64>{1});
    EXPECT_EQ(ids('L'), QList<qint64>{1});
    EXPECT_EQ(keys(f->lst_All), (QStringList{"D1", "L1", "T1"}));
    EXPECT_EQ(f->currentPage(), form_Main::PageTape);
    // Two collection files are taken as title files: nothing comes of them.
    dropFiles(f->lst_Tape, {c1, c2});
    EXPECT_EQ(m->CurrentDatabasePath, own);
    EXPECT_EQ(f->lst_All->count(), 3);
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
}
