#pragma once
// "Calculate Value": the number of titles, their value, the money spent and
// saved, for the selected titles or for whole media.

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace sc {
struct Module;
class ValueTotals;
}

class form_Value : public QDialog {
    Q_OBJECT
public:
    explicit form_Value(sc::Module& m, QWidget* parent = nullptr);

    QLabel* img_Icon = nullptr;
    QLabel* Label1 = nullptr;     // element 0, the heading
    QLabel* lab_Text = nullptr;   // element 0
    QToolBar* tlb_Value = nullptr;
    QLineEdit *txt_Number = nullptr, *txt_ActualValue = nullptr, *txt_MoneySpent = nullptr,
              *txt_MoneySaved = nullptr, *txt_Percent = nullptr;
    QPushButton* cmd_Close = nullptr;

    // The toggle buttons by key: "Selected", "Tapes", "DVDs", "LDs".
    QAction* button(const QString& key) const;

    void Form_Load();
    // Runs after the click has toggled the button.
    void tlb_Value_ButtonClick(const QString& key);
    void cmd_Close_Click();

    // The "Price" and "Price Paid" texts of a title; "" when it is missing.
    QString GetPriceTitle(const QString& medium, long long id) const;
    QString GetPricePaidTitle(const QString& medium, long long id) const;

private:
    void computeTotals();
    QString titleField(const QString& medium, long long id, const QString& field) const;

    sc::Module& m_;
};
