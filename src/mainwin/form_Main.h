#pragma once
#include "store/MainWindowHooks.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class ListView;
class form_Picture;

namespace sc {
struct Module;
}

// The main window: the open collection on seven pages, the shared progress
// bar, the title counter and the hidden pop-up menus. Its load is the real
// start of the program: it reads the preference records, opens the
// collection and the customers database and fills every list. Positions and
// sizes are laid out in twips (15 twips = 1 pixel), as the settings keep them.
class form_Main : public QMainWindow, public sc::MainWindowHooks {
    Q_OBJECT
public:
    struct Options {
        // Without a value the program's own command line is taken.
        std::optional<QString> commandLine;
        // Off: only the controls are built (tests of the list procedures).
        bool load = true;
        // Closing the window ends the program.
        bool endProgramOnClose = true;
    };

    explicit form_Main(sc::Module& m, QWidget* parent = nullptr);
    form_Main(sc::Module& m, const Options& options, QWidget* parent = nullptr);
    ~form_Main() override;

    // --- pages of tab_Main ---
    enum Page { PageAll = 0, PageTape, PageDVD, PageLD, PageRent, PageSearch, PageShopping };
    enum RentPage { RentTitles = 0, RentCustomers, RentHistory };

    // --- controls, named as the program names them ---
    QToolButton* pic_Menu = nullptr;
    QFrame* frm_Toolbar = nullptr;
    QToolBar* tlb_Main = nullptr;
    QLineEdit* txt_Search = nullptr;
    QProgressBar* prg_Main = nullptr;
    QFrame* img_Line = nullptr;
    QTabWidget* tab_Main = nullptr;
    QTabWidget* tab_Rent = nullptr;
    QFrame* frm_TitleCount = nullptr;
    QLabel* lab_Count = nullptr;
    std::array<QLabel*, 2> lab_Text{};   // 0 "Rent History for", 1 "Titles"
    QToolBar* tlb_Customers = nullptr;
    QToolBar* tlb_Search = nullptr;
    QCheckBox* chk_Search = nullptr;
    QWidget* brw_Shopping = nullptr;     // holds the shop page's browser
    QToolBar* tlb_Shopping = nullptr;
    QFrame* frm_Data = nullptr;
    QLabel *img_StarLeft = nullptr, *img_StarRight = nullptr, *img_StarLeftGhost = nullptr,
           *img_StarRightGhost = nullptr, *img_MenuUp = nullptr, *img_MenuDown = nullptr;
    QPushButton* cmd_Exit = nullptr;
    QComboBox* cmb_Customers = nullptr;

    ListView *lst_All = nullptr, *lst_Tape = nullptr, *lst_DVD = nullptr, *lst_LD = nullptr,
             *lst_Rent = nullptr, *lst_Customers = nullptr, *lst_History = nullptr, *lst_Search = nullptr;

    // Row icons: index 1 Tape, 2 LaserDisc, 3 DVD, 4..6 the same lent, 7 customer.
    QList<QIcon> imglst_List;

    // --- the main menu (mnu_PopMenu), popped up by pic_Menu ---
    QMenu* mnu_PopMenu = nullptr;
    QMenu* mnu_MenuDatabase = nullptr;
    QAction *mnu_DatabaseNew = nullptr, *mnu_DatabaseOpen = nullptr, *mnu_DatabaseSaveAs = nullptr,
            *mnu_DatabasePrint = nullptr, *mnu_DatabaseExport = nullptr, *mnu_DatabaseImport = nullptr,
            *mnu_DatabaseProperties = nullptr;
    QMenu* mnu_MenuTitle = nullptr;
    QMenu* mnu_Title = nullptr;     // the same menu as mnu_MenuTitle
    QMenu* mnu_TitleNew = nullptr;
    QAction *mnu_TitleNewTape = nullptr, *mnu_TitleNewDVD = nullptr, *mnu_TitleNewLD = nullptr,
            *mnu_TitleEdit = nullptr, *mnu_TitleDelete = nullptr, *mnu_TitleRent = nullptr,
            *mnu_TitleReturn = nullptr, *mnu_TitleExport = nullptr, *mnu_TitleImport = nullptr,
            *mnu_TitleBuyOnline = nullptr;
    QMenu* mnu_TitleConvert = nullptr;
    QAction *mnu_TitleConvertTape = nullptr, *mnu_TitleConvertDVD = nullptr, *mnu_TitleConvertLD = nullptr,
            *mnu_TitleDuplicate = nullptr;
    QMenu* mnu_Features = nullptr;
    QAction *mnu_FeaturesReport = nullptr, *mnu_FeaturesSearchQuick = nullptr, *mnu_FeaturesSearch = nullptr,
            *mnu_FeaturesReplace = nullptr, *mnu_FeaturesShowPicture = nullptr,
            *mnu_FeaturesCalculateValue = nullptr;
    QMenu* mnu_FeaturesDownload = nullptr;
    QAction *mnu_FeaturesDownloadDatabases = nullptr, *mnu_FeaturesDownloadCovershots = nullptr;
    QMenu* mnu_FeaturesOnline = nullptr;
    QAction *mnu_FeaturesOnlineIMDb = nullptr, *mnu_FeaturesOnlineIE = nullptr,
            *mnu_FeaturesOnlineDVDExpress = nullptr, *mnu_FeaturesOnlineDVDEmpire = nullptr,
            *mnu_FeaturesOnlineDVDTown = nullptr, *mnu_FeaturesOnlineAmazon = nullptr,
            *mnu_FeaturesOnlineBigStar = nullptr, *mnu_FeaturesOnlineURL = nullptr;
    QMenu* mnu_MenuExtras = nullptr;   // "Help"
    QAction *mnu_HelpContents = nullptr, *mnu_HelpAbout = nullptr, *mnu_HelpEmail = nullptr,
            *mnu_HelpWebsite = nullptr;
    QAction *mnu_MenuSettings = nullptr, *mnu_MenuExit = nullptr;
    QMenu* mnu_TitleSendTos = nullptr;
    QAction* mnu_TitleSendToHome = nullptr;
    QAction* mnu_Separator30 = nullptr;
    std::vector<QAction*> mnu_TitleSendTo;   // 1..20; 0 unused

