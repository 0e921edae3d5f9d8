// The viewer's window in use: title box, keys, pages, stepping, standards,
// pick pop-ups, status, prices, dates, links and the picture page.

#include "viewer_fixture.h"
#include "WholeControls.h"

#include "formats/TitleFile.h"
#include "core/Paths.h"
#include "core/Shell.h"

#include <QDate>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

using platform::Dialogs;
namespace tf = sc::titlefile;

namespace {

// Records what the desktop was asked to open; false answers make it fail.
struct Opened {
    QList<QUrl> urls;
    bool works = true;
    // The opener keeps a pointer to this object, so the object must stay where it was built; the
    // destructor takes the opener out again before the pointer goes stale.
    Opened()
    {
        platform::setUrlOpener([this](const QUrl& u) {
            urls << u;
            return works;
        });
    }
    ~Opened() { platform::setUrlOpener({}); }
};

// Once the key or click that pops a pick menu up has run: notes the ticked
// items, then chooses one by a click.
void chooseIn(QMenu* menu, const QString& item, QStringList* ticked = nullptr)
{
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's own
    // checks still run after a menu that never came up.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    // The names are added to the list without clearing it, so a test that uses one list for
    // several menus empties it in between. They are read before the click, while the ticks still
    // show what the field held on opening.
    if (ticked) {
        for (QAction* a : menu->actions())
            if (a->isChecked())
                *ticked << a->objectName();
    }
    input::choose(menu, {item});
    QApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());
}

// Works on its own copy of the bytes and replaces every occurrence of the line. When the line is
// not there the check fails and the file comes back unchanged, which would otherwise let a test
// run on the wrong data unnoticed.
QByteArray withValue(QByteArray file, const QByteArray& line, const QByteArray& replacement)
{
    EXPECT_TRUE(file.contains(line)) << line.toStdString();
    return file.replace(line, replacement);
}

} // namespace

TEST_F(ViewerTest, TheTitleBoxDrivesTheCaptionAndTheButtons)
{
    ASSERT_NE(start(put("Alien.twd", viewerLayout("DVD.twd"))), nullptr);
    // With clear set and nothing to type, this only empties the box. An empty title must take the
    // name off the caption and block both ways of saving.
    type("txt_Title", "", true);
    EXPECT_EQ(w->windowTitle(), "Scenecase DVD Properties");
    EXPECT_FALSE(w->cmd_Save->isEnabled());
    EXPECT_FALSE(w->cmd_Apply->isEnabled());
    EXPECT_FALSE(w->cmd_Save->isDefault());
    QTest::keyClicks(ctl<QLineEdit>("txt_Title"), "Alien");
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Scenecase DVD Properties · Alien"));
    EXPECT_TRUE(w->cmd_Save->isEnabled());
    EXPECT_TRUE(w->cmd_Apply->isEnabled());
    EXPECT_TRUE(w->cmd_Save->isDefault());
    // The typing limit of the title box holds for typing only.
    type("txt_Title", QString(120, QLatin1Char('x')), true);
    // Of the 120 letters typed, the first 100 are kept and the rest are dropped.
    EXPECT_EQ(text("txt_Title").size(), 100);
}

