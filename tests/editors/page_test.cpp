/*
 * Tests the title editor against the collection behind it: ratings, the colour of the status
 * caption, stepping through the list, and the picture page. The tests store titles with addTitle,
 * open one in an editor, drive its handlers directly, and compare widgets, the shared state in m
 * and, after Apply, the stored fields. Dialogs never wait for a user: the file name or answer must
 * be queued before the call that brings the dialog up, and the texts shown can be read afterwards.
 * Settings and the selected list row also have to be in place before the step that depends on
 * them.
 */
#include "editor_fixture.h"

#include "editorparts/Ratings.h"
#include "mainwin/Images.h"
#include "core/Shell.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>

using platform::Dialogs;

// ------------------------------------------------------------------ ratings

TEST(Ratings, ConvertBothWaysOnEveryScale)
{
    // A rating is stored in per mille of the full scale, while the editor counts half stars out of
    // n. For {8, 5, 625}, 5 of 8 half stars give 5 * 1000 / 8 = 625, and 625 must read back as 5.
    struct Case {
        int n, halfStars, perMille;
    };
    // The scale of 16 pins down how exact halves round: to the even neighbour. 1/16 is 62.5 and
    // becomes 62, 3/16 is 187.5 and becomes 188, 5/16 is 312.5 and becomes 312, 7/16 is 437.5 and
    // becomes 438.
    const Case cases[] = {{8, 5, 625}, {12, 1, 83}, {16, 1, 62}, {16, 3, 188}, {6, 2, 333},
                          {20, 20, 1000}, {8, 0, 0}, {16, 5, 312}, {16, 7, 438}};
    for (const Case& c : cases) {
        EXPECT_EQ(sc::HalfStarsToPerMille(c.halfStars, c.n), c.perMille) << c.n << "/" << c.halfStars;
        EXPECT_EQ(sc::PerMilleToHalfStars(c.perMille, c.n), c.halfStars) << c.n << "/" << c.perMille;
    }
    // Whatever the rounding does, a rating must survive the trip to per mille and back on each
    // scale. The steps leave room for that: with n = 20 one half star is 50 per mille, and
    // rounding moves a value by at most a half.
    for (int n = sc::kStarsMin; n <= sc::kStarsMax; ++n)
        for (int h = 0; h <= n; ++h)
            EXPECT_EQ(sc::PerMilleToHalfStars(sc::HalfStarsToPerMille(h, n), n), h) << n << "/" << h;
    // Values outside 0 to 1000 end at the nearest end of the scale.
    EXPECT_EQ(sc::PerMilleToHalfStars(5000, 8), 8);
    EXPECT_EQ(sc::PerMilleToHalfStars(-3, 8), 0);
}

