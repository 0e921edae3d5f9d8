#pragma once
#include "core/dao.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <sqlite3.h>

// Makes the database engine fail while it lives: each statement whose SQL
// starts with one of `starts` (every statement when the list is empty) fails
// with the engine's result `code`, `times` times (without end when negative),
// as a damaged file or a disk error would make it fail.
class DatabaseFault {
public:
    explicit DatabaseFault(QStringList starts = {}, int times = -1, int code = SQLITE_IOERR)
        : state_(std::make_shared<State>(State{std::move(starts), times, code, 0}))
    {
        dao::setStatementHook([s = state_](const QString& sql) {
            if (s->times == 0)
                return SQLITE_OK;
            bool hit = s->starts.isEmpty();
            for (const QString& start : std::as_const(s->starts))
                hit = hit || sql.startsWith(start, Qt::CaseInsensitive);
            if (!hit)
                return SQLITE_OK;
            if (s->times > 0)
                --s->times;
            ++s->failures;
            return s->code;
        });
    }
    ~DatabaseFault() { remove(); }
    DatabaseFault(const DatabaseFault&) = delete;
    DatabaseFault& operator=(const DatabaseFault&) = delete;

    // The engine works again.
    void remove() { dao::setStatementHook({}); }
    int failures() const { return state_->failures; }

private:
    struct State {
        QStringList starts;
        int times;
        int code;
        int failures;
    };
    std::shared_ptr<State> state_;
};
