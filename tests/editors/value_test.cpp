/*
 * Checks the dialog that adds up prices, money spent and savings, and the savings line that the
 * tape editor shows while typing. The fixture stores four titles with different currency texts;
 * each test selects rows or presses medium buttons and compares the five result boxes as text.
 * "Selected" counts the selected rows of the page shown, while the medium buttons count whole
 * tables and can be combined. Results are worked out when the dialog is made and again on each
 * button press, so a changed selection needs a press of "Selected" to show.
 */
#include "input.h"
#include "modal_guard.h"
#include "editor_fixture.h"

#include "editors/form_Value.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

class ValueTest : public EditorTest {
protected:
    void SetUp() override
    {
        // The base class has to run first: addTitle and the lists used below belong to it.
        EditorTest::SetUp();
        addTitle('D', 1, "Disc One", {{"Price", "$10.00"}});                       // paid = price
        addTitle('D', 2, "Disc Two", {{"Price", "$20.00"}, {"Price Paid", "$15.00"}});
        addTitle('T', 1, "Tape One", {{"Price", "$30"}, {"Price Paid", "$20"}});
        addTitle('L', 7, "Laser Seven", {{"Price", "5,00 EUR"}, {"Price Paid", "4,00 EUR"}});
        fillLists();
        // Each test starts on the page of all media with nothing selected, because "Selected"
        // reads the list of the page shown.
        f->tab_Main->setCurrentIndex(form_Main::PageAll);
        f->lst_All->clearRowSelection();
    }

    // The order is number of titles, value, spent, saved and percent; the expected lists below
    // follow it.
    QStringList shown(const form_Value& v)
    {
        return {v.txt_Number->text(), v.txt_ActualValue->text(), v.txt_MoneySpent->text(),
                v.txt_MoneySaved->text(), v.txt_Percent->text()};
    }

    // The keys come out in this fixed order, not in the order of the clicks.
    QStringList pressed(const form_Value& v)
    {
        QStringList out;
        for (const char* key : {"Selected", "Tapes", "DVDs", "LDs"})
            if (v.button(key)->isChecked())
                out << key;
        return out;
    }

    void select(ListView* list, const QStringList& keys)
    {
        list->clearRowSelection();
        for (const QString& k : keys)
            list->setRowSelected(list->row(k), true);
    }
};

} // namespace

TEST_F(ValueTest, NoSelectionShowsZeros)
{
    // No button is pressed here: the constructor already presses "Selected" and shows its result.
    form_Value v(*m, f.get());
    EXPECT_EQ(v.windowTitle(), "Calculate Value");
    EXPECT_EQ(pressed(v), QStringList{"Selected"});
    EXPECT_EQ(shown(v), (QStringList{"0", "0", "0", "0", "0%"}));
}

TEST_F(ValueTest, SelectedTitlesOfThePageShown)
{
    select(f->lst_All, {"D1", "T1"});
    form_Value v(*m, f.get());
    // $10.00 (paid = price) and $30 (paid $20).
    EXPECT_EQ(shown(v), (QStringList{"2", "$40.00", "$30.00", "$10.00", "25%"}));
    // The current title ends on the last selected row.
    const QString last = f->lst_All->row("D1") > f->lst_All->row("T1") ? "D" : "T";
    EXPECT_EQ(m->CurrentMedium, last);
    // D1 and T1 share the ID 1, so this holds whichever row came last.
    EXPECT_EQ(m->CurrentID, 1);

    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    select(f->lst_DVD, {"D2"});
    // The dialog does not follow the list by itself; the press makes it read the new page and
    // selection.
    v.tlb_Value_ButtonClick("Selected");
    EXPECT_EQ(shown(v), (QStringList{"1", "$20.00", "$15.00", "$5.00", "25%"}));

    // A selection whose prices were overspent by 0.05.
    addTitle('D', 3, "Dear", {{"Price", "1.00"}, {"Price Paid", "1.05"}});
    fillLists();
    select(f->lst_DVD, {"D3"});
    v.tlb_Value_ButtonClick("Selected");
    // 1.00 - 1.05 = -0.05, which is -5% of the price. Without a currency sign in the prices none
    // is shown.
    EXPECT_EQ(shown(v), (QStringList{"1", "1.00", "1.05", "-0.05", "-5%"}));
}

TEST_F(ValueTest, MediaButtonsCountWholeTablesAndToggleWithSelected)
{
    form_Value v(*m, f.get());
    v.button("Tapes")->trigger();
    EXPECT_EQ(pressed(v), QStringList{"Tapes"});
    // Broken percentages show the next higher number: 10 of 30 is 33.3 and gives 34%.
    EXPECT_EQ(shown(v), (QStringList{"1", "$30.00", "$20.00", "$10.00", "34%"}));

    v.button("DVDs")->trigger();
    EXPECT_EQ(pressed(v), (QStringList{"Tapes", "DVDs"}));
    // Value 30 + 10 + 20 = 60 and spent 20 + 10 + 15 = 45, since a title without Price Paid counts
    // as bought at its price.
    EXPECT_EQ(shown(v), (QStringList{"3", "$60.00", "$45.00", "$15.00", "25%"}));

    // The LaserDisc's suffix and separator are the last ones taken.
    v.button("LDs")->trigger();
    // The "$" of the earlier titles stays in front while the suffix is added: 60 + 5 = 65, 45 + 4
    // = 49, and 16 of 65 is 24.6, shown as 25%.
    EXPECT_EQ(shown(v), (QStringList{"4", "$65,00 EUR", "$49,00 EUR", "$16,00 EUR", "25%"}));

    v.button("Selected")->trigger();
    EXPECT_EQ(pressed(v), QStringList{"Selected"});
    EXPECT_EQ(shown(v), (QStringList{"0", "0", "0", "0", "0%"}));

    // Clicking the pressed Selected keeps it pressed.
    v.button("Selected")->trigger();
    EXPECT_EQ(pressed(v), QStringList{"Selected"});

    // Releasing the last pressed medium presses Selected again.
    v.button("LDs")->trigger();
    EXPECT_EQ(pressed(v), QStringList{"LDs"});
    v.button("LDs")->trigger();
    EXPECT_EQ(pressed(v), QStringList{"Selected"});
}

