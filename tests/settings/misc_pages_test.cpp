/*
 * Drives pages of the settings dialog with simulated keys and clicks and checks what they show and
 * what OK stores: date pattern, number format, separators, download defaults, stars and picture
 * folder. A test saves the strings it needs in m->Settings, opens the dialog, picks a page by its
 * node, edits the widgets and reads the settings back. Within a test the dialog is opened several
 * times, so later blocks start from what earlier ones saved. Replies to the folder picker and the
 * question are queued in Dialogs before the press that uses them.
 */
#include "settings_fixture.h"

#include "mainwin/form_Picture.h"
#include "store/PictureFolder.h"
#include "store/DateFormat.h"

#include <QDate>
#include <QDir>
#include <QImage>

using platform::Dialogs;

class MiscPagesTest : public SettingsDialogTest {
protected:
    // Half stars drawn lit, counted from the left.
    int litStars() const
    {
        // Half stars 1 and 2 serve as the lit samples for left and right halves. The count
        // therefore means lit halves only while the first star is lit, which holds for the slider
        // values used here, 3 and up.
        const QImage left = d->img_Star[1]->pixmap().toImage();
        const QImage right = d->img_Star[2]->pixmap().toImage();
        int n = 0;
        // Odd numbers are left halves, even ones right halves. The loop counts matches in all
        // twenty places and doesn't stop at the first unlit one.
        for (int i = 1; i <= 20; ++i)
            n += d->img_Star[size_t(i)]->pixmap().toImage() == (i % 2 ? left : right);
        return n;
    }
    // Home goes to the minimum, then one Right is sent per unit, so this relies on a single step
    // of 1. A value outside the slider's range fails the closing assertion, which leaves only this
    // helper and not the calling test.
    static void slideTo(QSlider* s, int value)
    {
        s->setFocus();
        QTest::keyClick(s, Qt::Key_Home);
        for (int v = s->minimum(); v < value; ++v)
            QTest::keyClick(s, Qt::Key_Right);
        ASSERT_EQ(s->value(), value);
    }
};

TEST_F(MiscPagesTest, DatePatternShowsTodayAndTokensGoInAtTheCaretOrOverTheSelection)
{
    const QDate today = QDate::currentDate();
    open();
    clickNode("Date");
    EXPECT_EQ(d->txt_Date->text(), "yy-mm-dd");
    EXPECT_EQ(d->lab_Date->text(), sc::FormatDate(today, "yy-mm-dd"));
    // The row numbers used below come from this order: 0 is ".", 7 is "yyyy" and 11 is "dddd".
    // Column 1 shows what each token gives today, and a separator shows itself.
    EXPECT_EQ(rowTexts(d->lst_Date),
              (QStringList{".", "-", "/", "m", "mm", "mmmm", "yy", "yyyy", "d", "dd", "ddd", "dddd"}));
    EXPECT_EQ(rowTexts(d->lst_Date, 1).mid(0, 3), (QStringList{".", "-", "/"}));
    EXPECT_EQ(d->lst_Date->text(7, 1), QString::number(today.year()));
    EXPECT_EQ(d->lst_Date->selectedRows(), QList<qsizetype>{0});

    // Tokens go in without separators.
    clickRow(d->lst_Date, 11);
    // "dddd" lands behind the existing "dd", which makes six d's in a row.
    input::click(d->cmd_DateAdd);
    EXPECT_EQ(d->txt_Date->text(), "yy-mm-dddddd");

    // Over a selection, also when the focus moved to the list meanwhile.
    d->txt_Date->setFocus();
    // Start 3 and length 2 cover the "mm" of "yy-mm-dddddd", so "yyyy" from row 7 replaces just
    // that part.
    d->txt_Date->setSelection(3, 2);
    clickRow(d->lst_Date, 7);
    input::click(d->cmd_DateAdd);
    EXPECT_EQ(d->txt_Date->text(), "yy-yyyy-dddddd");
    // At the caret; a double-click on a row adds as well.
    d->txt_Date->setFocus();
    // Position 2 is right behind "yy", so the "." of row 0 goes in before the first dash.
    d->txt_Date->setCursorPosition(2);
    doubleClickRow(d->lst_Date, 0);
    EXPECT_EQ(d->txt_Date->text(), "yy.-yyyy-dddddd");

    retype(d->txt_Date, "");
    EXPECT_EQ(d->lab_Date->text(), "");
    type(d->txt_Date, "dd.mm.yyyy");
    // Qt writes the month as "MM" and reads "mm" as minutes, while the dialog's pattern uses "mm"
    // for the month. Hence the different spelling on the two sides.
    EXPECT_EQ(d->lab_Date->text(), today.toString("dd.MM.yyyy"));
    input::click(d->cmd_OK);
    EXPECT_EQ(setting("DateFormat"), "dd.mm.yyyy");
}

