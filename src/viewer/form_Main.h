#pragma once
// The title viewer's window: the five pages of the title editors in one
// window, one frame of medium fields per medium of which the open file's
// is shown, saving into the same file and stepping through the folder's
// title files of that medium.

#include "editorparts/EditorParts.h"
#include "platform/FocusWatch.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <array>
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

namespace viewer {

struct Module;

class form_Main : public QDialog {
    Q_OBJECT
public:
    explicit form_Main(Module& m, QWidget* parent = nullptr);
    ~form_Main() override;

    // --- controls, named as the program names them ---
    QTabWidget* tab_Main = nullptr;
    QPushButton *cmd_Save = nullptr, *cmd_Apply = nullptr, *cmd_Close = nullptr;
    QToolBar *tlb_Buttons = nullptr, *tlb_Step = nullptr;
    // By medium index: 0 Tape, 1 DVD, 2 LaserDisc.
    std::array<QFrame*, 3> frm_Medium{};   // frm_Tape, frm_DVD, frm_LD
    std::array<QLineEdit*, 3> txt_Savings{};
    std::array<QLabel*, 3> lab_Status{};
    QFrame* frm_Stars = nullptr;
    std::array<QLabel*, 21> img_Star{};   // 1..20
    QToolBar* tlb_RatingSwitch = nullptr;
    QComboBox* cmb_Stars = nullptr;
    QToolBar* tlb_ButtonURL = nullptr;
    QFrame* pic_Picture = nullptr;
    QLabel* img_Picture = nullptr;
    QToolBar* tlb_ButtonPicture = nullptr;
    QLabel *lab_Genre = nullptr, *lab_Country = nullptr, *lab_Language = nullptr, *lab_Subtitles = nullptr,
           *lab_Extras = nullptr;
    std::array<QLabel*, 2> lab_Date{};   // 0 "Released", 1 "Date"
    QMenu *mnu_Languages = nullptr, *mnu_Extras = nullptr, *mnu_Genres = nullptr, *mnu_Countries = nullptr;
    std::vector<QAction*> mnu_Language, mnu_Extra, mnu_Genre, mnu_Country;   // items 0..30

    // A control by object name ("txt_Title", "cmb_Status(1)", "txt_Chapters(2)").
    QWidget* control(const QString& objectName) const { return controls_.value(objectName); }
    QString controlText(const QString& objectName) const;
    void setControlText(const QString& objectName, const QString& text);
    // The control that holds a file's key for the open medium; nullptr when
    // the medium keeps none.
    QWidget* controlFor(const QString& section, const QString& key) const;
    // The medium shown: 'T', 'D', 'L'; null without one.
    QChar medium() const { return medium_; }
    // False for a file whose name is not a title file's: it is not saved.
    bool canSave() const { return canSave_; }
    QString pictureName() const;
    QAction* buttonAction(QToolBar* bar, const QString& key) const { return sc::ToolButtonAction(bar, key); }

    // --- the window's procedures ---
    // Shows the frame of a medium word and fills the combo boxes.
    void setMedium(const QString& mediumWord);
    // Reads the file at path into the window (LoadTitleTape, -DVD, -LD);
    // false, with a message and the window unchanged, when it cannot be read.
    bool LoadTitle(const QString& path);
    // Rewrites the file from the window; false when nothing was written
    // (a file of another name, a failed write: the edits stay).
    bool SaveTitle();
    void cmd_Save_Click();
    void cmd_Apply_Click();
    void cmd_Close_Click();
    void txt_Title_Change();
    void tab_Main_Click();
    // "Minus" or "Plus".
    void tlb_Step_ButtonClick(const QString& key);
    void insertStandards();
    void cmb_Stars_Click();
    void tlb_RatingSwitch_ButtonClick(const QString& key);
    void tlb_ButtonPicture_ButtonClick(const QString& key);
    void img_Picture_DblClick();
    void tlb_ButtonURL_ButtonClick();
    void lab_Date_Click(int index);
    void txt_Price_Change(int index);
    void cmb_Status_Change(int index);
    // "Genre", "Country", "Language", "Subtitles", "Extras".
    void popPickMenu(const QString& field);
    // An item of the pick menu last shown was chosen.
    void pickChosen(QAction* chosen);
    // False when the key is not one of the window's.
    bool Form_KeyUp(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A pick field's caption, menu, menu items and the control it fills.
    struct PickMenu {
        QLabel* caption = nullptr;
        QMenu* menu = nullptr;
        std::vector<QAction*>* items = nullptr;
        QString target;
    };
    PickMenu pickMenuOf(const QString& field);
    void buildControls();
    QWidget* buildPage(int page);
    QWidget* buildMediumFrame(int index, QWidget* parent);
    QWidget* addControl(const sc::EditorControl& c, QWidget* parent, int index = -1);
    void buildMenus();
    void fillCombos();
    void setOkDefault(bool on);
    void drawRating(bool reposition);
    void showPicturePage();
    void fillPicturePage();
    void refreshPicture();
    void displayPicture(const QString& path);
    QString storedCaption() const;
    QString placeholder() const;
    void browsePicture();
    int mediumIndex() const;

    Module& m_;
    QHash<QString, QWidget*> controls_;
    sc::FieldTexts fields_;
    QChar medium_;
    bool canSave_ = false;
    int stars_ = 8;
    // The ratings as the file gave them: a rating left as it was is written
    // back as it was read.
    std::array<QString, 4> readRatings_;
    std::array<int, 4> readHalfStars_{};
    bool picturePending_ = true;
    // The field of the pick menu shown, and which of its items were ticked.
    QString pickField_;
    std::vector<bool> pickTicked_;
    platform::FocusWatch focusWatch_;   // last: it goes first
};

} // namespace viewer
