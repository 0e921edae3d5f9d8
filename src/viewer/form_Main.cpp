/*
 * Shows one title file in a window of five pages and writes the edits back to the same file. The
 * constructor builds pages and menus; setMedium must then run before LoadTitle, because the medium
 * letter decides which keys are read and which frame's controls take them. LoadTitle and SaveTitle
 * both find a key's control through controlFor, so a value is written from the control it was read
 * into. The ratings stand apart from this, as half stars in the shared Module. Stepping to a
 * neighbouring file is another LoadTitle with the medium unchanged, and the picture is fetched
 * only while its page is open.
 */
#include "viewer/form_Main.h"

#include "editorparts/EditorImages.h"
#include "editorparts/Insertions.h"
#include "editorparts/Money.h"
#include "editorparts/Ratings.h"
#include "formats/TitleFile.h"
#include "core/AtomicFile.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/Error.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "core/Win1252.h"
#include "store/Common.h"
#include "store/DateFormat.h"
#include "store/Picture.h"
#include "storewin/PictureDisplay.h"
#include "store/Settings.h"
#include "viewer/Viewer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <optional>

using platform::BusyCursor;
using platform::Dialogs;

namespace viewer {

namespace {

using sc::ControlKind;
using sc::EditorControl;

constexpr int kPages = 5;
const QString kMiddleDot = QStringLiteral(" \u00B7 ");
const QString kMoreProperties = QStringLiteral("More Properties");
// The order is that of Ratings, readRatings_ and readHalfStars_: SaveTitle turns a key into an
// index by its place here.
const QStringList kRatingKeys = {"StarsMovie", "StarsVideo", "StarsAudio", "StarsExtras"};
// The order must match the four memos of titlefile::Content and those handed to viewerText, since
// both sides are joined by index alone.
const QStringList kMemoControls = {"txt_Extras", "txt_AlternativeTitles", "txt_Cast", "txt_Notes"};
// The letters, frame names and captions share one index (0 Tape, 1 DVD, 2 LaserDisc), which is
// also the number in names such as "cmb_Status(1)". A change of order in one table has to be made
// in all three.
constexpr char kLetters[] = {'T', 'D', 'L'};
const char* const kFrameNames[] = {"frm_Tape", "frm_DVD", "frm_LD"};
const char* const kCaptions[] = {"Scenecase Tape Properties", "Scenecase DVD Properties",
                                 "Scenecase LaserDisc Properties"};

int indexOf(QChar letter)
{
    for (int i = 0; i < 3; ++i)
        if (letter == QLatin1Char(kLetters[i]))
            return i;
    // A null letter, meaning no medium, ends here too, so callers must test for a negative index
    // before they use it on an array.
    return -1;
}

// Fields every medium has stand once per frame, as do the two chapter boxes.
bool isFrameArray(const EditorControl& c)
{
    // Only fields of page 1 qualify, and memos never do, as those stand once below the frames. A
    // field limited to fewer media keeps its plain name, except for the chapters, which would
    // otherwise give two boxes the same name.
    return c.page == 1 && c.kind != ControlKind::Memo &&
           (c.media == QLatin1String("TLD") || c.control == QLatin1String("txt_Chapters"));
}

QString frameControlName(const EditorControl& c, int index)
{
    // With index 1, "cmb_Status" becomes "cmb_Status(1)", while a field that stands in one frame
    // only, such as "cmb_RegionCode", comes back unchanged.
    return isFrameArray(c) ? QStringLiteral("%1(%2)").arg(c.control).arg(index) : c.control;
}

QByteArray readWhole(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty file; the caller gets
    // no error to show.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(sc::titlefile::kMaxFileSize);
}

} // namespace

// ------------------------------------------------------------------ building

form_Main::form_Main(Module& m, QWidget* parent)
    : TitleFrame(m.shared, parent, Qt::CustomizeWindowHint), m_(m)   // no minimise or maximise button
{
    setObjectName(QStringLiteral("form_Main"));
    setWindowTitle(QStringLiteral("Properties"));
    // The controls come first because the steps below and later calls look them up by name.
    buildControls();
    buildMenus();

    // Form load: no rating yet, drawn on the scale of "Stars".
    BusyCursor busy;
    // stars_ is the scale on which LoadTitle and SaveTitle convert ratings, so it has to be set
    // before a title is read.
    stars_ = sc::StarsSetting(m_.shared);
    // The ratings live in the shared Module, not in the window, so values left by earlier use are
    // cleared here.
    m_.shared.Ratings = {0, 0, 0, 0};
    sc::GetStars(m_.shared, stars_, 0, this, true);
}

form_Main::~form_Main() = default;

void form_Main::buildControls()
{
    openFrame();
    addTitlePages([this](int page) { return buildPage(page); });
    closeTitleFrame(
        QStringLiteral("Close"),
        [this](QToolBar* bar) {
            connect(sc::AddToolButton(bar, QStringLiteral("Standards"), QStringLiteral("Insert Property Standards"),
                                      editors::images::toolIcon("Standards")),
                    &QAction::triggered, this, [this] { insertStandards(); });
        },
        [this] { cmd_Save_Click(); }, [this] { cmd_Apply_Click(); });
    // This has to follow addTitlePages, since txt_Title exists only once its page is built.
    connect(qobject_cast<QLineEdit*>(control(QStringLiteral("txt_Title"))), &QLineEdit::textChanged, this,
            [this] { txt_Title_Change(); });
}

QWidget* form_Main::addControl(const EditorControl& c, QWidget* parent, int index)
{
    // The default index of -1 marks a control outside the medium frames, which keeps its plain
    // name.
    const QString name = index >= 0 ? frameControlName(c, index) : c.control;
    return TitleFrame::addControl(c, parent, name);
}

QWidget* form_Main::buildPage(int page)
{
    // Each page has the same parts: a wide form on top, two columns, and a foot for memos that
    // takes the spare height. Page 1 puts the medium frames in place of its other fields, and page
    // 3 uses the wide form for all that is not a memo.
    auto* w = new QWidget;
    const PageForms forms = pageForms(w);
    QVBoxLayout* box = forms.box;
    auto* foot = formLayout();

    if (page == 1) {
        // The three medium frames stand at one place; only one is shown.
        auto* place = new QGridLayout;
        // All three frames go into cell (0, 0) and would lie over one another if setMedium did not
        // hide all but the open medium's.
        place->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 3; ++i)
            place->addWidget(buildMediumFrame(i, w), 0, 0);
        box->addLayout(place);
    }
    box->addLayout(foot, 1);

