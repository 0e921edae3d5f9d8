#pragma once
#include <QDialog>
#include <QStringList>
#include <array>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolBar;
class form_Main;

namespace sc {
struct Module;
}

// The export dialog: the open collection into a copy of the export template
// ("Microsoft Access 97 Database") or the titles of one medium into a text
// file, with a column list per medium, two styles, a separator and quotation
// marks. Only the folder is remembered between openings ("ExportFolder").
class form_Export : public QDialog {
    Q_OBJECT
public:
    form_Export(sc::Module& m, form_Main& main, QWidget* parent = nullptr);
    ~form_Export() override;

    // --- controls, named as the program names them ---
    QLabel* lab_Header = nullptr;
    QRadioButton* opt_Access = nullptr;
    QRadioButton* opt_Text = nullptr;
    std::array<QLabel*, 3> img_Icon{};   // 1 and 2 choose the targets; 0 is the header picture
    QTabWidget* tab_TextFile = nullptr;
    QToolBar* tlb_ColumnsLists = nullptr;   // "Tapes", "DVDs", "LaserDiscs"
    QLabel* lab_Columns = nullptr;
    QListWidget* lst_ColumnsAll = nullptr;
    QToolBar* tlb_Columns = nullptr;        // "Add", "Remove", "Up", "Down"
    QListWidget* lst_ColumnsShow = nullptr;
    std::array<QRadioButton*, 2> opt_Style{};   // 0 Cascading, 1 Table
    QLineEdit* txt_Separator = nullptr;
    QCheckBox* chk_QuotationMarks = nullptr;
    QLineEdit* txt_Folder = nullptr;
    QToolBar* tlb_Browse = nullptr;
    QPushButton* cmd_OK = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QProgressBar* prg_Export = nullptr;

    // The column list of each medium, in the order it is written.
    QStringList lst_ColumnsTape, lst_ColumnsLD, lst_ColumnsDVD;
    // The quote string: a quotation mark while chk_QuotationMarks is ticked.
    QString txt_SeparatorString;

    QAction* mediumButton(const QString& key) const;   // "Tapes", "DVDs", "LaserDiscs"
    QAction* columnButton(const QString& key) const;   // "Add", "Remove", "Up", "Down"
    // The medium letter of the pressed medium button, or a null QChar.
    QChar pressedMedium() const;
    QStringList shownColumns() const;
    QStringList availableColumns() const;

    // --- the dialog's procedures ---
    void tlb_ColumnsLists_ButtonClick(const QString& key);
    void tlb_Columns_ButtonClick(const QString& key);
    void lst_ColumnsShow_Click();
    void opt_Access_Click();
    void opt_Text_Click();
    void opt_Style_Click(int index);
    void chk_QuotationMarks_Click();
    void txt_Folder_Change();
    void tlb_Browse_ButtonClick();
    // Returns true when a file was written.
    bool cmd_OK_Click();
    void cmd_Cancel_Click();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    QStringList& columnList(QChar medium);
    void updateColumnButtons();
    bool exportFile(const QString& folder);

    sc::Module& m_;
    form_Main& main_;
    bool unloaded_ = false;
};
