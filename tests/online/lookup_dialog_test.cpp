/*
 * Runs the look-up dialog against a local server that hands out the fixture pages, and checks the
 * requests sent, the state of the controls, the page files on disk and the values that reach the
 * editor. A search fills the title list, and picking a title fetches its title page and credits
 * and, for a disc, the list of editions. Picking an edition completes the values, and OK writes
 * the ticked ones into the editor. LookupDialog opens the dialog modally from an editor and so
 * queues the test's steps beforehand, while LookupDialogAlone builds the dialog itself and calls
 * its handlers directly.
 */
#include "../editors/editor_fixture.h"
#include "LoopbackServer.h"
#include "online/form_Download.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace {

QString fixturePath(const QString& name)
{
    return QStringLiteral(SCENECASE_TEST_SOURCE_DIR "/online/fixtures/") + name;
}

// The files in which the dialog keeps fetched pages while it is open. They have to be gone once it
// has closed.
const char* const kPageFiles[] = {"temptitles.dwl", "tempmaindetails.dwl", "tempcredits.dwl", "tempdiscs.dwl"};

// Compares the whole text of the first column. Just the top-level rows are searched, so an
// alternative title below a candidate is not found, and the result is null when nothing matches.
QTreeWidgetItem* findItem(QTreeWidget* list, const QString& text)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == text)
            return list->topLevelItem(i);
    return nullptr;
}

// Searches by the key stored with the row and not by the text shown, since the two can differ, as
// in "AlternativeTitles" and "Alternative Titles".
QTreeWidgetItem* findValue(QTreeWidget* list, const QString& key)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (form_Download::itemKey(list->topLevelItem(i)) == key)
            return list->topLevelItem(i);
    return nullptr;
}

// Returns the texts in the order of the rows, so a sort shows up as a different list.
QStringList column(QTreeWidget* list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

// Sends the events straight to the widget, and they are handled before the call returns. The text
// has to be passed along with the key code, because a line edit inserts the text of the event.
void typeKey(QWidget* w, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

} // namespace

// A collection with an editor over it, and a loopback site serving the
// fixture pages in place of the film site.
class LookupDialog : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Fatal, since without a listening server every later check would fail for a reason that
        // has nothing to do with the dialog.
        ASSERT_TRUE(server.listening());
        auto& s = m->Settings;
        // The dialog takes the address of the site from this setting, so all its requests stay on
        // this machine.
        s.save("HostIMDb", server.base());
        s.save("DownloadTimeout", "5");
        s.save("DownloadDefCountry", "USA");
        s.save("DownloadAKA", "1");
        s.save("DownloadCastMax", "6");
        s.save("DownloadCharacter", "1");
        // With these switched off, lists are joined by the fixed " / " whatever separator text is
        // stored.
        for (const char* list : {"Country", "Genre", "Languages", "Subtitles"})
            s.save(QStringLiteral("SepChk") + list, "0");
        online::InstallLookup(*m);
        // The routes are given without a query but also answer requests that have one, such as
        // "/Title?0034583". Every title number therefore gets the same page.
        serve("/Tsearch", "search_results.html");
        serve("/Title", "title.html");
        serve("/Credits", "credits.html");
        serve("/DVD", "discs_dvd.html");
        serve("/Laserdisc", "discs_ld.html");
    }

    // The fatal check ends this helper and not the test that calls it. The failure is recorded,
    // and the test goes on without the route.
    void serve(const QString& route, const QString& file)
    {
        ASSERT_TRUE(server.setFile(route, fixturePath(file))) << file.toStdString();
    }

    // Opens the look-up from the editor as its Download command does and
    // drives the modal dialog with body; the dialog is closed afterwards
    // whatever body did, so a failed expectation cannot leave it open.
    void lookUp(const QString& source, const std::function<void(form_Download&)>& body)
    {
        // Stays false if no dialog comes up. The check at the end then fails, so a test cannot
        // pass without its body having run.
        bool ran = false;
        // Opening the dialog blocks until it is closed, so the steps are queued first. The zero
        // timer fires once the dialog's own event loop is running, and by then it is the active
        // modal widget.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<form_Download*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            ran = true;
            body(*dlg);
            // A body that ended with OK or Close has already set the result, so the dialog is
            // closed here just when it is still showing.
            if (dlg->isVisible())
                dlg->done(QDialog::Rejected);
        });
        m->LookupSource = source;
        // Returns after the dialog has closed, which is why the timer's function can use the local
        // variables by reference. The source has to be set before this call.
        m->OpenLookup(editor.get());
        EXPECT_TRUE(ran);
    }

    void pageFilesGone()
    {
        for (const char* f : kPageFiles)
            EXPECT_FALSE(QFile::exists(appDir() + f)) << f;
    }

    LoopbackServer server;
};