TEST_F(ViewerTest, EnterInAMemoStartsALineElsewhereItPressesOk)
{
    const QString path = put("Alien.twd", viewerLayout("DVD.twd"));
    ASSERT_NE(start(path), nullptr);
    showPage(3);
    auto* notes = ctl<QPlainTextEdit>("txt_Notes");
    ASSERT_EQ(QApplication::focusWidget(), notes);
    // Were OK still the default button here, Enter could save and close instead of breaking the
    // line. It gives that role up while a memo has the focus and takes it back once the click
    // below moves the focus to a one-line box.
    EXPECT_FALSE(w->cmd_Save->isDefault());
    QTest::keyClick(notes, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(notes, Qt::Key_Return);
    // The control's text joins lines with CR LF, the form the title file is compared with below,
    // although the edit box itself keeps single line feeds.
    EXPECT_EQ(text("txt_Notes"), "Line one\r\nLine two\r\n");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(readAll(path), viewerLayout("DVD.twd"));
    // Out of the memo, Enter presses OK: saved, and the program ends.
    QTest::mouseClick(ctl<QLineEdit>("txt_URL"), Qt::LeftButton);
    EXPECT_TRUE(w->cmd_Save->isDefault());
    press(Qt::Key_Return);
    EXPECT_FALSE(w->isVisible());
    // The new line reaches the file only now, after OK; the check before the click found the file
    // still as it was put.
    EXPECT_EQ(tf::parse(readAll(path)).memos[3], "Line one\r\nLine two\r\n");
}

TEST_F(ViewerTest, CloseAndEscapeEndWithoutSaving)
{
    const QString path = put("Alien.twd", viewerLayout("DVD.twd"));
    // The same file serves both rounds, which works only because neither way out writes to it.
    for (const bool escape : {false, true}) {
        ASSERT_NE(start(path), nullptr);
        type("txt_Title", "Changed", true);
        if (escape)
            press(Qt::Key_Escape);
        else
            input::click(w->cmd_Close);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
        EXPECT_EQ(readAll(path), viewerLayout("DVD.twd"));
        // The closed window still exists until it is destroyed here, so the next round starts with
        // no window left over.
        w.reset();
    }
}

TEST_F(ViewerTest, FunctionKeysTurnThePagesRoundAndFocusEachPagesFirstBox)
{
    // No picture file is made in this test. With a name left in the title, turning to the last
    // page would bring up the question about a missing picture and get in the way of the keys.
    QByteArray file = withValue(viewerLayout("LaserDisc.twl"), "Picture=cafe.jpg", "Picture=");
    ASSERT_NE(start(put("Alien.twl", file)), nullptr);
    EXPECT_EQ(w->tab_Main->currentIndex(), 0);
    press(Qt::Key_F11);   // from the first page round to the last
    EXPECT_EQ(w->tab_Main->currentIndex(), 4);
    press(Qt::Key_F12);   // and from the last to the first
    EXPECT_EQ(w->tab_Main->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), w->control("txt_Title"));
    // The index is the page number. Entry 0 was checked just above, so the loop starts at 1; the
    // (2) in the second name picks the LaserDisc's own box among those of the three media.
    const char* first[] = {"txt_Title", "cmb_VideoNorm(2)", "txt_Director", "txt_Notes"};
    for (int page = 1; page <= 3; ++page) {
        press(Qt::Key_F12);
        EXPECT_EQ(w->tab_Main->currentIndex(), page);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // A combo box gives the focus to its line.
        EXPECT_TRUE(focus == w->control(first[page]) || focus->parentWidget() == w->control(first[page]))
            << page << " " << focus->objectName().toStdString();
    }
    // Stepping back from page 3 to page 2 shows that F11 also moves by one in the middle, not just
    // round the end.
    press(Qt::Key_F11);
    EXPECT_EQ(w->tab_Main->currentIndex(), 2);
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
}

