/*
 * Finds typed text in the list on screen, steps a list to its neighbouring row of one kind, and
 * turns clicks, keys and toolbar buttons of the main window into commands. The link between the
 * parts is the Module: a handler writes DialogMode and the current medium, title or customer there
 * first and then calls runCommand, so that order has to stay. Row keys carry the same data as one
 * letter followed by the id. connectListEvents ties the widgets to the handlers, and the work in
 * them runs inside ErrorTrap::run.
 */
#include "mainwin/QuickSearch.h"

#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "store/Module.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <optional>

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;

namespace {
constexpr const char* kFile = "form_Main";
}

namespace sc {

// The rent page holds three lists on inner tabs, so there the inner tab decides; an index other
// than customers or history gives lst_Rent.
ListView* SearchList(form_Main& f, int page)
{
    if (page != form_Main::PageRent)
        return f.pageList(page);
    switch (f.tab_Rent->currentIndex()) {
    case form_Main::RentCustomers: return f.lst_Customers;
    case form_Main::RentHistory: return f.lst_History;
    default: return f.lst_Rent;
    }
}

// Returns the row found, or -1 for an empty search text, a missing or empty list, or no match. An
// empty text only puts the focus in the search box.
long long QuickSearch(Module&, form_Main& f, int page, bool allColumns)
{
    long long found = -1;
    ErrorTrap::run(kFile, "QuickSearch", [&] {
        const QString text = f.txt_Search->text();
        if (text.isEmpty()) {
            f.txt_Search->setFocus();
            return;
        }
        ListView* list = SearchList(f, page);
        if (!list || list->count() == 0)
            return;
        // Held in an optional so that the no-match branch can end the busy cursor before the
        // message box opens; a plain local would keep it until the lambda returns.
        std::optional<BusyCursor> busy(std::in_place);
        // One selected row at the end, whatever was selected before.
        const bool multi = list->multiSelect();
        list->setMultiSelect(false);
        const qsizetype n = list->count();
        // The search begins below the current row, so repeating it moves on to the next match:
        // current row 4 starts at 5, and -1 starts at 0.
        const qsizetype start = list->currentRow() + 1;
        // The texts are searched in the list's lower-cased copy; only the
        // row found (or the row tested last) is selected.
        const qsizetype row = list->findText(text, start, allColumns, true);
        if (row < 0) {
            // A miss still moves the selection one row down, held at the last row: with 10 rows
            // and current row 9, start is 10 and row 9 is selected.
            list->setCurrentRow(std::min(start, n - 1));
            list->setMultiSelect(multi);
            busy.reset();
            Dialogs::message(&f, QStringLiteral("No Titles match the entered query."), Dialogs::Icon::Information);
            f.txt_Search->selectAll();
        } else {
            list->setCurrentRow(row);
            found = row;
        }
        list->setFocus();
        list->ensureVisible(list->currentRow());
        list->setMultiSelect(multi);
    });
    return found;
}

// Makes the nearest row of the kind in the given direction current and loads its key into the
// Module; true only when that happened. Only the first letter of kind counts, and a direction
// other than "Minus" means forward. From the first row backwards, or the last row forwards,
// nothing changes.
bool StepTo(Module& m, const QString& direction, const QString& kind, ListView* list)
{
    bool loaded = false;
    ErrorTrap::run(kFile, "StepTo", [&] {
        if (!list || kind.isEmpty())
            return;
        const qsizetype n = list->count();
        const qsizetype current = list->currentRow();
        const bool minus = direction == QLatin1String("Minus");
        if ((minus && current <= 0) || (!minus && current >= n - 1))
            return;
        const QChar letter = kind.at(0);
        auto ofKind = [&](qsizetype r) { return list->key(r).startsWith(letter); };
        // Without any row of the kind the walk would turn round for ever.
        bool any = false;
        for (qsizetype r = 0; r < n && !any; ++r)
            any = ofKind(r);
        if (!any)
            return;
        m.DialogMode = QStringLiteral("Edit");
        // Tests the rows beyond from, not from itself, and makes each one current on the way; a
        // walk without a hit therefore ends on the outermost row.
        auto walk = [&](qsizetype from, int step) -> qsizetype {
            for (qsizetype r = from + step; r >= 0 && r < n; r += step) {
                list->setCurrentRow(r);
                if (ofKind(r))
                    return r;
            }
            return -1;
        };
        qsizetype row = walk(current, minus ? -1 : 1);
        // With none of the kind ahead, the search turns round at the end of the list. For keys T1,
        // D2, T3, D4, D5 and kind T, going forward from row 2 passes rows 3 and 4, then comes back
        // over 3 to row 2.
        if (row < 0)
            row = walk(minus ? 0 : n - 1, minus ? 1 : -1);
        if (row < 0)
            return;
        list->ensureVisible(row);
        const QString key = list->key(row);
        // "C7" sets customer 7 and leaves the current title alone; "D12" sets medium D and id 12.
        if (letter == QLatin1Char('C')) {
            m.CurrentCustomerID = key.mid(1).toLongLong();
        } else {
            m.CurrentMedium = key.left(1);
            m.CurrentID = key.mid(1).toLongLong();
        }
        loaded = true;
    });
    return loaded;
}

} // namespace sc