    std::vector<EditorControl> boxes;
    for (const EditorControl& c : sc::editorControls()) {
        // The other fields of page 1 were already made by buildMediumFrame; adding them here would
        // create each a second time.
        if (c.page != page || (page == 1 && c.kind != ControlKind::Memo))
            continue;
        QWidget* control = addControl(c, w);
        QLabel* label = fieldCaption(c, w);
        if (c.kind == ControlKind::Memo) {
            foot->addRow(label, control);
        } else if (c.control == QLatin1String("txt_Title") || page == 3) {
            forms.top->addRow(label, control);
        } else {
            boxes.push_back(c);
            // The column of a box is known only when all boxes are counted, so its caption travels
            // with it as a property until the loop below. It is stored as a QObject pointer and
            // cast back to QLabel there.
            control->setProperty("caption", QVariant::fromValue(static_cast<QObject*>(label)));
        }
    }
    // Boxes in two columns, so the window stays low.
    const size_t split = (boxes.size() + 1) / 2;
    // An odd box goes left: with 5 boxes split is 3, so boxes 0 to 2 stand left and 3 and 4 right.
    for (size_t i = 0; i < boxes.size(); ++i) {
        QWidget* control = controls_.value(boxes[i].control);
        auto* label = static_cast<QLabel*>(control->property("caption").value<QObject*>());
        (i < split ? forms.left : forms.right)->addRow(label, control);
    }

    // Notes first, the stars under it, then the address with its button.
    if (page == 3)
        addNotesFoot(w, forms.top, foot);
    return w;
}

