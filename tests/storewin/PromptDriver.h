#pragma once
// A driver that answers the modal password prompt of the collections.

#include "modal_guard.h"

#include "store/OpenDatabase.h"
#include "storewin/form_Password.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

// Answers each form_Password that opens modally with the next scripted
// action; a prompt nobody expected is counted and rejected, so a wrong
// prompt never hangs a test.
class PromptDriver {
public:
    using Action = std::function<void(form_Password*)>;

    PromptDriver()
    {
        sc::InstallPasswordPrompt();
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    ~PromptDriver() { sc::SetPasswordPrompt({}); }
    PromptDriver(const PromptDriver&) = delete;
    PromptDriver& operator=(const PromptDriver&) = delete;
    void then(Action a) { queue_.push_back(std::move(a)); }
    void thenType(const QString& password)
    {
        then([password](form_Password* p) {
            type(p, password);
            p->cmd_OK->click();
        });
    }
    // Types into the prompt as a person does, then lets the check run that
    // follows a pause in typing.
    static void type(form_Password* p, const QString& text)
    {
        p->txt_Password->clear();
        QTest::keyClicks(p->txt_Password, text);
        EXPECT_TRUE(QTest::qWaitFor([p] { return !p->tim_Check->isActive(); }, 10000));
    }
    void thenEscape()
    {
        then([](form_Password* p) { pressEscape(p); });
    }
    static void pressEscape(QWidget* w)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    int shown = 0;
    int unexpected = 0;
    bool done() const { return queue_.empty(); }

private:
    void poll()
    {
        auto* p = qobject_cast<form_Password*>(QApplication::activeModalWidget());
        if (!p || p->property("answered").toBool())
            return;
        p->setProperty("answered", true);
        ++shown;
        if (queue_.empty()) {
            ++unexpected;
            p->reject();
            return;
        }
        Action a = std::move(queue_.front());
        queue_.pop_front();
        a(p);
    }
    QTimer timer_;
    std::deque<Action> queue_;
    modal_guard::ExpectModal expected_{QStringLiteral("form_Password")};
};
