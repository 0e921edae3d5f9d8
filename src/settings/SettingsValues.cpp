// The Property pages: pick-list values, standards of new titles and the
// status colours. They edit the dialog's copies of the records.

#include "mainwin/ListView.h"
#include "mainwin/form_Main.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "settings/SettingsUi.h"
#include "settings/form_Settings.h"
#include "store/Common.h"
#include "store/Module.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

using platform::Dialogs;
using platform::ErrorTrap;
using namespace settingsui;

namespace {

constexpr const char* kFile = "form_Settings";
// Compared exactly with the chosen list's name; it decides whether rows carry a colour and bold
// type.
const QString kStatus = QStringLiteral("Status");

// Sorts without regard to case and lets an exact comparison settle ties, so "DVD" comes before
// "dvd" whatever order they arrive in. The list is taken by value, so the caller's order is
// untouched.
QStringList sortedNoCase(QStringList list)
{
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return list;
}

// What the standards box offers for a property: the pick list it draws
// from, "Yes"/"No" for the yes/no properties, else nothing.
QStringList standardChoices(const sc::ValuesRecord& values, const QString& property)
{
    // The names are compared exactly with the property text of a standards row, so a property
    // renamed there loses its choices here.
    static const QStringList yesNo = {"THX Certified", "Closed Captioned", "16:9 Enhanced", "Interactive Menus",
                                      "Box Set"};
    if (yesNo.contains(property))
        return {QStringLiteral("Yes"), QStringLiteral("No")};
    static const QStringList lists = {"Genre", "Country", "Language", "Aspect Ratio", "Sound Mix", "Color",
                                      "Video Norm", "System", "Status", "SP / EP", "Source", "Region Code",
                                      "CLV / CAV", "Packaging", "Format", "Studio", "Retailer"};
    // Subtitles have no list of their own and offer the languages.
    const QString list = property == QLatin1String("Subtitles") ? QStringLiteral("Language") : property;
    // A property outside the table gets no choices; the box can still be typed in.
    if (!lists.contains(list))
        return {};
    return values.values(list);
}

// Gives -1 when nothing is selected, which callers must test before using it as a row. The lists
// here allow a single selection, so the first row is the whole answer.
qsizetype selectedRow(const ListView* list)
{
    const QList<qsizetype> rows = list->selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

} // namespace

// =================================================================== Values

void form_Settings::buildValuesPage()
{
    QFrame* p = pan_Property_Values;
    cmb_Value = new QComboBox(p);
    cmb_Value->setObjectName(QStringLiteral("cmb_Value"));
    cmb_Value->setEditable(false);
    cmb_Value->setMinimumContentsLength(12);
    lst_Value = new ListView(p);
    lst_Value->setObjectName(QStringLiteral("lst_Value"));
    lst_Value->setMultiSelect(false);
    lst_Value->header()->setStretchLastSection(true);
    lst_Value->addColumn(QStringLiteral("Property Value"), 3300);
    lst_Value->setMinimumSize(px(3300), px(2400));
    txt_Value = new QLineEdit(p);
    txt_Value->setObjectName(QStringLiteral("txt_Value"));
    cmd_ValueAdd = settingsui::button(QStringLiteral("Add"), "cmd_ValueAdd", p);
    cmd_ValueAdd->setEnabled(false);
    cmd_ValueRemove = settingsui::button(QStringLiteral("Remove"), "cmd_ValueRemove", p);
    lab_ValueLimit = label(QStringLiteral("A list holds at most %1 Values.").arg(kMaxValues), "lab_ValueLimit", p);
    lab_ValueLimit->setWordWrap(true);
    // Leaves room for two wrapped lines.
    lab_ValueLimit->setMinimumHeight(2 * lab_ValueLimit->fontMetrics().lineSpacing());
    lab_ValueLimit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Kept in the layout while hidden, so the page does not jump.
    QSizePolicy keep = lab_ValueLimit->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    lab_ValueLimit->setSizePolicy(keep);
    lab_ValueLimit->hide();

    auto* side = new QVBoxLayout;
    side->addWidget(label(QStringLiteral("Properties"), nullptr, p));
    side->addWidget(cmb_Value);
    side->addSpacing(px(120));
    side->addWidget(txt_Value);
    side->addWidget(cmd_ValueAdd);
    side->addWidget(cmd_ValueRemove);
    side->addWidget(lab_ValueLimit);
    side->addStretch(1);
    auto* h = new QHBoxLayout(p);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(lst_Value, 1);
    h->addLayout(side);

    // Code that fills the combo box moves its index too; loading_ keeps those changes from
    // refilling the list.
    connect(cmb_Value, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_)
            cmb_Value_Click();
    });
    connect(txt_Value, &QLineEdit::textChanged, this, [this] { txt_Value_Change(); });
    connect(cmd_ValueAdd, &QPushButton::clicked, this, [this] { cmd_ValueAdd_Click(); });
    connect(cmd_ValueRemove, &QPushButton::clicked, this, [this] { cmd_ValueRemove_Click(); });
    connect(lst_Value, &ListView::dblClick, this, [this](qsizetype) { lst_Value_DblClick(); });
}

