#pragma once
#include "editorparts/EditorFrame.h"

#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class form_Main;

namespace sc {
struct Module;
}

// The customer dialog: a new customer (DialogMode "New") or the one of
// CurrentCustomerID ("Edit"), on three pages; stepping through the main
// window's customer list; the Phone, Cellular, Email and Homepage captions
// dial, mail and visit.
class form_Customers : public sc::EditorFrame {
    Q_OBJECT
public:
    // Boxes 0..11 are one-line boxes, 12 the notes.
    static constexpr int Boxes = 13;
    static constexpr int NotesBox = 12;
    static constexpr int HomepageBox = 11;

    form_Customers(sc::Module& m, form_Main& f);
    ~form_Customers() override;

    std::array<QWidget*, Boxes> txt_CustomerProperty{};
    // Captions of the boxes; 5 Phone, 6 Cellular, 8 Email and 9 Homepage
    // are the clickable ones.
    std::array<QLabel*, 10> lab_CustomerProperty{};
    QPushButton* cmd_OK = nullptr;
    QPushButton* cmd_Apply = nullptr;
    QPushButton* cmd_Cancel = nullptr;

    QLineEdit* box(int index) const;   // 0..11
    QPlainTextEdit* notesBox() const;
    QString boxText(int index) const;
    void setBoxText(int index, const QString& text);

    void Form_Load();
    void ShowCustomer();
    void txt_CustomerProperty_Change(int index);
    void tab_Main_Click() override;
    void lab_CustomerProperty_Click(int index);
    void tlb_Buttons_ButtonClick(const QString& key);
    void tlb_Step_ButtonClick(const QString& key) override;
    // Returns false when the key was not one of the dialog's.
    bool Form_KeyUp(int key, Qt::KeyboardModifiers shift);
    // True when the customer was stored.
    bool cmd_Apply_Click();
    void cmd_OK_Click();
    void cmd_Cancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void serveKey(int key, Qt::KeyboardModifiers modifiers) override;

private:
    void buildControls();

    sc::Module& m_;
    form_Main& f_;
    bool centred_ = false;
};
