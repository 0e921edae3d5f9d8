#include "settings_fixture.h"

#include "DiskFull.h"

#include <QDir>
#include <QFileInfo>
#include <sys/inotify.h>
#include <unistd.h>

using platform::Dialogs;

class DatabasesPageTest : public SettingsDialogTest {
protected:
    void SetUp() override
    {
        SettingsDialogTest::SetUp();
        for (int i = 1; i <= sc::SendToList::Count; ++i)
            m->SendTos.clear(i);
    }
    // A collection file on disk and its path.
    QString collection(const QString& name)
    {
        const QString p = path("cols/" + name);
        writeAll(p, "x");
        return p;
    }
    void entry(int i, const QString& caption, const QString& database)
    {
        m->SendTos.setCaption(i, caption);
        m->SendTos.setDatabase(i, database);
    }
    QStringList draftCaptions() const
    {
        QStringList out;
        for (int i = 1; i <= sc::SendToList::Count; ++i)
            out << d->sendTosDraft().caption(i);
        while (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }
    void browse(const QString& file)
    {
        Dialogs::setNextFileNames({file});
        press(d->tlb_Databases, "Browse");
    }
    void add(const QString& caption, const QString& file)
    {
        retype(d->txt_DatabasesCaption, caption);
        browse(file);
        input::click(d->cmd_DatabasesAdd);
    }
};

TEST_F(DatabasesPageTest, TheListShowsTheUsedEntriesInOrderWithHomeInBold)
{
    entry(1, "Home", "/data/Home.twdb");
    entry(2, " Hidden", "/data/hidden.twdb");   // a leading blank: unused
    entry(4, "Films", "/data/films.twdb");
    open();
    clickNode("Databases");
    EXPECT_EQ(rowTexts(d->lst_Databases), (QStringList{"Home", "Films"}));
    EXPECT_EQ(rowTexts(d->lst_Databases, 1), (QStringList{"/data/Home.twdb", "/data/films.twdb"}));
    EXPECT_TRUE(d->lst_Databases->rowBold(0));
    EXPECT_FALSE(d->lst_Databases->rowBold(1));
    EXPECT_FALSE(d->cmd_DatabasesAdd->isEnabled());
    EXPECT_TRUE(d->lst_Databases->flatHeaders());
    // Add follows both boxes; a caption of blanks is no caption.
    type(d->txt_DatabasesCaption, "   ");
    browse(collection("a.twdb"));
    EXPECT_FALSE(d->cmd_DatabasesAdd->isEnabled());
    type(d->txt_DatabasesCaption, "A");
    EXPECT_TRUE(d->cmd_DatabasesAdd->isEnabled());
    retype(d->txt_DatabasesCaption, "");
    EXPECT_FALSE(d->cmd_DatabasesAdd->isEnabled());
}

// Every caption shows whole in its column, stored ones and one added.
TEST_F(DatabasesPageTest, TheCaptionColumnShowsEveryCaptionWhole)
{
    entry(1, "Home", "/data/Home.twdb");
    entry(2, "Archive Films", "/data/archive.twdb");
    open();
    clickNode("Databases");
    add("Westerns and Thrillers", collection("w.twdb"));
    ASSERT_EQ(rowTexts(d->lst_Databases), (QStringList{"Home", "Archive Films", "Westerns and Thrillers"}));
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const QModelIndex cell = d->lst_Databases->model()->index(r, 0);
        EXPECT_GE(d->lst_Databases->visualRect(cell).width(), d->lst_Databases->sizeHintForIndex(cell).width());
    }
}

