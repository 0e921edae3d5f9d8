/*
 * Drives the dialog behind the DVD editor's UPCSearch button against a local web server, then
 * checks the editor, the settings, the picture folder and the messages shown. The fixture points
 * the service address at the server and opens the editor; a test sets its reply first and then
 * calls scan(), which presses the button, runs the test's steps inside the modal dialog and
 * returns once that has closed. In a reply a value stands between two equal @Name@ marks, and
 * @end@ shows that the page is whole.
 */
#include "modal_guard.h"
#include "../editors/editor_fixture.h"
#include "LoopbackServer.h"
#include "online/form_UPCSearch.h"
#include "input.h"
#include "core/Shell.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QToolBar>

namespace {

// What the bar-code reader types for a code: three digits per pair code and
// two single codes, pieces separated by ".".
QString readerOutput(const QString& code)
{
    // Index is the digit. A position divisible by three takes its code from here and the other two
    // from singles, so "012345678905" becomes "C3YXCh32Dx07ENZ2": 0 gives C3, 1 gives Y, 2 gives
    // X, 3 gives Ch, and so on. The input must be digits only, because digitValue() is -1 for
    // anything else and would index outside both tables.
    static const char* const pairs[] = {"C3", "CN", "Cx", "Ch", "D3", "DN", "Dx", "Dh", "E3", "EN"};
    static const char singles[] = {'Z', 'Y', 'X', 'W', '3', '2', '1', '0', '7', '6'};
    auto encode = [](const QString& digits) {
        QString out;
        for (qsizetype i = 0; i < digits.size(); ++i) {
            const int d = digits[i].digitValue();
            out += i % 3 == 0 ? QString::fromLatin1(pairs[d]) : QString(QLatin1Char(singles[d]));
        }
        return out;
    };
    // The pieces are encoded one by one, so the count of three starts afresh after each ".". Of
    // the three, only the last, the code, is expected to remain in the UPC box.
    return "." + encode("000000000123") + "." + encode("001") + "." + encode(code) + ".";
}

// Gives the same bytes on each call, which lets a test serve one result and compare the saved file
// with another.
QByteArray jpeg()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace

class UpcSearch : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(server.listening());
        // The trailing slash matters to the expected requests: the page name follows it directly,
        // giving "/svc/sc_upc.phtml".
        m->Settings.save("HostMaker", server.base() + "/svc/");
        m->Settings.save("HostReaderMaker", "http://reader.test/");
        m->Settings.save("DownloadTimeout", "5");
        online::InstallUPCSearch(*m);
        open('D', "New");
    }

    void TearDown() override
    {
        // The opener outlives a test, while the one set below captures a local list by reference.
        // Clearing it here keeps a later call from reaching a list that is gone.
        platform::setUrlOpener({});
        EditorTest::TearDown();
    }

    // The DVD editor's bar-code button, pressed; body drives the modal
    // dialog, which is closed afterwards whatever body did.
    void scan(const std::function<void(form_UPCSearch&)>& body)
    {
        // Stays false if the timer has not fired when the press returns, or if a check ahead of
        // body fails: an ASSERT inside the lambda leaves only the lambda, not the test.
        bool ran = false;
        modal_guard::ExpectModal expected(QStringLiteral("form_UPCSearch"));
        // Queued before the press, because the press blocks in the dialog's own event loop; the
        // zero timer then fires inside that loop, with the dialog already up.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<form_UPCSearch*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            // The window a person types into is the active one.
            dlg->activateWindow();
            QApplication::setActiveWindow(dlg);
            // Key events and hasFocus() depend on the active window, so body must not start before
            // the activation has arrived.
            ASSERT_TRUE(input::waitFor([dlg] { return QApplication::activeWindow() == dlg; }));
            ran = true;
            body(*dlg);
            // A successful search closes the dialog by itself; in the other cases it has to be
            // closed here, or the press would never return.
            if (dlg->isVisible())
                dlg->reject();
        });
        input::pressToolButton(editor->tlb_Buttons, "UPCSearch");
        EXPECT_TRUE(ran);
    }

    // The page is registered without a query, yet it answers requests that carry "?upc=...".
    void answer(const QString& page) { server.setPage("/svc/sc_upc.phtml", page.toUtf8()); }

    // A new fixture object is made for each test, so requests() starts empty and can be compared
    // as a whole list.
    LoopbackServer server;
};

