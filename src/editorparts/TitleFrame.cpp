/*
 * Builds and runs what the title windows share: the tab pages, the clickable captions, the rating
 * strip, the URL row and the picture page. addControl registers each field control by name, and
 * controlText, setControlText and the page builders find it again through that name. Ratings are
 * changed directly in the shared Module, while the title's picture name lives in the tool tip of
 * pic_Picture. The pages and the closing buttons must exist before the picture and rating methods
 * run, because those use the control pointers unchecked. Subclasses supply the other pages and
 * override the empty click handlers.
 */
#include "editorparts/TitleFrame.h"

#include "editorparts/EditorImages.h"
#include "editorparts/Ratings.h"
#include "core/Dialogs.h"
#include "store/Common.h"
#include "store/DateFormat.h"
#include "store/Module.h"
#include "store/Picture.h"
#include "storewin/PictureDisplay.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

using platform::Dialogs;

namespace sc {

namespace {

const QString kPictureCaption = QStringLiteral("txt_PictureCaption");

QString missingPictureText(const QString& path)
{
    return QStringLiteral("Picture '") + path + QStringLiteral("' does not exist.");
}

} // namespace

// Only a reference to the Module is kept, so it must outlive the window.
TitleFrame::TitleFrame(Module& shared, QWidget* parent, Qt::WindowFlags extraFlags)
    : EditorFrame(parent, extraFlags), shared_(shared)
{
}

TitleFrame::~TitleFrame() = default;

void TitleFrame::closeTitleFrame(const QString& closeText, const std::function<void(QToolBar*)>& commands,
                                 const std::function<void()>& onOk, const std::function<void()>& onApply)
{
    closeFrame({"cmd_Save", "cmd_Apply", "cmd_Close", closeText, onOk, onApply, [this] { cmd_Close_Click(); }},
               commands,
               editors::images::toolIcon("StepBack"), editors::images::toolIcon("StepForward"));
    // The buttons are fetched only after closeFrame has been given their names and actions.
    // fillPicturePage reads cmd_Save, so this method has to run before it.
    cmd_Save = okButton();
    cmd_Apply = applyButton();
    cmd_Close = closeButton();
}

void TitleFrame::cmd_Close_Click() { reject(); }

// ------------------------------------------------------------------ controls

QWidget* TitleFrame::addControl(const EditorControl& c, QWidget* parent, const QString& name)
{
    // One key serves both as the name given to makeControl and as the entry in controls_.
    // Registering a second control under the same key replaces the first in later lookups.
    const QString key = name.isEmpty() ? c.control : name;
    QWidget* w = fields_.makeControl(c, parent, key);
    controls_.insert(key, w);
    return w;
}

QString TitleFrame::controlText(const QString& objectName) const { return fields_.text(control(objectName)); }

void TitleFrame::setControlText(const QString& objectName, const QString& text)
{
    fields_.setText(control(objectName), text);
}

// Valid only once buildPicturePage has set pic_Picture. An empty tool tip means that the title has
// no picture.
QString TitleFrame::pictureName() const { return pic_Picture->toolTip(); }

// Looks the control up in a table of captions that act on a click. A match is created with its
// tool tip, stored in its member and connected; any other control gets a plain caption with its
// field name.
QLabel* TitleFrame::fieldCaption(const EditorControl& c, QWidget* page)
{
    static const struct {
        const char* control;
        const char* caption;
        const char* name;
        const char* toolTip;
        const char* field;   // the pick caption's field; none for a date
        int date;
    } kCaptions[] = {
        {"cmb_Genre", "Genre", "lab_Genre", "Click to select Genres", "Genre", -1},
        {"cmb_Country", "Country", "lab_Country", "Click to select Countries", "Country", -1},
        {"txt_Language", "Language", "lab_Language", "Click to select Languages", "Language", -1},
        {"txt_Subtitles", "Subtitles", "lab_Subtitles", "Click to select Subtitles", "Subtitles", -1},
        {"txt_Extras", "Extras", "lab_Extras", "Click to select Extras", "Extras", -1},
        {"txt_Released", "Released", "lab_Date(0)", "Click to insert the current Date", nullptr, 0},
        {"txt_Date", "Date", "lab_Date(1)", "Click to insert the current Date", nullptr, 1},
    };
    // Runs parallel to kCaptions: entry i receives the label of row i, so a row added or moved
    // there needs the same change here.
    QLabel** const members[] = {&lab_Genre, &lab_Country, &lab_Language, &lab_Subtitles, &lab_Extras,
                                &lab_Date[0], &lab_Date[1]};
    for (size_t i = 0; i < std::size(kCaptions); ++i) {
        const auto& k = kCaptions[i];
        if (c.control != QLatin1String(k.control))
            continue;
        QLabel* label = MakeCaption(QLatin1String(k.caption), page, QLatin1String(k.name), QLatin1String(k.toolTip));
        *members[i] = label;
        // A row without a field is a date row, and its date number says which lab_Date was
        // clicked.
        if (k.field) {
            const QString field = QLatin1String(k.field);
            // The handler is virtual and called at click time, so a subclass's override runs
            // although the base class makes the connection.
            OnClick(label, [this, field] { pickCaption_Click(field); });
        } else {
            const int date = k.date;
            OnClick(label, [this, date] { lab_Date_Click(date); });
        }
        return label;
    }
    return MakeCaption(c.field, page);
}

// ------------------------------------------------------------------ pages

void TitleFrame::addTitlePages(const std::function<QWidget*(int page)>& buildPage)
{
    // The doubled "&" shows as one; a single one would mark a shortcut letter in the tab text.
    const QStringList captions = {"Properties ", " More Properties ", "Cast && Crew ", "Notes ", "Picture "};
    // Index 4 is the picture page built here; buildPage is asked for 0 to 3 only, in tab order.
    for (int page = 0; page < int(captions.size()); ++page)
        tab_Main->addTab(page == 4 ? buildPicturePage() : buildPage(page), captions[page]);
}

QFormLayout* TitleFrame::formLayout()
{
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return form;
}

TitleFrame::PageForms TitleFrame::pageForms(QWidget* page)
{
    // Boxes in two columns, so the window stays low enough for the screen
    // at larger scale factors.
    PageForms f;
    // Constructing the layout with page installs it there, so page must not have a layout yet. The
    // other layouts start without a parent and get one when they are added below.
    f.box = new QVBoxLayout(page);
    f.top = formLayout();
    f.left = formLayout();
    f.right = formLayout();
    auto* columns = new QHBoxLayout;
    columns->addLayout(f.left, 1);
    columns->addSpacing(12);
    columns->addLayout(f.right, 1);
    f.box->addLayout(f.top);
    f.box->addLayout(columns);
    return f;
}

// Needs txt_URL to be registered through addControl and to sit in the rows of top already, since
// its row is taken out of that form and rebuilt in foot. Also sets the rating controls that
// drawRating and the Minus and Plus buttons use.
void TitleFrame::addNotesFoot(QWidget* page, QFormLayout* top, QFormLayout* foot)
{
    const RatingFrame r = BuildRatingFrame(page);
    frm_Stars = r.frame;
    img_Star = r.stars;
    tlb_RatingSwitch = r.switcher;
    cmb_Stars = r.category;
    for (const char* key : {"Minus", "Plus"})
        connect(buttonAction(tlb_RatingSwitch, QLatin1String(key)), &QAction::triggered, this,
                [this, key] { tlb_RatingSwitch_ButtonClick(QLatin1String(key)); });
    // activated fires when a person picks an entry, not when code sets the index, so filling the
    // box does not redraw the stars.
    connect(cmb_Stars, &QComboBox::activated, this, [this] { cmb_Stars_Click(); });
    foot->addRow(QString(), frm_Stars);

    auto* url = qobject_cast<QLineEdit*>(control(QStringLiteral("txt_URL")));
    url->setText(QStringLiteral("http://"));
    // The URL box and its button share one row of their own height.
    int row = -1;
    QFormLayout::ItemRole role;
    top->getWidgetPosition(url, &row, &role);
    // Fetched while the row is still in the form; after takeRow the form no longer links the label
    // to url.
    QWidget* label = top->labelForField(url);
    // The row's widgets move on; its layout items are ours to delete.
    const QFormLayout::TakeRowResult taken = top->takeRow(row);
    delete taken.labelItem;
    delete taken.fieldItem;
    auto* holder = new QWidget(page);
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    // url gets a new parent but stays the same object, so its entry in controls_ remains valid.
    url->setParent(holder);
    line->addWidget(url, 1);
    tlb_ButtonURL = MakeToolBar(QStringLiteral("tlb_ButtonURL"), holder);
    connect(AddToolButton(tlb_ButtonURL, QStringLiteral("URL"), QStringLiteral("Visit URL"),
                          editors::images::toolIcon("URL")),
            &QAction::triggered, this, [this] { tlb_ButtonURL_ButtonClick(); });
    line->addWidget(tlb_ButtonURL);
    foot->addRow(label, holder);
}

QWidget* TitleFrame::buildPicturePage()
{
    const EditorControl* captionSpec = controlByKey(QStringLiteral("PictureCaption"));
    // Relies on the field table having a PictureCaption entry whose control is a line edit. It is
    // created without a parent and handed to BuildPicturePage to be placed.
    const PicturePage p = BuildPicturePage(static_cast<QLineEdit*>(addControl(*captionSpec, nullptr)));
    pic_Picture = p.frame;
    img_Picture = p.image;
    tlb_ButtonPicture = p.buttons;
    // A QLabel has no double-click signal, so eventFilter watches for the event instead.
    img_Picture->installEventFilter(this);
    for (const char* key : {"Browse", "Remove"})
        connect(buttonAction(tlb_ButtonPicture, QLatin1String(key)), &QAction::triggered, this,
                [this, key] { tlb_ButtonPicture_ButtonClick(QLatin1String(key)); });
    return p.page;
}

// ------------------------------------------------------------------ keys

bool TitleFrame::TitleKeyUp(int key)
{
    static const char* const fields[] = {"Genre", "Country", "Language", "Subtitles", "Extras"};
    // Qt numbers the F keys consecutively, so the distance from F5 is the index: F7 gives 2,
    // "Language". The order of fields therefore decides which key opens what.
    if (key >= Qt::Key_F5 && key <= Qt::Key_F9) {
        pickCaption_Click(QLatin1String(fields[key - Qt::Key_F5]));
        return true;
    }
    return FrameKeyUp(key);
}

// Does nothing by itself; a window whose captions fill their fields overrides it. F5 to F9 arrive
// here too and count as handled either way.
void TitleFrame::pickCaption_Click(const QString&) {}

void TitleFrame::lab_Date_Click(int) {}

bool TitleFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here, so the label does not see the double click; all other
    // events go on to the base class.
    if (watched == img_Picture && event->type() == QEvent::MouseButtonDblClick) {
        img_Picture_DblClick();
        return true;
    }
    return EditorFrame::eventFilter(watched, event);
}

