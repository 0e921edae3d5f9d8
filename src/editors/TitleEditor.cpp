/*
 * Runs the editor window of one title for the medium its EditorMedium describes, from building the
 * boxes to storing the record. The constructor builds the pages, and the first show fills the pick
 * lists and, in "Edit" mode, loads the title. loadRecord and writeRecord carry values between the
 * medium's recordset and the controls, with the ratings held in Module::Ratings. DialogMode and
 * CurrentID decide which record is read and overwritten, so they must be set before showing and
 * must match the boxes from then on.
 */
#include "editors/TitleEditor.h"

#include "editorparts/EditorImages.h"
#include "editorparts/Ratings.h"
#include "editors/Stepping.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "platform/WindowPlace.h"
#include "core/dao.h"
#include "store/Common.h"
#include "store/Module.h"
#include "store/OpenDatabase.h"
#include "store/Picture.h"
#include "storewin/PictureDisplay.h"
#include "store/PrefRecords.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <exception>
#include <optional>

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;

namespace sc {

namespace {

constexpr int kPages = 5;

const QString kMiddleDot = QStringLiteral(" \u00B7 ");
// The order matters: entry i belongs to m_.Ratings[i] both when loading and when storing.
const QStringList kRatingFields = {"StarsMovie", "StarsVideo", "StarsAudio", "StarsExtras"};

// Where a page's first field is; page 4 has none.
QString firstField(int page)
{
    switch (page) {
    case 0:
        return QStringLiteral("txt_Title");
    case 1:
        return QStringLiteral("cmb_VideoNorm");
    case 2:
        return QStringLiteral("txt_Director");
    case 3:
        return QStringLiteral("txt_Notes");
    default:
        return QString();
    }
}

} // namespace

// ------------------------------------------------------------------ building

TitleEditor::TitleEditor(Module& m, const EditorMedium& medium, QWidget* parent)
    : TitleFrame(m, parent), m_(m), medium_(medium)
{
    setObjectName(medium_.formName);
    setWindowTitle(medium_.caption);
    setModal(true);
    buildControls();
    wireTools();
}

TitleEditor::~TitleEditor()
{
    // Covers an editor destroyed without passing through done(), so the main window's lists still
    // get their multiple selection back.
    if (loaded_ && !unloaded_)
        Form_Unload();
}

void TitleEditor::buildControls()
{
    openFrame();
    addTitlePages([this](int page) { return buildPage(page); });
    closeTitleFrame(
        QStringLiteral("Cancel"), [this](QToolBar* bar) { addCommands(bar); }, [this] { cmd_Save_Click(); },
        [this] { cmd_Apply_Click(); });

    if (auto* title = lineEdit(QStringLiteral("txt_Title"))) {
        connect(title, &QLineEdit::textChanged, this, [this] { txt_Title_Change(); });
        title->setAcceptDrops(medium_.titleAcceptsDrops);
    }
    if (auto* status = comboBox(QStringLiteral("cmb_Status"))) {
        connect(status, &QComboBox::editTextChanged, this, [this] { cmb_Status_Change(); });
        // Choosing the entry that is already shown changes no text, so activated is watched as
        // well.
        connect(status, &QComboBox::activated, this, [this] { cmb_Status_Change(); });
    }
}

void TitleEditor::addCommands(QToolBar* bar)
{
    AddToolButton(bar, QStringLiteral("New"), medium_.newToolTip, editors::images::toolIcon("New"));
    AddToolButton(bar, QStringLiteral("Standards"), QStringLiteral("Insert Property Standards"),
                  editors::images::toolIcon("Standards"));
    QAction* download = AddToolButton(bar, QStringLiteral("Download"), QStringLiteral("Download Property Values"),
                                      editors::images::toolIcon("Download"));
    auto* sources = new QMenu(this);
    static const QHash<QString, QString> sourceTexts = {{"IMDb", "Internet Movie Database"},
                                                        {"IE", "Image Entertainment"},
                                                        {"DVDE", "DVD Empire"}};
    // The short key becomes object name and data, the table only supplies the text. A key missing
    // from the table would give an item with empty text, so a new source needs an entry there.
    for (const QString& s : medium_.sources) {
        QAction* a = sources->addAction(sourceTexts.value(s));
        a->setObjectName(s);
        a->setData(s);
    }
    download->setMenu(sources);
    // In this mode the button itself stays clickable and only its arrow opens the menu.
    if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(download)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    if (medium_.hasUpcSearch)
        AddToolButton(bar, QStringLiteral("UPCSearch"), QStringLiteral("UPC Search (CueCat Barcode Reader enabled)"),
                      editors::images::toolIcon("UPCSearch"));
}

QWidget* TitleEditor::buildPage(int page)
{
    auto* w = new QWidget;
    // boxes will hold pointers into this vector, so it must not grow or be reordered once the
    // layout loop has begun.
    std::vector<EditorControl> onPage;
    for (const EditorControl& c : editorControls(medium_.letter))
        if (c.page == page)
            onPage.push_back(c);
    if (page == 1) {
        // The medium's own fields come first, in the medium's order.
        std::stable_sort(onPage.begin(), onPage.end(), [this](const EditorControl& a, const EditorControl& b) {
            // Controls that are not the medium's own get INT_MAX and so go last; the stable sort
            // keeps them in their original order.
            const qsizetype ia = medium_.ownControls.indexOf(a.control);
            const qsizetype ib = medium_.ownControls.indexOf(b.control);
            return (ia < 0 ? INT_MAX : ia) < (ib < 0 ? INT_MAX : ib);
        });
    }

    auto labelFor = [&](const EditorControl& c) -> QLabel* {
        // These two captions are kept in members because they are used later: the number caption
        // takes clicks and the status caption is passed to ShowStatusLook.
        if (c.control == QLatin1String("txt_Number"))
            return lab_Number = MakeCaption(QStringLiteral("Number"), w, QStringLiteral("lab_Number"),
                                            QStringLiteral("Click to insert next free Number"));
        if (c.control == QLatin1String("cmb_Status"))
            return lab_StatusCaption = MakeCaption(QStringLiteral("Status"), w, QStringLiteral("lab_Text(23)"));
        return fieldCaption(c, w);
    };

    // A top row across (the title), the boxes in two columns, the yes/no
    // boxes in a grid and the memo across the foot.
    const PageForms forms = pageForms(w);
    QFormLayout *top = forms.top, *left = forms.left, *right = forms.right;
    auto* checks = new QGridLayout;
    auto* foot = formLayout();
    forms.box->addLayout(checks);
    forms.box->addLayout(foot, 1);

    std::vector<const EditorControl*> boxes;
    int nChecks = 0;
    for (const EditorControl& c : onPage) {
        QWidget* control = addControl(c, w);
        if (c.kind == ControlKind::Check) {
            // Three to a row: the fifth box has nChecks 4 and goes to row 1, column 1.
            checks->addWidget(control, nChecks / 3, nChecks % 3);
            ++nChecks;
            continue;
        }
        QLabel* label = labelFor(c);
        // Memos go to the foot. The title, and every other labelled control from page 2 on, gets a
        // full-width row; only what is left is shared out between the two columns.
        if (c.kind == ControlKind::Memo || (page == 0 && c.control == QLatin1String("txt_Title"))
            || page >= 2) {
            (c.kind == ControlKind::Memo ? foot : top)->addRow(label, control);
            continue;
        }
        boxes.push_back(&c);
        // Control and label point to each other through properties, since the row is added only in
        // the second loop, once the number of boxes is known.
        label->setProperty("control", c.control);
        control->setProperty("label", QVariant::fromValue(static_cast<QObject*>(label)));
    }
    // Page 1: the medium's own boxes on the left, the rest on the right;
    // page 0: the boxes split in halves.
    const qsizetype split = page == 1 ? std::count_if(boxes.begin(), boxes.end(), [this](const EditorControl* c) {
        return medium_.ownControls.contains(c->control);
    }) : (qsizetype(boxes.size()) + 1) / 2;
    // With 7 boxes on page 0, split is 4, so four go left and three right. On page 1 the sort has
    // put the medium's own boxes first, so their count is also the index where the right column
    // begins.
    for (qsizetype i = 0; i < qsizetype(boxes.size()); ++i) {
        const EditorControl& c = *boxes[size_t(i)];
        // This must find the same widget that addControl returned, as the label property was set
        // on that one.
        QWidget* control = controls_.value(c.control);
        auto* label = static_cast<QLabel*>(control->property("label").value<QObject*>());
        QFormLayout* form = i < split ? left : right;
        form->addRow(label, control);
        // Savings is no EditorControl, so loadRecord and writeRecord pass it by. It is only a
        // display line under the price paid, hence read-only and without focus.
        if (c.control == QLatin1String("txt_PricePaid")) {
            auto* savingsCaption = MakeCaption(QStringLiteral("Savings:"), w);
            QFont bold = savingsCaption->font();
            bold.setBold(true);
            savingsCaption->setFont(bold);
            txt_Savings = new QLineEdit(w);
            txt_Savings->setObjectName(QStringLiteral("txt_Savings"));
            txt_Savings->setReadOnly(true);
            txt_Savings->setFrame(false);
            txt_Savings->setFocusPolicy(Qt::NoFocus);
            form->addRow(savingsCaption, txt_Savings);
        }
    }

    if (page == 3)
        addNotesFoot(w, top, foot);
    return w;
}

// ------------------------------------------------------------------ controls

QLineEdit* TitleEditor::lineEdit(const QString& objectName) const
{
    // Gives null when the name is unknown or belongs to another kind of control; the three lookups
    // below work the same way.
    return qobject_cast<QLineEdit*>(control(objectName));
}

QComboBox* TitleEditor::comboBox(const QString& objectName) const
{
    return qobject_cast<QComboBox*>(control(objectName));
}

QPlainTextEdit* TitleEditor::memo(const QString& objectName) const
{
    return qobject_cast<QPlainTextEdit*>(control(objectName));
}

QCheckBox* TitleEditor::checkBox(const QString& objectName) const
{
    return qobject_cast<QCheckBox*>(control(objectName));
}

bool TitleEditor::setPropertyValue(const QString& key, const QString& value)
{
    // A key may be known and still have no control built in this window; both cases return false
    // and change nothing.
    const EditorControl* c = controlByKey(key);
    if (!c || !control(c->control))
        return false;
    setControlText(c->control, value);
    return true;
}

form_Main* TitleEditor::mainWindow() const { return qobject_cast<form_Main*>(m_.MainWindow); }

TitleEditor* TitleEditor::openEditor(QChar letter)
{
    // Dialogs are top-level widgets even when they have a parent, so this reaches the editors. One
    // that is not yet loaded, already unloaded or hidden does not count as open.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* e = qobject_cast<TitleEditor*>(w);
        if (e && e->medium_.letter == letter && e->loaded_ && !e->unloaded_ && e->isVisible())
            return e;
    }
    return nullptr;
}