TEST_F(ViewerTest, SteppingGoesThroughTheFoldersFilesOfTheMedium)
{
    // The layouts used here share one title line, stored with a single Latin-1 byte for the
    // accented letter, so one replacement gives each file a title of its own to tell it by.
    auto titled = [](const QByteArray& layout, const char* title) {
        return withValue(layout, "Title=Caf\xe9 Noir: Part 1", QByteArray("Title=") + title);
    };
    const QString a = put("A.twd", titled(viewerLayout("DVD.twd"), "Alien"));
    put("B.twd", titled(viewerLayout("DVD.twd"), "Brazil"));
    // The upper-case suffix and the main program's export layout must both be accepted when the
    // folder is listed. In order without regard to case, the DVD files are A, B, c.
    put("c.TWD", titled(exported("DVD.twd"), "Casablanca"));
    put("B2.twt", titled(viewerLayout("Tape.twt"), "A Tape"));   // another medium
    put("D.txt", "not a title");
    ASSERT_NE(start(a), nullptr);

    // Edits of the title left are dropped.
    type("txt_Title", "Edited", true);
    press(Qt::Key_PageDown);
    EXPECT_EQ(text("txt_Title"), "Brazil");
    EXPECT_EQ(m->TitlePath, titles + "B.twd");
    input::click(w->tlb_Step, w->buttonAction(w->tlb_Step, "Plus"));
    EXPECT_EQ(text("txt_Title"), "Casablanca");
    EXPECT_TRUE(w->cmd_Save->isEnabled());
    // No wrap at either end.
    input::click(w->tlb_Step, w->buttonAction(w->tlb_Step, "Plus"));
    EXPECT_EQ(text("txt_Title"), "Casablanca");
    // Two steps back from Casablanca pass Brazil and end at Alien. Had the extra Plus above moved
    // past the end, the count would not come out.
    press(Qt::Key_PageUp);
    press(Qt::Key_PageUp);
    EXPECT_EQ(text("txt_Title"), "Alien");
    input::click(w->tlb_Step, w->buttonAction(w->tlb_Step, "Minus"));
    EXPECT_EQ(text("txt_Title"), "Alien");
    // The title typed before the first step was neither saved nor asked about.
    EXPECT_EQ(readAll(a), titled(viewerLayout("DVD.twd"), "Alien"));

    // The open file gone from the folder: a step goes from where it stood.
    const QByteArray alien = readAll(a);
    // A.twd can no longer be found in the list, so the step looks for the first name that sorts
    // after it and gets B.twd.
    ASSERT_TRUE(QFile::remove(a));
    press(Qt::Key_PageDown);
    EXPECT_EQ(text("txt_Title"), "Brazil");
    put("A.twd", alien);
    // The same in the other direction: with B.twd gone and A.twd back, the step takes the last
    // name that sorts before B.twd.
    ASSERT_TRUE(QFile::remove(titles + "B.twd"));
    press(Qt::Key_PageUp);
    EXPECT_EQ(text("txt_Title"), "Alien");
    EXPECT_EQ(m->TitlePath, a);
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty()) << Dialogs::shownTexts().join('\n').toStdString();
}

TEST_F(ViewerTest, StepFileListsAndTargets)
{
    // The lists are given in the order of a folder listing. Names are compared without regard to
    // case, or B.twd would sort before a.twd.
    EXPECT_EQ(viewer::StepTarget({"a.twd", "B.twd", "c.twd"}, "B.twd", "Plus"), "c.twd");
    EXPECT_EQ(viewer::StepTarget({"a.twd", "B.twd", "c.twd"}, "B.twd", "Minus"), "a.twd");
    EXPECT_EQ(viewer::StepTarget({"a.twd", "B.twd"}, "B.twd", "Plus"), "");
    EXPECT_EQ(viewer::StepTarget({"a.twd", "B.twd"}, "a.twd", "Minus"), "");
    // b.twd is not in the list, so its place lies between the two names: Plus gives the one above,
    // Minus the one below.
    EXPECT_EQ(viewer::StepTarget({"a.twd", "c.twd"}, "b.twd", "Plus"), "c.twd");
    EXPECT_EQ(viewer::StepTarget({"a.twd", "c.twd"}, "b.twd", "Minus"), "a.twd");
    // An empty result means there is nowhere to go. An empty folder, either end of the list and an
    // unknown key all give it, and the caller then stays on the open title.
    EXPECT_EQ(viewer::StepTarget({}, "b.twd", "Plus"), "");
    EXPECT_EQ(viewer::StepTarget({"a.twd", "c.twd"}, "a.twd", "Sideways"), "");
}