TEST_F(UpcSearch, AScannedCodeFillsEveryControlAndFetchesTheCovershot)
{
    // These old values make overwriting visible: the title gets a new value, while the notes and
    // the box set are absent from the reply and must be cleared.
    editor->setControlText("txt_Title", "Old Title");
    editor->setControlText("txt_Notes", "old notes");
    editor->setControlText("chk_BoxSet", "Yes");
    editor->setControlText("chk_THXCertified", "Yes");
    m->Settings.save("UPCScanOverwrite", "1");
    m->Settings.save("UPCScanDownloadCovershot", "1");
    server.setPage("/covers/0009.jpg", jpeg(), "image/jpeg");
    answer("<html><body>@Title@Night of the Living Dead@Title@ @Genre@Horror@Genre@ @Runtime@96 min@Runtime@"
           "@Chapters@32@Chapters@ @Discs@2@Discs@ @THX@yes@THX@ @Enhanced@Yes@Enhanced@ "
           "@Color-@Black &amp; White@Color-@ @CovershotLink@" + server.base() + "/covers/0009.jpg@CovershotLink@ "
           "@end@</body></html>");

    scan([&](form_UPCSearch& d) {
        EXPECT_EQ(d.windowTitle(), "UPC Search");
        EXPECT_TRUE(d.chk_OverwriteExisting->isChecked());
        EXPECT_TRUE(d.chk_Covershot->isChecked());
        // The reader types into the box and ends with Enter.
        input::type(d.txt_UPC, readerOutput("012345678905"));
        // Here Enter ends the reader's input and must not start a search: the dialog stays open,
        // and the request list below holds a single lookup, made by the click on cmd_Search.
        input::key(d.txt_UPC, Qt::Key_Return);
        EXPECT_EQ(d.txt_UPC->text(), "012345678905");
        EXPECT_TRUE(d.readerBuffer().isEmpty());
        EXPECT_TRUE(d.isVisible());
        input::click(d.cmd_Search);
        EXPECT_FALSE(d.isVisible());
    });
    // The order counts too: the cover shot's address is known only from the lookup's reply.
    EXPECT_EQ(server.requests(), (QStringList{"/svc/sc_upc.phtml?upc=012345678905", "/covers/0009.jpg"}));
    EXPECT_EQ(editor->controlText("txt_Title"), "Night of the Living Dead");
    EXPECT_EQ(editor->controlText("cmb_Genre"), "Horror");
    EXPECT_EQ(editor->controlText("txt_Chapters"), "32");
    EXPECT_EQ(editor->controlText("txt_Discs"), "2");
    EXPECT_EQ(editor->controlText("cmb_Color"), "Black &amp; White");   // taken as it came
    // Overwriting empties what the answer leaves out, and only "Yes" ticks.
    EXPECT_EQ(editor->controlText("txt_Notes"), "");
    // Both boxes were ticked before. This one is cleared because the reply says "yes" in lower
    // case, chk_BoxSet because the reply has no such value.
    EXPECT_FALSE(check("chk_THXCertified")->isChecked());
    EXPECT_FALSE(check("chk_BoxSet")->isChecked());
    EXPECT_TRUE(check("chk_169Enhanced")->isChecked());
    // The cover shot is in the picture folder and is the title's picture now.
    EXPECT_EQ(readAll(pictures + "0009.jpg"), jpeg());
    EXPECT_EQ(editor->pictureName(), "0009.jpg");
    EXPECT_TRUE(editor->buttonAction(editor->tlb_ButtonPicture, "Remove")->isEnabled());
    EXPECT_EQ(m->Settings.get("UPCScanOverwrite"), "1");
    // Nothing is stored until the editor applies.
    m->DVDRecordset->requery();
    EXPECT_EQ(m->DVDRecordset->recordCount(), 0);
}

