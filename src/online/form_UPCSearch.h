#pragma once
// The bar-code look-up: fills the DVD editor from the maker's answer page
// for a DVD's UPC, typed or scanned with the bar-code reader, and can fetch
// the DVD's cover shot into the picture folder.

#include "online/Barcode.h"
#include "online/OnlineHosts.h"
#include "core/Http.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sc {
struct Module;
class TitleEditor;
}

class form_UPCSearch : public QDialog {
    Q_OBJECT
public:
    // editor: the DVD editor the values go to.
    form_UPCSearch(sc::Module& m, sc::TitleEditor* editor, QWidget* parent = nullptr);
    ~form_UPCSearch() override;

    QLabel* lab_Explanation = nullptr;
    QLineEdit* txt_UPC = nullptr;
    QCheckBox* chk_OverwriteExisting = nullptr;
    QCheckBox* chk_Covershot = nullptr;
    QPushButton* cmd_Search = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QLabel* img_Icon = nullptr;
    QLabel* lab_Status = nullptr;
    // Fetches the answer page and the cover shot.
    platform::Http Inet1;

    // Enter (13) decodes the reader's keys collected so far into the UPC
    // box; any other key's text is collected.
    void CollectReaderKey(int keyAscii, const QString& text);
    QString readerBuffer() const { return buffer_; }

    void cmd_Search_Click();
    void img_Icon_Click();
    void cmd_Cancel_Click();

    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void fillEditor(sc::TitleEditor& editor, const online::UpcAnswer& answer);
    QString downloadCovershot(sc::TitleEditor& editor, const QString& link);
    void message(const QString& text);

    sc::Module& m_;
    QPointer<sc::TitleEditor> editor_;
    online::OnlineHosts hosts_;
    QString buffer_;
    bool running_ = false;
    bool closePending_ = false;
    bool unloaded_ = false;
};

namespace online {

// Shows the bar-code look-up modally over a DVD editor.
void ShowUPCSearch(sc::Module& m, QWidget* editor);

// Makes it available to the DVD editor (Module::OpenUPCSearch).
void InstallUPCSearch(sc::Module& m);

} // namespace online
