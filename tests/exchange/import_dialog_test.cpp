// The text import dialog as a person uses it: file, medium, preview and
// assignments by clicks and keys; OK builds the new collection and the main
// window opens it.
#include "dialog_fixture.h"

#include "formats/ImportText.h"
#include "exchange/form_Import.h"
#include "core/AtomicFile.h"
#include "core/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

using platform::Dialogs;
namespace ex = sc::exchange;

class ImportDialogTest : public ExchangeWindowTest {
protected:
    // The sample holds the cases a reader has to tell apart: a heading line, quoted values, an
    // empty line, a separator inside quotation marks, a line without a title and a line shorter
    // than the first. Four titles come of it, since the heading line counts as a title while the
    // empty line and the one without a title are skipped.
    void SetUp() override
    {
        ExchangeWindowTest::SetUp();
        text = root() + "/films.txt";
        writeAll(text, "Title;Year;Genre\r\n"
                       "\"Alien\";\"1979\";\"Science Fiction\"\r\n"
                       "\r\n"
                       "Heat;1995;\"Crime; Drama\"\r\n"
                       ";2000;no title\r\n"
                       "Back\\slash@~;2002\r\n");
    }

    // The dialog is shown without a modal loop and belongs to the caller, so a test can still
    // question it after OK has closed it.
    std::unique_ptr<form_Import> open()
    {
        auto d = std::make_unique<form_Import>(*m, *f);
        d->show();
        QApplication::setActiveWindow(d.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    static void press(QToolBar* bar, const QString& key) { input::click(bar, bar->findChild<QAction*>(key)); }

    void chooseFile(form_Import& d, const QString& file)
    {
        // The answer of the file dialog is laid ready first, because Browse asks for it during the
        // click.
        Dialogs::setNextFileNames({file});
        press(d.tlb_Browse, "Browse");
        ASSERT_EQ(d.txt_ImportFile->text(), file);
    }
    // Picks a property in the drop-down by typing its name, as a person does.
    static void pickProperty(form_Import& d, const QString& property)
    {
        d.cmb_Property->setFocus();
        // Letters typed in one go search together; a pause starts afresh.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        // The drop-down is searched by its typed beginning; the check below catches a name that
        // stopped at another entry.
        QTest::keyClicks(d.cmb_Property, property);
        ASSERT_EQ(d.cmb_Property->currentText(), property);
    }
    // Chooses the file, views it and assigns Title, Year and Genre by the
    // three ways there are: a click on the button, Enter, a double click.
    void prepare(form_Import& d)
    {
        chooseFile(d, text);
        input::click(d.cmd_ViewProperties);
        ASSERT_EQ(d.lst_Import->topLevelItemCount(), 3);
        // The values of the first line are property names here. Clicking a row preselects the
        // property of that name, so the three assignments need no choice in the drop-down.
        clickRow(d.lst_Import, 0);
        input::click(d.cmd_Assign);
        clickRow(d.lst_Import, 1);
        // Enter works from the preview because Assign is the default button while the preview has
        // the focus.
        input::key(d.lst_Import, Qt::Key_Return);
        clickRow(d.lst_Import, 2);
        doubleClickRow(d.lst_Import, 2);
        ASSERT_EQ(d.assignedProperties(), QStringList({"Title", "Year", "Genre"}));
    }
    // View Properties again (which empties the assignments) and Title on the first value.
    void viewAndAssignTitle(form_Import& d)
    {
        // Also needed after a refused or cancelled OK, which leaves the button off until the
        // properties are viewed again.
        input::click(d.cmd_ViewProperties);
        clickRow(d.lst_Import, 0);
        input::click(d.cmd_Assign);
        ASSERT_EQ(d.assignedProperties().value(0), "Title");
    }
    // The first column of each row in the order shown, so comparisons check the order of the
    // titles too.
    QStringList titles(const ListView* l) const
    {
        QStringList out;
        for (qsizetype i = 0; i < l->count(); ++i)
            out << l->text(i, 0);
        return out;
    }

    // Full path of the sample file. Tests may rewrite the file, and the dialog reads it again at
    // the next View Properties.
    QString text;
};

TEST_F(ImportDialogTest, OpensFromTheMenuWithTapesAndNothingToDoYet)
{
    EXPECT_TRUE(f->mnu_DatabaseImport->isEnabled());
    bool seen = false;
    input::whenModal<form_Import>([&](form_Import* d) {
        seen = true;
        EXPECT_EQ(d->windowTitle(), "Import Database");
        EXPECT_TRUE(d->formatButton("Tapes")->isChecked());
        EXPECT_FALSE(d->formatButton("DVDs")->isChecked());
        // The key of this button is "LDs" here, while the export dialog calls its own
        // "LaserDiscs".
        EXPECT_EQ(d->formatButton("LDs")->toolTip(), "LaserDiscs");
        EXPECT_EQ(d->medium(), QChar('T'));
        EXPECT_EQ(d->txt_Separator->text(), ";");
        EXPECT_EQ(d->txt_Separator->maxLength(), 1);
        EXPECT_TRUE(d->chk_QuotationMarks->isChecked());
        EXPECT_FALSE(d->cmd_ViewProperties->isEnabled());
        EXPECT_FALSE(d->cmd_OK->isEnabled());
        EXPECT_FALSE(d->cmd_Assign->isEnabled());
        EXPECT_FALSE(d->cmb_Property->isEnabled());
        // The sorted choices: "(not assigned)" first and selected, then the Tape properties.
        const QStringList choices = d->propertyChoices();
        // "(not assigned)" is one of the 49, which leaves 48 properties for tapes.
        EXPECT_EQ(choices.size(), 49);
        EXPECT_EQ(choices.value(0), "(not assigned)");
        EXPECT_EQ(choices.value(1), "Alternative Titles");
        EXPECT_EQ(d->cmb_Property->currentText(), "(not assigned)");
        EXPECT_TRUE(choices.contains("SP / EP"));
        // The ID cannot be assigned, since the import numbers the titles itself.
        EXPECT_FALSE(choices.contains("ID"));
        // Closes the modal dialog from inside the handler; until then the menu call below does not
        // return.
        input::key(d->txt_Separator, Qt::Key_Escape);
    });
    chooseDatabaseItem("mnu_DatabaseImport");
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(m->CurrentDatabasePath, home);
}

TEST_F(ImportDialogTest, ThePreviewShowsTheFirstLineAndClickingARowPreselectsItsProperty)
{
    auto d = open();
    press(d->tlb_Browse, "Browse");   // cancelled: nothing changes
    // Stops the test here if nothing was recorded, because back() on an empty list is undefined.
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().title, "Choose a Text File");
    EXPECT_EQ(Dialogs::shown().back().text, "Text Files|*.txt|All Files|*.*");
    EXPECT_TRUE(d->txt_ImportFile->text().isEmpty());
    chooseFile(*d, text);
    EXPECT_TRUE(d->cmd_ViewProperties->isEnabled());
    EXPECT_TRUE(d->cmd_ViewProperties->isDefault());

    input::click(d->cmd_ViewProperties);
    ASSERT_EQ(d->lst_Import->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d->lst_Import->topLevelItem(i)->text(0), QStringList({"Title", "Year", "Genre"})[i]);
        // Viewing assigns nothing, even where a value equals a property name. Only a click on the
        // row preselects the match, and Assign then stores it.
        EXPECT_EQ(d->lst_Import->topLevelItem(i)->text(1), "(not assigned)");
    }
    EXPECT_TRUE(d->cmd_OK->isEnabled());
    EXPECT_TRUE(d->lst_Import->hasFocus());
    EXPECT_TRUE(d->cmd_Assign->isDefault());   // Enter assigns while the preview has the focus

