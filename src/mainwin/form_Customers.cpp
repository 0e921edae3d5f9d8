/*
 * Builds and runs the modal dialog that shows, adds and edits one customer. Box i of
 * txt_CustomerProperty stands for field i + 1 of the customers recordset, field 0 being the ID;
 * loading and storing both rely on this. m_.DialogMode chooses between adding and editing, and
 * m_.CurrentCustomerID names the record to edit, so the caller sets them before constructing the
 * dialog, which loads at once. Applying stores the record in a transaction, then brings the main
 * window's list and name box into line and goes on in Edit mode. OK applies too, and closes only
 * when the record was stored.
 */
#include "mainwin/form_Customers.h"

#include "editorparts/EditorParts.h"
#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/QuickSearch.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/dao.h"
#include "store/Module.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;

namespace {

constexpr const char* kFile = "form_Customers";
// Has to agree with the pages buildControls adds and with the table of first boxes in
// tab_Main_Click.
constexpr int kPages = 3;

// Typing limits of boxes 0..11; the notes have none.
constexpr int kLimits[form_Customers::Boxes - 1] = {70, 50, 100, 10, 100, 100, 100, 30, 30, 30, 40, 100};

// Builds object names in the style of control arrays: "lab_Property" with 3 gives
// "lab_Property(3)".
QString indexed(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

// The toolbar pictures, drawn here: a person with a plus, and the two
// step arrows.
QIcon toolIcon(const QString& key)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 0, 128);
    if (key == QLatin1String("New")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 110, 170));
        p.drawEllipse(QRectF(2.5, 1.5, 6, 6));
        p.drawRoundedRect(QRectF(1, 8.5, 9, 6.5), 3, 3);
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawLine(QPointF(12.5, 7), QPointF(12.5, 14));
        p.drawLine(QPointF(9, 10.5), QPointF(16, 10.5));
    } else {
        QPainterPath arrow;
        // "Minus" points left; any other key that gets here points right.
        if (key == QLatin1String("Minus")) {
            arrow.moveTo(11, 3);
            arrow.lineTo(4, 8);
            arrow.lineTo(11, 13);
        } else {
            arrow.moveTo(5, 3);
            arrow.lineTo(12, 8);
            arrow.lineTo(5, 13);
        }
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(arrow);
    }
    return QIcon(pm);
}

} // namespace

form_Customers::form_Customers(sc::Module& m, form_Main& f) : EditorFrame(&f), m_(m), f_(f)
{
    setObjectName(QStringLiteral("form_Customers"));
    setWindowTitle(QStringLiteral("Customer Properties"));
    setModal(true);
    // The controls must exist before Form_Load, which writes into the boxes.
    buildControls();
    Form_Load();
}

form_Customers::~form_Customers() = default;

