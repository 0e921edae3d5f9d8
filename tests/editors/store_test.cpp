/*
 * Runs the title editors for tape, LaserDisc and DVD against a collection and checks what reaches
 * the controls, the lists and the stored record. A typical test puts titles in with addTitle,
 * fills the lists, opens an editor in mode "Edit" or "New", changes controls, then applies and
 * reads the record back. Editor, main window and tests share the state in m: CurrentID,
 * CurrentMedium, DialogMode and Ratings, which opening, applying and closing change. The
 * parameterized tests walk one table of controls for each medium, so a field wired to the wrong
 * control shows up as a wrong text.
 */
#include "editor_fixture.h"
#include "input.h"

#include <QTest>

#include "editors/form_FormatDVD.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QApplication>

using platform::Dialogs;

namespace {

// One row ties a field name of the schema to the object name of its widget, which findChild looks
// up, and to the media whose editor has that widget.
struct Shown {
    QString field;
    QString control;
    // A set of medium letters, tested with contains: "LD" puts Chapters on the LaserDisc and DVD
    // editors, and the tape editor must not have the control at all.
    QString media;
};

// Where every title field shows in the editors.
const QList<Shown> kControls = {
    {"Title", "txt_Title", "TLD"},
    {"Number", "txt_Number", "TLD"},
    {"Genre", "cmb_Genre", "TLD"},
    {"Country", "cmb_Country", "TLD"},
    {"Year", "txt_Year", "TLD"},
    {"Runtime", "txt_Runtime", "TLD"},
    {"Rating", "txt_Rating", "TLD"},
    {"Released", "txt_Released", "TLD"},
    {"Date", "txt_Date", "TLD"},
    {"Language", "txt_Language", "TLD"},
    {"Subtitles", "txt_Subtitles", "TLD"},
    {"Aspect Ratio", "cmb_AspectRatio", "TLD"},
    {"Sound Mix", "cmb_SoundMix", "TLD"},
    {"Color", "cmb_Color", "TLD"},
    {"Extras", "txt_Extras", "TLD"},
    {"Video Norm", "cmb_VideoNorm", "TLD"},
    {"Region Code", "cmb_RegionCode", "D"},
    {"Discs", "txt_Discs", "D"},
    {"Chapters", "txt_Chapters", "LD"},
    {"Bitrate", "txt_Bitrate", "D"},
    {"Format", "cmb_Format", "D"},
    {"Packaging", "cmb_Packaging", "D"},
    {"CLV / CAV", "cmb_CLVCAV", "L"},
    {"Sides", "txt_Sides", "L"},
    {"System", "cmb_System", "T"},
    {"SP / EP", "cmb_SPEP", "T"},
    {"Source", "cmb_Source", "T"},
    {"Length", "txt_Length", "T"},
    {"Position", "txt_Position", "T"},
    {"Channel", "txt_Channel", "T"},
    {"Status", "cmb_Status", "TLD"},
    {"Studio", "cmb_Studio", "TLD"},
    {"Retailer", "cmb_Retailer", "TLD"},
    {"Price", "txt_Price", "TLD"},
    {"Price Paid", "txt_PricePaid", "TLD"},
    {"THX Certified", "chk_THXCertified", "TLD"},
    {"Closed Captioned", "chk_ClosedCaptioned", "TLD"},
    {"Box Set", "chk_BoxSet", "TLD"},
    {"Interactive Menus", "chk_InteractiveMenus", "D"},
    {"16:9 Enhanced", "chk_169Enhanced", "D"},
    {"Alternative Titles", "txt_AlternativeTitles", "TLD"},
    {"Director", "txt_Director", "TLD"},
    {"Producer", "txt_Producer", "TLD"},
    {"Writer", "txt_Writer", "TLD"},
    {"Cinematographer", "txt_Cinematographer", "TLD"},
    {"Editor", "txt_Editor", "TLD"},
    {"Composer", "txt_Composer", "TLD"},
    {"Cast", "txt_Cast", "TLD"},
    {"Notes", "txt_Notes", "TLD"},
    {"URL", "txt_URL", "TLD"},
    {"Picture Caption", "txt_PictureCaption", "TLD"},
};

// The table pointer is dereferenced unchecked, so the letter must be one that titleTable knows;
// the tests pass 'T', 'L' and 'D'.
const sc::schema::Table& schemaOf(QChar medium)
{
    return *sc::schema::titleTable(medium);
}

// A full title: every field a text of its own; long texts beyond the typing
// limits, stored line breaks of both kinds.
QMap<QString, QString> fullTitle(QChar medium)
{
    // The field name is part of the text, so Genre holds "v-Genre" and Country "v-Country"; two
    // swapped controls cannot pass as equal. ID stays out because addTitle takes the key as an
    // argument of its own.
    QMap<QString, QString> v;
    for (const auto& f : schemaOf(medium).fields)
        if (f.name != "ID")
            v[f.name] = "v-" + f.name;
    // A line edit cuts text set beyond its maximum length. If loading went through that limit, 150
    // characters would come back as 100 and the comparisons of control and record would both fail.
    v["Title"] = QString(150, 'T');            // typing limit 100
    v["Price"] = QString(45, '9');             // typing limit 30
    v["Notes"] = "first\r\nsecond\r\n\r\nfourth";
    // A text box hands back each of these breaks as a plain "\n", so the original mix can only
    // survive an Apply if an unchanged memo is not rewritten from its box.
    v["Cast"] = "Anna\nBen\r\nCarl\rDora";   // mixed, as other programs wrote it
    // The no-break space is a second trap of the same kind: toPlainText returns it as an ordinary
    // space.
    v["Extras"] = "Trailer\u00A0Gallery";
    // Check boxes need real "Yes" or "No" values here. A text such as "v-Box Set" would load as
    // unchecked and be stored as "No", which breaks the exact comparison.
    v["THX Certified"] = "Yes";
    v["Closed Captioned"] = "No";
    v["Box Set"] = "Yes";
    if (medium == 'D') {
        v["Interactive Menus"] = "No";
        v["16:9 Enhanced"] = "Yes";
    }
    // Ratings are stored in steps of 125, so 625, 125, 1000 and 0 load as 5, 1, 8 and 0. Multiples
    // of 125 are needed for the record to come back unchanged.
    v["StarsMovie"] = "625";
    v["StarsVideo"] = "125";
    v["StarsAudio"] = "1000";
    v["StarsExtras"] = "0";
    v["Picture"] = "cover.jpg";
    // Customer and RentDate have no row in kControls; they are here to prove that an Apply leaves
    // fields without a control alone.
    v["Customer"] = "Bob";
    v["RentDate"] = "01.02.2003";
    return v;
}

// The parameter is the medium letter, and each TEST_P body turns it into the QChar that the
// fixture helpers take.
class StoreTest : public EditorTest, public ::testing::WithParamInterface<char> {};

} // namespace

