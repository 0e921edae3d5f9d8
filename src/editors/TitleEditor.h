#pragma once
// The title editor shared by the three media: five pages of controls named
// after the title fields, loading a title, storing it on Apply and OK, the
// keys, stepping through the main window's list, the star ratings, the
// status caption and the picture page.

#include "editorparts/EditorFields.h"
#include "editorparts/TitleFrame.h"

#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class form_Main;
class ListView;

namespace dao {
class Recordset;
}

namespace sc {

struct Module;

class TitleEditor : public TitleFrame {
    Q_OBJECT
public:
    ~TitleEditor() override;

    const EditorMedium& medium() const { return medium_; }
    Module& module() const { return m_; }

    // --- controls, named as the program names them ---
    QLineEdit* txt_Savings = nullptr;
    QLabel* lab_Number = nullptr;
    QLabel* lab_StatusCaption = nullptr;  // lab_Text(23), "Status"

    QLineEdit* lineEdit(const QString& objectName) const;
    QComboBox* comboBox(const QString& objectName) const;
    QPlainTextEdit* memo(const QString& objectName) const;
    QCheckBox* checkBox(const QString& objectName) const;

    // Hands a value over under a property key (look-ups); false when the
    // editor has no such control.
    bool setPropertyValue(const QString& key, const QString& value);

    // Makes a picture file of the picture folder the title's picture, shown
    // at once with Remove enabled (a cover shot fetched for the title).
    void showPicture(const QString& path);

    // --- the window's procedures ---
    void Form_Load();   // also run by the first showing
    // Loads the title whose ID is CurrentID (ShowTape, ShowLD, ShowDVD);
    // false when it could not be read (the controls are left as they were).
    bool ShowTitle();
    // Returns true when the title was stored.
    bool cmd_Apply_Click();
    void cmd_Save_Click();
    void txt_Title_Change();
    void cmb_Status_Change();
    // Returns false when the key is not one of the window's.
    bool Form_KeyUp(int key, Qt::KeyboardModifiers shift);

    // The whole-editor commands: "New", "Standards", "Download", "UPCSearch";
    // and the Download button's source menu by key ("IMDb", "IE", "DVDE").
    void tlb_Buttons_ButtonClick(const QString& key);
    void tlb_Buttons_ButtonMenuClick(const QString& key);
    // The Number caption fills in the next free number.
    void lab_Number_Click();
    // The savings display from the two price boxes.
    void txt_Price_Change();
    // PickListTarget's number of this editor: Tape 1, LaserDisc 2, DVD 3.
    int pickListNumber() const;

    // How a pick menu is popped up: returns the item chosen, nullptr when
    // the menu was cancelled. Tests choose the item; unset = QMenu::exec.
    using PickMenuHook = std::function<QAction*(QMenu* menu, const QPoint& globalPos)>;
    static void setPickMenuHook(PickMenuHook hook);

    // The main window the editor works with; nullptr without one.
    form_Main* mainWindow() const;
    // The open editor of a medium letter; nullptr when none is open.
    static TitleEditor* openEditor(QChar letter);

    // The frame's procedures as the editor serves them: the step goes
    // through the main window's list; the URL button visits web addresses
    // only.
    void tab_Main_Click() override;
    void tlb_Step_ButtonClick(const QString& key) override;
    void tlb_ButtonPicture_ButtonClick(const QString& key) override;
    void tlb_ButtonURL_ButtonClick() override;
    void lab_Date_Click(int index) override;

protected:
    TitleEditor(Module& m, const EditorMedium& medium, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void serveKey(int key, Qt::KeyboardModifiers modifiers) override;
    void pickCaption_Click(const QString& field) override;
    void displayPicture(const QString& path) override;

public:
    void done(int r) override;

private:
    void buildControls();
    void wireTools();
    void newTitle();
    void insertStandards();
    void lookupHandOff(const QString& source, const std::function<void()>& restorePointer);
    enum class PickField { Genre, Country, Language, Subtitles, Extras };
    void popPickMenu(PickField field);
    QWidget* buildPage(int page);
    void addCommands(QToolBar* bar);
    void fillPickLists();
    void loadRecord(dao::Recordset& rs);
    void writeRecord(dao::Recordset& rs) const;
    void focusFirstField(int page);
    void showPicturePage();
    void fillPicturePage();
    void refreshPicture();
    QString pictureFolder() const;
    bool browsePicture();
    void Form_Unload();
    bool isReferenceDatabase() const;
    dao::Recordset* recordset() const;
    ListView* stepList() const;

    Module& m_;
    const EditorMedium& medium_;
    bool loaded_ = false;
    bool unloaded_ = false;
    enum class PicturePending { Fill, Refresh, None } picturePending_ = PicturePending::Fill;
};

} // namespace sc
