#pragma once
// Page 1 of the download dialog: the two reference DVD databases, checked
// against the release dates on the maker's page and downloaded into
// folders the user picks, keeping the previous copy as ".bak".

#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class form_Download;

namespace online {

struct ReferenceDatabase;

class DatabasesPage : public QWidget {
    Q_OBJECT
public:
    DatabasesPage(form_Download& dialog, QWidget* parent);

    QCheckBox* chk_DatabasesUR = nullptr;
    QLineEdit* txt_DatabasesUR = nullptr;
    QToolBar* tlb_DatabasesUR = nullptr;
    QCheckBox* chk_DatabasesAR = nullptr;
    QLineEdit* txt_DatabasesAR = nullptr;
    QToolBar* tlb_DatabasesAR = nullptr;
    std::array<QLabel*, 2> img_DownloadCheck{};   // 0 Upcoming, 1 All
    QPushButton* cmd_DatabasesDownload = nullptr;

    void cmd_DatabasesDownload_Click();
    void tlb_DatabasesUR_ButtonClick();
    void tlb_DatabasesAR_ButtonClick();

private:
    struct Download {
        const ReferenceDatabase* db;
        QCheckBox* chk;
        QLineEdit* folder;
        QLabel* check;
        QString pageDate;
        bool checkable = false;   // the page gives a date
        bool upToDate = false;
    };
    QWidget* buildFrame(const QString& caption, const QString& text, QCheckBox*& chk, QLineEdit*& folder,
                        QToolBar*& browse, QLabel*& check, int index);
    void browse(QLineEdit* folder);
    void offer(Download& ur, Download& ar);
    void download(Download& d);

    form_Download& dlg_;
};

} // namespace online