TEST_P(StoreTest, LoadsEveryFieldAndAnUnchangedApplyStoresItBackExactly)
{
    const QChar medium = QLatin1Char(GetParam());
    const auto values = fullTitle(medium);
    addTitle(medium, 7, values["Title"], values);
    fillLists();

    open(medium, "Edit", 7);
    for (const Shown& s : kControls) {
        QWidget* w = editor->findChild<QWidget*>(s.control);
        // A control that belongs to other media must be missing altogether, not just hidden or
        // disabled.
        if (!s.media.contains(medium)) {
            EXPECT_EQ(w, nullptr) << s.control.toStdString();
            continue;
        }
        ASSERT_NE(w, nullptr) << s.control.toStdString();
        // Memo boxes match none of these casts, so their text is not compared here: the box shows
        // "\n" where the field may hold "\r\n". The record comparison after the Apply covers them.
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            EXPECT_EQ(c->isChecked(), values[s.field] == "Yes") << s.control.toStdString();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            EXPECT_EQ(c->currentText(), values[s.field]) << s.control.toStdString();
        } else if (auto* c = qobject_cast<QLineEdit*>(w)) {
            EXPECT_EQ(c->text(), values[s.field]) << s.control.toStdString();
        }
    }
    EXPECT_EQ(m->Ratings, (std::array<int, 4>{5, 1, 8, 0}));
    EXPECT_EQ(editor->pictureName(), "cover.jpg");

    // Nothing was edited, so this Apply must succeed and still write nothing different.
    ASSERT_TRUE(editor->cmd_Apply_Click());
    // By position: the record is what it was, field for field.
    auto rs = db->openRecordset(schemaOf(medium).name);
    ASSERT_TRUE(rs->findKey(7));
    // Position 0 is skipped because it is the ID, already matched by findKey. Going through the
    // schema instead of kControls also covers the fields that no control shows.
    for (int i = 1; i < schemaOf(medium).fieldCount(); ++i) {
        const QString name = schemaOf(medium).fields[size_t(i)].name;
        EXPECT_EQ(rs->field(i), values[name]) << name.toStdString();
    }
}

