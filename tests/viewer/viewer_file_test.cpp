// Reading title files into the viewer and writing them back.

#include "viewer_fixture.h"

#include "formats/TitleFile.h"
#include "core/AtomicFile.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

using platform::Dialogs;
namespace tf = sc::titlefile;

namespace {

// What one medium's title file must bring up: the file to put in place, the frame that shows and
// the window caption that stands before the title.
struct MediumCase {
    const char* file;
    const char* frame;
    const char* caption;
    // Position in frm_Medium and also the number in control names that exist once per medium, as
    // in "txt_Price(1)" for the DVD.
    int index;
};
const MediumCase kMedia[] = {{"Tape.twt", "frm_Tape", "Scenecase Tape Properties", 0},
                             {"DVD.twd", "frm_DVD", "Scenecase DVD Properties", 1},
                             {"LaserDisc.twl", "frm_LD", "Scenecase LaserDisc Properties", 2}};

} // namespace

TEST_F(ViewerTest, TitleFilesOfEachMediumOpenInTheirFrameWithEveryValue)
{
    // Six rounds: each medium is read once in the main program's export layout and once in the
    // viewer's own, with the same values expected from both.
    for (const bool ownLayout : {false, true}) {
        for (const MediumCase& c : kMedia) {
            SCOPED_TRACE(std::string(c.file) + (ownLayout ? " (viewer layout)" : " (export layout)"));
            const QString path = put(c.file, ownLayout ? viewerLayout(c.file) : exported(c.file));
            ASSERT_NE(start(path), nullptr);
            EXPECT_TRUE(Dialogs::shownTexts().isEmpty()) << Dialogs::shownTexts().join('\n').toStdString();
            EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.caption) + QString::fromUtf8(" · Café Noir: Part 1"));
            // Exactly one of the three frames may show, the one at the case's index.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(!w->frm_Medium[size_t(i)]->isHidden(), i == c.index) << i;
            EXPECT_TRUE(w->cmd_Save->isEnabled());
            EXPECT_TRUE(w->cmd_Save->isDefault());

            // The sample values read "<field> of <medium>", so a value that lands in the wrong box
            // or comes from another medium fails by its text. The medium's letter is taken from
            // the first letter of the file name.
            const QString word = tf::mediumWord(QLatin1Char(c.file[0] == 'T' ? 'T' : c.file[0] == 'D' ? 'D' : 'L'));
            // Boxes that differ by medium carry this suffix; shared ones such as txt_Number and
            // txt_Director do not.
            const QString n = QStringLiteral("(%1)").arg(c.index);
            EXPECT_EQ(text("txt_Number"), "Number of " + word);
            EXPECT_EQ(text("cmb_Genre"), "Genre of " + word);
            EXPECT_EQ(text("cmb_VideoNorm" + n), "Video Norm of " + word);
            EXPECT_EQ(text("txt_Price" + n), QString::fromUtf8("€ 19,99"));
            EXPECT_EQ(text("txt_Director"), "Director of " + word);
            EXPECT_EQ(text("txt_URL"), "URL of " + word);
            EXPECT_EQ(text("txt_PictureCaption"), "Picture Caption of " + word);
            EXPECT_EQ(w->pictureName(), "cafe.jpg");
            // Memo lines are parted by a carriage return and a line feed, here and in the saved
            // file.
            EXPECT_EQ(text("txt_Cast"), QString::fromUtf8("Jürgen Prochnow\r\nAnn Smith"));
            EXPECT_EQ(text("txt_Notes"), "Line one\r\nLine two");
            EXPECT_EQ(text("txt_AlternativeTitles"), "Alternative Titles of " + word);
            EXPECT_EQ(text("txt_Extras"), "");
            // Yes/no values tick their box only with "Yes".
            EXPECT_TRUE(ctl<QCheckBox>("chk_THXCertified" + n)->isChecked());
            EXPECT_FALSE(ctl<QCheckBox>("chk_ClosedCaptioned" + n)->isChecked());
            EXPECT_FALSE(ctl<QCheckBox>("chk_BoxSet" + n)->isChecked());
            // Ratings on a scale of 8: 750 is 6 half stars, 1000 is 8.
            EXPECT_EQ(m->shared.Ratings, (std::array<int, 4>{6, 0, 8, 0}));
            EXPECT_EQ(w->cmb_Stars->currentText(), "Movie");
            // The medium's own boxes.
            if (c.index == 0) {
                EXPECT_EQ(text("cmb_System"), "System of Tape");
                EXPECT_EQ(text("txt_Channel"), "Channel of Tape");
            } else if (c.index == 1) {
                EXPECT_EQ(text("txt_Chapters(1)"), "Chapters of DVD");
                EXPECT_EQ(text("cmb_RegionCode"), "Region Code of DVD");
                EXPECT_EQ(text("cmb_Format"), "Format of DVD");
            } else {
                EXPECT_EQ(text("txt_Chapters(2)"), "Chapters of LaserDisc");
                EXPECT_EQ(text("cmb_CLVCAV"), "CLV / CAV of LaserDisc");
            }
            // The window is closed before the next file is opened.
            w.reset();
            // Shown messages add up over the rounds, and each round begins by expecting none.
            Dialogs::clearShown();
        }
    }
}