TEST_F(UpcSearch, WithoutOverwriteOnlyEmptyControlsAreFilled)
{
    editor->setControlText("txt_Title", "My Title");
    editor->setControlText("chk_BoxSet", "Yes");
    m->Settings.save("UPCScanOverwrite", "0");
    m->Settings.save("UPCScanDownloadCovershot", "");
    answer("@Title@Their Title@Title@@Runtime@96 min@Runtime@@Chapters@32@Chapters@@Discs@2@Discs@"
           "@BoxSet@No@BoxSet@@THX@Yes@THX@@CovershotLink@" + server.base() + "/covers/x.jpg@CovershotLink@@end@");
    scan([&](form_UPCSearch& d) {
        // A setting of "0" starts its box clear; an empty one becomes "1".
        EXPECT_FALSE(d.chk_OverwriteExisting->isChecked());
        EXPECT_TRUE(d.chk_Covershot->isChecked());
        EXPECT_EQ(m->Settings.get("UPCScanDownloadCovershot"), "1");
        // Clears the box that the empty setting had ticked. The link in the reply is then not
        // followed, so one request is expected, and "0" is stored for the next time.
        input::click(d.chk_Covershot);
        // Typed digits and Enter: no reader output, the typing stays.
        input::type(d.txt_UPC, "786936224406");
        input::key(d.txt_UPC, Qt::Key_Return);
        EXPECT_EQ(d.txt_UPC->text(), "786936224406");
        input::click(d.cmd_Search);
    });
    EXPECT_EQ(server.requests(), QStringList{"/svc/sc_upc.phtml?upc=786936224406"});
    EXPECT_EQ(editor->controlText("txt_Title"), "My Title");
    EXPECT_EQ(editor->controlText("txt_Runtime"), "96 min");
    EXPECT_EQ(editor->controlText("txt_Chapters"), "32");
    EXPECT_EQ(editor->controlText("txt_Discs"), "2");
    // Without overwriting, check boxes keep their state in both directions: "No" does not clear
    // this one, and "Yes" does not tick chk_THXCertified. A clear box does not count as an empty
    // control.
    EXPECT_TRUE(check("chk_BoxSet")->isChecked());
    EXPECT_FALSE(check("chk_THXCertified")->isChecked());
    EXPECT_FALSE(QFile::exists(pictures + "x.jpg"));
    EXPECT_EQ(m->Settings.get("UPCScanDownloadCovershot"), "0");
    EXPECT_EQ(m->Settings.get("UPCScanOverwrite"), "0");
}