TEST(Ratings, StoredTextsReadAsPerMille)
{
    // Stored ratings are free text, so reading has to cope with anything: blanks around the number
    // are dropped, 62.6 rounds to 63, unreadable text gives 0, and the result is held within 0 to
    // 1000. "nan" needs its own row because Qt parses it as a number.
    const QList<std::pair<QString, int>> cases = {
        {"625", 625}, {" 83 ", 83}, {"", 0}, {"abc", 0}, {"-5", 0}, {"1200", 1000}, {"62.6", 63}, {"nan", 0}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(sc::ReadPerMille(text), value) << text.toStdString();
}

TEST_F(EditorTest, StarsSettingIsKeptOnTheScale)
{
    // The scale is an even count of half stars from 6 to 20. Odd numbers drop to the even one
    // below (9 to 8, 7 to 6), too large or too small ones go to the nearest end (30 to 20, -4 to
    // 6), and zero or unreadable text falls back to 8.
    const QList<std::pair<QString, int>> cases = {{"8", 8}, {"20", 20}, {"30", 20}, {"2", 6}, {"x", 8}, {"", 8},
                                                   {"0", 8}, {"-4", 6}, {"9", 8}, {"21", 20}, {"7", 6}};
    for (const auto& [text, n] : cases) {
        m->Settings.save("Stars", text);
        EXPECT_EQ(sc::StarsSetting(*m), n) << text.toStdString();
    }
}

namespace {

// Compares pixels, because QImage has an equality test on content. The left and right halves are
// different pictures, so the caller has to say which half it expects.
bool lit(const QLabel* img, bool left)
{
    return img->pixmap().toImage() == mainwin::images::starHalf(left, false).toImage();
}

// Counts the lit half stars among the first n. The images are numbered from 1, so odd numbers are
// left halves and even ones right halves.
int litCount(const sc::TitleEditor& e, int n)
{
    int count = 0;
    for (int i = 1; i <= n; ++i)
        count += lit(e.img_Star[size_t(i)], i % 2 == 1) ? 1 : 0;
    return count;
}

} // namespace

TEST_F(EditorTest, RatingClicksStorePerMilleOnSeveralScales)
{
    struct Case {
        QString stars;
        QString storedBefore;
        int shown;
        int clicks;   // Plus (> 0) or Minus (< 0)
        QString storedAfter;
    };
    // Traced for {"16", "250", 4, -3, "62"}: 250 per mille of 16 is 4 half stars, three Minus
    // clicks leave 1, and 1/16 is stored as 62. The last two rows click beyond the ends of the
    // scale, where the rating must stay at 6 of 6 and 0 of 20.
    const Case cases[] = {{"8", "625", 5, 0, "625"},  {"12", "83", 1, 0, "83"},   {"16", "0", 0, 3, "188"},
                          {"16", "250", 4, -3, "62"}, {"6", "1000", 6, 2, "1000"}, {"20", "0", 0, -1, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars.toStdString() + " " + c.storedBefore.toStdString());
        m->Settings.save("Stars", c.stars);
        // Each round stores its title under number 1 again, so the one left by the round before is
        // deleted first.
        m->DVDRecordset->requery();
        if (m->DVDRecordset->findKey(1)) {
            m->DVDRecordset->deleteRecord();
        }
        // StarsAudio is a bystander: its 500 must come through Apply unchanged while the movie
        // rating is clicked.
        addTitle('D', 1, "Rated", {{"StarsMovie", c.storedBefore}, {"StarsAudio", "500"}});
        open('D', "Edit", 1);
        const int n = c.stars.toInt();
        EXPECT_EQ(m->Ratings[0], c.shown);
        EXPECT_EQ(litCount(*editor, n), c.shown);
        for (int i = 0; i < std::abs(c.clicks); ++i)
            editor->tlb_RatingSwitch_ButtonClick(c.clicks > 0 ? "Plus" : "Minus");
        ASSERT_TRUE(editor->cmd_Apply_Click());
        EXPECT_EQ(stored('D', 1, "StarsMovie"), c.storedAfter);
        EXPECT_EQ(stored('D', 1, "StarsAudio"), "500");
        // Apply must leave the stars in step with what was stored, for instance 188 on a scale of
        // 16 showing 3 half stars.
        EXPECT_EQ(litCount(*editor, n), sc::PerMilleToHalfStars(c.storedAfter.toInt(), n));
    }
}

TEST_F(EditorTest, TheButtonsChangeOnlyTheCategoryShown)
{
    // On the scale of 8, 250 per mille is 2 half stars and 750 is 6. With the second category
    // selected, Minus takes the 6 to 5 and must leave the first entry of Ratings at 2.
    addTitle('T', 1, "Rated", {{"StarsMovie", "250"}, {"StarsVideo", "750"}});
    open('T', "Edit", 1);
    editor->cmb_Stars->setCurrentIndex(1);
    editor->cmb_Stars_Click();
    EXPECT_EQ(litCount(*editor, 8), 6);
    editor->tlb_RatingSwitch_ButtonClick("Minus");
    EXPECT_EQ(m->Ratings, (std::array<int, 4>{2, 5, 0, 0}));
    EXPECT_EQ(litCount(*editor, 8), 5);
    // Images above the scale stay empty; the switch follows the last star.
    EXPECT_TRUE(editor->img_Star[9]->pixmap().isNull());
    EXPECT_EQ(form_Main::twipsGeometry(editor->tlb_RatingSwitch).x(), 1515);
    EXPECT_EQ(form_Main::twipsGeometry(editor->cmb_Stars).x(), 1965);
}

// ------------------------------------------------------------------ status

TEST_F(EditorTest, StatusCaptionTakesTheColourOfItsSlot)
{
    m->Values.setValue("Status", 1, "Wanted");
    // Colours are stored with red in the low byte and blue in the high one, the reverse of Qt's
    // usual RGB order. So 0x0000ff has to arrive as QColor(255, 0, 0) and the 0xff0000 of the
    // second slot as QColor(0, 0, 255).
    m->Values.setStatusColor(1, 0x0000ff);   // red in the low byte
    m->Values.setStatusBold(1, true);
    m->Values.setValue("Status", 2, "Owned");
    m->Values.setStatusColor(2, 0xff0000);
    m->Values.setStatusBold(2, false);
    addTitle('D', 1, "Coloured", {{"Status", "Owned"}});
    open('D', "Edit", 1);
    QLabel* caption = editor->findChild<QLabel*>("lab_Text(23)");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Status");
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_FALSE(caption->font().bold());

    QComboBox* status = combo("cmb_Status");
    // Typing is enough to recolour the caption; no Apply is needed. The text is looked up among
    // the Status values, and colour and bold come from the slot that holds it.
    status->setEditText("Wanted");
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(caption->font().bold());
    // Case counts; an unknown text leaves the caption as it was.
    status->setEditText("wanted");
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    status->setEditText("Lent");
    EXPECT_TRUE(caption->font().bold());
    // An empty text differs from an unknown one: it returns the caption to the application's
    // button text colour and normal weight.
    status->setEditText("");
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::ButtonText));
    EXPECT_FALSE(caption->font().bold());
}