TEST_F(ViewerTest, ApplyWritesTheViewersLayoutWhichSavesBackByteForByte)
{
    for (const MediumCase& c : kMedia) {
        SCOPED_TRACE(c.file);
        // A file of the main program's export takes the viewer's layout.
        const QString path = put(c.file, exported(c.file));
        ASSERT_NE(start(path), nullptr);
        // Apply writes and leaves the window open; Save, further down, writes and closes it.
        input::click(w->cmd_Apply);
        EXPECT_EQ(readAll(path), viewerLayout(c.file));
        EXPECT_TRUE(w->isVisible());

        // Unchanged, it is written again exactly as it stands.
        w.reset();
        ASSERT_NE(start(path), nullptr);
        input::click(w->cmd_Save);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(readAll(path), viewerLayout(c.file));

        // The main program reads every value back from the viewer's file.
        const auto fromViewer = tf::readTitle(tf::parse(readAll(path)));
        const auto fromExport = tf::readTitle(tf::parse(exported(c.file)));
        ASSERT_TRUE(fromViewer && fromExport);
        EXPECT_EQ(fromViewer->medium, fromExport->medium);
        for (auto it = fromExport->fields.cbegin(); it != fromExport->fields.cend(); ++it) {
            // A box knows only ticked and unticked, so for these three fields an export value
            // other than "Yes" is expected back as "No".
            const bool yesNo = it.key() == "Box Set" || it.key() == "Interactive Menus" || it.key() == "16:9 Enhanced";
            // Yes/no values come back as "Yes" or "No".
            EXPECT_EQ(fromViewer->fields.value(it.key()),
                      yesNo ? (it.value() == "Yes" ? "Yes" : "No") : it.value())
                << it.key().toStdString();
        }
        w.reset();
    }
}

