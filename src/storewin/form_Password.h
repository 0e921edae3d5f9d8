#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The prompt that holds a protected collection until its password is typed.
// OK is possible only with the right password; Escape rejects the dialog and
// the caller decides what that ends (the program at start-up).
class form_Password : public QDialog {
    Q_OBJECT
public:
    // stored: the Data row's Password as kept in the file.
    explicit form_Password(const QString& stored, QWidget* parent = nullptr);

    QLabel* lab_Text = nullptr;
    QLineEdit* txt_Password = nullptr;
    QPushButton* cmd_OK = nullptr;
    QLabel* img_Lock = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QTimer* tim_Check = nullptr;   // the check after a pause in typing

private:
    void txt_Password_Change();
    void showMatch(bool ok);

    QString stored_;
};

namespace sc {
// Serves the collections' password prompt (SetPasswordPrompt) with this
// dialog, opened modally over the given owner.
void InstallPasswordPrompt();
}
