#include "lending_fixture.h"

#include <QPlainTextEdit>
#include <QScreen>

// The lending dialogs at the scale factor the test program runs with (the
// suite runs once more with QT_SCALE_FACTOR=2): every control shown whole.
class LendingLayout : public LendingTest {
protected:
    // Each shown control lies inside its parent and has the room its
    // contents ask for; toolbar buttons sit on their bar.
    static void expectWhole(QWidget* window)
    {
        const QList<QWidget*> controls = window->findChildren<QWidget*>();
        int checked = 0;
        for (QWidget* w : controls) {
            if (!w->isVisible() || w->isWindow())
                continue;
            const bool control = qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w)
                                 || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractButton*>(w)
                                 || qobject_cast<ListView*>(w) || qobject_cast<QTabBar*>(w);
            if (!control)
                continue;
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(w->metaObject()->className(), w->objectName()).toStdString());
            ++checked;
            const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
            EXPECT_TRUE(window->rect().contains(inWindow));
            EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()));
            const QSize need = w->minimumSizeHint();
            if (need.isValid()) {
                EXPECT_GE(w->width(), need.width());
                EXPECT_GE(w->height(), need.height());
            }
            if (auto* bar = qobject_cast<QTabBar*>(w)) {
                for (int i = 0; i < bar->count(); ++i)
                    EXPECT_GT(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i))) << i;
            }
        }
        EXPECT_GT(checked, 5);
        // The window itself fits the screen it is shown on.
        EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    }
};

TEST_F(LendingLayout, TheRentAndCustomerDialogsShowEveryControlWhole)
{
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
    SCOPED_TRACE(scale);
    addCustomer(1, {"Anna Berg", "A-7"});
    addTitle('T', 1, "Alien");
    open();
    EXPECT_EQ(f->devicePixelRatioF(), scale);
    ASSERT_TRUE(input::clickKey(f->lst_All, "T1"));
    input::WhenModal rent("form_Rent", [](QWidget* w) {
        expectWhole(w);
        static_cast<QDialog*>(w)->reject();
    });
    input::triggerAction(f.get(), "mnu_TitleRent");
    EXPECT_EQ(rent.count(), 1);

    showRentPage(form_Main::RentCustomers);
    input::WhenModal customer("form_Customers", [](QWidget* w) {
        auto* d = static_cast<form_Customers*>(w);
        for (int page = 0; page < d->tab_Main->count(); ++page) {
            SCOPED_TRACE(page);
            d->tab_Main->setCurrentIndex(page);
            expectWhole(d);
        }
        d->reject();
    });
    input::pressToolButton(f->tlb_Customers, "New");
    EXPECT_EQ(customer.count(), 1);
}