TEST_F(ViewerTest, EditsAreSavedAndTheRatingTakesTheScale)
{
    // The file is named for its title, but its last letter still makes it a LaserDisc, hence the
    // "(2)" in the box names below.
    const QString path = put("Heat.twl", viewerLayout("LaserDisc.twl"));
    ASSERT_NE(start(path), nullptr);
    type("txt_Title", "Heat", true);
    showPage(1);
    tick("chk_BoxSet(2)");
    type("txt_Sides", "4", true);
    showPage(3);
    // Movie from 6 to 5 half stars, Video from 0 to 1; Audio stays 8.
    input::click(w->tlb_RatingSwitch, w->buttonAction(w->tlb_RatingSwitch, "Minus"));
    // Plus and Minus act on the rating chosen in this list; Down moves it from Movie to Video.
    w->cmb_Stars->setFocus();
    QTest::keyClick(w->cmb_Stars, Qt::Key_Down);
    EXPECT_EQ(w->cmb_Stars->currentText(), "Video");
    input::click(w->tlb_RatingSwitch, w->buttonAction(w->tlb_RatingSwitch, "Plus"));
    auto* notes = ctl<QPlainTextEdit>("txt_Notes");
    QTest::mouseClick(notes->viewport(), Qt::LeftButton);
    // The caret goes to the end of the text first, so the new line follows "Line two" and does not
    // split it.
    QTest::keyClick(notes, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, "Line three");
    input::click(w->cmd_Apply);

    const tf::Content back = tf::parse(readAll(path));
    const auto t = tf::readTitle(back);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->fields["Title"], "Heat");
    EXPECT_EQ(t->fields["Box Set"], "Yes");
    // Not touched in this test: a value that was read must survive the edits around it.
    EXPECT_EQ(t->fields["THX Certified"], "Yes");
    EXPECT_EQ(t->fields["Sides"], "4");
    // Half stars are saved as thousandths of the scale: 5 of 8 is 625 and 1 of 8 is 125.
    EXPECT_EQ(t->fields["StarsMovie"], "625");
    EXPECT_EQ(t->fields["StarsVideo"], "125");
    EXPECT_EQ(t->fields["StarsAudio"], "1000");
    EXPECT_EQ(t->fields["StarsExtras"], "");   // left as it was
    EXPECT_EQ(t->fields["Notes"], "Line one\r\nLine two\r\nLine three");
    EXPECT_EQ(t->fields["Cast"], QString::fromUtf8("Jürgen Prochnow\r\nAnn Smith"));

    // Down to no stars at all: saved as 0.
    for (int i = 0; i < 3; ++i)
        input::click(w->tlb_RatingSwitch, w->buttonAction(w->tlb_RatingSwitch, "Minus"));
    EXPECT_EQ(m->shared.Ratings[1], 0);
    input::click(w->cmd_Apply);
    // Read as raw text, because "0" for a rating taken away differs from the empty value of one
    // that was never given.
    EXPECT_EQ(tf::parse(readAll(path)).profile.text("Notes", "StarsVideo"), "0");
}

TEST_F(ViewerTest, RatingsReadFromAFileTakeTheNearestHalfStar)
{
    // On a scale of 8 half stars, 700 is 5.6 half stars: 6; 690 is 5.52: 6;
    // 680 is 5.44: 5. A value that is no number, or none, is no star.
    QByteArray file = viewerLayout("DVD.twd");
    file.replace("StarsMovie=750", "StarsMovie=700");
    file.replace("StarsVideo=0", "StarsVideo=690");
    file.replace("StarsAudio=1000", "StarsAudio=680");
    file.replace("StarsExtras=", "StarsExtras=many");
    const QString path = put("Rated.twd", file);
    ASSERT_NE(start(path), nullptr);
    EXPECT_EQ(m->shared.Ratings, (std::array<int, 4>{6, 6, 5, 0}));
    // Ratings nobody touched are written as they were read.
    input::click(w->cmd_Apply);
    // Saving the rounded 6 half stars would turn 700 into 750, and "many" would be lost; the text
    // read is kept until the rating is changed.
    EXPECT_EQ(readAll(path), file);

    // A scale that is missing or 0 counts as 8; an odd one as the even one
    // below (700 on 12 is 8.4 half stars, on 13 it would be 9.1); one above
    // the longest as 20 (14).
    for (const auto& [stars, half] : {std::pair<QString, int>{"", 6}, {"0", 6}, {"13", 8}, {"40", 14}}) {
        SCOPED_TRACE(stars.toStdString());
        w.reset();
        // Saved while no window is open, so that the next start works out the ratings on this
        // scale.
        m->shared.Settings.save("Stars", stars);
        ASSERT_NE(start(path), nullptr);
        EXPECT_EQ(m->shared.Ratings[0], half);
    }
}

