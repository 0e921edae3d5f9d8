#pragma once
#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class form_Main;

namespace sc {
struct Module;
}

// The column replace dialog: a text replaced by another in one column of
// every title of the media the main window's page shows, then the lists
// refilled. Made anew at every opening.
class form_Replace : public QDialog {
    Q_OBJECT
public:
    form_Replace(sc::Module& m, form_Main& main, QWidget* parent = nullptr);

    QComboBox* cmb_Columns = nullptr;
    QCheckBox* chk_Displayed = nullptr;
    QLineEdit* txt_Find = nullptr;
    QLineEdit* txt_Replace = nullptr;
    QCheckBox* chk_WholeWord = nullptr;
    QCheckBox* chk_MatchCase = nullptr;
    QPushButton* cmd_OK = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    // 0 "Column to Search in:", 1 "Find What?", 2 the introduction, 3 "Replace with..."
    std::array<QLabel*, 4> lab_Text{};

    QStringList columns() const;   // the entries of cmb_Columns in order

    // --- the dialog's procedures ---
    void chk_Displayed_Click();
    // Returns true when the collection was changed and the lists refilled.
    bool cmd_OK_Click();
    void cmd_Cancel_Click();

private:
    void Form_Load();
    void refill(int page);

    sc::Module& m_;
    form_Main& main_;
};