TEST_P(StoreTest, StoresEveryControlIntoItsOwnField)
{
    const QChar medium = QLatin1Char(GetParam());
    const auto values = fullTitle(medium);
    addTitle(medium, 3, "Before", values);
    open(medium, "Edit", 3);

    // Starting from the loaded values means that a field no control touches is expected to stay as
    // it was.
    QMap<QString, QString> expected = values;
    // The counter gives "n1", "n2" and so on: different for each control and different from the
    // loaded "v-" texts, so a control that is not stored and one stored in the wrong field both
    // fail.
    int n = 0;
    for (const Shown& s : kControls) {
        if (!s.media.contains(medium))
            continue;
        QWidget* w = editor->findChild<QWidget*>(s.control);
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            // Flipping guarantees a change whatever was loaded: THX Certified goes from "Yes" to
            // "No", Closed Captioned from "No" to "Yes".
            c->setChecked(!c->isChecked());
            expected[s.field] = c->isChecked() ? "Yes" : "No";
        } else {
            // Short enough for every typing limit.
            const QString text = "n" + QString::number(++n);
            if (auto* c = qobject_cast<QComboBox*>(w))
                c->setEditText(text);
            else if (auto* c = qobject_cast<QLineEdit*>(w))
                c->setText(text);
            else if (auto* c = qobject_cast<QPlainTextEdit*>(w))
                c->setPlainText(text + "\nline two");
            // A changed memo stores CR LF, whatever it held before.
            expected[s.field] = qobject_cast<QPlainTextEdit*>(w) ? text + "\r\nline two" : text;
        }
    }
    // Makes sure Notes really went through the memo branch; with any other widget type the
    // expected text would lack its second line and the line break rule would go untested.
    ASSERT_TRUE(expected["Notes"].endsWith("\r\nline two"));
    ASSERT_TRUE(editor->cmd_Apply_Click());

    auto rs = db->openRecordset(schemaOf(medium).name);
    ASSERT_TRUE(rs->findKey(3));
    for (int i = 1; i < schemaOf(medium).fieldCount(); ++i) {
        const QString name = schemaOf(medium).fields[size_t(i)].name;
        EXPECT_EQ(rs->field(i), expected[name]) << name.toStdString();
    }
    EXPECT_EQ(rs->field("Customer"), "Bob");
    // The edit must change record 3 in place, so the table still holds one record.
    EXPECT_EQ(rs->recordCount(), 1);
}

// Runs each TEST_P three times, once for each medium. A new medium needs its letter here and in
// the media column of kControls.
INSTANTIATE_TEST_SUITE_P(Media, StoreTest, ::testing::Values('T', 'L', 'D'));

TEST_F(EditorTest, FieldsOtherPartsWroteAlwaysOpen)
{
    // NULL fields, yes/no fields that are not exactly "Yes", ratings that
    // are not numbers or out of range.
    dao::Recordset& rs = *m->DVDRecordset;
    // The record is written straight to the recordset, past the editor. Fields that are not set
    // here, such as Number, stay NULL.
    rs.addNew();
    rs.setField("ID", 1);
    rs.setField("Title", "Odd");
    rs.setField("THX Certified", "yes");
    rs.setField("Box Set", "1");
    rs.setField("Closed Captioned", "");
    rs.setField("StarsMovie", "abc");
    rs.setField("StarsVideo", "-40");
    rs.setField("StarsAudio", "2000");
    rs.setField("StarsExtras", " 500 ");
    rs.update();

    open('D', "Edit", 1);
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    EXPECT_EQ(line("txt_Title")->text(), "Odd");
    EXPECT_EQ(line("txt_Number")->text(), "");
    EXPECT_FALSE(check("chk_THXCertified")->isChecked());
    EXPECT_FALSE(check("chk_BoxSet")->isChecked());
    // "abc" counts as 0, -40 is raised to 0, 2000 is held at the top rating of 8, and " 500 " is
    // read despite its blanks as 500 / 125 = 4.
    EXPECT_EQ(m->Ratings, (std::array<int, 4>{0, 0, 8, 4}));

    // Applying writes back what the editor understood, not what it found: only an exact "Yes"
    // checks a box, so "yes" and "1" become "No", and the rating of 2000 becomes 8 * 125 = 1000.
    ASSERT_TRUE(editor->cmd_Apply_Click());
    EXPECT_EQ(stored('D', 1, "THX Certified"), "No");
    EXPECT_EQ(stored('D', 1, "Box Set"), "No");
    EXPECT_EQ(stored('D', 1, "StarsMovie"), "0");
    EXPECT_EQ(stored('D', 1, "StarsAudio"), "1000");
    EXPECT_EQ(stored('D', 1, "Number"), "");
}