// Refills the rows from values_ for the chosen list. Empty slots are skipped, so a row's number is
// not its slot: with slots 1, 2 and 4 filled, slot 4 appears as row 2.
void form_Settings::cmb_Value_Click()
{
    const QString list = cmb_Value->currentText();
    lst_Value->clear();
    // A name that is not a known list leaves the rows empty, which disables Remove below.
    if (sc::ValuesRecord::listIndex(list) >= 0) {
        for (int slot = 1; slot <= sc::ValuesRecord::LastSlot; ++slot) {
            if (values_.isEmpty(list, slot))
                continue;
            ListRow row;
            row.texts = {values_.value(list, slot)};
            // Other lists leave the row's colour unset, and storeValueRows then passes 0 for it.
            if (list == kStatus) {
                row.color = sc::ValuesRecord::toColor(values_.statusColor(slot));
                row.bold = values_.statusBold(slot);
            }
            lst_Value->addRow(row);
        }
    }
    if (lst_Value->count() > 0)
        lst_Value->setCurrentRow(0);
    cmd_ValueRemove->setEnabled(lst_Value->count() > 0);
    updateValueLimit();
}

// Chooses which button Enter presses. Turning Add off must name OK again, or the dialog would be
// left without the default it is meant to have.
void form_Settings::setValueAddDefault(bool on)
{
    cmd_ValueAdd->setDefault(on);
    if (!on)
        cmd_OK->setDefault(true);
}

// The one place that sets Add's state, so it has to run after a change to the text or to the
// number of rows. At kMaxValues rows the hint appears and Add is disabled, whatever the box holds.
void form_Settings::updateValueLimit()
{
    const bool full = lst_Value->count() >= kMaxValues;
    lab_ValueLimit->setVisible(full);
    // Taken from the label so that the limit is worded once.
    cmd_ValueAdd->setToolTip(full ? lab_ValueLimit->text() : QString());
    const bool can = !txt_Value->text().isEmpty() && !full;
    cmd_ValueAdd->setEnabled(can);
    setValueAddDefault(can);
}

void form_Settings::txt_Value_Change() { updateValueLimit(); }

// Hands over all rows of the current list, not just the changed one, so the list view must be up
// to date before the call. The procedure name tells the error trap which click it is running for.
void form_Settings::storeValueRows(const char* procedure)
{
    ErrorTrap::run(kFile, procedure, [this] {
        sc::EditRows rows;
        for (qsizetype r = 0; r < lst_Value->count(); ++r) {
            // A row without a colour of its own has an invalid QColor, which is passed on as 0.
            const QColor c = lst_Value->rowColor(r);
            rows.rows.push_back({lst_Value->text(r, 0), QString(),
                                 c.isValid() ? sc::ValuesRecord::fromColor(c) : 0, lst_Value->rowBold(r)});
        }
        sc::UpdateValues(values_, cmb_Value->currentText(), rows, m_.ListsNeedRefresh);
    });
}

