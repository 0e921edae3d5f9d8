#pragma once
#include <QChar>
#include <QDialog>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolBar;
class QTreeWidget;
class form_Main;

namespace sc {
struct Module;
}

// The text import dialog: a delimited text file becomes a new collection.
// The person picks the file, the medium, the separator and quotation marks,
// views the values of the first line and tells which property each value
// position fills; OK names the new collection, builds it and opens it.
class form_Import : public QDialog {
    Q_OBJECT
public:
    form_Import(sc::Module& m, form_Main& main, QWidget* parent = nullptr);
    ~form_Import() override;

    // --- controls, named as the program names them ---
    QLabel* img_Icon = nullptr;
    QLabel* lab_Header = nullptr;
    QLineEdit* txt_ImportFile = nullptr;
    QToolBar* tlb_Browse = nullptr;
    QToolBar* tlb_Formats = nullptr;   // "Tapes", "DVDs", "LDs"
    QLineEdit* txt_Separator = nullptr;
    QCheckBox* chk_QuotationMarks = nullptr;
    QPushButton* cmd_ViewProperties = nullptr;
    QTreeWidget* lst_Import = nullptr;   // "Text Value", "Property"
    QComboBox* cmb_Property = nullptr;
    QPushButton* cmd_Assign = nullptr;
    QPushButton* cmd_OK = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QProgressBar* prg_Import = nullptr;

    // The quote string: a quotation mark while chk_QuotationMarks is ticked.
    QString txt_String;

    QAction* formatButton(const QString& key) const;
    // "T", "D" or "L".
    QChar medium() const { return medium_; }
    // The property of each preview row, in order.
    QStringList assignedProperties() const;
    QStringList propertyChoices() const;

    // --- the dialog's procedures ---
    void tlb_Browse_ButtonClick();
    void tlb_Formats_ButtonClick(const QString& key);
    void chk_QuotationMarks_Click();
    void cmd_ViewProperties_Click();
    void lst_Import_Click();
    void cmd_Assign_Click();
    // Returns true when the new collection was made and opened.
    bool cmd_OK_Click();
    void cmd_Cancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    bool importInto(const QString& path);

    sc::Module& m_;
    form_Main& main_;
    QChar medium_ = QLatin1Char('T');
};
