#include "../mainwin/loaded_fixture.h"
#include "input.h"

#include "core/SettingsStore.h"
#include "settings/SettingsCommands.h"
#include "settings/form_Settings.h"

#include <QPushButton>

// Full-row selection set in the settings dialog, seen by the main window of
// the next start.
class FullRowStartTest : public LoadedWindowTest {
protected:
    void start()
    {
        if (f)
            f->close();
        f.reset();
        open(own);
        ASSERT_TRUE(input::showActive(f.get()));
    }
    // Ticks or unticks "Full Row Selection" with a double-click and OKs.
    void toggleInDialog()
    {
        form_Settings d(*m, *f);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        const qsizetype r = d.lst_General->row("FullRowSelection");
        ASSERT_GE(r, 0);
        ASSERT_TRUE(input::doubleClickRow(d.lst_General, int(r)));
        input::click(d.cmd_OK);
    }
    // Whether a click on the Title column's right neighbour selects the row,
    // as a person tries it.
    bool clickOnSecondColumnSelects()
    {
        ListView* l = f->lst_All;
        l->clearSelection();
        const QRect cell = l->visualRect(l->model()->index(0, 1));
        EXPECT_FALSE(cell.isEmpty());
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, cell.center());
        return !l->selectedRows().isEmpty();
    }
};

TEST_F(FullRowStartTest, OffAndOnLastUntilTheNextStart)
{
    addTitles(own, {{"T", 1, "Alien", {{"Genre", "Science Fiction"}}}});
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "switched on" : "switched off");
        start();
        ASSERT_EQ(f->lst_All->fullRowSelect(), !on);
        toggleInDialog();
        EXPECT_EQ(m->Settings.get("FullRowSelection"), on ? "True" : "False");
        start();
        ASSERT_EQ(f->lst_All->count(), 1);
        for (ListView* l : {f->lst_All, f->lst_Tape, f->lst_LD, f->lst_DVD, f->lst_Rent, f->lst_Customers,
                            f->lst_History, f->lst_Search})
            EXPECT_EQ(l->fullRowSelect(), on) << l->objectName().toStdString();
        EXPECT_EQ(clickOnSecondColumnSelects(), on);
    }
}
