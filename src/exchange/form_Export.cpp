/*
 * A modal dialog that exports the open collection to an Access database or a text file. The
 * constructor builds the widgets, connects them, makes the initial choices and then calls
 * Form_Load, which picks a medium and a folder. Each medium has its own string list of chosen
 * columns, and the two list boxes show only the pressed medium's share, so edits must reach the
 * box and the string list together. OK runs cmd_OK_Click, which checks the collection and lets
 * exportFile read the choices from the widgets. However the dialog ends, it passes through done,
 * which stores the folder.
 */
#include "exchange/form_Export.h"

#include "exchange/ExchangeImages.h"
#include "exchange/ExchangeWidgets.h"
#include "formats/ExportCollection.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "core/dao.h"
#include "store/Common.h"
#include "store/Module.h"
#include "store/Settings.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;
namespace ex = sc::exchange;
namespace widgets = sc::exchange::widgets;

namespace {

constexpr const char* kFile = "form_Export";

// Ties a medium's toolbar button to the letter by which the column lists and recordsets are
// chosen. The key doubles as the object name under which mediumButton finds the action.
struct MediumButton {
    const char* key;   // also the tool tip
    QChar letter;
    const char* tooltip;
};
// Buttons 1 to 3.
const MediumButton kMediumButtons[] = {{"Tapes", QLatin1Char('T'), "Tapes"},
                                       {"DVDs", QLatin1Char('D'), "DVDs"},
                                       {"LaserDiscs", QLatin1Char('L'), "LaserDiscs"}};

// The status of Data as a number, as the engine reads a leading number.
int statusNumber(const QString& text)
{
    // Only the leading digits count: " 3 x" gives 3, while "x3", "-3" and an empty text leave no
    // digits and give 0. A number too large for int gives 0 as well, because toInt fails.
    const QString t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t.at(n).isDigit())
        ++n;
    return t.left(n).toInt();
}

} // namespace