    clickRow(d->lst_Import, 1);
    EXPECT_EQ(d->cmb_Property->currentText(), "Year");
    // Choosing another property and assigning it; a value that names no
    // property keeps the choice.
    pickProperty(*d, "Released");
    EXPECT_TRUE(d->cmd_Assign->isDefault());
    input::click(d->cmd_Assign);
    // Row 1 is still selected, so Released goes there although the value reads "Year": the
    // preselection is a proposal and not a rule.
    EXPECT_EQ(d->assignedProperties(), QStringList({"(not assigned)", "Released", "(not assigned)"}));
    EXPECT_FALSE(d->cmd_Assign->isDefault());

    // Quotation marks off: they stay in the values.
    writeAll(text, "\"A;B\";\"1999\"\r\n");
    input::click(d->chk_QuotationMarks);
    // The file was rewritten after it was chosen, so the new content appears only because View
    // Properties reads it again.
    input::click(d->cmd_ViewProperties);
    // Without the quote option both semicolons separate, which gives the three values "A and B"
    // and "1999" with their marks left in.
    EXPECT_EQ(d->lst_Import->topLevelItemCount(), 3);
    EXPECT_EQ(d->lst_Import->topLevelItem(0)->text(0), "\"A");
    input::click(d->chk_QuotationMarks);
    input::click(d->cmd_ViewProperties);
    // With the option on, the semicolon between the marks belongs to the value, so A;B and 1999
    // remain.
    ASSERT_EQ(d->lst_Import->topLevelItemCount(), 2);
    EXPECT_EQ(d->lst_Import->topLevelItem(0)->text(0), "A;B");
    // Another separator.
    d->txt_Separator->setFocus();
    d->txt_Separator->selectAll();
    // The box takes one character, so the comma replaces the selected semicolon and the x is
    // dropped.
    QTest::keyClicks(d->txt_Separator, ",x");
    EXPECT_EQ(d->txt_Separator->text(), ",");
    input::click(d->cmd_ViewProperties);
    // The line has no comma, so it is one single value.
    EXPECT_EQ(d->lst_Import->topLevelItemCount(), 1);
}

