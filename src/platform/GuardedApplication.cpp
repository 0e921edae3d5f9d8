#include "platform/GuardedApplication.h"

#include "core/Error.h"
#include "core/ErrorTrap.h"
#include "platform/WidgetDialogs.h"

#include <QMetaEnum>
#include <QScopedValueRollback>
#include <QWidget>
#include <exception>
#include <utility>

namespace platform {

namespace {

QStringList& caught()
{
    static QStringList list;
    return list;
}

QString nameOf(const QObject* o)
{
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

QString eventName(const QEvent* event)
{
    const char* key = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    return key ? QString::fromLatin1(key) : QString::number(int(event->type()));
}

// A handler may have deleted the object its event went to; only an object
// still found among the application's windows and their children is read.
bool stillThere(const QObject* o)
{
    if (o == qApp)
        return true;
    for (const QObject* c : qApp->children())
        if (c == o)
            return true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows) {
        if (w == o)
            return true;
        const QList<QObject*> all = w->findChildren<QObject*>();
        for (const QObject* c : all)
            if (c == o)
                return true;
    }
    return false;
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The questions of the layers below are shown in real windows from now on.
    installWidgetDialogs();
}

QString GuardedApplication::placeOf(const QObject* receiver)
{
    if (!receiver)
        return QStringLiteral("Application");
    const auto* w = qobject_cast<const QWidget*>(receiver);
    const QWidget* window = w ? w->window() : nullptr;
    if (!window || window == w)
        return nameOf(receiver);
    return nameOf(window) + '.' + nameOf(receiver);
}

QStringList GuardedApplication::takeCaught() { return std::exchange(caught(), QStringList()); }

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    QString text;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        text = errorText(e);
    } catch (...) {
        text = QStringLiteral("Unknown error.");
    }
    const QString place = (stillThere(receiver) ? placeOf(receiver) : QStringLiteral("Application")) +
                          QStringLiteral(" (") + eventName(event) + ')';
    caught() << place + QStringLiteral(": ") + text;
    // A failure that comes back while its message is shown (a paint event
    // of the window behind it) is only logged, or the boxes would pile up.
    static bool showing = false;
    if (showing) {
        ErrorTrap::appendLog(text, place);
        return false;
    }
    const QScopedValueRollback<bool> busy(showing, true);
    ErrorTrap::report(place, text);
    return false;
}

} // namespace platform
