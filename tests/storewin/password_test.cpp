/*
 * Works the password prompt and the properties dialog through their real widgets and checks what
 * they show and what reaches the collection file. A PromptDriver answers modal prompts from a
 * queue, so answers are queued before the call that raises the prompt: a protected collection asks
 * once when it is opened and again when the dialog turns to its Password page. Some tests set
 * widgets directly, others send mouse and key input as a person would. Afterwards stored() reads
 * the password back through its own connection, while m->DataRecordset shows the info fields.
 */
#include "input.h"
#include "PromptDriver.h"
#include "opendb_support.h"

#include "core/Dialogs.h"
#include "store/CollectionPassword.h"
#include "store/OpenDatabase.h"
#include "storewin/form_Properties.h"

#include <QFile>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

using platform::Dialogs;
namespace pw = sc::password;

TEST(FormPassword, OkOnlyForTheRightPassword)
{
    form_Password f(pw::makeDigest("Heat"));
    EXPECT_EQ(f.windowTitle(), "Scenecase Password Protection");
    for (const char* n : {"lab_Text", "txt_Password", "cmd_OK", "img_Lock", "cmd_Cancel"})
        EXPECT_TRUE(f.findChild<QWidget*>(n)) << n;
    EXPECT_EQ(f.lab_Text->text(), "You need to enter the correct Password to work with this Database:");
    EXPECT_EQ(f.txt_Password->echoMode(), QLineEdit::Password);
    modal_guard::ExpectModal shown("form_Password");
    f.show();
    EXPECT_FALSE(f.cmd_OK->isEnabled());
    EXPECT_TRUE(f.img_Lock->isVisible());
    EXPECT_FALSE(f.cmd_Cancel->isVisible());

    // type() returns once tim_Check has stopped, so the button state read next is the result of
    // the check and not the locked state during typing. A mere beginning of the password must not
    // pass.
    PromptDriver::type(&f, "Hea");
    EXPECT_FALSE(f.cmd_OK->isEnabled());
    PromptDriver::type(&f, "Heat");
    EXPECT_TRUE(f.cmd_OK->isEnabled());
    EXPECT_TRUE(f.cmd_OK->isDefault());
    EXPECT_FALSE(f.img_Lock->isVisible());
    // The check waits for a pause in typing; until then OK is not offered.
    QTest::keyClick(f.txt_Password, Qt::Key_Exclam);
    EXPECT_FALSE(f.cmd_OK->isEnabled());
    EXPECT_FALSE(f.cmd_OK->isDefault());
    EXPECT_TRUE(f.img_Lock->isVisible());
    EXPECT_TRUE(f.tim_Check->isActive());
    // The text is "Heat" again, but the earlier success is not reused: OK comes back only after a
    // new check.
    QTest::keyClick(f.txt_Password, Qt::Key_Backspace);
    EXPECT_FALSE(f.cmd_OK->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.cmd_OK->isEnabled(); }, 10000));
    // A wrong text after a right one must take back the default state too, or Enter would still
    // lead to OK.
    PromptDriver::type(&f, "Heat!");
    EXPECT_FALSE(f.cmd_OK->isEnabled());
    EXPECT_FALSE(f.cmd_OK->isDefault());
    EXPECT_TRUE(f.img_Lock->isVisible());
    // Nothing about the password shows on the window.
    for (QWidget* w : f.findChildren<QWidget*>())
        EXPECT_TRUE(w->toolTip().isEmpty());

    PromptDriver::type(&f, "Heat");
    f.cmd_OK->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST(FormPassword, EscapeRejects)
{
    form_Password f("Plain");
    modal_guard::ExpectModal shown("form_Password");
    f.show();
    // The right password is in the box, and Escape still rejects. The text given to the form is a
    // plain one here, not a digest.
    f.txt_Password->setText("Plain");
    PromptDriver::pressEscape(&f);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_FALSE(f.isVisible());
}

// ---------------------------------------------------------------- properties