TEST_F(ImportDialogTest, ThePreviewShowsTheValuesTheImportStores)
{
    // A first title that starts with a quoted name, a note with doubled
    // marks and a line break, as a spreadsheet program writes it.
    writeAll(text, "\"Weird Al\" Yankovic Live;1999;\"He said \"\"Stop\"\"\r\nThen he left\"\r\n"
                   "Heat;1995;\r\n"
                   "\"Heroes\";1977;\"\"\"\"\r\n");
    auto d = open();
    chooseFile(*d, text);
    input::click(d->cmd_ViewProperties);
    // In the title, text follows the closing mark, so the marks count as part of the value. The
    // note is enclosed as a whole: its outer marks go, each doubled mark becomes one, and the line
    // break inside does not end the line.
    const QStringList first{"\"Weird Al\" Yankovic Live", "1999", "He said \"Stop\"\r\nThen he left"};
    QStringList preview;
    for (int i = 0; i < d->lst_Import->topLevelItemCount(); ++i)
        preview << d->lst_Import->topLevelItem(i)->text(0);
    EXPECT_EQ(preview, first);
    ASSERT_EQ(preview.size(), 3);
    const QStringList properties{"Title", "Year", "Notes"};
    for (int i = 0; i < 3; ++i) {
        clickRow(d->lst_Import, i);
        // These values name no property, so a click on the row preselects nothing useful and each
        // property is picked by hand.
        pickProperty(*d, properties[i]);
        input::click(d->cmd_Assign);
    }
    ASSERT_EQ(d->assignedProperties(), properties);
    Dialogs::setNextFileNames({root() + "/Quoted.twdb"});
    input::click(d->cmd_OK);
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    ASSERT_EQ(m->CurrentDatabasePath, root() + "/Quoted.twdb");
    // Three titles from four lines of text, because the note of the first one runs over two lines.
    EXPECT_EQ(f->lst_Tape->count(), 3);
    m->TapeRecordset->moveFirst();
    // Heroes is wholly enclosed and loses its marks, unlike the first title, which keeps them.
    EXPECT_EQ(m->TapeRecordset->fieldValues("Title"), QStringList({first[0], "Heat", "Heroes"}));
    EXPECT_EQ(m->TapeRecordset->fieldValues("Year"), QStringList({first[1], "1995", "1977"}));
    // The value after the last semicolon of Heat is empty. Four marks in a row are an enclosing
    // pair around one doubled mark, so a single mark is stored.
    EXPECT_EQ(m->TapeRecordset->fieldValues("Notes"), QStringList({first[2], "", "\""}));
}

