/*
 * Runs a procedure's body, and when it throws, logs the error and asks the person whether to retry
 * or leave. Scope objects keep a process-wide stack of entered procedures, whose contents go into
 * the log line beside the message. run() opens a scope, catches, and hands the text to handle();
 * report() logs and shows an error without a choice.
 */
#include "core/ErrorTrap.h"

#include "core/Dialogs.h"
#include "core/Paths.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <vector>

namespace platform {
namespace {
std::vector<QString>& stack()
{
    static std::vector<QString> s;
    return s;
}
QString& folderRef()
{
    static QString f;
    return f;
}
} // namespace

ErrorTrap::Scope::Scope(const char* file, const char* proc)
{
    stack().push_back(QString::fromLatin1(file) + '.' + QString::fromLatin1(proc));
}

ErrorTrap::Scope::~Scope()
{
    // Removes the newest entry without comparing names, so scopes must end in reverse order of
    // entry, as local objects do.
    if (!stack().empty())
        stack().pop_back();
}

QStringList ErrorTrap::trace()
{
    QStringList out;
    for (const QString& s : stack())
        out << s;
    return out;
}

void ErrorTrap::setLogFolder(const QString& folder) { folderRef() = folder; }

void ErrorTrap::appendLog(const QString& text, const QString& place)
{
    if (folderRef().isEmpty())
        return;
    // Append mode creates the log when there is none. A log that cannot be opened is skipped
    // silently, so the person still gets the message.
    QFile f(withSlash(folderRef()) + QStringLiteral("Error.log"));
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;
    // One line an error, whatever breaks the message has.
    const QString flat = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)
                             .join(QLatin1Char(' '));
    QString line = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(": ") + flat +
                   QStringLiteral(" @ ") + place + '\n';
    f.write(line.toUtf8());
}

namespace {
// Logs the error with the procedures entered and returns the message text.
QString logged(const QString& place, const QString& errorText)
{
    // Scopes inside a failed body have already unwound when run() catches, so the trace ends at
    // the trapping procedure, outermost first: "A.x > B.y".
    const QStringList t = ErrorTrap::trace();
    QString where = place;
    if (!t.isEmpty())
        where += QStringLiteral(" (") + t.join(QStringLiteral(" > ")) + ')';
    ErrorTrap::appendLog(errorText, where);
    // Both values go into one arg() call, so a "%1" inside the error text stays as it is.
    return QStringLiteral("An error occurred in %1:\n%2").arg(place, errorText);
}
} // namespace

void ErrorTrap::report(const QString& place, const QString& errorText)
{
    Dialogs::message(nullptr, logged(place, errorText), Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
}

ErrorTrap::Action ErrorTrap::handle(const char* file, const char* proc, const QString& errorText, bool goOnAllowed)
{
    const QString msg = logged(QString::fromLatin1(file) + '.' + QString::fromLatin1(proc), errorText);
    if (goOnAllowed) {
        switch (Dialogs::message(nullptr, msg, Dialogs::Icon::Critical, Dialogs::Buttons::AbortRetryIgnore)) {
        case Dialogs::Answer::Retry: return Action::Retry;
        case Dialogs::Answer::Ignore: return Action::GoOn;
        // Abort, and whatever else is not Retry or Ignore, leaves.
        default: return Action::Leave;
        }
    }
    return Dialogs::message(nullptr, msg, Dialogs::Icon::Critical, Dialogs::Buttons::RetryCancel) ==
                   Dialogs::Answer::Retry
               ? Action::Retry
               : Action::Leave;
}

bool ErrorTrap::run(const char* file, const char* proc, const std::function<void()>& body, bool goOnAllowed)
{
    // Stands outside the loop: retries share one trace entry, and it is still there when handle()
    // logs.
    Scope scope(file, proc);
    for (;;) {
        QString text;
        try {
            // Retry runs the body again from its start, so it must bear being repeated after a
            // partial run.
            body();
            return true;
        } catch (const std::exception& e) {
            // The text is copied out so that the dialog opens after the exception is gone.
            // Something thrown that is no std::exception passes through to the caller.
            text = errorText(e);
        }
        const Action a = handle(file, proc, text, goOnAllowed);
        // GoOn and Leave both return false; the caller cannot tell them apart here.
        if (a != Action::Retry)
            return false;
    }
}

} // namespace platform