class PropertiesTest : public CollectionTest {
protected:
    void open(const QString& p)
    {
        m->CurrentDatabasePath = p;
        ASSERT_EQ(sc::OpenDatabase(*m, "0"), sc::OpenResult::Opened);
    }
    QString stored() const
    {
        // A separate connection reads what is stored in the file, whatever the dialog or m still
        // hold in memory.
        auto db = dao::Database::open(m->CurrentDatabasePath, "MS Access;PWD=quibbel");
        auto rs = db->openRecordset("Data");
        rs->moveFirst();
        return rs->field("Password");
    }
    // The row has no Password entry, so collections made from it are unprotected and open without
    // a prompt.
    Row info = {{"Title", "Westerns"}, {"Author", "Jo"}, {"Company", "Home"}, {"Comments", "line 1\nline 2"}};
};

TEST_F(PropertiesTest, ShowsTheFileAndTheDataRow)
{
    // The row lists are tapes, LaserDiscs and DVDs in that order, which gives the counts 2, 1 and
    // 0 checked below.
    const QString p = makeCollection("My Films.twdb", {{{"ID", "1"}}, {{"ID", "2"}}}, {{{"ID", "1"}}}, {}, info);
    open(p);
    form_Properties f(*m);
    EXPECT_EQ(f.windowTitle(), "Properties");
    ASSERT_EQ(f.tab_Main->count(), 3);
    EXPECT_EQ(f.tab_Main->tabText(0), "General ");
    EXPECT_EQ(f.tab_Main->tabText(1), "Info ");
    EXPECT_EQ(f.tab_Main->tabText(2), "Password ");
    // The password boxes carry an index in their object names, "txt_Password(0)", while the code
    // reaches them as txt_Password[0].
    for (const char* n : {"tab_Main", "cmd_OK", "cmd_Cancel", "txt_Name", "txt_Type", "txt_Location", "txt_Filename",
                          "txt_Size", "txt_DateCreated", "txt_DateModified", "txt_DateAccessed", "txt_Title",
                          "txt_Author", "txt_Company", "txt_Comments", "lab_Tapes", "lab_LDs", "lab_DVDs",
                          "txt_Password(0)", "txt_Password(1)", "cmd_Password"})
        EXPECT_TRUE(f.findChild<QWidget*>(n)) << n;
    EXPECT_EQ(f.txt_Name->text(), "My Films");
    EXPECT_TRUE(f.txt_Name->font().bold());
    EXPECT_EQ(f.txt_Type->text(), "Korvel Scenecase Database");
    EXPECT_EQ(f.txt_Location->text(), path("films"));
    EXPECT_EQ(f.txt_Filename->text(), "My Films.twdb");
    EXPECT_EQ(f.txt_Size->text(), form_Properties::sizeText(QFileInfo(p).size()));
    // Creation and access times are checked for their form only; the modification time is also
    // compared with the file's own, month first.
    const QRegularExpression time("^\\d\\d\\.\\d\\d\\.\\d{4}  \\d\\d:\\d\\d:\\d\\d$");
    for (QLineEdit* e : {f.txt_DateCreated, f.txt_DateModified, f.txt_DateAccessed})
        EXPECT_TRUE(time.match(e->text()).hasMatch()) << e->text().toStdString();
    EXPECT_EQ(f.txt_DateModified->text(), QFileInfo(p).lastModified().toString("MM.dd.yyyy  hh:mm:ss"));
    EXPECT_EQ(f.lab_Tapes->text(), "2");
    EXPECT_EQ(f.lab_LDs->text(), "1");
    EXPECT_EQ(f.lab_DVDs->text(), "0");
    EXPECT_EQ(f.txt_Title->text(), "Westerns");
    EXPECT_EQ(f.txt_Author->text(), "Jo");
    EXPECT_EQ(f.txt_Company->text(), "Home");
    EXPECT_EQ(f.txt_Comments->toPlainText(), "line 1\nline 2");
    // No password: empty boxes, confirmation and "No Protection" off.
    EXPECT_TRUE(f.txt_Password[0]->text().isEmpty());
    EXPECT_FALSE(f.txt_Password[1]->isEnabled());
    EXPECT_FALSE(f.cmd_Password->isEnabled());
    EXPECT_EQ(f.cmd_Password->text(), "No Protection");
    EXPECT_TRUE(f.cmd_OK->isDefault());
}