TEST_F(DatabasesPageTest, AddAddsChangesARowsPathOrCaptionAndKeepsHome)
{
    const QString home = collection("Home.twdb");
    entry(1, "Home", home);
    entry(2, "Films", collection("films.twdb"));
    open();
    clickNode("Databases");

    // Browsing with an empty caption names the entry after the file and
    // starts in the process's folder; with a path in the box, in its folder.
    const QString old = collection("Old Films.twdb");
    browse(old);
    EXPECT_EQ(d->txt_DatabasesCaption->text(), "Old Films");
    EXPECT_EQ(d->txt_DatabasesDatabase->text(), old);
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().title, "Choose a Database");
    EXPECT_EQ(QDir(Dialogs::shown().back().startFolder).absolutePath(), QDir::currentPath());
    retype(d->txt_DatabasesCaption, "Classics");
    browse(collection("other.twdb"));
    EXPECT_EQ(d->txt_DatabasesCaption->text(), "Classics");
    EXPECT_EQ(QDir(Dialogs::shown().back().startFolder).absolutePath(), path("cols"));
    browse(old);
    input::click(d->cmd_DatabasesAdd);
    EXPECT_EQ(rowTexts(d->lst_Databases), (QStringList{"Home", "Films", "Classics"}));
    EXPECT_EQ(draftCaptions(), (QStringList{"Home", "Films", "Classics"}));
    EXPECT_EQ(d->sendTosDraft().database(3), old);
    EXPECT_TRUE(d->txt_DatabasesCaption->text().isEmpty());
    EXPECT_TRUE(d->txt_DatabasesDatabase->text().isEmpty());
    EXPECT_FALSE(d->cmd_DatabasesAdd->isEnabled());
    EXPECT_EQ(d->lst_Databases->selectedRows(), QList<qsizetype>{0});
    EXPECT_TRUE(d->txt_DatabasesCaption->hasFocus());

    // An existing caption in other letters: that row takes the new path.
    const QString moved = collection("films-2.twdb");
    add("FILMS", moved);
    EXPECT_EQ(rowTexts(d->lst_Databases), (QStringList{"Home", "Films", "Classics"}));
    EXPECT_EQ(d->sendTosDraft().database(2), moved);

    // A new caption with a listed path renames that row.
    add("Old Ones", old);
    EXPECT_EQ(rowTexts(d->lst_Databases), (QStringList{"Home", "Films", "Old Ones"}));
    // ... the same path written another way too.
    add("Older Ones", path("cols/../cols/Old Films.twdb"));
    EXPECT_EQ(rowTexts(d->lst_Databases), (QStringList{"Home", "Films", "Older Ones"}));

    // Home keeps its caption.
    Dialogs::clearShown();
    add("Mine", home);
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{"The Home Database is required.\n\nYou can not change its Caption or assign one Database "
                          "to two different Captions."});
    EXPECT_EQ(Dialogs::shown().back().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(rowTexts(d->lst_Databases), (QStringList{"Home", "Films", "Older Ones"}));
    EXPECT_EQ(d->txt_DatabasesCaption->selectedText(), "Mine");
    // ... but its path may change.
    const QString newHome = collection("New Home.twdb");
    retype(d->txt_DatabasesCaption, "home");
    browse(newHome);
    input::click(d->cmd_DatabasesAdd);
    EXPECT_EQ(rowTexts(d->lst_Databases, 1).first(), newHome);
    EXPECT_EQ(d->sendTosDraft().homePath(), newHome);

    // A long caption shows whole and is stored cut.
    const QString forty = "A Caption Of Exactly Forty Characters ok";
    ASSERT_EQ(forty.size(), 40);
    add(forty, collection("long.twdb"));
    EXPECT_EQ(rowTexts(d->lst_Databases).last(), forty);
    EXPECT_EQ(d->sendTosDraft().caption(4), forty.left(30));

    // A path that does not fit the list is refused, never cut.
    QString deep = path("cols/");
    while (deep.size() < 160)
        deep += "folder/";
    Dialogs::clearShown();
    retype(d->txt_DatabasesCaption, "Deep");
    browse(deep + "deep.twdb");
    EXPECT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(Dialogs::shownTexts().value(0).contains("at most 150 characters"));
    EXPECT_TRUE(d->txt_DatabasesDatabase->text().isEmpty());
    EXPECT_FALSE(d->cmd_DatabasesAdd->isEnabled());

    // A double-click fills the boxes from a row.
    doubleClickRow(d->lst_Databases, 1);
    EXPECT_EQ(d->txt_DatabasesCaption->text(), "Films");
    EXPECT_EQ(d->txt_DatabasesDatabase->text(), moved);
}

