/*
 * Drives the Values, Standards and Status pages of the Settings dialog with simulated clicks and
 * keys, over records emptied before each test. A test seeds records, opens the dialog, edits, and
 * compares the widgets with the dialog's drafts. Edits collect in the drafts; OK carries them to
 * the records in memory and to their files, and Cancel drops them. Seeding therefore comes before
 * open(), and what a colour or file dialog will answer is set before the click that asks for it.
 */
#include "settings_fixture.h"

#include "mainwin/Lists.h"

#include <QDir>

using platform::Dialogs;

// Each test starts with no values and no standards, so the exact row lists it expects hold just
// what it seeded itself. The helpers that read or click standards need an open dialog with the
// Standards page filled; values() writes to the records behind it and is meant to run before
// open().
class PropertyPagesTest : public SettingsDialogTest {
protected:
    // The base SetUp runs first because the records cleared here are reached through what it
    // prepares. The loop takes in slot 0 as well as LastSlot, although values() starts writing at
    // slot 1.
    void SetUp() override
    {
        SettingsDialogTest::SetUp();
        for (const QString& list : sc::ValuesRecord::listNames())
            for (int k = 0; k <= sc::ValuesRecord::LastSlot; ++k)
                m->Values.setNul(list, k);
        // Field names are asked for medium by medium because the media differ in their fields: the
        // Tape page has 35 rows, the DVD page 37.
        for (const QString& medium : sc::StandardsRecord::media())
            for (const QString& field : sc::StandardsRecord::fieldNames(medium))
                m->Standards.setNul(medium, field);
    }
    // Text k goes to slot k + 1, so {"Drama", "Action"} fills slots 1 and 2. Slots past the last
    // text are not cleared: a second call with a shorter list would leave the tail of the first.
    void values(const QString& list, const QStringList& texts)
    {
        for (int k = 0; k < texts.size(); ++k)
            m->Values.setValue(list, k + 1, texts[k]);
    }
    QString standardsRow(const QString& property) const
    {
        const qsizetype r = rowTexts(d->lst_Standard).indexOf(property);
        return r < 0 ? "<none>" : d->lst_Standard->text(r, 1);
    }
    // A fatal assertion in a helper leaves the helper but not the test, so with an unknown
    // property the click is skipped and the test goes on with the old row selected.
    void selectStandard(const QString& property)
    {
        const qsizetype r = rowTexts(d->lst_Standard).indexOf(property);
        ASSERT_GE(r, 0) << property.toStdString();
        clickRow(d->lst_Standard, r);
    }
    // Keeps the order of the box, so comparing the result checks the sorting of the offers as well
    // as their texts.
    QStringList standardChoices() const
    {
        QStringList out;
        for (int i = 0; i < d->cmb_Standard->count(); ++i)
            out << d->cmb_Standard->itemText(i);
        return out;
    }
};

// ================================================================== Values