// The order of the body matters. The slots touch many widgets, so all of these exist before the
// first setChecked near the end fires a signal, and Form_Load comes last because it reads the
// buttons and the style.
form_Export::form_Export(sc::Module& m, form_Main& main, QWidget* parent)
    : QDialog(parent ? parent : &main, widgets::fixedDialogFlags()), m_(m), main_(main)
{
    setObjectName(QStringLiteral("form_Export"));
    setWindowTitle(QStringLiteral("Export Database"));
    setModal(true);
    namespace img = sc::exchange::images;

    img_Icon[0] = widgets::picture(this, QStringLiteral("img_Icon(0)"), img::header(false));
    lab_Header = new QLabel(
        QStringLiteral("Export a Korvel Scenecase Database to a Microsoft Access 97 Database or a Text File"), this);
    lab_Header->setObjectName(QStringLiteral("lab_Header"));

    opt_Access = new QRadioButton(QStringLiteral("Microsoft Access 97 Database"), this);
    opt_Access->setObjectName(QStringLiteral("opt_Access"));
    opt_Text = new QRadioButton(QStringLiteral("Text File"), this);
    opt_Text->setObjectName(QStringLiteral("opt_Text"));
    img_Icon[1] = widgets::picture(this, QStringLiteral("img_Icon(1)"), img::target(false));
    img_Icon[2] = widgets::picture(this, QStringLiteral("img_Icon(2)"), img::target(true));
    // A picture does not pass clicks to the radio button beside it, so eventFilter watches both
    // pictures and checks the matching button.
    for (int i : {1, 2})
        img_Icon[size_t(i)]->installEventFilter(this);

    // --- the text file's pages ---
    tab_TextFile = new QTabWidget(this);
    tab_TextFile->setObjectName(QStringLiteral("tab_TextFile"));

    auto* columnsPage = new QWidget(tab_TextFile);
    tlb_ColumnsLists = widgets::toolBar(columnsPage, "tlb_ColumnsLists");
    const QList<QIcon> mediumIcons = img::media();
    for (int i = 0; i < 3; ++i) {
        const MediumButton& b = kMediumButtons[i];
        QAction* a =
            widgets::addButton(tlb_ColumnsLists, QLatin1String(b.key), QLatin1String(b.tooltip), mediumIcons.value(i));
        a->setCheckable(true);
        // triggered answers the user's clicks but not setChecked, so the handler can press and
        // release the buttons itself without calling itself again.
        connect(a, &QAction::triggered, this,
                [this, key = QString::fromLatin1(b.key)] { tlb_ColumnsLists_ButtonClick(key); });
    }
    lab_Columns = new QLabel(columnsPage);
    lab_Columns->setObjectName(QStringLiteral("lab_Columns"));
    QFont bold = lab_Columns->font();
    bold.setBold(true);
    lab_Columns->setFont(bold);

    lst_ColumnsAll = new QListWidget(columnsPage);
    lst_ColumnsAll->setObjectName(QStringLiteral("lst_ColumnsAll"));
    lst_ColumnsAll->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only the available columns are sorted. The shown list keeps the user's order, because that
    // is the order in which the columns are passed to the text export.
    lst_ColumnsAll->setSortingEnabled(true);
    lst_ColumnsShow = new QListWidget(columnsPage);
    lst_ColumnsShow->setObjectName(QStringLiteral("lst_ColumnsShow"));
    lst_ColumnsShow->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (QListWidget* l : {lst_ColumnsAll, lst_ColumnsShow})
        l->setMinimumSize(120, 150);

    tlb_Columns = widgets::toolBar(columnsPage, "tlb_Columns", Qt::Vertical);
    const std::pair<const char*, const char*> columnButtons[] = {{"Add", "Add Column"},
                                                                 {"Remove", "Remove Column"},
                                                                 {nullptr, nullptr},
                                                                 {"Up", "Move Column Up"},
                                                                 {"Down", "Move Column Down"}};
    for (const auto& [key, tip] : columnButtons) {
        // A null key stands for a separator, and it must be caught before QLatin1String and the
        // icon lookup use it.
        if (!key) {
            tlb_Columns->addSeparator();
            continue;
        }
        QAction* a =
            widgets::addButton(tlb_Columns, QLatin1String(key), QLatin1String(tip), img::column(QLatin1String(key)));
        connect(a, &QAction::triggered, this, [this, k = QString::fromLatin1(key)] { tlb_Columns_ButtonClick(k); });
    }
    connect(lst_ColumnsShow, &QListWidget::itemSelectionChanged, this, [this] { lst_ColumnsShow_Click(); });
    connect(lst_ColumnsAll, &QListWidget::itemDoubleClicked, this,
            [this] { tlb_Columns_ButtonClick(QStringLiteral("Add")); });
    connect(lst_ColumnsShow, &QListWidget::itemDoubleClicked, this,
            [this] { tlb_Columns_ButtonClick(QStringLiteral("Remove")); });

    // Tab goes from the available columns through the column buttons to the shown ones.
    QWidget* previous = lst_ColumnsAll;
    // The toolbar has to be filled by now, since widgetForAction finds a widget only for an action
    // the toolbar already holds. Each round links the previous widget to the next one.
    for (const char* key : {"Add", "Remove", "Up", "Down"}) {
        QWidget* b = tlb_Columns->widgetForAction(columnButton(QLatin1String(key)));
        setTabOrder(previous, b);
        previous = b;
    }
    setTabOrder(previous, lst_ColumnsShow);

    auto* mediumRow = new QHBoxLayout;
    mediumRow->addWidget(tlb_ColumnsLists);
    mediumRow->addWidget(lab_Columns, 1);
    auto* listsRow = new QHBoxLayout;
    listsRow->addWidget(lst_ColumnsAll, 1);
    listsRow->addWidget(tlb_Columns);
    listsRow->addWidget(lst_ColumnsShow, 1);
    auto* columnsLayout = new QVBoxLayout(columnsPage);
    columnsLayout->addLayout(mediumRow);
    columnsLayout->addLayout(listsRow, 1);
    tab_TextFile->addTab(columnsPage, QStringLiteral("Format Properties "));

    auto* stylePage = new QWidget(tab_TextFile);
    auto* styleQuestion = new QLabel(QStringLiteral("Which Style would you like for your Text File?"), stylePage);
    styleQuestion->setWordWrap(true);
    auto* styles = new QButtonGroup(this);
    const char* styleNames[] = {"Cascading", "Table"};
    auto* stylesRow = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        opt_Style[size_t(i)] = new QRadioButton(QLatin1String(styleNames[i]), stylePage);
        opt_Style[size_t(i)]->setObjectName(QStringLiteral("opt_Style(%1)").arg(i));
        styles->addButton(opt_Style[size_t(i)], i);
        stylesRow->addWidget(widgets::picture(stylePage, QStringLiteral("img_Style(%1)").arg(i), img::style(i == 1)), 0,
                             i, Qt::AlignCenter);
        stylesRow->addWidget(opt_Style[size_t(i)], 1, i, Qt::AlignCenter);
        // A change of style fires toggled on both buttons, once for off and once for on. The test
        // lets only the newly checked one act.
        connect(opt_Style[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                opt_Style_Click(i);
        });
    }
    auto* separatorLabel = new QLabel(QStringLiteral("Use this String to Separate two Properties:"), stylePage);
    separatorLabel->setWordWrap(true);
    txt_Separator = new QLineEdit(QStringLiteral(","), stylePage);
    txt_Separator->setObjectName(QStringLiteral("txt_Separator"));
    separatorLabel->setBuddy(txt_Separator);
    chk_QuotationMarks = new QCheckBox(QStringLiteral("Put Properties in Quotation Marks"), stylePage);
    chk_QuotationMarks->setObjectName(QStringLiteral("chk_QuotationMarks"));
    connect(chk_QuotationMarks, &QCheckBox::toggled, this, [this] { chk_QuotationMarks_Click(); });
    auto* styleLayout = new QVBoxLayout(stylePage);
    styleLayout->addWidget(styleQuestion);
    styleLayout->addLayout(stylesRow);
    styleLayout->addWidget(separatorLabel);
    styleLayout->addWidget(txt_Separator);
    styleLayout->addWidget(chk_QuotationMarks, 0, Qt::AlignLeft);
    styleLayout->addStretch(1);
    tab_TextFile->addTab(stylePage, QStringLiteral("Style "));

    // --- folder and buttons ---
    auto* folderLabel = new QLabel(QStringLiteral("Save Export File to this Folder:"), this);
    txt_Folder = new QLineEdit(this);
    txt_Folder->setObjectName(QStringLiteral("txt_Folder"));
    txt_Folder->setReadOnly(true);
    folderLabel->setBuddy(txt_Folder);
    tlb_Browse = widgets::toolBar(this, "tlb_Browse");
    connect(
        widgets::addButton(tlb_Browse, QStringLiteral("Browse"), QStringLiteral("Browse for Folder"), img::browse()),
        &QAction::triggered, this, [this] { tlb_Browse_ButtonClick(); });
    connect(txt_Folder, &QLineEdit::textChanged, this, [this] { txt_Folder_Change(); });

    prg_Export = widgets::progressBar(this, "prg_Export");
    cmd_OK = widgets::pushButton(this, QStringLiteral("OK"), "cmd_OK");
    cmd_Cancel = widgets::pushButton(this, QStringLiteral("Cancel"), "cmd_Cancel");
    connect(cmd_OK, &QPushButton::clicked, this, [this] { cmd_OK_Click(); });
    connect(cmd_Cancel, &QPushButton::clicked, this, [this] { cmd_Cancel_Click(); });

    auto* targets = new QButtonGroup(this);
    targets->addButton(opt_Access);
    targets->addButton(opt_Text);
    connect(opt_Access, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            opt_Access_Click();
    });
    connect(opt_Text, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            opt_Text_Click();
    });

    auto* targetsGrid = new QGridLayout;
    targetsGrid->addWidget(img_Icon[1], 0, 0);
    // Left-aligned: a button answers clicks on its box and text only.
    targetsGrid->addWidget(opt_Access, 0, 1, Qt::AlignLeft);
    targetsGrid->addWidget(img_Icon[2], 1, 0);
    targetsGrid->addWidget(opt_Text, 1, 1, Qt::AlignLeft);
    targetsGrid->setColumnStretch(1, 1);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(txt_Folder, 1);
    folderRow->addWidget(tlb_Browse);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(widgets::headerRow(img_Icon[0], lab_Header));
    layout->addLayout(targetsGrid);
    layout->addWidget(tab_TextFile, 1);
    layout->addWidget(folderLabel);
    layout->addLayout(folderRow);
    layout->addLayout(widgets::buttonRow(prg_Export, cmd_OK, cmd_Cancel));
    widgets::fixSize(this, layout, 5235, 5835);

    opt_Style[0]->setChecked(true);
    chk_QuotationMarks->setChecked(true);
    txt_SeparatorString = QStringLiteral("\"");
    txt_Separator->setEnabled(true);
    // Checking this button runs opt_Access_Click, so the dialog opens with the text file's pages
    // disabled.
    opt_Access->setChecked(true);
    // Needs the Cascading button checked already: filling the column lists asks for the style to
    // decide whether memo properties are offered.
    Form_Load();
}

