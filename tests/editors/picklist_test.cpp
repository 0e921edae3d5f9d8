/*
 * Tests the captions of the title editor that fill in their fields: pick menus for genre, country,
 * language, subtitles and extras, the next free number, and today's date. A hook stands in for the
 * popup, so a click on a caption runs through to the changed field without a user: it notes which
 * menu came up and which entries were ticked, then returns the entry the test named. Whether a
 * value is joined with a separator or inserted at the cursor depends on the SepChk and SepTxt
 * settings, which the tests can change between two clicks.
 */
#include "editor_fixture.h"

#include "editorparts/Insertions.h"
#include "editors/PickMenus.h"
#include "store/DateFormat.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTextCursor>

namespace {

// The pick menus popped up by the captions: the test says which item the
// user chooses and reads the ticks the menu showed.
class PickListTest : public EditorTest {
protected:
    void SetUp() override
    {
        // The values must be set before RefreshPopup, which builds the menu entries from them. The
        // Country list is left empty on purpose for the test of an empty menu.
        EditorTest::SetUp();
        setDataStatus("1");
        const QStringList genres = {"Action", "Comedy", "Drama", "Rock & Roll"};
        for (int i = 0; i < genres.size(); ++i)
            m->Values.setValue("Genre", i + 1, genres[i]);
        m->Values.setValue("Language", 1, "English");
        m->Values.setValue("Language", 2, "German");
        m->Values.setValue("Extras", 1, "Commentary");
        for (const char* key : {"SepChkGenre", "SepChkCountry", "SepChkLanguages", "SepChkSubtitles", "SepChkExtras"})
            m->Settings.save(key, "1");
        for (const char* key : {"SepTxtGenre", "SepTxtCountry", "SepTxtLanguages"})
            m->Settings.save(key, " / ");
        m->Settings.save("SepTxtSubtitles", ", ");
        m->Settings.save("SepTxtExtras", ", ");
        sc::RefreshPopup(*m, *f);
        // Called in place of showing the menu. The ticks are read first, since choosing an entry
        // changes them. Returning null means the user closed the menu without a choice, which is
        // also what an empty or unmatched name leads to.
        sc::TitleEditor::setPickMenuHook([this](QMenu* menu, const QPoint&) -> QAction* {
            shownMenu = menu;
            ticked.clear();
            for (QAction* a : menu->actions())
                if (a->isVisible() && a->isChecked())
                    ticked << a->text();
            for (QAction* a : menu->actions())
                if (!choose.isEmpty() && a->objectName() == choose)
                    return a;
            return nullptr;
        });
    }

    void TearDown() override
    {
        // The hook is static and holds a pointer to this fixture, so it must be gone before the
        // fixture is.
        sc::TitleEditor::setPickMenuHook({});
        EditorTest::TearDown();
    }

    // Sets a field, then clicks its caption choosing the item (object name).
    QString pick(QLabel* caption, const QString& item)
    {
        // The name has to be set before the event is sent: sendEvent delivers at once, so the hook
        // has run and the field has changed when pick returns. An empty item cancels the menu.
        choose = item;
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(caption, &release);
        return choose;
    }

    QString choose;
    QMenu* shownMenu = nullptr;
    QStringList ticked;
};

} // namespace

TEST_F(PickListTest, CaptionTicksTheValuesTheFieldHoldsAndChoosingOneCutsIt)
{
    open('D', "New");
    editor->setControlText("cmb_Genre", "Action Comedy");
    pick(editor->lab_Genre, "mnu_Genre(1)");
    EXPECT_EQ(shownMenu, f->mnu_Genres);
    EXPECT_EQ(ticked, (QStringList{"Action", "Comedy"}));
    // No separator stands beside "Action" here, so only the word itself is cut and the blank after
    // it stays. In "Drama / Action" below, the separator goes with the value, whichever end it is
    // cut from.
    EXPECT_EQ(combo("cmb_Genre")->currentText(), " Comedy");
    EXPECT_FALSE(f->mnu_Genre[1]->isChecked());
    EXPECT_EQ(m->PickListTarget.editor, 3);

    editor->setControlText("cmb_Genre", "Drama / Action");
    pick(editor->lab_Genre, "mnu_Genre(1)");
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "Drama");
    editor->setControlText("cmb_Genre", "Drama / Action");
    pick(editor->lab_Genre, "mnu_Genre(3)");
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "Action");
    EXPECT_TRUE(combo("cmb_Genre")->hasFocus());
}