QWidget* form_Main::buildMediumFrame(int index, QWidget* parent)
{
    const QChar letter = QLatin1Char(kLetters[index]);
    // The result is dereferenced untested, so every letter in kLetters must have an entry among
    // the editor mediums.
    const sc::EditorMedium& medium = *sc::editorMedium(letter);
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(kFrameNames[index]));
    frm_Medium[size_t(index)] = frame;
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(0, 0, 0, 0);
    auto* columns = new QHBoxLayout;
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    for (QFormLayout* f : {left, right})
        f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    columns->addLayout(left, 1);
    columns->addSpacing(12);
    columns->addLayout(right, 1);
    auto* checks = new QGridLayout;
    box->addLayout(columns);
    box->addLayout(checks);

    // The medium's own boxes on the left, in its order; the others right.
    std::vector<EditorControl> page;
    for (const EditorControl& c : sc::editorControls(letter))
        if (c.page == 1 && c.kind != ControlKind::Memo)
            page.push_back(c);
    // Fields missing from ownControls all rank as INT_MAX and so tie, and the stable sort keeps
    // them in their listed order. Positions 2, -1, 0, -1 come out as 0, 2 and then the two others
    // as they stood. This order is also the order in which the rows are added.
    std::stable_sort(page.begin(), page.end(), [&medium](const EditorControl& a, const EditorControl& b) {
        const qsizetype ia = medium.ownControls.indexOf(a.control);
        const qsizetype ib = medium.ownControls.indexOf(b.control);
        return (ia < 0 ? INT_MAX : ia) < (ib < 0 ? INT_MAX : ib);
    });
    int nChecks = 0;
    for (const EditorControl& c : page) {
        QWidget* w = addControl(c, frame, index);
        if (c.kind == ControlKind::Check) {
            // Check boxes fill rows of three: the fifth, with nChecks at 4, lands in row 1, column
            // 1.
            checks->addWidget(w, nChecks / 3, nChecks % 3);
            ++nChecks;
            continue;
        }
        QLabel* label = sc::MakeCaption(c.field, frame);
        if (c.control == QLatin1String("cmb_Status")) {
            label->setObjectName(QStringLiteral("lab_Status(%1)").arg(index));
            lab_Status[size_t(index)] = label;
            auto* status = static_cast<QComboBox*>(w);
            // Typing is reported by editTextChanged; activated also reports a pick from the list
            // that leaves the text as it was.
            connect(status, &QComboBox::editTextChanged, this, [this, index] { cmb_Status_Change(index); });
            connect(status, &QComboBox::activated, this, [this, index] { cmb_Status_Change(index); });
        }
        (medium.ownControls.contains(c.control) ? left : right)->addRow(label, w);
        // txt_Price_Change writes to the savings box, which is made only together with
        // txt_PricePaid below. No price may therefore be set before this frame is finished.
        if (c.control == QLatin1String("txt_Price") || c.control == QLatin1String("txt_PricePaid"))
            connect(static_cast<QLineEdit*>(w), &QLineEdit::textChanged, this, [this, index] { txt_Price_Change(index); });
        if (c.control == QLatin1String("txt_PricePaid")) {
            auto* caption = sc::MakeCaption(QStringLiteral("Savings:"), frame);
            QFont bold = caption->font();
            bold.setBold(true);
            caption->setFont(bold);
            auto* savings = new QLineEdit(frame);
            savings->setObjectName(QStringLiteral("txt_Savings(%1)").arg(index));
            // The amount is worked out from the two prices, so it can be neither typed into nor
            // reached with the keyboard.
            savings->setReadOnly(true);
            savings->setFrame(false);
            savings->setFocusPolicy(Qt::NoFocus);
            txt_Savings[size_t(index)] = savings;
            right->addRow(caption, savings);
        }
    }
    return frame;
}

void form_Main::buildMenus()
{
    // The table holds the addresses of the members, so that one loop can create all four menus and
    // fill their item lists.
    const struct {
        QMenu** menu;
        std::vector<QAction*>* items;
        const char* name;
        const char* item;
    } picks[] = {{&mnu_Languages, &mnu_Language, "mnu_Languages", "mnu_Language"},
                 {&mnu_Extras, &mnu_Extra, "mnu_Extras", "mnu_Extra"},
                 {&mnu_Genres, &mnu_Genre, "mnu_Genres", "mnu_Genre"},
                 {&mnu_Countries, &mnu_Country, "mnu_Countries", "mnu_Country"}};
    for (const auto& p : picks) {
        *p.menu = new QMenu(this);
        (*p.menu)->setObjectName(QLatin1String(p.name));
        // Item 0 stands for an empty list; 1..30 for the list's slots.
        for (int i = 0; i <= sc::ValuesRecord::LastSlot; ++i) {
            // The items start without text; fillCombos has them labelled from the Values. They are
            // appended in slot order, so an item's place in its vector is its slot number, which
            // popPickMenu and pickChosen rely on.
            QAction* a = (*p.menu)->addAction(QString());
            a->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(p.item)).arg(i));
            p.items->push_back(a);
        }
        // The handler learns only the item, and one menu serves both Language and Subtitles, so
        // the field itself is taken from pickField_.
        connect(*p.menu, &QMenu::triggered, this, [this](QAction* a) { pickChosen(a); });
    }
}