TEST_F(MiscPagesTest, NumberFormatFollowsTheOptionAndTheSliderShowsItsExamples)
{
    // "0" means no fixed digits and leaves the slider at 3, and text that is no number acts the
    // same. Other counts are kept within 2 to 8: "1" becomes 2 and "12" becomes 8.
    const struct {
        const char* stored;
        bool fixed;
        int digits;
    } loads[] = {{"0", false, 3}, {"5", true, 5}, {"12", true, 8}, {"1", true, 2}, {"abc", false, 3}};
    for (const auto& l : loads) {
        SCOPED_TRACE(l.stored);
        m->Settings.save("NumberFormat", l.stored);
        open();
        EXPECT_EQ(d->opt_Number[1]->isChecked(), l.fixed);
        EXPECT_EQ(d->opt_Number[0]->isChecked(), !l.fixed);
        EXPECT_EQ(d->sld_Number->value(), l.digits);
        EXPECT_EQ(d->txt_NumberZeros->text(), QString::number(l.digits));
    }

    // The loop above ended with "abc" stored; "0" gives the slider checks a known start, with the
    // free option chosen.
    m->Settings.save("NumberFormat", "0");
    open();
    clickNode("Number");
    EXPECT_EQ(d->lab_Number->text(), "fixed Digits (e.g. '003' or '178')");
    // The captions pad 3 and 178 with zeros to n digits. With n = 2 the 178 is already longer and
    // stays uncut. The last entry leaves the slider at 3, the count that OK stores below.
    const struct {
        int n;
        const char* caption;
    } slides[] = {{5, "fixed Digits (e.g. '00003' or '00178')"},
                  {2, "fixed Digits (e.g. '03' or '178')"},
                  {8, "fixed Digits (e.g. '00000003' or '00000178')"},
                  {3, "fixed Digits (e.g. '003' or '178')"}};
    for (const auto& s : slides) {
        SCOPED_TRACE(s.n);
        slideTo(d->sld_Number, s.n);
        EXPECT_EQ(d->txt_NumberZeros->text(), QString::number(s.n));
        EXPECT_EQ(d->lab_Number->text(), s.caption);
        EXPECT_TRUE(d->opt_Number[0]->isChecked());   // moving the slider chooses nothing
    }
    // The caption label chooses fixed digits; OK stores the count.
    QTest::mouseClick(d->lab_Number, Qt::LeftButton);
    EXPECT_TRUE(d->opt_Number[1]->isChecked());
    input::click(d->cmd_OK);
    EXPECT_EQ(setting("NumberFormat"), "3");

    open();
    clickNode("Number");
    // The option decides what is stored: with the first one chosen, OK writes "0" although the
    // slider stands at 6.
    slideTo(d->sld_Number, 6);
    tick(d->opt_Number[0]);
    input::click(d->cmd_OK);
    EXPECT_EQ(setting("NumberFormat"), "0");
}

