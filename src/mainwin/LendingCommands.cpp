/*
 * Carries out the lending commands of the main window and registers them there by name. The
 * commands work on the list of the page shown and run inside ErrorTrap::run. Return collects the
 * selected titles' keys in m.SelectedKeys, writes them all through one LendingWrite and renews the
 * lists only after its commit. Deleting customers and deleting history rows share one helper,
 * which works in a single transaction on the customers database; the list is refilled afterwards.
 * DialogMode, CurrentMedium and CurrentID in Module carry the state from the commands to the code
 * they call, so they are set first.
 */
#include "mainwin/LendingCommands.h"

#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Customers.h"
#include "mainwin/form_Main.h"
#include "mainwin/form_Rent.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/Settings.h"

#include <QComboBox>
#include <QProgressBar>
#include <QSet>
#include <QTabWidget>
#include <optional>

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;

namespace sc {

namespace {

constexpr const char* kFile = "form_Main";

// Any answer other than Yes counts as a refusal.
bool askYesNo(form_Main& f, const QString& text)
{
    return Dialogs::message(&f, text, Dialogs::Icon::Question, Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes;
}

// Deletes the records behind the selected rows of `list` (keys: one letter,
// then the record's key) from `rs` in one transaction, the progress bar
// counting every row. False, with a message, when nothing could be deleted.
bool deleteSelected(form_Main& f, dao::Database& db, dao::Recordset& rs, ListView* list, const QString& failure)
{
    const qsizetype n = list->count();
    // Row numbers taken here hold for the whole loop: records leave the recordset, while the list
    // keeps its rows until the caller refills it.
    const QList<qsizetype> rows = list->selectedRows();
    const QSet<qsizetype> selected(rows.cbegin(), rows.cend());
    f.showProgress(0, int(n), 0);
    list->setUpdatesEnabled(false);
    QString problem;
    try {
        dao::Transaction tx(db);
        // The letter is cut off to get the record's key: "C12" gives 12 for findKey.
        for (qsizetype i = 0; i < n; ++i) {
            // A record another program deleted meanwhile is skipped.
            if (selected.contains(i) && rs.findKey(list->key(i).mid(1).toLongLong()))
                rs.deleteRecord();
            f.prg_Main->setValue(int(i + 1));
        }
        tx.commit();
    } catch (const platform::Error& e) {
        // The text is kept until updates are back on and the progress bar is hidden, so the
        // message appears over a restored window.
        problem = e.text();
    }
    list->setUpdatesEnabled(true);
    f.hideProgress();
    if (problem.isEmpty())
        return true;
    Dialogs::message(&f, failure + QStringLiteral("\n\n") + problem, Dialogs::Icon::Warning);
    return false;
}

void deleteCustomers(Module& m, form_Main& f)
{
    // Like the titles' Delete: the question comes whenever rows are listed,
    // and with none selected nothing is deleted.
    if (!m.CustomersDatabase || !m.CustomersRecordset || f.lst_Customers->count() == 0)
        return;
    if (!askYesNo(f, QStringLiteral("Do you really want to Delete the selected Customers?")) ||
        f.lst_Customers->selectedRows().isEmpty())
        return;
    deleteSelected(f, *m.CustomersDatabase, *m.CustomersRecordset, f.lst_Customers,
                   QStringLiteral("The selected Customers could not be deleted; nothing was changed."));
    // Runs after a failed deletion too, as the helper's result is not looked at; the list then
    // shows what the database holds.
    RefreshCustomer(m, f);
    // The counter and the current customer follow the refilled list.
    f.setCounter(f.lst_Customers->count());
    // The rows come in ascending order, so of several selected customers the lowest in the list
    // becomes the current one.
    const QList<qsizetype> sel = f.lst_Customers->selectedRows();
    if (!sel.isEmpty())
        m.CurrentCustomerID = f.lst_Customers->key(sel.last()).mid(1).toLongLong();
}

void deleteHistory(Module& m, form_Main& f)
{
    if (!m.CustomersDatabase || !m.HistoryRecordset || f.lst_History->count() == 0)
        return;
    if (!askYesNo(f, QStringLiteral("Do you really want to remove the selected Titles from the Customer's Rent "
                                    "History?")) ||
        f.lst_History->selectedRows().isEmpty())
        return;
    deleteSelected(f, *m.CustomersDatabase, *m.HistoryRecordset, f.lst_History,
                   QStringLiteral("The selected Titles could not be removed from the Rent History; nothing was "
                                  "changed."));
    // The drop-down's text names the customer whose rows are read again.
    ShowHistory(m, f, f.cmb_Customers->currentText());
    f.setCounter(f.lst_History->count());
}

} // namespace

void RentCommand(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "mnu_TitleRent_Click", [&] {
        m.DialogMode = QStringLiteral("Rent");
        SelectedTitles(m, f);
        const int page = f.currentPage();
        if (page == form_Main::PageRent && f.tab_Rent->currentIndex() != form_Main::RentTitles)
            return;
        const ListView* list = f.pageList(page);
        if (!list || list->count() == 0)
            return;
        form_Rent dialog(m, f);
        dialog.exec();
    });
}

void ReturnCommand(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "mnu_TitleReturn_Click", [&] {
        m.DialogMode = QStringLiteral("Return");
        const int page = f.currentPage();
        if (page == form_Main::PageRent && f.tab_Rent->currentIndex() != form_Main::RentTitles)
            return;
        const ListView* list = f.pageList(page);
        if (!list)
            return;
        const qsizetype n = list->count();
        SelectedTitles(m, f);
        // With "AskRentHistory" off nobody is asked and the returned titles do go into the
        // history.
        bool history = true;
        if (settingBool(m, QStringLiteral("AskRentHistory"))) {
            const Dialogs::Answer a =
                Dialogs::message(&f, QStringLiteral("Do you want all returned Titles to be added to the Customer's "
                                                    "Rent History?"),
                                 Dialogs::Icon::Question, Dialogs::Buttons::YesNoCancel);
            if (a == Dialogs::Answer::Cancel)
                return;
            history = a == Dialogs::Answer::Yes;
        }
        // Held in an optional so that the failure path can end the busy cursor before its message
        // opens.
        std::optional<BusyCursor> busy(std::in_place);
        f.showProgress(0, int(n), 0);
        // Entries are read from index 1 on, so the last usable index is size() - 1. With 4 entries
        // and 10 rows, entries 1 to 3 are handled while the bar still runs to 10; an empty
        // SelectedKeys gives -1 and no title is touched.
        const qsizetype keys = std::min<qsizetype>(n, qsizetype(m.SelectedKeys.size()) - 1);
        LendingChanges changes;
        try {
            // Lives inside the try block, so after an exception it is destroyed uncommitted, and
            // its writes are undone, before the message is shown.
            LendingWrite write(m, history);
            for (qsizetype i = 1; i <= n; ++i) {
                QString medium;
                long long id = 0;
                // ReturnTitle takes its title from CurrentMedium and CurrentID, not from
                // arguments, so both are set before each call.
                if (i <= keys && SplitKey(m.SelectedKeys[size_t(i)], &medium, &id)) {
                    m.CurrentMedium = medium;
                    m.CurrentID = id;
                    ReturnTitle(m, write, history);
                }
                f.prg_Main->setValue(int(i));
            }
            write.commit();
            // Moved out here because `write` ends with the try block, while the lists are renewed
            // after it.
            changes = std::move(write.changes);
        } catch (const platform::Error& e) {
            f.hideProgress();
            busy.reset();
            Dialogs::message(&f, QStringLiteral("The Titles could not be returned; nothing was changed.\n\n") + e.text(),
                             Dialogs::Icon::Warning);
            return;
        }
        ShowLendingChanges(m, f, changes);
        f.hideProgress();
        ReselectTitles(m, f);
    });
}