// The dialog keeps one size whichever page strip tab is clicked.
TEST_F(PropertiesTest, EveryPageShowsInOneWindowSize)
{
    open(makeCollection("My Films.twdb", {}, {}, {}, info));
    form_Properties f(*m);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    const QSize first = f.size();
    QTabBar* bar = f.tab_Main->tabBar();
    // The dialog starts on page 0. The order visits each page and then goes from 0 straight to 2,
    // so a size that depends on the page left would show as well.
    for (int page : {1, 2, 0, 2}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(input::click(bar, Qt::LeftButton, {}, bar->tabRect(page).center()));
        ASSERT_EQ(f.tab_Main->currentIndex(), page);
        // Layout requests posted by the page change are handled here; without this the old size
        // could be measured.
        QCoreApplication::processEvents();
        EXPECT_EQ(f.size(), first);
        // Nothing on the page is cut.
        for (QWidget* w : f.tab_Main->currentWidget()->findChildren<QWidget*>()) {
            // Hidden widgets may never have been laid out, so their height says nothing. The
            // smaller of the two hints is the limit, because widgets that scroll can rightly be
            // lower than their preferred height.
            if (w->isVisible())
                EXPECT_GE(w->height(), std::min(w->sizeHint().height(), w->minimumSizeHint().height()))
                    << w->objectName().toStdString();
        }
    }
    f.reject();
}

TEST_F(PropertiesTest, NameLosesOnlyATwdbExtension)
{
    // The extension stays because it is not twdb; "My Films.twdb" is shown as "My Films" in the
    // test above.
    open(makeCollection("Films.backup"));
    form_Properties f(*m);
    EXPECT_EQ(f.txt_Name->text(), "Films.backup");
}

TEST_F(PropertiesTest, SizeInKilobytesWithTheUsersSeparator)
{
    // A default QLocale is a copy of the current default, which is shared by the whole process and
    // so has to be put back at the end. EXPECT does not leave the test, so the last line is
    // reached even after a mismatch.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(form_Properties::sizeText(1536), "1,5 KB (1536 Bytes)");
    // 1000 / 1024 is 0.9765625, and all its digits are shown without rounding.
    EXPECT_EQ(form_Properties::sizeText(1000), "0,9765625 KB (1000 Bytes)");
    // 2048000 / 1024 is 2000, written without a thousands separator; the same holds for 1001 in
    // the English case below.
    EXPECT_EQ(form_Properties::sizeText(2048000), "2000 KB (2048000 Bytes)");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(form_Properties::sizeText(1536), "1.5 KB (1536 Bytes)");
    EXPECT_EQ(form_Properties::sizeText(0), "0 KB (0 Bytes)");
    EXPECT_EQ(form_Properties::sizeText(1025024), "1001 KB (1025024 Bytes)");
    QLocale::setDefault(saved);
}

TEST_F(PropertiesTest, OkStoresTheInfoAndKeepsAnUntouchedPassword)
{
    // Three stored forms: a plain password, a digest, and "@~@", which the dialog shows as no
    // protection. OK has to leave each of them exactly as it was.
    for (const QString& kept : {QString("Plain Old"), pw::makeDigest("Heat"), QString("@~@")}) {
        SCOPED_TRACE(kept.toStdString());
        Row data = info;
        data["Password"] = kept;
        // The length of the stored text makes the file names differ: "Plain Old" gives F9.twdb and
        // "@~@" gives F3.twdb.
        const QString p = makeCollection(QString("F%1.twdb").arg(kept.size()), {}, {}, {}, data);
        PromptDriver prompts;
        // One answer is enough, for the opening. The test goes to the Info page only, so the
        // Password page does not ask.
        prompts.thenType(kept == "@~@" ? "" : kept.startsWith("pbkdf2") ? "Heat" : kept);
        open(p);
        form_Properties f(*m);
        const bool protectedFile = kept != "@~@";
        // The boxes of a protected file hold a fixed placeholder in place of the stored value.
        // Leaving it untouched in both boxes is what tells OK to keep the password.
        EXPECT_EQ(f.txt_Password[0]->text(), protectedFile ? form_Properties::placeholder() : QString());
        EXPECT_EQ(f.txt_Password[1]->text(), f.txt_Password[0]->text());
        EXPECT_NE(f.txt_Password[0]->text(), kept);
        f.tab_Main->setCurrentIndex(1);
        f.txt_Title->setText("Noir");
        f.txt_Comments->setPlainText("new");
        f.cmd_OK->click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
        // Compared as stored text: an untouched plain password is not turned into a digest either.
        EXPECT_EQ(stored(), kept);
        EXPECT_EQ(m->DataRecordset->field("Title"), "Noir");
        EXPECT_EQ(m->DataRecordset->field("Comments"), "new");
        // A field nobody edited is still there after saving.
        EXPECT_EQ(m->DataRecordset->field("Author"), "Jo");
        EXPECT_EQ(prompts.unexpected, 0);
    }
}