TEST_F(ViewerTest, AFileOfAnotherNameOpensReadOnlyAndIsNeverWritten)
{
    // The last letter names a medium, but the name is not a title file's.
    const QByteArray original = viewerLayout("DVD.twd");
    const QString path = put("notes.TXD", original);
    ASSERT_NE(start(path), nullptr);
    EXPECT_EQ(text("txt_Title"), QString::fromUtf8("Café Noir: Part 1"));
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(Dialogs::shownTexts()[0].contains("read-only")) << Dialogs::shownTexts()[0].toStdString();
    EXPECT_FALSE(w->cmd_Save->isEnabled());
    EXPECT_FALSE(w->cmd_Apply->isEnabled());
    // The box still takes typing, but a change must not bring the Save button back.
    type("txt_Title", "Changed", true);
    EXPECT_FALSE(w->cmd_Save->isEnabled());
    // Return would press Save, the default button, if it were enabled.
    press(Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(readAll(path), original);

    // Any capitals of the three names are title files.
    for (const char* name : {"A.TWD", "b.Twt", "c.twL"}) {
        w.reset();
        // The bytes are those of a DVD in all three rounds; whether the file can be saved follows
        // from its name.
        ASSERT_NE(start(put(name, original)), nullptr);
        EXPECT_TRUE(w->canSave()) << name;
    }
}

TEST_F(ViewerTest, AFailedSaveSaysSoKeepsTheOldFileAndTheEdits)
{
    const QByteArray original = viewerLayout("Tape.twt");
    const QString path = put("Heat.twt", original);
    ASSERT_NE(start(path), nullptr);
    type("txt_Title", "Heat", true);
    // Makes atomic writes fail from here on. It is set only after the sample file is in place.
    platform::setAtomicWriteHook([](const QString&) { return false; });
    // Leaves only the message of the failed save to be counted.
    Dialogs::clearShown();
    input::click(w->cmd_Save);
    // Taken out at once, since the hook would make the second save fail too.
    platform::setAtomicWriteHook({});
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(Dialogs::shownTexts()[0].contains("could not be saved")) << Dialogs::shownTexts()[0].toStdString();
    // back() on an empty list is undefined, so the test stops here if nothing was shown.
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().icon, Dialogs::Icon::Critical);
    // Save closes the window only when the write succeeds; otherwise the edits would go with it.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(text("txt_Title"), "Heat");
    EXPECT_EQ(readAll(path), original);
    // Once the disk takes it again, the same edits are saved.
    input::click(w->cmd_Save);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(tf::parse(readAll(path)).profile.text("Properties", "Title"), "Heat");
}

TEST_F(ViewerTest, CharactersATitleFileCannotCarryAreSavedAsQuestionMarksWithAMessage)
{
    const QString path = put("Lodz.twd", viewerLayout("DVD.twd"));
    ASSERT_NE(start(path), nullptr);
    // Each letter that cannot be carried becomes one question mark: Ł and ź are replaced, ó and d
    // stay.
    w->setControlText("txt_Title", QString::fromUtf8("Łódź"));
    input::click(w->cmd_Apply);
    EXPECT_EQ(tf::parse(readAll(path)).profile.text("Properties", "Title"), QString::fromUtf8("?ód?"));
    // value(0) gives an empty string when no message was shown, so the check fails instead of
    // reading past the list.
    EXPECT_TRUE(Dialogs::shownTexts().value(0).contains("\"?\""));
}

TEST_F(ViewerTest, MemoTextsThatLookLikeTheFilesMarksStayInTheirMemo)
{
    // A file whose Notes hold a line like a section and an end mark inside.
    tf::Title t;
    t.medium = QLatin1Char('D');
    t.fields["Title"] = "Tricky";
    t.fields["Notes"] = "[Basics]\r\nFormat=Tape\r\nsee @~@ here";
    // The blank line must survive too; it does not end the memo.
    t.fields["Extras"] = "one\r\n\r\ntwo";
    // The bytes come from the main program's writer, so this also checks that the viewer
    // understands how it keeps such lines apart.
    const QString path = put("Tricky.twd", tf::toBytes(t));
    ASSERT_NE(start(path), nullptr);
    EXPECT_EQ(text("txt_Notes"), t.fields["Notes"]);
    EXPECT_EQ(text("txt_Extras"), t.fields["Extras"]);
    input::click(w->cmd_Apply);
    // The first Apply may change the layout, so its result is the reference for the second one.
    const QByteArray once = readAll(path);
    w.reset();
    ASSERT_NE(start(path), nullptr);
    EXPECT_EQ(text("txt_Notes"), t.fields["Notes"]);
    EXPECT_EQ(text("txt_Title"), "Tricky");
    input::click(w->cmd_Apply);
    // Opening and saving again must change nothing; a mark added or dropped on each pass would
    // show here.
    EXPECT_EQ(readAll(path), once);
}