// ------------------------------------------------------------------ ratings

void TitleFrame::drawRating(bool reposition)
{
    // The index is -1 while nothing is selected, which is treated as the first category. Ratings
    // needs an entry for every line of cmb_Stars.
    const int category = std::max(0, cmb_Stars->currentIndex());
    GetStars(shared_, stars_, shared_.Ratings[size_t(category)], this, reposition);
}

// Another category changes only which stars are lit, not the length of the scale, so nothing has
// to move.
void TitleFrame::cmb_Stars_Click() { drawRating(false); }

void TitleFrame::tlb_RatingSwitch_ButtonClick(const QString& key)
{
    const int category = std::max(0, cmb_Stars->currentIndex());
    // A reference, so a step changes the shared rating itself and drawRating reads the new value
    // from there.
    int& rating = shared_.Ratings[size_t(category)];
    if (key == QLatin1String("Minus")) {
        // The two limits keep the rating within 0..stars_; a step past either end returns without
        // a redraw.
        if (rating <= 0)
            return;
        --rating;
    } else if (key == QLatin1String("Plus")) {
        if (rating >= stars_)
            return;
        ++rating;
    } else {
        return;
    }
    drawRating(false);
}

// ------------------------------------------------------------------ picture page

QString TitleFrame::placeholder() const { return shared_.AppDir + QStringLiteral("data05.kll"); }