TEST_F(PropertiesTest, MismatchedBoxesStoreNothing)
{
    open(makeCollection("F.twdb", {}, {}, {}, info));
    form_Properties f(*m);
    f.tab_Main->setCurrentIndex(2);
    f.txt_Password[0]->setText("one");
    f.txt_Password[1]->setText("two");
    // An edit on another page shows that a mismatch holds back the whole dialog, not just the
    // password.
    f.txt_Title->setText("changed");
    f.cmd_OK->click();
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"Your passwords do not match. Please re-enter."});
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown()[0].icon, Dialogs::Icon::Warning);
    EXPECT_EQ(Dialogs::shown()[0].title, "Korvel Scenecase");
    EXPECT_EQ(stored(), "");
    // Puts the shared recordset on its one row before the field is read.
    m->DataRecordset->moveFirst();
    EXPECT_EQ(m->DataRecordset->field("Title"), "Westerns");
}

TEST_F(PropertiesTest, ANewPasswordIsStoredAsADigestThatOpensTheFile)
{
    const QString p = makeCollection("F.twdb", {}, {}, {}, {{"Password", "Plain Old"}});
    PromptDriver prompts;
    prompts.thenType("Plain Old");   // at the opening
    prompts.thenType("Plain Old");   // at the Password page
    open(p);
    form_Properties f(*m);
    f.tab_Main->setCurrentIndex(2);
    // The page change raises the prompt and returns once it is answered, so the second prompt is
    // already counted here.
    EXPECT_EQ(prompts.shown, 2);
    f.txt_Password[0]->setText("Brand New");
    f.txt_Password[1]->setText("Brand New");
    f.cmd_OK->click();
    ASSERT_EQ(f.result(), QDialog::Accepted);
    const QString s = stored();
    // The file held a plain password; a new one is stored as a digest.
    EXPECT_TRUE(pw::isDigest(s));
    EXPECT_TRUE(pw::matches("Brand New", s));
    EXPECT_FALSE(pw::matches("Plain Old", s));

    // Only the new password opens it now.
    prompts.then([](form_Password* pr) {
        PromptDriver::type(pr, "Plain Old");
        EXPECT_FALSE(pr->cmd_OK->isEnabled());
        PromptDriver::type(pr, "Brand New");
        pr->cmd_OK->click();
    });
    const QString other = makeCollection("Other.twdb");
    // Another collection is opened in between, so p is not the current one when it is opened
    // again.
    open(other);
    open(p);
    EXPECT_EQ(prompts.shown, 3);
    EXPECT_EQ(prompts.unexpected, 0);
}

