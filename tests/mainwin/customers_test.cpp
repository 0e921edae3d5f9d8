/*
 * Drives the customer dialog and the rent pages of the main window with simulated keys and clicks,
 * then checks stored rows, lists, combo box and messages against each other. Rows are seeded
 * before open(), and a rent page is chosen before its list is used. The dialog is modal, so its
 * checks run in a callback that has to be registered before the click that opens it. Answers to
 * questions are queued with setNextAnswer before the key that raises the question, and clearShown
 * drops earlier messages so that a check sees just the new ones.
 */
#include "lending_fixture.h"

#include "DatabaseFault.h"
#include "input.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

using platform::Dialogs;

// withDialog serves the dialog opened from the toolbar. Tests that open it by a double-click on a
// row register their own WhenModal and have to close the dialog themselves.
class CustomersTest : public LendingTest {
protected:
    // Opens the customer dialog with the Customers toolbar's button and
    // runs `body` in it.
    int withDialog(const char* button, const std::function<void(form_Customers*)>& body)
    {
        // The watcher must exist before the button is pressed, because the press does not return
        // until the modal dialog is closed. By then the body has run, so captured locals can be
        // read after withDialog.
        input::WhenModal dialog("form_Customers", [&](QWidget* w) {
            auto* d = static_cast<form_Customers*>(w);
            body(d);
            // A body may leave the dialog open on purpose, or end early because a failed ASSERT
            // returns from the lambda only. Rejecting it here lets the modal loop end instead of
            // hanging the test. A dialog the body has already closed is left alone.
            if (d->isVisible())
                d->reject();
        });
        input::pressToolButton(f->tlb_Customers, button);
        // Checks inside a body that was not run cannot fail, so a caller that needs proof compares
        // this count with 1.
        return dialog.count();
    }
    static QString caption(form_Customers* d) { return d->windowTitle(); }
};