// ------------------------------------------------------------------ controls

int form_Main::mediumIndex() const { return indexOf(medium_); }

QWidget* form_Main::controlFor(const QString& section, const QString& key) const
{
    // These keys have no plain control. SaveTitle supplies the ratings and the picture name itself
    // before it asks here; for any other key without a control it hands over an empty text.
    if (section == QLatin1String("Basics") || (section == QLatin1String("Notes") && kRatingKeys.contains(key)) ||
        (section == QLatin1String("Picture") && key == QLatin1String("Picture")))
        return nullptr;
    // Outside "More Properties" the section is not compared again: the field name alone decides,
    // over all pages but page 1. Memos are left out because they travel by index through
    // kMemoControls.
    if (section != kMoreProperties) {
        for (const EditorControl& c : sc::editorControls())
            if (c.field == key && c.page != 1 && c.kind != ControlKind::Memo)
                return control(c.control);
        return nullptr;
    }
    const int k = mediumIndex();
    if (k < 0)
        return nullptr;
    // The open medium picks the frame: with a DVD open, the field of cmb_Status leads to
    // "cmb_Status(1)".
    for (const EditorControl& c : sc::editorControls(medium_))
        if (c.field == key && c.page == 1 && c.kind != ControlKind::Memo)
            return control(frameControlName(c, k));
    // The DVD boxes that another medium's file carries along.
    if (key == QLatin1String("Region Code"))
        return control(QStringLiteral("cmb_RegionCode"));
    if (key == QLatin1String("Discs"))
        return control(QStringLiteral("txt_Discs"));
    // This is the box in the DVD frame, hidden while another medium is open. It is filled and read
    // all the same, which carries the value through a load and a save.
    if (key == QLatin1String("Chapters"))
        return control(QStringLiteral("txt_Chapters(1)"));
    return nullptr;
}

void form_Main::setMedium(const QString& mediumWord)
{
    // An unknown word gives a null letter and the index -1, which hides all three frames and
    // leaves the plain caption. The letter must be set before fillCombos, which asks for the open
    // medium's boxes.
    medium_ = MediumLetter(mediumWord);
    const int k = mediumIndex();
    for (int i = 0; i < 3; ++i)
        frm_Medium[size_t(i)]->setVisible(i == k);
    setWindowTitle(k >= 0 ? QLatin1String(kCaptions[k]) : QStringLiteral("Properties"));
    fillCombos();
}

void form_Main::fillCombos()
{
    const int k = mediumIndex();
    for (const EditorControl& c : sc::editorControls()) {
        if (c.pickList.isEmpty())
            continue;
        // A list the medium owns goes only into the open medium's box.
        QComboBox* combo = nullptr;
        // With no medium open, the boxes that stand once per frame are passed over, as there is no
        // index to name them by.
        if (isFrameArray(c)) {
            if (k >= 0)
                combo = qobject_cast<QComboBox*>(control(frameControlName(c, k)));
        } else {
            combo = qobject_cast<QComboBox*>(control(c.control));
        }
        // The cast also gives null for a field with a pick list whose control is not a combo box.
        if (!combo)
            continue;
        // Clearing the list also clears the edit text, so the text is kept and put back; it need
        // not be one of the list's entries.
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(sc::PickEntries(m_.shared.Values, c.pickList, c.kind == ControlKind::SortedCombo));
        // Adding entries to an empty combo box selects the first of them. This undoes that, so
        // that an empty field stays empty.
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    }
    sc::RefreshPickMenus(m_.shared.Values, mnu_Language, mnu_Extra, mnu_Genre, mnu_Country);
}

// ------------------------------------------------------------------ reading and writing