    QMenu* mnu_List = nullptr;
    QAction *mnu_ListEdit = nullptr, *mnu_ListNew = nullptr, *mnu_ListDelete = nullptr, *mnu_ListRent = nullptr,
            *mnu_ListReturn = nullptr, *mnu_ListExport = nullptr, *mnu_ListImport = nullptr;
    QMenu* mnu_ListConvert = nullptr;
    QAction *mnu_ListConvertTape = nullptr, *mnu_ListConvertDVD = nullptr, *mnu_ListConvertLD = nullptr,
            *mnu_ListDuplicate = nullptr;
    QMenu* mnu_ListSendTos = nullptr;
    QAction* mnu_ListSendToHome = nullptr;
    QAction* mnu_Separator29 = nullptr;
    std::vector<QAction*> mnu_ListSendTo;    // 1..20; 0 unused

    // Pick-list menus, items 0..30 (0 is the "(none)" placeholder).
    QMenu *mnu_Languages = nullptr, *mnu_Extras = nullptr, *mnu_Genres = nullptr, *mnu_Countries = nullptr;
    std::vector<QAction*> mnu_Language, mnu_Extra, mnu_Genre, mnu_Country;

    // The drop-down menus of the toolbar buttons "Open" (items "File1" ..
    // "File8", "Home") and "Help" ("Contents", "About", "Email", "Website").
    QMenu* mnu_OpenButton = nullptr;
    QMenu* mnu_HelpButton = nullptr;

    // The About program, started with the argument "0"; its menu items are
    // disabled while no such program file exists. Next to the running
    // program unless set otherwise.
    QString aboutProgram;

    // --- the window's procedures ---
    void Form_Load();
    void Form_Resize();
    // Returns false when the key was not one of the window's.
    bool Form_KeyUp(int key, Qt::KeyboardModifiers shift);
    void tab_Main_Click();
    void tab_Rent_Click();
    void cmd_Exit_Click();
    void mnu_MenuExit_Click();
    // Items 2..20 of the Send-To arrays and 1..30 of the pick-list menus;
    // a second call adds nothing.
    void CreateMenuItems();

    // The list of a page of tab_Main; nullptr for Shopping. The Rented
    // Titles page gives lst_Rent whatever inner page is shown.
    ListView* pageList(int page) const;
    // The list of the page shown, following the inner page of Rented Titles
    // (quick search, counter, select all); nullptr on Shopping.
    ListView* shownList() const;
    int currentPage() const;
    void setCounter(long long n);
    // Lays the progress bar over the quick-search box and shows it.
    void showProgress(int minimum, int maximum, int value);
    // Selects every row of the list shown, the current row kept.
    void selectAll();
    // Geometry of a control in twips (tests and settings).
    static QRect twipsGeometry(const QWidget* w);
    static void setTwipsGeometry(QWidget* w, int left, int top, int width, int height);