TEST_F(LookupDialog, DvdLookupFromTheEditorThroughEditionsIntoTheEditorsControls)
{
    open('D', "New");
    // The values are chosen to show what the look-up leaves alone and what it changes: a genre
    // that differs from the page, a number the site knows nothing about, and two ticked boxes that
    // the edition answers with "No".
    editor->setControlText("txt_Title", "Casablanca");
    editor->setControlText("txt_Year", "1942");
    editor->setControlText("cmb_Genre", "Western");
    editor->setControlText("txt_Number", "A-7");
    editor->setControlText("chk_THXCertified", "Yes");
    editor->setControlText("chk_ClosedCaptioned", "Yes");

    lookUp("IMDb", [&](form_Download& d) {
        // The hand-off: title and year copied, only the look-up page usable.
        EXPECT_EQ(d.windowTitle(), "Download");
        EXPECT_EQ(d.txt_Title->text(), "Casablanca");
        EXPECT_EQ(d.txt_Year->text(), "1942");
        EXPECT_FALSE(d.tab_Main->isTabEnabled(1));
        EXPECT_FALSE(d.tab_Main->isTabEnabled(2));
        EXPECT_TRUE(d.tab_PropertyValues->isTabVisible(1));
        EXPECT_FALSE(d.tab_PropertyValues->isTabEnabled(1));
        EXPECT_FALSE(d.tab_PropertyValues->isTabEnabled(2));
        EXPECT_TRUE(d.cmd_Search->isEnabled());

        // The click returns after the page has arrived and the list is filled, so the results can
        // be checked right away.
        d.cmd_Search->click();
        // The one year from the editor is sent as both ends of the range, which limits the search
        // to that year.
        EXPECT_EQ(server.requests(), QStringList{"/Tsearch?title=Casablanca&from_year=1942&to_year=1942"});
        ASSERT_EQ(d.lst_Titles->topLevelItemCount(), 3);
        QTreeWidgetItem* first = d.lst_Titles->topLevelItem(0);
        EXPECT_EQ(first->text(0), "Casablanca (1942)");
        EXPECT_TRUE(first->font(0).bold());
        ASSERT_EQ(first->childCount(), 3);
        // Candidates alone are not enough for OK: it stays off until there are values to take
        // over.
        EXPECT_FALSE(d.cmd_OK->isEnabled());
        EXPECT_TRUE(d.lab_Status->text().isEmpty());

        // An alternative title looks up its candidate.
        d.lst_Titles->setCurrentItem(first->child(2));
        // Clears the search request, so that the next check sees just the pages fetched for the
        // chosen title, in the order they are asked for.
        server.clearRequests();
        d.lst_Titles_DblClick();
        EXPECT_EQ(server.requests(), (QStringList{"/Title?0034583", "/Credits?0034583", "/DVD?0034583"}));
        EXPECT_TRUE(d.prg_Covershots->isHidden());
        EXPECT_TRUE(d.lst_Titles->isEnabled());
        // Editions to pick from: the values wait for the pick.
        EXPECT_EQ(d.tab_PropertyValues->currentIndex(), form_Download::PageDiscs);
        EXPECT_TRUE(d.tab_PropertyValues->isTabEnabled(form_Download::PageDiscs));
        EXPECT_FALSE(d.cmd_OK->isEnabled());
        ASSERT_EQ(d.lst_Discs->topLevelItemCount(), 2);
        EXPECT_EQ(column(d.lst_Discs, 1), (QStringList{"Warner Home Video", "MGM"}));

        // Two picks: the second replaces what both editions have.
        d.lst_Discs->setCurrentItem(findItem(d.lst_Discs, "Casablanca: Special Edition"));
        d.lst_Discs_DblClick();
        EXPECT_EQ(d.tab_PropertyValues->currentIndex(), form_Download::PageValues);
        EXPECT_TRUE(d.cmd_OK->isEnabled());
        // Just the first edition has a bit rate. It must be in the list now for the later check in
        // the editor to show that it outlived the second pick.
        ASSERT_NE(findValue(d.lst_PropertyValues, "Bitrate"), nullptr);
        d.lst_Discs->setCurrentItem(findItem(d.lst_Discs, "Casablanca: Collector's Edition"));
        d.lst_Discs_DblClick();
        EXPECT_EQ(findValue(d.lst_PropertyValues, "Studio")->text(1), "MGM");
        for (int i = 0; i < d.lst_PropertyValues->topLevelItemCount(); ++i) {
            EXPECT_EQ(d.lst_PropertyValues->topLevelItem(i)->checkState(0), Qt::Checked);
            EXPECT_TRUE(d.lst_PropertyValues->topLevelItem(i)->font(0).bold());
        }

        // The user leaves the genre out.
        d.lst_PropertyValues->setCurrentItem(findValue(d.lst_PropertyValues, "Genre"));
        // A double click flips the tick. The genre was ticked, so this takes it out, and OK then
        // leaves the editor's "Western" in place.
        d.lst_PropertyValues_DblClick();
        d.cmd_OK->click();
        EXPECT_FALSE(d.isVisible());
    });

    EXPECT_EQ(editor->controlText("txt_Title"), "Casablanca");
    EXPECT_EQ(editor->controlText("cmb_Studio"), "MGM");
    EXPECT_EQ(editor->controlText("txt_Director"), "Michael Curtiz");
    EXPECT_EQ(editor->controlText("txt_Runtime"), "102 min");
    EXPECT_EQ(editor->controlText("cmb_VideoNorm"), "PAL");
    EXPECT_EQ(editor->controlText("txt_Bitrate"), "5.6 mbps");   // only the first edition had it
    EXPECT_TRUE(editor->controlText("txt_Cast").startsWith("Humphrey Bogart (Rick Blaine)"));
    EXPECT_EQ(editor->controlText("cmb_Genre"), "Western");      // unticked
    EXPECT_EQ(editor->controlText("txt_Number"), "A-7");          // never looked up
    // "No" unticks a box, anything else ticks it.
    EXPECT_FALSE(check("chk_THXCertified")->isChecked());
    EXPECT_FALSE(check("chk_ClosedCaptioned")->isChecked());
    EXPECT_TRUE(check("chk_169Enhanced")->isChecked());
    pageFilesGone();
    // The editor has stored nothing yet.
    m->DVDRecordset->requery();
    // The records were read again just before, so a row written by the look-up would be counted
    // here.
    EXPECT_EQ(m->DVDRecordset->recordCount(), 0);
}