// ------------------------------------------------------------- list events

namespace {

// Gives an empty string for a letter without an editor, which a caller with a mixed list has to
// test before running it.
QString editorCommand(const QString& medium)
{
    if (medium == QLatin1String("T"))
        return QStringLiteral("ShowTapeEditor");
    if (medium == QLatin1String("D"))
        return QStringLiteral("ShowDVDEditor");
    if (medium == QLatin1String("L"))
        return QStringLiteral("ShowLDEditor");
    return QString();
}

} // namespace

// Call once per form, after the widgets exist: a second call would connect every handler twice.
// Toolbar actions added later are not connected.
void form_Main::connectListEvents()
{
    for (ListView* l : {lst_All, lst_Tape, lst_DVD, lst_LD, lst_Rent, lst_Customers, lst_History, lst_Search}) {
        connect(l, &ListView::columnClick, this, [this, l](int column) { lst_ColumnClick(l, column); });
        // Before the first header click no list is sorted; this order makes
        // that first click on the present sort column sort it ascending.
        l->setSortOrder(Qt::DescendingOrder);
    }
    // lst_Customers and lst_History are left out because their rows are not opened as titles;
    // customers get their own double-click handler below.
    for (ListView* l : {lst_All, lst_Tape, lst_DVD, lst_LD, lst_Rent, lst_Search}) {
        connect(l, &ListView::keyPressed, this, [this](QKeyEvent* e) {
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
                e->accept();
                runCommand(QStringLiteral("Edit"));
            }
        });
        connect(l, &ListView::dblClick, this, [this, l](qsizetype) { lst_DblClick(l); });
    }
    connect(lst_Customers, &ListView::dblClick, this, [this](qsizetype) { lst_Customers_DblClick(); });
    // The action's object name is the key the button handlers compare, so renaming an action
    // silently disconnects its button.
    for (QAction* a : tlb_Search->actions())
        connect(a, &QAction::triggered, this, [this, a] { tlb_Search_ButtonClick(a->objectName()); });
    for (QAction* a : tlb_Customers->actions())
        connect(a, &QAction::triggered, this, [this, a] { tlb_Customers_ButtonClick(a->objectName()); });
    // activated fires only on a choice by the user, so filling the box from code does not load a
    // history.
    connect(cmb_Customers, &QComboBox::activated, this, [this](int) { cmb_Customers_Click(); });
    connect(txt_Search, &QLineEdit::returnPressed, this, [this] { runCommand(QStringLiteral("QuickSearch")); });
}

// A click on the column sorted last flips its order, another column starts ascending. After column
// 2 ascending, clicking 2 gives descending and clicking 3 gives ascending. Until a list has an
// entry in lastSortKey_, its own sort column stands in.
void form_Main::lst_ColumnClick(ListView* list, int column)
{
    ErrorTrap::run(kFile, "lst_ColumnClick", [&] {
        int last = lastSortKey_.value(list, -1);
        if (last < 0)
            last = list->sortColumn();
        Qt::SortOrder order = Qt::AscendingOrder;
        if (column == last) {
            order = list->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        } else {
            last = column;
        }
        lastSortKey_.insert(list, last);
        list->sortBy(column, order);
    });
}