bool form_Main::LoadTitle(const QString& path)
{
    // All checks and the reading itself come before the first change to a control, so a failed
    // load leaves the title shown, its path and its edits as they were. Stepping depends on this.
    BusyCursor busy;
    const QFileInfo fi(path);
    QString problem;
    if (!fi.exists())
        problem = QStringLiteral("The Title File '%1' does not exist.").arg(path);
    else if (!fi.isFile() || fi.size() > sc::titlefile::kMaxFileSize)
        problem = QStringLiteral("'%1' is not a Title File.").arg(path);
    QByteArray bytes;
    if (problem.isEmpty()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            problem = QStringLiteral("The Title File '%1' could not be read: %2").arg(path, f.errorString());
        else
            bytes = f.read(sc::titlefile::kMaxFileSize);
    }
    if (!problem.isEmpty()) {
        // Before the window is shown, as at start-up, the message stands alone instead of
        // belonging to a window nobody sees.
        Dialogs::message(isVisible() ? this : nullptr, problem, Dialogs::Icon::Warning);
        return false;
    }

    const sc::titlefile::Content content = sc::titlefile::parse(bytes);
    // The keys follow the medium set earlier, not the extension of this path. Every key with a
    // control sets it, so that nothing of the title shown before remains after a step.
    for (const sc::titlefile::KeyGroup& g : sc::titlefile::viewerKeys(medium_)) {
        for (const QString& key : g.keys) {
            QWidget* w = controlFor(g.section, key);
            if (!w)
                continue;
            const QString value = content.profile.text(g.section, key);
            // Only the exact word "Yes" ticks a box; any other text, also "yes", clears it.
            if (auto* box = qobject_cast<QCheckBox*>(w))
                box->setChecked(value == QLatin1String("Yes"));
            else
                fields_.setText(w, value);
        }
    }
    for (int i = 0; i < 4; ++i) {
        // The text is kept as read beside its half stars, because SaveTitle writes it back
        // unchanged if the rating was not touched.
        readRatings_[size_t(i)] = content.profile.text(QStringLiteral("Notes"), kRatingKeys[i]);
        readHalfStars_[size_t(i)] = sc::PerMilleToHalfStars(sc::ReadPerMille(readRatings_[size_t(i)]), stars_);
        m_.shared.Ratings[size_t(i)] = readHalfStars_[size_t(i)];
    }
    pic_Picture->setToolTip(sc::BarePictureName(content.profile.text(QStringLiteral("Picture"), QStringLiteral("Picture"))));
    for (int i = 0; i < 4; ++i)
        fields_.setText(control(kMemoControls[i]), content.memos[size_t(i)].value_or(QString()));

    m_.TitlePath = path;
    // A file with another extension can be looked at, but SaveTitle will refuse to write it.
    canSave_ = sc::titlefile::hasTitleExtension(path);
    // Filling txt_Title may have run this already, but with the canSave_ of the file before, and
    // an equal title sends no signal at all. Hence the call once canSave_ is known.
    txt_Title_Change();
    if (const int k = mediumIndex(); k >= 0) {
        // The signals of these boxes come only when a text changes, so the status look and the
        // savings are brought up to date by hand.
        cmb_Status_Change(k);
        txt_Price_Change(k);
    }
    cmb_Stars->setCurrentIndex(0);
    // Setting an index that is already current sends no signal, so the stars of the new title are
    // requested directly.
    cmb_Stars_Click();
    // The image is not loaded here; the flag makes the next visit to the picture page do it.
    picturePending_ = true;
    return true;
}

