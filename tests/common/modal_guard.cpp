#include "modal_guard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace modal_guard {

// The window system makes a new window the focus window by a queued event.
// A window answered (closed) before that event arrives becomes the active
// window when it arrives, closed as it is, and keys then go nowhere. So the
// answer waits for it (a second at most, for a window system that does not
// hand the focus to such a window).
void answerOnceFocused(QPointer<QWidget> window, std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, window, answer, ticks] {
        if (window && window->isVisible() && QGuiApplication::focusWindow() != window->windowHandle()
            && ++*ticks < 200)
            return;
        timer->stop();
        timer->deleteLater();
        if (window && window->isVisible())
            answer(window);
    });
    timer->start();
}

struct Watcher : QObject {
    std::vector<ExpectModal*> expected;

    ExpectModal* match(const QWidget* w) const
    {
        for (auto it = expected.rbegin(); it != expected.rend(); ++it) {
            const QString& n = (*it)->name_;
            if (w->objectName() == n || w->inherits(n.toLatin1().constData()))
                return *it;
        }
        return nullptr;
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || !w->isModal())
            return false;
        QPointer<QWidget> window = w;
        if (ExpectModal* x = match(w)) {
            ++x->count_;
            if (x->answer_)
                answerOnceFocused(window, x->answer_);
            return false;
        }
        // A window the test shows itself blocks nothing; one that runs its
        // own event loop (exec) waits for an answer nobody gives.
        QMetaObject::invokeMethod(
            qApp,
            [window] {
                if (!window || !window->isVisible() || QThread::currentThread()->loopLevel() == 0)
                    return;
                ADD_FAILURE() << "A modal window opened that the test did not expect: "
                              << describe(window).toStdString();
                // Closed from the event loop it runs, so the test goes on.
                if (auto* d = qobject_cast<QDialog*>(window.data()))
                    d->reject();
                else
                    window->close();
            },
            Qt::QueuedConnection);
        return false;
    }
};

namespace {

// Guarded: an expectation held by a pending answer may end after the
// application (and the watcher with it) is gone.
QPointer<Watcher>& watcher()
{
    static QPointer<Watcher> w;
    return w;
}

} // namespace

void install()
{
    if (watcher())
        return;
    watcher() = new Watcher;
    watcher()->setParent(qApp);
    qApp->installEventFilter(watcher());
}

ExpectModal::ExpectModal(QString name, std::function<void(QWidget*)> answer)
    : name_(std::move(name)), answer_(std::move(answer))
{
    install();
    watcher()->expected.push_back(this);
}

ExpectModal::~ExpectModal()
{
    if (!watcher())
        return;
    auto& v = watcher()->expected;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

QString describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("(none)");
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        out += QStringLiteral(" '%1'").arg(w->objectName());
    if (!w->windowTitle().isEmpty())
        out += QStringLiteral(" titled \"%1\"").arg(w->windowTitle());
    return out;
}

} // namespace modal_guard
