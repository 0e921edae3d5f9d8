#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class ListView;
class form_Main;

namespace sc {
struct Module;
}

// The search dialog: a criterion per title property, the media to search,
// and one filter over the open collection whose titles land on the Search
// Results page. It is made once and only hidden afterwards, so criteria,
// media and list order stay from one search to the next.
class form_Search : public QDialog {
    Q_OBJECT
public:
    form_Search(sc::Module& m, form_Main& main);

    ListView* lst_Properties = nullptr;
    QComboBox* cmb_Criteria = nullptr;
    QPushButton* cmd_Add = nullptr;
    QPushButton* cmd_Remove = nullptr;
    QPushButton* cmd_Clear = nullptr;
    QPushButton* cmd_OK = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QCheckBox* chk_WholeWord = nullptr;
    QToolBar* tlb_ColumnsLists = nullptr;
    QLabel* lab_Criteria = nullptr;
    QMenu* mnu_Popup = nullptr;
    std::array<QAction*, 2> mnu_Operator{};   // 0 "AND", 1 "OR"
    std::array<QLabel*, 2> lab_Text{};        // 0 the introduction, 1 "Search these Formats:"

    // The media button of a key ("Tape", "DVD", "LD"); nullptr for others.
    QAction* mediaButton(const QString& key) const;
    QStringList pressedMedia() const;   // keys in the order Tape, DVD, LD
    // The criterion of a property's row; empty when there is none or no row.
    QString criterion(const QString& property) const;
    QStringList properties() const;     // row texts in list order
    // The filter the rows give now.
    QString filterExpression() const;

    // --- the dialog's procedures ---
    void Form_Activate();
    void lst_Properties_Click();
    void lst_Properties_ColumnClick(int column);
    void cmb_Criteria_Change();
    void mnu_Operator_Click(int index);
    void cmd_Add_Click();
    void cmd_Remove_Click();
    void cmd_Clear_Click();
    // Runs after the button's pressed state has flipped.
    void tlb_ColumnsLists_ButtonClick(const QString& key);
    void cmd_Cancel_Click();
    void cmd_OK_Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void mediaRule(const QString& clickedKey);
    void updateSearchEnabled();
    bool anyCriterion() const;
    void setAddDefault(bool on);

    sc::Module& m_;
    form_Main& main_;
    int sortColumn_ = -1;   // remembered header, -1 until the first click
};

// The search dialog of a main window, made at its first use and kept as its
// child for the rest of the run.
form_Search* SearchDialog(sc::Module& m, form_Main& main);
