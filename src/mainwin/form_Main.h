#pragma once
#include "store/MainWindowHooks.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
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

    // --- menus used as pop-ups ---
    QMenu* mnu_PopMenu = nullptr;   // the main menu; here only its Title submenu
    QMenu* mnu_Title = nullptr;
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

    // Commands started by keys and menu items belong to other parts of the
    // window; each registers itself here under its name ("Edit", "Delete",
    // "QuickSearch", ...). A key without a registered command does nothing.
    void setCommand(const QString& name, std::function<void()> run);
    bool runCommand(const QString& name);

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

    sc::Module& m_;
    Options options_;
    bool loaded_ = false;
    bool quitAtLoad_ = false;
    bool unloaded_ = false;
    bool lendingDisabled_ = false;
    bool menuItemsCreated_ = false;
    QHash<QString, std::function<void()>> commands_;
};