// Virtual, and the picture methods below all draw through it, so an override changes every one of
// them.
void TitleFrame::displayPicture(const QString& path) { DisplayPicture(shared_, path, this, QString()); }

bool TitleFrame::showPictureFile(const QString& path)
{
    QAction* remove = buttonAction(tlb_ButtonPicture, QStringLiteral("Remove"));
    // Tested before anything is drawn or enabled, so on false the old picture and the state of
    // Remove are untouched and the caller decides what to show. An empty path is no failure: it
    // shows the placeholder and turns Remove off.
    if (!path.isEmpty() && !QFileInfo(path).isFile())
        return false;
    displayPicture(path.isEmpty() ? placeholder() : path);
    remove->setEnabled(!path.isEmpty());
    return true;
}

void TitleFrame::fillPicturePage(const QString& name, bool keptEnablesRemove)
{
    QAction* remove = buttonAction(tlb_ButtonPicture, QStringLiteral("Remove"));
    const QString path = PicturePathFor(shared_, name);
    if (!showPictureFile(path)) {
        const Dialogs::Answer a = Dialogs::message(
            this,
            missingPictureText(path) +
                QStringLiteral("\n\nClick the 'OK'-Button to remove the Picture permanently from your Database or "
                               "click the 'Cancel'-Button and move the Picture to its original location."),
            Dialogs::Icon::Information, Dialogs::Buttons::OkCancel);
        // Read before the placeholder is drawn, because drawing may change the caption box; only
        // Cancel puts the text back.
        const QString keptCaption = controlText(kPictureCaption);
        displayPicture(placeholder());
        if (a == Dialogs::Answer::Ok) {
            // With the tool tip empty, pictureName() reports no picture from here on.
            pic_Picture->setToolTip(QString());
            remove->setEnabled(false);
        } else {
            // The title keeps its picture, and so its caption.
            setControlText(kPictureCaption, keptCaption);
            if (keptEnablesRemove)
                remove->setEnabled(true);
        }
    }
    // Reads the button set by closeTitleFrame; OK becomes the default only while it can be
    // clicked.
    if (cmd_Save->isEnabled())
        setOkDefault(true);
}

