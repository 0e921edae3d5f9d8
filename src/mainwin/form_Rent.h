#pragma once
#include <QDialog>
#include <QIcon>
#include <QList>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class ListView;
class form_Main;

namespace sc {
struct Module;
}

// The rent dialog: lends the titles selected on the main window's page to
// the customer chosen here, with one rent date. The Rent command sets
// DialogMode "Rent" and SelectedKeys before it shows the dialog modally.
class form_Rent : public QDialog {
    Q_OBJECT
public:
    form_Rent(sc::Module& m, form_Main& f);
    ~form_Rent() override;

    std::array<QLabel*, 1> lab_Text{};
    ListView* lst_Rent = nullptr;   // the customers: key "C" + CustomerID, Name, ID
    QLabel* lab_Date = nullptr;
    QLineEdit* txt_Date = nullptr;
    QPushButton* cmd_OK = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QList<QIcon> imglst_Icons;

    void Form_Load();
    void lab_Date_Click();
    void cmd_OK_Click();
    void cmd_Cancel_Click();
    void lst_Rent_ColumnClick(int column);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateOK();

    sc::Module& m_;
    form_Main& f_;
    int lastSortKey_ = -1;   // -1: unset
    bool centred_ = false;
};