TEST_F(ViewerTest, StandardsComeFromTheOpenMediumsOwnRecord)
{
    // One field has to be empty at the start, since with StandardsOverwrite at 0 only empty fields
    // are filled and the others show that they are spared.
    const QByteArray dvd = withValue(viewerLayout("DVD.twd"), "Country=Country of DVD", "Country=");
    const QString path = put("Alien.twd", dvd);
    ASSERT_NE(start(path), nullptr);
    press(Qt::Key_F3);
    EXPECT_EQ(text("cmb_Genre"), "Genre of DVD");   // filled: left alone
    EXPECT_EQ(text("cmb_Country"), "USA");          // empty: filled
    EXPECT_EQ(text("cmb_RegionCode"), "Region Code of DVD");
    EXPECT_TRUE(ctl<QCheckBox>("chk_169Enhanced")->isChecked());
    EXPECT_TRUE(ctl<QCheckBox>("chk_THXCertified(1)")->isChecked());

    // The window stays open across this change, so the setting has to be looked up at each use.
    // Genre and region code, both left alone by F3, are now replaced.
    m->shared.Settings.save("StandardsOverwrite", "1");
    input::click(w->tlb_Buttons, w->buttonAction(w->tlb_Buttons, "Standards"));
    EXPECT_EQ(text("cmb_Genre"), "Drama");
    EXPECT_EQ(text("cmb_RegionCode"), "Region 2");
    // A standard never clears a tick; fields without one keep their text.
    EXPECT_FALSE(ctl<QCheckBox>("chk_ClosedCaptioned(1)")->isChecked());
    EXPECT_EQ(text("txt_Director"), "Director of DVD");

    // A Tape takes the Tape standards, its own boxes included.
    w.reset();
    // Overwriting is still on. Country has a standard for DVD but none for Tape, so a mix-up of
    // the two records would show as USA in the last check.
    ASSERT_NE(start(put("Heat.twt", viewerLayout("Tape.twt"))), nullptr);
    press(Qt::Key_F3);
    EXPECT_EQ(text("cmb_Genre"), "Comedy");
    EXPECT_EQ(text("cmb_System"), "VHS");
    EXPECT_EQ(text("cmb_Country"), "Country of Tape");
}

