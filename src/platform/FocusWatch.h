#pragma once
#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <functional>

namespace platform {

// Calls back on every focus change of the application for as long as it
// lives. A window holds it as a member: the member is gone before the
// window's base destructors hide the window and move the focus, so the
// call-back never runs on a window that is half destroyed (a connection
// with the window as its context would live until ~QObject).
class FocusWatch {
public:
    using Handler = std::function<void(QWidget* old, QWidget* now)>;

    FocusWatch() = default;
    FocusWatch(const FocusWatch&) = delete;
    FocusWatch& operator=(const FocusWatch&) = delete;
    ~FocusWatch() { QObject::disconnect(connection_); }

    // `context` is the window; the call-back runs in its thread.
    void watch(QObject* context, Handler handler)
    {
        QObject::disconnect(connection_);
        connection_ = QObject::connect(qApp, &QApplication::focusChanged, context, std::move(handler));
    }

private:
    QMetaObject::Connection connection_;
};

} // namespace platform