form_Export::~form_Export() = default;

QAction* form_Export::mediumButton(const QString& key) const { return tlb_ColumnsLists->findChild<QAction*>(key); }
// Returns null for an unknown key. The callers use the result unchecked, so the keys Add, Remove,
// Up and Down must stay the same here and in the constructor's table.
QAction* form_Export::columnButton(const QString& key) const { return tlb_Columns->findChild<QAction*>(key); }

QChar form_Export::pressedMedium() const
{
    // Tested in the order Tapes, DVDs, LaserDiscs; only one can be pressed.
    for (const MediumButton& b : kMediumButtons)
        if (QAction* a = mediumButton(QLatin1String(b.key)); a && a->isChecked())
            return b.letter;
    // A null character means that no medium is pressed, which happens when none of the three is
    // available. Callers test for it with isNull.
    return QChar();
}

QStringList form_Export::shownColumns() const
{
    QStringList out;
    for (int i = 0; i < lst_ColumnsShow->count(); ++i)
        out << lst_ColumnsShow->item(i)->text();
    return out;
}

QStringList form_Export::availableColumns() const
{
    QStringList out;
    for (int i = 0; i < lst_ColumnsAll->count(); ++i)
        out << lst_ColumnsAll->item(i)->text();
    return out;
}

QStringList& form_Export::columnList(QChar medium)
{
    // Returns a reference, so a change made through it survives a switch to another medium and
    // back. Every letter except T and L yields the DVD list, even the null character, which is why
    // a caller that edits the list rules out null first.
    return medium == QLatin1Char('T') ? lst_ColumnsTape : medium == QLatin1Char('L') ? lst_ColumnsLD : lst_ColumnsDVD;
}