TEST_F(DatabasesPageTest, TwentyRowsRefuseEvenAChangeAndRemoveKeepsHome)
{
    entry(1, "Home", "/data/Home.twdb");
    for (int i = 2; i <= 20; ++i)
        entry(i, QStringLiteral("Col %1").arg(i), QStringLiteral("/data/%1.twdb").arg(i));
    open();
    clickNode("Databases");
    const QByteArray before = d->sendTosDraft().bytes();
    add("Col 2", collection("elsewhere.twdb"));
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"You can only add up to 20 Databases."});
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().icon, Dialogs::Icon::Information);
    EXPECT_EQ(d->sendTosDraft().bytes(), before);
    EXPECT_EQ(d->lst_Databases->count(), 20);

    // Home stays, silently.
    Dialogs::clearShown();
    clickRow(d->lst_Databases, 0);
    input::click(d->cmd_DatabasesRemove);
    EXPECT_EQ(d->lst_Databases->count(), 20);
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());

    // The last row: the new last row is selected.
    clickRow(d->lst_Databases, 19);
    input::click(d->cmd_DatabasesRemove);
    EXPECT_EQ(d->lst_Databases->count(), 19);
    EXPECT_EQ(d->lst_Databases->selectedRows(), QList<qsizetype>{18});
    // Row 2: the former row 3 takes its place and is selected.
    clickRow(d->lst_Databases, 1);
    input::click(d->cmd_DatabasesRemove);
    EXPECT_EQ(d->lst_Databases->selectedRows(), QList<qsizetype>{1});
    EXPECT_EQ(d->lst_Databases->text(1, 0), "Col 3");
    // The entries close up: no gap, the rest emptied.
    EXPECT_EQ(draftCaptions().size(), 18);
    EXPECT_EQ(d->sendTosDraft().caption(2), "Col 3");
    EXPECT_TRUE(d->sendTosDraft().isUnused(19));
    EXPECT_EQ(d->sendTosDraft().rawCaption(20), QString(30, ' '));

    // Without Home the list can be emptied; Remove then goes off.
    d.reset();
    for (int i = 1; i <= 20; ++i)
        m->SendTos.clear(i);
    entry(1, "Only", "/data/only.twdb");
    open();
    clickNode("Databases");
    clickRow(d->lst_Databases, 0);
    input::click(d->cmd_DatabasesRemove);
    EXPECT_EQ(d->lst_Databases->count(), 0);
    EXPECT_FALSE(d->cmd_DatabasesRemove->isEnabled());
}

TEST_F(DatabasesPageTest, OkStoresTheListAndRebuildsTheSendToMenusCancelKeepsBoth)
{
    entry(1, "Home", collection("Home.twdb"));
    ASSERT_TRUE(sc::SaveSendTos(*m));
    const QByteArray stored = readAll(appDir() + sc::SendTosFile);
    const QByteArray inMemory = m->SendTos.bytes();

    open();
    clickNode("Databases");
    add("Westerns", collection("westerns.twdb"));
    input::click(d->cmd_Cancel);
    EXPECT_EQ(m->SendTos.bytes(), inMemory);
    EXPECT_EQ(readAll(appDir() + sc::SendTosFile), stored);
    EXPECT_FALSE(f->mnu_TitleSendTo[2]->isVisible());

    open();
    clickNode("Databases");
    add("Westerns", collection("westerns.twdb"));
    input::click(d->cmd_OK);
    EXPECT_EQ(m->SendTos.caption(2), "Westerns");
    sc::Module reread;
    reread.AppDir = appDir();
    ASSERT_TRUE(sc::LoadSendTos(reread));
    EXPECT_EQ(reread.SendTos.caption(2), "Westerns");
    EXPECT_EQ(reread.SendTos.database(2), path("cols/westerns.twdb"));
    EXPECT_TRUE(f->mnu_TitleSendTo[2]->isVisible());
    EXPECT_EQ(f->mnu_TitleSendTo[2]->text(), "Westerns");
}

namespace {

// Counts the times a file is written whole under its name (closed after a
// write, or renamed into place), as the file system reports them.
class WriteCounter {
public:
    explicit WriteCounter(const QString& file) : name_(QFileInfo(file).fileName().toUtf8())
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(fd_, QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                          IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~WriteCounter() { ::close(fd_); }
    int count()
    {
        alignas(inotify_event) char buf[8192];
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len > 0 && name_ == e->name)
                    ++count_;
                p += sizeof(inotify_event) + e->len;
            }
        return count_;
    }

private:
    QByteArray name_;
    int fd_ = -1;
    int count_ = 0;
};

} // namespace