TEST_F(LookupDialog, TapeLookupSkipsEditionsAndCloseWritesNothing)
{
    open('T', "New");
    editor->setControlText("txt_Title", "Casa Blanca & Co");
    lookUp("IMDb", [&](form_Download& d) {
        EXPECT_FALSE(d.tab_PropertyValues->isTabVisible(form_Download::PageDiscs));
        EXPECT_TRUE(d.txt_Year->text().isEmpty());
        d.cmd_Search->click();
        // No year, no year parameters; the title is encoded into the query.
        EXPECT_EQ(server.requests(), QStringList{"/Tsearch?title=Casa+Blanca+%26+Co"});
        d.lst_Titles->setCurrentItem(d.lst_Titles->topLevelItem(0));
        server.clearRequests();
        d.lst_Titles_DblClick();
        EXPECT_EQ(server.requests(), (QStringList{"/Title?0034583", "/Credits?0034583"}));
        EXPECT_EQ(d.tab_PropertyValues->currentIndex(), form_Download::PageValues);
        EXPECT_TRUE(d.cmd_OK->isEnabled());
        // No edition page was fetched, so there is no file for it. The other three exist while the
        // dialog is open, which gives the check after closing its meaning.
        EXPECT_FALSE(QFile::exists(appDir() + "tempdiscs.dwl"));
        for (const char* f : {"temptitles.dwl", "tempmaindetails.dwl", "tempcredits.dwl"})
            EXPECT_TRUE(QFile::exists(appDir() + f)) << f;
        d.cmd_Close->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(editor->controlText("txt_Title"), "Casa Blanca & Co");
    EXPECT_EQ(editor->controlText("txt_Director"), "");
    EXPECT_EQ(editor->controlText("txt_Cast"), "");
    pageFilesGone();
}

TEST_F(LookupDialog, SelectNoneAndOkLeavesTheEditorAlone)
{
    open('L', "New");
    editor->setControlText("txt_Title", "casa");
    lookUp("IMDb", [&](form_Download& d) {
        d.cmd_Search->click();
        d.lst_Titles->setCurrentItem(d.lst_Titles->topLevelItem(0));
        d.lst_Titles_DblClick();
        ASSERT_EQ(d.tab_PropertyValues->currentIndex(), form_Download::PageDiscs);
        ASSERT_GT(d.lst_Discs->topLevelItemCount(), 0);
        d.lst_Discs->setCurrentItem(d.lst_Discs->topLevelItem(0));
        d.lst_Discs_DblClick();
        // There must be values before they are unticked: with an empty list the editor would stay
        // unchanged as well, and the test would prove nothing.
        ASSERT_GT(d.lst_PropertyValues->topLevelItemCount(), 5);
        d.mnu_PopListSelectNone->trigger();
        d.cmd_OK->click();
    });
    EXPECT_EQ(editor->controlText("txt_Title"), "casa");
    EXPECT_EQ(editor->controlText("cmb_Studio"), "");
    EXPECT_EQ(editor->controlText("cmb_CLVCAV"), "");
    pageFilesGone();
}

// The dialog on its own, for the medium of the current title.
class LookupDialogAlone : public LookupDialog {
protected:
    // Shows the dialog without running it modally, so the call returns and the test can work on it
    // step by step. The source and the medium are set before the dialog is built, and the caller
    // owns the result.
    std::unique_ptr<form_Download> make(const QString& source, const QString& medium = "D")
    {
        m->LookupSource = source;
        m->CurrentMedium = medium;
        auto d = std::make_unique<form_Download>(*m, nullptr, f.get());
        d->show();
        return d;
    }
};

TEST_F(LookupDialogAlone, DeadHostsGiveAMessageAndLeaveTheDialogUsable)
{
    auto d = make("IMDb");
    d->txt_Title->setText("Casablanca");

    LoopbackServer::Response hang;
    hang.mode = LoopbackServer::Mode::Hang;
    server.setResponse("/Tsearch", hang);
    // A short limit, so the test does not wait for the one from the settings.
    d->Inet1.setTimeout(300);
    d->cmd_Search_Click();
    // A failed transfer is reported once. After that the list is empty, the button works again and
    // the status text is cleared.
    ASSERT_EQ(platform::Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(platform::Dialogs::shownTexts()[0].contains("did not answer")) << platform::Dialogs::shownTexts()[0].toStdString();
    EXPECT_EQ(d->lst_Titles->topLevelItemCount(), 0);
    EXPECT_TRUE(d->cmd_Search->isEnabled());
    EXPECT_TRUE(d->lab_Status->text().isEmpty());

    // Nothing listens on the site's port.
    platform::Dialogs::clearShown();
    // The new address is stored before the second dialog is built. A refused connection must give
    // its own message, not the one for a server that stays silent.
    m->Settings.save("HostIMDb", QStringLiteral("http://127.0.0.1:%1").arg(LoopbackServer::closedPort()));
    auto refused = make("IMDb");
    refused->txt_Title->setText("Casablanca");
    refused->cmd_Search_Click();
    ASSERT_EQ(platform::Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(platform::Dialogs::shownTexts()[0].contains("refused")) << platform::Dialogs::shownTexts()[0].toStdString();
    EXPECT_TRUE(refused->cmd_Search->isEnabled());
}

TEST_F(LookupDialogAlone, AFailedDetailPageOffersNoValues)
{
    auto d = make("IMDb");
    d->txt_Title->setText("Casablanca");
    d->cmd_Search_Click();
    ASSERT_GT(d->lst_Titles->topLevelItemCount(), 0);

    LoopbackServer::Response hang;
    hang.mode = LoopbackServer::Mode::Hang;
    server.setResponse("/Credits", hang);
    d->Inet1.setTimeout(300);
    d->lst_Titles->setCurrentItem(d->lst_Titles->topLevelItem(1));
    d->lst_Titles_DblClick();
    ASSERT_EQ(platform::Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(platform::Dialogs::shownTexts()[0].contains("did not answer"));
    // The title page had already arrived when the credits failed, yet none of its values is
    // offered: the user gets both pages or nothing.
    EXPECT_EQ(d->lst_PropertyValues->topLevelItemCount(), 0);
    EXPECT_FALSE(d->cmd_OK->isEnabled());
    EXPECT_FALSE(d->tab_PropertyValues->isTabEnabled(form_Download::PageValues));
    EXPECT_TRUE(d->lst_Titles->isEnabled());
    EXPECT_TRUE(d->prg_Covershots->isHidden());

    // A title page of another layout: read as it is, no message; the
    // credits still come.
    platform::Dialogs::clearShown();
    serve("/Title", "title_nostructure.html");
    serve("/Credits", "credits.html");
    // Runs on the same dialog, which shows that the failure before has left nothing behind that
    // blocks a second try.
    d->lst_Titles_DblClick();
    EXPECT_TRUE(platform::Dialogs::shownTexts().isEmpty()) << platform::Dialogs::shownTexts().join(" | ").toStdString();
    // A title page of this layout gives just an empty title, so more than one row means that the
    // credits were read.
    EXPECT_GT(d->lst_PropertyValues->topLevelItemCount(), 1);
}

TEST_F(LookupDialogAlone, ClosingWhileAPageIsOnItsWayStopsTheTransferAndCleansUp)
{
    auto d = make("IMDb");
    d->txt_Title->setText("Casablanca");
    LoopbackServer::Response hang;
    hang.mode = LoopbackServer::Mode::Hang;
    server.setResponse("/Tsearch", hang);
    // The limit is long, so that the transfer cannot end by itself before the dialog is closed.
    d->Inet1.setTimeout(60000);
    // Set up before the search, because the search call does not return while the page is awaited.
    // Events are still handled during that wait, so the timer fires in the middle of the transfer.
    // Passing the dialog as context drops the timer if the dialog is destroyed first.
    QTimer::singleShot(50, d.get(), [&] {
        EXPECT_TRUE(d->Inet1.busy());
        d->cmd_Close->click();
    });
    d->cmd_Search_Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    // Closing is the user's choice and not a failure, so the broken-off transfer gives no message.
    EXPECT_TRUE(platform::Dialogs::shownTexts().isEmpty());
    pageFilesGone();
}

TEST_F(LookupDialogAlone, SearchPageOutcomes)
{
    auto d = make("IMDb");
    d->txt_Title->setText("zzz");
    serve("/Tsearch", "search_none.html");
    d->cmd_Search_Click();
    EXPECT_EQ(platform::Dialogs::shownTexts(), QStringList{"No Titles match the entered query."});
    EXPECT_EQ(d->lst_Titles->topLevelItemCount(), 0);

    // The site wants an account: the offer, once; No leaves the dialog usable.
    platform::Dialogs::clearShown();
    serve("/Tsearch", "search_denied.html");
    // The answer is set beforehand, because the question comes up inside the search call.
    platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::No);
    d->cmd_Search_Click();
    ASSERT_EQ(platform::Dialogs::shown().size(), 1u);
    EXPECT_EQ(platform::Dialogs::shown()[0].buttons, platform::Dialogs::Buttons::YesNo);
    EXPECT_EQ(d->lst_Titles->topLevelItemCount(), 0);
    EXPECT_TRUE(d->cmd_Search->isEnabled());

    // The title page itself: one candidate, a direct hit.
    serve("/Tsearch", "search_direct.html");
    d->cmd_Search_Click();
    ASSERT_EQ(d->lst_Titles->topLevelItemCount(), 1);
    EXPECT_TRUE(form_Download::itemKey(d->lst_Titles->topLevelItem(0)).endsWith("-1"));
    EXPECT_TRUE(d->directHit());
}

TEST_F(LookupDialogAlone, TitleAndYearBoxes)
{
    auto d = make("IMDb");
    // Being enabled and being the default button go together, and both follow whether a title is
    // entered.
    EXPECT_FALSE(d->cmd_Search->isEnabled());
    EXPECT_FALSE(d->cmd_Search->isDefault());
    d->txt_Title->setText("Casablanca");
    EXPECT_TRUE(d->cmd_Search->isEnabled());
    EXPECT_TRUE(d->cmd_Search->isDefault());
    d->txt_Title->clear();
    EXPECT_FALSE(d->cmd_Search->isEnabled());
    EXPECT_FALSE(d->cmd_Search->isDefault());

    // Only digits are typed into the year; a pasted text stays as it is.
    d->txt_Year->setFocus();
    typeKey(d->txt_Year, Qt::Key_1, "1");
    typeKey(d->txt_Year, Qt::Key_A, "a");
    typeKey(d->txt_Year, Qt::Key_9, "9");
    typeKey(d->txt_Year, Qt::Key_Space, " ");
    typeKey(d->txt_Year, Qt::Key_4, "4");
    EXPECT_EQ(d->txt_Year->text(), "194");
    // Backspace is no digit but has to get through the key filter all the same, so 194 becomes 19.
    typeKey(d->txt_Year, Qt::Key_Backspace, "\b");
    EXPECT_EQ(d->txt_Year->text(), "19");
    // insert() changes the text without key events, as pasting does, so the filter does not see
    // it: 19 and "42a" give "1942a".
    d->txt_Year->insert("42a");
    EXPECT_EQ(d->txt_Year->text(), "1942a");

    // Enter in the title box starts the search.
    d->txt_Title->setText("Casablanca");
    // The year is emptied so that the request checked below has no year parameters.
    d->txt_Year->clear();
    typeKey(d->txt_Title, Qt::Key_Return, "\r");
    EXPECT_EQ(server.requests(), QStringList{"/Tsearch?title=Casablanca"});
    EXPECT_EQ(d->lst_Titles->topLevelItemCount(), 3);
}

TEST_F(LookupDialogAlone, SortingChecksAndPopupOnThePropertyList)
{
    // With a tape there is no edition to pick, so the values are listed as soon as a title is
    // chosen.
    auto d = make("IMDb", "T");
    d->txt_Title->setText("Casablanca");
    d->cmd_Search_Click();
    d->lst_Titles->setCurrentItem(d->lst_Titles->topLevelItem(0));
    d->lst_Titles_DblClick();
    QTreeWidget* l = d->lst_PropertyValues;
    ASSERT_GT(l->topLevelItemCount(), 3);
    const QStringList names = column(l, 0);

    QStringList up = names;
    // The expected order is plain QString comparison, which goes by character code and not by the
    // language's rules, so the list has to sort the same way.
    std::sort(up.begin(), up.end());
    QStringList down = up;
    std::reverse(down.begin(), down.end());
    // The first click on the first column sorts it descending, the next ascending.
    d->lst_PropertyValues_ColumnClick(0);
    EXPECT_EQ(column(l, 0), down);
    d->lst_PropertyValues_ColumnClick(0);
    EXPECT_EQ(column(l, 0), up);
    // Another column starts ascending.
    d->lst_PropertyValues_ColumnClick(1);
    QStringList values = column(l, 1);
    QStringList sortedValues = values;
    // The column is compared with a sorted copy of itself, so rows with equal values may stand in
    // either order.
    std::sort(sortedValues.begin(), sortedValues.end());
    EXPECT_EQ(values, sortedValues);

    // Counts the ticked rows: the comparison adds 1 for a ticked row and 0 for any other.
    auto checked = [&] {
        int n = 0;
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            n += l->topLevelItem(i)->checkState(0) == Qt::Checked;
        return n;
    };
    EXPECT_EQ(checked(), l->topLevelItemCount());
    d->mnu_PopListSelectNone->trigger();
    EXPECT_EQ(checked(), 0);
    // From nothing ticked, one double click must give a count of exactly 1, and the row is checked
    // as well, so a tick on the wrong row would not pass.
    l->setCurrentItem(l->topLevelItem(2));
    d->lst_PropertyValues_DblClick();
    EXPECT_EQ(checked(), 1);
    EXPECT_EQ(l->topLevelItem(2)->checkState(0), Qt::Checked);
    d->mnu_PopListSelectAll->trigger();
    EXPECT_EQ(checked(), l->topLevelItemCount());
}