void form_Export::Form_Load()
{
    ErrorTrap::run(kFile, "Form_Load", [&] {
        BusyCursor busy;
        // LaserDisc, DVD, Tape: the last available one stays pressed.
        const struct {
            const char* key;
            ListView* list;
            const char* setting;
        } order[] = {{"LaserDiscs", main_.lst_LD, "TabLDs"},
                     {"DVDs", main_.lst_DVD, "TabDVDs"},
                     {"Tapes", main_.lst_Tape, "TabTapes"}};
        for (const auto& o : order) {
            QAction* button = mediumButton(QLatin1String(o.key));
            // A medium is available when its list exists, holds at least one row and its tab
            // setting is on. With LaserDiscs and DVDs available but no tapes, LaserDiscs is
            // pressed first, DVDs then replaces it, and Tapes is disabled.
            if (o.list && o.list->count() > 0 && sc::settingBool(m_, QLatin1String(o.setting))) {
                for (QAction* a : tlb_ColumnsLists->actions())
                    a->setChecked(a == button);
            } else {
                button->setChecked(false);
                button->setEnabled(false);
            }
        }
        // The memo columns belong to the lists while the style is Cascading,
        // which it is when the dialog opens.
        lst_ColumnsTape = ex::DefaultExportColumns(QLatin1Char('T'));
        lst_ColumnsLD = ex::DefaultExportColumns(QLatin1Char('L'));
        lst_ColumnsDVD = ex::DefaultExportColumns(QLatin1Char('D'));
        // setChecked does not emit triggered, so the handler has to be called by hand to fill the
        // boxes. With no medium pressed it is not called and both boxes stay empty.
        for (const MediumButton& b : kMediumButtons)
            if (mediumButton(QLatin1String(b.key))->isChecked())
                tlb_ColumnsLists_ButtonClick(QLatin1String(b.key));

        // The desktop serves until a folder has been stored.
        const QString desktop =
            sc::RegGetEntry(QStringLiteral("HKEY_CURRENT_USER"),
                            QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
                            QStringLiteral("Desktop"));
        txt_Folder->setText(m_.Settings.contains(QStringLiteral("ExportFolder"))
                                ? m_.Settings.get(QStringLiteral("ExportFolder"))
                                : desktop);
        // Called directly because setText emits textChanged only when the text differs. If the
        // folder is empty, the field does not change, and without this call OK would stay enabled.
        txt_Folder_Change();
        // Covers the case without a pressed medium, where no handler has run yet and the column
        // buttons would still be enabled.
        updateColumnButtons();
    });
}

