#pragma once
// A test never waits on a window nobody answers. The test program watches
// every modal window that is shown: one the running test declared with an
// ExpectModal is left to the test (or answered by the ExpectModal's
// action); any other fails the test at once, naming the window, and is
// closed so the test goes on to its end instead of hanging.

#include <QString>
#include <functional>

class QWidget;

namespace modal_guard {

// Called once by the test program's main.
void install();

// While it lives, modal windows named `name` (object name, or a class the
// window is or inherits) may open. `answer`, when given, runs on each such
// window from the event loop once it is shown (click its buttons there).
class ExpectModal {
public:
    explicit ExpectModal(QString name, std::function<void(QWidget*)> answer = {});
    ~ExpectModal();
    ExpectModal(const ExpectModal&) = delete;
    ExpectModal& operator=(const ExpectModal&) = delete;

    // How many such windows were shown.
    int count() const { return count_; }

private:
    friend struct Watcher;
    QString name_;
    std::function<void(QWidget*)> answer_;
    int count_ = 0;
};

// A description of a window for messages: class, object name, caption.
QString describe(const QWidget* w);

} // namespace modal_guard
