#pragma once
// Lending: the rented-titles list, the customers database with its customer
// list and rent history, and the writing of loans and returns.

#include "mainwin/ListView.h"
#include "core/dao.h"

#include <QChar>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QWidget;
class form_Main;

namespace sc {

struct Module;

// The customers database's file in the program folder.
inline const QString CustomersFile = QStringLiteral("data04.kll");

// Opens "data04.kll" in m.AppDir with its two dynasets into
// m.CustomersDatabase, m.CustomersRecordset and m.HistoryRecordset. A missing
// file is first made from the installation's copy (or written anew), readable
// and writable by its owner only: it holds personal data. A file that cannot
// be opened or lacks its tables is reported once, the handles stay empty and
// false comes back: the program goes on without lending.
bool OpenCustomersDatabase(Module& m, form_Main* f);

// Clears and refills lst_Rent with every lent title (Tape, LD, DVD).
void RefreshRent(Module& m, form_Main& f);
// Clears and refills lst_Customers and cmb_Customers from the customers.
void RefreshCustomer(Module& m, form_Main& f);
// Clears and refills lst_History with the rows of one customer's Name.
void ShowHistory(Module& m, form_Main& f, const QString& name);

// The lst_Customers row of the current record of the customers recordset:
// key "C" + CustomerID, the Name, the fields its other columns name.
ListRow CustomerRow(const dao::Recordset& customers, const ListView& list);
// Puts a Name into the sorted drop-down of customer names.
void AddCustomerName(QComboBox* combo, const QString& name);

// --- rent and return ---

// What a rent or return wrote: the titles whose rows show it (each once, in
// the order written) and the History rows added.
struct LendingChanges {
    std::vector<std::pair<QChar, long long>> titles;
    std::vector<long long> historyIDs;
    void noteTitle(QChar letter, long long id);
};

// One rent or return of any number of titles: everything is written inside
// one transaction on the collection, History rows too (the customers file is
// attached to the collection's connection for the time), and stored by
// commit() as a whole in one commit over both files; destroyed uncommitted,
// nothing stays written.
class LendingWrite {
public:
    // Throws platform::Error when a database it needs is not open.
    LendingWrite(Module& m, bool history);
    ~LendingWrite();
    LendingWrite(const LendingWrite&) = delete;
    LendingWrite& operator=(const LendingWrite&) = delete;

    // Throws platform::Error; then nothing is stored.
    void commit();

    // Adds a History row (fields by name) with the next free ID.
    void addHistory(const QStringList& fields, const QVariantList& values);

    LendingChanges changes;

private:
    Module& m_;
    bool committed_ = false;
    bool attached_ = false;
    std::optional<dao::Transaction> titles_;
};

// Lends the current title (CurrentMedium, CurrentID) to `customer` with
// `rentDate`, also when it is lent to someone else; with the setting "RRTape"
// on, every title of its table with the same Number too (CurrentID then
// names the last of them). A title its table does not hold is left alone.
// Writes only, inside w; the caller stores and shows (ShowLendingChanges).
void RentTitle(Module& m, LendingWrite& w, const QString& customer, const QString& rentDate);
// Takes back the current title when it is lent and, with "RRTape" on, every
// lent title of its Number; with writeHistory each title taken back leaves a
// History row (return date: today in the "DateFormat" pattern).
void ReturnTitle(Module& m, LendingWrite& w, bool writeHistory);

// Renews the rows of the titles a stored rent or return changed in every
// list, then rebuilds the rented-titles list.
void ShowLendingChanges(Module& m, form_Main& f, const LendingChanges& changes);

// --- customers ---

// The Homepage box's prefix of a new customer.
inline const QString HomepagePrefix = QStringLiteral("http://");

// Asks the telephony service (a "tel:" address opened by the desktop) to
// call `number`. Digits and "+", written with blanks, "-", "/", ".", "(" and
// ")" if need be (those are dropped); anything else is refused with a message. A call that cannot be placed shows the Dialer message.
// True when the call was handed on.
bool DialNumber(QWidget* owner, const QString& number, const QString& applicationName, const QString& calledParty);
// Opens an e-mail to `address` ("mailto:", the address percent-encoded as
// the path, no query).
void MailTo(QWidget* owner, const QString& address);
// Opens a homepage: http and https only; without a scheme "http://" is put
// before it. Anything else shows a message and opens nothing.
void VisitHomepage(QWidget* owner, const QString& address);

} // namespace sc