TEST_F(MiscPagesTest, SeparatorsDownloadAndStarsLoadAndAreWrittenBack)
{
    // Places 0, 1 and 3 of the separator arrays belong to Languages, Subtitles and Genre, as the
    // keys read after OK show.
    m->Settings.save("SepChkGenre", "0");
    m->Settings.save("SepTxtGenre", " | ");
    m->Settings.save("DownloadCastMax", "12");
    m->Settings.save("DownloadDefCountry", "Hong Kong");
    m->Settings.save("DownloadAKA", "0");
    open();

    clickNode("Separators");
    EXPECT_FALSE(d->chk_Separators[3]->isChecked());
    EXPECT_FALSE(d->txt_Separators[3]->isEnabled());
    EXPECT_EQ(d->txt_Separators[3]->text(), " | ");
    EXPECT_EQ(d->lab_Separators[3]->text(), "e.g.: X | Y");
    EXPECT_TRUE(d->txt_Separators[2]->isEnabled());
    EXPECT_EQ(d->lab_Separators[2]->text(), "e.g.: X, Y");
    // Unticking keeps the text; the box takes ten characters at most.
    tick(d->chk_Separators[0]);
    EXPECT_FALSE(d->txt_Separators[0]->isEnabled());
    EXPECT_EQ(d->txt_Separators[0]->text(), " / ");
    // Genre was loaded unticked, so this click switches it on and enables its box, which has to
    // happen before text can be typed there.
    tick(d->chk_Separators[3]);
    retype(d->txt_Separators[3], "+-+-+-+-+-+-+");
    EXPECT_EQ(d->txt_Separators[3]->text(), "+-+-+-+-+-");
    EXPECT_EQ(d->lab_Separators[3]->text(), "e.g.: X+-+-+-+-+-Y");
    retype(d->txt_Separators[1], " & ");

    clickNode("Download");
    EXPECT_EQ(d->txt_DownloadCastMax->text(), "12");
    EXPECT_EQ(d->cmb_DownloadDefCountry->currentText(), "Hong Kong");
    EXPECT_TRUE(d->chk_DownloadCharacter->isChecked());
    EXPECT_FALSE(d->chk_DownloadAKA->isChecked());
    // Letters do nothing, Backspace deletes, two digits at most.
    d->txt_DownloadCastMax->setFocus();
    // The caret goes to the end without selecting, so Backspace takes only the 2 of "12". The x is
    // refused and the 9 makes "19".
    d->txt_DownloadCastMax->end(false);
    QTest::keyClick(d->txt_DownloadCastMax, Qt::Key_Backspace);
    QTest::keyClicks(d->txt_DownloadCastMax, "x9");
    EXPECT_EQ(d->txt_DownloadCastMax->text(), "19");
    QTest::keyClicks(d->txt_DownloadCastMax, "7");
    EXPECT_EQ(d->txt_DownloadCastMax->text(), "19");
    retype(d->cmb_DownloadDefCountry->lineEdit(), "Luxembourg");
    tick(d->chk_DownloadAKA);

    clickNode("Stars");
    // No star count has been saved yet, so this is the designed value. One slider unit is two half
    // stars: 4 lights 8.
    EXPECT_EQ(d->sld_StarRating->value(), 4);
    EXPECT_EQ(litStars(), 8);
    slideTo(d->sld_StarRating, 10);
    EXPECT_EQ(litStars(), 20);
    slideTo(d->sld_StarRating, 3);
    // Going down from 10 must also put half stars out again.
    EXPECT_EQ(litStars(), 6);
    slideTo(d->sld_StarRating, 7);

    input::click(d->cmd_OK);
    EXPECT_EQ(setting("SepChkLanguages"), "0");
    EXPECT_EQ(setting("SepTxtLanguages"), " / ");
    EXPECT_EQ(setting("SepChkGenre"), "1");
    EXPECT_EQ(setting("SepTxtGenre"), "+-+-+-+-+-");
    EXPECT_EQ(setting("SepTxtSubtitles"), " & ");   // written as "SeptxtSubtitles": one key
    EXPECT_EQ(setting("SepChkExtras"), "1");
    EXPECT_EQ(setting("DownloadCastMax"), "19");
    EXPECT_EQ(setting("DownloadDefCountry"), "Luxembourg");
    EXPECT_EQ(setting("DownloadCharacter"), "1");
    EXPECT_EQ(setting("DownloadAKA"), "1");
    // Stored in half stars, so slider value 7 is written as 14.
    EXPECT_EQ(setting("Stars"), "14");

    // Stored star counts are halved to the even neighbour and kept in range;
    // text that is no number leaves the designed four stars.
    for (const auto& [stored, slider] : {std::pair{"7", 4}, {"5", 3}, {"9", 4}, {"40", 10}, {"abc", 4}}) {
        // For example, 7 halves to 3.5 and goes up to 4, 9 halves to 4.5 and goes down to 4, and
        // 40 halves to 20 and stops at 10.
        SCOPED_TRACE(stored);
        m->Settings.save("Stars", stored);
        open();
        EXPECT_EQ(d->sld_StarRating->value(), slider);
    }
    // Unreadable digits keep the designed six.
    m->Settings.save("DownloadCastMax", "many");
    open();
    // The "19" stored earlier has been overwritten, so the box falls back to the designed number
    // and not to the last readable one.
    EXPECT_EQ(d->txt_DownloadCastMax->text(), "6");
}