TEST_F(PropertyPagesTest, ValuesPageShowsTheChosenListAndAddsAsTheRulesSay)
{
    values("Aspect Ratio", {"1.85:1", "2.35:1"});
    values("Genre", {"Drama", "Action"});
    open();
    clickNode("Values");
    QStringList names;
    for (int i = 0; i < d->cmb_Value->count(); ++i)
        names << d->cmb_Value->itemText(i);
    // The order ignores case: "SP / EP" stands after "Source", while a plain comparison of
    // character codes would put its capital P before the small o of "Sound Mix".
    EXPECT_EQ(names, (QStringList{"Aspect Ratio", "CLV / CAV", "Color", "Country", "Extras", "Format", "Genre",
                                  "Language", "Packaging", "Region Code", "Retailer", "Sound Mix", "Source",
                                  "SP / EP", "Status", "Studio", "System", "Video Norm"}));
    EXPECT_EQ(d->cmb_Value->currentText(), "Aspect Ratio");
    EXPECT_EQ(rowTexts(d->lst_Value), (QStringList{"1.85:1", "2.35:1"}));
    // Remove follows the selection and Add follows the text box: a row is selected on entry, so
    // Remove is on; nothing is typed yet, so Add is off.
    EXPECT_EQ(d->lst_Value->selectedRows(), QList<qsizetype>{0});
    EXPECT_TRUE(d->cmd_ValueRemove->isEnabled());
    EXPECT_FALSE(d->cmd_ValueAdd->isEnabled());
    choose(d->cmb_Value, "Format");
    EXPECT_EQ(d->lst_Value->count(), 0);
    EXPECT_FALSE(d->cmd_ValueRemove->isEnabled());

    // Typing makes Add the default: Enter adds. Adding to an empty list
    // selects the new value and enables Remove.
    type(d->txt_Value, "DVD-9");
    EXPECT_TRUE(d->cmd_ValueAdd->isEnabled());
    EXPECT_TRUE(d->cmd_ValueAdd->isDefault());
    // Return is sent to the text box, not to the button, so this passes only if the dialog hands
    // the key to its current default button. The dialog staying open shows that OK did not get it.
    input::key(d->txt_Value, Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(rowTexts(d->lst_Value), QStringList{"DVD-9"});
    EXPECT_EQ(d->lst_Value->selectedRows(), QList<qsizetype>{0});
    EXPECT_TRUE(d->cmd_ValueRemove->isEnabled());
    // Adding empties the box, which turns Add off again and makes OK the default once more.
    EXPECT_TRUE(d->txt_Value->text().isEmpty());
    EXPECT_FALSE(d->cmd_ValueAdd->isEnabled());
    EXPECT_TRUE(d->cmd_OK->isDefault());
    // The new value is in the draft at once; the record outside the dialog is checked after OK, at
    // the end of this test.
    EXPECT_EQ(d->valuesDraft().values("Format"), QStringList{"DVD-9"});

    // An exact twin is refused; other letters or blanks are not.
    choose(d->cmb_Value, "Genre");
    type(d->txt_Value, "Drama");
    input::click(d->cmd_ValueAdd);
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"The entered Value is already part of the List."});
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().icon, Dialogs::Icon::Warning);
    // The refused text stays and is selected whole, so the next typing replaces it.
    EXPECT_EQ(d->txt_Value->selectedText(), "Drama");
    EXPECT_EQ(rowTexts(d->lst_Value), (QStringList{"Drama", "Action"}));
    retype(d->txt_Value, "drama");
    input::click(d->cmd_ValueAdd);
    retype(d->txt_Value, "Drama ");
    input::click(d->cmd_ValueAdd);
    const QString fifty = "A Genre Name That Runs To Fifty Characters In All.";
    ASSERT_EQ(fifty.size(), 50);
    retype(d->txt_Value, fifty);
    input::click(d->cmd_ValueAdd);
    // The list shows the texts as typed, while the draft checked below already holds them as
    // stored: "Drama " reads back without its trailing blank, and the fifty characters are cut to
    // thirty, "A Genre Name That Runs To Fift". So two rows may differ here and be equal in the
    // record.
    EXPECT_EQ(rowTexts(d->lst_Value), (QStringList{"Drama", "Action", "drama", "Drama ", fifty}));
    EXPECT_EQ(d->lst_Value->selectedRows(), QList<qsizetype>{0});   // row 1, not the new row
    EXPECT_EQ(d->valuesDraft().values("Genre"), (QStringList{"Drama", "Action", "drama", "Drama", fifty.left(30)}));
    // Shown again, the blank twin looks alike and the long value is cut.
    choose(d->cmb_Value, "Format");
    choose(d->cmb_Value, "Genre");
    EXPECT_EQ(rowTexts(d->lst_Value), (QStringList{"Drama", "Action", "drama", "Drama", fifty.left(30)}));

    // A double-click copies a value into the box.
    doubleClickRow(d->lst_Value, 1);
    EXPECT_EQ(d->txt_Value->text(), "Action");
    EXPECT_TRUE(d->cmd_ValueAdd->isEnabled());
    // An empty box gives Enter back to OK.
    retype(d->txt_Value, "");
    EXPECT_TRUE(d->cmd_OK->isDefault());
    // With the box empty the same key now reaches OK, which closes the dialog and carries the
    // draft over.
    input::key(d->txt_Value, Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(m->Values.values("Format"), QStringList{"DVD-9"});
}