TEST_F(PickListTest, ChoosingAnUntickedValueJoinsItOrInsertsItAtTheCursor)
{
    open('T', "New");
    // The first value goes into an empty box and gets no separator; the second is joined to it
    // with " / ".
    pick(editor->lab_Genre, "mnu_Genre(3)");
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "Drama");
    pick(editor->lab_Genre, "mnu_Genre(1)");
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "Drama / Action");
    EXPECT_EQ(m->PickListTarget.editor, 1);

    // Switch off: at the cursor, without separators, and out again without them.
    m->Settings.save("SepChkGenre", "0");
    editor->setControlText("cmb_Genre", "Action Comedy");
    // Position 6 is right behind "Action", so "Drama" lands there with nothing around it. The next
    // pick finds it even inside "ActionDrama" and cuts it out again.
    combo("cmb_Genre")->lineEdit()->setCursorPosition(6);
    pick(editor->lab_Genre, "mnu_Genre(3)");
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "ActionDrama Comedy");
    pick(editor->lab_Genre, "mnu_Genre(3)");
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "Action Comedy");
    // A selection is replaced.
    combo("cmb_Genre")->lineEdit()->setSelection(7, 6);
    pick(editor->lab_Genre, "mnu_Genre(3)");
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "Action Drama");
}

TEST_F(PickListTest, ValuesWithAnAmpersandBehaveLikeAnyOther)
{
    open('L', "New");
    // In a menu text Qt takes a single ampersand as the mark of a shortcut key, so it is doubled
    // there. The field must hold the plain "Rock & Roll", and finding it there again must tick the
    // entry and let it be cut.
    EXPECT_EQ(f->mnu_Genre[4]->text(), "Rock && Roll");
    pick(editor->lab_Genre, "mnu_Genre(4)");
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "Rock & Roll");
    pick(editor->lab_Genre, "mnu_Genre(4)");
    EXPECT_EQ(ticked, QStringList{"Rock && Roll"});
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "");
}

TEST_F(PickListTest, LanguageAndSubtitlesShareOneMenuWithTheirOwnSeparators)
{
    open('D', "New");
    editor->setControlText("txt_Language", "English");
    pick(editor->lab_Subtitles, "mnu_Language(1)");
    EXPECT_EQ(ticked, QStringList{});   // ticks follow the subtitles box
    pick(editor->lab_Subtitles, "mnu_Language(2)");
    // Both captions open the same menu, so languageField records which box the choice goes to: 0
    // for the subtitles, -1 for the language. It also decides the separator, ", " or " / ".
    EXPECT_EQ(m->PickListTarget.languageField, 0);
    EXPECT_EQ(line("txt_Subtitles")->text(), "English, German");
    EXPECT_EQ(line("txt_Language")->text(), "English");

    pick(editor->lab_Language, "mnu_Language(2)");
    EXPECT_EQ(m->PickListTarget.languageField, -1);
    EXPECT_EQ(line("txt_Language")->text(), "English / German");
    pick(editor->lab_Language, "mnu_Language(1)");
    EXPECT_EQ(line("txt_Language")->text(), "German");
}

TEST_F(PickListTest, ExtrasAreInsertedAroundTheCursor)
{
    open('D', "New");
    struct Case {
        QString text;
        int cursor;
        QString result;
    };
    // A separator is added only on a side that has text and no separator yet. In "Trailer,
    // Gallery" at 7 the text after the cursor already begins with one, so only the front gets a
    // new one; in "Trailer, " at 9 the front has it. A line break does not count as a separator,
    // hence the ", " before it in the last row.
    const Case cases[] = {
        {"Trailer", 7, "Trailer, Commentary"},
        {"Trailer, Gallery", 7, "Trailer, Commentary, Gallery"},
        {"Trailer", 0, "Commentary, Trailer"},
        {"", 0, "Commentary"},
        {"Trailer, ", 9, "Trailer, Commentary"},
        {"Trailer\nGallery", 7, "Trailer, Commentary, \nGallery"},
    };
    for (const Case& c : cases) {
        editor->setControlText("txt_Extras", c.text);
        QTextCursor cursor = memo("txt_Extras")->textCursor();
        cursor.setPosition(c.cursor);
        // textCursor returns a copy, so moving it has no effect on the box until it is set back.
        memo("txt_Extras")->setTextCursor(cursor);
        pick(editor->lab_Extras, "mnu_Extra(1)");
        EXPECT_EQ(memo("txt_Extras")->toPlainText(), c.result) << c.text.toStdString();
    }
    // Already there: extras are only ever inserted.
    EXPECT_EQ(shownMenu, f->mnu_Extras);
    EXPECT_TRUE(ticked.isEmpty());

    // Without the switch, the extra goes in at the cursor with nothing between.
    m->Settings.save("SepChkExtras", "0");
    editor->setControlText("txt_Extras", "Trailer");
    QTextCursor cursor = memo("txt_Extras")->textCursor();
    cursor.setPosition(7);
    memo("txt_Extras")->setTextCursor(cursor);
    pick(editor->lab_Extras, "mnu_Extra(1)");
    EXPECT_EQ(memo("txt_Extras")->toPlainText(), "TrailerCommentary");
}