void form_Customers::buildControls()
{
    openFrame();

    // Adds a tab and returns its form layout; the layout's parentWidget() is the tab's widget,
    // used below as the parent of the page's controls.
    auto page = [this](const QString& caption) {
        auto* w = new QWidget;
        tab_Main->addTab(w, caption);
        auto* form = new QFormLayout(w);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        return form;
    };
    auto lineBox = [this](int index, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(indexed("txt_CustomerProperty", index));
        e->setMaxLength(kLimits[index]);
        e->setMinimumWidth(300);
        // The slot is the box's identity from here on: its typing limit, its field in the
        // recordset and the lookups in box() all go by this index.
        txt_CustomerProperty[size_t(index)] = e;
        return e;
    };

    QFormLayout* properties = page(QStringLiteral("Properties "));
    // Their order is the order of boxes 0 to 6, and so of fields 1 to 7. Moving a caption alone
    // would put it beside the wrong data.
    const char* const propertyCaptions[] = {"Name", "ID", "Street", "Zip Code", "City", "State", "Country"};
    for (int i = 0; i < 7; ++i) {
        auto* caption = new QLabel(QLatin1String(propertyCaptions[i]), properties->parentWidget());
        caption->setObjectName(indexed("lab_Property", i));
        properties->addRow(caption, lineBox(i, properties->parentWidget()));
    }

    QFormLayout* more = page(QStringLiteral(" More Properties "));
    // Label numbers run two behind the boxes: label 5 (Phone) belongs to box 7 and label 9
    // (Homepage) to box 11. lab_CustomerProperty_Click counts on the same distance.
    const struct {
        int label;
        const char* caption;
        const char* toolTip;   // a clickable caption
    } moreCaptions[] = {{5, "Phone", "Click to dial Phone Number"},
                        {6, "Cellular", "Click to dial Cellular Phone Number"},
                        {7, "Fax", nullptr},
                        {8, "Email", "Click to send Email"},
                        {9, "Homepage", "Click to visit Homepage"}};
    for (const auto& c : moreCaptions) {
        auto* caption = new QLabel(QLatin1String(c.caption), more->parentWidget());
        caption->setObjectName(indexed("lab_CustomerProperty", c.label));
        lab_CustomerProperty[size_t(c.label)] = caption;
        // Captions with a tooltip are 5, 6, 8 and 9, the same numbers that eventFilter tests and
        // lab_CustomerProperty_Click serves. A further clickable caption needs an entry in all
        // three places.
        if (c.toolTip) {
            // A caption that acts: dark blue, with a pointer of its own.
            caption->setToolTip(QLatin1String(c.toolTip));
            QPalette p = caption->palette();
            p.setColor(QPalette::WindowText, QColor(0, 0, 128));
            caption->setPalette(p);
            caption->setCursor(Qt::PointingHandCursor);
            // QLabel has no signal for a plain click, so the dialog watches the label's mouse
            // events itself.
            caption->installEventFilter(this);
        }
        more->addRow(caption, lineBox(c.label + 2, more->parentWidget()));
    }

    QFormLayout* notesPage = page(QStringLiteral("Notes "));
    auto* notes = new QPlainTextEdit(notesPage->parentWidget());
    notes->setObjectName(indexed("txt_CustomerProperty", NotesBox));
    notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The Tab key moves on to the next control instead of typing a tab into the notes.
    notes->setTabChangesFocus(true);
    // The one slot that holds a QPlainTextEdit; the others hold a QLineEdit. The static_casts in
    // box() and notesBox() depend on this.
    txt_CustomerProperty[NotesBox] = notes;
    notesPage->addRow(notes);

    // Hands the frame the three closing buttons with their actions, a function that adds the New
    // button, and the pictures for the two step arrows.
    closeFrame({"cmd_OK", "cmd_Apply", "cmd_Cancel", QStringLiteral("Cancel"), [this] { cmd_OK_Click(); },
                [this] { cmd_Apply_Click(); }, [this] { cmd_Cancel_Click(); }},
               [this](QToolBar* bar) {
                   connect(sc::AddToolButton(bar, QStringLiteral("New"), QStringLiteral("New Customer"),
                                             toolIcon(QStringLiteral("New"))),
                           &QAction::triggered, this, [this] { tlb_Buttons_ButtonClick(QStringLiteral("New")); });
               },
               toolIcon(QStringLiteral("Minus")), toolIcon(QStringLiteral("Plus")));
    cmd_OK = okButton();
    cmd_Apply = applyButton();
    cmd_Cancel = closeButton();
    // Only the Name box is watched, as the window title and the permission to store depend on it
    // alone. Connected before Form_Load, it also follows the name loaded there.
    connect(box(0), &QLineEdit::textChanged, this, [this] { txt_CustomerProperty_Change(0); });
}

QLineEdit* form_Customers::box(int index) const
{
    // The notes box and any index out of range give nullptr, so a caller with a free index has to
    // test the result.
    return index >= 0 && index < NotesBox ? static_cast<QLineEdit*>(txt_CustomerProperty[size_t(index)]) : nullptr;
}

QPlainTextEdit* form_Customers::notesBox() const
{
    return static_cast<QPlainTextEdit*>(txt_CustomerProperty[NotesBox]);
}

QString form_Customers::boxText(int index) const
{
    if (index == NotesBox)
        return notesBox()->toPlainText();
    // An index without a box reads as an empty text.
    const QLineEdit* e = box(index);
    return e ? e->text() : QString();
}

void form_Customers::setBoxText(int index, const QString& text)
{
    if (index == NotesBox) {
        notesBox()->setPlainText(text);
        return;
    }
    if (QLineEdit* e = box(index)) {
        // A stored text longer than the typing limit is shown whole.
        e->setMaxLength(std::max<int>(kLimits[index], int(text.size())));
        // The limit has to be raised first, because QLineEdit cuts a text to its limit. A stored
        // name of 90 characters raises box 0 from 70 to 90; loading one of 20 afterwards brings it
        // back to 70.
        e->setText(text);
    }
}

// ------------------------------------------------------------------ loading

void form_Customers::Form_Load()
{
    ErrorTrap::run(kFile, "Form_Load", [this] {
        // In any other mode the boxes stay empty for a new customer.
        if (m_.DialogMode == QLatin1String("Edit"))
            ShowCustomer();
        // Comes after ShowCustomer so that a stored homepage is not replaced; only an empty box
        // receives the prefix.
        if (boxText(HomepageBox).isEmpty())
            setBoxText(HomepageBox, sc::HomepagePrefix);
    });
}