TEST_F(ViewerTest, ComboBoxesOfferThePickListsOfTheOpenMedium)
{
    ASSERT_NE(start(put("Alien.twd", viewerLayout("DVD.twd"))), nullptr);
    // Collects the entries in the order shown, without the text in the edit line, which belongs to
    // the title and not to the list.
    auto items = [](QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    // Slots in order; a slot of blanks is an empty entry.
    EXPECT_EQ(items(ctl<QComboBox>("cmb_Genre")), (QStringList{"Drama", "Comedy", "Action & Adventure", ""}));
    // PAL was stored in slot 1 and NTSC in slot 2, so this list is put in alphabetical order,
    // unlike the genres above.
    EXPECT_EQ(items(ctl<QComboBox>("cmb_VideoNorm(1)")), (QStringList{"NTSC", "PAL"}));   // sorted
    EXPECT_EQ(items(ctl<QComboBox>("cmb_Status(1)")), (QStringList{"Owned", "Wanted"}));
    EXPECT_EQ(items(ctl<QComboBox>("cmb_RegionCode")), QStringList{"Region 2"});
    EXPECT_TRUE(items(ctl<QComboBox>("cmb_VideoNorm(0)")).isEmpty());   // another medium's box
    // Filling the lists left the file's values in the boxes.
    EXPECT_EQ(text("cmb_Genre"), "Genre of DVD");
}

TEST_F(ViewerTest, PickPopUpsTickWhatTheFieldHoldsAndChoosingPutsInOrTakesOut)
{
    // The field must hold a value from the pick list for an item to come up ticked; Genre of DVD
    // matches none. Subtitles are emptied so that the picked language stands there alone.
    QByteArray file = withValue(viewerLayout("DVD.twd"), "Genre=Genre of DVD", "Genre=Drama");
    file = withValue(file, "Subtitles=Subtitles of DVD", "Subtitles=");
    ASSERT_NE(start(put("Alien.twd", file)), nullptr);

    QStringList ticked;
    press(Qt::Key_F5);
    chooseIn(w->mnu_Genres, "mnu_Genre(2)", &ticked);
    EXPECT_EQ(ticked, QStringList{"mnu_Genre(1)"});
    // The values are joined with the separator from the settings, a slash with a blank on either
    // side.
    EXPECT_EQ(text("cmb_Genre"), "Drama / Comedy");
    // The menu shows "&" as it is.
    EXPECT_EQ(w->mnu_Genre[3]->text(), "Action && Adventure");

    // A ticked item takes its value out again; a click on the caption opens it too.
    ticked.clear();
    // The label opens the same menu as F5, and the ticks are worked out anew: both genres now
    // stand in the field.
    QTest::mouseClick(w->lab_Genre, Qt::LeftButton);
    chooseIn(w->mnu_Genres, "mnu_Genre(1)", &ticked);
    EXPECT_EQ(ticked, (QStringList{"mnu_Genre(1)", "mnu_Genre(2)"}));
    // The separator goes with the value, so no slash is left in front of Comedy.
    EXPECT_EQ(text("cmb_Genre"), "Comedy");

    // Subtitles use the languages menu; Extras are only put in.
    press(Qt::Key_F8);
    chooseIn(w->mnu_Languages, "mnu_Language(2)");
    EXPECT_EQ(text("txt_Subtitles"), "German");
    // Both fields share one menu, so the choice has to go to the field it was opened for and leave
    // the other as it was.
    EXPECT_EQ(text("txt_Language"), "Language of DVD");
    press(Qt::Key_F6);
    chooseIn(w->mnu_Countries, "mnu_Country(1)");
    // Text that is not in the pick list is kept, and the choice is added after it.
    EXPECT_EQ(text("cmb_Country"), "Country of DVD / USA");
    ticked.clear();
    press(Qt::Key_F9);
    chooseIn(w->mnu_Extras, "mnu_Extra(1)", &ticked);
    // The field is still empty here, so no tick can be due; the second choice below shows that a
    // value already present is added again and not taken out.
    EXPECT_TRUE(ticked.isEmpty());
    EXPECT_EQ(text("txt_Extras"), "Trailer");
    press(Qt::Key_F9);
    chooseIn(w->mnu_Extras, "mnu_Extra(1)");
    EXPECT_EQ(text("txt_Extras"), "Trailer, Trailer");
}

TEST_F(ViewerTest, StatusPricesAndDatesFollowWhatIsTyped)
{
    ASSERT_NE(start(put("Alien.twd", viewerLayout("DVD.twd"))), nullptr);
    showPage(1);
    QLabel* status = w->lab_Status[1];
    type("cmb_Status(1)", "Owned", true);
    // The colour was stored as 0x0000ff with red in the low byte, so it must arrive as full red.
    // Read in the usual RGB order it would be blue.
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(status->font().bold());
    // No such status: the look stays (typed over the selection, so the box
    // is never empty on the way, which would take the colour off).
    QLineEdit* statusLine = ctl<QComboBox>("cmb_Status(1)")->lineEdit();
    QTest::keyClick(statusLine, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(statusLine, "Unknown");
    ASSERT_EQ(text("cmb_Status(1)"), "Unknown");
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    type("cmb_Status(1)", "Wanted", true);
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // Wanted has no bold flag of its own, so the bold type of Owned has to be taken back when the
    // status changes.
    EXPECT_FALSE(status->font().bold());

    // Savings are price less paid, with the percentage taken of the price: 20 less 15 is 5, and 5
    // of 20 is 25%. Paying more gives negative figures. The currency sign follows the price box,
    // as the third row has none, and an empty paid box leaves the savings empty.
    const struct {
        const char *price, *paid, *savings;
    } prices[] = {{"$20.00", "15.00", "$5.00  \u00B7  25%"},
                  {"$20.00", "25.00", "$-5.00  \u00B7  -25%"},
                  {"0.10", "0.05", "0.05  \u00B7  50%"},
                  {"$20.00", "", ""}};
    for (const auto& p : prices) {
        type("txt_Price(1)", QString::fromUtf8(p.price), true);
        type("txt_PricePaid(1)", QString::fromUtf8(p.paid), true);
        EXPECT_EQ(w->txt_Savings[1]->text(), QString::fromUtf8(p.savings)) << p.price << " " << p.paid;
    }

    showPage(0);
    QTest::mouseClick(w->lab_Date[0], Qt::LeftButton);
    // Qt writes the month as MM, while the DateFormat setting in the fixture uses mm for it; both
    // mean the same date here.
    EXPECT_EQ(text("txt_Released"), QDate::currentDate().toString("yyyy-MM-dd"));
    QTest::mouseClick(w->lab_Date[1], Qt::LeftButton);
    EXPECT_EQ(text("txt_Date"), QDate::currentDate().toString("yyyy-MM-dd"));
}

TEST_F(ViewerTest, TheUrlButtonOpensOnlyWebAndMailAddresses)
{
    // Stands in for the desktop before the first click, so no browser or mail program is started
    // by the test.
    Opened opened;
    ASSERT_NE(start(put("Alien.twd", viewerLayout("DVD.twd"))), nullptr);
    showPage(3);
    QAction* visit = w->buttonAction(w->tlb_ButtonURL, "URL");
    // The last address has an allowed scheme but names no host, so the scheme alone is not enough
    // to have it opened.
    const struct {
        const char* address;
        bool opens;
    } cases[] = {{"https://example.org/alien", true}, {"mailto:fan@example.org", true},
                 {"file:///etc/passwd", false},       {"javascript:alert(1)", false},
                 {"http://", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        opened.urls.clear();
        Dialogs::clearShown();
        type("txt_URL", QString::fromLatin1(c.address), true);
        input::click(w->tlb_ButtonURL, visit);
        // An address is either opened without a word or refused with one message, never both.
        EXPECT_EQ(opened.urls.size(), c.opens ? 1 : 0);
        EXPECT_EQ(Dialogs::shownTexts().size(), c.opens ? 0 : 1);
    }
    // A desktop without a browser: said so, the window stays.
    opened.works = false;
    Dialogs::clearShown();
    type("txt_URL", "https://example.org/alien", true);
    input::click(w->tlb_ButtonURL, visit);
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"Internet Connection could not be established."});
    // back() needs at least one entry, so the test stops here if nothing was shown.
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().icon, Dialogs::Icon::Critical);
    EXPECT_TRUE(w->isVisible());
}

