// The Columns page (which columns the main lists show, in which order) and
// the display formats and start tab of the User Interface page.

#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/ErrorTrap.h"
#include "settings/SettingsUi.h"
#include "settings/form_Settings.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace settingsui;

namespace {

// These names are offered for every list but Customers. The order here does not matter to the
// page, because sortAvailable sorts the list box again after each fill.
const QStringList kAllCandidates = {
    "Alternative Titles", "Aspect Ratio", "Box Set",     "Cast",           "Cinematographer", "Closed Captioned",
    "Color",              "Composer",     "Country",     "Customer",       "Date",            "Director",
    "Editor",             "Extras",       "Genre",       "Language",       "Number",          "Picture",
    "Price",              "Price Paid",   "Producer",    "Rating",         "Released",        "Retailer",
    "Runtime",            "Sound Mix",    "Status",      "Studio",         "Subtitles",       "THX Certified",
    "Video Norm",         "Writer",       "Year"};

// One row for each list the page can edit. It ties the toolbar button to the column table, to the
// changed flag and to the word UpdateColumns expects, so a new list needs a row here as well as a
// button in buildColumnsPage.
struct ColumnList {
    // Name of the button in tlb_ColumnsLists, and the value columnsListKey gives back.
    const char* key;
    // Used twice: as the button's tooltip and as the bold heading in lab_Columns.
    const char* tip;
    int flag;            // index of ColumnsChanged
    sc::ColumnArray table;
    const char* word;    // the table's name for UpdateColumns
    QStringList own;     // candidates besides those of All
};

// Looks the row up by exact, case-sensitive key. An unknown key gives the All row, so callers need
// no failure check.
const ColumnList& columnList(const QString& key)
{
    // Static, so the references handed out stay valid after the call. The fallback below relies on
    // All being the first row.
    static const ColumnList lists[] = {
        {"All", "All Titles List", 1, sc::ColumnArray::All, "All", {}},
        {"Tapes", "Tapes List", 2, sc::ColumnArray::Tape, "Tape",
         {"Channel", "Length", "Position", "Source", "SP / EP", "System"}},
        {"DVDs", "DVDs List", 3, sc::ColumnArray::DVD, "DVD",
         {"16:9 Enhanced", "Bitrate", "Chapters", "Discs", "Format", "Interactive Menus", "Packaging",
          "Region Code"}},
        {"LDs", "LaserDiscs List", 4, sc::ColumnArray::LD, "LaserDisc", {"Chapters", "CLV / CAV", "Sides"}},
        {"Customers", "Customers List", 5, sc::ColumnArray::Customers, "Customers",
         {"ID", "Street", "Zip Code", "City", "State", "Country", "Phone", "Cellular", "Fax", "Email",
          "Homepage"}},
    };
    for (const ColumnList& l : lists)
        if (key == QLatin1String(l.key))
            return l;
    return lists[0];
}

// Customers have nothing in common with titles and get their own names alone. The other lists get
// the common names plus their own: for LDs that is 33 + 3 = 36.
QStringList candidates(const ColumnList& l)
{
    if (l.table == sc::ColumnArray::Customers)
        return l.own;
    return kAllCandidates + l.own;
}

// Copies the strings, so the caller may clear the list box, which deletes its items, and still use
// the result.
QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Makes row both the current and the only selected one. A row outside the list just leaves nothing
// selected, so callers may pass 0 for an empty list or count() - 1 without checking.
void selectRow(QListWidget* list, int row)
{
    list->clearSelection();
    if (row >= 0 && row < list->count())
        list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

// Rows of a list box that are selected, in list order.
QList<int> selectedRows(const QListWidget* list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows << i;
    return rows;
}

} // namespace

// Creates and wires the controls but puts no columns in them; tlb_ColumnsLists_ButtonClick fills
// both list boxes for a given key.
void form_Settings::buildColumnsPage()
{
    QFrame* p = pan_General_Columns;
    const QList<QIcon>& icons = main_.imglst_List;
    tlb_ColumnsLists = toolbar("tlb_ColumnsLists", p);
    auto* group = new QActionGroup(tlb_ColumnsLists);
    // One list button at a time stays checked. columnsListKey reads that check to learn which
    // table the list boxes belong to.
    group->setExclusive(true);
    // A null key stands for a separator. value() gives an empty icon when the image list is too
    // short, where operator[] would be out of range.
    const std::pair<const char*, QIcon> buttons[] = {
        {"All", style()->standardIcon(QStyle::SP_FileDialogListView)},
        {nullptr, {}},
        {"Tapes", icons.value(0)},
        {"DVDs", icons.value(2)},
        {"LDs", icons.value(1)},
        {nullptr, {}},
        {"Customers", icons.value(6)},
    };
    for (const auto& [key, icon] : buttons) {
        if (!key) {
            tlb_ColumnsLists->addSeparator();
            continue;
        }
        const QString k = QLatin1String(key);
        QAction* a = toolButton(tlb_ColumnsLists, k, icon, QLatin1String(columnList(k).tip), true);
        group->addAction(a);
        // triggered fires for a click but not for setChecked, so the handler can check its own
        // button without calling itself again.
        connect(a, &QAction::triggered, this, [this, k] { tlb_ColumnsLists_ButtonClick(k); });
    }
    lab_Columns = label(QString(), "lab_Columns", p);
    QFont bold = lab_Columns->font();
    bold.setBold(true);
    lab_Columns->setFont(bold);

    lst_ColumnsAll = new QListWidget(p);
    lst_ColumnsAll->setObjectName(QStringLiteral("lst_ColumnsAll"));
    lst_ColumnsShow = new QListWidget(p);
    lst_ColumnsShow->setObjectName(QStringLiteral("lst_ColumnsShow"));
    for (QListWidget* l : {lst_ColumnsAll, lst_ColumnsShow}) {
        // Several rows can be picked at once, which is why Add and Remove work on selectedRows and
        // not on the current row alone.
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setMinimumSize(px(2100), px(2400));
    }

    tlb_Columns = toolbar("tlb_Columns", p, Qt::Vertical);
    // The icon in the separator rows is a filler: the loop moves on before it would be read.
    const std::tuple<const char*, const char*, QStyle::StandardPixmap> actions[] = {
        {"Add", "Add Column", QStyle::SP_ArrowRight},
        {"Remove", "Remove Column", QStyle::SP_ArrowLeft},
        {nullptr, nullptr, QStyle::SP_CustomBase},
        {"AddAll", "Add all Columns", QStyle::SP_MediaSeekForward},
        {"RemoveAll", "Remove all Columns", QStyle::SP_MediaSeekBackward},
        {nullptr, nullptr, QStyle::SP_CustomBase},
        {"Up", "Move Column Up", QStyle::SP_ArrowUp},
        {"Down", "Move Column Down", QStyle::SP_ArrowDown},
    };
    for (const auto& [key, tip, icon] : actions) {
        if (!key) {
            tlb_Columns->addSeparator();
            continue;
        }
        const QString k = QLatin1String(key);
        QAction* a = toolButton(tlb_Columns, k, style()->standardIcon(icon), QLatin1String(tip));
        connect(a, &QAction::triggered, this, [this, k] { tlb_Columns_ButtonClick(k); });
    }

    // A double click does the same as the button, and the enabled state is checked because calling
    // the handler directly would bypass a disabled button.
    connect(lst_ColumnsAll, &QListWidget::itemDoubleClicked, this, [this] {
        if (button(tlb_Columns, QStringLiteral("Add"))->isEnabled())
            tlb_Columns_ButtonClick(QStringLiteral("Add"));
    });
    connect(lst_ColumnsShow, &QListWidget::itemDoubleClicked, this, [this] {
        if (button(tlb_Columns, QStringLiteral("Remove"))->isEnabled())
            tlb_Columns_ButtonClick(QStringLiteral("Remove"));
    });
    // Keeps Up and Down in step with the person's selection. The button handlers block this signal
    // while they rebuild the list, and so call lst_ColumnsShow_Click themselves at the end.
    connect(lst_ColumnsShow, &QListWidget::itemSelectionChanged, this, [this] { lst_ColumnsShow_Click(); });

    auto* top = new QHBoxLayout;
    top->addWidget(tlb_ColumnsLists);
    top->addWidget(lab_Columns, 1);
    auto* availableBox = new QVBoxLayout;
    availableBox->addWidget(label(QStringLiteral("Available Properties"), nullptr, p));
    availableBox->addWidget(lst_ColumnsAll, 1);
    auto* shownBox = new QVBoxLayout;
    shownBox->addWidget(label(QStringLiteral("Displayed Properties"), nullptr, p));
    shownBox->addWidget(lst_ColumnsShow, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(availableBox, 1);
    lists->addWidget(tlb_Columns, 0, Qt::AlignVCenter);
    lists->addLayout(shownBox, 1);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(top);
    v->addLayout(lists, 1);
}

// Separators are actions too, but they are never checked and so drop out of the search. With no
// button checked the answer is All.
QString form_Settings::columnsListKey() const
{
    for (QAction* a : tlb_ColumnsLists->actions())
        if (a->isChecked())
            return a->objectName();
    return QStringLiteral("All");
}

void form_Settings::setColumnButton(const QString& key, bool enabled)
{
    if (QAction* a = button(tlb_Columns, key))
        a->setEnabled(enabled);
}

// Refilling the box drops its selection, so callers select a row after this call, not before.
void form_Settings::sortAvailable()
{
    // Alphabetical without regard to case, as the list box shows them.
    QStringList names = texts(lst_ColumnsAll);
    // Names that differ only in case are ordered by a case-sensitive comparison, so the result
    // does not depend on the order in which they were added.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    lst_ColumnsAll->clear();
    lst_ColumnsAll->addItems(names);
}

// Writes the shown names, in their shown order, into columns_ under the checked list button. It
// must run while the list box still holds that button's columns, or one table would receive
// another's.
void form_Settings::markColumnsChanged()
{
    const ColumnList& l = columnList(columnsListKey());
    columnsChanged_[size_t(l.flag)] = true;
    sc::UpdateColumns(columns_, QLatin1String(l.word), texts(lst_ColumnsShow));
}

// Loads another list into both boxes. Nothing has to be stored first, since each edit went into
// columns_ at once through markColumnsChanged, and loading alone does not set a changed flag.
void form_Settings::tlb_ColumnsLists_ButtonClick(const QString& key)
{
    const ColumnList& l = columnList(key);
    // Needed when the call comes from code and not from a click: the checked button decides where
    // later edits are stored.
    if (QAction* a = button(tlb_ColumnsLists, QLatin1String(l.key)))
        a->setChecked(true);
    const QSignalBlocker quiet(lst_ColumnsShow);
    lst_ColumnsShow->clear();
    // Entries below 2 are passed over, so they cannot be moved or removed here. Empty entries
    // leave no gap in the list box.
    for (int e = 2; e <= sc::ColumnsRecord::lastEntry(l.table); ++e)
        if (!columns_.isEmpty(l.table, e))
            lst_ColumnsShow->addItem(columns_.name(l.table, e));
    lst_ColumnsAll->clear();
    // Runs between the clear and the sort, so the names that arrive in lst_ColumnsAll end up in
    // alphabetical order.
    for (const QString& name : candidates(l))
        sc::CheckColumn(name, this);
    sortAvailable();
    const bool available = lst_ColumnsAll->count() > 0;
    if (available)
        selectRow(lst_ColumnsAll, 0);
    setColumnButton(QStringLiteral("Add"), available);
    setColumnButton(QStringLiteral("AddAll"), available);
    const bool shown = lst_ColumnsShow->count() > 0;
    if (shown)
        selectRow(lst_ColumnsShow, 0);
    setColumnButton(QStringLiteral("Remove"), shown);
    setColumnButton(QStringLiteral("RemoveAll"), shown);
    setColumnButton(QStringLiteral("Down"), shown);
    setColumnButton(QStringLiteral("Up"), false);
    // The signal is blocked, so this call settles Up and Down from the selected row. With a single
    // column shown, row 0 of 1, it turns Down off again.
    lst_ColumnsShow_Click();
    lab_Columns->setText(QLatin1String(l.tip));
}

// Each branch changes the two list boxes first, then the common end updates Up and Down and stores
// the result. A return inside the lambda skips that end, so a click that moves nothing marks
// nothing as changed.
void form_Settings::tlb_Columns_ButtonClick(const QString& key)
{
    platform::ErrorTrap::run("form_Settings", "tlb_Columns_ButtonClick", [&] {
        const QSignalBlocker quiet(lst_ColumnsShow);
        if (key == QLatin1String("Add")) {
            const QList<int> picked = selectedRows(lst_ColumnsAll);
            if (picked.isEmpty())
                return;
            // Remembers the place so the selection stays near it. Adding row 4 of five rows leaves
            // four, and min(4, 3) selects the new last row, 3.
            const int n = lst_ColumnsAll->currentRow() >= 0 ? lst_ColumnsAll->currentRow() : picked.first();
            QStringList rest;
            for (int i = 0; i < lst_ColumnsAll->count(); ++i) {
                if (picked.contains(i))
                    lst_ColumnsShow->addItem(lst_ColumnsAll->item(i)->text());
                else
                    rest << lst_ColumnsAll->item(i)->text();
            }
            // The remaining texts were copied into rest beforehand, because clear deletes the
            // items.
            lst_ColumnsAll->clear();
            lst_ColumnsAll->addItems(rest);
            if (!rest.isEmpty())
                selectRow(lst_ColumnsAll, std::min(n, int(rest.size()) - 1));
            setColumnButton(QStringLiteral("Add"), !rest.isEmpty());
            setColumnButton(QStringLiteral("Remove"), true);
            setColumnButton(QStringLiteral("RemoveAll"), true);
            // Selects the column just added at the end, ready to be moved with Up.
            selectRow(lst_ColumnsShow, lst_ColumnsShow->count() - 1);
        } else if (key == QLatin1String("Remove")) {
            const QList<int> picked = selectedRows(lst_ColumnsShow);
            if (picked.isEmpty())
                return;
            const int n = lst_ColumnsShow->currentRow() >= 0 ? lst_ColumnsShow->currentRow() : picked.first();
            QStringList kept;
            for (int i = 0; i < lst_ColumnsShow->count(); ++i) {
                if (picked.contains(i))
                    lst_ColumnsAll->addItem(lst_ColumnsShow->item(i)->text());
                else
                    kept << lst_ColumnsShow->item(i)->text();
            }
            lst_ColumnsShow->clear();
            lst_ColumnsShow->addItems(kept);
            // Removed names were appended at the bottom and have to be sorted back in. This comes
            // before the selection below, which the refill would lose.
            sortAvailable();
            if (!kept.isEmpty())
                selectRow(lst_ColumnsShow, std::min(n, int(kept.size()) - 1));
            selectRow(lst_ColumnsAll, 0);
            setColumnButton(QStringLiteral("Remove"), !kept.isEmpty());
            setColumnButton(QStringLiteral("RemoveAll"), !kept.isEmpty());
            setColumnButton(QStringLiteral("Add"), true);
            setColumnButton(QStringLiteral("AddAll"), true);
        } else if (key == QLatin1String("AddAll")) {
            // Appends after the columns already shown, whose order is kept; the new ones follow
            // alphabetically.
            lst_ColumnsShow->addItems(texts(lst_ColumnsAll));
            lst_ColumnsAll->clear();
            selectRow(lst_ColumnsShow, 0);
            setColumnButton(QStringLiteral("Add"), false);
            setColumnButton(QStringLiteral("AddAll"), false);
            setColumnButton(QStringLiteral("Remove"), lst_ColumnsShow->count() > 0);
            setColumnButton(QStringLiteral("RemoveAll"), lst_ColumnsShow->count() > 0);
        } else if (key == QLatin1String("RemoveAll")) {
            lst_ColumnsAll->addItems(texts(lst_ColumnsShow));
            lst_ColumnsShow->clear();
            sortAvailable();
            selectRow(lst_ColumnsAll, 0);
            setColumnButton(QStringLiteral("Remove"), false);
            setColumnButton(QStringLiteral("RemoveAll"), false);
            setColumnButton(QStringLiteral("Add"), lst_ColumnsAll->count() > 0);
            setColumnButton(QStringLiteral("AddAll"), lst_ColumnsAll->count() > 0);
        } else if (key == QLatin1String("Up") || key == QLatin1String("Down")) {
            // Moves the current row alone, even when several are selected, and leaves just that
            // row selected. A current row that is not selected does not count.
            const int i = lst_ColumnsShow->currentRow();
            const bool up = key == QLatin1String("Up");
            if (i < 0 || !lst_ColumnsShow->item(i)->isSelected())
                return;
            const int j = up ? i - 1 : i + 1;
            if (j < 0 || j >= lst_ColumnsShow->count())
                return;
            // takeItem hands the item over and insertItem gives it back to the list. Index j also
            // holds after the removal: moving row 1 of three down gives j = 2, which is the end of
            // the two rows left.
            QListWidgetItem* item = lst_ColumnsShow->takeItem(i);
            lst_ColumnsShow->insertItem(j, item);
            selectRow(lst_ColumnsShow, j);
        } else {
            return;
        }
        lst_ColumnsShow_Click();
        // Last, because it reads the finished list; an unknown key has already returned above.
        markColumnsChanged();
    });
}

// Up needs a selected row above the bottom of its range, Down one that is not last. With three
// columns, row 0 allows only Down, row 1 both, and row 2 only Up.
void form_Settings::lst_ColumnsShow_Click()
{
    const int n = lst_ColumnsShow->count();
    const int row = lst_ColumnsShow->currentRow();
    const bool selected = row >= 0 && lst_ColumnsShow->item(row)->isSelected();
    setColumnButton(QStringLiteral("Up"), selected && row > 0 && n != 1);
    setColumnButton(QStringLiteral("Down"), selected && row < n - 1);
}

// Rebuilds the choice of start tabs from the checked media, trying to keep the tab chosen before.
void form_Settings::tlb_UI_Formats_ButtonClick(const QString& key)
{
    // Has to be read before clear, which empties the current text.
    const QString remembered = cmb_UI_StartupTab->currentText();
    cmb_UI_StartupTab->clear();
    cmb_UI_StartupTab->addItem(QStringLiteral("All Formats"));
    QAction* tape = button(tlb_UI_Formats, QStringLiteral("Tape"));
    QAction* dvd = button(tlb_UI_Formats, QStringLiteral("DVD"));
    QAction* ld = button(tlb_UI_Formats, QStringLiteral("LD"));
    // At least one medium stays shown.
    if (!tape->isChecked() && !dvd->isChecked() && !ld->isChecked())
        if (QAction* clicked = button(tlb_UI_Formats, key))
            clicked->setChecked(true);
    // The checks are read after the clicked button may have been switched back on. Unchecking DVD
    // as the last medium therefore still leaves "All Formats" and "DVDs".
    if (tape->isChecked())
        cmb_UI_StartupTab->addItem(QStringLiteral("Tapes"));
    if (dvd->isChecked())
        cmb_UI_StartupTab->addItem(QStringLiteral("DVDs"));
    if (ld->isChecked())
        cmb_UI_StartupTab->addItem(QStringLiteral("LaserDiscs"));
    // Searches by text because positions shift: with Tape switched off, "DVDs" moves from index 2
    // to 1. If the remembered tab is gone, findText gives -1 and max makes it 0, "All Formats".
    const int i = cmb_UI_StartupTab->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cmb_UI_StartupTab->setCurrentIndex(std::max(0, i));
    formatsChanged_ = true;
}