TEST_F(EditorTest, NewTitlesTakeTheHighestIdPlusOneAndShowInTheLists)
{
    open('D', "New");
    EXPECT_EQ(line("txt_URL")->text(), "http://");
    EXPECT_FALSE(editor->cmd_Save->isEnabled());
    EXPECT_FALSE(editor->cmd_Apply->isEnabled());
    line("txt_Title")->setText("First");
    ASSERT_TRUE(editor->cmd_Apply_Click());
    // In an empty table the first ID is 1. The successful store also turns the mode from "New" to
    // "Edit", which is what makes the next Apply change this record instead of adding another.
    EXPECT_EQ(m->CurrentID, 1);
    EXPECT_EQ(m->DialogMode, "Edit");
    EXPECT_EQ(m->CurrentMedium, "D");
    // List rows are keyed by medium letter and ID, so "D1" cannot be confused with a tape "T1" in
    // the list of all media.
    EXPECT_GE(f->lst_DVD->row("D1"), 0);
    EXPECT_GE(f->lst_All->row("D1"), 0);

    // A second Apply changes the same record.
    line("txt_Year")->setText("1999");
    ASSERT_TRUE(editor->cmd_Apply_Click());
    EXPECT_EQ(m->DVDRecordset->recordCount(), 1);
    EXPECT_EQ(stored('D', 1, "Year"), "1999");
    EXPECT_EQ(f->lst_DVD->count(), 1);

    // Titles imported with gaps: the next one goes above the highest.
    addTitle('D', 41, "Imported");
    // IDs are counted for each medium apart: the next DVD gets 41 + 1 = 42, although a tape
    // already has 90.
    addTitle('T', 90, "A tape");
    open('D', "New");
    line("txt_Title")->setText("Next");
    // The ratings live in m and not in a control, so they are set there; 3 is stored as 3 * 125 =
    // 375.
    m->Ratings = {3, 0, 0, 0};
    ASSERT_TRUE(editor->cmd_Apply_Click());
    EXPECT_EQ(m->CurrentID, 42);
    EXPECT_EQ(stored('D', 42, "Title"), "Next");
    EXPECT_EQ(stored('D', 42, "Customer"), "");
    EXPECT_EQ(stored('D', 42, "StarsMovie"), "375");
    EXPECT_TRUE(m->DVDRecordset->findKey(42));
}

TEST_F(EditorTest, OkStoresAndClosesCancelClosesWithoutStoring)
{
    addTitle('T', 5, "Tape five");
    fillLists();
    open('T', "Edit", 5);
    // The lists drop to single selection while an editor is open, and every way of closing it has
    // to bring multiple selection back.
    EXPECT_FALSE(f->lst_All->multiSelect());
    EXPECT_FALSE(f->lst_Tape->multiSelect());
    line("txt_Year")->setText("1977");
    // Closing this way throws the typed year away, so the field is still empty, and clears
    // DialogMode.
    editor->cmd_Close_Click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(stored('T', 5, "Year"), "");
    EXPECT_EQ(m->DialogMode, "");
    EXPECT_TRUE(f->lst_All->multiSelect());
    EXPECT_TRUE(f->lst_Tape->multiSelect());

    open('T', "Edit", 5);
    line("txt_Year")->setText("1978");
    editor->cmd_Save_Click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(stored('T', 5, "Year"), "1978");

    // The close box too.
    open('T', "Edit", 5);
    // close() bypasses both buttons, so the clean-up must not depend on their handlers alone.
    editor->close();
    EXPECT_EQ(m->DialogMode, "");
    EXPECT_TRUE(f->lst_Search->multiSelect());
}

