#pragma once
// The look-up dialog: searches a film site for a title, shows the
// candidates, the editions and the property values found, and writes the
// ticked values into the title editor that opened it.

#include "online/ImdbParsers.h"
#include "online/OnlineHosts.h"
#include "platform/Http.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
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

    // The medium the look-up is for ("T", "L", "D") and the source.
    QString medium() const { return medium_; }
    QString source() const { return source_; }
    bool directHit() const { return DirectHit; }

    // Row key of a tree node or list entry (candidate, edition, property).
    static QString itemKey(const QTreeWidgetItem* item);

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
    struct SortState {
        std::optional<int> last;   // LastSortColumn: empty until the first header click
        int column = 0;
        Qt::SortOrder order = Qt::AscendingOrder;
        bool sorted = false;
    };

    void buildControls();
    QWidget* buildLookupPage();
    void Form_Load();
    void Form_Unload();
    void setInnerPage(int page, bool enabled);
    void fillTitles(const online::TitlesResult& titles);
    void fillDiscs();
    void fillPropertyValues();
    void readChecks();
    void columnClick(QTreeWidget* list, SortState& state, int column);
    void applySort(QTreeWidget* list, const SortState& state);
    void setAllChecked(bool on);
    bool finishIfClosing();
    void setStatus(const QString& text);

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

    int running_ = 0;          // a search or detail chain is under way
    bool closePending_ = false;
    bool unloaded_ = false;
};

namespace online {

// Opens the look-up over a title editor as the editor's Download command
// hands it over: the editor's title (and for IMDb its year) go into the
// dialog, the download pages stay disabled, and the dialog runs modally.
// Reads LookupSource, which the editor sets first.
void ShowLookup(sc::Module& m, QWidget* editor);

// Makes the look-up available to the title editors (Module::OpenLookup).
void InstallLookup(sc::Module& m);

} // namespace online