// ------------------------------------------------------------------ picture page

class ViewerPictureTest : public ViewerTest {
protected:
    // Writes a small image of one colour, as PNG data whatever suffix the path has. It returns
    // void because ASSERT can only be used in such a function.
    static void picture(const QString& path, QColor colour)
    {
        QImage image(60, 90, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path, "PNG"));
    }
    QAction* button(const char* key) const { return w->buttonAction(w->tlb_ButtonPicture, key); }
};

TEST_F(ViewerPictureTest, ThePageShowsThePictureThePlaceholderOrAsksAboutAMissingOne)
{
    picture(pictures + "cafe.jpg", Qt::red);
    const QString path = put("Alien.twd", viewerLayout("DVD.twd"));
    ASSERT_NE(start(path), nullptr);
    showPage(4);
    EXPECT_TRUE(w->img_Picture->isVisible());
    EXPECT_FALSE(w->img_Picture->pixmap().isNull());
    EXPECT_EQ(w->img_Picture->toolTip(), "Doubleclick to Launch Picture Viewer");
    EXPECT_EQ(text("txt_PictureCaption"), "Picture Caption of DVD");
    EXPECT_TRUE(button("Remove")->isEnabled());
    {
        Opened opened;
        QTest::mouseDClick(w->img_Picture, Qt::LeftButton);
        EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(pictures + "cafe.jpg")});
    }

    // The file is gone: OK takes the picture off the title.
    w.reset();
    ASSERT_TRUE(QFile::remove(pictures + "cafe.jpg"));
    ASSERT_NE(start(path), nullptr);
    // The question comes up while the page is being turned, so the answer has to be waiting before
    // showPage is called.
    Dialogs::setNextAnswer(Dialogs::Answer::Ok);
    showPage(4);
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(Dialogs::shownTexts()[0].startsWith("Picture '" + pictures + "cafe.jpg' does not exist."));
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown()[0].buttons, Dialogs::Buttons::OkCancel);
    EXPECT_EQ(w->img_Picture->toolTip(), "No Picture assigned");
    EXPECT_FALSE(button("Remove")->isEnabled());
    input::click(w->cmd_Apply);
    // The answer changes only the open window; it takes Apply to empty the name in the file.
    EXPECT_EQ(tf::parse(readAll(path)).profile.text("Picture", "Picture"), "");

    // Cancel keeps it, with its caption.
    w.reset();
    // The part before saved the title without its picture, so the file is put back first.
    put("Alien.twd", viewerLayout("DVD.twd"));
    ASSERT_NE(start(path), nullptr);
    Dialogs::setNextAnswer(Dialogs::Answer::Cancel);
    showPage(4);
    input::click(w->cmd_Apply);
    // Apply does write here, so equal bytes show that the picture name and the caption both went
    // through Cancel unharmed.
    EXPECT_EQ(readAll(path), viewerLayout("DVD.twd"));

    // No picture at all: the placeholder, and nothing to remove.
    w.reset();
    ASSERT_NE(start(put("None.twd", withValue(viewerLayout("DVD.twd"), "Picture=cafe.jpg", "Picture="))), nullptr);
    // The question answered with Cancel is still on record and would be counted against this
    // title.
    Dialogs::clearShown();
    showPage(4);
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    EXPECT_EQ(w->img_Picture->toolTip(), "No Picture assigned");
    EXPECT_FALSE(button("Remove")->isEnabled());
}