// Adds the text as a new row unless the list is full or already has it. The comparison is exact,
// so "Drama" and "drama" can stand side by side.
void form_Settings::cmd_ValueAdd_Click()
{
    // The button is disabled at the limit as well; the handler upholds the rule by itself, without
    // relying on the button's state.
    if (lst_Value->count() >= kMaxValues)
        return;
    const QString text = txt_Value->text();
    for (qsizetype r = 0; r < lst_Value->count(); ++r) {
        if (lst_Value->text(r, 0) == text) {
            Dialogs::message(this, QStringLiteral("The entered Value is already part of the List."),
                             Dialogs::Icon::Warning);
            txt_Value->setFocus();
            txt_Value->selectAll();
            return;
        }
    }
    ListRow row;
    row.texts = {text};
    // A new status starts with an explicit black, the same colour lst_Status_ItemClick falls back
    // to for a row without one.
    if (cmb_Value->currentText() == kStatus)
        row.color = QColor(0, 0, 0);
    lst_Value->addRow(row);
    // Must follow addRow, because it reads the rows back from the list view.
    storeValueRows("cmd_ValueAdd_Click");
    txt_Value->clear();
    cmd_ValueRemove->setEnabled(true);
    lst_Value->setCurrentRow(0);
    txt_Value->setFocus();
    updateValueLimit();
}

// Removes the selected row, stores what is left and then picks a neighbour to select.
void form_Settings::cmd_ValueRemove_Click()
{
    const qsizetype row = selectedRow(lst_Value);
    if (row < 0)
        return;
    // Uses the count before the removal. The last of four rows, number 3, hands the selection to
    // row 2; any other row hands it to the one that moves up into its place. For a sole row this
    // gives -1, which goes unused because the list is then empty.
    const qsizetype next = row == lst_Value->count() - 1 ? row - 1 : row;
    lst_Value->removeRow(row);
    storeValueRows("cmd_ValueRemove_Click");
    if (lst_Value->count() > 0)
        lst_Value->setCurrentRow(std::max<qsizetype>(0, next));
    else
        cmd_ValueRemove->setEnabled(false);
    // Dropping below the limit changes no text, so without this call the hint would stay and Add
    // would remain disabled.
    updateValueLimit();
}

// Copies the value for editing and leaves the row in place. Adding it unchanged is refused as a
// duplicate, and adding an edited text makes a second row.
void form_Settings::lst_Value_DblClick()
{
    const qsizetype row = selectedRow(lst_Value);
    if (row >= 0)
        txt_Value->setText(lst_Value->text(row, 0));
}

// ================================================================ Standards