TEST_F(UpcSearch, UnknownIncompleteAndLateAnswersKeepTheDialogOpen)
{
    editor->setControlText("txt_Title", "Kept");
    const QString notFound = "The entered UPC could not be found.\n\nThis could mean the title is not yet contained in "
                             "our database, or that you have misspelled the title's UPC.";
    const QString unexpected = "An unexpected error has occurred. Please try again later.";
    LoopbackServer::Response hang;
    hang.mode = LoopbackServer::Mode::Hang;
    LoopbackServer::Response early;
    early.mode = LoopbackServer::Mode::CloseEarly;
    // The end mark sits behind 2000 filler bytes, at the very tail of a reply whose connection
    // closes early.
    early.body = QByteArray(2000, 'x') + "@end@";
    auto page = [](const char* body) {
        LoopbackServer::Response r;
        r.body = body;
        return r;
    };
    struct Case {
        const char* what;
        LoopbackServer::Response response;
        QString message;
    };
    // The cases also fix which sign wins. @nope@ beats a value in the same page, so title X is not
    // taken; a missing @end@ rejects a page that has a title; and status 500 is an error even
    // though its body holds @end@.
    const Case cases[] = {
        {"not found", page("<html>@nope@ @end@</html>"), notFound},
        {"not found with values", page("@Title@X@Title@ @nope@ @end@"), notFound},
        {"no end marker", page("@Title@Half a page@Title@"), unexpected},
        {"server error", [] { LoopbackServer::Response r; r.status = 500; r.reason = "Oops"; r.body = "@end@"; return r; }(), unexpected},
        {"cut short", early, unexpected},
        {"time-out", hang, unexpected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.setResponse("/svc/sc_upc.phtml", c.response);
        // Drops the messages of the previous case, so that the count of one below belongs to this
        // case alone.
        platform::Dialogs::clearShown();
        scan([&](form_UPCSearch& d) {
            // The hanging reply ends only by time-out, so a short one is set on the open dialog
            // before the search starts.
            d.Inet1.setTimeout(300);
            input::type(d.txt_UPC, "123");
            input::click(d.cmd_Search);
            EXPECT_TRUE(d.isVisible());
            // After a failure the dialog must be ready for another try: focus back in the UPC box,
            // the button usable and no status text left over.
            EXPECT_TRUE(d.txt_UPC->hasFocus());
            EXPECT_TRUE(d.cmd_Search->isEnabled());
            EXPECT_TRUE(d.lab_Status->text().isEmpty());
        });
        ASSERT_EQ(platform::Dialogs::shown().size(), 1u);
        EXPECT_EQ(platform::Dialogs::shown()[0].text, c.message);
        EXPECT_EQ(platform::Dialogs::shown()[0].icon, platform::Dialogs::Icon::Warning);
        EXPECT_EQ(editor->controlText("txt_Title"), "Kept");
    }
}

TEST_F(UpcSearch, ABadCovershotIsReportedAndTheValuesStay)
{
    // The transfer itself succeeds; it is the content that cannot be used as a picture. The
    // lookup's values are kept, the dialog still closes, and neither a file nor a picture name may
    // remain.
    server.setPage("/covers/0010.jpg", "<html>not a picture</html>");
    answer("@Title@New@Title@@CovershotLink@" + server.base() + "/covers/0010.jpg@CovershotLink@@end@");
    scan([&](form_UPCSearch& d) {
        input::type(d.txt_UPC, "1");
        input::click(d.cmd_Search);
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(platform::Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(platform::Dialogs::shownTexts()[0].startsWith("The Covershot could not be downloaded."));
    EXPECT_EQ(editor->controlText("txt_Title"), "New");
    EXPECT_FALSE(QFile::exists(pictures + "0010.jpg"));
    EXPECT_EQ(editor->pictureName(), "");
}

TEST_F(UpcSearch, ReaderKeysOnTheCovershotBoxTheIconAndClosingMidway)
{
    QList<QUrl> opened;
    platform::setUrlOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    LoopbackServer::Response hang;
    hang.mode = LoopbackServer::Mode::Hang;
    server.setResponse("/svc/sc_upc.phtml", hang);
    scan([&](form_UPCSearch& d) {
        // The reader types while the box has the focus: the code still
        // lands in the UPC box, and the box is not toggled.
        const bool before = d.chk_Covershot->isChecked();
        const QString typed = readerOutput("036000291452");
        d.chk_Covershot->setFocus();
        // Only the leading "." goes to the check box. It must move the focus at once, since the
        // remaining characters are sent to the UPC box.
        QTest::keyClick(d.chk_Covershot, typed.at(0).toLatin1());
        EXPECT_TRUE(d.txt_UPC->hasFocus());
        QTest::keyClicks(d.txt_UPC, typed.mid(1));
        QTest::keyClick(d.txt_UPC, Qt::Key_Return);
        // The code replaces the raw characters the reader typed.
        EXPECT_EQ(d.txt_UPC->text(), "036000291452");
        EXPECT_EQ(d.chk_Covershot->isChecked(), before);

        input::click(d.img_Icon);
        EXPECT_EQ(opened, QList<QUrl>{QUrl("http://reader.test/getcat.html")});
        EXPECT_EQ(d.img_Icon->toolTip(), "Get your FREE CueCat Reader!");

        // Closed while the answer is awaited: the wait ends, nothing is written.
        QTimer::singleShot(100, [&d] { input::click(d.cmd_Cancel); });
        input::click(d.cmd_Search);
        EXPECT_TRUE(input::waitFor([&d] { return !d.isVisible(); }));
    });
    // Closing the dialog is no failure, so unlike the time-out case above it shows no message.
    EXPECT_TRUE(platform::Dialogs::shownTexts().isEmpty());
    EXPECT_EQ(editor->controlText("txt_Title"), "");
}
