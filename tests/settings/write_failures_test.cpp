/*
 * Drives the settings dialog with simulated input while a WriteFault hook makes chosen files
 * refuse a write or run out of room, then checks what the message says and what ends up in the
 * dialog, the main window, memory and the files. The tests walk through tables of cases: store a
 * known state, change it in the dialog, install the fault, click OK. Answers for message boxes and
 * pickers are queued in platform::Dialogs before the click that asks for them, and the texts shown
 * are collected there too, so they are cleared before they are counted. A fault lasts as long as
 * its WriteFault object; resetting that makes the files writable again.
 */
#include "settings_fixture.h"

#include "WriteFault.h"
#include "mainwin/form_Picture.h"
#include "store/PictureFolder.h"
#include "store/Picture.h"
#include "store/PrefRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <cstring>
#include <memory>

namespace {
// The system's own wording for an errno value, decoded from the local 8-bit encoding that strerror
// uses. The message is expected to show it right after the file name and a colon.
QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
} // namespace

// OK in a settings folder that refuses files, or on a disk that fills: the
// message gives the real reason and names the files written and those not;
// Cancel leaves the dialog open with the changes, and the next OK writes
// what was left. Retry writes it at once.
TEST_F(SettingsDialogTest, OkThatCannotWriteSaysWhyAndKeepsTheDialogWithTheChanges)
{
    const QString settingsFile = m->Settings.fileName();
    // The closing slash keeps the startsWith test below to files inside the folder; a sibling
    // whose name merely begins the same way does not match.
    const QString settingsFolder = QFileInfo(settingsFile).absolutePath() + '/';
    const QString valuesFile = appDir() + sc::ValuesFile;
    // The fault maps a path to what happens when that file is written, and error is the errno
    // whose text the message must carry. The two flags describe the state after the first try, in
    // the Retry case as well, because the message is composed before the answer is given.
    const struct {
        const char* name;
        std::function<platform::FileFault(const QString&)> fault;
        int error;
        bool settingsWritten, valuesWritten;
        platform::Dialogs::Answer answer;
    } cases[] = {
        {"settings folder read-only",
         [=](const QString& p) {
             return p.startsWith(settingsFolder) ? WriteFault::noPermission() : WriteFault::none();
         },
         EACCES, false, true, platform::Dialogs::Answer::Cancel},
        {"disk full in the middle of the values file",
         [=](const QString& p) { return p == valuesFile ? WriteFault::fullAfter(4096) : WriteFault::none(); }, ENOSPC,
         true, false, platform::Dialogs::Answer::Cancel},
        {"disk full in the middle of the settings file",
         [=](const QString& p) { return p == settingsFile ? WriteFault::fullAfter(200) : WriteFault::none(); }, ENOSPC,
         false, true, platform::Dialogs::Answer::Cancel},
        {"disk full before anything", [](const QString&) { return WriteFault::fullAfter(0); }, ENOSPC, false, false,
         platform::Dialogs::Answer::Cancel},
        {"disk full, then room for Retry",
         [=](const QString& p) { return p == valuesFile ? WriteFault::fullAfter(4096) : WriteFault::none(); }, ENOSPC,
         true, false, platform::Dialogs::Answer::Retry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from grid lines off and an empty Genre list, on disk as well as in
        // memory. Without this the "Noir" stored by the case before would still be there, and the
        // row check after the Add would fail.
        m->Settings.save("GridLines", "0");
        m->Values.setNul("Genre", 1);
        ASSERT_TRUE(sc::SaveValues(*m));
        const QByteArray valuesBefore = readAll(valuesFile);
        const QByteArray settingsBefore = readAll(settingsFile);
        // One case cuts the settings file off after 200 bytes. A shorter file would fit in that
        // room, and the fault would not strike at all.
        ASSERT_TRUE(settingsBefore.size() > 200);
        platform::Dialogs::clearShown();

        open();
        const qsizetype grid = d->lst_General->row("GridLines");
        doubleClickRow(d->lst_General, grid);
        // The stored value was "0", so one double click turns the row on. When the dialog saves
        // it, the file holds the word "True", which is what the later checks compare with.
        ASSERT_TRUE(d->lst_General->isChecked(grid));
        clickNode("Values");
        choose(d->cmb_Value, "Genre");
        type(d->txt_Value, "Noir");
        input::click(d->cmd_ValueAdd);
        ASSERT_EQ(rowTexts(d->lst_Value), QStringList{"Noir"});

        std::function<platform::FileFault(const QString&)> hook = c.fault;
        if (c.answer == platform::Dialogs::Answer::Retry) {
            // The disk has room again by the time the person answers.
            hook = [f = c.fault, failed = false](const QString& p) mutable {
                const platform::FileFault answer = failed ? WriteFault::none() : f(p);
                // The first answer that carries an error latches failed, and from then on each
                // file gets no fault. Paths that the case leaves alone have no error and do not
                // latch it. So the values file breaks off after 4096 on the first try, and the
                // Retry writes it whole.
                failed = failed || answer.error;
                return answer;
            };
        }
        // Installed only after the starting state is saved and the dialog is filled in, so that
        // the writes of the OK are the ones to meet it. The pointer lets the test end the fault
        // before the scope does.
        auto fault = std::make_unique<WriteFault>(hook);
        platform::Dialogs::setNextAnswer(c.answer);
        input::click(d->cmd_OK);

        const QStringList texts = platform::Dialogs::shownTexts();
        // One message has to cover both files. A second text would mean a message for each file,
        // or a Retry that failed again.
        ASSERT_EQ(texts.size(), 1) << texts.join("\n---\n").toStdString();
        const QString& text = texts.first();
        EXPECT_FALSE(text.contains("locked")) << text.toStdString();
        QStringList saved, notSaved;
        (c.valuesWritten ? saved : notSaved) << valuesFile;
        (c.settingsWritten ? saved : notSaved) << settingsFile;
        for (const QString& file : std::as_const(notSaved))
            EXPECT_TRUE(text.contains(file + ": " + reason(c.error))) << text.toStdString();
        // The search is case-sensitive, so "Saved:" does not match inside "Not saved:" and the two
        // positions are independent. The saved files are expected first: each of their paths must
        // lie between the two headings.
        const qsizetype savedAt = text.indexOf("Saved:\n"), notSavedAt = text.indexOf("Not saved:\n");
        ASSERT_GE(notSavedAt, 0) << text.toStdString();
        // When nothing was written, as with the disk full from the start, savedAt is -1 and the
        // heading must be left out rather than stand over an empty list.
        EXPECT_EQ(savedAt >= 0, !saved.isEmpty()) << text.toStdString();
        for (const QString& file : std::as_const(saved)) {
            const qsizetype at = text.indexOf(file);
            EXPECT_TRUE(at > savedAt && at < notSavedAt) << file.toStdString() << " in " << text.toStdString();
        }
        if (c.answer == platform::Dialogs::Answer::Retry) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return !d->isVisible(); }));
            EXPECT_EQ(d->result(), QDialog::Accepted);
            // A separate store opened on the same file, so the check does not lean on what
            // m->Settings holds in memory.
            EXPECT_EQ(platform::SettingsStore(settingsFile).get("GridLines"), "True");
            EXPECT_NE(readAll(valuesFile), valuesBefore);
            EXPECT_EQ(m->Values.values("Genre"), QStringList{"Noir"});
            // The checks below are for a dialog that Cancel left open, so the Retry case ends
            // here; its fault goes when the loop body's scope does.
            d.reset();
            continue;
        }

        // Still open, the changes on its pages.
        QCoreApplication::processEvents();
        EXPECT_TRUE(d->isVisible());
        EXPECT_NE(d->result(), QDialog::Accepted);
        EXPECT_TRUE(d->lst_General->isChecked(grid));
        EXPECT_EQ(rowTexts(d->lst_Value), QStringList{"Noir"});
        EXPECT_EQ(d->cmb_Value->currentText(), "Genre");
        // On disk and in memory what could be written, the rest as it was.
        EXPECT_EQ(platform::SettingsStore(settingsFile).get("GridLines"), c.settingsWritten ? "True" : "0");
        EXPECT_EQ(setting("GridLines"), c.settingsWritten ? "True" : "0");
        if (c.valuesWritten)
            EXPECT_NE(readAll(valuesFile), valuesBefore);
        else
            EXPECT_EQ(readAll(valuesFile), valuesBefore);
        // The record in memory must agree with its file. If the values file failed, "Noir" is gone
        // from m->Values although the dialog still lists it as a pending change.
        EXPECT_EQ(m->Values.values("Genre"), c.valuesWritten ? QStringList{"Noir"} : QStringList{});
        // What was stored is what the main window shows.
        EXPECT_EQ(f->lst_All->gridLines(), c.settingsWritten);

        // Room again: the next OK writes what was left and closes.
        fault.reset();
        platform::Dialogs::clearShown();
        input::click(d->cmd_OK);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !d->isVisible(); }));
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_TRUE(platform::Dialogs::shownTexts().isEmpty());
        EXPECT_EQ(platform::SettingsStore(settingsFile).get("GridLines"), "True");
        EXPECT_NE(readAll(valuesFile), valuesBefore);
        EXPECT_EQ(m->Values.values("Genre"), QStringList{"Noir"});
        EXPECT_TRUE(f->lst_All->gridLines());
        // The next case saves "0" straight to the store, which leaves the list as it is. Without
        // this line the list would still show grid lines from this case, and a failed settings
        // write would look like a stored one.
        f->lst_All->setGridLines(false);
        d.reset();
    }
}