TEST_F(ViewerPictureTest, BrowseNeverReplacesAnotherPictureUnasked)
{
    picture(pictures + "cafe.jpg", Qt::red);
    const QByteArray red = readAll(pictures + "cafe.jpg");
    const QString outside = root() + "/Downloads/";
    QDir().mkpath(outside);
    const QString path = put("Alien.twd", viewerLayout("DVD.twd"));
    ASSERT_NE(start(path), nullptr);
    showPage(4);

    // The rows run in one window, and each starts from the picture the row before left. That is
    // why the cancelled row expects same.jpg and the unreadable one cafe 2.jpg.
    struct Case {
        const char* what;
        QString chosen;
        std::optional<Dialogs::Answer> answer;   // to the question, when one comes
        QString picture;                           // the title's picture afterwards
    };
    // The same name as the picture in the folder but other contents, which is what brings up the
    // question.
    picture(outside + "cafe.jpg", Qt::blue);
    const QByteArray blue = readAll(outside + "cafe.jpg");
    // Equal bytes under an equal name in both places: the picture can be taken as it is, without a
    // question and without a second copy.
    QFile::copy(pictures + "cafe.jpg", outside + "same.jpg");
    QFile::copy(pictures + "cafe.jpg", pictures + "same.jpg");
    writeAll(outside + "notes.jpg", "no picture");
    const Case cases[] = {
        {"already in the folder", pictures + "cafe.jpg", std::nullopt, "cafe.jpg"},
        {"the same picture from elsewhere", outside + "same.jpg", std::nullopt, "same.jpg"},
        {"another picture, cancelled", outside + "cafe.jpg", Dialogs::Answer::Cancel, "same.jpg"},
        {"another picture, kept both", outside + "cafe.jpg", Dialogs::Answer::No, "cafe 2.jpg"},
        {"no picture at all", outside + "notes.jpg", std::nullopt, "cafe 2.jpg"},
        {"another picture, replaced", outside + "cafe.jpg", Dialogs::Answer::Yes, "cafe.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs::clearShown();
        Dialogs::setNextFileNames({c.chosen});
        // An answer is set only for the rows that expect the question.
        if (c.answer)
            Dialogs::setNextAnswer(*c.answer);
        input::click(w->tlb_ButtonPicture, button("Browse"));
        const auto& shown = Dialogs::shown();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0].kind, "open");
        EXPECT_EQ(shown[0].title, "Choose a Picture File");
        EXPECT_EQ(platform::withSlash(shown[0].startFolder), pictures);
        // The first entry is the file dialog. The second may also be a plain message, as for a
        // file that is no picture, so the question is known by its three buttons.
        const bool asked = shown.size() > 1 && shown[1].buttons == Dialogs::Buttons::YesNoCancel;
        EXPECT_EQ(asked, c.answer.has_value());
        EXPECT_EQ(w->pictureName(), c.picture);
    }
    // Keeping both put the new picture beside the old one under a numbered name, and the later Yes
    // wrote it over cafe.jpg as well.
    EXPECT_EQ(readAll(pictures + "cafe 2.jpg"), blue);
    EXPECT_EQ(readAll(pictures + "cafe.jpg"), blue);   // replaced only when Yes was said
    EXPECT_FALSE(QFile::exists(pictures + "notes.jpg"));
    // If the two pictures had equal bytes, the comparisons above would prove nothing.
    EXPECT_NE(red, blue);

    // Remove takes the picture off the title, not out of the folder.
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    input::click(w->tlb_ButtonPicture, button("Remove"));
    EXPECT_EQ(w->pictureName(), "");
    EXPECT_FALSE(button("Remove")->isEnabled());
    EXPECT_TRUE(QFile::exists(pictures + "cafe.jpg"));
    input::click(w->cmd_Apply);
    EXPECT_EQ(tf::parse(readAll(path)).profile.text("Picture", "Picture"), "");
}

