#pragma once
// The title viewer's window: the five pages of the title editors in one
// window, one frame of medium fields per medium of which the open file's
// is shown, saving into the same file and stepping through the folder's
// title files of that medium.

#include "editorparts/TitleFrame.h"

#include <QString>
#include <array>
#include <vector>

class QLineEdit;
class QMenu;

namespace viewer {

struct Module;

class form_Main : public sc::TitleFrame {
    Q_OBJECT
public:
    explicit form_Main(Module& m, QWidget* parent = nullptr);
    ~form_Main() override;

    // --- controls, named as the program names them ---
    // By medium index: 0 Tape, 1 DVD, 2 LaserDisc.
    std::array<QFrame*, 3> frm_Medium{};   // frm_Tape, frm_DVD, frm_LD
    std::array<QLineEdit*, 3> txt_Savings{};
    std::array<QLabel*, 3> lab_Status{};
    QMenu *mnu_Languages = nullptr, *mnu_Extras = nullptr, *mnu_Genres = nullptr, *mnu_Countries = nullptr;
    std::vector<QAction*> mnu_Language, mnu_Extra, mnu_Genre, mnu_Country;   // items 0..30

    // The controls go by object name ("txt_Title", "cmb_Status(1)",
    // "txt_Chapters(2)"). The control that holds a file's key for the open medium; nullptr when
    // the medium keeps none.
    QWidget* controlFor(const QString& section, const QString& key) const;
    // The medium shown: 'T', 'D', 'L'; null without one.
    QChar medium() const { return medium_; }
    // False for a file whose name is not a title file's: it is not saved.
    bool canSave() const { return canSave_; }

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
    void txt_Title_Change();
    void insertStandards();
    void txt_Price_Change(int index);
    void cmb_Status_Change(int index);
    // "Genre", "Country", "Language", "Subtitles", "Extras".
    void popPickMenu(const QString& field);
    // An item of the pick menu last shown was chosen.
    void pickChosen(QAction* chosen);
    // False when the key is not one of the window's.
    bool Form_KeyUp(int key);

    // The frame's procedures as the viewer serves them: the step goes
    // through the folder's title files of the medium, saving nothing.
    void tlb_Step_ButtonClick(const QString& key) override;
    void tab_Main_Click() override;
    void lab_Date_Click(int index) override;
    void tlb_ButtonPicture_ButtonClick(const QString& key) override;
    void tlb_ButtonURL_ButtonClick() override;

protected:
    void serveKey(int key, Qt::KeyboardModifiers modifiers) override;
    void pickCaption_Click(const QString& field) override { popPickMenu(field); }
    void displayPicture(const QString& path) override;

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
    void showPicturePage();
    QString storedCaption() const;
    void browsePicture();
    int mediumIndex() const;

    Module& m_;
    QChar medium_;
    bool canSave_ = false;
    // The ratings as the file gave them: a rating left as it was is written
    // back as it was read.
    std::array<QString, 4> readRatings_;
    std::array<int, 4> readHalfStars_{};
    bool picturePending_ = true;
    // The field of the pick menu shown, and which of its items were ticked.
    QString pickField_;
    std::vector<bool> pickTicked_;
};

} // namespace viewer