TEST_F(CustomersTest, ANewCustomerIsTypedInAndStoredOnceWhateverTheApplies)
{
    // The gap between 1 and 5 matters: the new customer must get 6, one above the highest ID, and
    // not a free number in between.
    addCustomer(1, {"Anna Berg"});
    addCustomer(5, {"Bob O'Neil"});
    open();
    showRentPage(form_Main::RentCustomers);
    EXPECT_EQ(f->lab_Count->text(), "2");

    const int shown = withDialog("New", [&](form_Customers* d) {
        EXPECT_EQ(caption(d), "Customer Properties");
        EXPECT_FALSE(d->cmd_OK->isEnabled());
        EXPECT_FALSE(d->cmd_Apply->isEnabled());
        EXPECT_EQ(d->boxText(form_Customers::HomepageBox), "http://");
        // The Name box decides the caption and the buttons.
        QLineEdit* name = d->box(0);
        input::type(name, "Ca");
        EXPECT_EQ(caption(d), QString::fromUtf8("Customer Properties \u00B7 Ca"));
        EXPECT_TRUE(d->cmd_OK->isEnabled());
        EXPECT_TRUE(d->cmd_OK->isDefault());
        // "Ca" has two letters, so two Backspaces empty the box. The caption must then lose its
        // separator as well, and both buttons go back to disabled.
        input::keyAt(name, Qt::Key_Backspace);
        input::keyAt(name, Qt::Key_Backspace);
        EXPECT_EQ(caption(d), "Customer Properties");
        EXPECT_FALSE(d->cmd_OK->isEnabled());
        EXPECT_FALSE(d->cmd_Apply->isEnabled());
        // Ctrl+S without a Name: the message, and page 0 with the Name box.
        d->box(7)->setFocus(Qt::OtherFocusReason);
        input::key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(Dialogs::shownTexts().value(0), "You have to enter a Customer Name.");
        EXPECT_EQ(d->tab_Main->currentIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), name);
        // The refused Apply has stored nothing: only the two seeded customers are there.
        EXPECT_TRUE(customerIDs().size() == 2);

        // The box stops at 70 characters: of the 75 typed, the last five are dropped.
        input::type(name, QString(75, QLatin1Char('x')));
        EXPECT_EQ(name->text().size(), 70);
        // Typing replaces a selection. Without this the full box would take no letter of the new
        // name.
        name->selectAll();
        input::type(name, "Carla Diaz");
        input::type(d->box(4), "Lund");
        input::key(Qt::Key_F12);
        EXPECT_EQ(d->tab_Main->currentIndex(), 1);
        EXPECT_EQ(QApplication::focusWidget(), d->box(7));
        input::type(d->box(7), "+46 46 22 33");
        input::key(Qt::Key_F12);
        EXPECT_EQ(QApplication::focusWidget(), d->notesBox());
        // On the notes page OK gives up being the default button. Otherwise Return would press it
        // and close the dialog instead of breaking the line.
        EXPECT_FALSE(d->cmd_OK->isDefault());
        // Enter makes a new line in the notes.
        input::type(d->notesBox(), "first");
        input::key(Qt::Key_Return);
        input::type(d->notesBox(), "second");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->boxText(form_Customers::NotesBox), "first\nsecond");
        input::key(Qt::Key_S, Qt::ControlModifier);
        // The highest ID was 5, so the stored customer is 6. The mode changes from "New" to "Edit"
        // with the same Apply, and that is what makes the next Apply update this row rather than
        // insert customer 7.
        EXPECT_EQ(m->CurrentCustomerID, 6);
        EXPECT_EQ(m->DialogMode, "Edit");
        // A second Apply rewrites the customer just made.
        input::key(Qt::Key_F12);
        // Leaving the notes page gives OK its default role back.
        EXPECT_TRUE(d->cmd_OK->isDefault());
        // The letter is added behind "Lund". "Lunda" in the stored row further down therefore
        // proves that the second Apply wrote its change.
        input::type(d->box(4), "a");
        input::click(d->cmd_Apply);
        // New empties every box, the Homepage too.
        input::pressToolButton(d->tlb_Buttons, "New");
        for (int i = 0; i < form_Customers::Boxes; ++i)
            EXPECT_EQ(d->boxText(i), "") << i;
        EXPECT_EQ(m->DialogMode, "New");
        EXPECT_FALSE(d->cmd_OK->isEnabled());
    });
    EXPECT_EQ(shown, 1);

    // Two Applies made one row. The blank customer begun with the last New was rejected by
    // withDialog, so there is no ID 7.
    EXPECT_EQ(customerIDs(), (QList<qint64>{1, 5, 6}));
    auto db = customers();
    auto rs = db->openRecordset("Customers");
    ASSERT_TRUE(rs->findKey(6));
    EXPECT_EQ(rs->field("Name"), "Carla Diaz");
    EXPECT_EQ(rs->field("City"), "Lunda");
    EXPECT_EQ(rs->field("Phone"), "+46 46 22 33");
    EXPECT_EQ(rs->field("Homepage"), "http://");
    // The notes are read by column position here, the other fields by name.
    EXPECT_EQ(rs->field(13), "first\nsecond");
    EXPECT_EQ(keys(f->lst_Customers), (QStringList{"C1", "C5", "C6"}));
    // The new customer's row is appended, so it is row 2, behind C1 and C5.
    EXPECT_EQ(f->lst_Customers->text(2, 0), "Carla Diaz");
    EXPECT_EQ(comboItems(f->cmb_Customers), (QStringList{"Anna Berg", "Bob O'Neil", "Carla Diaz"}));
    EXPECT_EQ(f->lab_Count->text(), "3");
}