void form_Export::Form_Unload()
{
    // The flag makes sure the folder is saved once at most, even if the dialog is finished more
    // than once.
    if (unloaded_)
        return;
    unloaded_ = true;
    ErrorTrap::run(kFile, "Form_Unload",
                   [&] { sc::saveSetting(m_, QStringLiteral("ExportFolder"), txt_Folder->text()); });
}

void form_Export::done(int result)
{
    // accept and reject both end up here, so the folder is remembered after Cancel too. It is
    // saved before the base class closes the dialog.
    Form_Unload();
    QDialog::done(result);
}

bool form_Export::eventFilter(QObject* watched, QEvent* event)
{
    // The type test has to come first, since the cast to QMouseEvent is valid only for mouse
    // events. The event is not consumed and goes on to the base class.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == img_Icon[1])
            opt_Access->setChecked(true);
        else if (watched == img_Icon[2])
            opt_Text->setChecked(true);
    }
    return QDialog::eventFilter(watched, event);
}

void form_Export::tlb_ColumnsLists_ButtonClick(const QString& key)
{
    ErrorTrap::run(kFile, "tlb_ColumnsLists_ButtonClick", [&] {
        QAction* clicked = mediumButton(key);
        if (!clicked)
            return;
        // A click on the pressed button of a checkable action would release it. Setting all the
        // states again keeps the clicked one down and the others up, so exactly one medium is
        // pressed afterwards.
        for (QAction* a : tlb_ColumnsLists->actions())
            a->setChecked(a == clicked);
        lab_Columns->setText(clicked->toolTip());
        lst_ColumnsAll->clear();
        lst_ColumnsShow->clear();
        const QChar medium = pressedMedium();
        lst_ColumnsShow->addItems(columnList(medium));
        const bool cascading = opt_Style[0]->isChecked();
        // Memo properties are passed on in the Cascading style only. The style is read at this
        // moment, so the result reflects the button checked when the medium was clicked.
        for (const QString& p : ex::ExportableProperties(medium))
            if (cascading || !ex::IsMemoProperty(p))
                sc::CheckColumn(p, this);
        for (QListWidget* l : {lst_ColumnsAll, lst_ColumnsShow})
            if (l->count() > 0) {
                l->clearSelection();
                l->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
            }
        updateColumnButtons();
    });
}