// ------------------------------------------------------------------ stepping

class StepTest : public EditorTest {
protected:
    // lst_All in the order T1 D1 D2 T2 D3, D1 selected.
    void SetUp() override
    {
        EditorTest::SetUp();
        addTitle('T', 1, "Tape one");
        addTitle('D', 1, "Disc one", {{"Year", "2001"}});
        addTitle('D', 2, "Disc two");
        addTitle('T', 2, "Tape two");
        addTitle('D', 3, "Disc three");
        // The keys are the medium letter followed by the title number. The T rows between the D
        // rows make a step have to skip rows: from D2 in row 2, the next DVD is D3 in row 4.
        for (const char* key : {"T1", "D1", "D2", "T2", "D3"})
            f->lst_All->addRow(ListRow{key, {key}, 0, {}, false, false});
        f->tab_Main->setCurrentIndex(form_Main::PageAll);
        // A step starts from the selected row, so tests that open D1 begin with its row selected.
        f->lst_All->setCurrentRow(1);
    }

    QString title() { return line("txt_Title")->text(); }
};

TEST_F(StepTest, StepsThroughTheRowsOfItsMedium)
{
    open('D', "Edit", 1);
    ASSERT_EQ(title(), "Disc one");
    editor->tlb_Step_ButtonClick("Plus");
    EXPECT_EQ(title(), "Disc two");
    editor->tlb_Step_ButtonClick("Plus");
    EXPECT_EQ(title(), "Disc three");
    // Besides loading the title, a step moves CurrentID and the list selection along, so that the
    // next step starts from the right row.
    EXPECT_EQ(m->CurrentID, 3);
    EXPECT_EQ(f->lst_All->currentRow(), 4);
    // At the end nothing changes.
    editor->tlb_Step_ButtonClick("Plus");
    EXPECT_EQ(title(), "Disc three");
    // Page Up steps back, also from a memo box.
    memo("txt_Extras")->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), memo("txt_Extras"));
    // The editor reacts to the release of the key, not the press. The event goes straight to the
    // memo box, which shows that the editor gets to see it even when a multi-line box has the
    // focus.
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(memo("txt_Extras"), &up);
    EXPECT_EQ(title(), "Disc two");
    // Only Disc one has a Year. The box must be empty for the other discs and show 2001 again once
    // Disc one is loaded.
    EXPECT_EQ(line("txt_Year")->text(), "");
    editor->tlb_Step_ButtonClick("Minus");
    EXPECT_EQ(title(), "Disc one");
    EXPECT_EQ(line("txt_Year")->text(), "2001");
    // Back from the first DVD: the walk finds no earlier one and turns round.
    editor->tlb_Step_ButtonClick("Minus");
    EXPECT_EQ(title(), "Disc one");
    EXPECT_EQ(m->CurrentMedium, "D");
}