TEST_F(CustomersTest, TheFirstCustomerOfAnEmptyTableGetsIDOne)
{
    // No customer is added first, so there is no highest ID to count on from, and numbering has to
    // start at 1.
    open();
    showRentPage(form_Main::RentCustomers);
    withDialog("New", [&](form_Customers* d) {
        input::type(d->box(0), "Dora");
        // OK stores and closes in one step, where Apply keeps the dialog open.
        input::click(d->cmd_OK);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(customerIDs(), QList<qint64>{1});
    EXPECT_EQ(keys(f->lst_Customers), QStringList{"C1"});
}

TEST_F(CustomersTest, EditingRenamesOneEntryAndStepsThroughTheList)
{
    addCustomer(1, {"Anna", "A-1", "Main St 1", "123", "Oslo", "", "Norway", "", "", "", "", "", "Long notes"});
    addCustomer(2, {"Bob"});
    // A second Anna shows that the rename goes by ID and not by Name: afterwards the combo box has
    // both "Anna", for customer 3, and "Annabel", for customer 1.
    addCustomer(3, {"Anna", "A-3"});
    // A loan records the customer's Name and not the ID, which is why the rename below does not
    // reach it.
    addTitle('T', 1, "Alien", {{"Customer", "Anna"}});
    open();
    showRentPage(form_Main::RentCustomers);
    // A double-click edits that customer; its boxes hold its fields.
    input::WhenModal dialog("form_Customers", [&](QWidget* w) {
        auto* d = static_cast<form_Customers*>(w);
        EXPECT_EQ(m->DialogMode, "Edit");
        EXPECT_EQ(caption(d), QString::fromUtf8("Customer Properties \u00B7 Anna"));
        EXPECT_EQ(d->boxText(2), "Main St 1");
        EXPECT_EQ(d->boxText(form_Customers::NotesBox), "Long notes");
        EXPECT_EQ(d->boxText(form_Customers::HomepageBox), "http://");
        EXPECT_TRUE(d->cmd_Apply->isEnabled());
        d->box(0)->selectAll();
        input::type(d->box(0), "Annabel");
        input::key(Qt::Key_S, Qt::ControlModifier);
        // The renewed row is appended and stays the current one: stepping
        // goes on from the customer shown, and stops at either end.
        EXPECT_EQ(keys(f->lst_Customers), (QStringList{"C2", "C3", "C1"}));
        // The order is now C2, C3, C1 with C1 current. PageDown has nowhere to go and stays on 1,
        // PageUp reaches 3, the first Minus reaches 2 and the second stays there. Plus and
        // PageDown then lead back over 3 to 1, whose boxes show the stored new Name.
        input::key(Qt::Key_PageDown);
        EXPECT_EQ(m->CurrentCustomerID, 1);
        input::key(Qt::Key_PageUp);
        EXPECT_EQ(m->CurrentCustomerID, 3);
        EXPECT_EQ(d->boxText(1), "A-3");
        input::pressToolButton(d->tlb_Step, "Minus");
        EXPECT_EQ(d->boxText(0), "Bob");
        input::pressToolButton(d->tlb_Step, "Minus");
        EXPECT_EQ(m->CurrentCustomerID, 2);
        input::pressToolButton(d->tlb_Step, "Plus");
        input::key(Qt::Key_PageDown);
        EXPECT_EQ(d->boxText(0), "Annabel");
        EXPECT_EQ(d->boxText(2), "Main St 1");
        // F11 turns from the first page to the last.
        input::key(Qt::Key_F11);
        EXPECT_EQ(d->tab_Main->currentIndex(), 2);
        input::click(d->cmd_Cancel);
    });
    ASSERT_TRUE(input::doubleClickKey(f->lst_Customers, "C1"));
    EXPECT_EQ(dialog.count(), 1);

    EXPECT_EQ(comboItems(f->cmb_Customers), (QStringList{"Anna", "Annabel", "Bob"}));
    EXPECT_EQ(f->lst_Customers->text(f->lst_Customers->row("C1"), 0), "Annabel");
    // The loan keeps the Name it was made under.
    EXPECT_EQ(f->lst_Rent->text(0, 1), "Anna");
    // The list might show a value of its own, so the stored title is checked too.
    EXPECT_EQ(stored('T', 1, "Customer"), "Anna");
}

TEST_F(CustomersTest, ACustomerGoneMeanwhileIsNotStoredAgain)
{
    addCustomer(1, {"Anna"});
    open();
    showRentPage(form_Main::RentCustomers);
    input::WhenModal dialog("form_Customers", [&](QWidget* w) {
        auto* d = static_cast<form_Customers*>(w);
        EXPECT_EQ(d->boxText(0), "Anna");
        // The rows vanish behind the open dialog, which still holds Anna's data and believes it is
        // editing customer 1.
        customers()->execute("DELETE FROM Customers");
        input::type(d->box(4), "Bergen");
        // The update finds no row. The dialog must then neither insert the customer anew nor
        // close, so the user's input stays on screen beside the message.
        input::click(d->cmd_OK);
        EXPECT_TRUE(d->isVisible());
        // The refused OK left the dialog open, and this watcher has no clean-up like withDialog's,
        // so the test closes it to end the modal loop.
        d->reject();
    });
    ASSERT_TRUE(input::doubleClickKey(f->lst_Customers, "C1"));
    EXPECT_EQ(dialog.count(), 1);
    EXPECT_EQ(Dialogs::shownTexts().value(0),
              "This Customer no longer exists in the Database. Your changes were not stored.");
    EXPECT_TRUE(customerIDs().isEmpty());
}

TEST_F(CustomersTest, TheActingCaptionsDialMailAndVisit)
{
    open();
    showRentPage(form_Main::RentCustomers);
    const QString bad = "Only Phone Numbers made of digits, \"+\", blanks and the signs \"-\", \"/\", \".\", \"(\" and "
                        "\")\" can be dialled.";
    const QString web = "Only web addresses (http, https) can be visited.";
    // Each case types text into a box, clicks the caption that acts on it, and names the address
    // handed to the opener and the message shown. "bad" and "web" stand for the two long messages
    // above. Signs are stripped from a number: "+49 (0) 171.555 66" becomes "tel:+49017155566".
    // "()-/." has only permitted signs but no digit and is refused, and "030;ext=1" is refused
    // whole rather than cut at the semicolon. An empty number does nothing, without a message.
    const struct {
        int caption;
        int box;
        const char* text;
        bool opener;
        const char* opened;    // nullptr: nothing opened
        const char* message;   // nullptr: no message
    } cases[] = {
        {5, 7, "+49 30 1234-56", true, "tel:+4930123456", nullptr},
        {6, 8, "0171 555", true, "tel:0171555", nullptr},
        // Numbers as people write them.
        {5, 7, "(030) 123-456", true, "tel:030123456", nullptr},
        {5, 7, "030/1234567", true, "tel:0301234567", nullptr},
        {6, 8, "+49 (0) 171.555 66", true, "tel:+49017155566", nullptr},
        {5, 7, "", true, nullptr, nullptr},
        {5, 7, "()-/.", true, nullptr, "bad"},
        {5, 7, "030;ext=1", true, nullptr, "bad"},
        {5, 7, "030,123", true, nullptr, "bad"},
        {5, 7, "030 123#", true, nullptr, "bad"},
        {6, 8, "+49 30", false, "tel:+4930", "Could not find or initialize Dialer."},
        {8, 10, "anna@example.org", true, "mailto:anna@example.org", nullptr},
        {8, 10, "anna@example.org?bcc=x@example.net", true, "mailto:anna@example.org%3Fbcc=x@example.net", nullptr},
        {8, 10, "a b@example.org", true, "mailto:a%20b@example.org", nullptr},
        {9, 11, "www.example.org/films", true, "http://www.example.org/films", nullptr},
        {9, 11, "https://example.org:8443/x", true, "https://example.org:8443/x", nullptr},
        {9, 11, "example.org:8080", true, "http://example.org:8080", nullptr},
        {9, 11, "http://", true, nullptr, nullptr},
        {9, 11, "javascript:alert(1)", true, nullptr, "web"},
        {9, 11, "file:///etc/passwd", true, nullptr, "web"},
        {9, 11, "mailto:anna@example.org", true, nullptr, "web"},
    };
    withDialog("New", [&](form_Customers* d) {
        // The acting captions are on the second page, which has to be showing before they can be
        // clicked.
        input::key(Qt::Key_F12);
        ASSERT_EQ(d->tab_Main->currentIndex(), 1);
        const std::pair<int, const char*> tips[] = {{5, "Click to dial Phone Number"},
                                                    {6, "Click to dial Cellular Phone Number"},
                                                    {8, "Click to send Email"},
                                                    {9, "Click to visit Homepage"}};
        for (const auto& [index, tip] : tips)
            EXPECT_EQ(d->lab_CustomerProperty[size_t(index)]->toolTip(), tip);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            opened.clear();
            Dialogs::clearShown();
            // With the opener set to fail, the address is still handed over and recorded, and the
            // message follows.
            openerWorks = c.opener;
            d->box(c.box)->clear();
            input::type(d->box(c.box), c.text);
            input::click(d->lab_CustomerProperty[size_t(c.caption)]);
            EXPECT_EQ(opened, c.opened ? QStringList{c.opened} : QStringList());
            // A null message means none is expected, the two short words are swapped for the long
            // texts, and anything else is compared as written.
            const QString message = !c.message                       ? QString()
                                    : QLatin1String(c.message) == "bad" ? bad
                                    : QLatin1String(c.message) == "web" ? web
                                                                        : QString(c.message);
            EXPECT_EQ(Dialogs::shownTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        }
    });
}

TEST_F(CustomersTest, DeletingCustomersAndHistoryRowsAsksAndKeepsTheLoans)
{
    addCustomer(1, {"Anna"});
    addCustomer(2, {"Bob O'Neil"});
    addCustomer(3, {"Carla"});
    addTitle('D', 1, "Alien", {{"Customer", "Anna"}});
    // Three of the four rows are Bob's, but the one with the medium "X" is not listed. It stays in
    // the table, so it counts in historyRows() though not in the list: two rows listed, four
    // stored.
    addHistory(1, "Brazil", "Bob O'Neil", "T");
    addHistory(2, "Casablanca", "Anna", "D");
    addHistory(3, "Dune", "Bob O'Neil", "L");
    addHistory(4, "Eraserhead", "Bob O'Neil", "X");
    open();

    // History of a Name with an apostrophe; a row of an unknown medium is
    // not listed.
    showRentPage(form_Main::RentCustomers);
    ASSERT_TRUE(input::clickKey(f->lst_Customers, "C2"));
    ASSERT_TRUE(input::clickTab(f->tab_Rent, form_Main::RentHistory));
    // A key is the medium's letter followed by the ID, so rows 1 and 3 appear as T1 and L3.
    EXPECT_EQ(keys(f->lst_History), (QStringList{"T1", "L3"}));
    EXPECT_EQ(texts(f->lst_History, 0), (QStringList{"Brazil", "01.02.2003", "04.05.2006", ""}));
    EXPECT_EQ(f->cmb_Customers->currentText(), "Bob O'Neil");
    EXPECT_EQ(f->lab_Count->text(), "2");
    ASSERT_TRUE(input::clickKey(f->lst_History, "L3"));
    // No comes first: the question alone must not remove anything, so all four rows are still
    // stored.
    Dialogs::setNextAnswer(Dialogs::Answer::No);
    mainKey(Qt::Key_Delete);
    EXPECT_EQ(historyRows().size(), 4);
    Dialogs::clearShown();
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    mainKey(Qt::Key_Delete);
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{"Do you really want to remove the selected Titles from the Customer's Rent History?"});
    // Only L3 is gone. Anna's row and Bob's unlisted one are untouched.
    EXPECT_EQ(historyRows().size(), 3);
    EXPECT_EQ(keys(f->lst_History), QStringList{"T1"});
    EXPECT_EQ(f->lab_Count->text(), "1");
    // A row listed but none selected: the question, and Yes removes nothing.
    ASSERT_TRUE(input::clickKey(f->lst_History, "T1"));
    // A click with Ctrl toggles a row, so it takes the plain click before it to reach a list with
    // a row but no selection.
    ASSERT_TRUE(input::clickKey(f->lst_History, "T1", Qt::ControlModifier));
    ASSERT_TRUE(f->lst_History->selectedRows().isEmpty());
    Dialogs::clearShown();
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    mainKey(Qt::Key_Delete);
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{"Do you really want to remove the selected Titles from the Customer's Rent History?"});
    EXPECT_EQ(historyRows().size(), 3);
    EXPECT_EQ(keys(f->lst_History), QStringList{"T1"});

    // Two customers; their loans stay on the rented-titles list. Nothing
    // selected: the question, and Yes deletes nothing.
    ASSERT_TRUE(input::clickTab(f->tab_Rent, form_Main::RentCustomers));
    ASSERT_TRUE(input::clickKey(f->lst_Customers, "C2"));
    ASSERT_TRUE(input::clickKey(f->lst_Customers, "C2", Qt::ControlModifier));
    ASSERT_TRUE(f->lst_Customers->selectedRows().isEmpty());
    Dialogs::clearShown();
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    mainKey(Qt::Key_Delete);
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"Do you really want to Delete the selected Customers?"});
    // C2 was the last row clicked, yet it survives: deleting goes by the selection, not by the row
    // used last.
    EXPECT_EQ(customerIDs(), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(keys(f->lst_Customers), (QStringList{"C1", "C2", "C3"}));
    ASSERT_TRUE(input::clickKey(f->lst_Customers, "C1"));
    ASSERT_TRUE(input::clickKey(f->lst_Customers, "C3", Qt::ControlModifier));
    Dialogs::clearShown();
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    // The menu entry is used here instead of the Delete key; both must ask the same question.
    input::triggerAction(f.get(), "mnu_TitleDelete");
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"Do you really want to Delete the selected Customers?"});
    EXPECT_EQ(customerIDs(), QList<qint64>{2});
    EXPECT_EQ(keys(f->lst_Customers), QStringList{"C2"});
    EXPECT_EQ(comboItems(f->cmb_Customers), QStringList{"Bob O'Neil"});
    EXPECT_EQ(f->lab_Count->text(), "1");
    // The only customer left becomes the current one, so the current ID does not point to a
    // deleted row.
    EXPECT_EQ(m->CurrentCustomerID, 2);
    // Anna is deleted, but her loan carries her Name itself and so stays listed. Her history row
    // is kept in the same way.
    EXPECT_EQ(keys(f->lst_Rent), QStringList{"D1"});
    EXPECT_EQ(historyRows().size(), 3);
}

