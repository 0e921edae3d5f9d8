#pragma once
// The frame of the two title windows, the title editor and the title
// viewer: the five pages of a title's fields with their captions, the
// rating strip, the address row and the picture page, and what they do
// alike.

#include "editorparts/EditorFields.h"
#include "editorparts/EditorFrame.h"
#include "editorparts/EditorParts.h"

#include <QHash>
#include <QString>
#include <array>
#include <optional>

class QAction;
class QComboBox;
class QFormLayout;
class QFrame;
class QLabel;
class QPushButton;
class QToolBar;
class QVBoxLayout;

namespace sc {

struct Module;

class TitleFrame : public EditorFrame {
    Q_OBJECT
public:
    ~TitleFrame() override;

    // --- controls, named as the program names them ---
    QPushButton *cmd_Save = nullptr, *cmd_Apply = nullptr, *cmd_Close = nullptr;
    QFrame* frm_Stars = nullptr;
    std::array<QLabel*, 21> img_Star{};   // 1..20; 0 unused
    QToolBar* tlb_RatingSwitch = nullptr;
    QComboBox* cmb_Stars = nullptr;
    QToolBar* tlb_ButtonURL = nullptr;
    QFrame* pic_Picture = nullptr;
    QLabel* img_Picture = nullptr;
    QToolBar* tlb_ButtonPicture = nullptr;
    QLabel *lab_Genre = nullptr, *lab_Country = nullptr, *lab_Language = nullptr, *lab_Subtitles = nullptr,
           *lab_Extras = nullptr;
    std::array<QLabel*, 2> lab_Date{};   // 0 "Released", 1 "Date"

    // A control by object name; nullptr when the window has none.
    QWidget* control(const QString& objectName) const { return controls_.value(objectName); }
    // Text of a field control as it is stored, and setting it as the
    // program sets it: a text from a title is never cut to the typing
    // limit; a yes/no box is ticked by anything but "No".
    QString controlText(const QString& objectName) const;
    void setControlText(const QString& objectName, const QString& text);
    // The picture file name the title carries (the frame's tool tip).
    QString pictureName() const;
    // The toolbar and menu actions by key ("Standards", "Browse", "Minus", ...).
    QAction* buttonAction(QToolBar* bar, const QString& key) const { return ToolButtonAction(bar, key); }

    // The closing button: the edits are dropped.
    void cmd_Close_Click();
    void cmb_Stars_Click();
    void tlb_RatingSwitch_ButtonClick(const QString& key);
    void img_Picture_DblClick();
    virtual void tlb_ButtonURL_ButtonClick();
    virtual void tlb_ButtonPicture_ButtonClick(const QString& key);
    // The captions that fill their field: "Genre", "Country", "Language",
    // "Subtitles", "Extras" (F5 to F9); today's date (0 Released, 1 Date).
    virtual void pickCaption_Click(const QString& field);
    virtual void lab_Date_Click(int index);

protected:
    TitleFrame(Module& shared, QWidget* parent, Qt::WindowFlags extraFlags = {});

    // The foot with "OK", "Apply" and the closing button's caption.
    void closeTitleFrame(const QString& closeText, const std::function<void(QToolBar*)>& commands,
                         const std::function<void()>& onOk, const std::function<void()>& onApply);

    // The five pages of a title with their captions; buildPage makes pages
    // 0 to 3, the picture page is the frame's.
    void addTitlePages(const std::function<QWidget*(int page)>& buildPage);
    // The control of c under `name` (c.control when empty), known by it.
    QWidget* addControl(const EditorControl& c, QWidget* parent, const QString& name = QString());
    // The caption of a control: the ones that fill their field act when
    // clicked; any other shows the field's name.
    QLabel* fieldCaption(const EditorControl& c, QWidget* page);

    // A page's layout: the rows across the top, two columns of boxes under
    // them. The window adds what comes below.
    struct PageForms {
        QVBoxLayout* box = nullptr;
        QFormLayout *top = nullptr, *left = nullptr, *right = nullptr;
    };
    static PageForms pageForms(QWidget* page);
    static QFormLayout* formLayout();
    // The notes page's foot: the rating strip, then the address box (moved
    // there from the top rows) with its button.
    void addNotesFoot(QWidget* page, QFormLayout* top, QFormLayout* foot);
    // The picture page with its caption box.
    QWidget* buildPicturePage();

    // The F keys both windows know: F5 to F9 open the pick captions; then
    // the frame's keys.
    bool TitleKeyUp(int key);

    // The rating of the category chosen, on the scale of stars_.
    void drawRating(bool reposition);

    // The picture page for a picture name: the picture, else the
    // placeholder. A picture file that is gone is reported; when the page
    // is first filled, OK drops it from the title, Cancel keeps it (and
    // with keptEnablesRemove, Remove stays on for it).
    void fillPicturePage(const QString& name, bool keptEnablesRemove);
    // The same after a step: a picture that is gone is reported and kept.
    void refreshPicture(bool missingEnablesRemove);
    // The picture at path, else with no path the placeholder; false, with
    // nothing shown, when the file is gone.
    bool showPictureFile(const QString& path);
    virtual void displayPicture(const QString& path);
    QString placeholder() const;
    // The picture file a person chooses from `folder` on, and where it
    // goes in the picture folder; nothing when none was chosen.
    struct PictureChoice {
        QString source, target;
    };
    std::optional<PictureChoice> choosePicture(const QString& folder);
    // A picture now in the picture folder is the title's.
    void showChosenPicture(const QString& path);
    // Remove asks, then leaves the title without a picture.
    void removePicture();

    bool eventFilter(QObject* watched, QEvent* event) override;

    Module& shared_;
    QHash<QString, QWidget*> controls_;
    FieldTexts fields_;
    int stars_ = 8;   // "Stars" as read at the load
};

} // namespace sc