// Covers both ends of a list: removing down to no value, and adding up to the limit and back below
// it.
TEST_F(PropertyPagesTest, RemovingSelectsTheNeighbourAndAListStopsAtThirtyValues)
{
    values("Genre", {"A", "B", "C"});
    QStringList many;
    // 29 values leave room for exactly one more, so a single Add reaches the limit of 30.
    for (int i = 1; i <= 29; ++i)
        many << QStringLiteral("Country %1").arg(i);
    values("Country", many);
    open();
    clickNode("Values");
    choose(d->cmb_Value, "Genre");
    clickRow(d->lst_Value, 2);
    input::click(d->cmd_ValueRemove);
    EXPECT_EQ(rowTexts(d->lst_Value), (QStringList{"A", "B"}));
    // After the last row goes, the row above it is selected; after the first goes, the one that
    // moved up into its place is.
    EXPECT_EQ(d->lst_Value->selectedRows(), QList<qsizetype>{1});
    clickRow(d->lst_Value, 0);
    input::click(d->cmd_ValueRemove);
    EXPECT_EQ(rowTexts(d->lst_Value), QStringList{"B"});
    EXPECT_EQ(d->lst_Value->selectedRows(), QList<qsizetype>{0});
    EXPECT_EQ(d->valuesDraft().values("Genre"), QStringList{"B"});
    // The slots close up: B moved from slot 2 to slot 1, and slot 2 must not keep a copy of it.
    EXPECT_TRUE(d->valuesDraft().isEmpty("Genre", 2));
    input::click(d->cmd_ValueRemove);
    EXPECT_EQ(d->lst_Value->count(), 0);
    EXPECT_FALSE(d->cmd_ValueRemove->isEnabled());

    choose(d->cmb_Value, "Country");
    EXPECT_FALSE(d->lab_ValueLimit->isVisible());
    type(d->txt_Value, "Country 30");
    input::click(d->cmd_ValueAdd);
    EXPECT_EQ(d->lst_Value->count(), 30);
    // Full: Add stays off whatever is typed, and says why.
    type(d->txt_Value, "Country 31");
    EXPECT_FALSE(d->cmd_ValueAdd->isEnabled());
    EXPECT_FALSE(d->cmd_ValueAdd->isDefault());
    EXPECT_TRUE(d->lab_ValueLimit->isVisible());
    EXPECT_EQ(d->lab_ValueLimit->text(), "A list holds at most 30 Values.");
    EXPECT_EQ(d->valuesDraft().values("Country").size(), 30);
    clickRow(d->lst_Value, 0);
    input::click(d->cmd_ValueRemove);
    EXPECT_FALSE(d->lab_ValueLimit->isVisible());
    // "Country 31" is still in the box from the refused attempt, so Add comes back on as soon as a
    // row is removed, without another keystroke.
    EXPECT_TRUE(d->cmd_ValueAdd->isEnabled());
    input::click(d->cmd_ValueAdd);
    EXPECT_EQ(rowTexts(d->lst_Value).last(), "Country 31");
    // Removing Country 1 moved the others up one slot, Country 30 to slot 29, which leaves slot 30
    // for the new value.
    EXPECT_EQ(d->valuesDraft().value("Country", 30), "Country 31");
}

