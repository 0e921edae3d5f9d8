/*
 * Drives the title editor's toolbar: Standards fills the boxes from a medium's default values, New
 * empties them for another title, and the lookup and bar code buttons hand the editor to dialogs
 * set as functions on the module. The tests share the module's state, such as DialogMode,
 * CurrentID, Ratings and LookupSource, and the data status of the collection decides whether
 * Standards and New are allowed. The last tests go through the main window's commands, which open
 * the editor as a modal window, so the code that inspects it must be queued before the command
 * runs.
 */
#include "modal_guard.h"
#include "editor_fixture.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

using platform::Dialogs;

namespace {

// Both texts are compared whole, so a change of wording in the editor has to be made here too.
const QString kNotEdited = "This is one of our DVD Databases and may not be edited.";
const QString kNoStandards =
    "You can not change a Title's Properties in our Upcoming DVD Releases and All DVD Releases Databases.";

// Every test starts with data status 1, which allows both Standards and New, and with the DVD
// defaults set below; tests that need another status set it themselves.
class NewTitleTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        setDataStatus("1");
        // DVD standards: filled texts, one of blanks only, yes/no in several spellings.
        auto& st = m->Standards;
        // The values cover the edge cases: Year is blanks only, Director has blanks around it,
        // Composer is NUL, and the yes/no fields use "Yes", "yes", "YES" and "No". The tests below
        // rely on these exact spellings.
        st.setValue("DVD", "Title", "Std Title");
        st.setValue("DVD", "Genre", "Drama");
        st.setValue("DVD", "Year", "   ");
        st.setValue("DVD", "Director", "  Somebody  ");
        st.setValue("DVD", "Region Code", "2");
        st.setValue("DVD", "Price", "$20.00");
        st.setValue("DVD", "Status", "Owned");
        st.setValue("DVD", "THX Certified", "Yes");
        st.setValue("DVD", "Box Set", "yes");
        st.setValue("DVD", "16:9 Enhanced", "YES");
        st.setValue("DVD", "Closed Captioned", "No");
        st.setNul("DVD", "Composer");
    }

    // Sets a control's text by its name without key events, and so works on a page that is not
    // shown.
    void typeInto(const QString& name, const QString& text) { editor->setControlText(name, text); }
};

} // namespace

TEST_F(NewTitleTest, StandardsFillOnlyEmptyFieldsWithoutOverwrite)
{
    m->Settings.save("StandardsOverwrite", "0");
    // Without overwrite, a default may go only into an empty box. Title and Year are therefore
    // filled before the button is pressed, while Genre and Director are left empty.
    open('D', "New");
    typeInto("txt_Title", "Mine");
    typeInto("txt_Year", "1999");
    typeInto("txt_Notes", "my notes");
    check("chk_ClosedCaptioned")->setChecked(true);
    editor->tlb_Buttons_ButtonClick("Standards");

    EXPECT_EQ(line("txt_Title")->text(), "Mine");
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "Drama");
    EXPECT_EQ(line("txt_Year")->text(), "1999");
    // The blanks around the stored default "  Somebody  " are trimmed.
    EXPECT_EQ(line("txt_Director")->text(), "Somebody");
    EXPECT_EQ(combo("cmb_RegionCode")->currentText(), "2");
    EXPECT_EQ(combo("cmb_Status")->currentText(), "Owned");
    EXPECT_EQ(line("txt_Composer")->text(), "");
    // The savings display follows the price put in.
    EXPECT_EQ(line("txt_Price")->text(), "$20.00");
    EXPECT_TRUE(check("chk_THXCertified")->isChecked());
    // Only the exact spelling "Yes" ticks a box; "yes" here and "YES" below leave theirs alone.
    EXPECT_FALSE(check("chk_BoxSet")->isChecked());
    EXPECT_FALSE(check("chk_169Enhanced")->isChecked());
    EXPECT_TRUE(check("chk_ClosedCaptioned")->isChecked());   // "No" never unticks
    EXPECT_EQ(memo("txt_Notes")->toPlainText(), "my notes");
    EXPECT_EQ(line("txt_URL")->text(), "http://");
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
}