void form_Customers::ShowCustomer()
{
    ErrorTrap::run(kFile, "ShowCustomer", [this] {
        dao::Recordset* rs = m_.CustomersRecordset.get();
        // findKey also moves the recordset to the customer, and the field reads below take their
        // values from there. When it finds none, the boxes keep what they showed.
        if (!rs || !rs->isOpen() || !rs->findKey(m_.CurrentCustomerID))
            return;
        for (int i = 0; i < Boxes; ++i)
            setBoxText(i, rs->field(i + 1));
    });
}

void form_Customers::showEvent(QShowEvent* event)
{
    // The base class may place the dialog itself, so it runs before the centring.
    QDialog::showEvent(event);
    // Only the first showing centres the dialog and focuses the Name box; a later one leaves the
    // position alone.
    if (centred_)
        return;
    centred_ = true;
    if (QScreen* screen = f_.screen() ? f_.screen() : QGuiApplication::primaryScreen()) {
        // The frame's rectangle includes the title bar, so the whole window is centred, within the
        // part of the screen that task bars leave free.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    box(0)->setFocus();
}

// ------------------------------------------------------------------ events

void form_Customers::txt_CustomerProperty_Change(int index)
{
    if (index != 0)
        return;
    const QString name = boxText(0);
    const bool named = !name.isEmpty();
    setWindowTitle(named ? QStringLiteral("Customer Properties \u00B7 ") + name : QStringLiteral("Customer Properties"));
    // An empty name turns storing off. cmd_Apply_Click tests the name again, because Ctrl+S calls
    // it directly.
    enableStore(named);
}

void form_Customers::tab_Main_Click()
{
    // The first box of each page: Name, Phone and the notes. The range test below also covers -1,
    // which currentIndex gives when there is no page.
    static constexpr int first[kPages] = {0, 7, NotesBox};
    const int page = tab_Main->currentIndex();
    if (page >= 0 && page < kPages)
        txt_CustomerProperty[size_t(first[page])]->setFocus();
}

void form_Customers::lab_CustomerProperty_Click(int index)
{
    ErrorTrap::run(kFile, "lab_CustomerProperty_Click", [&] {
        switch (index) {
        case 5:
        case 6: {
            // Label 5 reads box 7 and label 6 reads box 8. A number made only of spaces is not
            // dialled.
            const QString number = boxText(index + 2);
            if (!number.trimmed().isEmpty())
                sc::DialNumber(this, number, platform::Dialogs::appTitle(), boxText(0));
            break;
        }
        case 8:
            if (!boxText(10).trimmed().isEmpty())
                sc::MailTo(this, boxText(10));
            break;
        case 9: {
            // The prefix alone is no address yet.
            const QString address = boxText(HomepageBox).trimmed();
            // Compared after trimming, so spaces around the bare prefix do not make it count as an
            // address.
            if (!address.isEmpty() && address != sc::HomepagePrefix)
                sc::VisitHomepage(this, address);
            break;
        }
        default: break;
        }
    });
}

void form_Customers::tlb_Buttons_ButtonClick(const QString& key)
{
    if (key != QLatin1String("New"))
        return;
    // Empties the notes too. Clearing box 0 also resets the window title through its change
    // signal.
    for (int i = 0; i < Boxes; ++i)
        setBoxText(i, QString());
    // From now on Apply adds a record. CurrentCustomerID may keep its old value, since adding
    // works out a new ID.
    m_.DialogMode = QStringLiteral("New");
    tab_Main->setCurrentIndex(0);
    box(0)->setFocus();
}

void form_Customers::tlb_Step_ButtonClick(const QString& key)
{
    ErrorTrap::run(kFile, "tlb_Step_ButtonClick", [&] {
        BusyCursor busy;
        // StepTo sets CurrentCustomerID and Edit mode, so ShowCustomer has to come after it. When
        // it returns false the boxes stay as they are.
        if (sc::StepTo(m_, key, QStringLiteral("Customer"), f_.lst_Customers))
            ShowCustomer();
    });
}

bool form_Customers::eventFilter(QObject* watched, QEvent* event)
{
    // Acts when the left button is released. The type test comes first because the cast to
    // QMouseEvent is valid for mouse events only.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i : {5, 6, 8, 9}) {
            if (watched == lab_CustomerProperty[size_t(i)]) {
                lab_CustomerProperty_Click(i);
                // Returning true ends the event here; the label does not see the release.
                return true;
            }
        }
    }
    return EditorFrame::eventFilter(watched, event);
}

void form_Customers::serveKey(int key, Qt::KeyboardModifiers modifiers) { Form_KeyUp(key, modifiers); }