bool form_Main::SaveTitle()
{
    if (!canSave_ || medium_.isNull()) {
        Dialogs::message(this,
                         QStringLiteral("'%1' is not saved: only files named .twt, .twd or .twl are Title Files.")
                             .arg(m_.TitlePath),
                         Dialogs::Icon::Information);
        return false;
    }
    BusyCursor busy;
    std::array<QString, 4> memos;
    for (int i = 0; i < 4; ++i)
        memos[size_t(i)] = controlText(kMemoControls[i]);
    std::array<QString, 4> ratings;
    for (int i = 0; i < 4; ++i) {
        // Half stars are coarser than the stored per-mille value, so converting there and back
        // could alter a rating nobody changed. Only a rating that differs from the one read is
        // converted anew.
        const int half = m_.shared.Ratings[size_t(i)];
        ratings[size_t(i)] = half == readHalfStars_[size_t(i)]
                                 ? readRatings_[size_t(i)]
                                 : QString::number(sc::HalfStarsToPerMille(half, stars_));
    }
    // viewerText asks for each value through this function. Ratings and picture name must be
    // answered before controlFor, which returns nullptr for them and would leave them empty in the
    // file.
    const QString text = sc::titlefile::viewerText(medium_, memos, [&](const QString& section, const QString& key) {
        if (section == QLatin1String("Notes") && kRatingKeys.contains(key))
            return ratings[size_t(kRatingKeys.indexOf(key))];
        if (section == QLatin1String("Picture") && key == QLatin1String("Picture"))
            return pictureName();
        QWidget* w = controlFor(section, key);
        return w ? fields_.text(w) : QString();
    });
    QString error;
    if (!platform::writeFileAtomic(m_.TitlePath, platform::win1252::encode(text), &error)) {
        Dialogs::message(this,
                         QStringLiteral("The Title could not be saved to '%1': %2\n\nYour changes are still here.")
                             .arg(m_.TitlePath, error),
                         Dialogs::Icon::Critical);
        return false;
    }
    // What was written becomes the new base for comparison. This waits for a successful write, so
    // the base always describes what the file holds.
    for (int i = 0; i < 4; ++i) {
        readRatings_[size_t(i)] = ratings[size_t(i)];
        readHalfStars_[size_t(i)] = m_.shared.Ratings[size_t(i)];
    }
    // The loss of characters is told after the write and still counts as saved, so Save goes on to
    // close the window.
    if (!platform::win1252::canEncode(text))
        Dialogs::message(this,
                         QStringLiteral("This Title holds characters that a Title File cannot carry; they were "
                                        "saved as \"?\"."),
                         Dialogs::Icon::Information);
    return true;
}

void form_Main::cmd_Apply_Click()
{
    // The state is tested here as well as by the button, so that a call from elsewhere, such as a
    // key, obeys it too.
    if (cmd_Apply->isEnabled())
        SaveTitle();
}

void form_Main::cmd_Save_Click()
{
    // A title that could not be saved stays open with its edits.
    if (cmd_Save->isEnabled() && SaveTitle())
        accept();
}

// ------------------------------------------------------------------ title, keys, pages

void form_Main::txt_Title_Change()
{
    const QString title = controlText(QStringLiteral("txt_Title"));
    const int k = mediumIndex();
    const QString caption = k >= 0 ? QLatin1String(kCaptions[k]) : QStringLiteral("Properties");
    const bool any = !title.isEmpty();
    // For a DVD titled "Harbour" the caption ends in " · Harbour"; without a medium the title is
    // left out.
    setWindowTitle(any && k >= 0 ? caption + kMiddleDot + title : caption);
    // An empty title cannot be stored, nor can a file whose name is not a title file's.
    enableStore(any && canSave_);
}

bool form_Main::Form_KeyUp(int key) { return TitleKeyUp(key); }

void form_Main::serveKey(int key, Qt::KeyboardModifiers) { Form_KeyUp(key); }

void form_Main::tab_Main_Click()
{
    QString first;
    // Tabs count from 0 while the pages of the controls count from 1, so case 1 is page 2 and the
    // default is the picture page.
    switch (tab_Main->currentIndex()) {
    case 0:
        first = QStringLiteral("txt_Title");
        break;
    case 1:
        first = QStringLiteral("cmb_VideoNorm(%1)").arg(mediumIndex());
        break;
    case 2:
        first = QStringLiteral("txt_Director");
        break;
    case 3:
        first = QStringLiteral("txt_Notes");
        break;
    default:
        showPicturePage();
        return;
    }
    // A control on a hidden part of the window must not take the focus, hence the test for
    // visibility.
    if (QWidget* w = control(first); w && w->isVisibleTo(this))
        w->setFocus(Qt::OtherFocusReason);
}

void form_Main::tlb_Step_ButtonClick(const QString& key)
{
    if (medium_.isNull() || m_.TitlePath.isEmpty())
        return;
    const QFileInfo fi(m_.TitlePath);
    // The folder is made absolute, so after the first step TitlePath is a full path even if the
    // viewer was started with a relative one.
    const QString folder = fi.absolutePath();
    // With A.twd, B.twd and C.twd in the folder and B open, "Plus" gives C; a further "Plus" gives
    // "" and the step ends without a message.
    const QString next = StepTarget(TitleFilesIn(folder, medium_), fi.fileName(), key);
    if (next.isEmpty())
        return;
    // Edits of the title left are dropped, as Close drops them.
    if (!LoadTitle(platform::withSlash(folder) + next))
        return;
    // Index 4 is the picture page. No tab click follows a step, so the new picture is shown at
    // once and the flag cleared to avoid a second load.
    if (tab_Main->currentIndex() == 4) {
        picturePending_ = false;
        refreshPicture(true);
    }
}

