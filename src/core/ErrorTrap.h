#pragma once
#include "core/Error.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// The program's error trap: a trace of the procedures entered, and one
// handler that logs a failure to "Error.log" and asks the person whether to
// retry or leave. "Go on" is offered only where the caller allows it, and a
// procedure that writes data never allows it.
class ErrorTrap {
public:
    enum class Action { Retry, GoOn, Leave };

    // Entry and exit of a traced procedure.
    class Scope {
    public:
        Scope(const char* file, const char* proc);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Runs body under the trap. Returns true when it completed, false when
    // it was left after an error (or went on past one, when allowed).
    static bool run(const char* file, const char* proc, const std::function<void()>& body,
                    bool goOnAllowed = false);

    // Logs the error and asks what to do.
    static Action handle(const char* file, const char* proc, const QString& errorText, bool goOnAllowed);
    // Logs and shows an error that no procedure caught (OK only: the work
    // that failed is already over); `place` names where it surfaced.
    static void report(const QString& place, const QString& errorText);

    static QStringList trace();
    // Folder of "Error.log" (the program folder); empty = no log.
    static void setLogFolder(const QString& folder);
    // Appends one line "dd.mm.yyyy: text @ place" to "Error.log".
    static void appendLog(const QString& text, const QString& place);
};

} // namespace platform
