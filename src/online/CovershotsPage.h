#pragma once
// Page 2 of the download dialog: the cover shots the maker offers on its
// web service or on the program's CD-ROM, copied into the picture folder
// and paired with DVD titles, whose "Picture" the pairing then names.

#include "online/form_Download.h"

#include <QSet>
#include <QWidget>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace online {

class CovershotsPage : public QWidget {
    Q_OBJECT
public:
    CovershotsPage(form_Download& dialog, QWidget* parent);

    QTreeWidget* lst_Covershots = nullptr;
    QPushButton* cmd_CovershotsRefresh = nullptr;
    QPushButton* cmd_CovershotsDownload = nullptr;
    QPushButton* cmd_CovershotsAssign = nullptr;
    QPushButton* cmd_CovershotsSaveAssign = nullptr;
    QToolBar* tlb_CovershotsDelete = nullptr;
    QCheckBox* chk_CovershotsOffline = nullptr;
    QMenu* mnu_PopCovershots = nullptr;
    QAction* mnu_PopCovershotsSelectNew = nullptr;
    QAction* mnu_PopCovershotsSelectAll = nullptr;
    QAction* mnu_PopCovershotsSelectNone = nullptr;

    static QString noTitle() { return QStringLiteral("(no Title found)"); }
    // The version of the index last read: "3.01", "3.0", "2.0" or empty.
    QString indexVersion() const { return IndexVersion; }

    void cmd_CovershotsRefresh_Click();
    void cmd_CovershotsDownload_Click();
    void cmd_CovershotsAssign_Click();
    void cmd_CovershotsSaveAssign_Click();
    void tlb_CovershotsDelete_ButtonClick();
    void lst_Covershots_DblClick();
    void lst_Covershots_ColumnClick(int column);
    void mnu_PopCovershotsSelectNew_Click();
    void mnu_PopCovershotsSelectAll_Click();
    void mnu_PopCovershotsSelectNone_Click();

    // A double-click on a DVD row of the main window: pairs the selected
    // cover shot with that DVD.
    void pairWith(long long id, const QString& title);

    // An item is grey when its picture is in the picture folder already.
    static bool isGrey(const QTreeWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runCommand(const char* proc, const std::function<void()>& body);
    void readIndex();
    // The first CD-ROM root holding what test asks for; asks for the disc
    // until it is found or the user cancels ("" then).
    QString findDisc(const std::function<bool(const QString& root)>& test);
    QString downloadFromWeb(QTreeWidgetItem* item, bool* stop);
    QString copyFromDisc(QTreeWidgetItem* item, const QString& root);
    void setGrey(QTreeWidgetItem* item);
    void unpair(QTreeWidgetItem* item);
    QList<QTreeWidgetItem*> items() const;

    form_Download& dlg_;
    QString IndexVersion;
    QSet<QString> downloadedNames_;   // the picture folder's names, lower-cased, of every refresh
    form_Download::SortState sort_;
    bool refreshed_ = false;
};

} // namespace online