TEST_F(PropertyPagesTest, StatusValuesAddedOnTheValuesPageAreBlackAndAskForRefilledLists)
{
    values("Status", {"Owned", "Wanted"});
    // Colours are numbers with red in the lowest byte, then green, then blue: 0x0000ff is
    // QColor(255, 0, 0), the reverse of the usual RGB notation.
    m->Values.setStatusColor(1, 0x0000ff);   // red
    m->Values.setStatusBold(1, true);
    m->Values.setStatusColor(2, 0x00ff00);
    open();
    clickNode("Values");
    choose(d->cmb_Value, "Status");
    EXPECT_EQ(d->lst_Value->rowColor(0), QColor(255, 0, 0));
    EXPECT_TRUE(d->lst_Value->rowBold(0));
    EXPECT_FALSE(m->ListsNeedRefresh);
    type(d->txt_Value, "Ordered");
    input::click(d->cmd_ValueAdd);
    // The flag goes up with the Add itself, before OK is clicked.
    EXPECT_TRUE(m->ListsNeedRefresh);
    EXPECT_EQ(d->valuesDraft().statusText(3), "Ordered");
    // The colour is kept as text padded with blanks, hence the trimming. An added status gets an
    // explicit "0", which is black.
    EXPECT_EQ(d->valuesDraft().statusColorText(3).trimmed(), "0");
    EXPECT_FALSE(d->valuesDraft().statusBold(3));
    EXPECT_EQ(d->valuesDraft().statusColor(1), 0x0000ff);
    EXPECT_TRUE(d->valuesDraft().statusBold(1));
    EXPECT_EQ(d->valuesDraft().statusColor(2), 0x00ff00);
    // Removing the first moves the others up with their colours.
    clickRow(d->lst_Value, 0);
    input::click(d->cmd_ValueRemove);
    EXPECT_EQ(d->valuesDraft().statusText(1), "Wanted");
    EXPECT_EQ(d->valuesDraft().statusColor(1), 0x00ff00);
    // Weight travels with the slot too: Owned was bold and Wanted was not, so slot 1 must now be
    // plain.
    EXPECT_FALSE(d->valuesDraft().statusBold(1));

    // A colour set on the Status page survives the next edit here.
    clickNode("Status");
    Dialogs::setNextColor(QColor(0, 0, 200));
    QTest::mouseClick(d->lab_StatusColor, Qt::LeftButton);
    // Update is what brings the chosen colour into the draft; without it the colour would stay in
    // the swatch alone.
    input::click(d->cmd_StatusUpdate);
    clickNode("Values");
    type(d->txt_Value, "Sold");
    input::click(d->cmd_ValueAdd);
    // Adding "Sold" must not write back older colours for the rows already there. With blue in the
    // third byte, the expected number is 200 * 65536 = 13107200.
    EXPECT_EQ(d->valuesDraft().statusColor(1), sc::ValuesRecord::fromColor(QColor(0, 0, 200)));
}

// =============================================================== Standards

