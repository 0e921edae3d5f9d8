#pragma once
// The title lists of the main window: how a title becomes a row, the fillers
// and the column headers; the selection and the pop-up menus.

#include "mainwin/ListView.h"

#include <QChar>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class QAction;
class QWidget;
class form_Main;

namespace dao {
class Recordset;
}

namespace sc {

struct Module;
struct ValuesRecord;
enum class ColumnArray;
struct ColumnsRecord;

// The most characters of one value that a list row holds: a longer value
// (a whole text pasted into Notes) is cut there; its editor shows it whole.
inline constexpr int kListTextChars = 1000;

// Icons of imglst_List.
enum ListIcon { IconTape = 1, IconLD = 2, IconDVD = 3, IconTapeLent = 4, IconLDLent = 5, IconDVDLent = 6,
                IconCustomer = 7 };

// The status colours of the Status pick list, looked up by a title's status.
// The first slot with a given (trimmed) text wins; case counts.
class StatusColors {
public:
    explicit StatusColors(const Module& m);
    // False when the status has no slot (or is empty).
    bool find(const QString& status, QColor* color, bool* bold) const;

private:
    struct Entry {
        QColor color;
        bool bold = false;
    };
    QHash<QString, Entry> byText_;
};

// The fields a list's columns show, resolved once against a table: column
// c (from 1) reads field index fields[c - 1]; -1 for a name the table does
// not have, which shows an empty column.
struct ColumnPlan {
    std::vector<int> fields;
    int id = -1, title = -1, customer = -1, status = -1, rentDate = -1;   // the recipe's own fields
    static ColumnPlan forList(const ListView& list, const dao::Recordset& rs);
    static ColumnPlan fixed(const dao::Recordset& rs);
};

// The medium's plain and lent icon, table letter, and its recordset in m.
int plainIcon(QChar letter);
int lentIcon(QChar letter);
dao::Recordset* titleRecordset(Module& m, QChar letter);

// The row of the current record of rs (a title table) by the row recipe;
// status colour only when useStatus.
ListRow TitleRow(dao::Recordset& rs, QChar letter, const ColumnPlan& plan, const StatusColors* status);
// The rented-titles row of the current record.
ListRow RentRow(dao::Recordset& rs, QChar letter, const StatusColors* status);

// Row keys.
QString RowKey(QChar letter, long long id);
bool SplitKey(const QString& key, QString* medium, long long* id);

// The title counter: the rows of the list of the page shown (Rented Titles:
// lst_Rent); on Shopping it stays as it is.
void SetCounterByPage(Module& m, form_Main& f);

void AddTitle(Module& m, form_Main& f, const QString& letter, long long id);
void RemoveTitle(Module& m, form_Main& f, const QString& letter, long long id);

void RefreshAll(Module& m, form_Main& f);
void RefreshTape(Module& m, form_Main& f);
void RefreshDVD(Module& m, form_Main& f);
void RefreshLD(Module& m, form_Main& f);

// RefreshTape, RefreshLD, RefreshDVD, RefreshRent and RefreshAll in one
// read of each table: the same rows, selection, counter and progress.
void RefreshTitleLists(Module& m, form_Main& f);

// Appends to list, inside its bulk fill, the recipe's row of every title of
// rs (the table of the letter) that criteria selects, in key order, read
// with one statement; with skipListed a title the list has is left out.
// The position of rs stays. A criteria text the engine cannot read throws
// before any row is added.
void AppendFoundTitles(Module& m, ListView* list, QChar letter, dao::Recordset& rs, const QString& criteria,
                       bool useStatus, bool skipListed);

// Rebuilds every row of the Search Results list from its title under the
// list's current headers; the rows keep their order and selection.
void RefreshSearchRows(Module& m, form_Main& f);

void RefreshColumnsAll(Module& m, form_Main& f);
void RefreshColumnsTape(Module& m, form_Main& f);
void RefreshColumnsLD(Module& m, form_Main& f);
void RefreshColumnsDVD(Module& m, form_Main& f);
void RefreshColumnsCustomer(Module& m, form_Main& f);

// Copies a column chooser's shown columns (display order, without the first
// column) into the column table named by listWord ("All", "Tape",
// "LaserDisc", "DVD", "Customers"); another word changes nothing.
void UpdateColumns(Module& m, const QString& listWord, const QStringList& shownColumns);
// The same on a column record of the caller's own (a dialog's working copy).
void UpdateColumns(ColumnsRecord& columns, const QString& listWord, const QStringList& shownColumns);
// Offers a field in a column chooser: adds name to the dialog's list box
// "lst_ColumnsAll" unless its "lst_ColumnsShow" holds it (exact, case counts).
void CheckColumn(const QString& name, QWidget* dialog);
// Flips the list's header between flat and raised.
void MakeFlatHeaders(QWidget* owner, ListView* list);

// Selection: SelectedKeys from the list of the current page.
void SelectedTitles(Module& m, form_Main& f);
void ReselectTitles(Module& m, form_Main& f);
// "All", "Tape", "LD", "DVD" or "Rent".
void ShowPopup(Module& m, form_Main& f, const QString& kind);

void RefreshPopup(Module& m, form_Main& f);
void RefreshSendTosMenu(Module& m, form_Main& f);

// Selects row 1 alone (multi-selection off and on again); nothing on an
// empty list.
void SelectFirstRowAlone(ListView* list);

} // namespace sc
