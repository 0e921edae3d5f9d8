/*
 * Runs the modal settings dialog: a tree picks one page of a stack, and OK writes what the pages
 * show. The constructor builds the widgets, connects them and then loads the stored values, in
 * that order, because each step uses what the one before made. Columns, values, standards and
 * Send-To entries are edited as drafts and compared with the live records only on OK; the plain
 * options live in the widgets until then. shownSettings_ remembers which options already match the
 * store, so that OK leaves them alone. After each round of storing, the main window is brought up
 * to date from flags that say which files are current, and Form_Unload clears the change flags
 * last.
 */
#include "settings/form_Settings.h"

#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "mainwin/form_Picture.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/SettingsStore.h"
#include "store/PictureFolder.h"
#include "settings/SettingsUi.h"
#include "store/Module.h"
#include "store/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;
using namespace settingsui;

namespace {

// Names this form in the calls to ErrorTrap::run and in the log entries that storeAll writes.
constexpr const char* kFile = "form_Settings";

// One node of the tree. The key is kept in the node's user data and ties it to its page in
// tvw_Main_NodeClick; group holds the key of the parent node. A node with a group needs a help
// text, because it is put into the caption unchecked, while a group node has neither.
struct PageInfo {
    const char* key;
    const char* text;
    const char* group;   // nullptr for a group node
    const char* help;
};

// The tree in its order; group nodes have no page.
const PageInfo kPages[] = {
    {"General", "General Settings", nullptr, nullptr},
    {"UserInterface", "User Interface", "General",
     "Check or Uncheck these features to change Scenecase's appearance and behavior and remove unwanted Format "
     "Lists."},
    {"Columns", "Columns", "General",
     "Define which Properties shall be added to or removed from Scenecase's Main Window Lists."},
    {"Databases", "Databases", "General",
     "Add Databases to use for the Send To feature. The 'Home Database' is required and opens automatically when "
     "Scenecase starts."},
    {"Property", "Property Settings", nullptr, nullptr},
    {"Values", "Values", "Property",
     "Add or remove Property Values from the Comboboxes of a Title's Property Window."},
    {"Standards", "Standards", "Property",
     "These Values will be added to the Textboxes of a Title's Property Window when you click the 'Insert "
     "Property Standards' Button."},
    {"Status", "Status", "Property",
     "Choose different Font Colors and Styles for your different Status Property Values."},
    {"Misc", "Misc Settings", nullptr, nullptr},
    {"Date", "Date", "Misc",
     "Clicking the blue Date caption above some Textboxes inserts the current Date into the Box. Create your "
     "preferred Date Format here."},
    {"Number", "Number", "Misc",
     "Clicking the blue Number caption above some Textboxes inserts the next free Number into the Box. Choose "
     "your Number Format here."},
    {"Separators", "Separators", "Misc",
     "Choose which Separators shall be put between two Values of the 'Languages', 'Subtitles' and 'Extras' Popup "
     "Menu Properties."},
    {"Download", "Download", "Misc",
     "Make refinements for Downloading Property Values from the Internet Movie Database."},
    {"Picture", "Picture", "Misc",
     "Change the behavior of the Show Picture Feature and change the location of your Picture Folder."},
    {"Stars", "Star Rating", "Misc", "Define how many Stars to use for the Star Rating Property."},
};

// Searches the table by exact, case-sensitive key and returns nullptr for an unknown one.
// Form_Load uses the result for "UserInterface" without a test, so that entry has to stay in the
// table.
const PageInfo* pageInfo(const QString& key)
{
    for (const PageInfo& p : kPages)
        if (key == QLatin1String(p.key))
            return &p;
    return nullptr;
}

// The on/off options of the User Interface page, in row order.
const std::pair<const char*, const char*> kOptions[] = {
    {"SaveWindowSize", "Save Window Size"},
    {"SaveWindowPosition", "Save Window Position"},
    {"SaveColumnWidth", "Save Column Width"},
    {"GridLines", "Show Grid Lines"},
    {"FullRowSelection", "Full Row Selection"},
    {"RRTape", "Rent and Return all Titles with same Numbers"},
    {"DragRent", "Keep Rent Information when dragging or sending Titles"},
    {"AskRentHistory", "Ask before adding Titles to Rent History"},
    {"ESC", "<Esc> exits Scenecase"},
    {"SearchColumns", "QuickSearch all Columns"},
    {"OneClickReportRefresh", "Refresh Report with one Mouseclick"},
};

// The list switches of the Status page: button key and setting.
const std::pair<const char*, const char*> kStatusSwitches[] = {
    {"All", "UseStatusAll"},       {"Tapes", "UseStatusTape"},     {"DVDs", "UseStatusDVD"},
    {"LDs", "UseStatusLD"},        {"Rented", "UseStatusRent"},    {"Search", "UseStatusSearch"},
    {"Shopping", "UseStatusCart"},
};

// This array and the one below run in parallel with chk_Separators and txt_Separators: index 1 is
// Subtitles in all four. Loading and saving go by index, so the orders must change together.
const char* const kSeparatorChecks[] = {"SepChkLanguages", "SepChkSubtitles", "SepChkExtras", "SepChkGenre",
                                        "SepChkCountry"};
// "SeptxtSubtitles" is spelt so on purpose: the store ignores case.
const char* const kSeparatorTexts[] = {"SepTxtLanguages", "SeptxtSubtitles", "SepTxtExtras", "SepTxtGenre",
                                       "SepTxtCountry"};

// Text form of the switches stored as a digit. The rows of lst_General are stored as "True" and
// "False" instead; rememberShownSettings compares both forms by their truth.
QString one0(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

// ==================================================================== build

form_Settings::form_Settings(sc::Module& m, form_Main& main)
    : QDialog(&main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_(m), main_(main), columns_(m.Columns), values_(m.Values), standards_(m.Standards), sendTos_(m.SendTos)
{
    setObjectName(QStringLiteral("form_Settings"));
    setWindowTitle(QStringLiteral("Scenecase Settings"));
    setModal(true);
    // The widgets must exist before connectControls takes their pointers, and Form_Load comes last
    // because it fills them and calls their handlers.
    buildFrame();
    connectControls();
    ErrorTrap::run(kFile, "Form_Load", [this] { Form_Load(); });
}

form_Settings::~form_Settings() = default;

void form_Settings::buildFrame()
{
    tvw_Main = new QTreeWidget(this);
    tvw_Main->setObjectName(QStringLiteral("tvw_Main"));
    tvw_Main->setHeaderHidden(true);
    tvw_Main->setColumnCount(1);
    tvw_Main->setMinimumSize(px(1665), px(4200));
    // The tree stays open: neither a double click nor a key folds a group, and no expander is
    // drawn. Form_Load opens the groups from code, which these settings do not block.
    tvw_Main->setExpandsOnDoubleClick(false);
    tvw_Main->setItemsExpandable(false);
    tvw_Main->setRootIsDecorated(false);
    tvw_Main->setIndentation(px(240));
    {
        // Every caption is measured in bold, the widest form, since group nodes are drawn bold.
        // With a widest text of 150 pixels, an indentation of 16 and a frame of 1, the tree needs
        // 150 + 16 + 2 + 24 = 192 pixels, unless px(1665) is more.
        QFont bold = tvw_Main->font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        int text = 0;
        for (const PageInfo& p : kPages)
            text = std::max(text, fm.horizontalAdvance(QLatin1String(p.text)));
        tvw_Main->setFixedWidth(std::max(px(1665), text + tvw_Main->indentation() + 2 * tvw_Main->frameWidth() + 24));
    }

    frm_Main = new QFrame(this);
    frm_Main->setObjectName(QStringLiteral("frm_Main"));
    lab_Caption = label(QString(), "lab_Caption", frm_Main);
    lab_Caption->setWordWrap(true);
    lab_Caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* rule = new QFrame(frm_Main);
    rule->setObjectName(QStringLiteral("img_Rule"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    stk_Pages = new QStackedWidget(frm_Main);
    stk_Pages->setObjectName(QStringLiteral("stk_Pages"));
    stk_Pages->setMinimumSize(px(5295), px(3510));
    // Makes an empty frame and adds it to the stack. Pages are brought to the front by pointer,
    // not by index, so the order of the calls below has no effect on navigation.
    auto page = [this](const char* name) {
        auto* f = new QFrame(stk_Pages);
        f->setObjectName(QLatin1String(name));
        f->setFrameShape(QFrame::NoFrame);
        stk_Pages->addWidget(f);
        return f;
    };
    pan_General_UserInterface = page("pan_General_UserInterface");
    pan_General_Columns = page("pan_General_Columns");
    pan_General_Databases = page("pan_General_Databases");
    pan_Property_Values = page("pan_Property_Values");
    pan_Property_Standards = page("pan_Property_Standards");
    pan_Property_Status = page("pan_Property_Status");
    pan_Format_Date = page("pan_Format_Date");
    pan_Format_Number = page("pan_Format_Number");
    pan_Format_Separators = page("pan_Format_Separators");
    pan_Format_Download = page("pan_Format_Download");
    pan_Format_Picture = page("pan_Format_Picture");
    pan_Format_Stars = page("pan_Format_Stars");

    // Each of these fills the frame made for it above. They also have to be done before the size
    // hints are read further down, because a frame's hint comes from the layout its builder gave
    // it.
    buildUserInterfacePage();
    buildColumnsPage();
    buildDatabasesPage();
    buildValuesPage();
    buildStandardsPage();
    buildStatusPage();
    buildDatePage();
    buildNumberPage();
    buildSeparatorsPage();
    buildDownloadPage();
    buildPicturePage();
    buildStarsPage();

    // Every page at the size the largest needs, so the dialog keeps its
    // size whichever page is in front.
    QSize pageSize = stk_Pages->minimumSize();
    for (int i = 0; i < stk_Pages->count(); ++i)
        pageSize = pageSize.expandedTo(stk_Pages->widget(i)->sizeHint());
    stk_Pages->setFixedSize(pageSize);
    // The help line holds the longest help text whole at the pages' width.
    const int width = pageSize.width();
    // The caption gets room for at least two lines. The test rectangle is far taller than any help
    // text, so only the width limits the wrapping. With a line spacing of 16, a text that wraps to
    // three lines needs about 48 pixels, which beats 32, and the label becomes 50 high.
    const QFontMetrics fm(lab_Caption->font());
    int height = 2 * fm.lineSpacing();
    for (const PageInfo& p : kPages)
        if (p.help)
            height = std::max(height, fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap,
                                                      QLatin1String(p.help))
                                          .height());
    lab_Caption->setMinimumHeight(height + 2);
    lab_Caption->setMinimumWidth(width);

    auto* right = new QVBoxLayout(frm_Main);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(lab_Caption);
    right->addWidget(rule);
    right->addWidget(stk_Pages, 1);

    cmd_OK = settingsui::button(QStringLiteral("OK"), "cmd_OK", this);
    cmd_Cancel = settingsui::button(QStringLiteral("Cancel"), "cmd_Cancel", this);
    // setFixedWidth above also set the tree's minimum width, so this gives OK the same width as
    // the tree over it. It has to follow that call.
    cmd_OK->setFixedWidth(tvw_Main->minimumWidth());
    cmd_Cancel->setMinimumSize(px(1665), px(345));
    cmd_OK->setDefault(true);
    // Without auto-default, Cancel does not take over as the default button when it has the focus,
    // so Enter still runs OK.
    cmd_Cancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(tvw_Main, 0, 0);
    grid->addWidget(frm_Main, 0, 1);
    grid->addWidget(cmd_OK, 1, 0, Qt::AlignLeft);
    grid->addWidget(cmd_Cancel, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    // The dialog always takes the size its layout asks for and cannot be resized by the user.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void form_Settings::buildUserInterfacePage()
{
    QFrame* p = pan_General_UserInterface;
    lst_General = new ListView(p);
    lst_General->setObjectName(QStringLiteral("lst_General"));
    lst_General->setMultiSelect(false);
    lst_General->setCheckBoxes(true);
    lst_General->setHeaderHidden(true);
    lst_General->addColumn(QStringLiteral("Option"), 4700);
    lst_General->header()->setStretchLastSection(true);
    lst_General->setMinimumSize(px(5055), px(2640));

    tlb_UI_Formats = toolbar("tlb_UI_Formats", p);
    // Button key, tool tip and picture number. The numbers count from 1 and the list from 0, so
    // "DVD" with 3 reads entry 2. The keys are the ones loadOptions and optionValues ask button()
    // for.
    const std::tuple<const char*, const char*, int> formats[] = {
        {"Tape", "Tapes", 1}, {"DVD", "DVDs", 3}, {"LD", "LaserDiscs", 2}};
    for (const auto& [key, tip, icon] : formats) {
        QAction* a = toolButton(tlb_UI_Formats, QLatin1String(key), main_.imglst_List.value(icon - 1),
                                QLatin1String(tip), true);
        const QString k = QLatin1String(key);
        // triggered comes from a click but not from setChecked, so loadOptions can set the buttons
        // without running the handler and then calls it once itself. The key is captured by value
        // because it must outlive this loop.
        connect(a, &QAction::triggered, this, [this, k] { tlb_UI_Formats_ButtonClick(k); });
    }
    cmb_UI_StartupTab = new QComboBox(p);
    cmb_UI_StartupTab->setObjectName(QStringLiteral("cmb_UI_StartupTab"));
    cmb_UI_StartupTab->setEditable(false);
    cmb_UI_StartupTab->setMinimumContentsLength(11);

    auto* foot = new QHBoxLayout;
    foot->addWidget(label(QStringLiteral("Display Formats"), nullptr, p));
    foot->addWidget(tlb_UI_Formats);
    foot->addStretch(1);
    foot->addWidget(label(QStringLiteral("Startup Tab"), nullptr, p));
    foot->addWidget(cmb_UI_StartupTab);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(lst_General, 1);
    v->addLayout(foot);
}

void form_Settings::connectControls()
{
    // Covers a click on the node that is already current, for which currentItemChanged stays
    // silent.
    connect(tvw_Main, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { tvw_Main_NodeClick(node); });
    // The keyboard moves through the tree as well.
    connect(tvw_Main, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        // The item is null when the tree is cleared. While loading_ is set, Form_Load chooses the
        // node and the page itself, and no page change may run from here.
        if (node && !loading_)
            tvw_Main_NodeClick(node);
    });
    connect(tvw_Main, &QTreeWidget::itemDoubleClicked, this, [this] { tvw_Main_DblClick(); });
    connect(lst_General, &ListView::dblClick, this, [this](qsizetype) { lst_General_DblClick(); });
    connect(cmd_OK, &QPushButton::clicked, this, &form_Settings::cmd_OK_Click);
    connect(cmd_Cancel, &QPushButton::clicked, this, &form_Settings::cmd_Cancel_Click);
}

// Finds a button by its object name, compared exactly. It returns nullptr for a missing bar or an
// unknown key; callers here use the result at once, so the keys they pass must match the names the
// buttons were given.
QAction* form_Settings::button(QToolBar* bar, const QString& key)
{
    if (!bar)
        return nullptr;
    for (QAction* a : bar->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
}

QWidget* form_Settings::currentPage() const { return stk_Pages->currentWidget(); }

// ===================================================================== load

void form_Settings::Form_Load()
{
    BusyCursor busy;
    // Set for as long as the tree and the controls are filled, so that the tree's current item can
    // change without tvw_Main_NodeClick running.
    loading_ = true;
    formatsChanged_ = false;
    stk_Pages->setCurrentWidget(pan_General_UserInterface);
    lab_Caption->setText(QLatin1String(pageInfo(QStringLiteral("UserInterface"))->help));
    sc::MakeFlatHeaders(this, lst_Databases);
    sc::MakeFlatHeaders(this, lst_Standard);
    sc::MakeFlatHeaders(this, lst_Date);
    ErrorTrap::run(kFile, "Form_Load", [this] { tlb_ColumnsLists_ButtonClick(QStringLiteral("All")); });
    ErrorTrap::run(kFile, "Form_Load", [this] { tlb_Standards_ButtonClick(QStringLiteral("Tape")); });

    // The tree; selecting from here runs no page change.
    tvw_Main->clear();
    QHash<QString, QTreeWidgetItem*> groups;
    QTreeWidgetItem* start = nullptr;
    // A group must stand before its pages in kPages: a child looks its parent up in groups, and
    // without an entry there it would get no parent and never appear in the tree.
    for (const PageInfo& p : kPages) {
        QTreeWidgetItem* node = nullptr;
        if (!p.group) {
            node = new QTreeWidgetItem(tvw_Main, {QLatin1String(p.text)});
            QFont bold = node->font(0);
            bold.setBold(true);
            node->setFont(0, bold);
            groups.insert(QLatin1String(p.key), node);
        } else {
            node = new QTreeWidgetItem(groups.value(QLatin1String(p.group)), {QLatin1String(p.text)});
        }
        node->setData(0, Qt::UserRole, QLatin1String(p.key));
        // The first node that has a page becomes the current one. With the table as it stands that
        // is "UserInterface", the same page put in front at the top of this method, so tree and
        // page agree from the start.
        if (!start && p.group)
            start = node;
    }
    tvw_Main->expandAll();
    tvw_Main->setCurrentItem(start);

    loadOptions();
    loading_ = false;
    // Has to follow loadOptions: it reads the widgets, and before they are filled it would compare
    // the store with their initial state.
    rememberShownSettings();
}

// Compares what each option would be written as with what the store holds and keeps the pairs that
// agree. storeAll hands the result to its batch. It runs once after loading and again after every
// successful write of the settings file.
void form_Settings::rememberShownSettings()
{
    // What OK would write now: OK writes only the keys that differ from it,
    // and those whose stored text does not mean what the page shows (a
    // missing key, "maybe" for a switch; "1" for a ticked box is kept).
    shownSettings_.clear();
    for (const auto& [key, value] : optionValues()) {
        if (!m_.Settings.contains(key))
            continue;
        const QString stored = m_.Settings.get(key);
        bool storedOk = false, shownOk = false;
        const bool switchText = value == QLatin1String("True") || value == QLatin1String("False") ||
                                value == QLatin1String("1") || value == QLatin1String("0");
        // Texts may differ and still mean the same: stored "1" and shown "True" both read as true,
        // so the key counts as unchanged. The two flags stand last because the parse calls to
        // their left set them; a text that does not parse is never a match.
        const bool sameTruth = switchText &&
                               platform::SettingsStore::parseBool(stored, &storedOk) ==
                                   platform::SettingsStore::parseBool(value, &shownOk) &&
                               storedOk && shownOk;
        // A key left out here is written by the next OK even if nobody touched it. Keys are kept
        // in lower case since the store ignores case, and lookups such as the one for
        // "picturefolder" in storeAll depend on that.
        if (stored == value || sameTruth)
            shownSettings_.insert(key.toLower(), value);
    }
}

// Fills the pages from the store and the drafts. The readers return an empty optional when there
// is nothing usable, and most controls then keep the state their builder gave them. The handlers
// are called by hand, so they run even when no stored value changed a control.
void form_Settings::loadOptions()
{
    // Options: ticked when the stored value reads as true; a value that
    // reads as neither leaves the row as it was made.
    lst_General->clear();
    for (const auto& [key, caption] : kOptions) {
        ListRow row;
        // The row key is the setting's name; optionValues later writes each row back under it.
        row.key = QLatin1String(key);
        row.texts = {QLatin1String(caption)};
        lst_General->addRow(row);
    }
    for (qsizetype r = 0; r < lst_General->count(); ++r)
        if (const auto on = storedTruth(m_, lst_General->key(r)))
            lst_General->setChecked(r, *on);

    // Display formats and the start tab.
    formatsChanged_ = false;
    // Parallel to the keys below. Only the exact text "1" ticks a button, so a missing setting
    // leaves it up.
    const char* const tabs[] = {"TabTapes", "TabDVDs", "TabLDs"};
    const char* const keys[] = {"Tape", "DVD", "LD"};
    for (int i = 0; i < 3; ++i)
        button(tlb_UI_Formats, QLatin1String(keys[i]))
            ->setChecked(storedText(m_, QLatin1String(tabs[i])).value_or(QString()) == QLatin1String("1"));
    // Comes before the StartupTab lookup, which can only choose an entry the combo box holds by
    // then. A stored tab that is not among the entries leaves the choice as it is.
    tlb_UI_Formats_ButtonClick(QStringLiteral("Tape"));
    if (const auto tab = storedText(m_, QStringLiteral("StartupTab"))) {
        for (int i = 0; i < cmb_UI_StartupTab->count(); ++i) {
            if (cmb_UI_StartupTab->itemText(i) == *tab) {
                cmb_UI_StartupTab->setCurrentIndex(i);
                break;
            }
        }
    }
    if (lst_ColumnsAll->count() > 0)
        lst_ColumnsAll->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    // Cleared after the column list has been set up and a row selected, so that nothing done while
    // loading counts as a changed column when OK refreshes the lists.
    columnsChanged_.fill(false);

    // Separators.
    for (int i = 0; i < 5; ++i) {
        if (const auto on = storedTruth(m_, QLatin1String(kSeparatorChecks[i])))
            chk_Separators[size_t(i)]->setChecked(*on);
        chk_Separators_Click(i);
        if (const auto text = storedText(m_, QLatin1String(kSeparatorTexts[i])))
            txt_Separators[size_t(i)]->setText(*text);
        txt_Separators_Change(i);
    }

    // Date.
    if (const auto pattern = storedText(m_, QStringLiteral("DateFormat")))
        txt_Date->setText(*pattern);
    txt_Date_Change();
    if (lst_Date->count() > 0)
        lst_Date->setCurrentRow(0);

    // Number: "0" is no fixed digits, a digit count fixed digits.
    if (const auto digits = storedNumber(m_, QStringLiteral("NumberFormat"))) {
        // The text is checked as well as the number: a stored value that reads as 0 without being
        // exactly "0" selects fixed digits, with the slider moved to the nearest value it allows.
        if (*digits == 0 && storedText(m_, QStringLiteral("NumberFormat"))->trimmed() == QLatin1String("0")) {
            opt_Number[0]->setChecked(true);
        } else {
            opt_Number[1]->setChecked(true);
            sld_Number->setValue(int(std::clamp<long long>(*digits, sld_Number->minimum(), sld_Number->maximum())));
        }
    }
    sld_Number_Change();

    // Download.
    if (const auto on = storedTruth(m_, QStringLiteral("DownloadCharacter")))
        chk_DownloadCharacter->setChecked(*on);
    if (const auto on = storedTruth(m_, QStringLiteral("DownloadAKA")))
        chk_DownloadAKA->setChecked(*on);
    if (const auto cast = storedText(m_, QStringLiteral("DownloadCastMax"))) {
        // setText does not ask the validator, so the stored text is tested first and dropped if it
        // is not acceptable. The test works on a copy because validate may change the string it
        // gets.
        int pos = 0;
        QString text = *cast;
        if (txt_DownloadCastMax->validator()->validate(text, pos) == QValidator::Acceptable)
            txt_DownloadCastMax->setText(text);
    }
    if (const auto country = storedText(m_, QStringLiteral("DownloadDefCountry")))
        cmb_DownloadDefCountry->setEditText(*country);

    // Star Rating: the stored half stars as whole stars.
    if (const auto halves = storedNumber(m_, QStringLiteral("Stars"))) {
        const long long h = std::clamp<long long>(*halves, 0, 1000);
        // Halves are rounded to the nearest whole star, and a tie goes to the even number: 6 gives
        // 3, 5 gives 2, and 7 gives 4. optionValues stores twice the slider value, so a 7 is shown
        // as 4 stars and would be written back as 8.
        const long long q = h / 2;
        const long long whole = (h % 2 == 1 && q % 2 == 1) ? q + 1 : q;
        sld_StarRating->setValue(
            int(std::clamp<long long>(whole, sld_StarRating->minimum(), sld_StarRating->maximum())));
    }
    sld_StarRating_Change();

    // Picture.
    if (const auto style = storedNumber(m_, QStringLiteral("PictureFormat")))
        if (*style >= 0 && *style < cmb_ShowPicture->count())
            cmb_ShowPicture->setCurrentIndex(int(*style));
    if (const auto folder = storedText(m_, QStringLiteral("PictureFolder")))
        txt_ShowPicture->setText(*folder);
    if (const auto on = storedTruth(m_, QStringLiteral("PictureBorder")))
        chk_ShowPicture->setChecked(*on);

    // Values: the property names, the first one shown.
    cmb_Value->clear();
    QStringList names = sc::ValuesRecord::listNames();
    // Sorted without regard to case. The first name is then selected and its handler called
    // directly, so the page shows values as soon as it opens.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    cmb_Value->addItems(names);
    cmb_Value->setCurrentIndex(0);
    cmb_Value_Click();

    // Standards.
    ErrorTrap::run(kFile, "Form_Load", [this] {
        sc::EditRows rows;
        sc::AddStandards(standards_, QStringLiteral("Tape"), rows);
        showStandards(rows);
    });
    if (const auto on = storedTruth(m_, QStringLiteral("StandardsOverwrite")))
        chk_StandardOverwrite->setChecked(*on);

    // Status: the list is filled when its page comes to the front; a
    // missing switch counts as on.
    cmd_StatusUpdate->setEnabled(lst_Status->count() > 0);
    for (const auto& [key, setting] : kStatusSwitches) {
        const QString k = QLatin1String(setting);
        // A switch that is stored but cannot be read also ends up on, through value_or(true)
        // below.
        const std::optional<bool> on = m_.Settings.contains(k) ? storedTruth(m_, k) : std::optional<bool>(true);
        button(tlb_Status, QLatin1String(key))->setChecked(on.value_or(true));
    }

    // Databases: the used Send-To entries in entry order, Home in bold.
    lst_Databases->clear();
    // Entries count from 1 to Count inclusive. Unused ones get no row, so a row number is not an
    // entry number: with entries 1 and 3 in use, entry 3 stands in row 1.
    for (int i = 1; i <= sc::SendToList::Count; ++i) {
        if (sendTos_.isUnused(i))
            continue;
        ListRow row;
        row.texts = {sendTos_.caption(i), sendTos_.database(i)};
        row.icon = 2;
        row.bold = sendTos_.caption(i) == QLatin1String("Home");
        lst_Databases->addRow(row);
    }
    fitDatabaseCaptions();
}

// =================================================================== frame

void form_Settings::tvw_Main_NodeClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    const QString key = node->data(0, Qt::UserRole).toString();
    const PageInfo* info = pageInfo(key);
    // A group node has no page: the page in front stays.
    if (!info || !info->group)
        return;
    // Pointers to members, because the table is static and shared by every instance of the dialog,
    // while each instance has its own frames. A new page needs an entry both here and in kPages;
    // with only the latter, its node does nothing when clicked.
    static const std::pair<const char*, QFrame* form_Settings::*> pages[] = {
        {"Databases", &form_Settings::pan_General_Databases},
        {"UserInterface", &form_Settings::pan_General_UserInterface},
        {"Columns", &form_Settings::pan_General_Columns},
        {"Date", &form_Settings::pan_Format_Date},
        {"Number", &form_Settings::pan_Format_Number},
        {"Separators", &form_Settings::pan_Format_Separators},
        {"Download", &form_Settings::pan_Format_Download},
        {"Picture", &form_Settings::pan_Format_Picture},
        {"Stars", &form_Settings::pan_Format_Stars},
        {"Values", &form_Settings::pan_Property_Values},
        {"Standards", &form_Settings::pan_Property_Standards},
        {"Status", &form_Settings::pan_Property_Status},
    };
    for (const auto& [name, page] : pages) {
        if (key != QLatin1String(name))
            continue;
        lab_Caption->setText(QLatin1String(info->help));
        stk_Pages->setCurrentWidget(this->*page);
        // The list is filled on each visit, not just the first.
        if (key == QLatin1String("Status"))
            fillStatusList();
        return;
    }
}

// Only ever opens a top-level node and never folds one, in keeping with a tree that stays
// expanded.
void form_Settings::tvw_Main_DblClick()
{
    QTreeWidgetItem* node = tvw_Main->currentItem();
    if (node && !node->parent())
        node->setExpanded(true);
}

void form_Settings::lst_General_DblClick()
{
    // The list allows a single selection, so the first selected row is the one to toggle. A double
    // click with nothing selected changes nothing.
    const QList<qsizetype> rows = lst_General->selectedRows();
    if (rows.isEmpty())
        return;
    lst_General->setChecked(rows.first(), !lst_General->isChecked(rows.first()));
}

void form_Settings::keyPressEvent(QKeyEvent* event)
{
    // Esc runs OK, like Enter; only Cancel and the close box leave without saving.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepted before the button is tested, so Esc never reaches QDialog, which would call
        // reject and drop the changes. With OK disabled, the key has no effect.
        event->accept();
        if (cmd_OK->isEnabled())
            cmd_OK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void form_Settings::reject()
{
    // The close box and Cancel.
    Form_Unload();
    QDialog::reject();
}

void form_Settings::cmd_Cancel_Click() { reject(); }

// Ends the editing once, whichever way the dialog closes. After OK it must run later than
// showStored, which still reads the flags cleared here. unloaded_ also keeps a second OK from
// storing again.
void form_Settings::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    m_.ListsNeedRefresh = false;
    columnsChanged_.fill(false);
}

// ====================================================================== OK

void form_Settings::cmd_OK_Click()
{
    if (unloaded_)
        return;
    // Becomes true only when a round ends without a failure. The return after Cancel leaves just
    // the lambda, so this flag is what tells the method to keep the dialog open.
    bool stored = false;
    ErrorTrap::run(kFile, "cmd_OK_Click", [this, &stored] {
        // Each round starts with fresh flags and tries everything again, but a retry writes only
        // what is left: records already stored equal their drafts, and shownSettings_ was renewed
        // if the settings file was written.
        for (;;) {
            StoredFiles files;
            const QString failed = storeAll(files);
            // What got stored is shown at once, also when the rest was not.
            showStored(files);
            if (failed.isEmpty())
                break;
            // Cancel goes back to the pages, the changes still on them.
            if (Dialogs::message(this, failed, Dialogs::Icon::Critical, Dialogs::Buttons::RetryCancel) !=
                Dialogs::Answer::Retry)
                return;
        }
        stored = true;
    });
    if (!stored)
        return;
    Form_Unload();
    accept();
}

// Writes the settings file and the four records and returns an empty string if all went well, else
// the text for the message box. One failure does not stop the others; the flags in stored tell the
// caller which files now match the dialog.
QString form_Settings::storeAll(StoredFiles& stored)
{
    BusyCursor busy;
    QStringList written, failed;
    // A record in memory is what its file holds: one that could not be
    // written keeps its old bytes, so the next OK writes it again.
    const auto storeRecord = [&](auto& live, const auto& draft, sc::PrefRecord which, bool& done) {
        // An unchanged record counts as done without a write, so the flag means that the file is
        // current, not that it was written in this round.
        done = true;
        if (draft.bytes() == live.bytes())
            return;
        // TrySave is given the module and not the draft, so the draft has to be put in place
        // first. The copy allows the step back if the write fails.
        const auto before = live;
        live = draft;
        QString path, why;
        if (sc::TrySave(m_, which, &path, &why)) {
            written << path;
        } else {
            live = before;
            done = false;
            failed << QStringLiteral("%1: %2").arg(path, why);
        }
    };
    // The pictures follow the folder only once the settings file names the
    // new one: while it names the old one, they stay there.
    const QString oldFolder = sc::settingText(m_, QStringLiteral("PictureFolder"));
    const QString newFolder = txt_ShowPicture->text();
    // A new folder is written under the lock of the pictures' moves: no
    // other copy moves them meanwhile, so the folder this write replaces
    // is where they are. A move a killed run left is finished first.
    std::optional<PictureMoveLock> moveLock;
    // Text in here means the settings file is not written in this round: the condition below then
    // never reaches batch.end. The four records do not depend on the lock and are still tried.
    QString lockFailure;
    if (const auto shown = shownSettings_.constFind(QStringLiteral("picturefolder"));
        shown == shownSettings_.constEnd() || *shown != newFolder) {
        moveLock.emplace(m_.Settings, 10000);
        // With the lock held, the settings are read again before an interrupted move is finished,
        // so that this works on what other copies have stored and not on what was in memory. If
        // the reload fails, that step is left out.
        if (!moveLock->locked())
            lockFailure = QStringLiteral("Another running Scenecase is moving the Pictures.");
        else if (m_.Settings.reload())
            FinishPictureMove(m_.Settings, this, false);
    }
    {
        // Only what this dialog changed is written, in one write of the
        // settings file: another running copy may have stored settings or
        // records since the dialog opened.
        platform::SettingsStore::Batch batch(m_.Settings, shownSettings_);
        // Belongs to the same batch as the options, so that the note of the move and the new
        // folder name reach the file in one write.
        RecordPictureFolderChange(batch);
        writeOptions();
        storeRecord(m_.Standards, standards_, sc::PrefRecord::Standards, stored.standards);
        storeRecord(m_.Values, values_, sc::PrefRecord::Values, stored.values);
        storeRecord(m_.SendTos, sendTos_, sc::PrefRecord::SendTos, stored.sendTos);
        storeRecord(m_.Columns, columns_, sc::PrefRecord::Columns, stored.columns);
        QString why = lockFailure;
        if (lockFailure.isEmpty() && batch.end(&why)) {
            stored.settings = true;
            // The settings file is written last but listed first, as it is among the failures.
            written.prepend(m_.Settings.fileName());
            // Stored now: another OK writes only what changes after this.
            rememberShownSettings();
        } else {
            failed.prepend(QStringLiteral("%1: %2").arg(m_.Settings.fileName(), why));
        }
    }
    // The write recorded the move when it changed the folder.
    if (stored.settings && moveLock && moveLock->locked())
        FinishPictureMove(m_.Settings, this, true);
    // Released only after FinishPictureMove, so no other copy can start moving the pictures in
    // between. If no lock was taken, this does nothing.
    moveLock.reset();
    if (failed.isEmpty())
        return QString();
    // Each failure is logged in every round, even if a later retry succeeds.
    for (const QString& f : std::as_const(failed))
        ErrorTrap::appendLog(f, QStringLiteral("%1.cmd_OK_Click").arg(QLatin1String(kFile)));
    QString text = QStringLiteral("Not all of the settings could be saved.\n\n");
    if (!written.isEmpty())
        text += QStringLiteral("Saved:\n%1\n\n").arg(written.join(QLatin1Char('\n')));
    text += QStringLiteral("Not saved:\n%1\n\n").arg(failed.join(QLatin1Char('\n')));
    // A changed folder whose name did not reach the settings file moves no pictures, so the
    // message says where they still are.
    if (!stored.settings && newFolder != oldFolder)
        text += QStringLiteral("The Pictures were not moved and are still in the old Picture Folder:\n%1\n\n")
                    .arg(oldFolder);
    text += QStringLiteral("Retry saves what was not saved; Cancel goes back to the settings.");
    return text;
}

// The single list of option keys with the text the pages stand for now. Both rememberShownSettings
// and writeOptions use it, so the comparison and the write cannot drift apart. A new option
// belongs here and in loadOptions; without the latter, the page's initial state would overwrite
// the stored value.
std::vector<std::pair<QString, QString>> form_Settings::optionValues() const
{
    std::vector<std::pair<QString, QString>> out;
    auto put = [&out](const QString& key, const QString& value) { out.emplace_back(key, value); };
    for (qsizetype r = 0; r < lst_General->count(); ++r)
        put(lst_General->key(r), lst_General->isChecked(r) ? QStringLiteral("True") : QStringLiteral("False"));
    put(QStringLiteral("StartupTab"), cmb_UI_StartupTab->currentText());
    put(QStringLiteral("TabTapes"), one0(button(tlb_UI_Formats, QStringLiteral("Tape"))->isChecked()));
    put(QStringLiteral("TabDVDs"), one0(button(tlb_UI_Formats, QStringLiteral("DVD"))->isChecked()));
    put(QStringLiteral("TabLDs"), one0(button(tlb_UI_Formats, QStringLiteral("LD"))->isChecked()));
    for (int i = 0; i < 5; ++i)
        put(QLatin1String(kSeparatorChecks[i]), one0(chk_Separators[size_t(i)]->isChecked()));
    for (int i = 0; i < 5; ++i)
        put(QLatin1String(kSeparatorTexts[i]), txt_Separators[size_t(i)]->text());
    put(QStringLiteral("NumberFormat"), opt_Number[1]->isChecked() ? txt_NumberZeros->text() : QStringLiteral("0"));
    for (const auto& [key, setting] : kStatusSwitches)
        put(QLatin1String(setting), one0(button(tlb_Status, QLatin1String(key))->isChecked()));
    // Stored as half stars: four stars become "8", which loadOptions halves again.
    put(QStringLiteral("Stars"), QString::number(2 * sld_StarRating->value()));
    put(QStringLiteral("DateFormat"), txt_Date->text());
    // A combo box without a selection has index -1, which is stored as 0.
    put(QStringLiteral("PictureFormat"), QString::number(std::max(0, cmb_ShowPicture->currentIndex())));
    put(QStringLiteral("PictureBorder"), one0(chk_ShowPicture->isChecked()));
    put(QStringLiteral("PictureFolder"), txt_ShowPicture->text());
    put(QStringLiteral("DownloadCharacter"), one0(chk_DownloadCharacter->isChecked()));
    put(QStringLiteral("DownloadAKA"), one0(chk_DownloadAKA->isChecked()));
    put(QStringLiteral("DownloadCastMax"), txt_DownloadCastMax->text());
    put(QStringLiteral("DownloadDefCountry"), cmb_DownloadDefCountry->currentText());
    put(QStringLiteral("StandardsOverwrite"), one0(chk_StandardOverwrite->isChecked()));
    return out;
}

void form_Settings::writeOptions()
{
    // Passes on every key, changed or not. The batch that storeAll has open holds back those that
    // still match shownSettings_, so this has to be called while it is open.
    for (const auto& [key, value] : optionValues())
        sc::saveSetting(m_, key, value);
}

// Runs after every round, so a partly failed OK already shows what did get stored. The settings
// come first because applyToMainWindow loads the status switches before refreshMainWindow reads
// the lists again.
void form_Settings::showStored(const StoredFiles& stored)
{
    BusyCursor busy;
    if (stored.settings)
        applyToMainWindow();
    refreshMainWindow(stored);
    if (stored.values)
        sc::RefreshPopup(m_, main_);
    if (stored.sendTos)
        sc::RefreshSendTosMenu(m_, main_);
}

void form_Settings::applyToMainWindow()
{
    // Read back from the store: a key this dialog left alone holds what
    // another running copy stored, and that is what the next start shows.
    sc::LoadStatusSwitches(m_);
    const bool grid = sc::settingBool(m_, QStringLiteral("GridLines"));
    const bool fullRow = sc::settingBool(m_, QStringLiteral("FullRowSelection"));
    for (ListView* l : {main_.lst_All, main_.lst_Tape, main_.lst_LD, main_.lst_DVD, main_.lst_Rent,
                        main_.lst_History, main_.lst_Customers, main_.lst_Search}) {
        l->setGridLines(grid);
        l->setFullRowSelect(fullRow);
    }
    // Only a picture window that is open and visible is changed here.
    if (form_Picture* picture = main_.pictureWindow(); picture && picture->isVisible()) {
        if (sc::settingBool(m_, QStringLiteral("PictureBorder"))) {
            picture->img_Picture->setFrameStyle(QFrame::Box | QFrame::Plain);
            picture->img_Picture->setLineWidth(1);
        } else {
            picture->img_Picture->setFrameStyle(QFrame::NoFrame);
        }
    }
    // Tabs and buttons are touched only if the display formats were changed in this dialog; the
    // grid, row and border settings above are applied after every successful write.
    if (!formatsChanged_)
        return;
    const struct {
        const char* setting;
        int page;
        const char* button;
    } formats[] = {{"TabTapes", form_Main::PageTape, "NewTape"},
                   {"TabDVDs", form_Main::PageDVD, "NewDVD"},
                   {"TabLDs", form_Main::PageLD, "NewLD"}};
    for (const auto& f : formats) {
        // Anything but the exact text "0" shows the tab and its button.
        const bool shown = sc::settingText(m_, QLatin1String(f.setting)) != QLatin1String("0");
        main_.tab_Main->setTabVisible(f.page, shown);
        if (auto* a = main_.tlb_Main->findChild<QAction*>(QLatin1String(f.button)))
            a->setVisible(shown);
    }
    // The quick-search box follows the buttons that are left.
    main_.Form_Resize();
}

// Does as little reloading as the changes allow. A list whose columns changed gets new headers,
// and its rows are read here only if the common refresh at the end will not do that. The flag in
// the table is the index into columnsChanged_, so entry 0 has no list.
void form_Settings::refreshMainWindow(const StoredFiles& stored)
{
    struct ListRefresh {
        int flag;
        void (*headers)(sc::Module&, form_Main&);
        void (*rows)(sc::Module&, form_Main&);
    };
    const ListRefresh lists[] = {
        {1, sc::RefreshColumnsAll, sc::RefreshAll},   {2, sc::RefreshColumnsTape, sc::RefreshTape},
        {3, sc::RefreshColumnsDVD, sc::RefreshDVD},   {4, sc::RefreshColumnsLD, sc::RefreshLD},
        {5, sc::RefreshColumnsCustomer, sc::RefreshCustomer},
    };
    // Status colours (the values record) and switches (the settings file)
    // reach every title list; one read serves all five.
    const bool all = m_.ListsNeedRefresh && (stored.settings || stored.values);
    // Columns count only once their record is stored, since a failed write puts the old one back
    // in memory and the lists would be rebuilt from that.
    const bool columns =
        stored.columns && std::any_of(columnsChanged_.begin(), columnsChanged_.end(), [](bool b) { return b; });
    for (const ListRefresh& l : lists) {
        if (!columns || !columnsChanged_[size_t(l.flag)])
            continue;
        l.headers(m_, main_);
        if (l.flag == 1)
            sc::RefreshSearchRows(m_, main_);   // same rows under the new headers
        // Title lists wait for RefreshTitleLists when all is set; the customer list, flag 5, is no
        // title list and reads its own rows. With all set and flags 1 and 5 changed, both get
        // headers here, but only the customers get rows.
        if (!all || l.flag == 5)
            l.rows(m_, main_);
    }
    if (all)
        sc::RefreshTitleLists(m_, main_);
    if (all || columns)
        sc::SetCounterByPage(m_, main_);
    // Shown as stored: an OK after a partly failed one need not show it again.
    if (stored.columns)
        columnsChanged_.fill(false);
    // Both files carry status changes. If either could not be written, the flag stays set, and the
    // OK that stores the rest refreshes the lists again.
    if (stored.settings && stored.values)
        m_.ListsNeedRefresh = false;
}