TEST_F(PropertiesTest, NoProtectionRemovesThePassword)
{
    const QString p = makeCollection("F.twdb", {}, {}, {}, {{"Password", pw::makeDigest("Heat")}});
    PromptDriver prompts;
    prompts.thenType("Heat");
    prompts.thenType("Heat");
    open(p);
    form_Properties f(*m);
    f.tab_Main->setCurrentIndex(2);
    EXPECT_TRUE(f.cmd_Password->isEnabled());
    // Empties both boxes. With the first one empty, the confirmation and the button itself go off,
    // as for a file without a password.
    f.cmd_Password->click();
    EXPECT_TRUE(f.txt_Password[0]->text().isEmpty());
    EXPECT_TRUE(f.txt_Password[1]->text().isEmpty());
    EXPECT_FALSE(f.txt_Password[1]->isEnabled());
    EXPECT_FALSE(f.cmd_Password->isEnabled());
    f.cmd_OK->click();
    ASSERT_EQ(f.result(), QDialog::Accepted);
    // Two empty boxes at OK store an empty password.
    EXPECT_EQ(stored(), "");
    // Opens without a prompt from now on.
    open(makeCollection("Other.twdb"));
    open(p);
    // Still the two prompts from before, so reopening the file asked for nothing.
    EXPECT_EQ(prompts.shown, 2);
    EXPECT_EQ(prompts.unexpected, 0);
}

TEST_F(PropertiesTest, TheConfirmationBoxFollowsTheFirst)
{
    open(makeCollection("F.twdb"));
    form_Properties f(*m);
    f.tab_Main->setCurrentIndex(2);
    EXPECT_FALSE(f.txt_Password[1]->isEnabled());
    f.txt_Password[0]->setText("a");
    EXPECT_TRUE(f.txt_Password[1]->isEnabled());
    EXPECT_TRUE(f.cmd_Password->isEnabled());
    f.txt_Password[1]->setText("a");
    // Clearing the first box clears the second too; otherwise a leftover confirmation in a
    // disabled box would count as a mismatch that nobody could correct.
    f.txt_Password[0]->clear();
    EXPECT_TRUE(f.txt_Password[1]->text().isEmpty());
    EXPECT_FALSE(f.txt_Password[1]->isEnabled());
    EXPECT_FALSE(f.cmd_Password->isEnabled());
}

TEST_F(PropertiesTest, EscapeAtThePasswordPagePromptEndsTheProgram)
{
    const QString p = makeCollection("F.twdb", {}, {}, {}, {{"Password", pw::makeDigest("Heat")}});
    PromptDriver prompts;
    prompts.thenType("Heat");
    // The first answer serves the opening, the Escape the prompt of the Password page.
    prompts.thenEscape();
    open(p);
    form_Properties f(*m);
    modal_guard::ExpectModal shown("form_Properties");
    f.show();
    f.tab_Main->setCurrentIndex(2);
    EXPECT_EQ(prompts.shown, 2);
    // Escape there asks the program to quit and also closes the properties dialog as rejected,
    // while the password in the file stays.
    EXPECT_EQ(hooks.quits, 1);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(pw::matches("Heat", stored()));
}

TEST_F(PropertiesTest, CancelStoresNothing)
{
    const QString p = makeCollection("F.twdb", {}, {}, {}, info);
    open(p);
    form_Properties f(*m);
    f.txt_Title->setText("changed");
    // The boxes match, so OK would accept them; only Cancel keeps them from being stored.
    f.txt_Password[0]->setText("pw");
    f.txt_Password[1]->setText("pw");
    f.cmd_Cancel->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(stored(), "");
    m->DataRecordset->moveFirst();
    EXPECT_EQ(m->DataRecordset->field("Title"), "Westerns");
}

// ------------------------------------------------------------ events

