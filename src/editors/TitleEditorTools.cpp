// The editor's whole-title commands (New, Standards, the look-up and
// bar-code hand-offs), the captions that fill their fields and the savings
// display.

#include "editorparts/Insertions.h"
#include "editorparts/Money.h"
#include "editors/PickMenus.h"
#include "editors/TitleEditor.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/SettingsStore.h"
#include "core/dao.h"
#include "store/DateFormat.h"
#include "store/Module.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>
#include <optional>

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;

namespace sc {

namespace {

// Turns offsets written in twips into pixels by integer division: in popPickMenu 60 becomes 4 and
// 240 becomes 16.
constexpr int kTwipsPerPixel = 15;

// One hook serves all editors. It is made on first use, and the reference returned lets
// setPickMenuHook replace it and popPickMenu call it.
TitleEditor::PickMenuHook& pickMenuHook()
{
    static TitleEditor::PickMenuHook hook;
    return hook;
}

// Space in a pick menu chooses the highlighted item, as Enter does: the
// items carry tick marks, and a person ticks with Space.
class SpaceChooses : public QObject {
public:
    // popPickMenu keeps this object on the stack around exec. Being destroyed there also takes it
    // off the menu's list of children, so the menu does not delete it a second time.
    explicit SpaceChooses(QMenu* menu) : QObject(menu), menu_(menu) { menu->installEventFilter(this); }
    ~SpaceChooses() override { menu_->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Without a highlighted item Space goes on to the menu as usual.
        if (watched == menu_ && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && menu_->activeAction()) {
            // The key sent is Return, which the test above lets through, so the filter does not
            // catch its own event. Returning true then keeps the Space itself from the menu.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(menu_, &enter);
            return true;
        }
        return false;
    }

private:
    QMenu* menu_;
};

// Finds the control that holds a field in the given medium; nullptr when that medium has none,
// which insertStandards takes as "skip this standard".
const EditorControl* controlOfField(QChar letter, const QString& field)
{
    for (const EditorControl& c : editorControls())
        if (c.field == field && c.hasMedium(letter))
            return &c;
    return nullptr;
}

// The Data "Status" of the open collection; "" when it cannot be read.
QString dataStatus(const Module& m)
{
    const auto& data = m.DataRecordset;
    if (!data || !data->isOpen() || data->fieldIndex(QStringLiteral("Status")) < 0)
        return QString();
    // The move to the first row happens only when no edit is pending, so reading the status does
    // not disturb a record being edited.
    if (data->editMode() == dao::Recordset::EditMode::None && (data->bof() || data->eof()))
        data->moveFirst();
    // Still at the end after the move means there are no rows; the empty text then fails the
    // number test in insertStandards.
    return data->eof() ? QString() : data->field(QStringLiteral("Status"));
}

} // namespace

void TitleEditor::setPickMenuHook(PickMenuHook hook) { pickMenuHook() = std::move(hook); }

int TitleEditor::pickListNumber() const
{
    // Any letter other than T and L counts as DVD, so D gives 3.
    return medium_.letter == QLatin1Char('T') ? 1 : medium_.letter == QLatin1Char('L') ? 2 : 3;
}

// The toolbar, its menus, the Number caption and the price boxes must exist before this runs. Run
// it once per editor: each call adds connections, and a second one would carry out every command
// twice.
void TitleEditor::wireTools()
{
    for (QAction* a : tlb_Buttons->actions()) {
        const QString key = a->data().toString();
        connect(a, &QAction::triggered, this, [this, key] { tlb_Buttons_ButtonClick(key); });
        // A button with a menu gets both connections: its own key goes to ButtonClick, and the
        // data of the entry chosen goes to ButtonMenuClick as the source.
        if (QMenu* sources = a->menu())
            for (QAction* entry : sources->actions()) {
                const QString source = entry->data().toString();
                connect(entry, &QAction::triggered, this, [this, source] { tlb_Buttons_ButtonMenuClick(source); });
            }
    }
    // The look-up and bar-code dialogs belong to the online part; without
    // them their buttons stay off.
    if (QAction* a = buttonAction(tlb_Buttons, QStringLiteral("Download")))
        a->setEnabled(bool(m_.OpenLookup));
    // The hooks are tested once, here, so they have to be set in the module before the editor is
    // wired for the buttons to come on.
    if (QAction* a = buttonAction(tlb_Buttons, QStringLiteral("UPCSearch")))
        a->setEnabled(bool(m_.OpenUPCSearch));

    // The pick and date captions act through the frame.
    OnClick(lab_Number, [this] { lab_Number_Click(); });

    // textChanged also fires when code sets the text, so filling or clearing a price box refreshes
    // the savings as typing does.
    for (const char* name : {"txt_Price", "txt_PricePaid"})
        if (QLineEdit* e = lineEdit(QLatin1String(name)))
            connect(e, &QLineEdit::textChanged, this, [this] { txt_Price_Change(); });
}

// ------------------------------------------------------------------ toolbar

void TitleEditor::tlb_Buttons_ButtonClick(const QString& key)
{
    // The temporary byte array with the form name lives until run returns, so the pointer handed
    // over stays valid for the whole command.
    ErrorTrap::run(medium_.formName.toLatin1().constData(), "tlb_Buttons_ButtonClick", [&] {
        // Held in an optional so that a branch can end the busy pointer early. New and Standards
        // keep it until the lambda ends; the branches that open a dialog drop it first.
        std::optional<BusyCursor> busy(std::in_place);
        if (key == QLatin1String("New")) {
            newTitle();
        } else if (key == QLatin1String("Standards")) {
            insertStandards();
        } else if (key == QLatin1String("Download")) {
            // The pointer is restored through a callback because lookupHandOff alone knows whether
            // a dialog will open.
            lookupHandOff(QStringLiteral("IMDb"), [&busy] { busy.reset(); });
        } else if (key == QLatin1String("UPCSearch") && medium_.hasUpcSearch) {
            // The dialog would otherwise run under the busy pointer.
            busy.reset();
            if (m_.OpenUPCSearch)
                m_.OpenUPCSearch(this);
        }
    });
}

void TitleEditor::tlb_Buttons_ButtonMenuClick(const QString& key)
{
    ErrorTrap::run(medium_.formName.toLatin1().constData(), "tlb_Buttons_ButtonMenuClick", [&] {
        // Only sources listed for this medium are taken. No busy pointer was set here, so the
        // callback has nothing to restore.
        if (medium_.sources.contains(key))
            lookupHandOff(key, [] {});
    });
}

void TitleEditor::newTitle()
{
    // Tested before anything changes, so a refusal leaves DialogMode and the controls as they
    // were.
    if (isReferenceDatabase()) {
        Dialogs::message(this, QStringLiteral("This is one of our DVD Databases and may not be edited."),
                         Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
        return;
    }
    // From here on the controls no longer stand for the record CurrentID; lab_Number_Click reads
    // this mode and then does not go back to that record.
    m_.DialogMode = QStringLiteral("New");
    // The ratings, the picture and the pick lists stay: a new title takes
    // them unless the user changes them.
    for (const EditorControl& c : editorControls(medium_.letter)) {
        // Check boxes have no text to empty, so they are unticked; the other kinds are emptied
        // through setControlText.
        if (c.kind == ControlKind::Check) {
            if (QCheckBox* box = checkBox(c.control))
                box->setChecked(false);
        } else {
            setControlText(c.control, QString());
        }
    }
    // Set after the loop, which could otherwise empty the box again.
    setControlText(QStringLiteral("txt_URL"), QStringLiteral("http://"));
    focusFirstField(tab_Main->currentIndex());
}

void TitleEditor::insertStandards()
{
    bool ok = false;
    // Only a status that reads as the number 0 or 1 lets the standards in. "1" and " 1 " pass;
    // "2", a word or an empty text (no collection open, no Status field, no rows) brings up the
    // message.
    const double status = dataStatus(m_).trimmed().toDouble(&ok);
    if (!ok || (status != 0.0 && status != 1.0)) {
        Dialogs::message(this,
                         QStringLiteral("You can not change a Title's Properties in our Upcoming DVD Releases and "
                                        "All DVD Releases Databases."),
                         Dialogs::Icon::Information, Dialogs::Buttons::Ok);
        return;
    }
    // With the setting at "1" a standard replaces what is in the control. With any other value, or
    // none, it only fills controls that are empty, so a typed country survives.
    const bool overwrite = m_.Settings.get(QStringLiteral("StandardsOverwrite")) == QLatin1String("1");
    const QChar letter = medium_.letter;
    for (const StandardValue& s : TitleStandards(m_.Standards, letter)) {
        const EditorControl* c = controlOfField(letter, s.field);
        if (!c)
            continue;
        // For a yes/no standard the overwrite setting plays no part, and a value other than "Yes"
        // leaves the box as it is.
        if (s.yesNo) {
            // A yes/no standard only ever ticks.
            if (s.value == QLatin1String("Yes"))
                if (QCheckBox* box = checkBox(c->control))
                    box->setChecked(true);
        } else if (overwrite || controlText(c->control).isEmpty()) {
            setControlText(c->control, s.value);
        }
    }
}

void TitleEditor::lookupHandOff(const QString& source, const std::function<void()>& restorePointer)
{
    // The dialog reads the source (and CurrentMedium) as it loads.
    m_.LookupSource = source;
    // Without a dialog the source stays stored and the caller's pointer is left alone until the
    // caller ends it.
    if (!m_.OpenLookup)
        return;
    // Must come before OpenLookup, so that the dialog starts with the normal pointer.
    restorePointer();
    m_.OpenLookup(this);
}

// ------------------------------------------------------------------ captions

void TitleEditor::popPickMenu(PickField field)
{
    // The pick menus and their items belong to the main window, so without one there is nothing to
    // show.
    form_Main* f = mainWindow();
    if (!f)
        return;
    // The click handlers at the end get only the module, the main window and an index; this target
    // has to be set before them to tell which editor the choice is for.
    m_.PickListTarget.editor = pickListNumber();
    QLabel* caption = nullptr;
    QMenu* menu = nullptr;
    const std::vector<QAction*>* items = nullptr;
    QString list, control;
    switch (field) {
    case PickField::Genre:
        caption = lab_Genre, menu = f->mnu_Genres, items = &f->mnu_Genre;
        list = QStringLiteral("Genre"), control = QStringLiteral("cmb_Genre");
        break;
    case PickField::Country:
        caption = lab_Country, menu = f->mnu_Countries, items = &f->mnu_Country;
        list = QStringLiteral("Country"), control = QStringLiteral("cmb_Country");
        break;
    case PickField::Language:
    case PickField::Subtitles: {
        const bool language = field == PickField::Language;
        // Language and Subtitles share one menu and one value list, so this number is what tells
        // the two fields apart: -1 for Language, 0 for Subtitles.
        m_.PickListTarget.languageField = language ? -1 : 0;
        caption = language ? lab_Language : lab_Subtitles, menu = f->mnu_Languages, items = &f->mnu_Language;
        list = QStringLiteral("Language");
        control = language ? QStringLiteral("txt_Language") : QStringLiteral("txt_Subtitles");
        break;
    }
    // Extras sets neither list nor control, which skips the ticking below.
    case PickField::Extras:
        caption = lab_Extras, menu = f->mnu_Extras, items = &f->mnu_Extra;
        break;
    }
    if (!caption || !menu)
        return;

    if (!control.isEmpty()) {
        // An item is ticked when the field holds its value anywhere.
        const QString text = controlText(control);
        // Slot 0 is left out: item i of the menu shows slot i of the value list. The loop ends at
        // the shorter of the two.
        for (int i = 1; i < int(items->size()) && i <= ValuesRecord::LastSlot; ++i) {
            QAction* item = (*items)[size_t(i)];
            const QString v = m_.Values.value(list, i);
            item->setCheckable(true);
            // With "English, French" in the field both items are ticked. The test for an empty
            // slot is needed because every text contains the empty string.
            item->setChecked(!v.isEmpty() && text.contains(v));
        }
    }

    // The caption's place on the page strip, taken as a place in the window.
    const QPoint at = caption->mapTo(tab_Main, QPoint(0, 0)) + QPoint(60 / kTwipsPerPixel, 240 / kTwipsPerPixel);
    const QPoint global = mapToGlobal(at);
    // Choosing a ticked item toggles its mark before the menu returns; the
    // menu handlers decide by the mark the person saw.
    std::vector<bool> ticks;
    // Taken for all items, slot 0 included, so that the positions in ticks match those in items.
    for (QAction* item : *items)
        ticks.push_back(item->isChecked());
    QAction* chosen = nullptr;
    // A hook takes the place of exec, and the Space filter is then not installed either.
    if (pickMenuHook()) {
        chosen = pickMenuHook()(menu, global);
    } else {
        SpaceChooses space(menu);
        chosen = menu->exec(global);
    }
    // Puts back the marks from before the menu opened. setChecked does not emit triggered, so this
    // does not count as another choice.
    for (size_t i = 0; i < items->size() && i < ticks.size(); ++i)
        if ((*items)[i]->isCheckable())
            (*items)[i]->setChecked(ticks[i]);
    // A cancelled menu, an action that is not in the list, slot 0 and a disabled item all end here
    // without a change.
    const auto it = chosen ? std::find(items->begin(), items->end(), chosen) : items->end();
    if (it == items->end() || it == items->begin() || !chosen->isEnabled())
        return;
    // The position is also the slot number, so the item at position 3 stands for slot 3 of the
    // list.
    const int index = int(it - items->begin());
    switch (field) {
    case PickField::Genre:
        mnu_Genre_Click(m_, *f, index);
        break;
    case PickField::Country:
        mnu_Country_Click(m_, *f, index);
        break;
    case PickField::Language:
    case PickField::Subtitles:
        mnu_Language_Click(m_, *f, index);
        break;
    case PickField::Extras:
        mnu_Extra_Click(m_, *f, index);
        break;
    }
}

void TitleEditor::pickCaption_Click(const QString& field)
{
    // Maps a caption's field to the procedure name given to the error trap and to the pick. A
    // field that is not in the table does nothing.
    static const struct {
        const char* field;
        const char* proc;
        PickField pick;
    } kFields[] = {{"Genre", "lab_Genre_Click", PickField::Genre},
                   {"Country", "lab_Country_Click", PickField::Country},
                   {"Language", "lab_Language_Click", PickField::Language},
                   {"Subtitles", "lab_Subtitles_Click", PickField::Subtitles},
                   {"Extras", "lab_Extras_Click", PickField::Extras}};
    for (const auto& f : kFields)
        if (field == QLatin1String(f.field))
            ErrorTrap::run(medium_.formName.toLatin1().constData(), f.proc, [this, &f] { popPickMenu(f.pick); });
}

void TitleEditor::lab_Number_Click()
{
    ErrorTrap::run(medium_.formName.toLatin1().constData(), "lab_Number_Click", [this] {
        BusyCursor busy;
        dao::Recordset* rs = recordset();
        if (!rs)
            return;
        bool ok = false;
        // A setting that is empty or not a whole number counts as 0 digits.
        const int digits = m_.Settings.get(QStringLiteral("NumberFormat")).trimmed().toInt(&ok);
        const QString next = NextFreeNumber(rs->fieldValues(QStringLiteral("Number")), ok ? digits : 0);
        // When no number is found, the one already in the box stays.
        if (!next.isEmpty())
            setControlText(QStringLiteral("txt_Number"), next);
        // Apply of an edited title writes into the current record.
        if (m_.DialogMode != QLatin1String("New"))
            rs->findKey(m_.CurrentID);
    });
}

void TitleEditor::lab_Date_Click(int index)
{
    ErrorTrap::run(medium_.formName.toLatin1().constData(), "lab_Date_Click", [this, index] {
        // Caption 0 fills the release date and caption 1 the other date box; other indexes are
        // ignored.
        if (index != 0 && index != 1)
            return;
        // Today's date replaces whatever the box holds, written in the format of the user's
        // DateFormat setting.
        setControlText(index == 0 ? QStringLiteral("txt_Released") : QStringLiteral("txt_Date"),
                       FormatDate(QDate::currentDate(), m_.Settings.get(QStringLiteral("DateFormat"))));
    });
}

// ------------------------------------------------------------------ savings

void TitleEditor::txt_Price_Change()
{
    // A price can change while there is no savings box, so the box is tested first.
    if (!txt_Savings)
        return;
    // Both prices are read afresh, so it does not matter which of the two boxes changed.
    txt_Savings->setText(SavingsText(controlText(QStringLiteral("txt_Price")), controlText(QStringLiteral("txt_PricePaid"))));
}

} // namespace sc