TEST_F(ImportDialogTest, OKBuildsTheNewCollectionAndTheMainWindowShowsIt)
{
    // Goes into the collection that is open before the import, and must turn up there at the end
    // but not in the new one.
    add("DVD", 9, {{"Title", "Left behind"}});
    // Another page in front and a search result in the list, so that the change to All Formats and
    // the emptied search list below can be seen.
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    ListRow found;
    found.key = "D1";
    found.texts = QStringList{"a search result"};
    f->lst_Search->addRow(found);
    auto d = open();
    press(d->tlb_Formats, "DVDs");
    prepare(*d);

    const QString target = root() + "/made/My Films";
    // The folder is made beforehand; the file name has no extension, which the dialog adds.
    QDir().mkpath(root() + "/made");
    Dialogs::setNextFileNames({target});
    input::click(d->cmd_OK);
    EXPECT_FALSE(d->isVisible());
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().kind, "save");
    EXPECT_EQ(Dialogs::shown().back().title, "Create a New Database");
    EXPECT_EQ(Dialogs::shown().back().text, "Scenecase Database|*.twdb");
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());

    // The new collection is the open one, shown on All Formats.
    EXPECT_EQ(m->CurrentDatabasePath, target + ".twdb");
    EXPECT_EQ(f->currentPage(), form_Main::PageAll);
    // The heading line is imported like any other and gives the title "Title". The empty line and
    // ";2000;no title" are missing.
    EXPECT_EQ(titles(f->lst_DVD), QStringList({"Title", "Alien", "Heat", "Back\\slash@~"}));
    EXPECT_EQ(f->lst_All->count(), 4);
    EXPECT_EQ(f->lst_Tape->count(), 0);
    EXPECT_EQ(f->lst_Search->count(), 0);
    EXPECT_FALSE(f->prg_Main->isVisible());
    m->DVDRecordset->moveFirst();
    // Numbers run on without gaps, so the skipped lines use up none.
    EXPECT_EQ(m->DVDRecordset->fieldValues("ID"), QStringList({"1", "2", "3", "4"}));
    // The last line ends after the year, and its missing third value is stored as an empty genre.
    EXPECT_EQ(m->DVDRecordset->fieldValues("Genre"), QStringList({"Genre", "Science Fiction", "Crime; Drama", ""}));
    m->DataRecordset->moveFirst();
    EXPECT_EQ(m->DataRecordset->field("Status"), "1");
    // The collection that was open is unchanged.
    auto old = dao::Database::open(home, sc::schema::collectionConnect(m->Settings));
    EXPECT_EQ(old->openRecordset("DVD")->fieldValues("Title"), QStringList({"Amélie", "Left behind"}));
}

TEST_F(ImportDialogTest, TheNameGetsTheCollectionExtensionUnlessItHasItInAnyCase)
{
    // The extension is compared without regard to case and kept as typed. A different extension is
    // not replaced: Films.txt becomes Films.txt.twdb.
    const struct {
        const char* chosen;
        const char* made;
    } cases[] = {{"My Films", "My Films.twdb"}, {"My Films.TWDB", "My Films.TWDB"}, {"Films.txt", "Films.txt.twdb"}};
    // Each pass starts with the collection made by the pass before as the open one, which is why
    // the chosen names have to differ.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        auto d = open();
        prepare(*d);
        Dialogs::setNextFileNames({root() + "/" + c.chosen});
        input::click(d->cmd_OK);
        EXPECT_EQ(m->CurrentDatabasePath, root() + "/" + c.made);
        EXPECT_EQ(titles(f->lst_Tape), QStringList({"Title", "Alien", "Heat", "Back\\slash@~"}));
    }
}