TEST_F(MiscPagesTest, APictureFolderIsConfirmedBeforeItIsTakenAndOkMovesThePictures)
{
    const QString oldDir = path("pictures-old");
    const QString newDir = path("pictures-new");
    QDir().mkpath(oldDir);
    QDir().mkpath(newDir);
    // The data is PNG despite the .jpg names: it is lossless, so the exact pixel colours can be
    // compared after the move.
    auto picture = [](const QString& file, QRgb c) {
        QImage img(2, 2, QImage::Format_RGB32);
        img.fill(c);
        ASSERT_TRUE(img.save(file, "PNG"));
    };
    picture(oldDir + "/a.jpg", qRgb(255, 0, 0));
    picture(oldDir + "/b.jpg", qRgb(0, 255, 0));
    picture(oldDir + "/c.jpg", qRgb(0, 0, 255));
    // Shares its name with a picture in the old folder but has its own colour, which later tells
    // the two files apart.
    picture(newDir + "/a.jpg", qRgb(1, 1, 1));
    m->Settings.save("PictureFolder", oldDir);
    const QString question =
        "You changed Scenecase's Picture Folder. This means Scenecase will move all Pictures contained in the old "
        "Folder to the new one and then update your Database.\n\nDo you really want to change your Picture Folder?";

    open();
    clickNode("Picture");
    EXPECT_EQ(d->txt_ShowPicture->text(), oldDir);
    EXPECT_TRUE(d->txt_ShowPicture->isReadOnly());
    // Cancelled picker, then No: the box keeps the old folder.
    Dialogs::setNextFolder(QString());
    press(d->tlb_ShowPicture, "Browse");
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    // The picker is recorded without a text, so shownTexts() can be empty while shown() has an
    // entry. A cancelled picker leads to no question.
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().title, "Choose a Picture Folder");
    Dialogs::setNextFolder(newDir);
    // One press runs the picker and then the question, so both replies must be queued beforehand.
    Dialogs::setNextAnswer(Dialogs::Answer::No);
    press(d->tlb_ShowPicture, "Browse");
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{question});
    EXPECT_EQ(Dialogs::shown().back().icon, Dialogs::Icon::Question);
    EXPECT_EQ(Dialogs::shown().back().buttons, Dialogs::Buttons::YesNo);
    EXPECT_EQ(d->txt_ShowPicture->text(), oldDir);
    // Yes, then Cancel: nothing moves and the setting stays.
    Dialogs::setNextFolder(newDir);
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    press(d->tlb_ShowPicture, "Browse");
    EXPECT_EQ(d->txt_ShowPicture->text(), newDir);
    input::click(d->cmd_Cancel);
    EXPECT_EQ(setting("PictureFolder"), oldDir);
    EXPECT_EQ(QDir(oldDir).entryList(QDir::Files).size(), 3);

    // Yes, then OK: the pictures move, a name taken in the new folder is
    // set aside, a picture in use stays and is named.
    setPictureMoveHook([oldDir](const QString& from, const QString&) { return from != oldDir + "/c.jpg"; });
    open();
    clickNode("Picture");
    choose(d->cmb_ShowPicture, "Fit \"Show Picture\" Window to Picture");
    tick(d->chk_ShowPicture);
    // Forgets the earlier dialogs, so that the question is text 0 and the warning after OK is text
    // 1.
    Dialogs::clearShown();
    Dialogs::setNextFolder(newDir);
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    press(d->tlb_ShowPicture, "Browse");
    input::click(d->cmd_OK);
    // The hook outlives the dialog, so it is removed before the later move is tried.
    setPictureMoveHook({});
    EXPECT_EQ(setting("PictureFolder"), newDir);
    EXPECT_EQ(setting("PictureFormat"), "1");
    EXPECT_EQ(setting("PictureBorder"), "1");
    // The arriving a.jpg gets the name and the one already there becomes a.jpg.bak; the two
    // colours checked next prove which is which. The new folder is stored although c.jpg stayed
    // behind.
    EXPECT_EQ(QDir(newDir).entryList(QDir::Files, QDir::Name), (QStringList{"a.jpg", "a.jpg.bak", "b.jpg"}));
    EXPECT_EQ(QImage(newDir + "/a.jpg").pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(QImage(newDir + "/a.jpg.bak").pixel(0, 0), qRgb(1, 1, 1));
    EXPECT_EQ(QDir(oldDir).entryList(QDir::Files), QStringList{"c.jpg"});
    ASSERT_EQ(Dialogs::shownTexts().size(), 2);
    EXPECT_EQ(Dialogs::shownTexts().at(1),
              "These Pictures could not be moved to the new Picture Folder and are still in the old one:\n\nc.jpg\n\n"
              "Old Picture Folder: " + oldDir + "\nNew Picture Folder: " + newDir);
    EXPECT_EQ(Dialogs::shown().back().icon, Dialogs::Icon::Warning);

    // The same folder written another way moves and renames nothing; the
    // setting takes the text as chosen.
    picture(path("stray.jpg"), qRgb(5, 5, 5));
    open();
    clickNode("Picture");
    // This path leads back to newDir, though its text differs. If it were handled as another
    // folder, each picture would meet itself as a taken name and be set aside.
    Dialogs::setNextFolder(newDir + "/../pictures-new");
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    press(d->tlb_ShowPicture, "Browse");
    input::click(d->cmd_OK);
    EXPECT_EQ(setting("PictureFolder"), newDir + "/../pictures-new");
    EXPECT_EQ(QDir(newDir).entryList(QDir::Files, QDir::Name), (QStringList{"a.jpg", "a.jpg.bak", "b.jpg"}));
}