void form_Main::insertStandards()
{
    if (medium_.isNull())
        return;
    const bool overwrite = m_.shared.Settings.get(QStringLiteral("StandardsOverwrite")) == QLatin1String("1");
    for (const sc::StandardValue& s : sc::TitleStandards(m_.shared.Standards, medium_)) {
        // The medium's own fields are tried first. The second call searches the pages other than
        // page 1, where controlFor goes by the field name alone.
        QWidget* w = controlFor(kMoreProperties, s.field);
        if (!w)
            w = controlFor(QStringLiteral("Properties"), s.field);
        if (!w)
            continue;
        if (s.yesNo) {
            // A yes/no standard only ever ticks.
            if (auto* box = qobject_cast<QCheckBox*>(w); box && s.value == QLatin1String("Yes"))
                box->setChecked(true);
        } else if (overwrite || fields_.text(w).isEmpty()) {
            // Without "StandardsOverwrite" only empty fields are filled, so typed values survive.
            // The setting has no bearing on check boxes.
            fields_.setText(w, s.value);
        }
    }
}

// ------------------------------------------------------------------ ratings, status, prices, dates

void form_Main::cmb_Status_Change(int index)
{
    if (auto* status = qobject_cast<QComboBox*>(control(QStringLiteral("cmb_Status(%1)").arg(index))))
        sc::ShowStatusLook(m_.shared.Values, status->currentText(), lab_Status[size_t(index)]);
}

void form_Main::txt_Price_Change(int index)
{
    txt_Savings[size_t(index)]->setText(sc::SavingsText(controlText(QStringLiteral("txt_Price(%1)").arg(index)),
                                                        controlText(QStringLiteral("txt_PricePaid(%1)").arg(index))));
}

void form_Main::lab_Date_Click(int index)
{
    // Index 0 is the release date and any other index the second date field; today's date replaces
    // whatever the field held.
    setControlText(index == 0 ? QStringLiteral("txt_Released") : QStringLiteral("txt_Date"),
                   sc::FormatDate(QDate::currentDate(), m_.shared.Settings.get(QStringLiteral("DateFormat"))));
}

form_Main::PickMenu form_Main::pickMenuOf(const QString& field)
{
    if (field == QLatin1String("Genre"))
        return {lab_Genre, mnu_Genres, &mnu_Genre, QStringLiteral("cmb_Genre")};
    if (field == QLatin1String("Country"))
        return {lab_Country, mnu_Countries, &mnu_Country, QStringLiteral("cmb_Country")};
    // Language and Subtitles share the languages menu.
    if (field == QLatin1String("Language"))
        return {lab_Language, mnu_Languages, &mnu_Language, QStringLiteral("txt_Language")};
    if (field == QLatin1String("Subtitles"))
        return {lab_Subtitles, mnu_Languages, &mnu_Language, QStringLiteral("txt_Subtitles")};
    if (field == QLatin1String("Extras"))
        return {lab_Extras, mnu_Extras, &mnu_Extra, QStringLiteral("txt_Extras")};
    // An unknown field gives a record of null pointers, which popPickMenu and pickChosen test for
    // before they use it.
    return {};
}

void form_Main::popPickMenu(const QString& field)
{
    const PickMenu p = pickMenuOf(field);
    if (!p.menu)
        return;
    std::vector<QAction*>* items = p.items;
    const QString target = p.target;
    const bool extras = field == QLatin1String("Extras");
    const sc::PickSettings pick = sc::PickSettingsOf(field);

    // An item is ticked when the field holds its value anywhere.
    const QString text = controlText(target);
    pickField_ = field;
    // Qt toggles a checkable item before it reports the choice, so by then its own tick is already
    // reversed. The state at the time of showing is kept here for pickChosen.
    pickTicked_.assign(items->size(), false);
    for (size_t i = 1; i < items->size(); ++i) {
        QAction* item = (*items)[i];
        const QString v = m_.shared.Values.value(pick.list, int(i));
        pickTicked_[i] = !extras && !v.isEmpty() && text.contains(v);
        // The items are reused from one showing to the next, and Language and Subtitles share
        // theirs, so every tick is set afresh. Extras never show ticks.
        item->setCheckable(!extras);
        item->setChecked(pickTicked_[i]);
    }
    // Shown without waiting for the choice, which pickChosen takes.
    p.menu->popup(p.caption->mapToGlobal(QPoint(60 / 15, 240 / 15)));
}