void form_Export::tlb_Columns_ButtonClick(const QString& key)
{
    ErrorTrap::run(kFile, "tlb_Columns_ButtonClick", [&] {
        const QChar medium = pressedMedium();
        // Without this test columnList would hand out the DVD list for a null medium and the edit
        // would land there.
        if (medium.isNull())
            return;
        QStringList& columns = columnList(medium);
        if (key == QLatin1String("Add")) {
            const QList<QListWidgetItem*> picked = lst_ColumnsAll->selectedItems();
            if (picked.isEmpty())
                return;
            int at = lst_ColumnsAll->count();
            // Finds the topmost picked row before anything is removed, so that the selection can
            // stay near it. With five rows and rows 1 and 3 picked, at is 1, three rows remain and
            // row 1 is selected. With only row 4 picked, four remain and the limit gives row 3.
            for (QListWidgetItem* it : picked)
                at = std::min(at, lst_ColumnsAll->row(it));
            // In the order of the available list.
            QStringList moving;
            for (int i = 0; i < lst_ColumnsAll->count(); ++i)
                if (lst_ColumnsAll->item(i)->isSelected())
                    moving << lst_ColumnsAll->item(i)->text();
            // takeItem passes ownership to the caller, so the item must be deleted here or it
            // would leak.
            for (QListWidgetItem* it : picked)
                delete lst_ColumnsAll->takeItem(lst_ColumnsAll->row(it));
            // The string list and the shown box grow by the same names in the same order. Row i of
            // the box must remain entry i of the list, because moving a column swaps both by the
            // same index.
            columns += moving;
            lst_ColumnsShow->addItems(moving);
            lst_ColumnsAll->clearSelection();
            if (lst_ColumnsAll->count() > 0)
                lst_ColumnsAll->setCurrentRow(std::min(at, lst_ColumnsAll->count() - 1),
                                              QItemSelectionModel::ClearAndSelect);
            lst_ColumnsShow->clearSelection();
            lst_ColumnsShow->setCurrentRow(lst_ColumnsShow->count() - 1, QItemSelectionModel::ClearAndSelect);
        } else if (key == QLatin1String("Remove")) {
            if (lst_ColumnsShow->selectedItems().isEmpty())
                return;
            // Starts beyond the last row so that the first selected row lowers it. With three
            // columns and rows 1 and 2 removed, at becomes 1, one column is kept and the limit
            // selects row 0.
            int at = lst_ColumnsShow->count();
            QStringList kept;
            for (int i = 0; i < lst_ColumnsShow->count(); ++i) {
                QListWidgetItem* it = lst_ColumnsShow->item(i);
                if (it->isSelected()) {
                    at = std::min(at, i);
                    lst_ColumnsAll->addItem(it->text());   // the list keeps itself sorted
                } else {
                    kept << it->text();
                }
            }
            columns = kept;
            // Clearing deletes the items, so their texts were copied to kept and to the available
            // list beforehand.
            lst_ColumnsShow->clear();
            lst_ColumnsShow->addItems(kept);
            if (lst_ColumnsShow->count() > 0)
                lst_ColumnsShow->setCurrentRow(std::min(at, lst_ColumnsShow->count() - 1),
                                               QItemSelectionModel::ClearAndSelect);
            lst_ColumnsAll->clearSelection();
            lst_ColumnsAll->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        } else if (key == QLatin1String("Up") || key == QLatin1String("Down")) {
            const int row = lst_ColumnsShow->currentRow();
            const int to = key == QLatin1String("Up") ? row - 1 : row + 1;
            // Moves the current row only, even when several are selected. Testing row first avoids
            // asking for the item of row -1. Among four columns, Up on row 0 gives -1 and Down on
            // row 3 gives 4, and both are refused.
            if (row < 0 || !lst_ColumnsShow->item(row)->isSelected() || to < 0 || to >= lst_ColumnsShow->count())
                return;
            columns.swapItemsAt(row, to);
            // Taking the item out and inserting it at the target equals a swap of neighbours in
            // both directions. With A, B, C and Down on row 0, B and C remain, and A goes in at 1,
            // giving B, A, C as in the string list.
            QListWidgetItem* it = lst_ColumnsShow->takeItem(row);
            lst_ColumnsShow->insertItem(to, it);
            lst_ColumnsShow->clearSelection();
            lst_ColumnsShow->setCurrentRow(to, QItemSelectionModel::ClearAndSelect);
        }
        updateColumnButtons();
    });
}