TEST_F(StepTest, AnUnappliedNewTitleIsGivenUp)
{
    open('D', "New");
    line("txt_Title")->setText("Never stored");
    // The new title has no row, so the step counts from the selected row, D1, and lands on Disc
    // two. The mode changes to Edit with it; otherwise the Apply below would add a fourth record
    // instead of saving Disc two.
    editor->tlb_Step_ButtonClick("Plus");
    EXPECT_EQ(m->DialogMode, "Edit");
    EXPECT_EQ(title(), "Disc two");
    ASSERT_TRUE(editor->cmd_Apply_Click());
    EXPECT_EQ(m->DVDRecordset->recordCount(), 3);
}

TEST_F(StepTest, NoStepWithoutAListOrARowOfTheMedium)
{
    open('D', "Edit", 1);
    // The shopping page offers no list to step through, so the title must stay.
    f->tab_Main->setCurrentIndex(form_Main::PageShopping);
    editor->tlb_Step_ButtonClick("Plus");
    EXPECT_EQ(title(), "Disc one");

    // The LaserDisc editor on a list holding no LaserDisc.
    f->tab_Main->setCurrentIndex(form_Main::PageAll);
    addTitle('L', 1, "Laser");
    open('L', "Edit", 1);
    editor->tlb_Step_ButtonClick("Plus");
    editor->tlb_Step_ButtonClick("Minus");
    EXPECT_EQ(title(), "Laser");
    // A search that finds no row of the medium must also leave the selection where it was.
    EXPECT_EQ(f->lst_All->currentRow(), 1);
}

// ------------------------------------------------------------------ picture page

class PicturePageTest : public EditorTest {
protected:
    // Writes a plain picture of the given size and returns its path, creating the folder if
    // needed. Size and colour tell two files of the same name apart.
    QString makePicture(const QString& file, int w, int h, Qt::GlobalColor c = Qt::darkCyan)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        EXPECT_TRUE(img.save(file, "PNG"));
        return file;
    }

    QAction* remove() { return editor->buttonAction(editor->tlb_ButtonPicture, "Remove"); }
    // Bringing up this page is what looks for the picture file, so the answer to a question about
    // a missing file must be queued before this call.
    void showPicturePage() { editor->tab_Main->setCurrentIndex(4); }
};