void form_Settings::buildStandardsPage()
{
    QFrame* p = pan_Property_Standards;
    tlb_Standards = toolbar("tlb_Standards", p);
    // The exclusive group keeps one medium pressed at a time, which pressedStandardsMedium relies
    // on.
    auto* group = new QActionGroup(tlb_Standards);
    group->setExclusive(true);
    // The number picks the picture in the main window's image list and does not follow the order
    // of the buttons. value() gives an empty icon if the list is too short.
    const std::tuple<const char*, const char*, int> media[] = {
        {"Tape", "Tape Standards", 0}, {"DVD", "DVD Standards", 2}, {"LD", "LaserDisc Standards", 1}};
    for (const auto& [key, tip, icon] : media) {
        const QString k = QLatin1String(key);
        QAction* a = toolButton(tlb_Standards, k, main_.imglst_List.value(icon), QLatin1String(tip), true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, k] { tlb_Standards_ButtonClick(k); });
    }
    lab_Standards = label(QString(), "lab_Standards", p);
    QFont bold = lab_Standards->font();
    bold.setBold(true);
    lab_Standards->setFont(bold);
    lst_Standard = new ListView(p);
    lst_Standard->setObjectName(QStringLiteral("lst_Standard"));
    lst_Standard->setMultiSelect(false);
    lst_Standard->header()->setStretchLastSection(true);
    lst_Standard->addColumn(QStringLiteral("Property"), 1800);
    lst_Standard->addColumn(QStringLiteral("Standard Value"), 3000);
    lst_Standard->setImageList({style()->standardIcon(QStyle::SP_FileIcon)});
    lst_Standard->setMinimumSize(px(5055), px(1800));
    cmb_Standard = new QComboBox(p);
    cmb_Standard->setObjectName(QStringLiteral("cmb_Standard"));
    cmb_Standard->setEditable(true);
    cmb_Standard->setInsertPolicy(QComboBox::NoInsert);
    // The filter sees the box gain and lose the focus, which decides whether Enter means Add or
    // OK.
    cmb_Standard->installEventFilter(this);
    cmd_StandardOK = settingsui::button(QStringLiteral("Add"), "cmd_StandardOK", p);
    cmd_StandardOK->setEnabled(false);
    cmd_StandardRemove = settingsui::button(QStringLiteral("Remove"), "cmd_StandardRemove", p);
    cmd_StandardRemove->setEnabled(false);
    chk_StandardOverwrite = new QCheckBox(QStringLiteral("Overwrite existing Property Values"), p);
    chk_StandardOverwrite->setObjectName(QStringLiteral("chk_StandardOverwrite"));

    auto* top = new QHBoxLayout;
    top->addWidget(tlb_Standards);
    top->addWidget(lab_Standards, 1);
    auto* box = new QGridLayout;
    box->addWidget(label(QStringLiteral("New Standard Value"), nullptr, p), 0, 0, 1, 3);
    box->addWidget(cmb_Standard, 1, 0);
    box->addWidget(cmd_StandardOK, 1, 1);
    box->addWidget(cmd_StandardRemove, 1, 2);
    box->setColumnStretch(0, 1);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(top);
    v->addWidget(lst_Standard, 1);
    v->addLayout(box);
    v->addWidget(chk_StandardOverwrite);

    // The selection, not the current row: a click moves the current row first.
    connect(lst_Standard->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { lst_Standard_Click(); });
    // Covers typing as well as picking from the list, since both change the edit text.
    connect(cmb_Standard, &QComboBox::editTextChanged, this, [this] { cmb_Standard_Click(); });
    connect(cmd_StandardOK, &QPushButton::clicked, this, [this] { cmd_StandardOK_Click(); });
    connect(cmd_StandardRemove, &QPushButton::clicked, this, [this] { cmd_StandardRemove_Click(); });
}

// Returns the key that toolButton stored as the action's object name. Before a button has been
// pressed, the answer is "Tape".
QString form_Settings::pressedStandardsMedium() const
{
    for (QAction* a : tlb_Standards->actions())
        if (a->isChecked())
            return a->objectName();
    return QStringLiteral("Tape");
}

// Replaces the rows with selection signals blocked, so lst_Standard_Click does not run on a
// half-filled list. The caller has to call it afterwards, as tlb_Standards_ButtonClick does.
void form_Settings::showStandards(const sc::EditRows& rows)
{
    const QSignalBlocker quiet(lst_Standard->selectionModel());
    lst_Standard->clear();
    for (const sc::EditRow& r : rows.rows) {
        ListRow row;
        row.texts = {r.text, r.value};
        row.icon = 1;
        lst_Standard->addRow(row);
    }
    // A selection outside the rows, such as -1 or one past the end, is ignored.
    if (rows.selected >= 0 && rows.selected < qsizetype(rows.rows.size()))
        lst_Standard->setCurrentRow(rows.selected);
}

// Switches the page to another medium: press its button, load its rows, take over the selected
// value and show the title. The order matters, because the later steps read the rows and the
// selection that the second one sets up.
void form_Settings::tlb_Standards_ButtonClick(const QString& key)
{
    // Each step goes on whatever the step before did.
    auto step = [](const std::function<void()>& body) { ErrorTrap::run(kFile, "tlb_Standards_ButtonClick", body, true); };
    step([&] {
        // This button() looks up an action by toolbar and key and may give null; it is not the
        // push-button maker in settingsui. A click has already checked the action, but a call from
        // code has not.
        if (QAction* a = button(tlb_Standards, key))
            a->setChecked(true);
    });
    step([&] {
        sc::EditRows rows;
        sc::AddStandards(standards_, key, rows);
        showStandards(rows);
    });
    step([&] { lst_Standard->setFocus(); });
    step([&] {
        const qsizetype row = selectedRow(lst_Standard);
        cmb_Standard->setEditText(row < 0 ? QString() : lst_Standard->text(row, 1));
    });
    // Stands in for the selection signal that showStandards held back; without it the choices and
    // the Remove button would still belong to the previous medium.
    step([&] { lst_Standard_Click(); });
    step([&] {
        if (QAction* a = button(tlb_Standards, key))
            lab_Standards->setText(a->toolTip());
    });
}