void form_Export::lst_ColumnsShow_Click() { updateColumnButtons(); }

void form_Export::updateColumnButtons()
{
    const bool medium = !pressedMedium().isNull();
    const int n = lst_ColumnsShow->count();
    const int row = lst_ColumnsShow->currentRow();
    // The current row can exist without being selected, for example after a deselecting click, so
    // both are tested before a move is offered.
    const bool selected = row >= 0 && lst_ColumnsShow->item(row)->isSelected();
    // Add and Remove depend on whether their list has entries, not on a selection, because their
    // handlers return by themselves when nothing is selected. Up and Down follow the current row:
    // of three columns, row 0 allows only Down and row 2 only Up.
    columnButton(QStringLiteral("Add"))->setEnabled(medium && lst_ColumnsAll->count() > 0);
    columnButton(QStringLiteral("Remove"))->setEnabled(medium && n > 0);
    columnButton(QStringLiteral("Up"))->setEnabled(medium && selected && row > 0 && n > 1);
    columnButton(QStringLiteral("Down"))->setEnabled(medium && selected && row < n - 1);
}

void form_Export::opt_Access_Click() { tab_TextFile->setEnabled(false); }

void form_Export::opt_Text_Click() { tab_TextFile->setEnabled(true); }

void form_Export::opt_Style_Click(int index)
{
    if (index == 0) {
        txt_Separator->setEnabled(false);
    } else {
        // Enabling comes before setFocus, since a disabled field cannot take the focus.
        txt_Separator->setEnabled(true);
        txt_Separator->setFocus();
    }
}

void form_Export::chk_QuotationMarks_Click()
{
    // Despite its name, this member holds the mark put around a property, which exportFile passes
    // on as the quote. The string between two properties comes from txt_Separator.
    txt_SeparatorString = chk_QuotationMarks->isChecked() ? QStringLiteral("\"") : QString();
}

void form_Export::txt_Folder_Change()
{
    // The field is read-only, so its text changes only through code, from Form_Load or the Browse
    // button. OK is available and the default button only while a folder is set.
    const bool set = !txt_Folder->text().isEmpty();
    cmd_OK->setEnabled(set);
    cmd_OK->setDefault(set);
}

void form_Export::tlb_Browse_ButtonClick()
{
    ErrorTrap::run(kFile, "tlb_Browse_ButtonClick", [&] {
        const QString folder = sc::BrowseFolder(this, QStringLiteral("Choose a Folder"));
        // An empty result leaves the previous folder in place.
        if (!folder.isEmpty())
            txt_Folder->setText(folder);
    });
}

void form_Export::cmd_Cancel_Click() { reject(); }