TEST_F(ViewerPictureTest, APictureNameFromTheFileStaysInsideThePictureFolder)
{
    // A real file outside the picture folder, so that following the path from the title would have
    // something to find.
    picture(root() + "/secret.png", Qt::green);
    const QString path =
        put("Alien.twd", withValue(viewerLayout("DVD.twd"), "Picture=cafe.jpg", "Picture=../../secret.png"));
    ASSERT_NE(start(path), nullptr);
    // Only the last part of the path is kept as the picture's name.
    EXPECT_EQ(w->pictureName(), "secret.png");
    Dialogs::setNextAnswer(Dialogs::Answer::Cancel);
    showPage(4);
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    // The message names the file inside the picture folder as missing, so that is where it was
    // looked for.
    EXPECT_TRUE(Dialogs::shownTexts()[0].contains(pictures + "secret.png"));
}

TEST_F(ViewerPictureTest, EveryControlOfEveryPageIsShownWhole)
{
    // The layouts name this picture; with it in place the fifth page opens without a question.
    picture(pictures + "cafe.jpg", Qt::red);
    for (const char* file : {"Tape.twt", "DVD.twd", "LaserDisc.twl"}) {
        SCOPED_TRACE(file);
        ASSERT_NE(start(put(file, viewerLayout(file))), nullptr);
        for (int page = 0; page < 5; ++page) {
            showPage(page);
            SCOPED_TRACE(page);
            input::expectControlsWhole(w.get());
        }
        // The window goes before the next medium's file is opened, so only one is on the screen at
        // a time.
        w.reset();
    }
}

// Each page ends in its memo box (or the address row under Notes): the box
// takes the height the window gives, no empty band stands under it.
TEST_F(ViewerPictureTest, EveryPageIsFilledToItsFootByItsMemoBox)
{
    for (const char* file : {"Tape.twt", "DVD.twd", "LaserDisc.twl"}) {
        SCOPED_TRACE(file);
        ASSERT_NE(start(put(file, viewerLayout(file))), nullptr);
        // The fifth page, the picture page, is left out, as it has no memo box to fill it.
        for (int page = 0; page < 4; ++page) {
            showPage(page);
            SCOPED_TRACE(page);
            QWidget* shown = w->tab_Main->currentWidget();
            // Lets the layout settle after the page turn, since the sizes are measured right away.
            QApplication::processEvents();
            int lowest = 0;
            QWidget* memo = nullptr;
            for (QWidget* c : shown->findChildren<QWidget*>()) {
                // The boxes of the other media are hidden on the same page and must not count
                // towards its foot.
                if (!c->isVisibleTo(shown))
                    continue;
                // Controls may sit in nested containers, so their positions are converted to the
                // page's own coordinates before they are compared.
                const QRect r(c->mapTo(shown, QPoint(0, 0)), c->size());
                lowest = std::max(lowest, r.bottom());
                // A page may hold more than one memo box; the tallest is the one taken to fill the
                // page.
                if (c->inherits("QPlainTextEdit") && (!memo || r.height() > memo->height()))
                    memo = c;
            }
            ASSERT_NE(memo, nullptr);
            // bottom() is the last row inside a rectangle, hence the 1: on a page 400 high, a
            // control ending in row 399 leaves a gap of 0. Two bottom margins are allowed.
            EXPECT_LE(shown->height() - 1 - lowest, 2 * shown->style()->pixelMetric(QStyle::PM_LayoutBottomMargin))
                << shown->height() << " " << lowest;
            EXPECT_GE(memo->height(), memo->minimumHeight()) << qPrintable(memo->objectName());
        }
        w.reset();
    }
}