TEST_F(EditorTest, ApplyRenewsTheRowsAndKeepsTheSelection)
{
    addTitle('L', 1, "Alpha", {{"Genre", "Drama"}});
    addTitle('L', 2, "Beta");
    fillLists();
    // The row is made current before the Apply so that renewing it can be seen to keep the
    // selection.
    f->lst_LD->setCurrentRow(f->lst_LD->row("L1"));
    open('L', "Edit", 1);
    combo("cmb_Genre")->setEditText("Western");
    ASSERT_TRUE(editor->cmd_Apply_Click());
    // The row is looked up again by key, since a renewed row need not stand at its old position.
    const qsizetype row = f->lst_LD->row("L1");
    ASSERT_GE(row, 0);
    EXPECT_EQ(f->lst_LD->text(row, 1), "Western");
    EXPECT_EQ(f->lst_LD->currentRow(), row);
    // Still two rows: the changed one was replaced, not added a second time.
    EXPECT_EQ(f->lst_LD->count(), 2);
}

TEST_F(EditorTest, AHugeValueIsCutInTheListsAndWholeInTheEditor)
{
    using sc::ColumnArray;
    // The column order set here is the order of the texts expected in each row below, and the
    // Refresh calls bring it to the lists before they are filled.
    for (ColumnArray a : {ColumnArray::All, ColumnArray::Tape, ColumnArray::LD, ColumnArray::DVD})
        setColumns(a, {"Title", "Notes", "Year"});
    sc::RefreshColumnsAll(*m, *f);
    sc::RefreshColumnsDVD(*m, *f);
    // Characters of two and three bytes: the cut counts characters.
    QString notes;
    // The running number makes each piece different ("Café €0 ", "Café €1 "), so a text cut at the
    // wrong place or put together wrongly cannot match by chance.
    for (int i = 0; notes.size() < 3'000'000; ++i)
        notes += QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac%1 ").arg(i);
    addTitle('D', 7, "Heat", {{"Notes", notes}, {"Year", "1995"}, {"Customer", "Ann"}});
    addTitle('D', 8, "Short", {{"Notes", "brief"}});
    const QString shown = notes.left(sc::kListTextChars);

    // The same check runs after each way of filling. An ASSERT inside the lambda leaves only the
    // lambda, and the trace text tells which fill failed.
    auto expectRows = [&](const char* when) {
        SCOPED_TRACE(when);
        for (ListView* l : {f->lst_All, f->lst_DVD}) {
            const qsizetype row = l->row("D7");
            ASSERT_GE(row, 0) << l->objectName().toStdString();
            EXPECT_EQ(l->rowData(row).texts, QStringList({"Heat", shown, "1995"})) << l->objectName().toStdString();
            EXPECT_EQ(l->rowData(l->row("D8")).texts, QStringList({"Short", "brief", ""}));
        }
    };
    // The one-pass fill at opening, the single fillers and the search.
    sc::RefreshTitleLists(*m, *f);
    // The search list is filled by hand between beginFill and endFill; the pattern '*' finds both
    // titles.
    f->lst_Search->beginFill(false);
    sc::AppendFoundTitles(*m, f->lst_Search, 'D', table('D'), "[Title] Like '*'", false, false);
    f->lst_Search->endFill();
    ASSERT_EQ(f->lst_Search->count(), 2);
    for (qsizetype r = 0; r < 2; ++r)
        EXPECT_LE(f->lst_Search->rowData(r).texts.value(1).size(), sc::kListTextChars);
    // The order of the search results is not assumed, so the cut text may be in either row.
    EXPECT_TRUE(f->lst_Search->rowData(0).texts.contains(shown) || f->lst_Search->rowData(1).texts.contains(shown));
    expectRows("filled at once");
    fillLists();
    expectRows("filled one by one");

    f->lst_DVD->setCurrentRow(f->lst_DVD->row("D7"));
    open('D', "Edit", 7);
    EXPECT_EQ(memo("txt_Notes")->toPlainText(), notes);
    // Changing Genre gives the Apply something to store while Notes stays untouched; the long text
    // must neither be replaced by the cut one from the list nor be altered in the box.
    combo("cmb_Genre")->setEditText("Crime");
    ASSERT_TRUE(input::click(editor->cmd_Apply));
    // The row renewed after a store is cut the same way; the file keeps it whole.
    expectRows("after Apply");
    EXPECT_EQ(stored('D', 7, "Notes"), notes);
    EXPECT_EQ(memo("txt_Notes")->toPlainText(), notes);
}