TEST_F(NewTitleTest, StandardsOverwriteFilledFieldsThatHaveADefault)
{
    m->Settings.save("StandardsOverwrite", "1");
    // Year and Composer have values but no usable default, while Cast, the caption, the rating and
    // the picture have no default at all. All of them must survive although overwriting is on.
    addTitle('D', 4, "Existing", {{"Year", "1999"}, {"Composer", "Score"}, {"Genre", "War"}, {"Cast", "Anna"},
                                  {"Picture Caption", "Cap"}, {"StarsMovie", "500"}, {"Picture", "p.jpg"}});
    fillLists();
    open('D', "Edit", 4);
    editor->tlb_Buttons_ButtonClick("Standards");

    EXPECT_EQ(line("txt_Title")->text(), "Std Title");
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "Drama");
    EXPECT_EQ(line("txt_Year")->text(), "1999");       // blanks only: no default
    EXPECT_EQ(line("txt_Composer")->text(), "Score");  // NUL: no default
    EXPECT_EQ(memo("txt_Cast")->toPlainText(), "Anna");
    EXPECT_EQ(line("txt_PictureCaption")->text(), "Cap");
    EXPECT_EQ(editor->pictureName(), "p.jpg");
    // A stored rating counts 125 for each step: 500 is 4 here, and further down 625 is 5 and 250
    // is 2.
    EXPECT_EQ(m->Ratings[0], 4);
    EXPECT_TRUE(editor->cmd_Apply_Click());
    // The defaults reach the record through the Apply above, including a box that was ticked by
    // "Yes".
    EXPECT_EQ(stored('D', 4, "Title"), "Std Title");
    EXPECT_EQ(stored('D', 4, "THX Certified"), "Yes");
}

TEST_F(NewTitleTest, StandardsOfEachMediumGoToItsOwnFields)
{
    // Defaults are kept under the medium's name, "DVD", "Tape" or "LD", so the same field name,
    // such as "Box Set", can differ between media.
    m->Standards.setValue("Tape", "SP / EP", "SP");
    m->Standards.setValue("Tape", "Position", "12");
    m->Standards.setValue("LD", "CLV / CAV", "CLV");
    m->Standards.setValue("LD", "Box Set", "Yes");
    open('T', "New");
    editor->tlb_Buttons_ButtonClick("Standards");
    EXPECT_EQ(combo("cmb_SPEP")->currentText(), "SP");
    EXPECT_EQ(line("txt_Position")->text(), "12");
    EXPECT_EQ(line("txt_Title")->text(), "");   // the DVD standards are not the Tape's
    open('L', "New");
    editor->tlb_Buttons_ButtonClick("Standards");
    EXPECT_EQ(combo("cmb_CLVCAV")->currentText(), "CLV");
    EXPECT_TRUE(check("chk_BoxSet")->isChecked());
}

TEST_F(NewTitleTest, StandardsRefusedUnlessTheStatusIsZeroOrOne)
{
    // The refused values include a text that is no number and an empty one. The editor is opened
    // anew and the shown messages are cleared for each, so that exactly one message belongs to
    // each status.
    for (const char* status : {"2", "3", "4", "5", "x", ""}) {
        setDataStatus(status);
        Dialogs::clearShown();
        open('D', "New");
        editor->tlb_Buttons_ButtonClick("Standards");
        EXPECT_EQ(line("txt_Title")->text(), "") << status;
        EXPECT_FALSE(check("chk_THXCertified")->isChecked());
        ASSERT_EQ(Dialogs::shown().size(), 1u) << status;
        EXPECT_EQ(Dialogs::shown()[0].text, kNoStandards);
        EXPECT_EQ(Dialogs::shown()[0].icon, Dialogs::Icon::Information);
    }
    // Together with the 1 from SetUp, this covers both statuses that allow Standards.
    setDataStatus("0");
    Dialogs::clearShown();
    open('D', "New");
    editor->tlb_Buttons_ButtonClick("Standards");
    EXPECT_EQ(line("txt_Title")->text(), "Std Title");
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
}

