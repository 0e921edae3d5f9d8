/*
 * Builds the main window in code and drives it from start-up to closing. The constructor creates
 * the controls and menus, connects the lists, registers commands by name and then, if asked, runs
 * Form_Load, which reads the settings, opens the collection and fills the lists. Menu items,
 * toolbar buttons and keys are tied together by kCommands and end in runCommand, which looks the
 * name up in commands_; setCommand refreshes what is enabled. Positions are kept in twips, and
 * Form_Resize recomputes them from the window size. The flags loaded_, quitAtLoad_ and unloaded_
 * decide whether closing saves the settings, so their order of change matters.
 */
#include "mainwin/form_Main.h"

#include "mainwin/Commands.h"
#include "mainwin/DragDrop.h"
#include "mainwin/Images.h"
#include "mainwin/Lending.h"
#include "mainwin/LendingCommands.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/QuickSearch.h"
#include "mainwin/TitleCommands.h"
#include "mainwin/form_Picture.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/SettingsStore.h"
#include "platform/WindowPlace.h"
#include "store/Module.h"
#include "store/OpenDatabase.h"
#include "store/PrefRecords.h"
#include "store/Settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <utility>

using platform::BusyCursor;
using platform::ErrorTrap;

namespace {

// With 1440 twips to the inch this stands for 96 pixels per inch: 12000 twips are 800 pixels.
// Stored window places use the same unit, so another value here would misread the settings already
// saved.
constexpr int kTwipsPerPixel = 15;
// The least window size in twips, 564 by 253 pixels; Form_Resize enlarges a smaller window.
constexpr int kMinWidth = 8460;
constexpr int kMinHeight = 3795;
constexpr const char* kFile = "form_Main";

// Rounds to the nearest pixel, so a size that is no multiple of 15 does not survive a round trip:
// 5885 twips become 392 pixels, and twipsGeometry reads them back as 5880. Negative positions work
// too, -660 giving -44.
int px(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }

// The object name is more than a label: buildMainMenu finds the items of kCommands by it through
// findChild. The menu owns the action.
QAction* menuItem(QMenu* menu, const QString& name, const QString& caption)
{
    auto* a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

// A name is set just for separators that are kept in a member; the others stay anonymous.
QAction* separator(QMenu* menu, const QString& name = QString())
{
    QAction* a = menu->addSeparator();
    if (!name.isEmpty())
        a->setObjectName(name);
    return a;
}

// Names an element of a control array: ("mnu_Language", 0) gives "mnu_Language(0)".
QString indexed(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

// The list belongs to its parent page and is deleted with it, so the members hold plain pointers.
ListView* makeList(QWidget* parent, const char* name)
{
    auto* l = new ListView(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Common base of the window's toolbars. The object name serves lookups; position and size are set
// by the caller afterwards, because these bars are placed by hand and not docked in the main
// window.
QToolBar* makeToolbar(QWidget* parent, const char* name)
{
    auto* t = new QToolBar(parent);
    t->setObjectName(QLatin1String(name));
    t->setIconSize(QSize(16, 16));
    // Just the starting style: the main, customer and search toolbars switch to icons after this
    // call, and the shopping toolbar keeps its text.
    t->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Packed: each toolbar is one button high (330 twips), and the style's own
    // padding and handle would squeeze the buttons and shrink their pictures.
    t->setMovable(false);
    t->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; padding: 0px; border: 0px; }"));
    return t;
}

// The key becomes the object name. Form_Load and updateCommandStates find buttons by it, so a
// renamed key must be changed in kCommands as well.
QAction* toolButton(QToolBar* bar, const QString& key, const QString& caption, const QString& tip)
{
    QAction* a = bar->addAction(caption);
    a->setObjectName(key);
    a->setToolTip(tip);
    return a;
}

// Every command of the window with the main menu item, the tlb_Main button
// and the key that start it. Keys act on release wherever the focus is in
// the window; F-keys and Delete whatever the shift state, letters with Ctrl
// alone. The menu's shortcut captions are labels only.
struct CommandBinding {
    // The name under which setCommand stores the function. A name nobody has registered is
    // harmless: its items stay disabled and runCommand returns false.
    const char* command;
    const char* menuItem;   // object name in mnu_PopMenu, or nullptr
    const char* button;     // key of a tlb_Main button, or nullptr
    // Compared with the key of the release event in Form_KeyUp, where the first fitting row wins,
    // so two rows should not share a key.
    int key;                // Qt key, 0 for none
    bool ctrl;
};

// Adding a row connects an existing menu item, governs the state of an existing button and serves
// the key; the item itself is made in buildMainMenu and the button in buildToolbar. Both are
// looked up by name and a name that is not found is passed over in silence, so a misspelling shows
// up as an item or button that does not react to its command.
constexpr CommandBinding kCommands[] = {
    {"NewDatabase", "mnu_DatabaseNew", "New", Qt::Key_N, true},
    {"OpenDatabase", "mnu_DatabaseOpen", "Open", Qt::Key_O, true},
    {"SaveDatabaseAs", "mnu_DatabaseSaveAs", nullptr, Qt::Key_S, true},
    {"Print", "mnu_DatabasePrint", "Print", Qt::Key_P, true},
    {"ExportDatabase", "mnu_DatabaseExport", nullptr, 0, false},
    {"ImportDatabase", "mnu_DatabaseImport", nullptr, 0, false},
    {"Properties", "mnu_DatabaseProperties", nullptr, 0, false},
    {"NewTape", "mnu_TitleNewTape", "NewTape", Qt::Key_F9, false},
    {"NewDVD", "mnu_TitleNewDVD", "NewDVD", Qt::Key_F10, false},
    {"NewLD", "mnu_TitleNewLD", "NewLD", Qt::Key_F11, false},
    {"Edit", "mnu_TitleEdit", "Edit", Qt::Key_F2, false},
    {"Delete", "mnu_TitleDelete", "Delete", Qt::Key_Delete, false},
    {"Rent", "mnu_TitleRent", "Rent", Qt::Key_F5, false},
    {"Return", "mnu_TitleReturn", "Return", Qt::Key_F6, false},
    {"ExportTitles", "mnu_TitleExport", nullptr, 0, false},
    {"ImportTitles", "mnu_TitleImport", nullptr, 0, false},
    {"BuyOnline", "mnu_TitleBuyOnline", "Shopping", 0, false},
    {"ConvertTape", "mnu_TitleConvertTape", nullptr, 0, false},
    {"ConvertDVD", "mnu_TitleConvertDVD", nullptr, 0, false},
    {"ConvertLD", "mnu_TitleConvertLD", nullptr, 0, false},
    {"Duplicate", "mnu_TitleDuplicate", nullptr, Qt::Key_D, true},
    {"SendToHome", "mnu_TitleSendToHome", nullptr, 0, false},
    {"Report", "mnu_FeaturesReport", nullptr, Qt::Key_F8, false},
    {"QuickSearch", "mnu_FeaturesSearchQuick", "Search", Qt::Key_F3, false},
    {"Search", "mnu_FeaturesSearch", nullptr, Qt::Key_F, true},
    {"Replace", "mnu_FeaturesReplace", nullptr, Qt::Key_R, true},
    {"DownloadDatabases", "mnu_FeaturesDownloadDatabases", nullptr, 0, false},
    {"DownloadCovershots", "mnu_FeaturesDownloadCovershots", nullptr, 0, false},
    {"OnlineIMDb", "mnu_FeaturesOnlineIMDb", nullptr, 0, false},
    {"OnlineIE", "mnu_FeaturesOnlineIE", nullptr, 0, false},
    {"OnlineDVDExpress", "mnu_FeaturesOnlineDVDExpress", nullptr, 0, false},
    {"OnlineDVDEmpire", "mnu_FeaturesOnlineDVDEmpire", nullptr, 0, false},
    {"OnlineDVDTown", "mnu_FeaturesOnlineDVDTown", nullptr, 0, false},
    {"OnlineAmazon", "mnu_FeaturesOnlineAmazon", nullptr, 0, false},
    {"OnlineBigStar", "mnu_FeaturesOnlineBigStar", nullptr, 0, false},
    {"OnlineURL", "mnu_FeaturesOnlineURL", nullptr, 0, false},
    {"ShowPicture", "mnu_FeaturesShowPicture", nullptr, Qt::Key_F7, false},
    {"CalculateValue", "mnu_FeaturesCalculateValue", nullptr, 0, false},
    {"HelpContents", "mnu_HelpContents", "Help", Qt::Key_F1, false},
    {"About", "mnu_HelpAbout", nullptr, 0, false},
    {"Email", "mnu_HelpEmail", nullptr, 0, false},
    {"Website", "mnu_HelpWebsite", nullptr, 0, false},
    {"Settings", "mnu_MenuSettings", "Settings", Qt::Key_F12, false},
    {"Exit", "mnu_MenuExit", nullptr, 0, false},
    {"SelectAll", nullptr, nullptr, Qt::Key_A, true},
};

// The items of the Open and Help buttons' drop-down menus.
constexpr std::pair<const char*, const char*> kButtonMenuCommands[] = {
    {"Contents", "HelpContents"}, {"About", "About"}, {"Email", "Email"}, {"Website", "Website"}, {"Home", "Home"}};

// Translates a button key into its row, since the two names can differ: "Shopping" starts
// BuyOnline and "Search" starts QuickSearch. The comparison is case-sensitive. The pointer leads
// into the constant table and stays valid for the whole run.
const CommandBinding* bindingOfButton(const QString& key)
{
    for (const CommandBinding& b : kCommands)
        if (b.button && key == QLatin1String(b.button))
            return &b;
    // Callers test for null and then do nothing.
    return nullptr;
}

} // namespace

// ------------------------------------------------------------------ building

form_Main::form_Main(sc::Module& m, QWidget* parent) : form_Main(m, Options{}, parent) {}

// The order of the steps is binding. Controls and menus come first because registering a command
// refreshes their states; the module's pointers are set before the command installers and
// extensions run; the load comes last, when the commands it may start are in place.
form_Main::form_Main(sc::Module& m, const Options& options, QWidget* parent)
    : QMainWindow(parent), m_(m), options_(options)
{
    // The base name other code can use to find the window among the program's widgets.
    setObjectName(QStringLiteral("form_Main"));
    setWindowTitle(platform::Dialogs::appTitle());
    setWindowIcon(mainwin::images::windowIcon());
    // The program's window goes with the program; one owned by a test or a
    // benchmark stays until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, options_.endProgramOnClose);
    // updateCommandStates tests whether this file exists and is executable before it enables
    // About, so the path has to be set before the first command is registered.
    aboutProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/Scenecase01");
    // Sets the pointers that the following steps use without a null test, such as the lists that
    // connectLists connects.
    buildControls();
    buildMenus();
    connectLists();
    connectListEvents();
    new sc::TitleListDragDrop(m, *this);
    // Set before commands are registered, so that code called from there on can reach the window
    // through the module. The destructor takes the pointers back.
    m.MainWindow = this;
    m.Main = this;
    // Registers the window's own commands first, so later installers can fetch one with command()
    // and replace it by a function that still calls it.
    registerOwnCommands();
    // After the window's own: lending takes Delete on its pages and leaves
    // the rest to the Delete registered before.
    sc::InstallLendingCommands(m, *this);
    // The upper subsystems add their commands before the load runs.
    for (const auto& extend : m.MainWindowExtensions)
        if (extend)
            extend(this);
    updateCommandStates();
    // The window sees every key of its controls first.
    qApp->installEventFilter(this);
    // Without the load, loaded_ stays false, and closeEvent then leaves the stored settings alone.
    // The controls and commands can be used all the same.
    if (options_.load)
        Form_Load();
}

// Leaves the application and the module without a pointer to a window that is going.
form_Main::~form_Main()
{
    // Taken off before the members are destroyed: the child widgets are deleted after them, and
    // events they still cause must not reach a filter that reads those members.
    qApp->removeEventFilter(this);
    // The comparison protects a second window that has put itself into the module meanwhile; its
    // pointer stays.
    if (m_.MainWindow == this)
        m_.MainWindow = nullptr;
    if (m_.Main == this)
        m_.Main = nullptr;
}

// Reads a widget's place in its parent, in twips. The results are multiples of 15, since Qt keeps
// whole pixels.
QRect form_Main::twipsGeometry(const QWidget* w)
{
    const QRect g = w->geometry();
    return QRect(g.x() * kTwipsPerPixel, g.y() * kTwipsPerPixel, g.width() * kTwipsPerPixel,
                 g.height() * kTwipsPerPixel);
}

// Width and height are held at zero or more, because the sums in Form_Resize may go below it in a
// small window. Left and top may be negative, which cmd_Exit uses to lie outside the window.
void form_Main::setTwipsGeometry(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), std::max(0, px(width)), std::max(0, px(height)));
}

// Places given here are starting values; Form_Resize later recomputes the sizes that depend on the
// window. Within a parent, a widget made later lies above an earlier one, and several overlaps
// below rely on that.
void form_Main::buildControls()
{
    // Carries the controls without a layout manager. Qt sizes this widget as the central one, and
    // what lies on it is placed by setTwipsGeometry alone.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    // Holds the toolbar, the search box and the progress bar, so their places count from this
    // frame.
    frm_Toolbar = new QFrame(client);
    frm_Toolbar->setObjectName(QStringLiteral("frm_Toolbar"));
    frm_Toolbar->setFrameShape(QFrame::NoFrame);
    setTwipsGeometry(frm_Toolbar, 0, 0, 12000, 330);

    // A child of the client area, made after the toolbar frame and so lying on top of it. It ends
    // at 45 + 420 = 465 twips, and the toolbar begins at 540, so the two do not cover each other.
    pic_Menu = new QToolButton(client);
    pic_Menu->setObjectName(QStringLiteral("pic_Menu"));
    pic_Menu->setToolTip(QStringLiteral("Display Main Menu"));
    pic_Menu->setAutoRaise(true);
    pic_Menu->setIcon(QIcon(mainwin::images::menuFace(false)));
    pic_Menu->setIconSize(QSize(28, 16));
    pic_Menu->setCursor(Qt::PointingHandCursor);
    setTwipsGeometry(pic_Menu, 45, 30, 420, 240);
    // The click opens the menu; the pressed and released pictures are switched separately in
    // eventFilter.
    connect(pic_Menu, &QToolButton::clicked, this, &form_Main::pic_Menu_Click);

    tlb_Main = makeToolbar(frm_Toolbar, "tlb_Main");
    setTwipsGeometry(tlb_Main, 540, 0, 5760, 330);
    // Needs tlb_Main to exist and have its place, and fills it from a table of its own.
    buildToolbar();

    // The toolbar ends at 540 + 5760 = 6300, so the box starts 60 twips after it. placeSearchBox
    // moves it left when format buttons are hidden.
    txt_Search = new QLineEdit(frm_Toolbar);
    txt_Search->setObjectName(QStringLiteral("txt_Search"));
    setTwipsGeometry(txt_Search, 6360, 45, 5310, 240);

    // Lies over the search box and is hidden while no work is running. showProgress fits it to the
    // box again, since the box moves with the window.
    prg_Main = new QProgressBar(frm_Toolbar);
    prg_Main->setObjectName(QStringLiteral("prg_Main"));
    prg_Main->setTextVisible(false);
    prg_Main->setRange(0, 100);
    prg_Main->setValue(0);
    prg_Main->hide();
    setTwipsGeometry(prg_Main, 6390, 45, 5260, 240);

    img_Line = new QFrame(client);
    img_Line->setObjectName(QStringLiteral("img_Line"));
    img_Line->setFrameShape(QFrame::HLine);
    img_Line->setFrameShadow(QFrame::Sunken);
    setTwipsGeometry(img_Line, 0, 330, 12040, 30);

    tab_Main = new QTabWidget(client);
    tab_Main->setObjectName(QStringLiteral("tab_Main"));
    setTwipsGeometry(tab_Main, 90, 390, 12000, 7000);

    // Appends a page and returns it as the parent for its controls. The tab widget takes
    // ownership, which is why the page is made without a parent.
    auto page = [this](const char* caption) {
        auto* w = new QWidget;
        tab_Main->addTab(w, QLatin1String(caption));
        return w;
    };
    // The order of these calls fixes the page indices and has to agree with the Page constants, as
    // currentPage returns the bare tab index. Pages are later hidden and not removed, so the
    // indices stay valid.
    QWidget* pAll = page("All Formats ");
    QWidget* pTape = page("Tapes ");
    QWidget* pDVD = page("DVDs ");
    QWidget* pLD = page("LaserDiscs ");
    QWidget* pRent = page("Rented Titles ");
    QWidget* pSearch = page("Search Results ");
    QWidget* pShop = page("Shopping ");

    // Each format has a list of its own, and the first page has one for all of them. pageList maps
    // the page index to these pointers.
    lst_All = makeList(pAll, "lst_All");
    lst_Tape = makeList(pTape, "lst_Tape");
    lst_DVD = makeList(pDVD, "lst_DVD");
    lst_LD = makeList(pLD, "lst_LD");
    for (ListView* l : {lst_All, lst_Tape, lst_DVD, lst_LD})
        setTwipsGeometry(l, 60, 60, 11620, 6000);

    // The hidden frame with the pictures other windows copy.
    frm_Data = new QFrame(pAll);
    frm_Data->setObjectName(QStringLiteral("frm_Data"));
    frm_Data->hide();
    // The labels serve as holders of the pixmaps and are not shown, because their frame is hidden.
    auto picture = [this](const char* name, const QPixmap& pm) {
        auto* l = new QLabel(frm_Data);
        l->setObjectName(QLatin1String(name));
        l->setPixmap(pm);
        return l;
    };
    img_StarLeft = picture("img_StarLeft", mainwin::images::starHalf(true, false));
    img_StarRight = picture("img_StarRight", mainwin::images::starHalf(false, false));
    img_StarLeftGhost = picture("img_StarLeftGhost", mainwin::images::starHalf(true, true));
    img_StarRightGhost = picture("img_StarRightGhost", mainwin::images::starHalf(false, true));
    // The two faces of the menu button; pic_Menu_MouseDown and pic_Menu_MouseUp take their pixmaps
    // from here.
    img_MenuUp = picture("img_MenuUp", mainwin::images::menuFace(false));
    img_MenuDown = picture("img_MenuDown", mainwin::images::menuFace(true));

    // Rented Titles: the inner page strip and the customer toolbar.
    tab_Rent = new QTabWidget(pRent);
    // A tab widget within a page: its pages are a second level that shownList and tab_Rent_Click
    // tell apart.
    tab_Rent->setObjectName(QStringLiteral("tab_Rent"));
    setTwipsGeometry(tab_Rent, 60, 60, 11820, 6090);
    auto* rTitles = new QWidget;
    auto* rCustomers = new QWidget;
    auto* rHistory = new QWidget;
    // As with the outer strip, the order must agree with RentTitles, RentCustomers and
    // RentHistory.
    tab_Rent->addTab(rTitles, QStringLiteral("Titles "));
    tab_Rent->addTab(rCustomers, QStringLiteral("Customers "));
    tab_Rent->addTab(rHistory, QStringLiteral("History "));
    lst_Rent = makeList(rTitles, "lst_Rent");
    lst_Customers = makeList(rCustomers, "lst_Customers");
    lab_Text[0] = new QLabel(QStringLiteral("Rent History for"), rHistory);
    lab_Text[0]->setObjectName(QStringLiteral("lab_Text(0)"));
    setTwipsGeometry(lab_Text[0], 60, 105, 1500, 240);
    // Not editable, so its text is one of its entries; tab_Rent_Click selects the customer here by
    // name.
    cmb_Customers = new QComboBox(rHistory);
    cmb_Customers->setObjectName(QStringLiteral("cmb_Customers"));
    cmb_Customers->setEditable(false);
    setTwipsGeometry(cmb_Customers, 1620, 60, 3600, 315);
    lst_History = makeList(rHistory, "lst_History");
    setTwipsGeometry(lst_Rent, 60, 60, 11660, 5630);
    setTwipsGeometry(lst_Customers, 60, 60, 11660, 5630);
    // Starts 390 twips lower than the two lists above, leaving room for the caption and the
    // customer box. Form_Resize takes the same 390 off its height.
    setTwipsGeometry(lst_History, 60, 450, 11660, 5240);
    // Exactly three columns, which rentColumnWidths and setRentColumnWidths address as 0 to 2. A
    // further column would need both of them changed.
    lst_Rent->addColumn(QStringLiteral("Title"), 3000);
    lst_Rent->addColumn(QStringLiteral("Customer"), 2000);
    lst_Rent->addColumn(QStringLiteral("Rented"), 1200);
    for (const char* h : {"Title", "Rented", "Returned", "MovieID"})
        lst_History->addColumn(QLatin1String(h), 2000);

    // The page toolbars show pictures, so their buttons fit their designed widths.
    tlb_Customers = makeToolbar(pRent, "tlb_Customers");
    tlb_Customers->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolButton(tlb_Customers, QStringLiteral("New"), QStringLiteral("New"), QStringLiteral("New Customer"))
        ->setIcon(mainwin::images::toolbarIcon(QStringLiteral("NewCustomer")));
    toolButton(tlb_Customers, QStringLiteral("Edit"), QStringLiteral("Edit"), QStringLiteral("Edit Customer"))
        ->setIcon(mainwin::images::toolbarIcon(QStringLiteral("EditCustomer")));
    setTwipsGeometry(tlb_Customers, 10890, 30, 1020, 330);
    // The window opens on another page; tab_Main_Click shows the bar when Rented Titles is in
    // front.
    tlb_Customers->hide();

    // Search Results.
    lst_Search = makeList(pSearch, "lst_Search");
    // Ends at 60 + 5650 = 5710, above the toolbar at 5840, whereas the format lists use the full
    // page height.
    setTwipsGeometry(lst_Search, 60, 60, 11620, 5650);
    tlb_Search = makeToolbar(pSearch, "tlb_Search");
    tlb_Search->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // New has to stay the first action: updateCommandStates takes it as action 0 and ties its
    // state to the Search command.
    toolButton(tlb_Search, QStringLiteral("New"), QStringLiteral("New"), QStringLiteral("New Search"))
        ->setIcon(mainwin::images::toolbarIcon(QStringLiteral("NewSearch")));
    toolButton(tlb_Search, QStringLiteral("Remove"), QStringLiteral("Remove"),
               QStringLiteral("Remove Titles from Search List"))
        ->setIcon(mainwin::images::toolbarIcon(QStringLiteral("RemoveSearch")));
    setTwipsGeometry(tlb_Search, 60, 5840, 1500, 330);
    chk_Search = new QCheckBox(QStringLiteral("Clear List for every new Search"), pSearch);
    chk_Search->setObjectName(QStringLiteral("chk_Search"));
    chk_Search->setChecked(true);
    setTwipsGeometry(chk_Search, 1680, 5885, 3600, 240);

    // Shopping: the shop page's browser is placed into brw_Shopping by the
    // Buy Online command.
    brw_Shopping = new QWidget(pShop);
    brw_Shopping->setObjectName(QStringLiteral("brw_Shopping"));
    setTwipsGeometry(brw_Shopping, 60, 60, 11600, 5620);
    tlb_Shopping = makeToolbar(pShop, "tlb_Shopping");
    // The single action of this bar; the connection below takes it as the first one.
    toolButton(tlb_Shopping, QStringLiteral("Close"), QStringLiteral("Close Shopping Tab "),
               QStringLiteral("Close Shopping Tab "));
    setTwipsGeometry(tlb_Shopping, 60, 5840, 2400, 330);
    // Hides the page and keeps it, with its contents, so the numbers of the pages do not shift.
    connect(tlb_Shopping->actions().first(), &QAction::triggered, this, [this] {
        tab_Main->setTabVisible(PageShopping, false);
    });

    // The title counter at the bottom right of the page strip.
    frm_TitleCount = new QFrame(client);
    frm_TitleCount->setObjectName(QStringLiteral("frm_TitleCount"));
    setTwipsGeometry(frm_TitleCount, 11060, 7210, 900, 240);
    lab_Count = new QLabel(QStringLiteral("0"), frm_TitleCount);
    lab_Count->setObjectName(QStringLiteral("lab_Count"));
    QFont bold = lab_Count->font();
    bold.setBold(true);
    lab_Count->setFont(bold);
    lab_Count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The two labels fill the frame: 480 for the number, 30 of space and 390 for the word make 900
    // twips. Form_Resize widens them where the font needs more.
    setTwipsGeometry(lab_Count, 0, 0, 480, 240);
    lab_Text[1] = new QLabel(QStringLiteral("Titles"), frm_TitleCount);
    lab_Text[1]->setObjectName(QStringLiteral("lab_Text(1)"));
    setTwipsGeometry(lab_Text[1], 510, 0, 390, 240);
    // Keeps the counter above the tab widget, whose area it shares.
    frm_TitleCount->raise();

    // The cancel button lies outside the window; it only receives Esc.
    cmd_Exit = new QPushButton(client);
    cmd_Exit->setObjectName(QStringLiteral("cmd_Exit"));
    setTwipsGeometry(cmd_Exit, -660, -540, 75, 195);
    // Without this the Tab key could move the focus to a button nobody can see.
    cmd_Exit->setFocusPolicy(Qt::NoFocus);
    connect(cmd_Exit, &QPushButton::clicked, this, &form_Main::cmd_Exit_Click);

    // One icon list shared by the eight lists, so an icon index means the same picture in each of
    // them.
    imglst_List = mainwin::images::listIcons();
    for (ListView* l : {lst_All, lst_Tape, lst_DVD, lst_LD, lst_Rent, lst_Customers, lst_History, lst_Search})
        l->setImageList(imglst_List);

    // Connected last on purpose. Adding the first page to a tab widget already reports a page
    // change, which would run the handlers while controls they use were still missing.
    connect(tab_Main, &QTabWidget::currentChanged, this, [this] { tab_Main_Click(); });
    connect(tab_Rent, &QTabWidget::currentChanged, this, [this] { tab_Rent_Click(); });
    // 820 by 533 pixels, the size that remains when no size is stored.
    resize(px(12300), px(8000));
}

// The main menu comes first because the numbered Send-To items added further down go into both the
// list menu and the main menu's Title menu.
void form_Main::buildMenus()
{
    buildMainMenu();

    // The pop-up menu of the title lists. Its items run the same commands as the main menu, so a
    // command registered once serves both.
    mnu_List = new QMenu(QStringLiteral("PopList"), this);
    mnu_List->setObjectName(QStringLiteral("mnu_List"));
    mnu_ListEdit = menuItem(mnu_List, QStringLiteral("mnu_ListEdit"), QStringLiteral("Edit"));
    mnu_ListNew = menuItem(mnu_List, QStringLiteral("mnu_ListNew"), QStringLiteral("New"));
    separator(mnu_List);
    mnu_ListDelete = menuItem(mnu_List, QStringLiteral("mnu_ListDelete"), QStringLiteral("Delete"));
    separator(mnu_List);
    mnu_ListRent = menuItem(mnu_List, QStringLiteral("mnu_ListRent"), QStringLiteral("Rent"));
    mnu_ListReturn = menuItem(mnu_List, QStringLiteral("mnu_ListReturn"), QStringLiteral("Return"));
    separator(mnu_List);
    mnu_ListExport = menuItem(mnu_List, QStringLiteral("mnu_ListExport"), QStringLiteral("Export..."));
    mnu_ListImport = menuItem(mnu_List, QStringLiteral("mnu_ListImport"), QStringLiteral("Import..."));
    separator(mnu_List);
    mnu_ListConvert = mnu_List->addMenu(QStringLiteral("Convert To"));
    mnu_ListConvert->setObjectName(QStringLiteral("mnu_ListConvert"));
    mnu_ListConvertTape = menuItem(mnu_ListConvert, QStringLiteral("mnu_ListConvertTape"), QStringLiteral("Tape"));
    mnu_ListConvertDVD = menuItem(mnu_ListConvert, QStringLiteral("mnu_ListConvertDVD"), QStringLiteral("DVD"));
    mnu_ListConvertLD = menuItem(mnu_ListConvert, QStringLiteral("mnu_ListConvertLD"), QStringLiteral("LaserDisc"));
    separator(mnu_ListConvert);
    mnu_ListDuplicate = menuItem(mnu_ListConvert, QStringLiteral("mnu_ListDuplicate"), QStringLiteral("Duplicate"));
    separator(mnu_List);
    mnu_ListSendTos = mnu_List->addMenu(QStringLiteral("Send To"));
    mnu_ListSendTos->setObjectName(QStringLiteral("mnu_ListSendTos"));
    mnu_ListSendToHome = menuItem(mnu_ListSendTos, QStringLiteral("mnu_ListSendToHome"), QStringLiteral("Home"));
    mnu_Separator29 = separator(mnu_ListSendTos, QStringLiteral("mnu_Separator29"));
    // Shown in bold as the default, which for Rented Titles means Rent, as chosen in the handler
    // below.
    mnu_List->setDefaultAction(mnu_ListEdit);

    // The title commands behind these items belong to other parts of the
    // program: each item stays disabled until its command registers itself.
    // On Rented Titles the default item lends the selected titles anew.
    bindCommand(mnu_ListEdit, QStringLiteral("Edit"), false);
    // The page is read when the item is clicked, not when the menu is built, so one action serves
    // the pages.
    connect(mnu_ListEdit, &QAction::triggered, this, [this] {
        runCommand(currentPage() == PageRent ? QStringLiteral("Rent") : QStringLiteral("Edit"));
    });
    bindCommand(mnu_ListDelete, QStringLiteral("Delete"));
    bindCommand(mnu_ListRent, QStringLiteral("Rent"));
    bindCommand(mnu_ListReturn, QStringLiteral("Return"));
    bindCommand(mnu_ListExport, QStringLiteral("ExportTitles"));
    bindCommand(mnu_ListImport, QStringLiteral("ImportTitles"));
    bindCommand(mnu_ListConvertTape, QStringLiteral("ConvertTape"));
    bindCommand(mnu_ListConvertDVD, QStringLiteral("ConvertDVD"));
    bindCommand(mnu_ListConvertLD, QStringLiteral("ConvertLD"));
    bindCommand(mnu_ListDuplicate, QStringLiteral("Duplicate"));
    // The overload for menus: the whole submenu is grey until SendToHome is registered, while the
    // items in it keep states of their own.
    bindCommand(mnu_ListSendTos, QStringLiteral("SendToHome"));
    connect(mnu_ListSendToHome, &QAction::triggered, this, [this] { runCommand(QStringLiteral("SendToHome")); });
    // New on the list pop-up: a title of the medium of the page shown.
    mnu_ListNew->setEnabled(false);
    // The shown page gives the medium, so from Tapes it starts NewTape. On the mixed pages there
    // is no medium to take and the click does nothing.
    connect(mnu_ListNew, &QAction::triggered, this, [this] {
        const int page = currentPage();
        if (page == PageTape)
            runCommand(QStringLiteral("NewTape"));
        else if (page == PageDVD)
            runCommand(QStringLiteral("NewDVD"));
        else if (page == PageLD)
            runCommand(QStringLiteral("NewLD"));
    });

    // Item 1 of each Send-To array exists from the start, hidden and empty.
    mnu_ListSendTo.assign(2, nullptr);
    mnu_TitleSendTo.assign(2, nullptr);
    mnu_ListSendTo[1] = menuItem(mnu_ListSendTos, indexed("mnu_ListSendTo", 1), QString());
    mnu_TitleSendTo[1] = menuItem(mnu_TitleSendTos, indexed("mnu_TitleSendTo", 1), QString());
    mnu_ListSendTo[1]->setVisible(false);
    mnu_TitleSendTo[1]->setVisible(false);
    // Both menus start the same command. If no SendTo1 is registered, runCommand returns false and
    // the click has no effect.
    for (QAction* a : {mnu_ListSendTo[1], mnu_TitleSendTo[1]})
        connect(a, &QAction::triggered, this, [this] { runCommand(QStringLiteral("SendTo1")); });

    // Pick-list menus with their "(none)" item 0.
    const struct {
        QMenu** menu;
        std::vector<QAction*>* items;
        const char* name;
        const char* caption;
        const char* item;
    } picks[] = {{&mnu_Languages, &mnu_Language, "mnu_Languages", "PopLanguages", "mnu_Language"},
                 {&mnu_Extras, &mnu_Extra, "mnu_Extras", "PopExtras", "mnu_Extra"},
                 {&mnu_Genres, &mnu_Genre, "mnu_Genres", "PopGenres", "mnu_Genre"},
                 {&mnu_Countries, &mnu_Country, "mnu_Countries", "PopCountries", "mnu_Country"}};
    for (const auto& p : picks) {
        *p.menu = new QMenu(QLatin1String(p.caption), this);
        (*p.menu)->setObjectName(QLatin1String(p.name));
        // Leaves exactly one item, number 0, with an empty caption. CreateMenuItems continues from
        // there.
        p.items->assign(1, menuItem(*p.menu, indexed(p.item, 0), QString()));
    }
}

// Brings the item arrays to their full length once, during the load. The refresh functions for the
// pop-up and Send-To menus run after it and can count on the items being there.
void form_Main::CreateMenuItems()
{
    // A second call leaves the menus as they are, so the items are not added or connected twice.
    if (menuItemsCreated_)
        return;
    menuItemsCreated_ = true;
    const struct {
        QMenu* menu;
        std::vector<QAction*>* items;
        const char* item;
    } picks[] = {{mnu_Languages, &mnu_Language, "mnu_Language"},
                 {mnu_Extras, &mnu_Extra, "mnu_Extra"},
                 {mnu_Genres, &mnu_Genre, "mnu_Genre"},
                 {mnu_Countries, &mnu_Country, "mnu_Country"}};
    // Starts at the present size, which is 1 after buildMenus, and so adds items 1 to 30, making
    // 31 with item 0.
    for (const auto& p : picks)
        for (int i = int(p.items->size()); i <= 30; ++i)
            p.items->push_back(menuItem(p.menu, indexed(p.item, i), QString()));
    // Starts at 2, as element 0 is empty and item 1 exists, and goes up to 20. The size of the
    // list menu's array counts for both, so the two arrays must grow together.
    for (int i = int(mnu_ListSendTo.size()); i <= 20; ++i) {
        mnu_ListSendTo.push_back(menuItem(mnu_ListSendTos, indexed("mnu_ListSendTo", i), QString()));
        mnu_TitleSendTo.push_back(menuItem(mnu_TitleSendTos, indexed("mnu_TitleSendTo", i), QString()));
        // New items are hidden until they are given a target.
        mnu_ListSendTo.back()->setVisible(false);
        mnu_TitleSendTo.back()->setVisible(false);
        // The finished name is copied into the connection. Capturing the loop variable by
        // reference would leave the handler with a variable that no longer exists when the item is
        // clicked.
        const QString command = QStringLiteral("SendTo%1").arg(i);
        for (QAction* a : {mnu_ListSendTo.back(), mnu_TitleSendTo.back()})
            connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
    }
}

// Makes the title lists answer the mouse: the press records which button was used, and the item
// click that follows opens the pop-up for the list's kind.
void form_Main::connectLists()
{
    // The search list counts as "All" because it can hold titles of different media. The customer
    // and history lists show no titles of this sort and are left out.
    const std::pair<ListView*, const char*> lists[] = {{lst_All, "All"}, {lst_Tape, "Tape"}, {lst_DVD, "DVD"},
                                                       {lst_LD, "LD"},   {lst_Rent, "Rent"}, {lst_Search, "All"}};
    for (const auto& [list, kind] : lists) {
        const QString k = QLatin1String(kind);
        connect(list, &ListView::mouseDown, this,
                [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint&) {
                    // Written on every press, so a left click after a right one clears the mark
                    // again.
                    m_.PopupPending = button == Qt::RightButton;
                });
        connect(list, &ListView::itemClick, this, [this, k](qsizetype, Qt::MouseButton) {
            sc::ShowPopup(m_, *this, k);
            // An open picture window follows the clicked title.
            if (picture_ && picture_->isVisible()) {
                // The command is a toggle that goes by this mark. Clearing it first makes the run
                // show the clicked title; with the mark still set it would count as a request to
                // close the window.
                mnu_FeaturesShowPicture->setChecked(false);
                runCommand(QStringLiteral("ShowPicture"));
            }
        });
    }
}

// ------------------------------------------------------------------- pages

ListView* form_Main::pageList(int page) const
{
    // Maps a page to its title list. Rented Titles gives lst_Rent whatever inner page is in front;
    // shownList is the one that looks deeper. Shopping and the index -1 of an empty tab widget
    // give null, which callers have to test.
    switch (page) {
    case PageAll: return lst_All;
    case PageTape: return lst_Tape;
    case PageDVD: return lst_DVD;
    case PageLD: return lst_LD;
    case PageRent: return lst_Rent;
    case PageSearch: return lst_Search;
    default: return nullptr;
    }
}

// The list the person really sees, including the customer and history lists inside Rented Titles.
ListView* form_Main::shownList() const
{
    if (currentPage() != PageRent)
        return pageList(currentPage());
    // Titles and an unexpected index both give lst_Rent.
    switch (tab_Rent->currentIndex()) {
    case RentCustomers: return lst_Customers;
    case RentHistory: return lst_History;
    default: return lst_Rent;
    }
}

// Hidden pages keep their numbers, so the result can be compared with the Page constants directly.
int form_Main::currentPage() const { return tab_Main->currentIndex(); }

void form_Main::setCounter(long long n) { lab_Count->setText(QString::number(n)); }

// Puts the progress bar over the search box at the box's present place. Called again, it restarts
// the bar with the new range.
void form_Main::showProgress(int minimum, int maximum, int value)
{
    const QRect box = twipsGeometry(txt_Search);
    // The range goes first, since a progress bar ignores a value outside its current range.
    prg_Main->setRange(minimum, maximum);
    prg_Main->setValue(value);
    // Two pixels in from the left of the box. With the starting values, 6360 and 5310 twips, this
    // gives 6390 and 5260, the place used in buildControls.
    setTwipsGeometry(prg_Main, box.x() + 30, box.y(), box.width() - 50, box.height());
    // Lifts the bar over the search box, which stays visible beneath it.
    prg_Main->raise();
    prg_Main->show();
}

// Leaves the Titles page usable and locks what needs the customers. The state is kept in
// lendingDisabled_ for other code to ask.
void form_Main::setLendingDisabled(bool off)
{
    lendingDisabled_ = off;
    tab_Rent->setTabEnabled(RentCustomers, !off);
    tab_Rent->setTabEnabled(RentHistory, !off);
    // Disables the bar and not its actions: updateCommandStates sets the actions again and again,
    // and a disabled parent keeps the buttons grey whatever it sets.
    tlb_Customers->setEnabled(!off);
}

// A second registration under the same name replaces the first. To extend a command, fetch the old
// function with command() before calling this and call it from the new one.
void form_Main::setCommand(const QString& name, std::function<void()> run)
{
    commands_.insert(name, std::move(run));
    // Items that were grey for want of this command become usable at once, without waiting for the
    // menu to be opened.
    updateCommandStates();
}

// Gives a copy, or an empty function when the name is unknown, so test the result before calling
// it.
std::function<void()> form_Main::command(const QString& name) const { return commands_.value(name); }

// A name registered with an empty function counts as missing, which lets setCommand switch a
// command off.
bool form_Main::hasCommand(const QString& name) const
{
    const auto it = commands_.constFind(name);
    return it != commands_.cend() && bool(*it);
}

// The common end of menus, buttons and keys. True means that the function was called, not that it
// achieved anything. It is called where it lies in commands_, so registering commands belongs
// before or after a run, not inside one.
bool form_Main::runCommand(const QString& name)
{
    const auto it = commands_.constFind(name);
    if (it == commands_.cend() || !*it)
        return false;
    (*it)();
    return true;
}

// Brings counter, current title, focus and customer toolbar in line with the page in front.
// Form_Load also calls it directly when the start page does not change.
void form_Main::tab_Main_Click()
{
    // Goes on after any error: a page without a selected row changes only
    // what it can.
    ErrorTrap::run(
        kFile, "tab_Main_Click",
        [this] {
            const int page = currentPage();
            // Shopping has no list: the counter, the current title and the focus stay as they
            // were, and just the toolbar line at the end applies.
            if (ListView* list = pageList(page)) {
                setCounter(list->count());
                if (list->count() > 0) {
                    // The current row counts if it is selected, else the first selected one. With
                    // rows 2 and 4 selected, current row 4 gives 4; with 2 and 7 selected, current
                    // row 4 gives 2. Without a selection r is -1.
                    const QList<qsizetype> sel = list->selectedRows();
                    const qsizetype r = sel.isEmpty() ? -1 : (sel.contains(list->currentRow()) ? list->currentRow()
                                                                                               : sel.first());
                    QString medium;
                    long long id = 0;
                    // Medium and number are written together and only when the key could be split,
                    // so the two cannot describe different titles. Otherwise the title chosen on
                    // the previous page stays current.
                    if (r >= 0 && sc::SplitKey(list->key(r), &medium, &id)) {
                        m_.CurrentMedium = medium;
                        m_.CurrentID = id;
                    }
                }
                list->setFocus();
            }
            // Outside the list test, so that leaving Rented Titles hides the bar on Shopping too.
            tlb_Customers->setVisible(page == PageRent);
        },
        true);
}

// The inner counterpart of tab_Main_Click. The History page takes its customer from the selection
// left in the customer list.
void form_Main::tab_Rent_Click()
{
    ErrorTrap::run(kFile, "tab_Rent_Click", [this] {
        switch (tab_Rent->currentIndex()) {
        case RentTitles:
            setCounter(lst_Rent->count());
            lst_Rent->setFocus();
            break;
        case RentCustomers:
            setCounter(lst_Customers->count());
            if (lst_Customers->count() > 0) {
                const QList<qsizetype> sel = lst_Customers->selectedRows();
                // The key is one leading character and the number, so the character is cut off: a
                // key ending in 12 after its first character gives 12. With several customers
                // selected the last one counts, as on the History page.
                if (!sel.isEmpty())
                    m_.CurrentCustomerID = lst_Customers->key(sel.last()).mid(1).toLongLong();
            }
            lst_Customers->setFocus();
            break;
        case RentHistory: {
            BusyCursor busy;
            lst_History->setFocus();
            // Read from the customer list, not the history list. With nobody selected the history
            // keeps what it showed before.
            const QList<qsizetype> sel = lst_Customers->selectedRows();
            if (lst_Customers->count() > 0 && !sel.isEmpty()) {
                const QString name = lst_Customers->text(sel.last(), 0);
                sc::ShowHistory(m_, *this, name);
                // Matches the full name with its case, so a longer name that begins alike is not
                // picked. If the name is missing, the box keeps its entry.
                const int i = cmb_Customers->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
                if (i >= 0)
                    cmb_Customers->setCurrentIndex(i);
            }
            // After ShowHistory, because the number of rows is known only then.
            setCounter(lst_History->count());
            break;
        }
        default: break;
        }
    });
}

// -------------------------------------------------------------------- load

int form_Main::hiddenFormats() const
{
    // Counts the settings that hold exactly "0", each comparison adding 0 or 1, so the result runs
    // from 0 to 3. A setting that was never saved counts as shown, the same test Form_Load uses
    // for the pages.
    int n = 0;
    for (const char* key : {"TabTapes", "TabDVDs", "TabLDs"})
        n += sc::settingText(m_, QLatin1String(key)) == QLatin1String("0");
    return n;
}

// Runs the start-up steps in a fixed order: settings, collection path, window place, pages,
// records, collection, lists, menus, customers, start page. The part after the trapped block is
// reached even if the load ends early, so the window is laid out and marked as loaded in that case
// too.
void form_Main::Form_Load()
{
    ErrorTrap::run(kFile, "Form_Load", [this] {
        BusyCursor busy;
        auto& m = m_;
        // 1. Status switches.
        sc::LoadStatusSwitches(m);

        // 2, 3. The collection: the command line, else the Send-To entry "Home".
        sc::LoadSendTos(m);
        // The arguments are joined with blanks, so a path with spaces that was passed without
        // quotes arrives in one piece. A caller that sets commandLine replaces the real arguments,
        // and an empty text there means no file.
        QString command = options_.commandLine
                              ? *options_.commandLine
                              : QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
        command = command.trimmed();
        if (!command.isEmpty()) {
            const QString longName = sc::GetLongFilename(command);
            // If no long name comes back, the text is used as typed, so the opening step can deal
            // with it.
            m.CurrentDatabasePath = longName.isEmpty() ? command : longName;
        } else {
            // The first entry captioned "Home" wins. Without one, the current path keeps the value
            // it had.
            for (int i = 1; i <= sc::SendToList::Count; ++i) {
                if (m.SendTos.caption(i) == QLatin1String("Home")) {
                    m.CurrentDatabasePath = m.SendTos.database(i);
                    break;
                }
            }
        }

        // 4. Window state and place.
        const long long state = m.Settings.getInt(QStringLiteral("WindowState"), 0);
        const double h = m.Settings.getDouble(QStringLiteral("Height"), 0);
        const double w = m.Settings.getDouble(QStringLiteral("Width"), 0);
        const double top = m.Settings.getDouble(QStringLiteral("Top"), 0);
        const double left = m.Settings.getDouble(QStringLiteral("Left"), 0);
        // Both must be positive, else the size from buildControls stays; half a stored size is not
        // applied.
        if (w > 0 && h > 0)
            resize(px(w), px(h));
        // Done without a test, so a missing place puts the window at the top left corner of the
        // screen.
        move(px(left), px(top));
        // A place kept on a larger screen or scale opens on this one.
        platform::fitOnScreen(this);
        // After size and place, so that a maximized or minimized window goes back to the stored
        // ones. Form_Unload writes 0 or 2; the value 1 is understood as well.
        if (state == 2)
            setWindowState(Qt::WindowMaximized);
        else if (state == 1)
            setWindowState(Qt::WindowMinimized);

        // 5, 6. Display formats and the Shopping page.
        const struct {
            // A display format with its page and its toolbar button, so both disappear together.
            const char* key;
            int page;
            const char* button;
        } formats[] = {{"TabTapes", PageTape, "NewTape"}, {"TabDVDs", PageDVD, "NewDVD"}, {"TabLDs", PageLD, "NewLD"}};
        for (const auto& fmt : formats) {
            // The same test as in hiddenFormats, so the search box is moved by as many buttons as
            // are hidden here.
            if (sc::settingText(m, QLatin1String(fmt.key)) != QLatin1String("0"))
                continue;
            tab_Main->setTabVisible(fmt.page, false);
            if (auto* a = tlb_Main->findChild<QAction*>(QLatin1String(fmt.button)))
                a->setVisible(false);
        }
        // The page exists from the start but remains out of sight until shopping is asked for.
        tab_Main->setTabVisible(PageShopping, false);

        // 7, 8. Preference records and the collection.
        sc::LoadColumns(m);
        sc::LoadValues(m);
        sc::LoadStandards(m);
        // The records are loaded before this. On Quit the rest of the load is skipped: the lists
        // stay empty, and quitAtLoad_ later makes showEvent close the window and closeEvent leave
        // the settings untouched.
        if (sc::OpenDatabase(m, QString()) == sc::OpenResult::Quit) {
            quitAtLoad_ = true;
            return;
        }

        // 9, 10. Headers, then rows.
        sc::RefreshColumnsAll(m, *this);
        sc::RefreshColumnsTape(m, *this);
        sc::RefreshColumnsLD(m, *this);
        sc::RefreshColumnsDVD(m, *this);
        sc::RefreshColumnsCustomer(m, *this);
        sc::RefreshTitleLists(m, *this);

        // 11, 12. Menus.
        CreateMenuItems();
        sc::RefreshPopup(m, *this);
        sc::RefreshSendTosMenu(m, *this);

        // 13. Looks of the eight lists.
        const bool fullRow = sc::settingBool(m, QStringLiteral("FullRowSelection"));
        const bool grid = sc::settingBool(m, QStringLiteral("GridLines"));
        for (ListView* l : {lst_All, lst_Tape, lst_LD, lst_DVD, lst_Rent, lst_Customers, lst_History, lst_Search}) {
            // Our lists are made with full-row selection on: "off" must be
            // set here too, or it lasts only until the next start.
            l->setFullRowSelect(fullRow);
            if (grid)
                l->setGridLines(true);
        }

        // 14, 15.
        setCounter(lst_All->count());
        sc::FileHistory(m, QString());

        // 16, 17. Customers.
        if (sc::OpenCustomersDatabase(m, this))
            sc::RefreshCustomer(m, *this);

        // 18. First rows.
        for (ListView* l : {lst_All, lst_Tape, lst_LD, lst_DVD, lst_Rent, lst_Customers, lst_History})
            if (l->count() > 0)
                l->setRowSelected(0, true);

        // 19. Start page; the page change runs also when the page stays.
        const QString start = sc::settingText(m, QStringLiteral("StartupTab"));
        // A page of -1 stands for an unknown or empty name and leaves the page as it is.
        int page = -1;
        if (start == QLatin1String("All Formats"))
            page = PageAll;
        else if (start == QLatin1String("Tapes"))
            page = PageTape;
        else if (start == QLatin1String("DVDs"))
            page = PageDVD;
        else if (start == QLatin1String("LaserDiscs"))
            page = PageLD;
        // Setting the index reports a change only if it differs, and then runs tab_Main_Click by
        // itself. In the other cases, such as a start page that is hidden by its format setting,
        // the handler has to be called directly.
        if (page >= 0 && tab_Main->isTabVisible(page) && page != currentPage())
            tab_Main->setCurrentIndex(page);
        else
            tab_Main_Click();

        // 20-22. Windows that were open at the last end.
        if (sc::settingText(m, QStringLiteral("StartUpShowReport")).isEmpty()) {
            // An empty text means the setting has not been saved yet, so the three are given a
            // defined "0" before they are read.
            for (const char* key : {"StartUpShowReport", "StartUpShowShowPicture", "OneClickReportRefresh"})
                sc::saveSetting(m, QLatin1String(key), QStringLiteral("0"));
        }
        // They open over the main window, so they wait until it is shown.
        startUpPicture_ = sc::settingText(m, QStringLiteral("StartUpShowShowPicture")) == QLatin1String("1");
        startUpReport_ = sc::settingText(m, QStringLiteral("StartUpShowReport")) == QLatin1String("1");
        // If the window is visible already, no show event is to be expected and the windows are
        // opened at once.
        if (isVisible())
            openStartUpWindows();
    });
    // From here on page resizes are followed, closing saves the settings, and quit() closes the
    // window instead of merely setting a flag.
    loaded_ = true;
    // The number of hidden formats is known now, so the search box gets its final place.
    Form_Resize();
    // Outside a running event loop (tests, benchmarks) this does nothing.
    if (quitAtLoad_ && options_.endProgramOnClose)
        QCoreApplication::quit();
}

// ------------------------------------------------------------------ layout

void form_Main::placeSearchBox(int n, int W)
{
    // One entry for each number of hidden formats; a hidden button frees about 350 twips.
    static constexpr int kLeft[] = {6360, 6010, 5660};
    // Subtracted from the window width, these keep the right edge of the box in place. For W =
    // 12300, no hidden button gives 6360 + 5610 = 11970, one gives 6010 + 5960 = 11970 and two
    // give 5660 + 6300 = 11960.
    static constexpr int kMargin[] = {6690, 6340, 6000};
    // For three hidden formats the tables have no entry, so the box keeps its place and width.
    if (n < 0 || n > 2)
        return;
    const QRect box = twipsGeometry(txt_Search);
    setTwipsGeometry(txt_Search, kLeft[n], box.y(), W - kMargin[n], box.height());
}

// Lays out the whole window from its present size. It is called for the window's own resize, for a
// page resized later and once after the load.
void form_Main::Form_Resize()
{
    // A resize can arrive before the controls exist, and a minimized window has no size worth
    // laying out.
    if (isMinimized() || !tab_Main || inResize_)
        return;
    // Laying out resizes the pages, which lay out again: once is enough.
    inResize_ = true;
    // Resets the mark on every way out, including the early returns below; a mark left set would
    // stop the layout for good.
    const auto done = qScopeGuard([this] { inResize_ = false; });
    ErrorTrap::run(kFile, "Form_Resize", [this] {
        // The window's own area; the window manager's frame is not ours.
        const int W = width() * kTwipsPerPixel;
        const int H = height() * kTwipsPerPixel;
        // Below 8460 twips, 564 pixels, the window is widened and this pass places nothing. The
        // height follows the same rule with 253 pixels.
        if (W < kMinWidth) {
            resize(px(kMinWidth), height());
            return;
        }
        if (H < kMinHeight) {
            resize(width(), px(kMinHeight));
            return;
        }
        // The three helpers change one measure and read the others back from the widget, so tops
        // and lefts given in buildControls remain in force.
        auto setW = [](QWidget* w, int width) {
            const QRect g = twipsGeometry(w);
            setTwipsGeometry(w, g.x(), g.y(), width, g.height());
        };
        auto setH = [](QWidget* w, int height) {
            const QRect g = twipsGeometry(w);
            setTwipsGeometry(w, g.x(), g.y(), g.width(), height);
        };
        auto setTop = [](QWidget* w, int top) {
            const QRect g = twipsGeometry(w);
            setTwipsGeometry(w, g.x(), top, g.width(), g.height());
        };
        // Each width comes from the one around it. A window of 12300 gives 12090 for the outer
        // tabs, 11910 for the inner ones, 11920 for the format lists and 11750 for the lists in
        // Rented Titles. With its left at 90, the tab widget ends 120 twips before the window's
        // edge.
        const int tabW = W - 210;
        const int rentW = tabW - 180;
        const int allW = W - 380;
        const int rentListW = rentW - 160;
        setW(tab_Main, tabW);
        setW(tab_Rent, rentW);
        for (ListView* l : {lst_All, lst_Tape, lst_LD, lst_DVD, lst_Search})
            setW(l, allW);
        for (ListView* l : {lst_Rent, lst_Customers, lst_History})
            setW(l, rentListW);
        setW(brw_Shopping, allW - 20);
        // The heights follow the same pattern. For H = 7995, which is 533 pixels, the outer tabs
        // get 7535, the inner tabs 6625, the format lists 6665 and the lists in Rented Titles
        // 6165.
        const int tabH = H - 460;
        const int rentH = tabH - 910;
        const int allH = H - 1330;
        const int rentListH = rentH - 460;
        setH(tab_Main, tabH);
        setH(tab_Rent, rentH);
        for (ListView* l : {lst_All, lst_Tape, lst_LD, lst_DVD})
            setH(l, allH);
        setH(lst_Rent, rentListH);
        setH(lst_Customers, rentListH);
        // Less by the 390 twips this list starts lower, so its foot lines up with that of its two
        // neighbours.
        setH(lst_History, rentListH - 390);
        // 350 twips less than the format lists. From a top of 60 the list ends at H - 1620, well
        // above the toolbar that is set to H - 1160 below.
        setH(lst_Search, H - 1680);
        setH(brw_Shopping, H - 1710);
        const QRect cust = twipsGeometry(tlb_Customers);
        // Moves with the right edge of the inner tabs and keeps its own width: 11910 - 1020 + 90 =
        // 10980 for a window of 12300.
        setTwipsGeometry(tlb_Customers, rentW - cust.width() + 90, cust.y(), cust.width(), cust.height());
        setTop(tlb_Search, H - 1160);
        // The check box is lower than the toolbar, so 45 twips bring it roughly to the toolbar's
        // middle.
        setTop(chk_Search, H - 1160 + 45);
        setTop(tlb_Shopping, H - 1160);
        setW(frm_Toolbar, W - 260);
        setW(img_Line, W - 260 + 40);
        // Counted anew on each pass, so a changed format setting takes effect with the next
        // layout.
        placeSearchBox(hiddenFormats(), W);
        // The counter sits right-aligned at the foot of the page strip; its
        // labels take the width their font needs, which here is more than
        // the classic 900 twips.
        const int textW = std::max(390, lab_Text[1]->sizeHint().width() * 15);
        // Room for a seven-digit count: a large collection's count is never cut.
        const int countW = std::max(480, (lab_Count->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 4) * 15);
        // Example: a word of 40 pixels needs 600 twips, and seven digits of 56 pixels plus 4 spare
        // need 900. The frame becomes 900 + 30 + 600 = 1530, the number gets the 900 left after
        // word and gap, and the word starts at 930.
        const int frameW = std::max(900, countW + 30 + textW);
        setTwipsGeometry(lab_Count, 0, 0, frameW - textW - 30, 240);
        setTwipsGeometry(lab_Text[1], frameW - textW, 0, textW, 240);
        // Read after the tab widget has its new size. The frame ends 120 twips before its right
        // edge and, being 240 high and 270 up, 30 above its foot.
        const QRect tab = twipsGeometry(tab_Main);
        setTwipsGeometry(frm_TitleCount, tab.x() + tab.width() - frameW - 120, tab.y() + tab.height() - 270,
                         frameW, 240);
        // Has to be the last step, as it corrects the places given above by the real page heights.
        keepInsidePages();
    });
}

// Works in pixels, unlike the rest of the layout, because it compares with what Qt has really laid
// out.
void form_Main::keepInsidePages()
{
    // The page strips here are taller than the ones the twips were measured
    // on: what would reach past the foot of its page moves up (toolbars)
    // or ends above what lies below it (lists).
    auto fit = [](QWidget* w, int bottom) {
        // The bottom is a y position in the widget's parent. Widgets that end above it are left
        // alone.
        QRect g = w->geometry();
        // A page not laid out yet says nothing.
        if (bottom < g.height())
            return;
        if (g.bottom() > bottom) {
            // Anything over 40 pixels is taken for a list and loses height while its top stays. A
            // toolbar of 22 pixels keeps its height and moves up instead, since cutting it would
            // clip its buttons.
            if (g.height() > 40)
                g.setBottom(bottom);
            else
                g.moveBottom(bottom);
            w->setGeometry(g);
        }
    };
    const int gap = 3;
    // The bars first, because the list and the browser above them are fitted to the places they
    // end up in.
    for (QWidget* bar : {static_cast<QWidget*>(tlb_Search), static_cast<QWidget*>(tlb_Shopping)})
        fit(bar, bar->parentWidget()->height() - gap);
    // When the toolbar has moved up, the check box is centred on it again. Both lie on the same
    // page, so their coordinates can be compared.
    if (chk_Search->geometry().bottom() > tlb_Search->geometry().bottom())
        chk_Search->move(chk_Search->x(), tlb_Search->geometry().center().y() - chk_Search->height() / 2);
    fit(lst_Search, tlb_Search->y() - gap);
    fit(brw_Shopping, tlb_Shopping->y() - gap);
    // tab_Rent stands before the three lists inside it, because the height of their pages follows
    // from its own.
    for (QWidget* w : {static_cast<QWidget*>(lst_All), static_cast<QWidget*>(lst_Tape), static_cast<QWidget*>(lst_DVD),
                       static_cast<QWidget*>(lst_LD), static_cast<QWidget*>(tab_Rent), static_cast<QWidget*>(lst_Rent),
                       static_cast<QWidget*>(lst_Customers), static_cast<QWidget*>(lst_History)})
        fit(w, w->parentWidget()->height() - gap);
}

// Called by eventFilter once the window is loaded. It returns false whatever happens, so the page
// still gets its event.
bool form_Main::pageResized(QObject* watched, QEvent* event)
{
    // A page laid out after the window's resize: its contents follow.
    if (event->type() != QEvent::Resize || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // A page's parent is the stack inside the tab widget, and that stack's parent is the tab
    // widget, hence two steps up. Resizes caused by Form_Resize itself are ignored through
    // inResize_, which prevents an endless exchange.
    if (!inResize_ && w->parentWidget()
        && (w->parentWidget()->parentWidget() == tab_Main || w->parentWidget()->parentWidget() == tab_Rent))
        Form_Resize();
    return false;
}

void form_Main::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void form_Main::openStartUpWindows()
{
    // Reads and clears each flag in one step. The method can be reached from the load and from a
    // show event, and the second call must not toggle the windows shut.
    const bool picture = std::exchange(startUpPicture_, false);
    const bool report = std::exchange(startUpReport_, false);
    // Either may have been opened meanwhile; the toggles would close it.
    if (picture && !mnu_FeaturesShowPicture->isChecked())
        runCommand(QStringLiteral("ShowPicture"));
    if (report && !mnu_FeaturesReport->isChecked())
        runCommand(QStringLiteral("Report"));
}

void form_Main::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Waits for the event loop, so the main window is on the screen before others open above it.
    // When the program is about to end they are not opened.
    if ((startUpPicture_ || startUpReport_) && !quitAtLoad_)
        QTimer::singleShot(0, this, [this] {
            // Asked again because the window may have been hidden between the show event and the
            // timer. With this window as its context, the timer does not fire after the window is
            // deleted.
            if (isVisible())
                openStartUpWindows();
        });
    // The person chose to end the program while the collection was opened.
    if (quitAtLoad_)
        QTimer::singleShot(0, this, &QWidget::close);
}

// -------------------------------------------------------------------- keys

bool form_Main::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the application, so events of other windows and of plain objects pass here as
    // well; the tests below pick out what belongs to this window.
    const QEvent::Type t = event->type();
    // During the load the sizes are still changing, and Form_Load lays out once at its end.
    if (t == QEvent::Resize && loaded_)
        pageResized(watched, event);
    if (watched == pic_Menu && (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease)
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The button still receives both events, so its click follows as usual. The filter runs
        // first: the released picture is back before the click opens the menu.
        if (t == QEvent::MouseButtonPress)
            pic_Menu_MouseDown();
        else
            pic_Menu_MouseUp();
    }
    if ((t == QEvent::KeyRelease || t == QEvent::KeyPress) && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // Noted ahead of the focus test, for whichever widget gets the press, so keyOnce_ also
        // knows of keys pressed in other windows. Repeats of a held key are left out.
        if (t == QEvent::KeyPress && !key->isAutoRepeat())
            keyOnce_.pressed(key);
        // Each key once: at the widget that has it, inside this window.
        QWidget* focus = QApplication::focusWidget();
        // Qt passes an unused key on to the parents, and each of them comes through here.
        // Accepting only the widget with the focus, or the window itself when nothing has it,
        // leaves one of these events.
        if (w->window() == this && (w == focus || (!focus && w == this)) && !key->isAutoRepeat()) {
            // Esc acts on the press, unlike the keys of kCommands. It is consumed even if the
            // setting keeps the window open.
            if (t == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
                cmd_Exit->click();
                return true;
            }
            // A served key goes no further: passed on to the parents after a
            // modal dialog it opened has closed, it would meet this window
            // again while the focus is not yet back, and run twice.
            if (t == QEvent::KeyRelease && keyOnce_.fresh(event)) {
                // The modifiers come from keyOnce_ and not from the release event: Ctrl can be up
                // already when the letter is let go, and Form_KeyUp would then miss the command.
                const bool served = Form_KeyUp(key->key(), keyOnce_.modifiers(key));
                // Marked as dealt with whether or not a command was found, so the same release is
                // not examined again at a parent.
                keyOnce_.served(event);
                if (served)
                    return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Looks the key up in kCommands and starts the first fitting row. The result says that the key
// belongs to the window, not that its command is registered or succeeded.
bool form_Main::Form_KeyUp(int key, Qt::KeyboardModifiers shift)
{
    bool handled = false;
    ErrorTrap::run(kFile, "Form_KeyUp", [&] {
        // Ctrl alone: with Shift or Alt a letter does nothing.
        const bool ctrlAlone = (shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
        for (const CommandBinding& b : kCommands) {
            // A row with ctrl needs Ctrl alone; other rows ignore the modifiers. Shift+F3
            // therefore starts QuickSearch, while Ctrl+Shift+F does nothing.
            if (b.key != key || (b.ctrl && !ctrlAlone))
                continue;
            // Set before the command runs, so the key counts as used even if the command fails
            // inside the error trap.
            handled = true;
            runBoundCommand(QLatin1String(b.command));
            return;
        }
    });
    return handled;
}

// The shared way in for keys and toolbar buttons; the menu item of Replace is connected to the
// same page check directly.
void form_Main::runBoundCommand(const QString& command)
{
    // Replace is refused on some pages before its dialog is asked for.
    if (command == QLatin1String("Replace"))
        mnu_FeaturesReplace_Click();
    else
        runCommand(command);
}

// Selects the rows of the list in front, also on the inner pages of Rented Titles. An empty list
// and the Shopping page are left alone.
void form_Main::selectAll()
{
    ListView* list = shownList();
    if (!list || list->count() == 0)
        return;
    BusyCursor busy;
    // Selecting row after row may move the current row, so it is remembered and put back at the
    // end.
    const qsizetype current = list->currentRow();
    const bool multi = list->multiSelect();
    // A list that allows one row would drop the previous row with each new one. The mode is
    // switched on for the loop and then set back to what it was.
    list->setMultiSelect(true);
    list->setRowSelected(0, true);
    for (qsizetype i = 0; i < list->count(); ++i)
        list->setRowSelected(i, true);
    list->setMultiSelect(multi);
    // NoUpdate moves the current row without touching the selection just made; a normal change of
    // the current row could reduce it to one row.
    if (current >= 0)
        list->selectionModel()->setCurrentIndex(list->listModel()->index(int(current), 0),
                                                QItemSelectionModel::NoUpdate);
}

// Reached by Esc through the hidden button. Closing this way can be switched off with the setting
// "ESC".
void form_Main::cmd_Exit_Click()
{
    if (sc::settingBool(m_, QStringLiteral("ESC")))
        close();
}

void form_Main::mnu_MenuExit_Click() { close(); }

// ----------------------------------------------------------------- closing

void form_Main::closeEvent(QCloseEvent* event)
{
    // Told before anything else is torn down, so the picture window can treat its own closing as
    // part of the program's end.
    if (picture_)
        picture_->setProgramEnding(true);
    // Saves only after a completed load that was not broken off; otherwise default values would
    // overwrite the stored ones.
    if (loaded_ && !quitAtLoad_ && !unloaded_) {
        // Set before the saving starts, so a second close event on the way out does not save
        // again.
        unloaded_ = true;
        Form_Unload();
    }
    event->accept();
    // The program ends with its main window, whatever else is open.
    if (options_.endProgramOnClose)
        QCoreApplication::quit();
}

// Writes what Form_Load reads at the next start: recent file, window state, place, size and column
// widths. Place, size and widths have a setting each that can switch their saving off.
void form_Main::Form_Unload()
{
    ErrorTrap::run(kFile, "Form_Unload", [this] {
        auto& m = m_;
        sc::FileHistory(m, m.CurrentDatabasePath);
        // A minimized window has no useful place, so the stored state and place remain.
        if (!isMinimized()) {
            const bool maximized = isMaximized();
            sc::saveSetting(m, QStringLiteral("WindowState"), maximized ? QStringLiteral("2") : QStringLiteral("0"));
            // For a maximized window just the state is written. The stored size stays that of the
            // last normal window, which is what it returns to after the next start.
            if (!maximized) {
                if (sc::settingBool(m, QStringLiteral("SaveWindowPosition"))) {
                    // x() and y() include the window frame, as move() expects, while width() and
                    // height() leave it out, as resize() does. Reading and writing therefore
                    // match, and the window does not creep from start to start. A top of 100
                    // pixels is stored as 1500.
                    sc::saveSettingNumber(m, QStringLiteral("Top"), double(y() * kTwipsPerPixel));
                    sc::saveSettingNumber(m, QStringLiteral("Left"), double(x() * kTwipsPerPixel));
                }
                if (sc::settingBool(m, QStringLiteral("SaveWindowSize"))) {
                    sc::saveSettingNumber(m, QStringLiteral("Width"), double(width() * kTwipsPerPixel));
                    sc::saveSettingNumber(m, QStringLiteral("Height"), double(height() * kTwipsPerPixel));
                }
            }
        }
        if (sc::settingBool(m, QStringLiteral("SaveColumnWidth"))) {
            // The lists whose widths are kept in the column record. The widths of lst_Rent go
            // through rentColumnWidths instead.
            const std::pair<ListView*, sc::ColumnArray> lists[] = {
                {lst_All, sc::ColumnArray::All}, {lst_Tape, sc::ColumnArray::Tape}, {lst_LD, sc::ColumnArray::LD},
                {lst_DVD, sc::ColumnArray::DVD}, {lst_Customers, sc::ColumnArray::Customers}};
            // Record entries count from 1 and list columns from 0, so entry 1 takes the width of
            // column 0. The loop ends at the shorter of the two, for a list may have fewer headers
            // than the record has room for.
            for (const auto& [list, array] : lists)
                for (int i = 1; i <= list->headerCount() && i <= sc::ColumnsRecord::lastEntry(array); ++i)
                    m.Columns.setWidth(array, i, list->columnWidthTwips(i - 1));
            // Written once, after the widths of the five lists have been put into the record in
            // memory.
            sc::SaveColumns(m);
        }
    });
}

// ------------------------------------------------------------------- hooks

void form_Main::setCaption(const QString& caption) { setWindowTitle(caption); }

void form_Main::prepareProgress(long long maximum)
{
    // The bar takes an int, so a total of 3000000000 is cut to 2147483647 and a negative one
    // becomes 0. A maximum of 0 makes an empty range, which Qt draws as a busy bar without a
    // percentage.
    showProgress(0, int(std::clamp<long long>(maximum, 0, INT_MAX)), 1);
}

void form_Main::advanceProgress()
{
    // More steps than announced leave the bar full, so a caller's total may be an estimate.
    if (prg_Main->value() < prg_Main->maximum())
        prg_Main->setValue(prg_Main->value() + 1);
}

void form_Main::hideProgress()
{
    prg_Main->hide();
    prg_Main->setValue(1);
}

// Copies the list of recent files from the module to the drop-down of the Open button. The eight
// actions exist from the start and are only relabelled, shown or hidden.
void form_Main::recentFilesChanged()
{
    const auto& menu = m_.RecentFiles;
    for (int i = 0; i < 8; ++i) {
        // Items are named from 1 and entries counted from 0, so File1 shows files[0].
        auto* item = mnu_OpenButton->findChild<QAction*>(QStringLiteral("File%1").arg(i + 1));
        if (!item)
            continue;
        const auto& e = menu.files[size_t(i)];
        // A menu shows "&" only doubled; the command takes the path itself.
        item->setText(QString(e.caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setVisible(e.visible);
        item->setEnabled(e.enabled);
    }
    if (auto* home = mnu_OpenButton->findChild<QAction*>(QStringLiteral("Home")))
        home->setEnabled(menu.homeEnabled);
}

// Ends the program in one of two ways, depending on whether the load is over.
void form_Main::quit()
{
    if (!loaded_) {
        // During the load: the load stops and the program ends unsaved.
        quitAtLoad_ = true;
        return;
    }
    // Closes from the event loop and not at once, so the code that asked for the end can return
    // before the window goes.
    QTimer::singleShot(0, this, &QWidget::close);
}

void form_Main::addTitle(const QString& letter, long long id) { sc::AddTitle(m_, *this, letter, id); }

void form_Main::removeTitle(const QString& letter, long long id) { sc::RemoveTitle(m_, *this, letter, id); }

// Widths in twips of title, customer and rented date, in this order. setRentColumnWidths takes
// them back in the same order.
std::optional<std::array<double, 3>> form_Main::rentColumnWidths() const
{
    return std::array<double, 3>{double(lst_Rent->columnWidthTwips(0)), double(lst_Rent->columnWidthTwips(1)),
                                 double(lst_Rent->columnWidthTwips(2))};
}

void form_Main::setRentColumnWidths(const std::array<int, 3>& twips)
{
    for (int i = 0; i < 3; ++i)
        lst_Rent->setColumnWidthTwips(i, twips[size_t(i)]);
}

// ------------------------------------------------------ main menu, toolbar

namespace {

// The shortcut caption beside an item: a label only, the window's key
// handler serves the key.
QAction* commandItem(QMenu* menu, const char* name, const char* caption, const char* shortcut = nullptr)
{
    // Qt shows the part after the tab at the right edge of the item. No shortcut is set on the
    // action itself, since the key would then run the command here and again through Form_KeyUp.
    QString text = QLatin1String(caption);
    if (shortcut)
        text += QLatin1Char('\t') + QLatin1String(shortcut);
    return menuItem(menu, QLatin1String(name), text);
}

// The returned menu belongs to its parent. Its own entry in the parent, which is what gets enabled
// and disabled, is reached by menuAction().
QMenu* subMenu(QMenu* menu, const char* name, const char* caption)
{
    QMenu* sub = menu->addMenu(QLatin1String(caption));
    sub->setObjectName(QLatin1String(name));
    return sub;
}

} // namespace

// Fills tlb_Main and builds the drop-down menus of Open and Help. States are not set here;
// updateCommandStates does that once commands are registered.
void form_Main::buildToolbar()
{
    const struct {
        const char* key;   // nullptr: separator
        const char* caption;
        const char* tip;
    } buttons[] = {{"New", "New", "New Database"},
                   {"Open", "Open", "Open Database"},
                   {nullptr, nullptr, nullptr},
                   {"Delete", "Delete", "Delete Title"},
                   {"Edit", "Edit", "Edit Title"},
                   {nullptr, nullptr, nullptr},
                   {"NewTape", "Tape", "New Tape"},
                   {"NewDVD", "DVD", "New DVD"},
                   {"NewLD", "LD", "New LaserDisc"},
                   {nullptr, nullptr, nullptr},
                   {"Rent", "Rent", "Rent Title"},
                   {"Return", "Return", "Return Title"},
                   {nullptr, nullptr, nullptr},
                   {"Shopping", "Shop", "Buy Title Online"},
                   {"SepShopping", nullptr, nullptr},
                   {"Print", "Print", "Print List"},
                   {nullptr, nullptr, nullptr},
                   {"Settings", "Settings", "Scenecase Settings"},
                   {"Help", "Help", "Scenecase Help"},
                   {nullptr, nullptr, nullptr},
                   {"Search", "Search", "QuickSearch Title"}};
    // The buttons show the pictures of imglst_Toolbar, so all of them fit
    // in the strip's designed width.
    tlb_Main->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tlb_Main->setMovable(false);
    tlb_Main->setFloatable(false);
    for (const auto& b : buttons) {
        // A missing caption marks a separator. One with a key, such as SepShopping, gets an object
        // name and can be found later.
        if (!b.caption) {
            QAction* sep = tlb_Main->addSeparator();
            if (b.key)
                sep->setObjectName(QLatin1String(b.key));
            continue;
        }
        const QString key = QLatin1String(b.key);
        QAction* a = toolButton(tlb_Main, key, QLatin1String(b.caption), QLatin1String(b.tip));
        a->setIcon(mainwin::images::toolbarIcon(key));
        // The icons are kept under the button keys too, so other code can take them without going
        // through the toolbar.
        imglst_Toolbar.insert(key, a->icon());
        // The key is captured by value, because the loop's own variable is gone when the button is
        // clicked.
        connect(a, &QAction::triggered, this, [this, key] { tlb_Main_ButtonClick(key); });
    }

    // The Open button's recent files and Home.
    mnu_OpenButton = new QMenu(this);
    mnu_OpenButton->setObjectName(QStringLiteral("mnu_OpenButton"));
    // Until the module reports files, one greyed "(none)" is visible and the other seven are
    // hidden. recentFilesChanged takes over from there.
    for (int i = 1; i <= 8; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        QAction* a = mnu_OpenButton->addAction(i == 1 ? QStringLiteral("(none)") : QString());
        a->setObjectName(key);
        a->setVisible(i == 1);
        a->setEnabled(false);
        // The caption is fetched from the module at the click and not from the action, whose text
        // has its "&" doubled for display and would be a wrong path.
        connect(a, &QAction::triggered, this, [this, i, key] {
            tlb_Main_ButtonMenuClick(key, m_.RecentFiles.files[size_t(i - 1)].caption);
        });
    }
    mnu_OpenButton->addSeparator();
    QAction* home = mnu_OpenButton->addAction(QStringLiteral("Home Database"));
    home->setObjectName(QStringLiteral("Home"));
    connect(home, &QAction::triggered, this, [this] { tlb_Main_ButtonMenuClick(QStringLiteral("Home"), QString()); });

    mnu_HelpButton = new QMenu(this);
    mnu_HelpButton->setObjectName(QStringLiteral("mnu_HelpButton"));
    // A null key stands for a separator. The keys are those of kButtonMenuCommands, which turns
    // "Contents" into HelpContents.
    const std::pair<const char*, const char*> help[] = {
        {"Contents", "Contents..."}, {nullptr, nullptr}, {"About", "About..."}, {nullptr, nullptr},
        {"Email", "Email Us"},       {"Website", "Visit our Website"}};
    for (const auto& [key, caption] : help) {
        if (!key) {
            mnu_HelpButton->addSeparator();
            continue;
        }
        QAction* a = mnu_HelpButton->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(key));
        const QString k = QLatin1String(key);
        connect(a, &QAction::triggered, this, [this, k] { tlb_Main_ButtonMenuClick(k, QString()); });
    }
    // About depends on a file on the disk, which can appear or vanish while the program runs, so
    // the states are taken afresh each time the menu opens.
    connect(mnu_HelpButton, &QMenu::aboutToShow, this, &form_Main::updateCommandStates);

    // The button keeps its own click, and a small arrow beside it opens the menu. These two are
    // left out of the fixed width below because the arrow needs additional room.
    for (const auto& [key, menu] : {std::pair{"Open", mnu_OpenButton}, std::pair{"Help", mnu_HelpButton}}) {
        QAction* a = tlb_Main->findChild<QAction*>(QLatin1String(key));
        a->setMenu(menu);
        if (auto* button = qobject_cast<QToolButton*>(tlb_Main->widgetForAction(a)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // Buttons of the designed 330 twips, so the 21 buttons fit between the
    // menu button and the quick-search box.
    for (QAction* a : tlb_Main->actions())
        if (auto* button = qobject_cast<QToolButton*>(tlb_Main->widgetForAction(a)); button && !a->menu())
            button->setFixedWidth(px(330));
}

// Builds the pop-up behind the menu button. Item names have to match the menuItem column of
// kCommands, by which the loop near the end connects them; the shortcut texts have to be kept in
// step with its keys by hand.
void form_Main::buildMainMenu()
{
    mnu_PopMenu = new QMenu(QStringLiteral("PopMenu"), this);
    mnu_PopMenu->setObjectName(QStringLiteral("mnu_PopMenu"));

    mnu_MenuDatabase = subMenu(mnu_PopMenu, "mnu_MenuDatabase", "Database");
    mnu_DatabaseNew = commandItem(mnu_MenuDatabase, "mnu_DatabaseNew", "New...", "Ctrl+N");
    mnu_DatabaseOpen = commandItem(mnu_MenuDatabase, "mnu_DatabaseOpen", "Open...", "Ctrl+O");
    separator(mnu_MenuDatabase);
    mnu_DatabaseSaveAs = commandItem(mnu_MenuDatabase, "mnu_DatabaseSaveAs", "Save As...", "Ctrl+S");
    separator(mnu_MenuDatabase);
    mnu_DatabasePrint = commandItem(mnu_MenuDatabase, "mnu_DatabasePrint", "Print...", "Ctrl+P");
    separator(mnu_MenuDatabase);
    mnu_DatabaseExport = commandItem(mnu_MenuDatabase, "mnu_DatabaseExport", "Export...");
    mnu_DatabaseImport = commandItem(mnu_MenuDatabase, "mnu_DatabaseImport", "Import...");
    separator(mnu_MenuDatabase);
    mnu_DatabaseProperties = commandItem(mnu_MenuDatabase, "mnu_DatabaseProperties", "Properties");

    mnu_MenuTitle = subMenu(mnu_PopMenu, "mnu_MenuTitle", "Title");
    // A second name for the same menu, not a copy.
    mnu_Title = mnu_MenuTitle;
    mnu_TitleNew = subMenu(mnu_MenuTitle, "mnu_TitleNew", "New");
    mnu_TitleNewTape = commandItem(mnu_TitleNew, "mnu_TitleNewTape", "Tape");
    mnu_TitleNewDVD = commandItem(mnu_TitleNew, "mnu_TitleNewDVD", "DVD");
    mnu_TitleNewLD = commandItem(mnu_TitleNew, "mnu_TitleNewLD", "LaserDisc");
    separator(mnu_MenuTitle);
    mnu_TitleEdit = commandItem(mnu_MenuTitle, "mnu_TitleEdit", "Edit", "F2");
    separator(mnu_MenuTitle);
    mnu_TitleDelete = commandItem(mnu_MenuTitle, "mnu_TitleDelete", "Delete", "Del");
    separator(mnu_MenuTitle);
    mnu_TitleRent = commandItem(mnu_MenuTitle, "mnu_TitleRent", "Rent", "F5");
    mnu_TitleReturn = commandItem(mnu_MenuTitle, "mnu_TitleReturn", "Return", "F6");
    separator(mnu_MenuTitle);
    mnu_TitleExport = commandItem(mnu_MenuTitle, "mnu_TitleExport", "Export...");
    mnu_TitleImport = commandItem(mnu_MenuTitle, "mnu_TitleImport", "Import...");
    separator(mnu_MenuTitle);
    mnu_TitleBuyOnline = commandItem(mnu_MenuTitle, "mnu_TitleBuyOnline", "Buy Online...");
    separator(mnu_MenuTitle);
    mnu_TitleConvert = subMenu(mnu_MenuTitle, "mnu_TitleConvert", "Convert To");
    mnu_TitleConvertTape = commandItem(mnu_TitleConvert, "mnu_TitleConvertTape", "Tape");
    mnu_TitleConvertDVD = commandItem(mnu_TitleConvert, "mnu_TitleConvertDVD", "DVD");
    mnu_TitleConvertLD = commandItem(mnu_TitleConvert, "mnu_TitleConvertLD", "LaserDisc");
    separator(mnu_TitleConvert);
    mnu_TitleDuplicate = commandItem(mnu_TitleConvert, "mnu_TitleDuplicate", "Duplicate");
    separator(mnu_MenuTitle);
    // buildMenus appends the numbered targets to this submenu, after Home and the separator.
    mnu_TitleSendTos = subMenu(mnu_MenuTitle, "mnu_TitleSendTos", "Send To");
    mnu_TitleSendToHome = menuItem(mnu_TitleSendTos, QStringLiteral("mnu_TitleSendToHome"), QStringLiteral("Home"));
    mnu_Separator30 = separator(mnu_TitleSendTos, QStringLiteral("mnu_Separator30"));

    mnu_Features = subMenu(mnu_PopMenu, "mnu_Features", "Features");
    mnu_FeaturesReport = commandItem(mnu_Features, "mnu_FeaturesReport", "Report", "F8");
    separator(mnu_Features);
    mnu_FeaturesSearchQuick = commandItem(mnu_Features, "mnu_FeaturesSearchQuick", "QuickSearch", "F3");
    mnu_FeaturesSearch = commandItem(mnu_Features, "mnu_FeaturesSearch", "Search...", "Ctrl+F");
    mnu_FeaturesReplace = commandItem(mnu_Features, "mnu_FeaturesReplace", "Replace...", "Ctrl+R");
    separator(mnu_Features);
    mnu_FeaturesDownload = subMenu(mnu_Features, "mnu_FeaturesDownload", "Download");
    mnu_FeaturesDownloadDatabases = commandItem(mnu_FeaturesDownload, "mnu_FeaturesDownloadDatabases", "Databases");
    mnu_FeaturesDownloadCovershots =
        commandItem(mnu_FeaturesDownload, "mnu_FeaturesDownloadCovershots", "Covershots");
    mnu_FeaturesOnline = subMenu(mnu_Features, "mnu_FeaturesOnline", "Online");
    mnu_FeaturesOnlineIMDb = commandItem(mnu_FeaturesOnline, "mnu_FeaturesOnlineIMDb", "Visit Internet Movie Database");
    mnu_FeaturesOnlineIE = commandItem(mnu_FeaturesOnline, "mnu_FeaturesOnlineIE", "Visit Image Entertainment");
    mnu_FeaturesOnlineDVDExpress = commandItem(mnu_FeaturesOnline, "mnu_FeaturesOnlineDVDExpress", "Visit DVD Express");
    mnu_FeaturesOnlineDVDEmpire = commandItem(mnu_FeaturesOnline, "mnu_FeaturesOnlineDVDEmpire", "Visit DVD Empire");
    mnu_FeaturesOnlineDVDTown = commandItem(mnu_FeaturesOnline, "mnu_FeaturesOnlineDVDTown", "Visit DVD Town");
    mnu_FeaturesOnlineAmazon = commandItem(mnu_FeaturesOnline, "mnu_FeaturesOnlineAmazon", "Visit the Amazon Shop");
    mnu_FeaturesOnlineBigStar = commandItem(mnu_FeaturesOnline, "mnu_FeaturesOnlineBigStar", "Visit the BigStar Shop");
    separator(mnu_FeaturesOnline);
    mnu_FeaturesOnlineURL = commandItem(mnu_FeaturesOnline, "mnu_FeaturesOnlineURL", "Visit URL");
    separator(mnu_Features);
    mnu_FeaturesShowPicture = commandItem(mnu_Features, "mnu_FeaturesShowPicture", "Show Picture", "F7");
    separator(mnu_Features);
    mnu_FeaturesCalculateValue = commandItem(mnu_Features, "mnu_FeaturesCalculateValue", "Calculate Value");
    separator(mnu_PopMenu);
    mnu_MenuExtras = subMenu(mnu_PopMenu, "mnu_MenuExtras", "Help");
    mnu_HelpContents = commandItem(mnu_MenuExtras, "mnu_HelpContents", "Contents...", "F1");
    separator(mnu_MenuExtras);
    mnu_HelpAbout = commandItem(mnu_MenuExtras, "mnu_HelpAbout", "About...");
    separator(mnu_MenuExtras);
    mnu_HelpEmail = commandItem(mnu_MenuExtras, "mnu_HelpEmail", "Email Us");
    mnu_HelpWebsite = commandItem(mnu_MenuExtras, "mnu_HelpWebsite", "Visit our Website");
    separator(mnu_PopMenu);
    mnu_MenuSettings = commandItem(mnu_PopMenu, "mnu_MenuSettings", "Settings...", "F12");
    separator(mnu_PopMenu);
    mnu_MenuExit = commandItem(mnu_PopMenu, "mnu_MenuExit", "Exit");

    // The check marks show whether the two windows are open; a click leaves
    // the mark to the command, which knows whether it opened or closed one.
    for (QAction* toggle : {mnu_FeaturesReport, mnu_FeaturesShowPicture}) {
        // Makes Qt flip the mark on each click, which the handler below has to undo.
        toggle->setCheckable(true);
        const QString command = toggle == mnu_FeaturesReport ? QStringLiteral("Report") : QStringLiteral("ShowPicture");
        // Bound for the enabled state alone, since the generic handler would start the command
        // without restoring the mark first.
        bindCommand(toggle, command, false);
        connect(toggle, &QAction::triggered, this, [this, toggle, command](bool checked) {
            // By the time of this signal Qt has already changed the mark, so the opposite of
            // checked is the state before the click. The command then finds the truth about its
            // window and sets the mark itself. setChecked does not raise triggered, so there is no
            // loop.
            toggle->setChecked(!checked);
            runCommand(command);
        });
    }
    // Again for the state alone, as the click goes through the page check first.
    bindCommand(mnu_FeaturesReplace, QStringLiteral("Replace"), false);
    connect(mnu_FeaturesReplace, &QAction::triggered, this, &form_Main::mnu_FeaturesReplace_Click);

    // Connects the remaining menu items in one go. SelectAll has no menu item and is passed over.
    for (const CommandBinding& b : kCommands) {
        if (!b.menuItem)
            continue;
        const QString command = QLatin1String(b.command);
        // The toggles and Replace are bound above, the Send-To item below.
        if (command == QLatin1String("Report") || command == QLatin1String("ShowPicture")
            || command == QLatin1String("Replace") || command == QLatin1String("SendToHome"))
            continue;
        // An item that is not found is skipped, so it would stay enabled and do nothing; check the
        // spelling of its name in both tables.
        if (QAction* item = mnu_PopMenu->findChild<QAction*>(QLatin1String(b.menuItem)))
            bindCommand(item, command);
    }
    // Follows the command as a whole submenu, while Home inside it is connected by itself below.
    bindCommand(mnu_TitleSendTos, QStringLiteral("SendToHome"));
    // The Send-To items take their enabled state from the Send-To list
    // (RefreshSendTosMenu): the open collection is no target.
    connect(mnu_TitleSendToHome, &QAction::triggered, this, [this] { runCommand(QStringLiteral("SendToHome")); });
}

// Ties an item's enabled state to a command and, if run is set, its click too. Pass false where a
// handler of its own must come between, as for the toggles, Replace and the Edit item of the list
// menu.
void form_Main::bindCommand(QAction* item, const QString& command, bool run)
{
    // A QPointer turns null when the action is deleted, so the list can be walked later without
    // keeping track of deletions.
    boundItems_.append({QPointer<QAction>(item), command});
    // Items are mostly bound before their command exists and start out grey; setCommand enables
    // them later.
    item->setEnabled(hasCommand(command));
    if (run)
        connect(item, &QAction::triggered, this, [this, command] { runCommand(command); });
}

// Kept in a list of its own, because a menu is disabled through its menuAction().
void form_Main::bindCommand(QMenu* menu, const QString& command)
{
    boundMenus_.append({QPointer<QMenu>(menu), command});
    menu->menuAction()->setEnabled(hasCommand(command));
}

// Recomputes what is enabled from the commands registered at this moment. It starts from nothing
// remembered, so it also undoes what OpenMenu disabled for an empty list.
void form_Main::updateCommandStates()
{
    // Commands may be registered before the menus are built; the call at the end of the
    // constructor catches up.
    if (!mnu_PopMenu)
        return;
    // Tested once for both About items, the one in the main menu and the one under the Help
    // button.
    const bool aboutThere = QFileInfo(aboutProgram).isFile() && QFileInfo(aboutProgram).isExecutable();
    for (const auto& [item, command] : std::as_const(boundItems_))
        if (item)
            item->setEnabled(hasCommand(command) && (item != mnu_HelpAbout || aboutThere));
    for (const auto& [menu, command] : std::as_const(boundMenus_))
        if (menu)
            menu->menuAction()->setEnabled(hasCommand(command));
    // A submenu of commands is usable while one of them is.
    for (QMenu* menu : {mnu_TitleNew, mnu_TitleConvert, mnu_FeaturesDownload, mnu_FeaturesOnline}) {
        // After the item loop, because it reads the states just set. Separators are left out, as
        // they would make an otherwise dead submenu look usable.
        bool any = false;
        for (QAction* a : menu->actions())
            any = any || (!a->isSeparator() && a->isEnabled());
        menu->menuAction()->setEnabled(any);
    }
    // One of the three commands is enough; which of them runs is decided by the page at the click.
    mnu_ListNew->setEnabled(hasCommand(QStringLiteral("NewTape")) || hasCommand(QStringLiteral("NewDVD"))
                            || hasCommand(QStringLiteral("NewLD")));

    // Buttons are found by key and judged by the command of the same row, so Shopping follows
    // BuyOnline.
    for (const CommandBinding& b : kCommands)
        if (b.button)
            if (auto* a = tlb_Main->findChild<QAction*>(QLatin1String(b.button)))
                a->setEnabled(hasCommand(QLatin1String(b.command)));
    // The table also lists Home, which is not in the Help menu; it is not found here and is
    // handled by the next statement.
    for (const auto& [key, command] : kButtonMenuCommands)
        if (auto* a = mnu_HelpButton->findChild<QAction*>(QLatin1String(key)))
            a->setEnabled(hasCommand(QLatin1String(command)) && (qstrcmp(key, "About") != 0 || aboutThere));
    // Home needs both its command and a home collection to open, and the module tells about the
    // second.
    if (auto* home = mnu_OpenButton->findChild<QAction*>(QStringLiteral("Home")))
        home->setEnabled(m_.RecentFiles.homeEnabled && hasCommand(QStringLiteral("Home")));

    // Depends on the order in buildControls, where New is added first.
    tlb_Search->actions().at(0)->setEnabled(hasCommand(QStringLiteral("Search")));
    for (QAction* a : tlb_Customers->actions())
        a->setEnabled(hasCommand(QStringLiteral("CustomerDialog")));
}

// Takes the pixmap from the hidden label, so replacing the picture there changes the button as
// well.
void form_Main::pic_Menu_MouseDown() { pic_Menu->setIcon(QIcon(img_MenuDown->pixmap())); }

void form_Main::pic_Menu_MouseUp() { pic_Menu->setIcon(QIcon(img_MenuUp->pixmap())); }

void form_Main::pic_Menu_Click()
{
    ErrorTrap::run(kFile, "pic_Menu_Click", [this] { OpenMenu(); });
}

// Tells OpenMenu whether there is a title to act on. The search page is excluded even when its
// list is empty, and Shopping has no list; both count as not empty. On Rented Titles the list of
// rented titles decides, whichever inner page is in front.
bool form_Main::currentListEmpty() const
{
    const int page = currentPage();
    if (page == PageSearch || page == PageShopping)
        return false;
    const ListView* list = pageList(page);
    return list && list->count() == 0;
}

// Shows the main menu and returns where, in coordinates of this window. The states are prepared
// anew for each opening.
QPoint form_Main::OpenMenu()
{
    // Has to come first: it restores items that an earlier opening disabled, and the block below
    // then takes away what the present page does not allow.
    updateCommandStates();
    // The entries that need a title in the list. Submenus are represented by their menuAction, so
    // disabling one locks its whole content.
    QAction* const twelve[] = {mnu_TitleDelete,
                               mnu_TitleEdit,
                               mnu_FeaturesSearchQuick,
                               mnu_FeaturesReplace,
                               mnu_TitleConvert->menuAction(),
                               mnu_TitleRent,
                               mnu_TitleReturn,
                               mnu_TitleExport,
                               mnu_TitleSendTos->menuAction(),
                               mnu_FeaturesOnline->menuAction(),
                               mnu_FeaturesShowPicture,
                               mnu_FeaturesReport};
    if (currentListEmpty()) {
        for (QAction* a : twelve)
            a->setEnabled(false);
    } else {
        // A format switched off in the settings disappears from New and Convert To. With an empty
        // list this is not done, and these items keep the visibility they had.
        const bool tape = sc::settingBool(m_, QStringLiteral("TabTapes"));
        const bool dvd = sc::settingBool(m_, QStringLiteral("TabDVDs"));
        const bool ld = sc::settingBool(m_, QStringLiteral("TabLDs"));
        mnu_TitleNewTape->setVisible(tape);
        mnu_TitleConvertTape->setVisible(tape);
        mnu_TitleNewDVD->setVisible(dvd);
        mnu_TitleConvertDVD->setVisible(dvd);
        mnu_TitleNewLD->setVisible(ld);
        mnu_TitleConvertLD->setVisible(ld);
    }
    // Directly below the menu button.
    const QRect button = twipsGeometry(pic_Menu);
    // The button's top of 30 plus 420 gives 450 twips, or 30 pixels, and its left of 45 gives 3.
    // The point is first in the parent's coordinates, then in the window's, and popup needs it on
    // the screen.
    const QPoint at = pic_Menu->parentWidget()->mapTo(this, QPoint(px(button.x()), px(button.y() + 420)));
    // Opens the menu and returns at once, without waiting for a choice; the items act through
    // their own connections.
    mnu_PopMenu->popup(mapToGlobal(at));
    return at;
}

// Turns the key into a command and shares the way of the keyboard from there, so Replace would
// meet its page check here as well.
void form_Main::tlb_Main_ButtonClick(const QString& key)
{
    if (const CommandBinding* b = bindingOfButton(key))
        runBoundCommand(QLatin1String(b->command));
}

// Serves both drop-down menus. Fixed entries are looked up in the table; for the others the text
// carries the path of the recent file and the key merely shows the kind.
void form_Main::tlb_Main_ButtonMenuClick(const QString& key, const QString& text)
{
    for (const auto& [item, command] : kButtonMenuCommands) {
        if (key == QLatin1String(item)) {
            runCommand(QLatin1String(command));
            return;
        }
    }
    // Fits File1 to File8. The number is not evaluated, as the path in the text already says which
    // file is meant.
    if (key.left(4) == QLatin1String("File"))
        sc::RecentFileCommand(m_, *this, text);
}

// Replace works on the pages with a title list of their own or with search results; on the other
// two a message is shown and the command is not started.
void form_Main::mnu_FeaturesReplace_Click()
{
    const int page = currentPage();
    if (page == PageRent || page == PageShopping) {
        platform::Dialogs::message(this,
                                   QStringLiteral("The Replace Feature is only available for the All Formats, Tape, "
                                                  "DVD, LaserDisc and Search Tabs."),
                                   platform::Dialogs::Icon::Information);
        return;
    }
    // Must stay runCommand: runBoundCommand sends Replace back to this method and would never end.
    runCommand(QStringLiteral("Replace"));
}

void form_Main::mnu_FeaturesShowPicture_Click() { sc::ShowPictureCommand(m_, *this); }

// Null before the window is first made and again after it has been deleted, so test the result.
form_Picture* form_Main::pictureWindow() const { return picture_.data(); }

// Looks at direct children only, so a widget of the same name inside another window is not
// mistaken for it. A window that exists but is hidden gives null too.
QWidget* form_Main::shownChildWindow(const QString& objectName) const
{
    auto* w = findChild<QWidget*>(objectName, Qt::FindDirectChildrenOnly);
    return w && w->isVisible() ? w : nullptr;
}

// Registers what the window can do itself. Names in kCommands that are not set here or by the
// installers stay grey until some other part registers them.
void form_Main::registerOwnCommands()
{
    auto& m = m_;
    // The commands hold references to the module and the window, so the module has to outlive the
    // window. Commands are run through the window, which is why its own pointer is no concern.
    setCommand(QStringLiteral("NewDatabase"), [this, &m] { sc::NewDatabaseCommand(m, *this); });
    setCommand(QStringLiteral("OpenDatabase"), [this, &m] { sc::OpenDatabaseCommand(m, *this); });
    setCommand(QStringLiteral("SaveDatabaseAs"), [this, &m] { sc::SaveDatabaseAsCommand(m, *this); });
    setCommand(QStringLiteral("Home"), [this, &m] { sc::HomeCommand(m, *this); });
    setCommand(QStringLiteral("Properties"), [this, &m] { sc::PropertiesCommand(m, *this); });
    setCommand(QStringLiteral("ShowPicture"), [this] { mnu_FeaturesShowPicture_Click(); });
    // Page and column setting are read when the search runs, so it follows a change made since the
    // registration.
    setCommand(QStringLiteral("QuickSearch"), [this, &m] {
        sc::QuickSearch(m, *this, currentPage(), sc::settingBool(m, QStringLiteral("SearchColumns")));
    });
    setCommand(QStringLiteral("HelpContents"), [&m] { sc::HelpContentsCommand(m); });
    setCommand(QStringLiteral("About"), [this] { sc::HelpAboutCommand(*this); });
    setCommand(QStringLiteral("Email"), [this, &m] { sc::HelpEmailCommand(m, this); });
    setCommand(QStringLiteral("Website"), [this, &m] { sc::HelpWebsiteCommand(m, this); });
    setCommand(QStringLiteral("Exit"), [this] { mnu_MenuExit_Click(); });
    setCommand(QStringLiteral("SelectAll"), [this] { selectAll(); });
    // The last step of the window's own registration; a name set again in here would replace the
    // one above.
    sc::InstallTitleCommands(m, *this);
}