dao::Recordset* TitleEditor::recordset() const
{
    std::shared_ptr<dao::Recordset> rs;
    switch (medium_.letter.unicode()) {
    case 'T':
        rs = m_.TapeRecordset;
        break;
    case 'L':
        rs = m_.LDRecordset;
        break;
    default:
        rs = m_.DVDRecordset;
        break;
    }
    // The Module keeps ownership; the plain pointer is good only while the Module holds this
    // recordset, so it is fetched anew for each operation. A closed recordset counts as none.
    return rs && rs->isOpen() ? rs.get() : nullptr;
}

bool TitleEditor::isReferenceDatabase() const { return IsReferenceCollection(m_); }

// ------------------------------------------------------------------ loading

void TitleEditor::showEvent(QShowEvent* event)
{
    // A window can receive several show events, and only the first may load, or edits would be
    // overwritten.
    if (!loaded_)
        Form_Load();
    QDialog::showEvent(event);
}

void TitleEditor::Form_Load()
{
    if (loaded_)
        return;
    // Set before the work starts, so a load that fails halfway is still undone by Form_Unload.
    loaded_ = true;
    // Stays true for a new title. A failed ShowTitle clears it, and the window is then rejected
    // through a zero timer, which waits for the event loop instead of closing in the middle of the
    // show event.
    bool shown = true;
    ErrorTrap::run(medium_.formName.toLatin1().constData(), "Form_Load", [this, &shown] {
        BusyCursor busy;
        if (form_Main* f = mainWindow()) {
            // Stepping needs one selected row, so multiple selection is off while the editor is
            // open; Form_Unload turns it on again.
            for (ListView* list : {f->lst_All, f->pageList(medium_.mainPage), f->lst_Rent, f->lst_Search})
                if (list)
                    list->setMultiSelect(false);
        }
        fillPickLists();
        stars_ = StarsSetting(m_);
        // The ratings live in the Module and outlast an editor, so they are cleared before a new
        // title can inherit them.
        m_.Ratings = {0, 0, 0, 0};
        cmb_Stars->setCurrentIndex(0);
        GetStars(m_, stars_, 0, this, true);
        if (m_.DialogMode == QLatin1String("Edit"))
            shown = ShowTitle();
        m_.CurrentMedium = QString(medium_.letter);
    });
    // Typing goes into the first box of the page shown.
    focusFirstField(tab_Main->currentIndex());
    // Boxes that never received the title must not be stored over it.
    if (!shown)
        QTimer::singleShot(0, this, &QDialog::reject);
    // Centred on a visible parent, otherwise on the primary screen. fitOnScreen comes last,
    // because a parent near the edge could push the centred window partly off the screen.
    if (QWidget* parent = parentWidget(); parent && parent->isVisible()) {
        adjustSize();
        move(parent->window()->geometry().center() - rect().center());
    } else if (QScreen* screen = QApplication::primaryScreen()) {
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
    platform::fitOnScreen(this);
}

void TitleEditor::fillPickLists()
{
    for (const EditorControl& c : editorControls(medium_.letter)) {
        QComboBox* combo = comboBox(c.control);
        // Only combo boxes with a pick list that this medium names in pickOrder are filled.
        if (!combo || c.pickList.isEmpty() || !medium_.pickOrder.contains(c.pickList))
            continue;
        const QStringList items = PickEntries(m_.Values, c.pickList, c.kind == ControlKind::SortedCombo);
        // Filling a list must not put its first entry into the box.
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(items);
        // Adding to an empty combo box selects its first entry. The index is reset first and the
        // saved text written afterwards, because resetting blanks the box.
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    }
}

bool TitleEditor::ShowTitle()
{
    return ErrorTrap::run(medium_.formName.toLatin1().constData(), "ShowTitle", [this] {
        BusyCursor busy;
        dao::Recordset* rs = recordset();
        if (!rs || !rs->findKey(m_.CurrentID)) {
            // With no record to show, the title is emptied and txt_Title_Change switches storing
            // off, so the remaining boxes cannot be applied.
            setControlText(QStringLiteral("txt_Title"), QString());
            txt_Title_Change();
            if (medium_.captionAlways)
                setWindowTitle(medium_.caption + kMiddleDot);
            return;
        }
        loadRecord(*rs);
    });
}

void TitleEditor::loadRecord(dao::Recordset& rs)
{
    // Every field is read before a control changes, so a failed read leaves
    // the editor with the title it showed.
    QHash<QString, QString> values;
    // Each field is read once, even if several controls share it. A field the recordset lacks
    // reads as empty instead of failing.
    auto read = [&](const QString& field) {
        if (!values.contains(field))
            values.insert(field, rs.fieldIndex(field) >= 0 ? rs.field(field) : QString());
    };
    for (const EditorControl& c : editorControls(medium_.letter))
        read(c.field);
    read(QStringLiteral("Picture"));
    for (const QString& field : kRatingFields)
        read(field);
    auto text = [&values](const QString& field) { return values.value(field); };

    for (const EditorControl& c : editorControls(medium_.letter)) {
        // Check boxes are set further down, in the order of checkOrder.
        if (c.kind == ControlKind::Check)
            continue;
        setControlText(c.control, text(c.field));
    }
    pic_Picture->setToolTip(text(QStringLiteral("Picture")));
    // Both handlers are called directly, because setting a text that is already there emits no
    // change signal.
    txt_Title_Change();
    cmb_Status_Change();

    // The stored rating is converted to half stars with stars_, and writeRecord converts back with
    // the same value, so stars_ must not change in between.
    for (int i = 0; i < 4; ++i)
        m_.Ratings[size_t(i)] = PerMilleToHalfStars(ReadPerMille(text(kRatingFields[i])), stars_);
    drawRating(true);

    for (const QString& name : medium_.checkOrder) {
        // mid(4) drops the four-character prefix of the control name to get the key, as
        // "txt_Title" would give "Title".
        const EditorControl* c = controlByKey(name.mid(4));
        // Only the exact text "Yes" ticks the box; anything else, an empty field included, clears
        // it.
        if (QCheckBox* box = checkBox(name); box && c)
            box->setChecked(text(c->field) == QLatin1String("Yes"));
    }

    const QString title = lineEdit(QStringLiteral("txt_Title"))->text();
    // Follows txt_Title_Change, which drops the dot for an empty title; a medium with
    // captionAlways gets the dot back here.
    if (medium_.captionAlways || !title.isEmpty())
        setWindowTitle(medium_.caption + kMiddleDot + title);
}

// ------------------------------------------------------------------ storing

void TitleEditor::writeRecord(dao::Recordset& rs) const
{
    // The counterpart of read in loadRecord: a field the recordset lacks is skipped, so one
    // control table can serve databases with different columns.
    auto put = [&rs](const QString& field, const QString& value) {
        if (rs.fieldIndex(field) >= 0)
            rs.setField(field, value);
    };
    for (const EditorControl& c : editorControls(medium_.letter))
        put(c.field, controlText(c.control));
    put(QStringLiteral("Picture"), pictureName());
    for (int i = 0; i < 4; ++i)
        put(kRatingFields[i], QString::number(HalfStarsToPerMille(m_.Ratings[size_t(i)], stars_)));
}

// Stores the boxes and then brings the lists up to date, each under its own trap, so a failing
// list cannot undo or repeat the write. True also covers a new title refused by a reference
// collection, which lets Save close the window; false keeps it open.
bool TitleEditor::cmd_Apply_Click()
{
    const QByteArray file = medium_.formName.toLatin1();
    dao::Recordset* rs = recordset();
    if (!rs || lineEdit(QStringLiteral("txt_Title"))->text().isEmpty())
        return false;
    BusyCursor busy;
    const QChar letter = medium_.letter;
    // Any mode other than "Edit" adds a record.
    const bool isNew = m_.DialogMode != QLatin1String("Edit");

    // Finding and writing the record. A failure writes nothing and keeps
    // the edits, so the trap's Retry may run the whole step again.
    enum class Step { Failed, Stored, Refused };
    Step step = Step::Failed;
    ErrorTrap::run(file.constData(), "cmd_Apply_Click", [&] {
        // Reset on each run, because Retry enters this block again.
        step = Step::Failed;
        try {
            // For an existing title the step counts as stored, so its list rows are rebuilt
            // without a write. A new title has no record to list, so Refused skips the list
            // update.
            if (isReferenceDatabase()) {
                // A supplied database takes no edits; its rows are shown
                // afresh from what it holds.
                step = isNew ? Step::Refused : Step::Stored;
                return;
            }
            long long id = m_.CurrentID;
            if (isNew) {
                // The first title of an empty table gets ID 1, otherwise the last record's ID plus
                // one: after 41 comes 42. This relies on the last record holding the highest ID.
                id = 1;
                if (rs->recordCount() > 0) {
                    rs->moveLast();
                    id = rs->value(QStringLiteral("ID")).toLongLong() + 1;
                }
                rs->addNew();
                rs->setField(QStringLiteral("ID"), id);
                // A new title starts with no customer and no rent date.
                rs->setField(QStringLiteral("Customer"), QString());
                rs->setField(QStringLiteral("RentDate"), QString());
            } else {
                // The record may have gone since it was loaded. Leaving here keeps step at Failed,
                // so the window stays open with the edits.
                if (!rs->findKey(id)) {
                    Dialogs::message(
                        this, QStringLiteral("This Title no longer exists in the Database. Your changes were not stored."),
                        Dialogs::Icon::Warning);
                    return;
                }
                rs->edit();
            }
            writeRecord(*rs);
            rs->update();
            if (isNew) {
                // Taken over only after update() has succeeded, so a failed store never leaves
                // CurrentID pointing at a record that does not exist.
                m_.NewID = id;
                m_.CurrentID = id;
            }
            step = Step::Stored;
        } catch (const std::exception& e) {
            // Drops the half-made record or edit, so that a Retry can begin with addNew or edit
            // again.
            if (rs->editMode() != dao::Recordset::EditMode::None)
                rs->cancelUpdate();
            throw platform::Error(QStringLiteral("The Title could not be stored.\n\n") + platform::errorText(e));
        }
    });
    if (step == Step::Refused)
        return true;
    if (step != Step::Stored)
        return false;

    // The title is stored: the lists follow it, going on past a failure.
    ErrorTrap::run(
        file.constData(), "cmd_Apply_Click",
        [&] {
            rs->findKey(m_.CurrentID);
            form_Main* f = mainWindow();
            if (!f)
                return;
            // Each list keeps the row it had selected.
            std::vector<std::pair<ListView*, QString>> selected;
            // Keys are remembered and not row numbers, because removing and adding the title can
            // shift the rows.
            for (ListView* list : {f->pageList(medium_.mainPage), f->lst_All, f->lst_Search, f->lst_Rent}) {
                if (!list)
                    continue;
                const qsizetype row = list->currentRow();
                if (row >= 0 && list->isRowSelected(row))
                    selected.emplace_back(list, list->key(row));
            }
            // An edited title is taken out and added again, so its row is built from the stored
            // values; a new one has no row to remove.
            if (!isNew)
                RemoveTitle(m_, *f, QString(letter), m_.CurrentID);
            AddTitle(m_, *f, QString(letter), m_.CurrentID);
            for (const auto& [list, selectedKey] : selected) {
                const qsizetype row = list->row(selectedKey);
                // A key may no longer be in its list after the update; that list is then left as
                // it is.
                if (row >= 0) {
                    list->setCurrentRow(row);
                    list->ensureVisible(row);
                }
            }
            // The list calls may have moved the recordset, so it is put back on the stored title.
            rs->findKey(m_.CurrentID);
        },
        true);

    // From now on the window edits the record it has just added; without this a second Apply would
    // add the title again.
    if (isNew) {
        m_.DialogMode = QStringLiteral("Edit");
        m_.CurrentMedium = QString(letter);
    }
    return true;
}

void TitleEditor::cmd_Save_Click()
{
    // A title that could not be stored stays open with its edits.
    if (cmd_Apply_Click())
        accept();
}

void TitleEditor::done(int r)
{
    // Accepting and rejecting a QDialog both come through here, so the lists are restored
    // whichever way the window closes.
    if (loaded_ && !unloaded_)
        Form_Unload();
    QDialog::done(r);
}

void TitleEditor::Form_Unload()
{
    // Set first, so that the destructor does not unload a second time after done().
    unloaded_ = true;
    if (form_Main* f = mainWindow()) {
        for (ListView* list : {f->lst_All, f->pageList(medium_.mainPage), f->lst_Rent, f->lst_Search})
            if (list)
                list->setMultiSelect(true);
    }
    m_.DialogMode.clear();
}

// ------------------------------------------------------------------ keys, title, pages

void TitleEditor::txt_Title_Change()
{
    const QString title = lineEdit(QStringLiteral("txt_Title"))->text();
    const bool any = !title.isEmpty();
    setWindowTitle(any ? medium_.caption + kMiddleDot + title : medium_.caption);
    // An empty title cannot be stored, so the store commands follow the title box as it is typed
    // in.
    enableStore(any);
}

bool TitleEditor::Form_KeyUp(int key, Qt::KeyboardModifiers shift)
{
    bool handled = TitleKeyUp(key);
    // The keypad flag is ignored, but the rest must be Ctrl alone: Ctrl+Shift+S does not store.
    const Qt::KeyboardModifiers mods = shift & ~Qt::KeypadModifier;
    if (key == Qt::Key_S && mods == Qt::ControlModifier) {
        // With Apply disabled the key still counts as handled, but nothing is stored.
        if (cmd_Apply->isEnabled())
            cmd_Apply_Click();
        handled = true;
    }
    return handled;
}

void TitleEditor::serveKey(int key, Qt::KeyboardModifiers modifiers) { Form_KeyUp(key, modifiers); }

void TitleEditor::focusFirstField(int page)
{
    // If the box is missing, disabled or takes no focus, the focus stays where it is.
    if (QWidget* w = control(firstField(page)); w && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
        w->setFocus(Qt::OtherFocusReason);
}

void TitleEditor::tab_Main_Click()
{
    const int page = tab_Main->currentIndex();
    focusFirstField(page);
    // The picture is loaded only when its page is opened, which keeps loading and stepping quick
    // for the other pages.
    if (page == 4)
        ErrorTrap::run(medium_.formName.toLatin1().constData(), "tab_Main_Click", [this] { showPicturePage(); },
                       true);
}

ListView* TitleEditor::stepList() const
{
    form_Main* f = mainWindow();
    if (!f)
        return nullptr;
    // Stepping follows the list on the main window's current page. The page of another medium
    // gives null, on which StepTitle returns false.
    const int page = f->currentPage();
    if (page == form_Main::PageAll)
        return f->lst_All;
    if (page == medium_.mainPage)
        return f->pageList(page);
    if (page == form_Main::PageRent)
        return f->lst_Rent;
    if (page == form_Main::PageSearch)
        return f->lst_Search;
    return nullptr;
}

void TitleEditor::tlb_Step_ButtonClick(const QString& key)
{
    ErrorTrap::run(medium_.formName.toLatin1().constData(), "tlb_Step_ButtonClick", [&] {
        BusyCursor busy;
        ListView* list = stepList();
        const qsizetype row = list ? list->currentRow() : -1;
        // StepTitle overwrites these and moves the row, so the old state is saved first for the
        // way back.
        const long long id = m_.CurrentID;
        const QString mode = m_.DialogMode, medium = m_.CurrentMedium;
        if (!StepTitle(m_, key, medium_.letter, list))
            return;
        if (!ShowTitle()) {
            // The boxes still hold the title before the step; an Apply must
            // not store them over the next one.
            m_.CurrentID = id;
            m_.DialogMode = mode;
            m_.CurrentMedium = medium;
            if (row >= 0) {
                list->setCurrentRow(row);
                list->ensureVisible(row);
            }
            return;
        }
        // A visible picture is renewed at once, otherwise the work waits until the page is opened.
        // A pending Fill is left alone, as it will load the title current at that time anyway.
        if (tab_Main->currentIndex() == 4)
            refreshPicture();
        else if (picturePending_ != PicturePending::Fill)
            picturePending_ = PicturePending::Refresh;
    });
}

// ------------------------------------------------------------------ ratings and status

void TitleEditor::cmb_Status_Change()
{
    if (QComboBox* status = comboBox(QStringLiteral("cmb_Status")))
        ShowStatusLook(m_.Values, status->currentText(), lab_StatusCaption);
}

// ------------------------------------------------------------------ picture page

QString TitleEditor::pictureFolder() const
{
    // The picture dialog starts where the pictures are.
    const QString folder = m_.Settings.get(QStringLiteral("PictureFolder"));
    // Falls back to the home folder when the setting is empty or no longer names a folder.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void TitleEditor::displayPicture(const QString& path)
{
    // The caption comes from the title's own record; a title not stored
    // yet has none, so it must not be read from whatever record is current.
    QString context;
    if (m_.DialogMode == QLatin1String("Edit")) {
        if (dao::Recordset* rs = recordset(); rs && rs->findKey(m_.CurrentID))
            context = medium_.word;
    }
    DisplayPicture(m_, path, this, context);
}

void TitleEditor::showPicture(const QString& path)
{
    // The picture page must not be filled from the record afterwards.
    picturePending_ = PicturePending::None;
    showChosenPicture(path);
}

void TitleEditor::showPicturePage()
{
    // Copied and cleared before the work, so a picture that fails to load is not tried again on
    // each visit to the page.
    const PicturePending pending = picturePending_;
    picturePending_ = PicturePending::None;
    if (pending == PicturePending::Fill)
        fillPicturePage();
    else if (pending == PicturePending::Refresh)
        refreshPicture();
}

void TitleEditor::fillPicturePage()
{
    // A new title starts with an empty picture page; otherwise the name comes from the loaded
    // title.
    TitleFrame::fillPicturePage(m_.DialogMode == QLatin1String("New") ? QString() : pictureName(), false);
}

void TitleEditor::refreshPicture()
{
    // Stepping calls this directly, so the mark is cleared here too and the next visit does not
    // load the picture again.
    picturePending_ = PicturePending::None;
    TitleFrame::refreshPicture(medium_.refreshEnablesRemove);
}

bool TitleEditor::browsePicture()
{
    const std::optional<PictureChoice> chosen = choosePicture(pictureFolder());
    if (!chosen)
        return false;
    // An empty result means the file was not put in place, and the old picture stays. What is
    // shown is the returned path, not the target first chosen.
    const QString target = PlacePictureFile(this, chosen->source, chosen->target);
    if (target.isEmpty())
        return false;
    showChosenPicture(target);
    return true;
}

void TitleEditor::tlb_ButtonPicture_ButtonClick(const QString& key)
{
    ErrorTrap::run(medium_.formName.toLatin1().constData(), "tlb_ButtonPicture_ButtonClick", [&] {
        if (key == QLatin1String("Browse"))
            browsePicture();
        else if (key == QLatin1String("Remove"))
            removePicture();
    });
}

void TitleEditor::tlb_ButtonURL_ButtonClick()
{
    const QString text = lineEdit(QStringLiteral("txt_URL"))->text().trimmed();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Both a host and a web scheme are needed. A bare host name without a scheme is refused too,
    // because QUrl reads it as a path and leaves the host empty.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        Dialogs::message(this, QStringLiteral("Only web addresses (http, https) can be visited."),
                         Dialogs::Icon::Warning);
        return;
    }
    RunBrowser(text, 1, this);
}

} // namespace sc