// One OK changes settings and each record; one file cannot be written.
// After Cancel on the message and after the dialog's own Cancel, the main
// window shows what each written file holds and nothing of the
// file that was not written.
TEST_F(SettingsDialogTest, APartlyStoredOkShowsWhatWasStoredAtOnce)
{
    const QString settingsFolder = QFileInfo(m->Settings.fileName()).absolutePath() + '/';
    const struct {
        const char* name;
        std::function<platform::FileFault(const QString&)> fault;
        // What the first OK is expected to store under the fault. Exactly one flag is false in
        // each case, so a failure in one file must not hold back the other three.
        bool settings, values, sendTos, columns;
    } cases[] = {
        {"settings folder read-only",
         [=](const QString& p) { return p.startsWith(settingsFolder) ? WriteFault::noPermission() : WriteFault::none(); },
         false, true, true, true},
        {"disk full in the middle of the values file",
         [this](const QString& p) {
             return p == appDir() + sc::ValuesFile ? WriteFault::fullAfter(4096) : WriteFault::none();
         },
         true, false, true, true},
        {"Send-To file cannot be made",
         [this](const QString& p) {
             return p == appDir() + sc::SendTosFile ? WriteFault::noPermission() : WriteFault::none();
         },
         true, true, false, true},
        {"disk full in the middle of the columns file",
         [this](const QString& p) {
             return p == appDir() + sc::ColumnsFile ? WriteFault::fullAfter(100) : WriteFault::none();
         },
         true, true, true, false},
    };
    const QString films = path("cols/films.twdb");
    writeAll(films, "x");
    const QColor before(0, 0, 200), after(220, 0, 0);
    addTitle('D', 1, "Alien", {{"Status", "Wanted"}});
    // These helpers read the window anew on each call, so the same ones serve for the starting
    // state, after the message and after the dialog is cancelled.
    auto genreMenu = [this] { return shownItems(f->mnu_Genre); };
    auto sendToMenu = [this] { return shownItems(f->mnu_ListSendTo); };
    auto headers = [this] {
        QStringList out;
        for (int i = 0; i < f->lst_All->headerCount(); ++i)
            out << f->lst_All->columnText(i);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored and shown: no grid lines, the DVD page, no "Noir", no
        // Send-To entry, no Director column.
        m->Settings.save("GridLines", "0");
        m->Settings.save("TabDVDs", "1");
        m->Values.setNul("Genre", 1);
        // Send-To slots are counted from 1 up to and including Count.
        for (int i = 1; i <= sc::SendToList::Count; ++i)
            m->SendTos.clear(i);
        setColumns(sc::ColumnArray::All, {"Title", "Genre", "Year"});
        setStatus(1, "Wanted", sc::ValuesRecord::fromColor(before), false);
        ASSERT_TRUE(sc::SaveValues(*m));
        ASSERT_TRUE(sc::SaveSendTos(*m));
        ASSERT_TRUE(sc::SaveColumns(*m));
        refreshEverything();
        sc::RefreshPopup(*m, *f);
        sc::RefreshSendTosMenu(*m, *f);
        // Grid lines and the DVD page are set on the widgets directly, since a case before this
        // one may have left them switched the other way.
        for (ListView* l : {f->lst_All, f->lst_DVD})
            l->setGridLines(false);
        f->tab_Main->setTabVisible(form_Main::PageDVD, true);
        // Makes sure the window starts without the changes. Otherwise something left over from the
        // case before could pass for a change stored by this one.
        ASSERT_FALSE(genreMenu().contains("Noir"));
        ASSERT_FALSE(headers().contains("Director"));
        ASSERT_TRUE(sendToMenu().isEmpty());
        ASSERT_EQ(f->lst_All->rowColor(f->lst_All->row("D1")), before);

        open();
        const qsizetype grid = d->lst_General->row("GridLines");
        doubleClickRow(d->lst_General, grid);
        // The DVD page is on at this point, so the press turns it off. That is why the page is
        // expected to stay visible exactly when the settings file could not be written.
        press(d->tlb_UI_Formats, "DVD");
        clickNode("Status");
        clickRow(d->lst_Status, rowTexts(d->lst_Status).indexOf("Wanted"));
        platform::Dialogs::setNextColor(after);
        QTest::mouseClick(d->lab_StatusColor, Qt::LeftButton);
        input::click(d->cmd_StatusUpdate);
        clickNode("Values");
        choose(d->cmb_Value, "Genre");
        type(d->txt_Value, "Noir");
        input::click(d->cmd_ValueAdd);
        clickNode("Databases");
        retype(d->txt_DatabasesCaption, "Films");
        // The entry added on this page belongs to the Send-To record, so it is checked through the
        // "Films" item in the main window's Send-To menu.
        platform::Dialogs::setNextFileNames({films});
        press(d->tlb_Databases, "Browse");
        input::click(d->cmd_DatabasesAdd);
        clickNode("Columns");
        press(d->tlb_ColumnsLists, "All");
        clickItem(d->lst_ColumnsAll, "Director");
        press(d->tlb_Columns, "Add");

        auto fault = std::make_unique<WriteFault>(c.fault);
        platform::Dialogs::clearShown();
        platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::Cancel);
        input::click(d->cmd_OK);
        // The fault ends before the dialog's own Cancel. Files could be written again by then, so
        // the second round of checks shows that Cancel brings in nothing that the failed OK left
        // out.
        fault.reset();
        ASSERT_EQ(platform::Dialogs::shownTexts().size(), 1);
        EXPECT_TRUE(d->isVisible());

        // The first round looks at the window with the dialog still open and clicks the dialog's
        // Cancel at its end. The second repeats the same checks, with the same expected values,
        // once the dialog is gone.
        for (const char* when : {"after Cancel on the message", "after Cancel on the dialog"}) {
            SCOPED_TRACE(when);
            EXPECT_EQ(f->lst_All->gridLines(), c.settings);
            EXPECT_EQ(f->lst_DVD->gridLines(), c.settings);
            EXPECT_EQ(f->tab_Main->isTabVisible(form_Main::PageDVD), !c.settings);
            EXPECT_EQ(genreMenu().contains("Noir"), c.values);
            EXPECT_EQ(sendToMenu(), c.sendTos ? QStringList{"Films"} : QStringList{});
            EXPECT_EQ(headers().contains("Director"), c.columns) << headers().join(", ").toStdString();
            // The colour is in the values record, whatever became of the settings file.
            EXPECT_EQ(f->lst_All->rowColor(f->lst_All->row("D1")), c.values ? after : before);
            EXPECT_EQ(f->lst_DVD->rowColor(f->lst_DVD->row("D1")), c.values ? after : before);
            if (d->isVisible())
                input::click(d->cmd_Cancel);
        }
        // And what is shown is what the next start reads.
        EXPECT_EQ(platform::SettingsStore(m->Settings.fileName()).get("GridLines"), c.settings ? "True" : "0");
        d.reset();
    }
}