bool form_Export::cmd_OK_Click()
{
    // Stays false after an early return or when the export throws before the assignment. The
    // dialog then remains open so that the user can choose again.
    bool written = false;
    ErrorTrap::run(kFile, "cmd_OK_Click", [&] {
        // All four recordsets are required for either target. The Access export dereferences the
        // three title recordsets without a further check.
        if (!m_.DataRecordset || !m_.TapeRecordset || !m_.LDRecordset || !m_.DVDRecordset)
            return;
        // Status is read from the current record, so the recordset is moved to its first one
        // before the field is fetched.
        m_.DataRecordset->moveFirst();
        if (statusNumber(m_.DataRecordset->field(QStringLiteral("Status"))) == 3) {
            Dialogs::message(this, QStringLiteral("You may not export the All DVD Database."),
                             Dialogs::Icon::Information);
            return;
        }
        written = exportFile(platform::withSlash(txt_Folder->text()));
    });
    prg_Export->hide();
    if (written)
        accept();
    return written;
}

bool form_Export::exportFile(const QString& folder)
{
    BusyCursor busy;
    const bool access = opt_Access->isChecked();
    // The folder is joined to the name as it is, so it must end in a slash, which the caller
    // ensures. The folder D:/out/ and the base name Films give D:/out/Films.txt for a text export.
    const QString target = folder + ex::ExportBaseName(m_.CurrentDatabasePath) +
                           (access ? QStringLiteral(".mdb") : QStringLiteral(".txt"));
    // A collection named like its own export would be written over.
    if (platform::samePath(target, m_.CurrentDatabasePath)) {
        Dialogs::message(this,
                         QStringLiteral("The Export File '%1' would replace the open Database. Please choose another "
                                        "Folder.")
                             .arg(target),
                         Dialogs::Icon::Warning);
        return false;
    }
    // A range of 0 to 0 makes the bar show activity without a percentage until the total is known
    // and setMaximum replaces it.
    prg_Export->setRange(0, 0);
    prg_Export->setValue(0);
    prg_Export->show();
    // The counts are 64-bit and the bar takes int, so larger totals are capped rather than
    // wrapped. advance is capped at the maximum because the bar ignores values beyond it: with a
    // maximum of 200, a count of 250 shows 200.
    auto setMaximum = [this](qint64 n) { prg_Export->setRange(0, int(std::min<qint64>(n, INT_MAX))); };
    auto advance = [this](qint64 n) { prg_Export->setValue(int(std::min<qint64>(n, prg_Export->maximum()))); };

    if (access) {
        // This path takes all three media and ignores the pressed medium, the chosen columns and
        // the style, which concern the text file alone.
        ex::ExportDatabase(*m_.TapeRecordset, *m_.LDRecordset, *m_.DVDRecordset,
                           platform::findFileNoCase(m_.AppDir, QStringLiteral("data07.kll")), target, setMaximum,
                           advance);
        return true;
    }
    const QChar medium = pressedMedium();
    // With no medium pressed, ExportText is still called, with a null recordset and no columns.
    // The null test before recordCount is needed for the same reason.
    dao::Recordset* titles = medium.isNull() ? nullptr : sc::titleRecordset(m_, medium);
    const QStringList columns = medium.isNull() ? QStringList() : columnList(medium);
    ex::TextExportOptions o;
    o.style = opt_Style[1]->isChecked() ? ex::TextStyle::Table : ex::TextStyle::Cascading;
    o.separator = txt_Separator->text();
    o.quote = txt_SeparatorString;
    setMaximum(titles ? titles->recordCount() : 0);
    const ex::TextExportResult r = ex::ExportText(titles, columns, o, target, advance);
    // Replaced characters do not count as a failure: the message is shown, the method still
    // returns true and the dialog closes.
    if (!r.lossless)
        Dialogs::message(this,
                         QStringLiteral("Some Properties hold characters that a Text File cannot carry; they were "
                                        "written as \"?\"."),
                         Dialogs::Icon::Information);
    return true;
}