// Refills the choices for the selected property and puts its current value in the box. Without a
// selection the box is left empty and Remove is disabled, and clearing a filled box disables Add
// through its text signal.
void form_Settings::lst_Standard_Click()
{
    const qsizetype row = selectedRow(lst_Standard);
    cmb_Standard->clear();
    if (row < 0) {
        cmd_StandardRemove->setEnabled(false);
        return;
    }
    cmb_Standard->addItems(sortedNoCase(standardChoices(values_, lst_Standard->text(row, 0))));
    const QString value = lst_Standard->text(row, 1);
    cmd_StandardRemove->setEnabled(!value.isEmpty());
    // Has to come after addItems, which selects the first item of an emptied box. For "Box Set"
    // without a value, the box would otherwise show "No" as if that were stored.
    cmb_Standard->setEditText(value);
    // Called directly because setEditText sends no signal when the text is already the same.
    cmb_Standard_Click();
}

// The counterpart of setValueAddDefault for this page, used on focus changes by eventFilter and on
// text changes by cmb_Standard_Click.
void form_Settings::setStandardAddDefault(bool on)
{
    cmd_StandardOK->setDefault(on);
    if (!on)
        cmd_OK->setDefault(true);
}

// Runs for text set by code too, not just for typing. The focus test keeps such a change from
// taking Enter away from OK while the person is elsewhere in the dialog.
void form_Settings::cmb_Standard_Click()
{
    const bool any = !cmb_Standard->currentText().isEmpty();
    cmd_StandardOK->setEnabled(any);
    // Enter stores the value while the person is in the box.
    setStandardAddDefault(any && cmb_Standard->hasFocus());
}

// Writes the value to standards_ under the pressed medium and the selected property, then shows
// the same text in the row. The two are updated together, so the list need not be loaded again.
void form_Settings::cmd_StandardOK_Click()
{
    const qsizetype row = selectedRow(lst_Standard);
    if (row < 0)
        return;
    const QString text = cmb_Standard->currentText();
    const QString medium = pressedStandardsMedium();
    const QString property = lst_Standard->text(row, 0);
    // No text is recorded as no value, the same state Remove produces.
    if (text.isEmpty())
        standards_.setNul(medium, property);
    else
        standards_.setValue(medium, property, text);
    lst_Standard->setText(row, 1, text);
    cmd_StandardRemove->setEnabled(true);
}

// Takes away the value and keeps the row, since the property itself still exists and can be given
// a new standard.
void form_Settings::cmd_StandardRemove_Click()
{
    const qsizetype row = selectedRow(lst_Standard);
    if (row < 0)
        return;
    standards_.setNul(pressedStandardsMedium(), lst_Standard->text(row, 0));
    lst_Standard->setText(row, 1, QString());
    cmd_StandardRemove->setEnabled(false);
    cmb_Standard->setEditText(QString());
    // If the box was empty already, setEditText sends no signal, so the button states are
    // refreshed by hand.
    cmb_Standard_Click();
}

// =================================================================== Status