TEST_F(NewTitleTest, NewEmptiesTheFieldsAndKeepsRatingsAndPicture)
{
    addTitle('D', 3, "Old One", {{"Genre", "War"}, {"Price", "$20.00"}, {"Price Paid", "$15.00"},
                                 {"Notes", "n"}, {"URL", "http://x.example/"}, {"THX Certified", "Yes"},
                                 {"16:9 Enhanced", "Yes"}, {"StarsMovie", "625"}, {"StarsAudio", "250"},
                                 {"Picture", "old.jpg"}, {"Picture Caption", "Old cap"}, {"Region Code", "1"}});
    // The gap up to 9 makes the new number telling: Apply must give 10, the highest plus one, not
    // 4, the one after the title shown.
    addTitle('D', 9, "Last");
    fillLists();
    open('D', "Edit", 3);
    // 2000 less 1500 is 500, and 100 - Int(75) is 25%.
    EXPECT_EQ(line("txt_Savings")->text(), "$5.00  \u00B7  25%");
    editor->tab_Main->setCurrentIndex(1);
    editor->tlb_Buttons_ButtonClick("New");

    EXPECT_EQ(m->DialogMode, "New");
    // CurrentID still names the old title after New; only DialogMode has changed. Apply has to go
    // by the mode, or it would write over record 3.
    EXPECT_EQ(m->CurrentID, 3);
    EXPECT_EQ(line("txt_Title")->text(), "");
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "");
    EXPECT_EQ(combo("cmb_RegionCode")->currentText(), "");
    EXPECT_EQ(memo("txt_Notes")->toPlainText(), "");
    EXPECT_EQ(line("txt_PictureCaption")->text(), "");
    EXPECT_EQ(line("txt_URL")->text(), "http://");
    EXPECT_EQ(line("txt_Savings")->text(), "");
    EXPECT_FALSE(check("chk_THXCertified")->isChecked());
    EXPECT_FALSE(check("chk_169Enhanced")->isChecked());
    // With the Title emptied, neither OK nor Apply can be used.
    EXPECT_FALSE(editor->cmd_Save->isEnabled());
    EXPECT_FALSE(editor->cmd_Apply->isEnabled());
    EXPECT_EQ(editor->windowTitle(), "DVD Properties");
    // The tab was set to page 1, whose first field this is. Pages 0, 2 and 3 are covered in a
    // later test.
    EXPECT_TRUE(combo("cmb_VideoNorm")->hasFocus());
    // New leaves the picture and the ratings alone, so they pass to the next title stored: record
    // 10 gets "old.jpg", 625 and 250 below.
    EXPECT_EQ(editor->pictureName(), "old.jpg");
    EXPECT_EQ(m->Ratings[0], 5);
    EXPECT_EQ(m->Ratings[2], 2);

    typeInto("txt_Title", "Fresh");
    ASSERT_TRUE(editor->cmd_Apply_Click());
    EXPECT_EQ(m->CurrentID, 10);
    EXPECT_EQ(m->DialogMode, "Edit");
    EXPECT_EQ(stored('D', 10, "Title"), "Fresh");
    EXPECT_EQ(stored('D', 10, "Picture"), "old.jpg");
    EXPECT_EQ(stored('D', 10, "StarsMovie"), "625");
    EXPECT_EQ(stored('D', 10, "StarsAudio"), "250");
    EXPECT_EQ(stored('D', 10, "Genre"), "");
    EXPECT_EQ(stored('D', 10, "URL"), "http://");
    // The title shown before is untouched.
    EXPECT_EQ(stored('D', 3, "Title"), "Old One");
    EXPECT_EQ(stored('D', 3, "Genre"), "War");
    // The list must gain the new row as well, under the medium's letter and the number.
    EXPECT_TRUE(f->lst_DVD->contains("D10"));
}

TEST_F(NewTitleTest, NewMovesTheFocusToThePagesFirstField)
{
    open('T', "New");
    const std::pair<int, QString> pages[] = {{0, "txt_Title"}, {2, "txt_Director"}, {3, "txt_Notes"}};
    for (const auto& [page, name] : pages) {
        editor->tab_Main->setCurrentIndex(page);
        // The focus is first put on another field, so that it is New that has to bring it to the
        // page's first one.
        line("txt_Position")->setFocus();
        editor->tlb_Buttons_ButtonClick("New");
        EXPECT_TRUE(editor->findChild<QWidget*>(name)->hasFocus()) << page;
    }
    // Page 4 has no first field to go to, so New must leave the focus where it is.
    editor->tab_Main->setCurrentIndex(4);
    QWidget* before = QApplication::focusWidget();
    editor->tlb_Buttons_ButtonClick("New");
    EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_F(NewTitleTest, NewRefusedInAReferenceCollection)
{
    addTitle('L', 2, "Ref");
    fillLists();
    setDataStatus("3");
    open('L', "Edit", 2);
    editor->tlb_Buttons_ButtonClick("New");
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{kNotEdited});
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown()[0].icon, Dialogs::Icon::Warning);
    // The refusal comes before anything is emptied: the mode and the boxes stay as they were.
    EXPECT_EQ(m->DialogMode, "Edit");
    EXPECT_EQ(line("txt_Title")->text(), "Ref");

    // A status outside 0..4 takes New.
    setDataStatus("7");
    Dialogs::clearShown();
    editor->tlb_Buttons_ButtonClick("New");
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    EXPECT_EQ(m->DialogMode, "New");
}