TEST_F(PropertyPagesTest, StandardsAreChosenPerMediumAndStoredCutToTheirField)
{
    m->Standards.setValue("Tape", "Title", "Untitled");
    m->Standards.setValue("DVD", "Region Code", "2");
    values("Language", {"German", "english", "French"});
    values("Aspect Ratio", {"1.85:1"});
    open();
    clickNode("Standards");
    EXPECT_EQ(d->lab_Standards->text(), "Tape Standards");
    EXPECT_EQ(d->lst_Standard->count(), 35);
    EXPECT_EQ(d->lst_Standard->selectedRows(), QList<qsizetype>{0});
    // The selected first row has a stored standard, so the box shows it and Remove is on.
    EXPECT_EQ(d->cmb_Standard->currentText(), "Untitled");
    EXPECT_TRUE(d->cmd_StandardOK->isEnabled());
    EXPECT_TRUE(d->cmd_StandardRemove->isEnabled());
    EXPECT_TRUE(d->chk_StandardOverwrite->isChecked());

    // What the box offers follows the row.
    const struct {
        const char* property;
        // Subtitles draws on the Language values, sorted without regard to case, so "english"
        // comes first. Price has nothing to offer, THX Certified has a fixed pair, and Aspect
        // Ratio uses the values list of its own name.
        QStringList offers;
    } rows[] = {{"Subtitles", {"english", "French", "German"}},
                {"Price", {}},
                {"THX Certified", {"No", "Yes"}},
                {"Aspect Ratio", {"1.85:1"}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.property);
        selectStandard(r.property);
        EXPECT_EQ(standardChoices(), r.offers);
        // None of these four has a standard on Tape yet, so there is nothing to remove.
        EXPECT_FALSE(d->cmd_StandardRemove->isEnabled());
    }

    // A value the list does not offer is stored too; Enter in the box stores.
    selectStandard("Price");
    type(d->cmb_Standard, "9.99");
    EXPECT_TRUE(d->cmd_StandardOK->isDefault());
    input::key(d->cmb_Standard, Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(standardsRow("Price"), "9.99");
    EXPECT_EQ(d->standardsDraft().value("Tape", "Price"), "9.99");
    EXPECT_TRUE(d->cmd_StandardRemove->isEnabled());
    // Once the focus has left the box, Enter is OK's again.
    clickRow(d->lst_Standard, 0);
    EXPECT_TRUE(d->cmd_OK->isDefault());

    // Twenty characters: a DVD keeps ten, a Tape all twenty.
    const QString twenty = "2.35:1 Anamorphic TV";
    ASSERT_EQ(twenty.size(), 20);
    press(d->tlb_Standards, "DVD");
    EXPECT_EQ(d->lab_Standards->text(), "DVD Standards");
    EXPECT_EQ(d->lst_Standard->count(), 37);
    EXPECT_EQ(standardsRow("Region Code"), "2");
    selectStandard("Aspect Ratio");
    retype(d->cmb_Standard->lineEdit(), twenty);
    input::click(d->cmd_StandardOK);
    EXPECT_EQ(standardsRow("Aspect Ratio"), twenty);   // whole until shown again
    // The first ten characters are "2.35:1 Ana". The cut depends on the medium, which is why the
    // same text is stored again for Tape below.
    EXPECT_EQ(d->standardsDraft().value("DVD", "Aspect Ratio"), twenty.left(10));
    press(d->tlb_Standards, "Tape");
    selectStandard("Aspect Ratio");
    retype(d->cmb_Standard->lineEdit(), twenty);
    input::click(d->cmd_StandardOK);
    EXPECT_EQ(d->standardsDraft().value("Tape", "Aspect Ratio"), twenty);
    press(d->tlb_Standards, "DVD");
    // Going to Tape and back fills the rows from the draft again, so the cut text replaces the
    // typed one.
    EXPECT_EQ(standardsRow("Aspect Ratio"), twenty.left(10));
    EXPECT_EQ(d->lst_Standard->selectedRows(), QList<qsizetype>{0});
    press(d->tlb_Standards, "LD");
    EXPECT_EQ(d->lab_Standards->text(), "LaserDisc Standards");
    EXPECT_EQ(rowTexts(d->lst_Standard).mid(15, 4), (QStringList{"Status", "CLV / CAV", "Sides", "Chapters"}));

    // Remove: the field starts with NUL, the box empties, both buttons go off.
    press(d->tlb_Standards, "Tape");
    selectStandard("Title");
    input::click(d->cmd_StandardRemove);
    EXPECT_EQ(standardsRow("Title"), "");
    EXPECT_FALSE(d->cmd_StandardRemove->isEnabled());
    EXPECT_FALSE(d->cmd_StandardOK->isEnabled());
    EXPECT_TRUE(d->cmb_Standard->currentText().isEmpty());
    // The check uses the raw field because value() alone would not tell how emptiness is stored; a
    // NUL in the first position marks it.
    EXPECT_EQ(d->standardsDraft().rawValue("Tape", "Title").at(0), QChar(0));

    // The box was checked when the page opened, so this clears it and OK stores "0".
    tick(d->chk_StandardOverwrite);
    input::click(d->cmd_OK);
    EXPECT_EQ(setting("StandardsOverwrite"), "0");
    // A second module loads the file afresh, so these checks prove what was written and not just
    // what is in memory. Its AppDir must be set before loading, since the file is looked for
    // there.
    sc::Module reread;
    reread.AppDir = appDir();
    ASSERT_TRUE(sc::LoadStandards(reread));
    EXPECT_TRUE(reread.Standards.isEmpty("Tape", "Title"));
    EXPECT_EQ(reread.Standards.value("Tape", "Price"), "9.99");
    EXPECT_EQ(reread.Standards.value("DVD", "Aspect Ratio"), "2.35:1 Ana");
    EXPECT_EQ(m->Standards.value("Tape", "Aspect Ratio"), twenty);
}

// ================================================================== Status

TEST_F(PropertyPagesTest, StatusColoursAreChosenAppliedWithUpdateAndRefillTheListsAtOk)
{
    open();
    clickNode("Status");
    EXPECT_EQ(d->lst_Status->count(), 0);
    EXPECT_FALSE(d->cmd_StatusUpdate->isEnabled());
    // The open dialog has the empty status list, so it is dropped before new values are seeded and
    // a second one is opened.
    d.reset();

    values("Status", {"Owned", "Wanted", " Owned", "Lent"});
    m->Values.setStatusColor(1, 0xff0000);   // blue
    m->Values.setStatusBold(1, true);
    m->Values.setStatusColor(2, 0x00ff00);
    // A status slot holds 30 bytes of text and then 15 bytes of colour text. The replacement is
    // exactly 15 bytes long, which keeps the following bytes in place. Text that is no number has
    // to read as black.
    m->Values.bytes().replace(sc::ValuesRecord::slotOffset("Status", 4) + 30, 15,
                              QByteArray("not a number   "));
    addTitle('D', 1, "Alien", {{"Status", "Wanted"}});
    addTitle('T', 2, "Brazil", {{"Status", "Owned"}});
    refreshEverything();
    open();
    clickNode("Status");
    // The third value was seeded with a leading blank but is shown without it, so rows 0 and 2
    // look the same.
    EXPECT_EQ(rowTexts(d->lst_Status), (QStringList{"Owned", "Wanted", "Owned", "Lent"}));
    EXPECT_EQ(d->lst_Status->rowColor(0), QColor(0, 0, 255));
    EXPECT_EQ(d->lst_Status->rowColor(3), QColor(0, 0, 0));   // never coloured: black
    EXPECT_FALSE(d->lst_Status->rowBold(3));
    EXPECT_EQ(d->lst_Status->selectedRows(), QList<qsizetype>{0});
    EXPECT_EQ(d->lab_StatusColor->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_TRUE(d->chk_StatusFontBold->isChecked());
    EXPECT_TRUE(d->cmd_StatusUpdate->isEnabled());

    // A chosen colour not applied is gone once another row is chosen;
    // a cancelled colour dialog leaves the swatch.
    Dialogs::setNextColor(QColor(200, 0, 0));
    // The picture on the swatch opens the same colour dialog as the label around it.
    QTest::mouseClick(d->img_StatusColor, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(d->lab_StatusColor->palette().color(QPalette::Window), QColor(200, 0, 0));
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().kind, "color");
    clickRow(d->lst_Status, 1);
    EXPECT_EQ(d->lab_StatusColor->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_FALSE(d->chk_StatusFontBold->isChecked());
    Dialogs::setNextColor(std::nullopt);
    QTest::mouseClick(d->lab_StatusColor, Qt::LeftButton);
    EXPECT_EQ(d->lab_StatusColor->palette().color(QPalette::Window), QColor(0, 255, 0));
    // Picking colours without Update has changed no record, so no refill is asked for yet.
    EXPECT_FALSE(m->ListsNeedRefresh);

    // Update: the row and the record's slot take colour and weight.
    Dialogs::setNextColor(QColor(255, 0, 0));
    QTest::mouseClick(d->lab_StatusColor, Qt::LeftButton);
    tick(d->chk_StatusFontBold);
    input::click(d->cmd_StatusUpdate);
    EXPECT_TRUE(m->ListsNeedRefresh);
    EXPECT_EQ(d->lst_Status->rowColor(1), QColor(255, 0, 0));
    EXPECT_TRUE(d->lst_Status->rowBold(1));
    // The colour text fills its 15 places: three digits of 255 and twelve blanks. The bold flag is
    // stored as -1, not 1.
    EXPECT_EQ(d->valuesDraft().statusColorText(2), "255" + QString(12, ' '));
    EXPECT_EQ(d->valuesDraft().statusBoldFlag(2), -1);
    // Twins by leading blanks: Update colours the first.
    clickRow(d->lst_Status, 2);
    Dialogs::setNextColor(QColor(0, 0, 9));
    QTest::mouseClick(d->lab_StatusColor, Qt::LeftButton);
    input::click(d->cmd_StatusUpdate);
    EXPECT_EQ(d->valuesDraft().statusColor(1), sc::ValuesRecord::fromColor(QColor(0, 0, 9)));
    // Row 2 was selected, but the slot is found by the text shown, and slot 1 is the first that
    // reads "Owned". Slot 3 keeps its 0.
    EXPECT_EQ(d->valuesDraft().statusColor(3), 0);
    // The main window's lists keep their old colours while the dialog is open; the refill comes
    // with OK.
    EXPECT_NE(f->lst_DVD->rowColor(0), QColor(255, 0, 0));

    input::click(d->cmd_OK);
    EXPECT_EQ(f->lst_DVD->rowColor(f->lst_DVD->row("D1")), QColor(255, 0, 0));
    EXPECT_TRUE(f->lst_All->rowBold(f->lst_All->row("D1")));
    // T2 has the status Owned, so it takes the colour that Update gave to slot 1 and not the blue
    // seeded there.
    EXPECT_EQ(f->lst_Tape->rowColor(f->lst_Tape->row("T2")), QColor(0, 0, 9));
    // The flag is down again once OK has refilled the lists.
    EXPECT_FALSE(m->ListsNeedRefresh);
    sc::Module reread;
    reread.AppDir = appDir();
    ASSERT_TRUE(sc::LoadValues(reread));
    EXPECT_EQ(reread.Values.statusColor(2), 255);
}

TEST_F(PropertyPagesTest, StatusSwitchesCountAMissingKeyAsOnAndAPressRefillsTheLists)
{
    // Three states of a switch are set up: no key at all, a stored "0", and a text that is neither
    // 0 nor 1. Only the "0" shows as an unpressed button below.
    m->Settings.remove("UseStatusAll");
    m->Settings.save("UseStatusTape", "0");
    m->Settings.save("UseStatusSearch", "junk");
    values("Status", {"Wanted"});
    m->Values.setStatusColor(1, 0x0000ff);
    addTitle('T', 1, "Brazil", {{"Status", "Wanted"}});
    refreshEverything();
    // The switch in memory is set by hand to agree with the "0" just saved.
    m->UseStatusTape = false;
    addTitle('T', 2, "Tron", {{"Status", "Wanted"}});   // listed only after a refill

    open();
    clickNode("Status");
    const QStringList keys = {"All", "Tapes", "DVDs", "LDs", "Rented", "Search", "Shopping"};
    QList<bool> pressed;
    for (const QString& k : keys)
        pressed << form_Settings::button(d->tlb_Status, k)->isChecked();
    EXPECT_EQ(pressed, (QList<bool>{true, false, true, true, true, true, true}));

    // The button was up, so this press turns the Tape colours on.
    press(d->tlb_Status, "Tapes");
    EXPECT_TRUE(m->ListsNeedRefresh);
    input::click(d->cmd_OK);
    const char* settings[] = {"UseStatusAll", "UseStatusTape", "UseStatusDVD", "UseStatusLD",
                              "UseStatusRent", "UseStatusSearch", "UseStatusCart"};
    // OK writes all seven switches as "1", so the removed key exists again and the junk text is
    // replaced.
    for (const char* s : settings)
        EXPECT_EQ(setting(s), "1") << s;
    EXPECT_TRUE(m->UseStatusTape);
    // The five title lists were refilled, with the colours now on.
    EXPECT_TRUE(f->lst_Tape->contains("T2"));
    EXPECT_TRUE(f->lst_All->contains("T2"));
    EXPECT_EQ(f->lst_Tape->rowColor(f->lst_Tape->row("T2")), QColor(255, 0, 0));
}

// =================================================== Cancel drops records

TEST_F(PropertyPagesTest, CancelDropsEveryRecordEditAndReopeningShowsTheStoredOnes)
{
    values("Genre", {"Drama"});
    values("Status", {"Owned"});
    m->SendTos.setCaption(1, "Home");
    m->SendTos.setDatabase(1, path("Home.twdb"));
    // Saving first gives each of the four files known contents, which the bytes read below can be
    // compared with after Cancel.
    for (auto save : {sc::SaveColumns, sc::SaveValues, sc::SaveStandards, sc::SaveSendTos})
        ASSERT_TRUE(save(*m));
    const QStringList files = {sc::ColumnsFile, sc::ValuesFile, sc::StandardsFile, sc::SendTosFile};
    QList<QByteArray> stored;
    for (const QString& file : files)
        stored << readAll(appDir() + file);
    const QByteArray columns = m->Columns.bytes(), valuesBytes = m->Values.bytes(),
                     standards = m->Standards.bytes(), sendTos = m->SendTos.bytes();
    const QStringList headersBefore = {f->lst_All->columnText(0)};

    open();
    clickNode("Values");
    choose(d->cmb_Value, "Genre");
    type(d->txt_Value, "Noir");
    input::click(d->cmd_ValueAdd);
    clickNode("Standards");
    type(d->cmb_Standard, "Untitled");
    input::click(d->cmd_StandardOK);
    clickNode("Status");
    Dialogs::setNextColor(QColor(1, 2, 3));
    QTest::mouseClick(d->lab_StatusColor, Qt::LeftButton);
    input::click(d->cmd_StatusUpdate);
    clickNode("Columns");
    press(d->tlb_Columns, "AddAll");
    clickNode("Databases");
    retype(d->txt_DatabasesCaption, "More");
    Dialogs::setNextFileNames({path("more.twdb")});
    press(d->tlb_Databases, "Browse");
    input::click(d->cmd_DatabasesAdd);
    // These guard the test itself: if an edit had not reached its draft, the unchanged records
    // after Cancel would prove nothing.
    ASSERT_NE(d->valuesDraft().bytes(), valuesBytes);
    ASSERT_NE(d->standardsDraft().bytes(), standards);
    ASSERT_NE(d->columnsDraft().bytes(), columns);
    ASSERT_NE(d->sendTosDraft().bytes(), sendTos);
    input::click(d->cmd_Cancel);

    EXPECT_EQ(m->Columns.bytes(), columns);
    EXPECT_EQ(m->Values.bytes(), valuesBytes);
    EXPECT_EQ(m->Standards.bytes(), standards);
    EXPECT_EQ(m->SendTos.bytes(), sendTos);
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(readAll(appDir() + files[i]), stored[i]) << files[i].toStdString();
    // The Update on the Status page raised this flag, so Cancel has to take it back along with the
    // edits.
    EXPECT_FALSE(m->ListsNeedRefresh);

    // A newly opened dialog starts from the stored records, so "Noir" is gone from the list as
    // well.
    open();
    clickNode("Values");
    choose(d->cmb_Value, "Genre");
    EXPECT_EQ(rowTexts(d->lst_Value), QStringList{"Drama"});
}