TEST_F(ImportDialogTest, OKRefusesWithoutATitleAndCancelOrNoKeepsEverything)
{
    auto d = open();
    chooseFile(*d, text);
    input::click(d->cmd_ViewProperties);
    // No Title: the message, OK off until View Properties.
    input::click(d->cmd_OK);
    // The text is checked as the only one shown, so no save dialog question or error may have come
    // with it.
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"You have to identify one of the Property Values as the Title "
                                                 "Property, otherwise the new Database can't be created."});
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().icon, Dialogs::Icon::Information);
    EXPECT_FALSE(d->cmd_OK->isEnabled());
    EXPECT_TRUE(d->isVisible());

    // Switching the medium empties the preview: OK refuses again.
    prepare(*d);
    // The assignments go with the preview, since the properties of another medium are different.
    // OK stays on and meets the missing Title when pressed.
    press(d->tlb_Formats, "LDs");
    EXPECT_EQ(d->medium(), QChar('L'));
    EXPECT_EQ(d->lst_Import->topLevelItemCount(), 0);
    EXPECT_TRUE(d->propertyChoices().contains("CLV / CAV"));
    EXPECT_TRUE(d->cmd_OK->isEnabled());
    Dialogs::clearShown();
    input::click(d->cmd_OK);
    // Exactly one dialog, a message: the title is checked before a file name is asked for.
    EXPECT_EQ(Dialogs::shown().size(), 1u);
    EXPECT_EQ(Dialogs::shown()[0].kind, "message");

    // Cancel in the save dialog: nothing happens, OK stays off.
    prepare(*d);
    Dialogs::clearShown();
    // No file name was laid ready, so the save dialog acts as cancelled.
    input::click(d->cmd_OK);
    EXPECT_EQ(Dialogs::shown().back().kind, "save");
    EXPECT_FALSE(d->cmd_OK->isEnabled());
    EXPECT_TRUE(d->isVisible());

    // An existing file is replaced only after Yes; the open collection never.
    const QString existing = root() + "/Existing.twdb";
    writeAll(existing, "keep me");
    // The cancelled OK switched itself off, so the properties are viewed and Title is assigned
    // again before each further attempt.
    viewAndAssignTitle(*d);
    Dialogs::clearShown();
    Dialogs::setNextFileNames({existing});
    Dialogs::setNextAnswer(Dialogs::Answer::No);
    input::click(d->cmd_OK);
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{"The File '" + existing + "' already exists.\n\nDo you want to replace it?"});
    EXPECT_EQ(readAll(existing), "keep me");
    viewAndAssignTitle(*d);
    Dialogs::clearShown();
    // The open collection exists as a file as well, yet the refusal below is the only text: it
    // comes without the question about replacing.
    Dialogs::setNextFileNames({home});
    input::click(d->cmd_OK);
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"This is the Database that is open. please choose another name."});
    EXPECT_EQ(m->CurrentDatabasePath, home);
    EXPECT_EQ(f->lst_All->count(), 4);
    EXPECT_TRUE(d->isVisible());

    viewAndAssignTitle(*d);
    Dialogs::clearShown();
    Dialogs::setNextFileNames({existing});
    // The old content was "keep me" and no database, so the collection can open only if the file
    // was replaced as a whole.
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    input::click(d->cmd_OK);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(m->CurrentDatabasePath, existing);
    // The medium has been LaserDiscs since the button was pressed above, so the titles arrive in
    // that list.
    EXPECT_EQ(titles(f->lst_LD), QStringList({"Title", "Alien", "Heat", "Back\\slash@~"}));
}