TEST_F(NewTitleTest, KeysF2AndF3RunNewAndStandards)
{
    open('D', "New");
    // The handler is called directly, without a key event. Shift does not keep F3 from running
    // Standards.
    editor->Form_KeyUp(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(line("txt_Title")->text(), "Std Title");
    editor->Form_KeyUp(Qt::Key_F2, Qt::NoModifier);
    EXPECT_EQ(line("txt_Title")->text(), "");
}

// ------------------------------------------------------------------ hand-offs

TEST_F(NewTitleTest, LookupAndBarCodeButtonsNeedTheirDialogs)
{
    open('D', "New");
    // The module has no functions for these dialogs yet, so the two buttons are off, while New and
    // Standards need none.
    EXPECT_FALSE(editor->buttonAction(editor->tlb_Buttons, "Download")->isEnabled());
    EXPECT_FALSE(editor->buttonAction(editor->tlb_Buttons, "UPCSearch")->isEnabled());
    EXPECT_TRUE(editor->buttonAction(editor->tlb_Buttons, "New")->isEnabled());
    EXPECT_TRUE(editor->buttonAction(editor->tlb_Buttons, "Standards")->isEnabled());
    // F4 bypasses the disabled button, so the handler itself has to cope with the empty function.
    editor->Form_KeyUp(Qt::Key_F4, Qt::NoModifier);   // nothing to open

    m->OpenUPCSearch = [](QWidget*) {};
    m->OpenLookup = [](QWidget*) {};
    // The editor is opened again after the functions are set, and its buttons must now be on.
    open('D', "New");
    EXPECT_TRUE(editor->buttonAction(editor->tlb_Buttons, "Download")->isEnabled());
    EXPECT_TRUE(editor->buttonAction(editor->tlb_Buttons, "UPCSearch")->isEnabled());
    open('L', "New");
    // The LaserDisc editor has no bar code button at all, hence a null action rather than a
    // disabled one. Code that asks for it must check for null.
    EXPECT_EQ(editor->buttonAction(editor->tlb_Buttons, "UPCSearch"), nullptr);
}

TEST_F(NewTitleTest, LookupHandOffSetsTheSourceAndTakesValuesBack)
{
    // Each call is copied as it happens, because LookupSource changes from one hand-off to the
    // next and could not be read back afterwards.
    struct Call {
        QString source, medium, title;
        sc::TitleEditor* editor;
    };
    std::vector<Call> calls;
    // Stands in for the lookup dialog: it notes what the module and the editor hold at that moment
    // and then writes three values back. It refers to the local list of calls, so it must not run
    // after this test.
    m->OpenLookup = [&](QWidget* w) {
        auto* e = qobject_cast<sc::TitleEditor*>(w);
        calls.push_back({m->LookupSource, m->CurrentMedium, e->controlText("txt_Title"), e});
        // What the dialog writes back by property key.
        e->setPropertyValue("Year", "1984");
        // The key here has neither colon nor blank, unlike the field name "16:9 Enhanced" used for
        // records and standards.
        e->setPropertyValue("169Enhanced", "Yes");
        e->setPropertyValue("Price", "$10");
    };
    m->OpenUPCSearch = [&](QWidget* w) { calls.push_back({"UPC", m->CurrentMedium, QString(), qobject_cast<sc::TitleEditor*>(w)}); };
    open('D', "New");
    // With 500 paid already typed, the "$10" written back must refresh the savings: 1000 less 500
    // is $5.00, and 100 - Int(50) is 50%.
    typeInto("txt_PricePaid", "$5");

    // Four ways in, in this order: the button itself gives IMDb, the second menu entry gives IE,
    // F4 gives IMDb again and the last opens the bar code search. F4 after IE shows that the
    // source is set anew each time and not left from the last choice.
    editor->tlb_Buttons_ButtonClick("Download");
    QMenu* sources = editor->buttonAction(editor->tlb_Buttons, "Download")->menu();
    ASSERT_NE(sources, nullptr);
    ASSERT_EQ(sources->actions().size(), 3);
    sources->actions()[1]->trigger();   // Image Entertainment
    editor->Form_KeyUp(Qt::Key_F4, Qt::NoModifier);
    editor->buttonAction(editor->tlb_Buttons, "UPCSearch")->trigger();

    // This has to stop the test on a wrong count, as the entries are read by index below.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].source, "IMDb");
    EXPECT_EQ(calls[0].medium, "D");
    EXPECT_EQ(calls[0].title, "");
    EXPECT_EQ(calls[1].source, "IE");
    EXPECT_EQ(calls[2].source, "IMDb");
    EXPECT_EQ(calls[3].source, "UPC");
    for (const Call& c : calls)
        EXPECT_EQ(c.editor, editor.get());
    EXPECT_EQ(line("txt_Year")->text(), "1984");
    EXPECT_TRUE(check("chk_169Enhanced")->isChecked());
    EXPECT_EQ(line("txt_Savings")->text(), "$5.00  \u00B7  50%");
    EXPECT_EQ(m->LookupSource, "IMDb");
    // Nothing is stored by the hand-off itself.
    EXPECT_EQ(m->DVDRecordset->recordCount(), 0);

    // The LaserDisc editor offers IMDb only.
    open('L', "New");
    QMenu* ldSources = editor->buttonAction(editor->tlb_Buttons, "Download")->menu();
    ASSERT_EQ(ldSources->actions().size(), 1);
    EXPECT_EQ(ldSources->actions()[0]->text(), "Internet Movie Database");
    calls.clear();
    // Neither name is offered on a LaserDisc. Calling the handlers with them anyway must reach no
    // dialog, although both functions are set.
    editor->tlb_Buttons_ButtonMenuClick("DVDE");
    EXPECT_TRUE(calls.empty());
    editor->tlb_Buttons_ButtonClick("UPCSearch");
    EXPECT_TRUE(calls.empty());
}

// ------------------------------------------------------------------ main window commands

TEST_F(NewTitleTest, NewCommandsOpenTheEditorOrRefuse)
{
    sc::InstallEditorCommands(*m, *f);
    QString seenMode, seenCaption;
    bool opened = false;
    // Queues a look at the editor for when events next run. The command blocks while the modal
    // editor is open, so only a timer started beforehand can read its state and close it with
    // reject(). The letter is copied because the timer fires after this lambda has returned; the
    // rest are locals of the test, taken by reference.
    auto inspect = [&](QChar letter) {
        QTimer::singleShot(0, [&, letter] {
            if (sc::TitleEditor* e = sc::TitleEditor::openEditor(letter)) {
                opened = true;
                seenMode = m->DialogMode;
                seenCaption = e->windowTitle();
                e->reject();
            }
        });
    };
    modal_guard::ExpectModal editors("sc::TitleEditor");
    inspect('L');
    EXPECT_TRUE(f->runCommand("NewLD"));
    // Guards the two checks below: without an editor the strings would simply be empty.
    EXPECT_TRUE(opened);
    EXPECT_EQ(seenMode, "New");
    EXPECT_EQ(seenCaption, "LaserDisc Properties");

    setDataStatus("4");
    opened = false;
    inspect('T');
    f->runCommand("NewTape");
    // No editor opens this time, so no modal loop runs the queued timer. It has to fire here, find
    // no editor and leave opened false, and not go off later when the locals it refers to are
    // gone.
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    // The main window's command has its own wording, so kNotEdited does not fit here.
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"This is one of our DVD Databases and may not be edit."});
}