TEST_F(EditorTest, ATitleGoneOrAFailedStoreKeepsTheEditorAsItWas)
{
    addTitle('D', 4, "Vanishing");
    open('D', "Edit", 4);
    line("txt_Title")->setText("Edited");
    // deleteRecord works on the current record, so findKey has to move there first. The editor is
    // already open and knows nothing of the deletion.
    m->DVDRecordset->findKey(4);
    m->DVDRecordset->deleteRecord();
    EXPECT_FALSE(editor->cmd_Apply_Click());
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{"This Title no longer exists in the Database. Your changes were not stored."});
    EXPECT_EQ(m->DVDRecordset->recordCount(), 0);
    // OK closes the editor only after a successful store, so here it stays open with the typed
    // text.
    editor->cmd_Save_Click();
    EXPECT_TRUE(editor->isVisible());

    // A collection that takes no writes.
    editor.reset();
    openCollection(true);
    // Drops the message of the first half, so the count of one below belongs to the failed store
    // alone.
    Dialogs::clearShown();
    open('D', "New");
    line("txt_Title")->setText("Unstorable");
    EXPECT_FALSE(editor->cmd_Apply_Click());
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_EQ(Dialogs::shownTexts()[0], "An error occurred in form_FormatDVD.cmd_Apply_Click:\n"
                                        "The Title could not be stored.\n\n"
                                        "Cannot update. Database or object is read-only.");
    // Mode and ID must change only after a store that worked. Had they moved on, a second try
    // would look for a record that was never added.
    EXPECT_EQ(m->DialogMode, "New");
    EXPECT_EQ(m->CurrentID, 0);
    EXPECT_EQ(line("txt_Title")->text(), "Unstorable");
    EXPECT_EQ(m->DVDRecordset->recordCount(), 0);
}

TEST_F(EditorTest, ReferenceDatabasesStoreNothingAndSayNothing)
{
    addTitle('D', 1, "Reference title");
    // With this status an Apply reports success although nothing is written, which lets OK close
    // the editor as usual.
    setDataStatus("3");
    open('D', "Edit", 1);
    line("txt_Title")->setText("Changed");
    EXPECT_TRUE(editor->cmd_Apply_Click());
    EXPECT_EQ(stored('D', 1, "Title"), "Reference title");
    editor->cmd_Save_Click();
    EXPECT_FALSE(editor->isVisible());

    open('D', "New");
    line("txt_Title")->setText("Never");
    editor->cmd_Apply_Click();
    EXPECT_EQ(m->DVDRecordset->recordCount(), 1);
    // Nothing was added, so the mode stays "New"; the Apply further down relies on that to add the
    // title.
    EXPECT_EQ(m->DialogMode, "New");
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());

    // Status 1 is the user's own collection again.
    setDataStatus("1");
    // The same open editor now stores, so the status is looked at on each Apply and not once at
    // opening. The count goes from 1 to 2.
    editor->cmd_Apply_Click();
    EXPECT_EQ(m->DVDRecordset->recordCount(), 2);
}