TEST_F(PicturePageTest, BrowseCopiesIntoThePictureFolderAndApplyStoresTheName)
{
    addTitle('D', 1, "Pictured");
    const QString source = makePicture(path("elsewhere/front.cover.png"), 40, 60);
    // The old file is 10 by 10 and the source 40 by 60, so the size checked later proves that the
    // copy took place.
    makePicture(pictures + "front.cover.png", 10, 10, Qt::red);   // replaced by the copy
    open('D', "Edit", 1);
    showPicturePage();
    EXPECT_FALSE(remove()->isEnabled());
    EXPECT_EQ(editor->img_Picture->toolTip(), "No Picture assigned");

    Dialogs::setNextFileNames({source});
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);   // replace the folder's picture of that name
    editor->tlb_ButtonPicture_ButtonClick("Browse");
    const auto& shown = Dialogs::shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2].kind, "open");
    EXPECT_EQ(shown[shown.size() - 2].title, "Choose a Picture File");
    EXPECT_TRUE(shown.back().text.startsWith("Another Picture named 'front.cover.png'"));
    EXPECT_EQ(QImage(pictures + "front.cover.png").size(), QSize(40, 60));
    EXPECT_EQ(editor->pictureName(), "front.cover.png");
    // The caption is proposed from the file name without its last suffix only: "front.cover.png"
    // gives "front.cover".
    EXPECT_EQ(line("txt_PictureCaption")->text(), "front.cover");
    EXPECT_TRUE(remove()->isEnabled());
    ASSERT_TRUE(editor->cmd_Apply_Click());
    EXPECT_EQ(stored('D', 1, "Picture"), "front.cover.png");
    EXPECT_EQ(stored('D', 1, "Picture Caption"), "front.cover");

    // Choosing the picture that is already in the folder leaves it whole.
    Dialogs::setNextFileNames({pictures + "front.cover.png"});
    editor->tlb_ButtonPicture_ButtonClick("Browse");
    EXPECT_EQ(QImage(pictures + "front.cover.png").size(), QSize(40, 60));
    EXPECT_FALSE(Dialogs::shownTexts().join("").contains("error"));

    // Remove asks first; No keeps the picture.
    Dialogs::setNextAnswer(Dialogs::Answer::No);
    editor->tlb_ButtonPicture_ButtonClick("Remove");
    EXPECT_EQ(editor->pictureName(), "front.cover.png");
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    editor->tlb_ButtonPicture_ButtonClick("Remove");
    ASSERT_FALSE(Dialogs::shownTexts().empty());
    EXPECT_EQ(Dialogs::shownTexts().last(), "Do you really want to Remove this Picture?");
    EXPECT_EQ(editor->pictureName(), "");
    EXPECT_FALSE(remove()->isEnabled());
    // Remove clears the title's picture name but leaves the file in the picture folder.
    EXPECT_TRUE(QFile::exists(pictures + "front.cover.png"));
    ASSERT_TRUE(editor->cmd_Apply_Click());
    EXPECT_EQ(stored('D', 1, "Picture"), "");
}

TEST_F(PicturePageTest, AMissingPictureIsDroppedOnlyOnOk)
{
    const QString text = "Picture '" + pictures +
                         "gone.jpg' does not exist.\n\nClick the 'OK'-Button to remove the Picture permanently from "
                         "your Database or click the 'Cancel'-Button and move the Picture to its original location.";
    addTitle('T', 1, "Lost", {{"Picture", "gone.jpg"}, {"Picture Caption", "Kept caption"}});

    open('T', "Edit", 1);
    Dialogs::setNextAnswer(Dialogs::Answer::Cancel);
    showPicturePage();
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{text});
    EXPECT_EQ(editor->pictureName(), "gone.jpg");
    // Cancel keeps the name, so Apply writes back "gone.jpg" and the caption unchanged.
    ASSERT_TRUE(editor->cmd_Apply_Click());
    EXPECT_EQ(stored('T', 1, "Picture"), "gone.jpg");
    EXPECT_EQ(stored('T', 1, "Picture Caption"), "Kept caption");
    // Shown again, the page keeps what it shows.
    editor->tab_Main->setCurrentIndex(0);
    showPicturePage();
    EXPECT_EQ(Dialogs::shownTexts().size(), 1);

    Dialogs::clearShown();
    open('T', "Edit", 1);
    Dialogs::setNextAnswer(Dialogs::Answer::Ok);
    showPicturePage();
    EXPECT_EQ(editor->pictureName(), "");
    ASSERT_TRUE(editor->cmd_Apply_Click());
    EXPECT_EQ(stored('T', 1, "Picture"), "");
}

TEST_F(PicturePageTest, NamesFromTheCollectionStayInsideThePictureFolder)
{
    makePicture(path("secret.png"), 5, 5);
    // Only the last part of a stored name counts: "../../secret.png" is looked up as secret.png in
    // the picture folder. The question therefore names that path, although a secret.png exists
    // elsewhere.
    addTitle('D', 1, "Escaping", {{"Picture", "../../secret.png"}});
    open('D', "Edit", 1);
    Dialogs::setNextAnswer(Dialogs::Answer::Cancel);
    showPicturePage();
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(Dialogs::shownTexts()[0].startsWith("Picture '" + pictures + "secret.png' does not exist."));
}

