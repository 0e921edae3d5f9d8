/*
 * Collects one criterion per title property and runs them as one filter over the tables of the
 * chosen media, listing the hits on the main window's search page. The criteria live only in the
 * second column of lst_Properties, and the filter is built from those rows on demand. Each show
 * runs Form_Activate, which fits the media buttons to the main window; mediaRule then fits the
 * property rows to the pressed media. cmd_OK_Click checks the filter against the tables before it
 * touches the result list, and restores that list if a table fails midway.
 */
#include "reports/Search.h"

#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/DaoCriteria.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/SettingsStore.h"
#include "core/dao.h"
#include "reports/SearchFilter.h"
#include "store/Module.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <iterator>

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;

namespace {

constexpr const char* kFile = "form_Search";

// Ties a medium's button to its main window list and its setting. The key is also the action's
// object name, by which mediaButton finds it, and its first character serves as the medium letter
// in cmd_OK_Click, so a changed key must be changed there too.
struct MediumButton {
    const char* key;
    const char* tip;
    QChar letter;
    // A pointer to member, so the constant table needs no window; Form_Activate applies it to
    // main_ to reach the actual list.
    ListView* form_Main::*list;
    // The value "0" under this name makes the medium unavailable, even when its list has rows.
    const char* setting;
};

// Button order; the search itself reads Tape, LaserDisc, DVD.
const MediumButton kMedia[] = {
    {"Tape", "Tapes", QLatin1Char('T'), &form_Main::lst_Tape, "TabTapes"},
    {"DVD", "DVDs", QLatin1Char('D'), &form_Main::lst_DVD, "TabDVDs"},
    {"LD", "LaserDiscs", QLatin1Char('L'), &form_Main::lst_LD, "TabLDs"},
};

QPushButton* makeButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them. Only cmd_Add gets the role back, through setAddDefault, while there is text to
    // add.
    b->setAutoDefault(false);
    return b;
}

} // namespace

