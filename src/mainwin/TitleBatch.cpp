#include "mainwin/TitleBatch.h"

#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/dao.h"

#include <algorithm>
#include <climits>
#include <exception>

namespace sc {

using platform::Dialogs;

namespace {

QString errorText(const std::exception& e)
{
    if (const auto* pe = dynamic_cast<const platform::Error*>(&e))
        return pe->text();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

TitleBatch::TitleBatch(Module& m, form_Main& f, dao::Database& db, bool lists)
    : m_(m), f_(f), db_(db), lists_(lists), t_(std::make_unique<dao::Transaction>(db))
{
}

TitleBatch::~TitleBatch()
{
    if (!t_)
        return;
    // Left without finish (an error on the way): nothing was stored.
    t_.reset();
    if (lists_ && stepped_) {
        try {
            RefreshTitleLists(m_, f_);
        } catch (...) {
        }
    }
}

bool TitleBatch::step(const QString& what, const std::function<bool()>& fn)
{
    if (!stopped_.isEmpty())
        return false;
    stepped_ = true;
    try {
        dao::Transaction savepoint(db_);
        const bool result = fn();
        savepoint.commit();
        return result;
    } catch (const std::exception& e) {
        const QString line = what + QStringLiteral(": ") + errorText(e);
        // The engine undid the whole transaction: no later item may be
        // stored on its own, so the batch ends here.
        if (db_.rolledBackByEngine())
            stopped_ = line;
        else
            failed_ << line;
    }
    return false;
}

bool TitleBatch::finish(const QString& heading)
{
    if (!stopped_.isEmpty()) {
        t_.reset();
        if (lists_)
            RefreshTitleLists(m_, f_);
        Dialogs::message(&f_,
                         QStringLiteral("The changes could not be stored; nothing was changed.\n\n") + stopped_,
                         Dialogs::Icon::Warning);
        return false;
    }
    try {
        auto t = std::move(t_);
        t->commit();
    } catch (const std::exception& e) {
        // The rows already follow changes the file never got.
        if (lists_)
            RefreshTitleLists(m_, f_);
        Dialogs::message(&f_, QStringLiteral("The changes could not be stored; nothing was changed.\n\n") + errorText(e),
                         Dialogs::Icon::Warning);
        return false;
    }
    if (failed_.isEmpty())
        return true;
    // A failed item is undone in the file, but the lists may already have
    // followed it (a row taken out before its savepoint failed).
    if (lists_)
        RefreshTitleLists(m_, f_);
    ReportFailures(&f_, heading, failed_);
    return false;
}

ProgressWalk::ProgressWalk(form_Main& f, long long n) : f_(f)
{
    f_.showProgress(0, int(std::clamp<long long>(n, 0, INT_MAX)), 0);
}

ProgressWalk::~ProgressWalk() { f_.hideProgress(); }

void ProgressWalk::step() { f_.advanceProgress(); }

void ReportFailures(QWidget* owner, const QString& heading, const QStringList& lines)
{
    constexpr qsizetype kShown = 10;
    QString text = heading + QStringLiteral("\n");
    for (qsizetype i = 0; i < lines.size() && i < kShown; ++i)
        text += QStringLiteral("\n") + lines[i];
    if (lines.size() > kShown)
        text += QStringLiteral("\n... and %1 more.").arg(lines.size() - kShown);
    Dialogs::message(owner, text, Dialogs::Icon::Warning);
}

} // namespace sc
