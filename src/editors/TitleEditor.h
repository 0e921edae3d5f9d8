#pragma once
// The title editor shared by the three media: five pages of controls named
// after the title fields, loading a title, storing it on Apply and OK, the
// keys, stepping through the main window's list, the star ratings, the
// status caption and the picture page.

#include "editorparts/EditorFields.h"
#include "editorparts/EditorParts.h"
#include "platform/FocusWatch.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class form_Main;
class ListView;

namespace dao {
class Recordset;
}

namespace sc {

struct Module;

class TitleEditor : public QDialog {
    Q_OBJECT
public:
    ~TitleEditor() override;

    const EditorMedium& medium() const { return medium_; }
    Module& module() const { return m_; }

    // --- controls, named as the program names them ---
    QPushButton *cmd_Save = nullptr, *cmd_Apply = nullptr, *cmd_Close = nullptr;
    QToolBar* tlb_Buttons = nullptr;
    QToolBar* tlb_Step = nullptr;
    QTabWidget* tab_Main = nullptr;
    QFrame* frm_Stars = nullptr;
    std::array<QLabel*, 21> img_Star{};   // 1..20; 0 unused
    QToolBar* tlb_RatingSwitch = nullptr;
    QComboBox* cmb_Stars = nullptr;
    QToolBar* tlb_ButtonURL = nullptr;
    QFrame* pic_Picture = nullptr;
    QLabel* img_Picture = nullptr;
    QToolBar* tlb_ButtonPicture = nullptr;
    QLineEdit* txt_Savings = nullptr;
    QLabel *lab_Genre = nullptr, *lab_Country = nullptr, *lab_Language = nullptr, *lab_Subtitles = nullptr,
           *lab_Extras = nullptr, *lab_Number = nullptr;
    std::array<QLabel*, 2> lab_Date{};   // 0 "Released", 1 "Date"
    QLabel* lab_StatusCaption = nullptr;  // lab_Text(23), "Status"

    // The control of a title field by object name or by property key;
    // nullptr when this medium has none.
    QWidget* control(const QString& objectName) const { return controls_.value(objectName); }
    QWidget* controlByProperty(const QString& key) const;
    QLineEdit* lineEdit(const QString& objectName) const;
    QComboBox* comboBox(const QString& objectName) const;
    QPlainTextEdit* memo(const QString& objectName) const;
    QCheckBox* checkBox(const QString& objectName) const;

    // Text of a field control as it is stored, and setting it as the
    // program sets it: a text from a record is never cut to the typing
    // limit; a yes/no box is ticked by anything but "No".
    QString controlText(const QString& objectName) const;
    void setControlText(const QString& objectName, const QString& text);
    // Hands a value over under a property key (look-ups); false when the
    // editor has no such control.
    bool setPropertyValue(const QString& key, const QString& value);

    // The picture file name the title carries (the frame's tool tip).
    QString pictureName() const;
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
    void cmd_Close_Click();
    void txt_Title_Change();
    void tab_Main_Click();
    // "Minus" or "Plus".
    void tlb_Step_ButtonClick(const QString& key);
    void cmb_Stars_Click();
    void tlb_RatingSwitch_ButtonClick(const QString& key);
    void cmb_Status_Change();
    void tlb_ButtonPicture_ButtonClick(const QString& key);
    void img_Picture_DblClick();
    void tlb_ButtonURL_ButtonClick();
    // Returns false when the key is not one of the window's.
    bool Form_KeyUp(int key, Qt::KeyboardModifiers shift);

    // The whole-editor commands: "New", "Standards", "Download", "UPCSearch";
    // and the Download button's source menu by key ("IMDb", "IE", "DVDE").
    void tlb_Buttons_ButtonClick(const QString& key);
    void tlb_Buttons_ButtonMenuClick(const QString& key);
    // Captions that fill their field: pick menus, next free number, today.
    void lab_Genre_Click();
    void lab_Country_Click();
    void lab_Language_Click();
    void lab_Subtitles_Click();
    void lab_Extras_Click();
    void lab_Number_Click();
    void lab_Date_Click(int index);   // 0 Released, 1 Date
    // The savings display from the two price boxes.
    void txt_Price_Change();
    // PickListTarget's number of this editor: Tape 1, LaserDisc 2, DVD 3.
    int pickListNumber() const;

    // How a pick menu is popped up: returns the item chosen, nullptr when
    // the menu was cancelled. Tests choose the item; unset = QMenu::exec.
    using PickMenuHook = std::function<QAction*(QMenu* menu, const QPoint& globalPos)>;
    static void setPickMenuHook(PickMenuHook hook);

    // The toolbar and menu actions by key ("New", "Browse", "Minus", ...).
    QAction* buttonAction(QToolBar* bar, const QString& key) const;

    // The main window the editor works with; nullptr without one.
    form_Main* mainWindow() const;
    // The open editor of a medium letter; nullptr when none is open.
    static TitleEditor* openEditor(QChar letter);

protected:
    TitleEditor(Module& m, const EditorMedium& medium, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    QWidget* buildStars(QWidget* parent);
    QWidget* buildPicturePage();
    QWidget* makeControl(const EditorControl& c, QWidget* parent);
    QToolBar* makeToolBar(const QString& name, QWidget* parent);
    QAction* addButton(QToolBar* bar, const QString& key, const QString& toolTip, const QIcon& icon);
    void fillPickLists();
    void loadRecord(dao::Recordset& rs);
    void writeRecord(dao::Recordset& rs) const;
    void drawRating(bool reposition);
    void setOkDefault(bool on);
    void focusFirstField(int page);
    void showPicturePage();
    void fillPicturePage();
    void refreshPicture();
    void displayPicture(const QString& path);
    QString placeholder() const;
    QString pictureFolder() const;
    bool browsePicture();
    void Form_Unload();
    bool isReferenceDatabase() const;
    dao::Recordset* recordset() const;
    ListView* stepList() const;

    Module& m_;
    const EditorMedium& medium_;
    QHash<QString, QWidget*> controls_;
    FieldTexts fields_;
    int stars_ = 8;   // "Stars" as read at the load
    bool loaded_ = false;
    bool unloaded_ = false;
    enum class PicturePending { Fill, Refresh, None } picturePending_ = PicturePending::Fill;
    platform::FocusWatch focusWatch_;   // last: it goes first
};

} // namespace sc