TEST_F(ValueTest, EmptyMediumAndFreeTitles)
{
    auto lds = db->openRecordset("LD");
    lds->moveFirst();
    lds->deleteRecord();
    addTitle('T', 2, "Gift", {{"Price", ""}});
    form_Value v(*m, f.get());
    v.button("LDs")->trigger();
    // With no title counted, the boxes show bare zeros and "0%".
    EXPECT_EQ(shown(v), (QStringList{"0", "0", "0", "0", "0%"}));
    v.button("LDs")->trigger();   // released: Selected again
    // A tape collection whose prices are all 0.
    auto tapes = db->openRecordset("Tape");
    tapes->moveFirst();
    tapes->edit();
    tapes->setField("Price", "");
    tapes->setField("Price Paid", "");
    tapes->update();
    v.button("Tapes")->trigger();
    // Two tapes are counted but their prices add up to 0, so there is nothing to take a percentage
    // of and the sign stands alone. The amounts have decimals here, unlike in the case with no
    // titles.
    EXPECT_EQ(shown(v), (QStringList{"2", "0.00", "0.00", "0.00", "%"}));
}

TEST_F(ValueTest, CalculateValueCommandShowsTheDialog)
{
    sc::InstallEditorCommands(*m, *f);
    select(f->lst_All, {"L7"});
    QStringList seen;
    modal_guard::ExpectModal dialog("form_Value");
    // The timer is set before the command because runCommand does not return until the dialog is
    // closed. It fires inside the dialog's own event loop, keeps the texts and closes the dialog;
    // the comparison follows afterwards.
    QTimer::singleShot(0, [&] {
        if (auto* v = f->findChild<form_Value*>()) {
            seen = shown(*v);
            v->cmd_Close_Click();
        }
    });
    EXPECT_TRUE(f->runCommand("CalculateValue"));
    EXPECT_EQ(seen, (QStringList{"1", "5,00 EUR", "4,00 EUR", "1,00 EUR", "20%"}));
}

TEST_F(ValueTest, EditorsShowTheSavingsWhileTyping)
{
    open('T', "Edit", 1);
    EXPECT_EQ(line("txt_Savings")->text(), "$10.00  \u00B7  34%");
    // An empty Price Paid leaves the savings empty, whereas the dialog takes such a title as
    // bought at its price.
    line("txt_PricePaid")->setText("");
    EXPECT_EQ(line("txt_Savings")->text(), "");
    line("txt_PricePaid")->setText("25");
    // 30 - 25 = 5, and 5 of 30 is 16.7, shown as 17%.
    EXPECT_EQ(line("txt_Savings")->text(), "$5.00  \u00B7  17%");
    line("txt_Price")->setText("0");
    // A price of 0 still gives a difference, -25.00, but no percentage.
    EXPECT_EQ(line("txt_Savings")->text(), "-25.00  \u00B7  %");
}

// Every control of the dialog answers the click or key a person gives, once.
TEST_F(ValueTest, EveryControlAnswersAPersonsInput)
{
    select(f->lst_All, {"D2"});
    form_Value v(*m, f.get());
    ASSERT_TRUE(input::showActive(&v));
    // The rows build on each other: each click starts from the buttons the row before left
    // pressed. The third releases Tapes, so only the DVDs remain, and adding the LaserDisc gives
    // 35 and 29, with 6 of 35, or 17.1, shown as 18%.
    const struct {
        const char* button;
        QStringList pressed;
        QStringList shown;
    } clicks[] = {
        {"Tapes", {"Tapes"}, {"1", "$30.00", "$20.00", "$10.00", "34%"}},
        {"DVDs", {"Tapes", "DVDs"}, {"3", "$60.00", "$45.00", "$15.00", "25%"}},
        {"Tapes", {"DVDs"}, {"2", "$30.00", "$25.00", "$5.00", "17%"}},
        {"LDs", {"DVDs", "LDs"}, {"3", "$35,00 EUR", "$29,00 EUR", "$6,00 EUR", "18%"}},
        {"Selected", {"Selected"}, {"1", "$20.00", "$15.00", "$5.00", "25%"}},
        // A click on the pressed Selected leaves it pressed.
        {"Selected", {"Selected"}, {"1", "$20.00", "$15.00", "$5.00", "25%"}},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(input::pressToolButton(v.tlb_Value, QLatin1String(c.button)));
        EXPECT_EQ(pressed(v), c.pressed);
        EXPECT_EQ(shown(v), c.shown);
    }
    // Close and Escape both close it.
    ASSERT_TRUE(input::click(v.cmd_Close));
    EXPECT_TRUE(input::waitFor([&] { return !v.isVisible(); }, 2000));
    // The closed dialog is shown again so that Escape is tried on a visible, active window.
    ASSERT_TRUE(input::showActive(&v));
    ASSERT_TRUE(input::key(Qt::Key_Escape));
    EXPECT_TRUE(input::waitFor([&] { return !v.isVisible(); }, 2000));
}
