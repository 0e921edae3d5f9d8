#pragma once
// Pieces of the title editors that the title viewer builds its window from
// as well: field controls and their texts, captions, toolbars, the rating
// strip, the picture page, the status caption's look and the standards.

#include "editorparts/EditorFields.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QIcon;
class QLabel;
class QLineEdit;
class QToolBar;
class QWidget;

namespace sc {

struct StandardsRecord;
struct ValuesRecord;

// A toolbar of small picture buttons; each button carries its key as its
// object name and data.
QToolBar* MakeToolBar(const QString& name, QWidget* parent);
QAction* AddToolButton(QToolBar* bar, const QString& key, const QString& toolTip, const QIcon& icon);
// The button of a key; nullptr when the bar has none.
QAction* ToolButtonAction(const QToolBar* bar, const QString& key);

// The field controls of a window and their texts. A text the program puts
// in is never cut by the typing limit (the limit is raised for it), and a
// memo box that was not changed gives back exactly the text it was given,
// line breaks and all; an edited one keeps "\r\n" where that was given.
class FieldTexts {
public:
    // The control of c: a line box with its typing limit, a memo box, an
    // editable combo box that completes nothing, or a yes/no box. Named
    // objectName, else c.control.
    QWidget* makeControl(const EditorControl& c, QWidget* parent, const QString& objectName = QString());

    // A yes/no box gives "Yes" or "No".
    QString text(const QWidget* control) const;
    // A yes/no box is ticked by anything but "No".
    void setText(QWidget* control, const QString& text);

private:
    QHash<const QWidget*, int> typingLimits_;
    QHash<const QWidget*, QString> memoGiven_;
};

// A caption; with a tool tip it is one that acts when clicked: dark blue,
// with a hand pointer.
QLabel* MakeCaption(const QString& text, QWidget* parent, const QString& name = QString(),
                    const QString& toolTip = QString());
// Runs onClick when the left mouse button is released over w.
void OnClick(QWidget* w, std::function<void()> onClick);

// The rating strip: the caption "Stars", the half-star images
// "img_Star(1)".."img_Star(20)", the switch "tlb_RatingSwitch" with the
// buttons "Minus" and "Plus", and the category box "cmb_Stars" (Movie,
// Video, Audio, Extras).
struct RatingFrame {
    QFrame* frame = nullptr;
    std::array<QLabel*, 21> stars{};   // 1..20
    QToolBar* switcher = nullptr;
    QComboBox* category = nullptr;
};
RatingFrame BuildRatingFrame(QWidget* parent);

// The picture page: the frame "pic_Picture" with the image "img_Picture"
// (hidden until a picture is shown), the caption box below it and the
// toolbar "tlb_ButtonPicture" with "Browse" and "Remove".
struct PicturePage {
    QWidget* page = nullptr;
    QFrame* frame = nullptr;
    QLabel* image = nullptr;
    QToolBar* buttons = nullptr;
};
PicturePage BuildPicturePage(QLineEdit* caption);

// The look of a status caption for a status text: the button-text colour
// and normal weight for an empty text, the colour and bold flag of the
// first status value equal to it, and no change for an unknown one.
void ShowStatusLook(const ValuesRecord& values, const QString& status, QLabel* caption);

// The entries of a combo box's pick list: slots 1..30 that do not start
// with NUL, trimmed (a slot of blanks gives an empty entry); sorted without
// regard to case when asked.
QStringList PickEntries(const ValuesRecord& values, const QString& list, bool sorted);

// The standards of a medium in the order they fill a title's fields: each
// field whose default, without the blanks at both ends, is not empty and
// does not start with NUL (a NUL inside ends it). Yes/no fields come last;
// they only ever tick ("Yes").
struct StandardValue {
    QString field;
    QString value;
    bool yesNo = false;
};
std::vector<StandardValue> TitleStandards(const StandardsRecord& standards, QChar letter);

// The pick menus' items 1..30 from the Values lists Language, Extras, Genre
// and Country: an item per value ("&" doubled), hidden for an empty slot;
// item 0 shows a disabled "(none)" only when a menu has no value.
void RefreshPickMenus(const ValuesRecord& values, std::vector<QAction*>& language, std::vector<QAction*>& extra,
                      std::vector<QAction*>& genre, std::vector<QAction*>& country);

} // namespace sc