TEST_F(NewTitleTest, EditCommandOpensTheSelectedTitle)
{
    sc::InstallEditorCommands(*m, *f);
    addTitle('T', 1, "Tape One");
    addTitle('D', 5, "Disc Five", {{"Price", "$8"}, {"Price Paid", "$6"}});
    fillLists();
    // This page lists the media together. The row key "D5" carries the medium's letter, so Edit
    // must open the DVD editor on record 5 even though a tape is in the list as well.
    f->tab_Main->setCurrentIndex(form_Main::PageAll);
    f->lst_All->setRowSelected(f->lst_All->row("D5"), true);
    QString title, savings;
    modal_guard::ExpectModal editors("form_FormatDVD");
    // Queued before the command for the same reason as above. If no DVD editor opens, both strings
    // stay empty and the checks fail.
    QTimer::singleShot(0, [&] {
        if (sc::TitleEditor* e = sc::TitleEditor::openEditor('D')) {
            title = e->controlText("txt_Title");
            savings = e->txt_Savings->text();
            e->reject();
        }
    });
    f->runCommand("Edit");
    EXPECT_EQ(title, "Disc Five");
    // 800 less 600 is $2.00, and 100 - Int(75) is 25%, so the prices were loaded and the savings
    // worked out on opening.
    EXPECT_EQ(savings, "$2.00  \u00B7  25%");
}