// The first try of an OK leaves one file unwritten and Retry writes it: what
// the Retry stored shows at once, as what the first try stored did, and
// nothing waits for the next start.
TEST_F(SettingsDialogTest, ARetryThatStoresWhatTheFirstTryCouldNotShowsItAtOnce)
{
    const QString settingsFolder = QFileInfo(m->Settings.fileName()).absolutePath() + '/';
    // No expected results in this table: whichever file fails first, the Retry has to bring every
    // case to the same end state.
    const struct {
        const char* name;
        std::function<platform::FileFault(const QString&)> fault;
    } cases[] = {
        {"settings folder read-only",
         [=](const QString& p) { return p.startsWith(settingsFolder) ? WriteFault::noPermission() : WriteFault::none(); }},
        {"disk full in the middle of the values file",
         [this](const QString& p) {
             return p == appDir() + sc::ValuesFile ? WriteFault::fullAfter(4096) : WriteFault::none();
         }},
        {"disk full in the middle of the columns file",
         [this](const QString& p) {
             return p == appDir() + sc::ColumnsFile ? WriteFault::fullAfter(100) : WriteFault::none();
         }},
    };
    const QColor before(0, 0, 200), after(220, 0, 0);
    addTitle('T', 1, "Brazil", {{"Status", "Wanted"}});
    addTitle('D', 1, "Alien", {{"Status", "Wanted"}});
    auto headers = [this](const ListView* list) {
        QStringList out;
        for (int i = 0; i < list->headerCount(); ++i)
            out << list->columnText(i);
        return out;
    };
    auto colour = [](const ListView* list, const QString& key) { return list->rowColor(list->row(key)); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored and shown: no grid lines, the status in blue on every list,
        // no Director column.
        m->Settings.save("GridLines", "0");
        m->Settings.save("UseStatusDVD", "1");
        // The switch is held in the settings store and in a field of the module. Both are set here
        // so that they agree before the lists are refreshed.
        m->UseStatusDVD = true;
        setStatus(1, "Wanted", sc::ValuesRecord::fromColor(before), false);
        setColumns(sc::ColumnArray::All, {"Title", "Genre", "Year"});
        ASSERT_TRUE(sc::SaveValues(*m));
        ASSERT_TRUE(sc::SaveColumns(*m));
        refreshEverything();
        f->lst_All->setGridLines(false);
        // The DVD list must show the status colour to begin with, or the later check that it has
        // none would prove nothing.
        ASSERT_EQ(colour(f->lst_DVD, "D1"), before);

        // Grid lines and the DVD list's switch off (the settings file), the
        // status in red (the values record), Director for All Formats (the
        // columns record).
        open();
        doubleClickRow(d->lst_General, d->lst_General->row("GridLines"));
        clickNode("Status");
        clickRow(d->lst_Status, rowTexts(d->lst_Status).indexOf("Wanted"));
        platform::Dialogs::setNextColor(after);
        QTest::mouseClick(d->lab_StatusColor, Qt::LeftButton);
        input::click(d->cmd_StatusUpdate);
        // The switch was seeded as on, so this press turns it off. The settings file should then
        // hold "0" for UseStatusDVD.
        press(d->tlb_Status, "DVDs");
        clickNode("Columns");
        press(d->tlb_ColumnsLists, "All");
        clickItem(d->lst_ColumnsAll, "Director");
        press(d->tlb_Columns, "Add");

        // The file can be written again by the time the person answers.
        auto fault = std::make_unique<WriteFault>([once = c.fault, failed = false](const QString& p) mutable {
            const platform::FileFault answer = failed ? WriteFault::none() : once(p);
            // A single write fails. The files written before it and after it in the same try go
            // through, so the Retry has just the one file left to store, and its result must reach
            // the window as well.
            failed = failed || answer.error;
            return answer;
        });
        platform::Dialogs::clearShown();
        platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::Retry);
        input::click(d->cmd_OK);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !d->isVisible(); }));
        fault.reset();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        // One text means that the Retry succeeded without raising a second message.
        EXPECT_EQ(platform::Dialogs::shownTexts().size(), 1);

        EXPECT_TRUE(f->lst_All->gridLines());
        EXPECT_EQ(headers(f->lst_All), (QStringList{"Title", "Genre", "Year", "Director"}));
        // The search list follows the All Formats columns, so a column stored by the Retry has to
        // reach it too and not just the list of all titles.
        EXPECT_EQ(headers(f->lst_Search), headers(f->lst_All));
        EXPECT_EQ(colour(f->lst_All, "D1"), after);
        // The tape title has the same status, and the switch for its list was not touched. It
        // turns red, while the DVD list loses its colour altogether.
        EXPECT_EQ(colour(f->lst_Tape, "T1"), after);
        EXPECT_FALSE(colour(f->lst_DVD, "D1").isValid());   // its switch is off now
        // What shows is what the files hold.
        sc::Module again;
        // A second module pointed at the same folder loads the records from disk, so a value that
        // lives only in m's memory cannot satisfy the checks.
        again.AppDir = appDir();
        ASSERT_TRUE(sc::LoadValues(again));
        ASSERT_TRUE(sc::LoadColumns(again));
        EXPECT_EQ(again.Values.statusColor(1), sc::ValuesRecord::fromColor(after));
        // Columns are counted from 1: after Title, Genre and Year, the added Director is number 4.
        EXPECT_EQ(again.Columns.name(sc::ColumnArray::All, 4), "Director");
        EXPECT_EQ(platform::SettingsStore(m->Settings.fileName()).get("UseStatusDVD"), "0");
        d.reset();
    }
}