void form_Settings::buildStatusPage()
{
    QFrame* p = pan_Property_Status;
    lst_Status = new ListView(p);
    lst_Status->setObjectName(QStringLiteral("lst_Status"));
    lst_Status->setMultiSelect(false);
    lst_Status->header()->setStretchLastSection(true);
    lst_Status->addColumn(QStringLiteral("Property Value"), 3000);
    lst_Status->setImageList({style()->standardIcon(QStyle::SP_FileIcon)});
    lst_Status->setMinimumSize(px(3000), px(2200));

    img_StatusColor = new QFrame(p);
    img_StatusColor->setObjectName(QStringLiteral("img_StatusColor"));
    img_StatusColor->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    img_StatusColor->setToolTip(QStringLiteral("Click to change Font Color"));
    img_StatusColor->setCursor(Qt::PointingHandCursor);
    img_StatusColor->setFixedSize(px(600), px(360));
    img_StatusColor->installEventFilter(this);
    lab_StatusColor = new QLabel(img_StatusColor);
    lab_StatusColor->setObjectName(QStringLiteral("lab_StatusColor"));
    lab_StatusColor->setToolTip(QStringLiteral("Click to change Font Color"));
    lab_StatusColor->setCursor(Qt::PointingHandCursor);
    // A label does not normally paint its own background. This makes it fill itself with the
    // palette's Window colour, which is how the swatch becomes visible.
    lab_StatusColor->setAutoFillBackground(true);
    lab_StatusColor->installEventFilter(this);
    auto* inSwatch = new QVBoxLayout(img_StatusColor);
    inSwatch->setContentsMargins(3, 3, 3, 3);
    inSwatch->addWidget(lab_StatusColor);
    // swatch_ is the colour that Update stores and the palette merely shows it, so code that
    // changes one has to change the other.
    swatch_ = QColor(0, 0, 0);
    QPalette pal = lab_StatusColor->palette();
    pal.setColor(QPalette::Window, swatch_);
    lab_StatusColor->setPalette(pal);

    chk_StatusFontBold = new QCheckBox(QStringLiteral("Font Bold"), p);
    chk_StatusFontBold->setObjectName(QStringLiteral("chk_StatusFontBold"));
    cmd_StatusUpdate = settingsui::button(QStringLiteral("Update"), "cmd_StatusUpdate", p);

    tlb_Status = toolbar("tlb_Status", p);
    const QList<QIcon>& icons = main_.imglst_List;
    // An entry without a key stands for a separator. The keys become the object names of the
    // buttons.
    const std::tuple<const char*, const char*, QIcon> switches[] = {
        {"All", "All Formats", style()->standardIcon(QStyle::SP_FileDialogListView)},
        {nullptr, nullptr, {}},
        {"Tapes", "Tapes", icons.value(0)},
        {"DVDs", "DVDs", icons.value(2)},
        {"LDs", "LaserDiscs", icons.value(1)},
        {nullptr, nullptr, {}},
        {"Rented", "Rented Titles", icons.value(3)},
        {nullptr, nullptr, {}},
        {"Search", "Search Results", style()->standardIcon(QStyle::SP_FileDialogContentsView)},
        {nullptr, nullptr, {}},
        {"Shopping", "Shopping Cart", style()->standardIcon(QStyle::SP_DriveNetIcon)},
    };
    for (const auto& [key, tip, icon] : switches) {
        if (!key) {
            tlb_Status->addSeparator();
            continue;
        }
        QAction* a = toolButton(tlb_Status, QLatin1String(key), icon, QLatin1String(tip), true);
        // The buttons can be on in any combination, as they are in no exclusive group.
        connect(a, &QAction::triggered, this, [this] { tlb_Status_ButtonClick(); });
    }

    auto* colour = new QHBoxLayout;
    colour->addWidget(label(QStringLiteral("Font Color:"), nullptr, p));
    colour->addWidget(img_StatusColor);
    colour->addStretch(1);
    auto* side = new QVBoxLayout;
    side->addLayout(colour);
    side->addWidget(chk_StatusFontBold);
    side->addWidget(cmd_StatusUpdate);
    side->addStretch(1);
    auto* listBox = new QVBoxLayout;
    listBox->addWidget(label(QStringLiteral("Status Property Values"), nullptr, p));
    listBox->addWidget(lst_Status, 1);
    auto* upper = new QHBoxLayout;
    upper->addLayout(listBox, 1);
    upper->addLayout(side);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(upper, 1);
    v->addWidget(label(QStringLiteral("Use Status Settings for these Lists:"), nullptr, p));
    v->addWidget(tlb_Status);

    connect(lst_Status->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { lst_Status_ItemClick(); });
    connect(cmd_StatusUpdate, &QPushButton::clicked, this, [this] { cmd_StatusUpdate_Click(); });
}

