#pragma once
#include <QDialog>
#include <QString>
#include <array>

class QDateTime;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace sc {
struct Module;
}

// Database > Properties: the open collection file's facts and title counts,
// the descriptive fields of its Data row, and its own password.
class form_Properties : public QDialog {
    Q_OBJECT
public:
    explicit form_Properties(sc::Module& m, QWidget* parent = nullptr);

    // Shown in both password boxes while a stored password is untouched; it
    // is neither the password nor its stored form.
    static QString placeholder();

    QTabWidget* tab_Main = nullptr;
    QPushButton* cmd_OK = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    // Page "General "
    QLineEdit* txt_Name = nullptr;
    QLineEdit* txt_Type = nullptr;
    QLineEdit* txt_Location = nullptr;
    QLineEdit* txt_Filename = nullptr;
    QLineEdit* txt_Size = nullptr;
    QLineEdit* txt_DateCreated = nullptr;
    QLineEdit* txt_DateModified = nullptr;
    QLineEdit* txt_DateAccessed = nullptr;
    // Page "Info "
    QLineEdit* txt_Title = nullptr;
    QLineEdit* txt_Author = nullptr;
    QLineEdit* txt_Company = nullptr;
    QPlainTextEdit* txt_Comments = nullptr;
    QLabel* lab_Tapes = nullptr;
    QLabel* lab_LDs = nullptr;
    QLabel* lab_DVDs = nullptr;
    // Page "Password "
    std::array<QLineEdit*, 2> txt_Password{};
    QPushButton* cmd_Password = nullptr;

    bool passwordEdited() const { return passwordEdited_; }

    // "12.5 KB (12800 Bytes)" in the user's number format.
    static QString sizeText(qint64 bytes);
    static QString timeText(const QDateTime& t);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void tab_Main_Click(int page);
    void txt_Password_Change();
    void cmd_Password_Click();
    void cmd_OK_Click();

    sc::Module& m_;
    QString stored_;
    bool passwordEdited_ = false;
};