bool form_Customers::Form_KeyUp(int key, Qt::KeyboardModifiers shift)
{
    // The frame's own keys go first; a key it has served is not looked at again.
    if (FrameKeyUp(key))
        return true;
    // The keypad flag is masked out and the rest must be Ctrl alone, so Ctrl+Shift+S does not
    // store.
    if (key == Qt::Key_S && (shift & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        cmd_Apply_Click();
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ storing

bool form_Customers::cmd_Apply_Click()
{
    // Turns true only after the commit, so cmd_OK_Click keeps the dialog open after any refusal or
    // failed store.
    bool stored = false;
    ErrorTrap::run(kFile, "cmd_Apply_Click", [&] {
        auto& m = m_;
        const QString name = boxText(0);
        if (name.isEmpty()) {
            Dialogs::message(this, QStringLiteral("You have to enter a Customer Name."), Dialogs::Icon::Warning);
            tab_Main->setCurrentIndex(0);
            box(0)->setFocus();
            return;
        }
        dao::Recordset* rs = m.CustomersRecordset.get();
        // Thrown outside the try below, so it goes to ErrorTrap and not to the message about a
        // failed store.
        if (!rs || !rs->isOpen() || !m.CustomersDatabase)
            throw platform::Error(QStringLiteral("The Customers Database is not open."));
        // Read once at the start, as DialogMode is set to "Edit" at the end while the steps before
        // it still need to know which case this was.
        const bool editing = m.DialogMode == QLatin1String("Edit");
        long long id = m.CurrentCustomerID;
        QString former;
        try {
            // Leaving the block before commit, by the return below or by an exception, rolls the
            // changes back.
            dao::Transaction tx(*m.CustomersDatabase);
            if (editing) {
                if (!rs->findKey(id)) {
                    Dialogs::message(this,
                                     QStringLiteral("This Customer no longer exists in the Database. Your changes "
                                                    "were not stored."),
                                     Dialogs::Icon::Warning);
                    return;
                }
                // Read before the new values go in: the former name is needed later to find its
                // entry in cmb_Customers.
                former = rs->field(1);
                rs->edit();
            } else {
                // Taken inside the write transaction: another running copy
                // cannot hand out the same ID meanwhile.
                id = 1;
                // The new ID is one above the last record's bookmark: 41 gives 42. An empty table
                // starts at 1.
                if (rs->recordCount() > 0) {
                    rs->moveLast();
                    id = rs->bookmark() + 1;
                }
                rs->addNew();
                // The ID is written for a new record only; editing leaves field 0 alone.
                rs->setField(0, id);
            }
            for (int i = 0; i < Boxes; ++i)
                rs->setField(i + 1, boxText(i));
            rs->update();
            tx.commit();
        } catch (const platform::Error& e) {
            // An error between edit or addNew and a completed update can leave the recordset in
            // the middle of a change. The change is dropped, because the same recordset serves the
            // rest of the program.
            if (rs->editMode() != dao::Recordset::EditMode::None)
                rs->cancelUpdate();
            Dialogs::message(this, QStringLiteral("The Customer could not be stored.\n\n") + e.text(),
                             Dialogs::Icon::Warning);
            return;
        }
        // Set only after the commit, so a failed store leaves the current customer and the mode
        // unchanged and the user can try again with the boxes intact.
        m.CurrentCustomerID = id;
        stored = true;

        ListView* list = f_.lst_Customers;
        const QString key = QStringLiteral("C") + QString::number(id);
        // An edited customer's row is taken out and built afresh from the stored record, so the
        // list shows what the database holds.
        if (editing)
            list->removeKey(key);
        // Moves the recordset to the stored customer, from which CustomerRow builds the row.
        if (rs->findKey(id))
            list->addRow(sc::CustomerRow(*rs, *list));
        // Stepping goes on from the customer shown.
        if (const qsizetype row = list->row(key); row >= 0) {
            // Multiple selection is off while the row is made current and is then put back as it
            // was.
            const bool multi = list->multiSelect();
            list->setMultiSelect(false);
            list->setCurrentRow(row);
            list->setMultiSelect(multi);
        }
        // Two customers may share a Name: one entry of the former Name goes.
        if (editing) {
            // Letter case counts and only the first match is removed, so a namesake's entry stays.
            // A name missing from the box gives -1.
            const int at = f_.cmb_Customers->findText(former, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (at >= 0)
                f_.cmb_Customers->removeItem(at);
        }
        sc::AddCustomerName(f_.cmb_Customers, name);
        // Editing does not change the number of customers, and the counter belongs to whichever
        // list is shown.
        if (!editing && f_.shownList() == list)
            f_.setCounter(list->count());
        // A second Apply now changes the record just added instead of adding another.
        m.DialogMode = QStringLiteral("Edit");
    });
    return stored;
}

void form_Customers::cmd_OK_Click()
{
    if (cmd_Apply_Click())
        accept();
}

// Drops only what was typed since the last Apply; changes already applied stay stored.
void form_Customers::cmd_Cancel_Click() { reject(); }