TEST_F(CustomersTest, TheCustomersFileIsReadableByItsOwnerOnly)
{
    const QString file = m->AppDir + sc::CustomersFile;
    // These bits must all be clear. Execute bits are not looked at.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // As the first run seeded it, and as the program makes a missing one.
    EXPECT_EQ(QFile::permissions(file) & others, QFile::Permissions());
    // With the file removed, open() has to create it, which is a different path from the seeding
    // checked above and must restrict the permissions too.
    ASSERT_TRUE(QFile::remove(file));
    open();
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QFile::permissions(file) & others, QFile::Permissions());
    // The restriction must not shut out the owner, and the enabled tab shows that the new file can
    // be used.
    EXPECT_TRUE(QFile::permissions(file) & QFile::WriteOwner);
    EXPECT_TRUE(f->tab_Rent->isTabEnabled(form_Main::RentCustomers));
}

TEST_F(CustomersTest, WhenTheEngineFailsNothingIsStoredOrDeletedAndTheInputStays)
{
    addCustomer(1, {"Anna"});
    addCustomer(2, {"Bob"});
    open();
    showRentPage(form_Main::RentCustomers);
    withDialog("New", [&](form_Customers* d) {
        input::type(d->box(0), "Carla");
        {
            // The fault lasts as long as this block. Its end restores the engine, which the second
            // OK relies on. One failure means that the dialog did not retry by itself.
            DatabaseFault fault({"INSERT"});
            input::click(d->cmd_OK);
            EXPECT_EQ(fault.failures(), 1);
        }
        EXPECT_TRUE(d->isVisible());
        // Only the beginning is compared, because text that may vary follows the blank line.
        EXPECT_TRUE(Dialogs::shownTexts().value(0).startsWith("The Customer could not be stored.\n\n"));
        // The mode has to stay "New" after the failure. Had it gone to "Edit", the next OK would
        // look for a row that does not exist instead of inserting customer 3.
        EXPECT_EQ(m->DialogMode, "New");
        // The same OK works once the engine does.
        input::click(d->cmd_OK);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(customerIDs(), (QList<qint64>{1, 2, 3}));

    ASSERT_TRUE(input::clickKey(f->lst_Customers, "C1"));
    ASSERT_TRUE(input::clickKey(f->lst_Customers, "C2", Qt::ControlModifier));
    Dialogs::clearShown();
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    {
        DatabaseFault fault({"DELETE"}, 1);
        mainKey(Qt::Key_Delete);
    }
    // The first text is the question and the second the failure, so index 1 is the one to examine.
    ASSERT_EQ(Dialogs::shownTexts().size(), 2);
    EXPECT_TRUE(Dialogs::shownTexts()[1].startsWith("The selected Customers could not be deleted; nothing was "
                                                    "changed."));
    // Deleting is all or nothing: both customers are still stored and listed, even though the user
    // had answered Yes.
    EXPECT_EQ(customerIDs(), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(keys(f->lst_Customers), (QStringList{"C1", "C2", "C3"}));
    // A failed run has to hide the progress bar as well.
    EXPECT_FALSE(f->prg_Main->isVisible());
}

TEST_F(CustomersTest, HistoryNamesCompareInTheirLetterCase)
{
    // Three spellings of one name are in play. "Bob" and "bob" are separate customers, while "BOB"
    // appears in the history only.
    addCustomer(1, {"Bob"});
    addCustomer(2, {"bob"});
    addHistory(1, "Alien", "Bob", "T");
    addHistory(2, "Brazil", "bob", "D");
    addHistory(3, "Casablanca", "BOB", "L");
    open();

    // Bob's history is his alone; deleting all of it leaves the others' rows.
    showRentPage(form_Main::RentCustomers);
    ASSERT_TRUE(input::clickKey(f->lst_Customers, "C1"));
    ASSERT_TRUE(input::clickTab(f->tab_Rent, form_Main::RentHistory));
    EXPECT_EQ(f->cmb_Customers->currentText(), "Bob");
    // A comparison that ignores case would list D2 and L3 here too, and the deletion below would
    // take them along.
    ASSERT_EQ(keys(f->lst_History), QStringList{"T1"});
    ASSERT_TRUE(input::clickKey(f->lst_History, "T1"));
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    mainKey(Qt::Key_Delete);
    EXPECT_TRUE(keys(f->lst_History).isEmpty());
    QStringList customersLeft;
    // Column 2 of a history row holds the customer's Name.
    for (const QStringList& row : historyRows())
        customersLeft << row.value(2);
    EXPECT_EQ(customersLeft, (QStringList{"bob", "BOB"}));

    ASSERT_TRUE(input::clickTab(f->tab_Rent, form_Main::RentCustomers));
    ASSERT_TRUE(input::clickKey(f->lst_Customers, "C2"));
    ASSERT_TRUE(input::clickTab(f->tab_Rent, form_Main::RentHistory));
    EXPECT_EQ(keys(f->lst_History), QStringList{"D2"});
}

TEST_F(CustomersTest, ClosingWithTheFocusInTheNotesRunsNothingOfTheGoneDialog)
{
    open();
    showRentPage(form_Main::RentCustomers);
    // The focus is still in the dialog when the command destroys it; the
    // sanitizer tree tells whether the dialog's focus watch ran then.
    QPointer<QWidget> notes;
    EXPECT_EQ(withDialog("New", [&](form_Customers* d) {
                  // The page is found by looking for the notes box, so the test does not depend on
                  // the order of pages. If none held it, page would end at count() and name no
                  // tab.
                  int page = 0;
                  while (page < d->tab_Main->count() && !d->tab_Main->widget(page)->isAncestorOf(d->notesBox()))
                      ++page;
                  ASSERT_TRUE(input::clickTab(d->tab_Main, page));
                  // A QPointer becomes null by itself when its widget is destroyed, so it can be
                  // tested after the dialog is gone, when a plain pointer would dangle.
                  notes = d->notesBox();
                  ASSERT_TRUE(input::click(d->notesBox()));
                  // Focus may arrive only after events are processed. The wait makes sure that
                  // Cancel is clicked while the notes have it, which is the case under test.
                  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == notes; }));
                  ASSERT_TRUE(input::click(d->cmd_Cancel));
              }),
              1);
    // The dialog has really been destroyed, and not merely hidden, so the situation did occur.
    EXPECT_TRUE(notes.isNull());
}

