#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class form_Main;

namespace dao {
class Database;
class Transaction;
}

namespace sc {

struct Module;

// A command over many titles (or customers, or files): one transaction on
// the database it changes, a savepoint per item. An item that fails is
// undone alone and noted; the others go on, unless the engine undid the
// whole transaction (a full disk): then no later item runs and nothing is
// stored. Nothing is reported done that was not committed.
class TitleBatch {
public:
    // lists: the database is the open collection, so after a commit that
    // failed the title lists are filled again from what the file holds.
    TitleBatch(Module& m, form_Main& f, dao::Database& db, bool lists);
    ~TitleBatch();   // rolls back what finish() did not commit
    TitleBatch(const TitleBatch&) = delete;
    TitleBatch& operator=(const TitleBatch&) = delete;

    // Runs one item's work in its own savepoint; returns what fn returned,
    // false after a failure (noted under `what`).
    bool step(const QString& what, const std::function<bool()>& fn);

    // Commits, then reports the failed items in one warning that starts
    // with `heading` ("These Titles could not be deleted:"). False when
    // anything failed.
    bool finish(const QString& heading);

    int failures() const { return int(failed_.size()); }
    // The engine undid the transaction: later steps do nothing.
    bool stopped() const { return !stopped_.isEmpty(); }

private:
    Module& m_;
    form_Main& f_;
    dao::Database& db_;
    bool lists_;
    bool stepped_ = false;
    std::unique_ptr<dao::Transaction> t_;
    QStringList failed_;
    QString stopped_;   // the item whose failure ended the batch
};

// The shared progress bar over the quick-search box for a walk of n steps,
// hidden again at the end.
class ProgressWalk {
public:
    ProgressWalk(form_Main& f, long long n);
    ~ProgressWalk();
    ProgressWalk(const ProgressWalk&) = delete;
    ProgressWalk& operator=(const ProgressWalk&) = delete;
    void step();

private:
    form_Main& f_;
};

// Shows the lines of failures under a heading, at most ten of them.
void ReportFailures(QWidget* owner, const QString& heading, const QStringList& lines);

} // namespace sc
