#include "platform/FocusWatch.h"

#include "input.h"

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct Record {
    bool windowGone = false;   // the window's own destructor has run
    int calls = 0;
    int callsAfter = 0;        // call-backs after that
};

// A window that follows the focus the way the editors do. The call-back
// counts in the record, which outlives the window, so it touches nothing
// of a window being destroyed.
class Watching : public QDialog {
public:
    Watching(Record& r, bool helper) : gone_(r.windowGone)
    {
        auto* v = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        v->addWidget(first);
        v->addWidget(second);
        auto handler = [&r](QWidget*, QWidget*) {
            ++r.calls;
            if (r.windowGone)
                ++r.callsAfter;
        };
        if (helper)
            watch_.watch(this, handler);
        else
            QObject::connect(qApp, &QApplication::focusChanged, this, handler);
    }
    ~Watching() override { gone_ = true; }

    QLineEdit* first;
    QLineEdit* second;

private:
    bool& gone_;
    platform::FocusWatch watch_;
};

Record closeWithTheFocusInside(bool helper)
{
    Record r;
    auto* w = new Watching(r, helper);
    EXPECT_TRUE(input::showActive(w));
    EXPECT_TRUE(input::click(w->second));
    EXPECT_TRUE(input::waitFor([&] { return QApplication::focusWidget() == w->second; }));
    delete w;   // the focus leaves while the base destructors run
    return r;
}

} // namespace

TEST(FocusWatch, CallsBackWhileTheWindowLivesAndNeverWhileItIsDestroyed)
{
    const Record withHelper = closeWithTheFocusInside(true);
    EXPECT_GT(withHelper.calls, 0);
    EXPECT_EQ(withHelper.callsAfter, 0);
    // A plain connection with the window as its context still runs when the
    // base destructors move the focus: what the helper is for.
    const Record plain = closeWithTheFocusInside(false);
    EXPECT_GT(plain.callsAfter, 0);
}