form_Search::form_Search(sc::Module& m, form_Main& main)
    : QDialog(&main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_(m), main_(main)
{
    setObjectName(QStringLiteral("form_Search"));
    setWindowTitle(QStringLiteral("Search"));
    setModal(true);

    lab_Text[0] = new QLabel(
        QStringLiteral("Search the currently open Database for Titles matching the following Criteria:"), this);
    lab_Text[0]->setObjectName(QStringLiteral("lab_Text(0)"));
    lab_Text[0]->setWordWrap(true);

    lst_Properties = new ListView(this);
    lst_Properties->setObjectName(QStringLiteral("lst_Properties"));
    lst_Properties->setMultiSelect(false);
    lst_Properties->addColumn(QStringLiteral("Property"), 2200);
    lst_Properties->addColumn(QStringLiteral("Search Criteria"), 3300);
    lst_Properties->setImageList({style()->standardIcon(QStyle::SP_FileIcon)});
    lst_Properties->setMinimumSize(400, 260);

    lab_Criteria = new QLabel(QStringLiteral("Search Criteria"), this);
    lab_Criteria->setObjectName(QStringLiteral("lab_Criteria"));
    lab_Criteria->setCursor(Qt::PointingHandCursor);
    lab_Criteria->setToolTip(QStringLiteral("Click here to insert Search Operators"));
    // A QLabel has no clicked signal, so eventFilter picks up the mouse press that opens the
    // operator menu.
    lab_Criteria->installEventFilter(this);

    cmb_Criteria = new QComboBox(this);
    cmb_Criteria->setObjectName(QStringLiteral("cmb_Criteria"));
    cmb_Criteria->setEditable(true);
    cmb_Criteria->setInsertPolicy(QComboBox::NoInsert);

    cmd_Add = makeButton(QStringLiteral("Add"), "cmd_Add", this);
    cmd_Remove = makeButton(QStringLiteral("Remove"), "cmd_Remove", this);
    cmd_Clear = makeButton(QStringLiteral("Clear Criteria"), "cmd_Clear", this);
    cmd_OK = makeButton(QStringLiteral("Search"), "cmd_OK", this);
    cmd_Cancel = makeButton(QStringLiteral("Close"), "cmd_Cancel", this);
    cmd_Add->setEnabled(false);
    cmd_Remove->setEnabled(false);
    cmd_OK->setEnabled(false);

    chk_WholeWord = new QCheckBox(QStringLiteral("Find Whole Word Only"), this);
    chk_WholeWord->setObjectName(QStringLiteral("chk_WholeWord"));

    lab_Text[1] = new QLabel(QStringLiteral("Search these Formats:"), this);
    lab_Text[1]->setObjectName(QStringLiteral("lab_Text(1)"));
    tlb_ColumnsLists = new QToolBar(this);
    tlb_ColumnsLists->setObjectName(QStringLiteral("tlb_ColumnsLists"));
    tlb_ColumnsLists->setIconSize(QSize(16, 16));
    // The list icons of Tape, DVD, LaserDisc (row icon numbers count from 1).
    const int pictures[] = {1, 3, 2};
    for (size_t i = 0; i < std::size(kMedia); ++i) {
        // Icon numbers start at 1 and the image list at 0, so DVD with number 3 takes entry 2 and
        // LD with number 2 takes entry 1.
        QAction* a = tlb_ColumnsLists->addAction(main.imglst_List.value(pictures[i] - 1), QLatin1String(kMedia[i].key));
        a->setObjectName(QLatin1String(kMedia[i].key));
        a->setToolTip(QLatin1String(kMedia[i].tip));
        a->setCheckable(true);
        a->setChecked(true);
        const QString key = QLatin1String(kMedia[i].key);
        // QAction emits triggered for a user's click but not for setChecked, so the setChecked
        // calls in Form_Activate and mediaRule do not come back into this handler.
        connect(a, &QAction::triggered, this, [this, key] { tlb_ColumnsLists_ButtonClick(key); });
    }

    mnu_Popup = new QMenu(this);
    mnu_Popup->setObjectName(QStringLiteral("mnu_Popup"));
    mnu_Operator[0] = mnu_Popup->addAction(QStringLiteral("AND"));
    mnu_Operator[1] = mnu_Popup->addAction(QStringLiteral("OR"));
    for (int i = 0; i < 2; ++i) {
        mnu_Operator[size_t(i)]->setObjectName(QStringLiteral("mnu_Operator(%1)").arg(i));
        connect(mnu_Operator[size_t(i)], &QAction::triggered, this, [this, i] { mnu_Operator_Click(i); });
    }

    auto* criteriaRow = new QHBoxLayout;
    criteriaRow->addWidget(lab_Criteria);
    criteriaRow->addWidget(cmb_Criteria, 1);
    criteriaRow->addWidget(cmd_Add);
    criteriaRow->addWidget(cmd_Remove);
    auto* mediaRow = new QHBoxLayout;
    mediaRow->addWidget(lab_Text[1]);
    mediaRow->addWidget(tlb_ColumnsLists);
    mediaRow->addStretch(1);
    mediaRow->addWidget(chk_WholeWord);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd_Clear);
    buttons->addStretch(1);
    buttons->addWidget(cmd_OK);
    buttons->addWidget(cmd_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lab_Text[0]);
    layout->addWidget(lst_Properties, 1);
    layout->addLayout(criteriaRow);
    layout->addLayout(mediaRow);
    layout->addLayout(buttons);
    // The layout holds the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Follows the current row rather than the mouse, so moving through the list with the keyboard
    // refreshes the criterion box as well.
    connect(lst_Properties->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { lst_Properties_Click(); });
    connect(lst_Properties, &ListView::columnClick, this, &form_Search::lst_Properties_ColumnClick);
    connect(cmb_Criteria, &QComboBox::editTextChanged, this, [this] { cmb_Criteria_Change(); });
    connect(cmb_Criteria, &QComboBox::activated, this, [this] { cmb_Criteria_Change(); });
    connect(cmd_Add, &QPushButton::clicked, this, &form_Search::cmd_Add_Click);
    connect(cmd_Remove, &QPushButton::clicked, this, &form_Search::cmd_Remove_Click);
    connect(cmd_Clear, &QPushButton::clicked, this, &form_Search::cmd_Clear_Click);
    connect(cmd_OK, &QPushButton::clicked, this, &form_Search::cmd_OK_Click);
    connect(cmd_Cancel, &QPushButton::clicked, this, &form_Search::cmd_Cancel_Click);

    // Must come last: it fills the list and calls lst_Properties_Click, which uses the widgets
    // created above.
    Form_Load();
}

// ------------------------------------------------------------------ reading