TEST_F(PicturePageTest, AStepRefreshesThePictureOfTheTitleLoaded)
{
    makePicture(pictures + "one.png", 20, 20);
    addTitle('L', 1, "One", {{"Picture", "one.png"}});
    addTitle('L', 2, "Two", {{"Picture", "two.png"}});
    addTitle('L', 3, "Three");
    fillLists();
    f->tab_Main->setCurrentIndex(form_Main::PageLD);
    // Stepping follows the list on the visible page, so the LaserDisc page and the row of L1 are
    // set before the editor opens.
    f->lst_LD->setCurrentRow(f->lst_LD->row("L1"));
    open('L', "Edit", 1);
    showPicturePage();
    EXPECT_EQ(editor->pic_Picture->toolTip(), "one.png");
    EXPECT_TRUE(remove()->isEnabled());
    EXPECT_EQ(line("txt_PictureCaption")->text(), "one");

    editor->tlb_Step_ButtonClick("Plus");
    // After a step a missing picture is only reported. The text has no OK or Cancel part, and the
    // name stays with the title.
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"Picture '" + pictures + "two.png' does not exist."});
    EXPECT_EQ(editor->pictureName(), "two.png");
    EXPECT_TRUE(remove()->isEnabled());   // the LaserDisc editor enables it here

    // Stepped on another page: the picture page refreshes when next shown.
    editor->tab_Main->setCurrentIndex(3);
    editor->tlb_Step_ButtonClick("Plus");
    EXPECT_EQ(line("txt_Title")->text(), "Three");
    showPicturePage();
    EXPECT_EQ(editor->img_Picture->toolTip(), "No Picture assigned");
    EXPECT_FALSE(remove()->isEnabled());
}

TEST_F(PicturePageTest, ANewTitleShowsThePlaceholderAndTakesNoOtherTitlesCaption)
{
    addTitle('D', 1, "Other", {{"Picture Caption", "Other's caption"}});
    // Puts the recordset on title 1, whose caption must not slip into the new title opened next.
    m->DVDRecordset->findKey(1);
    const QString source = makePicture(path("new.png"), 8, 8);
    open('D', "New");
    showPicturePage();
    EXPECT_FALSE(remove()->isEnabled());
    Dialogs::setNextFileNames({source});
    editor->tlb_ButtonPicture_ButtonClick("Browse");
    EXPECT_EQ(line("txt_PictureCaption")->text(), "new");
    line("txt_Title")->setText("New one");
    ASSERT_TRUE(editor->cmd_Apply_Click());
    EXPECT_EQ(stored('D', 2, "Picture"), "new.png");
    EXPECT_EQ(stored('D', 2, "Picture Caption"), "new");
}

TEST_F(PicturePageTest, OnlyPicturesAndWebAddressesAreOpened)
{
    QList<QUrl> opened;
    // Takes the opener away on every way out, including a failed ASSERT, which returns early. It
    // is declared after the list, so it is destroyed first and the lambda never outlives the list
    // it refers to.
    struct OpenerGuard {
        ~OpenerGuard() { platform::setUrlOpener({}); }
    } guard;
    platform::setUrlOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    makePicture(pictures + "shown.png", 8, 8);
    writeAll(pictures + "script.sh", "#!/bin/sh\n");
    addTitle('D', 1, "Links", {{"Picture", "shown.png"}, {"URL", "https://example.org/film"}});
    open('D', "Edit", 1);
    editor->img_Picture_DblClick();
    editor->tlb_ButtonURL_ButtonClick();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(pictures + "shown.png"));
    EXPECT_EQ(opened[1], QUrl("https://example.org/film"));

    for (const char* address : {"http://", "mailto:someone@example.org", "file:///etc/passwd", "javascript:x"}) {
        line("txt_URL")->setText(address);
        editor->tlb_ButtonURL_ButtonClick();
    }
    // A double click opens the file named by this tooltip. script.sh exists in the picture folder
    // but is not a picture, and an empty name gives nothing to open; both are ignored without a
    // message.
    editor->pic_Picture->setToolTip("script.sh");
    editor->img_Picture_DblClick();
    editor->pic_Picture->setToolTip("");
    editor->img_Picture_DblClick();
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(Dialogs::shownTexts(), QStringList(4, "Only web addresses (http, https) can be visited."));
}