    // Commands started by keys, menu items and toolbar buttons. The window
    // registers its own; upper subsystems register theirs through
    // Module::MainWindowExtensions (or a test calls their install function).
    // A menu item or button whose command is not registered is disabled; a
    // key without a registered command does nothing. Registering a name
    // again replaces the command.
    //
    // The window's own: "NewDatabase", "OpenDatabase", "SaveDatabaseAs",
    // "Home", "Properties", "ShowPicture", "QuickSearch", "HelpContents",
    // "About", "Email", "Website", "Exit".
    //
    // Expected from other subsystems (menu item / button / key):
    //   "Print" (Database Print, button Print, Ctrl+P), "ExportDatabase",
    //   "ImportDatabase" (Database Export/Import), "Settings" (Settings...,
    //   button Settings, F12), "Search" (Search..., Ctrl+F, Search Results
    //   "New"), "Replace" (Replace..., Ctrl+R; the window itself refuses it
    //   on Rented Titles and Shopping), "Report" (the Report toggle, F8; the
    //   command keeps mnu_FeaturesReport's check mark and "StartUpShowReport"),
    //   "DownloadDatabases", "DownloadCovershots", "CalculateValue";
    //   title commands "NewTape", "NewDVD", "NewLD" (also F9-F11), "Edit"
    //   (F2, Enter on a title list), "Delete" (Del), "Rent" (F5), "Return"
    //   (F6), "ExportTitles", "ImportTitles", "BuyOnline" (button Shopping),
    //   "ConvertTape", "ConvertDVD", "ConvertLD", "Duplicate" (Ctrl+D),
    //   "SendToHome", "SendTo1" .. "SendTo20" (the Send-To submenus are
    //   disabled while "SendToHome" is missing); the web links
    //   "OnlineIMDb", "OnlineIE", "OnlineDVDExpress", "OnlineDVDEmpire",
    //   "OnlineDVDTown", "OnlineAmazon", "OnlineBigStar", "OnlineURL".
    //   Windows the lists open: "ShowTapeEditor", "ShowDVDEditor",
    //   "ShowLDEditor" (show that editor modally for DialogMode and
    //   CurrentID as set by the caller) and "CustomerDialog" (the customer
    //   dialog for DialogMode and CurrentCustomerID).
    // Modeless windows the lists ask about are children of this window
    // found by their object names "form_Report" and "form_Download".
    void setCommand(const QString& name, std::function<void()> run);
    // The command registered under a name; empty when there is none.
    std::function<void()> command(const QString& name) const;
    bool runCommand(const QString& name);
    bool hasCommand(const QString& name) const;

    // --- main menu, toolbar and collection commands ---
    // Prepares the main menu (enabled items by page and list) and pops it up
    // below pic_Menu; returns the window point of its top left corner.
    QPoint OpenMenu();
    // The current page's list has no rows (Search Results and Shopping
    // never count as empty).
    bool currentListEmpty() const;
    // Enables every menu item and button by its registered command.
    void updateCommandStates();
    void tlb_Main_ButtonClick(const QString& key);
    void tlb_Main_ButtonMenuClick(const QString& key, const QString& text);
    void mnu_FeaturesReplace_Click();
    void mnu_FeaturesShowPicture_Click();
    // The picture window while it is open.
    form_Picture* pictureWindow() const;
    // A child window of this one by name, when it is shown.
    QWidget* shownChildWindow(const QString& objectName) const;

    // --- lists: sorting, keys, double-clicks, page toolbars ---
    void lst_ColumnClick(ListView* list, int column);
    // The remembered sort column of a list; -1 while unset.
    int lastSortKey(const ListView* list) const { return lastSortKey_.value(list, -1); }
    void lst_DblClick(ListView* list);
    void lst_Customers_DblClick();
    void tlb_Search_ButtonClick(const QString& key);
    void tlb_Customers_ButtonClick(const QString& key);
    void cmb_Customers_Click();

    // True when the customers database could not be opened: lending is off.
    bool lendingDisabled() const { return lendingDisabled_; }
    void setLendingDisabled(bool off);

    // --- sc::MainWindowHooks ---
    void setCaption(const QString& caption) override;
    void prepareProgress(long long maximum) override;
    void advanceProgress() override;
    void hideProgress() override;
    void recentFilesChanged() override;
    void quit() override;
    void addTitle(const QString& letter, long long id) override;
    void removeTitle(const QString& letter, long long id) override;
    std::optional<std::array<double, 3>> rentColumnWidths() const override;
    void setRentColumnWidths(const std::array<int, 3>& twips) override;

    sc::Module& module() const { return m_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void connectLists();
    void Form_Unload();
    void placeSearchBox(int hiddenFormats, int windowWidth);
    int hiddenFormats() const;
    void buildToolbar();
    void buildMainMenu();
    void registerOwnCommands();
    // With run off the item only takes its enabled state from the command.
    void bindCommand(QAction* item, const QString& command, bool run = true);
    void bindCommand(QMenu* menu, const QString& command);
    void connectListEvents();

    sc::Module& m_;
    Options options_;
    bool loaded_ = false;
    bool quitAtLoad_ = false;
    bool unloaded_ = false;
    bool lendingDisabled_ = false;
    bool menuItemsCreated_ = false;
    QHash<QString, std::function<void()>> commands_;
    QList<QPair<QPointer<QAction>, QString>> boundItems_;
    QList<QPair<QPointer<QMenu>, QString>> boundMenus_;
    QPointer<form_Picture> picture_;
    QHash<const ListView*, int> lastSortKey_;
    friend class form_Picture;
};
