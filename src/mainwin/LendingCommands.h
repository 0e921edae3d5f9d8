#pragma once
// The main window's lending commands: Rent, Return, the customer dialog and
// Delete on the Customers and History pages.

class form_Main;

namespace sc {

struct Module;

// Opens the rent dialog for the titles selected on the page shown; nothing
// when that page's list is empty, on Shopping, and on Rented Titles unless
// its Titles page is shown.
void RentCommand(Module& m, form_Main& f);
// Takes back the titles selected on the page shown (All Formats, the medium
// pages, Rented Titles with its Titles page, Search Results), asking first
// whether they go into the rent history when "AskRentHistory" is on. All
// titles and History rows are stored together or not at all.
void ReturnCommand(Module& m, form_Main& f);
// The customer dialog for DialogMode and CurrentCustomerID.
void CustomerDialogCommand(Module& m, form_Main& f);
// Delete on the Customers or History page of Rented Titles: the selected
// customers or rent-history rows, after a question. False on any other page.
bool DeleteLendingRows(Module& m, form_Main& f);

// Registers "Rent", "Return" and "CustomerDialog", and "Delete" for the
// Customers and History pages; on every other page Delete runs the command
// registered under that name before.
void InstallLendingCommands(Module& m, form_Main& f);

} // namespace sc