TEST_F(PickListTest, CancelledMenuAndEmptyListChangeNothing)
{
    open('D', "New");
    editor->setControlText("cmb_Country", "France");
    pick(editor->lab_Country, "");
    EXPECT_EQ(shownMenu, f->mnu_Countries);
    EXPECT_EQ(combo("cmb_Country")->currentText(), "France");
    // The Country list is empty: only "(none)" is there, and it does nothing.
    pick(editor->lab_Country, "mnu_Country(0)");
    EXPECT_EQ(combo("cmb_Country")->currentText(), "France");
    // The handler called directly with an entry the empty list does not have must leave the box
    // alone too.
    sc::mnu_Country_Click(*m, *f, 1);
    EXPECT_EQ(combo("cmb_Country")->currentText(), "France");
}

TEST_F(PickListTest, FunctionKeysOpenThePickMenus)
{
    open('D', "New");
    const std::pair<int, QMenu*> keys[] = {{Qt::Key_F5, f->mnu_Genres},
                                           {Qt::Key_F6, f->mnu_Countries},
                                           {Qt::Key_F7, f->mnu_Languages},
                                           {Qt::Key_F8, f->mnu_Languages},
                                           {Qt::Key_F9, f->mnu_Extras}};
    for (const auto& [key, menu] : keys) {
        // Cleared for each key, so that a key opening nothing cannot pass on the menu of the key
        // before. F7 and F8 share a menu and would hide that otherwise.
        shownMenu = nullptr;
        editor->Form_KeyUp(key, Qt::NoModifier);
        EXPECT_EQ(shownMenu, menu) << key;
    }
    // F8 was the last key to open the language menu and stands for the subtitles; F9 leaves this
    // field as it is.
    EXPECT_EQ(m->PickListTarget.languageField, 0);
}

// ------------------------------------------------------------------ number and date

TEST_F(PickListTest, NumberCaptionInsertsTheNextFreeNumber)
{
    addTitle('D', 1, "A", {{"Number", "001"}});
    addTitle('D', 2, "B", {{"Number", "002"}});
    addTitle('D', 3, "C", {{"Number", "1"}});
    addTitle('D', 4, "D", {{"Number", "004"}});
    addTitle('T', 1, "Tape", {{"Number", "003"}});
    fillLists();
    m->Settings.save("NumberFormat", "3");
    open('D', "Edit", 2);
    // With three digits, 001 and 002 are taken, the latter by the edited title itself, so 003 is
    // next. The tape's 003 does not matter, because each medium is numbered on its own.
    editor->lab_Number_Click();
    EXPECT_EQ(line("txt_Number")->text(), "003");

    m->Settings.save("NumberFormat", "0");
    // Without padding, numbers are compared as text: "1" is taken by the third title, but "2" is
    // free although "002" exists.
    editor->lab_Number_Click();
    EXPECT_EQ(line("txt_Number")->text(), "2");

    // Apply of the edited title changes that title only.
    ASSERT_TRUE(editor->cmd_Apply_Click());
    EXPECT_EQ(stored('D', 2, "Number"), "2");
    EXPECT_EQ(stored('D', 1, "Number"), "001");
    EXPECT_EQ(stored('D', 4, "Number"), "004");
    EXPECT_EQ(m->DVDRecordset->recordCount(), 4);

    open('T', "New");
    m->Settings.save("NumberFormat", "2");
    // The only tape has 003, so counting from the start finds 01 free in two digits.
    editor->lab_Number_Click();
    EXPECT_EQ(line("txt_Number")->text(), "01");
}

TEST_F(PickListTest, DateCaptionsInsertTodayInTheDatePattern)
{
    open('L', "New");
    editor->setControlText("txt_Released", "old");
    editor->setControlText("txt_Date", "older");
    for (const QString& pattern : QStringList{"yy-mm-dd", "dd.mm.yyyy", "dddd d mmmm"}) {
        m->Settings.save("DateFormat", pattern);
        // Today is formatted before and after the click and either result is accepted, so a run
        // across midnight does not fail.
        const QString before = sc::FormatDate(QDate::currentDate(), pattern);
        pick(editor->lab_Date[0], "");
        const QString after = sc::FormatDate(QDate::currentDate(), pattern);
        EXPECT_TRUE(line("txt_Released")->text() == before || line("txt_Released")->text() == after)
            << pattern.toStdString();
        // The first date caption fills only txt_Released; the second, index 1, fills txt_Date.
        EXPECT_EQ(line("txt_Date")->text(), "older");
    }
    m->Settings.save("DateFormat", "yyyy");
    editor->lab_Date_Click(1);
    EXPECT_EQ(line("txt_Date")->text().size(), 4);
    EXPECT_EQ(line("txt_Date")->text().toInt(), QDate::currentDate().year());
}