// The cases are tried in order: refresh an open report, offer the row to the cover shot callback,
// edit the selected title, or start a new one in an empty list. SelectedTitles comes first because
// the later steps work from the Module's current title.
void form_Main::lst_DblClick(ListView* list)
{
    ErrorTrap::run(kFile, "lst_DblClick", [&] {
        auto& m = m_;
        sc::SelectedTitles(m, *this);
        // With the report window open these lists refresh the report.
        if ((list == lst_Search || list == lst_Rent) && shownChildWindow(QStringLiteral("form_Report"))) {
            mnu_FeaturesReport->setChecked(false);
            runCommand(QStringLiteral("Report"));
            return;
        }
        // While the download dialog lists cover shots, a DVD row pairs.
        if ((list == lst_DVD || list == lst_All || list == lst_Search) && m.CovershotDoubleClick) {
            const qsizetype row = list->row(m.CurrentMedium + QString::number(m.CurrentID));
            // A true result ends the double click here; false lets it go on to the editor.
            if (m.CovershotDoubleClick(m.CurrentMedium, m.CurrentID, row >= 0 ? list->text(row, 0) : QString()))
                return;
        }
        const bool mediumList = list == lst_Tape || list == lst_DVD || list == lst_LD;
        const QString own = list == lst_Tape ? QStringLiteral("T")
                            : list == lst_DVD ? QStringLiteral("D")
                            : list == lst_LD  ? QStringLiteral("L")
                                              : QString();
        if (list->count() > 0) {
            // Rows but none selected: there is no title to edit.
            if (list->selectedRows().isEmpty())
                return;
            m.DialogMode = QStringLiteral("Edit");
            // A list of one medium names its editor by its own letter; mixed lists depend on the
            // current title's medium.
            const QString command = editorCommand(mediumList ? own : m.CurrentMedium);
            if (!command.isEmpty())
                runCommand(command);
        } else if (mediumList) {
            // Only an empty list of one medium offers a new title, since an empty mixed list
            // cannot tell which editor to open.
            m.CurrentID = 1;
            m.DialogMode = QStringLiteral("New");
            runCommand(editorCommand(own));
        }
    });
}

// With several customers selected, the last entry of selectedRows is edited.
void form_Main::lst_Customers_DblClick()
{
    ErrorTrap::run(kFile, "lst_Customers_DblClick", [&] {
        const QList<qsizetype> sel = lst_Customers->selectedRows();
        if (sel.isEmpty())
            return;
        m_.DialogMode = QStringLiteral("Edit");
        m_.CurrentCustomerID = lst_Customers->key(sel.last()).mid(1).toLongLong();
        runCommand(QStringLiteral("CustomerDialog"));
    });
}

void form_Main::tlb_Search_ButtonClick(const QString& key)
{
    ErrorTrap::run(kFile, "tlb_Search_ButtonClick", [&] {
        if (key == QLatin1String("New")) {
            runCommand(QStringLiteral("Search"));
            return;
        }
        if (key != QLatin1String("Remove"))
            return;
        auto& m = m_;
        sc::SelectedTitles(m, *this);
        // Keys are read from index 1, so the last usable index is size - 1. The cast comes before
        // the subtraction: an empty SelectedKeys gives -1 and no pass, where unsigned arithmetic
        // would wrap to a huge number.
        const qsizetype n = std::min<qsizetype>(lst_Search->count(), qsizetype(m.SelectedKeys.size()) - 1);
        QStringList gone;
        for (qsizetype i = 1; i <= n; ++i) {
            const QString& key = m.SelectedKeys[size_t(i)];
            QString medium;
            long long id = 0;
            // A key that does not split is skipped and its row stays. The others are gathered
            // first and removed in one call, and the last of them remains the current title.
            if (!sc::SplitKey(key, &medium, &id))
                continue;
            m.CurrentMedium = medium;
            m.CurrentID = id;
            gone << key;
        }
        // Only the list loses the rows; the counter keeps its value.
        lst_Search->removeKeys(gone);
    });
}

// Edit does not set CurrentCustomerID, so the dialog starts from whatever the Module holds. It
// opens only with the customers tab in front and at least one row, though DialogMode changes
// either way.
void form_Main::tlb_Customers_ButtonClick(const QString& key)
{
    ErrorTrap::run(kFile, "tlb_Customers_ButtonClick", [&] {
        if (key == QLatin1String("New")) {
            m_.DialogMode = QStringLiteral("New");
            runCommand(QStringLiteral("CustomerDialog"));
        } else if (key == QLatin1String("Edit")) {
            m_.DialogMode = QStringLiteral("Edit");
            if (tab_Rent->currentIndex() == RentCustomers && lst_Customers->count() > 0)
                runCommand(QStringLiteral("CustomerDialog"));
        }
    });
}

void form_Main::cmb_Customers_Click()
{
    ErrorTrap::run(kFile, "cmb_Customers_Click", [&] {
        BusyCursor busy;
        sc::ShowHistory(m_, *this, cmb_Customers->currentText());
    });
}