// The password prompt as a person uses it: typing decides OK, Enter takes
// the right password, Escape ends.
TEST(FormPassword, TypingEnterAndEscapeThroughTheKeyboard)
{
    // Both rounds type the same text and differ in the last key, so Escape is tried while OK is
    // enabled and Enter would accept.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        form_Password f(pw::makeDigest("Heat"));
        modal_guard::ExpectModal shown("form_Password");
        ASSERT_TRUE(input::showActive(&f));
        // The typing below needs the focus in the password box, and input::key names no widget at
        // all.
        EXPECT_EQ(QApplication::focusWidget(), f.txt_Password);
        ASSERT_TRUE(input::type(f.txt_Password, "Hea"));
        EXPECT_FALSE(f.cmd_OK->isEnabled());
        EXPECT_TRUE(f.img_Lock->isVisible());
        // Enter on an incomplete password must not close the prompt, since OK is disabled.
        ASSERT_TRUE(input::key(Qt::Key_Return));
        EXPECT_TRUE(f.isVisible());
        // Typed after the "Hea" already in the box, which makes "Heat".
        ASSERT_TRUE(input::type(f.txt_Password, "t"));
        // The password is checked once typing pauses.
        EXPECT_TRUE(QTest::qWaitFor([&f] { return f.cmd_OK->isEnabled(); }, 3000));
        EXPECT_FALSE(f.img_Lock->isVisible());
        ASSERT_TRUE(input::key(escape ? Qt::Key_Escape : Qt::Key_Return));
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), escape ? QDialog::Rejected : QDialog::Accepted);
    }
}

// The properties dialog as a person uses it: pages, boxes, buttons, keys.
TEST_F(PropertiesTest, EveryControlAnswersAPersonsInput)
{
    const QString p = makeCollection("F.twdb", {}, {}, {}, {{"Password", pw::makeDigest("Heat")}});
    PromptDriver prompts;
    prompts.thenType("Heat");   // at the opening
    prompts.thenType("Heat");   // at the Password page
    open(p);
    form_Properties f(*m);
    modal_guard::ExpectModal shown("form_Properties");
    ASSERT_TRUE(input::showActive(&f));
    QTabBar* pages = f.tab_Main->tabBar();
    // Clicks the middle of a tab, so the page changes through the tab bar as it does for a person,
    // not through setCurrentIndex.
    auto clickTab = [pages](int i) { return input::click(pages, Qt::LeftButton, {}, pages->tabRect(i).center()); };

    ASSERT_TRUE(clickTab(1));
    EXPECT_EQ(QApplication::focusWidget(), f.txt_Title);
    // In the comments Enter starts a new line; elsewhere it is OK.
    ASSERT_TRUE(input::click(f.txt_Comments));
    // While the comments have the focus OK is not the default button, so Enter reaches the text.
    // Moving to the author box makes it the default again.
    EXPECT_FALSE(f.cmd_OK->isDefault());
    ASSERT_TRUE(input::type(f.txt_Comments, "a"));
    ASSERT_TRUE(input::key(Qt::Key_Return));
    ASSERT_TRUE(input::type(f.txt_Comments, "b"));
    EXPECT_EQ(f.txt_Comments->toPlainText(), "a\nb");
    ASSERT_TRUE(input::click(f.txt_Author));
    EXPECT_TRUE(f.cmd_OK->isDefault());

    // The Password page asks for the password first.
    ASSERT_TRUE(clickTab(2));
    EXPECT_EQ(prompts.shown, 2);
    // Back from the prompt, the window has the focus in the first box.
    ASSERT_TRUE(input::showActive(&f));
    EXPECT_EQ(QApplication::focusWidget(), f.txt_Password[0]);
    ASSERT_TRUE(input::click(f.cmd_Password));
    EXPECT_TRUE(f.txt_Password[0]->text().isEmpty());
    EXPECT_FALSE(f.txt_Password[1]->isEnabled());
    ASSERT_TRUE(input::type(f.txt_Password[0], "one"));
    EXPECT_TRUE(f.txt_Password[1]->isEnabled());
    ASSERT_TRUE(input::type(f.txt_Password[1], "two"));
    // Forgets earlier messages, so the list checked next holds only what this click on OK brought
    // up.
    Dialogs::clearShown();
    ASSERT_TRUE(input::click(f.cmd_OK));
    EXPECT_EQ(messages(), QStringList{"Your passwords do not match. Please re-enter."});
    // The mismatch leaves the dialog open for another try.
    EXPECT_TRUE(f.isVisible());
    ASSERT_TRUE(input::key(Qt::Key_Escape));
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    // "No Protection" was clicked and new text typed, yet after Escape the old password still
    // matches: changes on this page reach the file only through OK.
    EXPECT_TRUE(pw::matches("Heat", stored()));
    EXPECT_EQ(prompts.unexpected, 0);
}