void TitleFrame::refreshPicture(bool missingEnablesRemove)
{
    // Kept in a local because drawing the placeholder may change the tool tip, which is the only
    // place this class holds the name.
    const QString name = pictureName();
    const QString path = PicturePathFor(shared_, name);
    if (!showPictureFile(path)) {
        Dialogs::message(this, missingPictureText(path), Dialogs::Icon::Information, Dialogs::Buttons::Ok);
        const QString keptCaption = controlText(kPictureCaption);
        displayPicture(placeholder());
        // Restored after the drawing, together with the caption, so the title still carries the
        // name of the file that is gone.
        pic_Picture->setToolTip(name);
        setControlText(kPictureCaption, keptCaption);
        // showPictureFile leaves Remove alone when it fails, so without this flag the button keeps
        // the state it had.
        if (missingEnablesRemove)
            buttonAction(tlb_ButtonPicture, QStringLiteral("Remove"))->setEnabled(true);
    }
}

// Only works out the two paths; no file is copied and the page does not change. Cancelling,
// choosing no file and getting no target path all give nullopt.
std::optional<TitleFrame::PictureChoice> TitleFrame::choosePicture(const QString& folder)
{
    const FileDialogResult r =
        BrowseOpen(shared_, this,
                   {"All Picture Files", "*.bmp;*.gif;*.jpg;*.jpeg", "JPEG Files", "*.jpg;*.jpeg", "GIF Files",
                    "*.gif", "Bitmaps", "*.bmp"},
                   QStringLiteral("Choose a Picture File"), folder, false);
    if (r.Cancelled || r.Files.isEmpty())
        return std::nullopt;
    // Folder and name are joined as they are, so Folder has to end with a separator. The target is
    // made from the bare file name, whatever folder the source is in.
    PictureChoice choice{r.Folder + r.Files.first(), PicturePathFor(shared_, r.Files.first())};
    if (choice.target.isEmpty())
        return std::nullopt;
    return choice;
}

// Unlike showPictureFile, this does not test the file, so the caller must have put it at path
// first.
void TitleFrame::showChosenPicture(const QString& path)
{
    displayPicture(path);
    buttonAction(tlb_ButtonPicture, QStringLiteral("Remove"))->setEnabled(true);
}

void TitleFrame::removePicture()
{
    // Any answer but Yes leaves the page as it was.
    if (Dialogs::message(this, QStringLiteral("Do you really want to Remove this Picture?"), Dialogs::Icon::Question,
                         Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    displayPicture(placeholder());
    // Cleared after the drawing, so nothing displayPicture writes there can remain as the title's
    // picture name. The file itself is not deleted here.
    pic_Picture->setToolTip(QString());
    buttonAction(tlb_ButtonPicture, QStringLiteral("Remove"))->setEnabled(false);
}

void TitleFrame::tlb_ButtonPicture_ButtonClick(const QString& key)
{
    // "Browse" is connected to this handler as well but does nothing here; a window that offers it
    // overrides the method and can use choosePicture and showChosenPicture.
    if (key == QLatin1String("Remove"))
        removePicture();
}

void TitleFrame::img_Picture_DblClick()
{
    const QString name = pictureName();
    if (name.isEmpty())
        return;
    const QString path = PicturePathFor(shared_, name);
    if (path.isEmpty())
        return;
    // Only a picture is handed to the desktop.
    if (QFileInfo(path).isFile() && !IsPictureFile(path))
        return;
    RunFile(QFileInfo(path).fileName(), QFileInfo(path).absolutePath(), 1);
}

// Empty in the base class; a window that opens the address overrides it.
void TitleFrame::tlb_ButtonURL_ButtonClick() {}

} // namespace sc