void form_Main::pickChosen(QAction* chosen)
{
    const QString field = pickField_;
    const PickMenu p = pickMenuOf(field);
    if (!p.items)
        return;
    std::vector<QAction*>* items = p.items;
    const QString target = p.target;
    const auto it = std::find(items->begin(), items->end(), chosen);
    // Item 0 only stands for an empty list, so choosing it changes nothing; neither does an item
    // of another menu.
    if (it == items->end() || it == items->begin())
        return;
    // The distance from the start is the slot: the item at position 3 takes value 3 of the list.
    const size_t index = size_t(it - items->begin());
    const bool extras = field == QLatin1String("Extras");
    const sc::PickSettings pick = sc::PickSettingsOf(field);
    const QString value = m_.shared.Values.value(extras ? QStringLiteral("Extras") : pick.list, int(index));
    if (extras) {
        sc::PickIntoMemo(m_.shared.Settings, qobject_cast<QPlainTextEdit*>(control(target)), value);
        return;
    }
    QWidget* w = control(target);
    QLineEdit* line = qobject_cast<QLineEdit*>(w);
    // An editable combo box is served through the line edit inside it, so both kinds of field take
    // the same path from here on.
    if (auto* combo = qobject_cast<QComboBox*>(w))
        line = combo->lineEdit();
    if (!line)
        return;
    w->setFocus(Qt::OtherFocusReason);
    // The tick from before the click tells PickIntoLine whether the field already held the value.
    const bool ticked = index < pickTicked_.size() && pickTicked_[index];
    sc::PickIntoLine(m_.shared.Settings, pick, line, value, ticked, [&](const QString& t) { fields_.setText(w, t); });
}

// ------------------------------------------------------------------ picture page

QString form_Main::storedCaption() const
{
    // The file is read again, so this is the caption last saved, not an edit still waiting in the
    // window.
    const QByteArray bytes = readWhole(m_.TitlePath);
    return sc::titlefile::parse(bytes).profile.text(QStringLiteral("Picture"), QStringLiteral("Picture Caption"));
}

void form_Main::displayPicture(const QString& path)
{
    sc::DisplayPictureWithCaption(m_.shared, path, this, storedCaption());
}

void form_Main::showPicturePage()
{
    if (!picturePending_)
        return;
    // Cleared before the page is filled, so returning to the tab does not load the same picture
    // again until LoadTitle sets the flag.
    picturePending_ = false;
    fillPicturePage(pictureName(), true);
}

void form_Main::browsePicture()
{
    QString folder = sc::settingText(m_.shared, QStringLiteral("PictureFolder"));
    if (folder.isEmpty())
        folder = sc::settingDefault(m_.shared, QStringLiteral("PictureFolder"));
    const std::optional<PictureChoice> chosen = choosePicture(folder);
    // No choice means the dialog was left without one, and the picture shown stays.
    if (!chosen)
        return;
    const QString source = chosen->source;
    QString target = chosen->target;
    // The source is tested before PlacePictureFile runs, so a file that is no picture gets no
    // further than this message.
    if (!sc::IsPictureFile(source)) {
        Dialogs::message(this, QStringLiteral("The File is not a valid Picture."), Dialogs::Icon::Warning);
        return;
    }
    try {
        // The function may settle on another target than the one chosen, so its result replaces
        // it; an empty result leaves the present picture in place.
        target = sc::PlacePictureFile(this, source, target);
    } catch (const platform::Error& e) {
        Dialogs::message(this, e.text(), Dialogs::Icon::Warning);
        return;
    }
    if (!target.isEmpty())
        showChosenPicture(target);
}

void form_Main::tlb_ButtonPicture_ButtonClick(const QString& key)
{
    // Only "Browse" differs in the viewer; the other buttons keep the behaviour of TitleFrame.
    if (key == QLatin1String("Browse"))
        browsePicture();
    else
        TitleFrame::tlb_ButtonPicture_ButtonClick(key);
}

void form_Main::tlb_ButtonURL_ButtonClick()
{
    // Blanks around a pasted address are cut off for the call only; the field keeps them.
    sc::RunLink(controlText(QStringLiteral("txt_URL")).trimmed(), this);
}

} // namespace viewer