// The picture folder changed in an OK that cannot write the settings file:
// the pictures stay with the folder the setting names, in memory, on disk
// and at the next start, and the titles keep their pictures. Retry that
// writes moves them; so does a later OK.
TEST_F(SettingsDialogTest, PicturesMoveOnlyWithAStoredPictureFolder)
{
    const QString settingsFile = m->Settings.fileName();
    const QString settingsFolder = QFileInfo(settingsFile).absolutePath() + '/';
    // The pictures start in oldpics. The failed tries aim at newpics, a later OK moves them to
    // otherpics, and the Retry at the end takes them from there to newpics, which must still be
    // empty until then.
    const QString oldPics = path("oldpics"), newPics = path("newpics"), otherPics = path("otherpics");
    for (const QString& dir : {oldPics, newPics, otherPics})
        QDir().mkpath(dir);
    // Each picture is one solid colour, so a single pixel is enough to tell which file was loaded.
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0);
    // An ASSERT inside a lambda returns from the lambda alone. A failure here or in the helpers
    // below is recorded, but the test itself runs on.
    auto picture = [](const QString& file, QRgb colour) {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(file, "PNG")) << file.toStdString();
    };
    picture(oldPics + "/a.png", red);
    picture(oldPics + "/b.png", green);
    m->Settings.save("PictureFolder", oldPics);
    m->Settings.save("PictureFormat", "0");
    addTitle('D', 1, "Alpha", {{"Picture", "a.png"}});
    addTitle('D', 2, "Beta", {{"Picture", "b.png"}});
    refreshEverything();
    f->lst_All->setCurrentRow(f->lst_All->row("D1"));
    f->runCommand("ShowPicture");
    form_Picture* window = f->pictureWindow();
    ASSERT_TRUE(window && window->isVisible());
    auto files = [](const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); };
    // Where the pictures are, in memory, on disk, at the next start and in
    // the picture window as a person clicks from title to title.
    auto picturesAreIn = [&](const QString& folder) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(files(folder), (QStringList{"a.png", "b.png"}));
        EXPECT_EQ(setting("PictureFolder"), folder);
        EXPECT_EQ(platform::SettingsStore(settingsFile).get("PictureFolder"), folder);
        sc::Module next;
        // A module made at this point stands for the next start. This check makes sure that it
        // reads the settings file under test, or the picture looked up through it would prove
        // nothing.
        EXPECT_EQ(next.Settings.fileName(), settingsFile);
        EXPECT_EQ(QImage(sc::PicturePathFor(next, "b.png")).pixel(0, 0), green);
        // D1 is the current row before the first call, and each call ends on it again. Taking D2
        // first makes both clicks move to another title, so the window has to load a picture each
        // time.
        for (const auto& [key, colour] : {std::pair{"D2", green}, std::pair{"D1", red}}) {
            SCOPED_TRACE(key);
            clickRow(f->lst_All, f->lst_All->row(key));
            EXPECT_EQ(window->pictureFile(), key == QLatin1String("D1") ? "a.png" : "b.png");
            const QPixmap shown = window->img_Picture->pixmap();
            ASSERT_FALSE(shown.isNull());
            EXPECT_EQ(shown.toImage().pixel(0, 0), colour);
        }
    };
    auto browse = [this](const QString& folder) {
        open();
        clickNode("Picture");
        platform::Dialogs::setNextFolder(folder);
        platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::Yes);
        press(d->tlb_ShowPicture, "Browse");
        ASSERT_EQ(d->txt_ShowPicture->text(), folder);
        // Drops whatever the browsing itself may have shown, so the texts counted later come from
        // the OK alone.
        platform::Dialogs::clearShown();
    };
    // Run once before any change, to show that the helper's checks hold for the starting state.
    picturesAreIn(oldPics);

    const struct {
        const char* name;
        std::function<platform::FileFault(const QString&)> fault;
    } cases[] = {
        {"settings folder read-only",
         [=](const QString& p) { return p.startsWith(settingsFolder) ? WriteFault::noPermission() : WriteFault::none(); }},
        {"disk full in the middle of the settings file",
         [=](const QString& p) { return p == settingsFile ? WriteFault::fullAfter(200) : WriteFault::none(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        browse(newPics);
        auto fault = std::make_unique<WriteFault>(c.fault);
        platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::Cancel);
        input::click(d->cmd_OK);
        fault.reset();
        const QStringList texts = platform::Dialogs::shownTexts();
        ASSERT_EQ(texts.size(), 1) << texts.join("\n---\n").toStdString();
        EXPECT_TRUE(texts.first().contains("Not saved:\n" + settingsFile + ": ")) << texts.first().toStdString();
        // The message also has to tell what became of the pictures: they were left alone, and the
        // folder it names is the old one, not the one typed in the dialog.
        EXPECT_TRUE(texts.first().contains(
            "The Pictures were not moved and are still in the old Picture Folder:\n" + oldPics + "\n\n"))
            << texts.first().toStdString();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->txt_ShowPicture->text(), newPics);
        input::click(d->cmd_Cancel);
        EXPECT_FALSE(d->isVisible());
        d.reset();
        // Not even a copy may be left in the new folder. The setting still names the old one, so
        // files here would belong to no title.
        EXPECT_TRUE(files(newPics).isEmpty());
        picturesAreIn(oldPics);
    }

    // A later OK with another folder moves them there.
    browse(otherPics);
    input::click(d->cmd_OK);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(platform::Dialogs::shownTexts().isEmpty()) << platform::Dialogs::shownTexts().join("\n").toStdString();
    d.reset();
    EXPECT_TRUE(files(oldPics).isEmpty());
    picturesAreIn(otherPics);

    // Full disk, then room by the time the person answers Retry: the
    // pictures move with the write that names their new folder.
    browse(newPics);
    // The fault touches the settings file alone, and only until its first error. Writes in the
    // picture folders meet no fault, so what holds the pictures back on the first try is the
    // unsaved setting.
    auto fault = std::make_unique<WriteFault>([=, failed = false](const QString& p) mutable {
        const platform::FileFault answer =
            failed || p != settingsFile ? WriteFault::none() : WriteFault::fullAfter(200);
        failed = failed || answer.error;
        return answer;
    });
    platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::Retry);
    input::click(d->cmd_OK);
    fault.reset();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !d->isVisible(); }));
    EXPECT_EQ(d->result(), QDialog::Accepted);
    ASSERT_EQ(platform::Dialogs::shownTexts().size(), 1);
    // The text dates from the first try, when the pictures were still in otherpics, where the OK
    // before this one had put them. The move to newpics follows with the Retry.
    EXPECT_TRUE(platform::Dialogs::shownTexts().first().contains(otherPics));
    d.reset();
    EXPECT_TRUE(files(otherPics).isEmpty());
    picturesAreIn(newPics);
}