// A Ctrl chord acts once whichever of its keys is let go first: fast typing
// often lets Ctrl go before the letter.
TEST_F(CustomersTest, CtrlSAppliesOnceInEitherReleaseOrder)
{
    open();
    showRentPage(form_Main::RentCustomers);
    const int shown = withDialog("New", [&](form_Customers* d) {
        // Without a Name each Apply says so, once.
        for (const input::Release order : {input::Release::KeyFirst, input::Release::ModifiersFirst}) {
            SCOPED_TRACE(int(order));
            // The focus is moved away in each round; otherwise the second round would find it in
            // the Name box left over from the first.
            d->box(4)->setFocus();
            Dialogs::clearShown();
            ASSERT_TRUE(input::chord(Qt::Key_S, Qt::ControlModifier, order));
            EXPECT_EQ(Dialogs::shownTexts(), QStringList{"You have to enter a Customer Name."});
            EXPECT_EQ(QApplication::focusWidget(), d->box(0));
        }
        // With one the customer is stored, in either order.
        const struct {
            input::Release order;
            const char* name;
        } stores[] = {{input::Release::KeyFirst, "Eva"}, {input::Release::ModifiersFirst, "Eva Lind"}};
        for (const auto& c : stores) {
            SCOPED_TRACE(c.name);
            // The new name replaces the old one. The first round inserts customer 1 and the
            // second, now editing, renames it, so findKey(1) fits both rounds and a single ID is
            // left at the end.
            d->box(0)->selectAll();
            input::type(d->box(0), c.name);
            ASSERT_TRUE(input::chord(Qt::Key_S, Qt::ControlModifier, c.order));
            auto db = customers();
            auto rs = db->openRecordset("Customers");
            ASSERT_TRUE(rs->findKey(1));
            EXPECT_EQ(rs->field("Name"), c.name);
        }
        // The letter alone after a chord is typed.
        input::key(Qt::Key_S);
        // Exactly one "s" is added to "Eva Lind": the plain key is typed, and the chord before it
        // left no letter behind.
        EXPECT_EQ(d->boxText(0), "Eva Linds");
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(customerIDs(), (QList<qint64>{1}));
}