TEST_F(DatabasesPageTest, ASecondRunningCopysOkKeepsWhatTheFirstCopyStored)
{
    entry(1, "Home", collection("Home.twdb"));
    m->Settings.save("DateFormat", "dd.MM.yyyy");
    ASSERT_TRUE(sc::SaveStandards(*m) && sc::SaveValues(*m) && sc::SaveSendTos(*m) && sc::SaveColumns(*m));

    // The second copy: its own memory of the records and settings, read at
    // its start, and its own main window.
    sc::Module other;
    other.AppDir = appDir();
    other.CurrentDatabasePath = m->CurrentDatabasePath;
    auto otherDb = dao::Database::open(other.CurrentDatabasePath, sc::schema::collectionConnect(other.Settings));
    other.CollectionDatabase = otherDb;
    other.TapeRecordset = otherDb->openRecordset("Tape");
    other.LDRecordset = otherDb->openRecordset("LD");
    other.DVDRecordset = otherDb->openRecordset("DVD");
    ASSERT_TRUE(sc::LoadStandards(other) && sc::LoadValues(other) && sc::LoadSendTos(other) &&
                sc::LoadColumns(other));
    form_Main::Options o;
    o.load = false;
    o.endProgramOnClose = false;
    form_Main otherMain(other, o);
    otherMain.CreateMenuItems();
    sc::InstallSettingsCommands(other, otherMain);
    // Its dialog reads what it shows now, before the first copy's OK.
    auto second = std::make_unique<form_Settings>(other, otherMain);

    // The first copy adds a Send To entry and changes the date format and
    // the star count: one write of the settings file for the lot.
    const QString ini = platform::SettingsStore::defaultFile();
    const QString starsBefore = setting("Stars");
    open();
    clickNode("Databases");
    add("Westerns", collection("westerns.twdb"));
    clickNode("Date");
    retype(d->txt_Date, "yyyy-MM-dd");
    clickNode("Stars");
    d->sld_StarRating->setFocus();
    QTest::keyClick(d->sld_StarRating, Qt::Key_Right);
    {
        WriteCounter first(ini);
        input::click(d->cmd_OK);
        EXPECT_EQ(first.count(), 1);
    }
    const QString stars = setting("Stars");
    EXPECT_NE(stars, starsBefore);
    const QByteArray records[] = {readAll(appDir() + sc::StandardsFile), readAll(appDir() + sc::ValuesFile),
                                  readAll(appDir() + sc::SendTosFile), readAll(appDir() + sc::ColumnsFile)};
    ASSERT_EQ(platform::SettingsStore(ini).get("DateFormat"), "yyyy-MM-dd");

    // The second copy's dialog, opened before, goes with OK unchanged:
    // nothing is written.
    WriteCounter writes(ini);
    d.swap(second);
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    input::click(d->cmd_OK);
    EXPECT_EQ(writes.count(), 0);
    const QByteArray after[] = {readAll(appDir() + sc::StandardsFile), readAll(appDir() + sc::ValuesFile),
                                readAll(appDir() + sc::SendTosFile), readAll(appDir() + sc::ColumnsFile)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after[i], records[i]) << "record file " << i;
    // One change there: one write of the settings file, with that key alone.
    auto third = std::make_unique<form_Settings>(other, otherMain);
    d.swap(third);
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    const QString languages = setting("SepChkLanguages");
    clickNode("Separators");
    tick(d->chk_Separators[0]);
    input::click(d->cmd_OK);
    EXPECT_EQ(writes.count(), 1);

    sc::Module reread;
    reread.AppDir = appDir();
    ASSERT_TRUE(sc::LoadSendTos(reread));
    EXPECT_EQ(reread.SendTos.caption(2), "Westerns");
    platform::SettingsStore now(ini);
    EXPECT_EQ(now.get("DateFormat"), "yyyy-MM-dd");
    EXPECT_EQ(now.get("Stars"), stars);
    EXPECT_NE(now.get("SepChkLanguages"), languages);
    EXPECT_FALSE(now.get("SepChkLanguages").isEmpty());
    d.reset();
    second.reset();
    third.reset();
}

TEST_F(DatabasesPageTest, AnOkThatDoesNotFitKeepsTheOldSettingsWholeAndSaysSo)
{
    const QString ini = platform::SettingsStore::defaultFile();
    const QByteArray before = readAll(ini);
    ASSERT_GT(before.size(), 1000);
    const QString date = setting("DateFormat");
    open();
    clickNode("Date");
    retype(d->txt_Date, "yyyy-MM-dd");
    clickNode("Separators");
    tick(d->chk_Separators[0]);
    Dialogs::setNextAnswer(Dialogs::Answer::Cancel);
    {
        // Room for half the file: the write is cut inside it, as a full
        // disk cuts it, or a kill in the middle of the OK.
        DiskFull full(rlim_t(before.size() / 2));
        input::click(d->cmd_OK);
    }
    EXPECT_EQ(readAll(ini), before);
    const QStringList texts = Dialogs::shownTexts();
    ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts[0].contains(ini)) << texts[0].toStdString();
    platform::SettingsStore reread(ini);
    EXPECT_EQ(reread.get("DateFormat"), date);
    EXPECT_TRUE(QDir(QFileInfo(ini).absolutePath()).entryList({"*.scenecase-*"}, QDir::Files | QDir::Hidden).isEmpty());
}
