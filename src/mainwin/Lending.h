#pragma once
// Lending as far as the main window's lists need it: the rented-titles list,
// the customers database with its customer list and rent history.

#include <QString>

class form_Main;

namespace sc {

struct Module;

// The customers database's file in the program folder.
inline const QString CustomersFile = QStringLiteral("data04.kll");

// Opens "data04.kll" in m.AppDir with its two dynasets into
// m.CustomersDatabase, m.CustomersRecordset and m.HistoryRecordset. A missing
// file is first made from the installation's copy (or written anew); a file
// that cannot be opened or lacks its tables is reported once, the handles stay
// empty and false comes back: the program goes on without lending.
bool OpenCustomersDatabase(Module& m, form_Main* f);

// Clears and refills lst_Rent with every lent title (Tape, LD, DVD).
void RefreshRent(Module& m, form_Main& f);
// Clears and refills lst_Customers and cmb_Customers from the customers.
void RefreshCustomer(Module& m, form_Main& f);
// Clears and refills lst_History with the rows of one customer's Name.
void ShowHistory(Module& m, form_Main& f, const QString& name);

} // namespace sc