TEST_F(EditorTest, PickListsFillInSlotOrderSortedWhereTheComboSorts)
{
    // Slot 3 is left out on purpose: an unset slot gives no entry, while the blanks in slot 2 give
    // an empty one, so Genre has three entries.
    m->Values.setValue("Genre", 1, "Western");
    m->Values.setValue("Genre", 2, "  ");   // blanks, not NUL: an empty entry
    m->Values.setValue("Genre", 4, "Action");
    m->Values.setValue("Color", 1, "Color");
    m->Values.setValue("Color", 2, "b&w");
    m->Values.setValue("Color", 3, "Black");
    m->Values.setValue("Status", 1, "Owned");
    m->Values.setValue("Region Code", 1, "2");   // DVD only
    open('L', "New");
    QStringList genres, colors;
    for (int i = 0; i < combo("cmb_Genre")->count(); ++i)
        genres << combo("cmb_Genre")->itemText(i);
    for (int i = 0; i < combo("cmb_Color")->count(); ++i)
        colors << combo("cmb_Color")->itemText(i);
    EXPECT_EQ(genres, (QStringList{"Western", "", "Action"}));
    // Color is sorted without regard to case; by character code "b&w" would come last, after
    // "Black" and "Color". Genre above keeps its slot order.
    EXPECT_EQ(colors, (QStringList{"b&w", "Black", "Color"}));
    EXPECT_EQ(combo("cmb_Status")->itemText(0), "Owned");
    // A new title starts empty, whatever the lists hold.
    EXPECT_EQ(combo("cmb_Genre")->currentText(), "");
    EXPECT_EQ(combo("cmb_Status")->currentText(), "");
    // Region Code has a value in the lists, but the LaserDisc editor has no such box to fill.
    EXPECT_EQ(combo("cmb_RegionCode"), nullptr);

    line("txt_Title")->setText("Typed");
    // The boxes take free text, and it is stored as typed even if no entry matches.
    combo("cmb_Genre")->setEditText("Not listed");
    ASSERT_TRUE(editor->cmd_Apply_Click());
    EXPECT_EQ(stored('L', 1, "Genre"), "Not listed");
}

TEST_F(EditorTest, CaptionAndButtonsFollowTheTitle)
{
    open('D', "New");
    EXPECT_EQ(editor->windowTitle(), "DVD Properties");
    line("txt_Title")->setText("Heat");
    EXPECT_EQ(editor->windowTitle(), QString::fromUtf8("DVD Properties \u00B7 Heat"));
    EXPECT_TRUE(editor->cmd_Save->isEnabled());
    // The default button follows the title as well: Enter triggers OK only when OK is enabled.
    EXPECT_TRUE(editor->cmd_Save->isDefault());
    line("txt_Title")->clear();
    EXPECT_EQ(editor->windowTitle(), "DVD Properties");
    EXPECT_FALSE(editor->cmd_Apply->isEnabled());
    EXPECT_FALSE(editor->cmd_Save->isDefault());

    // Loading a title without a title text: only the DVD editor keeps the dot.
    addTitle('D', 1, "");
    addTitle('L', 1, "");
    open('D', "Edit", 1);
    EXPECT_EQ(editor->windowTitle(), QString::fromUtf8("DVD Properties \u00B7 "));
    open('L', "Edit", 1);
    EXPECT_EQ(editor->windowTitle(), "LaserDisc Properties");
    EXPECT_FALSE(editor->cmd_Save->isEnabled());
}

TEST_F(EditorTest, MemoBoxesTakeEnterAndHandBackTheDefault)
{
    addTitle('T', 1, "Tape");
    open('T', "Edit", 1);
    ASSERT_TRUE(editor->cmd_Save->isDefault());
    // Showing the page moves the focus into the memo, which takes the default away from OK so that
    // Enter makes a new line.
    editor->tab_Main->setCurrentIndex(3);   // the page's first field is the notes box
    ASSERT_EQ(QApplication::focusWidget(), memo("txt_Notes"));
    EXPECT_FALSE(editor->cmd_Save->isDefault());
    line("txt_URL")->setFocus();
    EXPECT_TRUE(editor->cmd_Save->isDefault());
    // Without a title OK is not enabled, so it does not become the default.
    line("txt_Title")->clear();
    memo("txt_Notes")->setFocus();
    line("txt_URL")->setFocus();
    EXPECT_FALSE(editor->cmd_Save->isDefault());
}