QAction* form_Search::mediaButton(const QString& key) const
{
    for (QAction* a : tlb_ColumnsLists->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
}

// Dereferences mediaButton without a check, which holds because the constructor makes one action
// for each kMedia entry under the same key.
QStringList form_Search::pressedMedia() const
{
    QStringList out;
    for (const MediumButton& b : kMedia)
        if (mediaButton(QLatin1String(b.key))->isChecked())
            out << QLatin1String(b.key);
    return out;
}

QString form_Search::criterion(const QString& property) const
{
    const qsizetype row = lst_Properties->row(property);
    return row < 0 ? QString() : lst_Properties->text(row, 1);
}

QStringList form_Search::properties() const
{
    QStringList out;
    for (qsizetype r = 0; r < lst_Properties->count(); ++r)
        out << lst_Properties->text(r, 0);
    return out;
}

// Passes on every row, those with an empty criterion included, and reads the whole-word box at the
// moment of the call. Criterion text still in cmb_Criteria but not yet added plays no part.
QString form_Search::filterExpression() const
{
    QList<QPair<QString, QString>> rows;
    for (qsizetype r = 0; r < lst_Properties->count(); ++r)
        rows.append({lst_Properties->text(r, 0), lst_Properties->text(r, 1)});
    return sc::search::BuildFilter(rows, chk_WholeWord->isChecked());
}

bool form_Search::anyCriterion() const
{
    for (qsizetype r = 0; r < lst_Properties->count(); ++r)
        if (!lst_Properties->text(r, 1).isEmpty())
            return true;
    return false;
}

void form_Search::updateSearchEnabled() { cmd_OK->setEnabled(anyCriterion()); }

// Sets both flags together: with neither set on a button here, Enter in an empty criterion box
// presses nothing.
void form_Search::setAddDefault(bool on)
{
    cmd_Add->setDefault(on);
    cmd_Add->setAutoDefault(on);
}

// ------------------------------------------------------------------ handlers

void form_Search::Form_Load()
{
    ErrorTrap::run(kFile, "Form_Load", [&] {
        BusyCursor busy;
        lst_Properties->beginFill(false);
        for (const QString& p : sc::search::BaseProperties())
            lst_Properties->appendRow(ListRow{p, {p, QString()}, 1, {}, false, false});
        lst_Properties->endFill();
        lst_Properties->setCurrentRow(0);
        // Called directly so the box and buttons match the first row whether or not setCurrentRow
        // changed the current row and raised the signal.
        lst_Properties_Click();
    });
}

// The dialog is hidden and shown again rather than rebuilt, so the media have to be matched to the
// main window's lists at each show.
void form_Search::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void form_Search::Form_Activate()
{
    ErrorTrap::run(kFile, "Form_Activate", [&] {
        for (const MediumButton& b : kMedia) {
            QAction* a = mediaButton(QLatin1String(b.key));
            const bool available = (main_.*(b.list))->count() > 0 &&
                                   m_.Settings.get(QLatin1String(b.setting)) != QLatin1String("0");
            // An unavailable medium is released, but one that becomes available again is only
            // enabled; the user has to press it again.
            if (!available)
                a->setChecked(false);
            a->setEnabled(available);
        }
        // Passes Tape as the fallback: if the loop left no button pressed, mediaRule presses that
        // one. The call also brings the property rows into line with the new button states.
        mediaRule(QStringLiteral("Tape"));
    });
}

void form_Search::tlb_ColumnsLists_ButtonClick(const QString& key)
{
    ErrorTrap::run(kFile, "tlb_ColumnsLists_ButtonClick", [&] { mediaRule(key); }, true);
}

// Keeps at least one medium pressed and leaves only those medium-specific properties that all
// pressed media have. A row that stays keeps its criterion; a row that goes loses it and comes
// back empty.
void form_Search::mediaRule(const QString& clickedKey)
{
    // The click has already flipped the button. If DVD was the only one pressed and is clicked,
    // nothing is pressed now, so DVD is pressed again.
    if (QAction* clicked = mediaButton(clickedKey); clicked && pressedMedia().isEmpty())
        clicked->setChecked(true);
    // Add first, remove second: a property dropped for a medium that has since been released must
    // return before the pressed media take out what they lack. The contains test avoids duplicates
    // and spares existing criteria.
    for (const QString& p : sc::search::MediumProperties())
        if (!lst_Properties->contains(p))
            lst_Properties->addRow(ListRow{p, {p, QString()}, 1, {}, false, false});
    for (const QString& k : pressedMedia())
        lst_Properties->removeKeys(sc::search::PropertiesLacking(k));
    // Removing rows may have taken the last criterion with it, in which case Search must be
    // disabled.
    updateSearchEnabled();
}

void form_Search::lst_Properties_Click()
{
    ErrorTrap::run(kFile, "lst_Properties_Click", [&] {
        const qsizetype row = lst_Properties->currentRow();
        cmb_Criteria->clear();
        if (row < 0) {
            cmd_Remove->setEnabled(false);
            cmb_Criteria->setEditText(QString());
            return;
        }
        // Filling an empty editable combo box selects its first item and puts that into the edit
        // field, so the row's own criterion has to be set after this, or the first choice would
        // look like the stored one.
        cmb_Criteria->addItems(sc::search::CriterionChoices(lst_Properties->text(row, 0), m_.Values));
        const QString c = lst_Properties->text(row, 1);
        cmd_Remove->setEnabled(!c.isEmpty());
        cmb_Criteria->setEditText(c);
        // Needed in addition to the signal, which stays silent when the edit text does not change,
        // for example from empty to empty.
        cmb_Criteria_Change();
    });
}

void form_Search::cmb_Criteria_Change()
{
    const bool any = !cmb_Criteria->currentText().isEmpty();
    cmd_Add->setEnabled(any);
    setAddDefault(any);
}

void form_Search::mnu_Operator_Click(int index)
{
    const QString word = index == 0 ? QStringLiteral("AND") : QStringLiteral("OR");
    // Appends the word with blanks on both sides, so "star" becomes "star AND ", and the cursor
    // then goes to the end for the next term.
    cmb_Criteria->setEditText(cmb_Criteria->currentText() + QLatin1Char(' ') + word + QLatin1Char(' '));
    cmb_Criteria->lineEdit()->setCursorPosition(int(cmb_Criteria->currentText().size()));
    cmb_Criteria->setFocus();
}

void form_Search::cmd_Add_Click()
{
    ErrorTrap::run(kFile, "cmd_Add_Click", [&] {
        const qsizetype row = lst_Properties->currentRow();
        if (row < 0)
            return;
        const QString c = cmb_Criteria->currentText();
        // An empty result means the criterion is acceptable. Otherwise the row keeps its old
        // criterion and the typed text stays in the box for correction.
        const QString problem = sc::search::CriterionProblem(lst_Properties->text(row, 0), c);
        if (!problem.isEmpty()) {
            Dialogs::message(this, problem, Dialogs::Icon::Warning);
            cmb_Criteria->setFocus();
            return;
        }
        lst_Properties->setText(row, 1, c);
        updateSearchEnabled();
        cmd_Remove->setEnabled(!c.isEmpty());
    });
}

void form_Search::cmd_Remove_Click()
{
    ErrorTrap::run(kFile, "cmd_Remove_Click", [&] {
        const qsizetype row = lst_Properties->currentRow();
        if (row >= 0)
            lst_Properties->setText(row, 1, QString());
        // Emptying the box also disables Add through editTextChanged; the property row itself
        // stays in the list.
        cmb_Criteria->setEditText(QString());
        cmd_Remove->setEnabled(false);
        updateSearchEnabled();
    });
}

void form_Search::cmd_Clear_Click()
{
    ErrorTrap::run(kFile, "cmd_Clear_Click", [&] {
        BusyCursor busy;
        for (qsizetype r = 0; r < lst_Properties->count(); ++r)
            lst_Properties->setText(r, 1, QString());
        cmb_Criteria->setEditText(QString());
        cmd_Remove->setEnabled(false);
        cmd_OK->setEnabled(false);
        lst_Properties->setFocus();
    });
}

void form_Search::lst_Properties_ColumnClick(int column)
{
    ErrorTrap::run(kFile, "lst_Properties_ColumnClick", [&] {
        Qt::SortOrder order = Qt::AscendingOrder;
        // Before the first click the list's own sort column stands in, so clicking the header it
        // is already sorted by reverses the order instead of sorting ascending again.
        if (sortColumn_ < 0)
            sortColumn_ = lst_Properties->sortColumn();
        if (column == sortColumn_)
            order = lst_Properties->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        sortColumn_ = column;
        lst_Properties->sortBy(column, order);
    });
}

void form_Search::cmd_Cancel_Click() { reject(); }

void form_Search::cmd_OK_Click()
{
    ErrorTrap::run(kFile, "cmd_OK_Click", [&] {
        BusyCursor busy;
        const QString filter = filterExpression();
        if (filter.isEmpty())
            return;
        // A pattern the engine cannot read is refused before the list changes.
        try {
            // Checked first against the dialog's own property names, from which the filter was
            // built, so a failure here points to the pattern and not to a field that some table
            // lacks.
            dao::compileCriteria(filter, properties());
        } catch (const platform::Error&) {
            Dialogs::message(this, sc::search::BadPatternText(), Dialogs::Icon::Warning);
            return;
        }

        ListView* list = main_.lst_Search;
        const bool clear = main_.chk_Search->isChecked();
        const QStringList pressed = pressedMedia();
        std::vector<std::pair<QChar, dao::Recordset*>> tables;
        // This order is also the order in which the media's hits are appended to the result list.
        for (const char* key : {"Tape", "LD", "DVD"}) {
            if (!pressed.contains(QLatin1String(key)))
                continue;
            const QChar letter = QLatin1Char(key[0]);
            dao::Recordset* rs = sc::titleRecordset(m_, letter);
            if (!rs)
                continue;
            // A field a table lacks is refused before the list changes; an
            // empty table is not searched at all.
            QStringList fieldNames;
            for (int i = 0; i < rs->fieldCount(); ++i)
                fieldNames << rs->fieldName(i);
            try {
                dao::compileCriteria(filter, fieldNames);
            } catch (const platform::Error&) {
                // The pattern has already compiled, so this failure concerns the table's fields.
                // With rows in the table the search is abandoned before beginFill; without rows
                // the table is passed over.
                if (rs->recordCount() > 0)
                    throw;
                continue;
            }
            tables.emplace_back(letter, rs);
        }
        // One statement per table; an engine failure half-way shows no part
        // of a result and leaves the earlier results as they were.
        const qsizetype before = clear ? 0 : list->count();
        // When the old results are to be replaced, the fill discards them, so copies are kept for
        // the catch block to put back.
        QList<ListRow> earlier;
        if (clear) {
            earlier.reserve(list->count());
            for (qsizetype i = 0; i < list->count(); ++i)
                earlier.append(list->rowData(i));
        }
        list->beginFill(!clear);
        try {
            for (const auto& [letter, rs] : tables)
                sc::AppendFoundTitles(m_, list, letter, *rs, filter, m_.UseStatusSearch, !clear);
        } catch (...) {
            // The partial fill is closed and a fresh one started, which drops the new hits before
            // the saved rows go back in.
            if (clear) {
                list->endFill();
                list->beginFill(false);
                for (ListRow& row : earlier)
                    list->appendRow(std::move(row));
            } else {
                while (list->count() > before)
                    list->removeRow(list->count() - 1);
            }
            list->endFill();
            // Rethrown only after endFill, so the list is not left in the middle of a fill; the
            // steps below are skipped and the dialog stays open.
            throw;
        }
        list->endFill();
        main_.tab_Main->setCurrentIndex(form_Main::PageSearch);
        // Counts the whole list, so earlier results that were kept are included.
        main_.setCounter(list->count());
        // done() hides the dialog without deleting it, so the handler can still go on to select
        // the first row.
        done(QDialog::Accepted);
        sc::SelectFirstRowAlone(list);
    });
}

bool form_Search::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lab_Criteria && event->type() == QEvent::MouseButtonPress) {
        // Integer division gives 4 and 10: the menu opens 4 pixels right of and 10 below the
        // label's top left corner.
        const QPoint at = lab_Criteria->mapToGlobal(QPoint(60 / 15, 160 / 15));
        mnu_Popup->popup(at);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Finds an existing dialog by the object name its constructor sets, among direct children only.
// The main window is the parent and so deletes it; callers must not.
form_Search* SearchDialog(sc::Module& m, form_Main& main)
{
    if (auto* s = main.findChild<form_Search*>(QStringLiteral("form_Search"), Qt::FindDirectChildrenOnly))
        return s;
    return new form_Search(m, main);
}