TEST_F(ImportDialogTest, AFailedImportKeepsTheOpenCollectionAndTheDialog)
{
    auto d = open();
    prepare(*d);
    const QString target = root() + "/New.twdb";
    Dialogs::setNextFileNames({target});
    platform::setAtomicWriteHook([](const QString&) { return false; });
    input::click(d->cmd_OK);
    // Taken off before the checks, because the hook would make the later imports in this test fail
    // for the wrong reason.
    platform::setAtomicWriteHook({});
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"An error occurred in form_Import.cmd_OK_Click:\nThe Database '" +
                                                 target + "' could not be created.\nNo space left on device"});
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->prg_Import->isVisible());
    EXPECT_FALSE(QFile::exists(target));
    // Lists hidden files as well: a half-made database or temporary file beside the target would
    // appear next to films.txt.
    EXPECT_EQ(QDir(root()).entryList(QDir::Files | QDir::Hidden), QStringList{"films.txt"});
    EXPECT_EQ(m->CurrentDatabasePath, home);
    // The collection in use must not be closed before the new one is complete; here it is still
    // open with its four titles.
    EXPECT_TRUE(m->CollectionDatabase->isOpen());
    EXPECT_EQ(f->lst_All->count(), 4);

    // A quotation that the end of the file finds open: refused, with the
    // line where it began.
    writeAll(text, "Title;Year\r\n\"Alien;1979\r\nHeat;1995\r\n");
    // The preview needs only the first line, which is sound, so viewing succeeds and the open
    // quotation is found by the import.
    viewAndAssignTitle(*d);
    Dialogs::setNextFileNames({target});
    input::click(d->cmd_OK);
    EXPECT_EQ(Dialogs::shownTexts().last(),
              "An error occurred in form_Import.cmd_OK_Click:\nThe Text File '" + text +
                  "' could not be read.\nThe quotation mark in line 2 opens a value that is never closed.");
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(m->CurrentDatabasePath, home);

    // A text file that went away meanwhile.
    QFile::remove(text);
    // The file is read at each view, so its absence is reported here already, without pressing OK.
    input::click(d->cmd_ViewProperties);
    ASSERT_FALSE(Dialogs::shownTexts().empty());
    EXPECT_TRUE(Dialogs::shownTexts().last().contains("The Text File '" + text + "' could not be read."));
}

TEST_F(ImportDialogTest, PicturesNamedByTheLinesLandInThePictureFolder)
{
    QDir().mkpath(root() + "/covers");
    QImage image(4, 4, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before saving.
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(root() + "/covers/alien.png"));
    // The picture paths are relative to the folder of the text file. covers/heat.png is not
    // created, to see what a missing picture does.
    writeAll(text, "Alien;covers/alien.png\r\nHeat;covers/heat.png\r\n");
    // The test does not create this folder; the copied picture is expected in it all the same.
    const QString pictures = root() + "/pictures";
    m->Settings.save("PictureFolder", pictures);
    auto d = open();
    chooseFile(*d, text);
    input::click(d->cmd_ViewProperties);
    clickRow(d->lst_Import, 0);
    pickProperty(*d, "Title");
    input::click(d->cmd_Assign);
    clickRow(d->lst_Import, 1);
    pickProperty(*d, "Picture");
    // Enter in the drop-down presses Assign, which is still the default button after a property
    // has been picked.
    input::key(d->cmb_Property, Qt::Key_Return);
    Dialogs::setNextFileNames({root() + "/Covers.twdb"});
    input::click(d->cmd_OK);
    EXPECT_EQ(m->CurrentDatabasePath, root() + "/Covers.twdb");
    // The field keeps the bare file name without the covers folder. The missing picture leaves its
    // field empty, and the title is imported nevertheless.
    EXPECT_EQ(m->TapeRecordset->fieldValues("Picture"), QStringList({"alien.png", ""}));
    // Compared byte by byte: the picture is copied as a file and not encoded anew.
    EXPECT_EQ(readAll(pictures + "/alien.png"), readAll(root() + "/covers/alien.png"));
}

TEST_F(ImportDialogTest, EveryControlIsShownWhole)
{
    auto d = open();
    chooseFile(*d, text);
    // The preview is filled first, so the buttons are measured in the state in which a person
    // works with them.
    input::click(d->cmd_ViewProperties);
    expectNothingCutOff(d.get());
    // Hidden outside an import, the bar is shown by hand to check that it fits and pushes nothing
    // out of the window.
    d->prg_Import->show();
    expectNothingCutOff(d.get());
}