// Rebuilds the rows with selection signals blocked and then loads the first row into the edit
// controls once. With no rows, Update is disabled instead.
void form_Settings::fillStatusList()
{
    {
        const QSignalBlocker quiet(lst_Status->selectionModel());
        lst_Status->clear();
        for (int slot = 1; slot <= sc::ValuesRecord::LastSlot; ++slot) {
            // Skipping empty slots makes row and slot numbers differ, so cmd_StatusUpdate_Click
            // looks the slot up by its text.
            if (values_.isEmpty(kStatus, slot))
                continue;
            ListRow row;
            row.texts = {values_.statusText(slot)};
            row.icon = 1;
            row.color = sc::ValuesRecord::toColor(sc::ValuesRecord::leadingNumber(values_.statusColorText(slot).trimmed()));
            row.bold = values_.statusBold(slot);
            lst_Status->addRow(row);
        }
        if (lst_Status->count() > 0)
            lst_Status->setCurrentRow(0);
    }
    if (lst_Status->count() > 0)
        lst_Status_ItemClick();
    else
        cmd_StatusUpdate->setEnabled(false);
}

// Loads the selected row's colour and bold setting into the controls. A colour or tick changed but
// not yet sent with Update is overwritten when another row is selected.
void form_Settings::lst_Status_ItemClick()
{
    const qsizetype row = selectedRow(lst_Status);
    if (row < 0)
        return;
    const QColor c = lst_Status->rowColor(row);
    // A row without a valid colour is edited as black.
    swatch_ = c.isValid() ? c : QColor(0, 0, 0);
    QPalette pal = lab_StatusColor->palette();
    pal.setColor(QPalette::Window, swatch_);
    lab_StatusColor->setPalette(pal);
    chk_StatusFontBold->setChecked(lst_Status->rowBold(row));
    cmd_StatusUpdate->setEnabled(true);
}

// Changes the swatch and nothing else: the selected row and its record keep their colour until
// Update is pressed. Cancelling the colour dialog keeps the present swatch.
void form_Settings::lab_StatusColor_Click()
{
    const sc::ColorDialogResult chosen = sc::BrowseColor(m_, this);
    if (chosen.Cancelled)
        return;
    swatch_ = chosen.toQColor();
    QPalette pal = lab_StatusColor->palette();
    pal.setColor(QPalette::Window, swatch_);
    lab_StatusColor->setPalette(pal);
}

// Applies the swatch and the bold setting to the selected row, then to the matching slot in
// values_, and last refreshes the Values page if it shows the Status list. That refresh reads
// values_, so it must come after the record has been changed.
void form_Settings::cmd_StatusUpdate_Click()
{
    const qsizetype row = selectedRow(lst_Status);
    if (lst_Status->count() == 0 || row < 0)
        return;
    m_.ListsNeedRefresh = true;
    const bool bold = chk_StatusFontBold->isChecked();
    lst_Status->setRowColor(row, swatch_);
    lst_Status->setRowBold(row, bold);
    // Slots count from 1, so a result of 0 or less means the text was not found and no record is
    // changed. With slots 1, 2 and 4 filled, row 2 leads to slot 4.
    const int slot = values_.findStatus(lst_Status->text(row, 0));
    if (slot > 0) {
        values_.setStatusColor(slot, sc::ValuesRecord::fromColor(swatch_));
        values_.setStatusBold(slot, bold);
    }
    // The Values page writes its rows' colours back with every edit: it
    // must show this one, or its next Add would undo it.
    if (cmb_Value->currentText() == kStatus)
        cmb_Value_Click();
}

// Which button was pressed makes no difference here: the click just marks the lists as needing a
// refresh, and the button itself holds its checked state.
void form_Settings::tlb_Status_ButtonClick() { m_.ListsNeedRefresh = true; }