TEST_F(EditorTest, TypedMemosStoreCarriageReturnAndLineFeed)
{
    addTitle('T', 1, "Tape", {{"Cast", "Anna\nBen"}, {"Extras", "one\r\ntwo"}});
    open('T', "Edit", 1);
    const struct {
        const char* memo;
        const char* field;
        const char* typed;   // at the end of the box; "\n" is the Enter key
        const char* stored;
    } cases[] = {
        {"txt_Notes", "Notes", "line one\nline two", "line one\r\nline two"},   // empty before
        {"txt_Cast", "Cast", "\nCarl", "Anna\r\nBen\r\nCarl"},                  // held LF only
        {"txt_Extras", "Extras", "\nthree", "one\r\ntwo\r\nthree"},             // held CR LF
    };
    for (const auto& c : cases) {
        QPlainTextEdit* box = memo(c.memo);
        box->setFocus();
        // Typing has to start at the end of the loaded text, or "Carl" would land in front of
        // "Anna".
        box->moveCursor(QTextCursor::End);
        // Each split is one press of Enter: "\nCarl" gives an empty part and "Carl", so Return is
        // pressed and then the name typed.
        const QStringList parts = QString::fromLatin1(c.typed).split('\n');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, parts[i]);
        }
    }
    // One Apply stores all three boxes. A changed memo gets "\r\n" throughout, even in lines
    // loaded with "\n": "Anna\nBen" plus "Carl" is stored as "Anna\r\nBen\r\nCarl".
    ASSERT_TRUE(editor->cmd_Apply_Click());
    for (const auto& c : cases)
        EXPECT_EQ(stored('T', 1, c.field), c.stored) << c.field;
}

TEST_F(EditorTest, ClosingWithTheFocusInAMemoCallsNothingOfTheClosedEditor)
{
    addTitle('T', 1, "Tape");
    open('T', "Edit", 1);
    // The focus has to be in the memo when the editor goes, otherwise no focus change would reach
    // its handler during destruction.
    memo("txt_Notes")->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), memo("txt_Notes"));
    // Hiding the dialog moves the focus while it is being destroyed; the
    // sanitizer build reports any call into the part already gone.
    editor.reset();
    f->show();
    f->activateWindow();
    // Delivers the events still queued after the editor is gone, so a late call would happen here
    // and not in the next editor.
    QApplication::processEvents();
    open('T', "Edit", 1);
    memo("txt_Notes")->setFocus();
    EXPECT_FALSE(editor->cmd_Save->isDefault());
}

namespace {

// A key let go where the keyboard is: at the control with the focus.
void release(QWidget* window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    QKeyEvent e(QEvent::KeyRelease, key, mods);
    // If the focus is in another window or nowhere, the event goes to the window itself. A control
    // that ignores the key passes it on to its parents, which is how it reaches the dialog.
    QApplication::sendEvent(focus && focus->window() == window ? focus : window, &e);
}

} // namespace

TEST_F(EditorTest, KeysChangePagesAndApply)
{
    open('D', "New");
    line("txt_Title")->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), line("txt_Title"));
    // F11 goes one page back and wraps from 0 to the last page, 4; F12 goes forward and wraps from
    // 4 to 0. Shift makes no difference to F12.
    release(editor.get(), Qt::Key_F11);
    EXPECT_EQ(editor->tab_Main->currentIndex(), 4);
    release(editor.get(), Qt::Key_F12);
    EXPECT_EQ(editor->tab_Main->currentIndex(), 0);
    release(editor.get(), Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(editor->tab_Main->currentIndex(), 1);

    // Ctrl+S with no title stores nothing; Ctrl+Shift+S never applies.
    release(editor.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(m->DVDRecordset->recordCount(), 0);
    line("txt_Title")->setText("Saved by key");
    release(editor.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m->DVDRecordset->recordCount(), 0);
    release(editor.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(m->DVDRecordset->recordCount(), 1);
    EXPECT_EQ(stored('D', 1, "Title"), "Saved by key");
}

TEST_F(EditorTest, TextSetByTheProgramIsNotCutButTypingIsLimited)
{
    open('D', "New");
    const QString longTitle(130, 'x');
    // A plain setText would cut this to the limit of 100, so setting a property has to get all 130
    // characters past it. Property names are the control names without their prefix.
    ASSERT_TRUE(editor->setPropertyValue("Title", longTitle));
    EXPECT_EQ(line("txt_Title")->text(), longTitle);
    ASSERT_TRUE(editor->setPropertyValue("169Enhanced", "Yes"));
    EXPECT_TRUE(check("chk_169Enhanced")->isChecked());
    ASSERT_TRUE(editor->setPropertyValue("169Enhanced", "No"));
    EXPECT_FALSE(check("chk_169Enhanced")->isChecked());
    // A property whose control this medium lacks is refused with false.
    EXPECT_FALSE(editor->setPropertyValue("CLVCAV", "CLV"));   // not on a DVD
    // The typing limit is still in force on the box itself.
    EXPECT_EQ(line("txt_Number")->maxLength(), 20);
}
