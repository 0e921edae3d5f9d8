#pragma once
// The look-up dialog: searches a film site for a title, shows the
// candidates, the editions and the property values found, and writes the
// ticked values into the title editor that opened it.

#include "online/ImdbParsers.h"
#include "online/OnlineHosts.h"
#include "online/ShopParsers.h"
#include "core/Http.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class form_Main;

namespace online {
class DatabasesPage;
class CovershotsPage;
}

namespace sc {
struct Module;
class TitleEditor;
}

class form_Download : public QDialog {
    Q_OBJECT
public:
    // editor: the title editor the values go to; nullptr when the main
    // window opens the dialog for its download pages.
    form_Download(sc::Module& m, sc::TitleEditor* editor, QWidget* parent = nullptr);
    ~form_Download() override;

    // Pages of tab_Main and of tab_PropertyValues.
    enum { PageLookup = 0, PageDatabases = 1, PageCovershots = 2 };
    enum { PageTitles = 0, PageDiscs = 1, PageValues = 2 };

    // --- controls, named as the program names them ---
    QTabWidget* tab_Main = nullptr;
    QLabel* lab_Caption = nullptr;
    QLabel *img_DownloadProperties = nullptr, *img_DownloadDatabases = nullptr, *img_DownloadCovershots = nullptr;
    QLineEdit* txt_Title = nullptr;
    QLineEdit* txt_Year = nullptr;
    QPushButton* cmd_Search = nullptr;
    QTabWidget* tab_PropertyValues = nullptr;
    QTreeWidget* lst_Titles = nullptr;
    QTreeWidget* lst_Discs = nullptr;
    QTreeWidget* lst_PropertyValues = nullptr;
    QPushButton* cmd_OK = nullptr;
    QPushButton* cmd_Close = nullptr;
    QLabel* lab_Status = nullptr;
    QProgressBar* prg_Covershots = nullptr;
    QMenu* mnu_PopList = nullptr;
    QAction* mnu_PopListSelectAll = nullptr;
    QAction* mnu_PopListSelectNone = nullptr;
    platform::Http Inet1;
    // Page 1, the reference databases, and page 2, the cover shots; their
    // controls carry their own names too.
    online::DatabasesPage* databases = nullptr;
    online::CovershotsPage* covershots = nullptr;

    // The medium the look-up is for ("T", "L", "D") and the source.
    QString medium() const { return medium_; }
    QString source() const { return source_; }
    bool directHit() const { return DirectHit; }

    // Row key of a tree node or list entry (candidate, edition, property).
    static QString itemKey(const QTreeWidgetItem* item);
    static void setItemKey(QTreeWidgetItem* item, const QString& key);

    sc::Module& module() const { return m_; }
    const online::OnlineHosts& hosts() const { return hosts_; }
    void setStatus(const QString& text);

    // Runs a command of the download pages under the error trap with the
    // page strip and OK disabled; afterwards both are enabled again and the
    // status cleared. A command already running makes it do nothing; a close
    // asked for meanwhile happens once it has ended.
    void runPageCommand(const char* proc, const std::function<void()>& body);
    bool running() const { return running_ > 0; }
    // The dialog was asked to close while a page was on its way.
    bool closing() const { return closePending_; }
    // The modeless dialog of the main window is deleted once it closes.
    void setDeleteWhenClosed(bool on) { deleteWhenClosed_ = on; }

    // LastSortColumn and the order of a list sorted by its headers.
    struct SortState {
        std::optional<int> last;   // empty until the first header click
        int column = 0;
        Qt::SortOrder order = Qt::AscendingOrder;
        bool sorted = false;
    };
    // The header-click rule of the dialog's lists.
    static void columnClick(QTreeWidget* list, SortState& state, int column);
    static void applySort(QTreeWidget* list, const SortState& state);

    // --- the window's procedures ---
    void tab_Main_Click();
    void txt_Title_Change();
    void cmd_Search_Click();
    void lst_Titles_DblClick();
    void lst_Discs_DblClick();
    void lst_PropertyValues_DblClick();
    void mnu_PopListSelectAll_Click();
    void mnu_PopListSelectNone_Click();
    void lst_Discs_ColumnClick(int column);
    void lst_PropertyValues_ColumnClick(int column);
    void cmd_OK_Click();
    void cmd_Close_Click();

    // The keys written into an editor, in the order they are tested.
    static const QStringList& ApplyKeys();

public:
    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildLookupPage();
    void Form_Load();
    void Form_Unload();
    void setInnerPage(int page, bool enabled);
    void fillTitles(const std::vector<online::Candidate>& candidates, bool directHit);
    void searchShop();
    void lookUpShop(const QString& key);
    // The start and end every candidate look-up shares: lists emptied and
    // the controls that would start another one disabled, then enabled.
    void beginDetails();
    void endDetails();
    void fillDiscs();
    void fillPropertyValues();
    void readChecks();
    void setAllChecked(bool on);
    bool finishIfClosing();

    sc::Module& m_;
    QPointer<sc::TitleEditor> editor_;
    QString medium_;
    QString source_;
    online::OnlineHosts hosts_;

    bool DirectHit = false;
    SortState discSort_, valueSort_;
    online::PropertyList properties_;
    std::vector<online::Edition> editions_;
    QString editionsPage_;   // the editions page the edition keys point into
    QString searchPage_;     // a search answered with the item page itself

    int running_ = 0;          // a search or detail chain is under way
    bool closePending_ = false;
    bool unloaded_ = false;
    bool deleteWhenClosed_ = false;
    bool closeOwnerPending_ = false;
};

namespace online {

// Opens the look-up over a title editor as the editor's Download command
// hands it over: the editor's title (and for IMDb its year) go into the
// dialog, the download pages stay disabled, and the dialog runs modally.
// Reads LookupSource, which the editor sets first.
void ShowLookup(sc::Module& m, QWidget* editor);

// Makes the look-up available to the title editors (Module::OpenLookup).
void InstallLookup(sc::Module& m);

// The main window's Download commands: shows the one download dialog of the
// main window, modeless, on page 1 (databases) or 2 (cover shots), with
// the look-up page disabled. Returns the dialog.
form_Download* ShowDownloads(sc::Module& m, form_Main& f, int page);

} // namespace online