void CustomerDialogCommand(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "CustomerDialog", [&] {
        if (!m.CustomersRecordset)
            return;
        form_Customers dialog(m, f);
        dialog.exec();
    });
}

bool DeleteLendingRows(Module& m, form_Main& f)
{
    if (f.currentPage() != form_Main::PageRent)
        return false;
    const int inner = f.tab_Rent->currentIndex();
    if (inner != form_Main::RentCustomers && inner != form_Main::RentHistory)
        return false;
    ErrorTrap::run(kFile, "mnu_TitleDelete_Click", [&] {
        if (inner == form_Main::RentCustomers)
            deleteCustomers(m, f);
        else
            deleteHistory(m, f);
    });
    // True even when the question was declined or nothing was selected; otherwise the caller would
    // go on to the titles' Delete.
    return true;
}

void InstallLendingCommands(Module& m, form_Main& f)
{
    f.setCommand(QStringLiteral("Rent"), [&m, &f] { RentCommand(m, f); });
    f.setCommand(QStringLiteral("Return"), [&m, &f] { ReturnCommand(m, f); });
    f.setCommand(QStringLiteral("CustomerDialog"), [&m, &f] { CustomerDialogCommand(m, f); });
    // The titles' own Delete, when one is registered, serves the other pages.
    std::function<void()> titles = f.command(QStringLiteral("Delete"));
    // The earlier command was fetched before its name is taken over here and is captured by value.
    // m and f are captured by reference and must outlive the registered commands.
    f.setCommand(QStringLiteral("Delete"), [&m, &f, titles] {
        if (!DeleteLendingRows(m, f) && titles)
            titles();
    });
}

} // namespace sc
