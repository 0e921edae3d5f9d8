/*
 * Builds the widgets of a title window and turns stored values and standards into what they show.
 * Within FieldTexts, makeControl notes a line box's typing limit, setText respects that limit and
 * notes the text a memo was given, and text compares a memo with that note, so one FieldTexts
 * object must serve a control throughout. Fixed sizes and positions are given in twips and pass
 * through px. The functions at the end read the values and standards records without changing
 * them.
 */
#include "editorparts/EditorParts.h"

#include "editorparts/EditorImages.h"
#include "editorparts/Ratings.h"
#include "store/Common.h"
#include "store/PrefRecords.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace sc {

namespace {

// A memo box asks for its least height, so a window sized to its pages does not
// grow when a page lets the box take the height it has to spare.
class MemoBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    // The height follows whatever setMinimumHeight was given; makeControl sets px(1200), which is
    // 80 pixels.
    QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), minimumHeight()}; }
};

// 1440 twips make an inch, so 15 to the pixel means 96 pixels per inch. px drops the remainder:
// 5200 twips give 346 pixels.
constexpr int kTwipsPerPixel = 15;
int px(int twips) { return twips / kTwipsPerPixel; }

// A memo's text with its line breaks as "\n", every other character kept.
QString memoText(const QTextDocument* doc)
{
    // toPlainText would turn non-breaking spaces into plain ones, so the raw text is taken and its
    // two separator characters are replaced here.
    QString text = doc->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// Calls a function on a left-button release and swallows that event, so the watched widget does
// not see the release. Other events pass through. OnClick makes the widget the filter's parent,
// which frees the filter together with it.
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> onClick) : QObject(parent), onClick_(std::move(onClick)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            onClick_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> onClick_;
};

// The fields each medium's standards fill, in the order they are filled.
const QStringList& standardsTextFields(QChar letter)
{
    // The media share head and tail and differ in the middle part. These two must stay above the
    // lists joined from them, as local statics are set up in order.
    static const QStringList head = {"Title",    "Number",    "Genre",        "Country",   "Year",  "Runtime",
                                     "Rating",   "Date",      "Released",     "Language",  "Subtitles",
                                     "Aspect Ratio", "Sound Mix", "Color",    "Video Norm", "Status"};
    static const QStringList tail = {"Studio",   "Retailer", "Price",           "Price Paid", "Director",
                                     "Producer", "Writer",   "Cinematographer", "Editor",     "Composer"};
    static const QStringList dvd = head + QStringList{"Region Code", "Discs", "Chapters", "Packaging", "Bitrate",
                                                      "Format"} + tail;
    static const QStringList ld = head + QStringList{"CLV / CAV", "Sides", "Chapters"} + tail;
    static const QStringList tape =
        head + QStringList{"Position", "Length", "Channel", "System", "SP / EP", "Source"} + tail;
    // A letter other than D or L gets the tape list. TitleStandards turns away letters without a
    // medium before it asks.
    return letter == QLatin1Char('D') ? dvd : letter == QLatin1Char('L') ? ld : tape;
}

const QStringList& standardsCheckFields(QChar letter)
{
    static const QStringList dvd = {"THX Certified", "Closed Captioned", "Interactive Menus", "16:9 Enhanced",
                                    "Box Set"};
    static const QStringList other = {"THX Certified", "Closed Captioned", "Box Set"};
    return letter == QLatin1Char('D') ? dvd : other;
}

std::optional<QString> standardDefault(const StandardsRecord& s, const QString& medium, const QString& field)
{
    // Only spaces are trimmed, not tabs, and the trimming comes before the cut at a NUL. "  PAL"
    // with a NUL and more text behind it gives "PAL", but a space just before that NUL stays.
    QString raw = s.rawValue(medium, field);
    qsizetype a = 0, b = raw.size();
    while (a < b && raw[a] == QLatin1Char(' '))
        ++a;
    while (b > a && raw[b - 1] == QLatin1Char(' '))
        --b;
    raw = raw.mid(a, b - a);
    // With text that starts with NUL turned away here, a NUL found below is at position 1 or later
    // and the result is never empty.
    if (raw.isEmpty() || raw[0] == QChar(0))
        return std::nullopt;
    // A NUL ends the text, as the box would show it.
    if (const qsizetype nul = raw.indexOf(QChar(0)); nul >= 0)
        raw.truncate(nul);
    return raw;
}

} // namespace

// ------------------------------------------------------------------ toolbars

QToolBar* MakeToolBar(const QString& name, QWidget* parent)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(name);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return bar;
}

QAction* AddToolButton(QToolBar* bar, const QString& key, const QString& toolTip, const QIcon& icon)
{
    // The tool tip also serves as the action's text. The bar owns the action.
    QAction* a = bar->addAction(icon, toolTip);
    a->setObjectName(key);
    a->setData(key);
    a->setToolTip(toolTip);
    return a;
}

QAction* ToolButtonAction(const QToolBar* bar, const QString& key)
{
    if (!bar)
        return nullptr;
    // The data is compared, not the object name, so renaming an action does not break the lookup.
    // With two equal keys the first button added wins.
    for (QAction* a : bar->actions())
        if (a->data().toString() == key)
            return a;
    return nullptr;
}

// ------------------------------------------------------------------ field controls

QWidget* FieldTexts::makeControl(const EditorControl& c, QWidget* parent, const QString& objectName)
{
    QWidget* w = nullptr;
    switch (c.kind) {
    case ControlKind::Text: {
        auto* e = new QLineEdit(parent);
        // Without a positive limit the box keeps Qt's own maximum and gets no entry, which setText
        // reads as 0.
        if (c.maxLength > 0) {
            e->setMaxLength(c.maxLength);
            typingLimits_.insert(e, c.maxLength);
        }
        w = e;
        break;
    }
    case ControlKind::Memo: {
        auto* e = new MemoBox(parent);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves on to the next field instead of going into the text.
        e->setTabChangesFocus(true);
        // At least its designed height, and whatever its page has to spare.
        e->setMinimumHeight(px(1200));
        w = e;
        break;
    }
    // Both kinds get the same box, still without entries. Sorting is a matter for PickEntries.
    case ControlKind::Combo:
    case ControlKind::SortedCombo: {
        auto* e = new QComboBox(parent);
        // This creates the box's line edit, so it must come before the completer is removed.
        e->setEditable(true);
        e->setInsertPolicy(QComboBox::NoInsert);
        // What is typed is stored as typed: no completion from the list.
        e->setCompleter(nullptr);
        e->setMinimumContentsLength(20);
        // The window keeps its size whatever a title's values hold.
        e->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        w = e;
        break;
    }
    case ControlKind::Check:
        w = new QCheckBox(c.field, parent);
        break;
    }
    // w is used without a null check, so a new ControlKind needs its own case above.
    w->setObjectName(objectName.isEmpty() ? c.control : objectName);
    return w;
}

QString FieldTexts::text(const QWidget* w) const
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<const QComboBox*>(w))
        return e->currentText();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) {
        const QString shown = memoText(e->document());
        // A memo never filled through setText counts as given an empty text.
        const QString given = memoGiven_.value(w);
        // The box shows one kind of line break for all stored kinds: what
        // was not changed goes back exactly as it came.
        QTextDocument plain;
        // The given text goes through a document of its own to get the same line-break changes as
        // in the box; comparing it directly would make an untouched CR LF text look edited. Given
        // "a\nb", an unchanged box returns "a\nb", while one edited to "a\nbc" returns "a\r\nbc".
        plain.setPlainText(given);
        if (shown == memoText(&plain))
            return given;
        // A memo stores CR LF line ends, whatever the box held before.
        QString out = shown;
        out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return out;
    }
    if (auto* e = qobject_cast<const QCheckBox*>(w))
        return e->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No");
    // A null widget or one of another class reads as an empty text.
    return QString();
}

void FieldTexts::setText(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // The typing limit must not cut what the program puts in.
        const int limit = typingLimits_.value(e, 0);
        // The maximum is raised before the text goes in, because QLineEdit cuts a longer one. With
        // a limit of 20, a text of 25 characters sets the maximum to 25, and a later one of 10
        // brings it back to 20. A box without a limit is only ever raised.
        if (limit > 0)
            e->setMaxLength(int(std::max<qsizetype>(limit, text.size())));
        else if (text.size() > e->maxLength())
            e->setMaxLength(int(text.size()));
        e->setText(text);
        // A text wider than the box shows its beginning, not its end.
        e->setCursorPosition(0);
    } else if (auto* e = qobject_cast<QComboBox*>(w)) {
        // A combo box has no noted limit, so its maximum grows when needed and is not lowered
        // again. One that is not editable has no line edit.
        if (QLineEdit* line = e->lineEdit(); line && text.size() > line->maxLength())
            line->setMaxLength(int(text.size()));
        e->setEditText(text);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        // The note is made first, because setPlainText emits textChanged at once and a slot that
        // calls text() must find the new text to compare with.
        memoGiven_.insert(w, text);
        e->setPlainText(text);
    } else if (auto* e = qobject_cast<QCheckBox*>(w)) {
        // An empty text ticks the box too, as does "no", since case counts; text() then gives
        // "Yes".
        e->setChecked(text != QLatin1String("No"));
    }
}

// ------------------------------------------------------------------ captions

QLabel* MakeCaption(const QString& text, QWidget* parent, const QString& name, const QString& toolTip)
{
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    // The tool tip changes only the look. The click itself needs a call to OnClick.
    if (!toolTip.isEmpty()) {
        l->setToolTip(toolTip);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 128));
        l->setPalette(p);
        l->setCursor(Qt::PointingHandCursor);
    }
    return l;
}

void OnClick(QWidget* w, std::function<void()> onClick)
{
    // Qt asks the filter installed last first, and it swallows the release, so a second call for
    // the same widget takes over from the first.
    if (w)
        w->installEventFilter(new ClickFilter(w, std::move(onClick)));
}

// ------------------------------------------------------------------ rating strip and picture page

RatingFrame BuildRatingFrame(QWidget* parent)
{
    RatingFrame r;
    r.frame = new QFrame(parent);
    r.frame->setObjectName(QStringLiteral("frm_Stars"));
    r.frame->setFrameStyle(QFrame::NoFrame);
    r.frame->setFixedSize(px(5200), px(360));

    auto* caption = new QLabel(QStringLiteral("Stars"), r.frame);
    caption->setGeometry(0, px(60), px(480), px(240));
    // Each label is 8 pixels wide and the step of 120 twips is 8 pixels, so the halves join
    // without a gap: label 1 is at x 33, label 2 at 41. Place 0 of the array stays null, and
    // kStarsMax may not exceed 20.
    for (int i = 1; i <= kStarsMax; ++i) {
        auto* img = new QLabel(r.frame);
        img->setObjectName(QStringLiteral("img_Star(%1)").arg(i));
        img->setGeometry(px(495 + 120 * (i - 1)), px(45), 8, 15);
        r.stars[size_t(i)] = img;
    }
    r.switcher = MakeToolBar(QStringLiteral("tlb_RatingSwitch"), r.frame);
    r.switcher->setIconSize(QSize(10, 10));
    // Two buttons in the strip's 450 twips: framed thinly so that their
    // small pictures fit whole at any scale.
    r.switcher->setStyleSheet(QStringLiteral(
        "QToolBar { spacing: 0px; padding: 0px; border: 0px; } "
        "QToolButton { padding: 0px; margin: 0px; border: 1px solid transparent; border-radius: 2px; } "
        "QToolButton:hover { border-color: palette(mid); } "
        "QToolButton:pressed { background: palette(midlight); }"));
    // The button keys differ from the picture keys: look these two up as "Minus" and "Plus".
    AddToolButton(r.switcher, QStringLiteral("Minus"), QString(), editors::images::toolIcon("Less"));
    AddToolButton(r.switcher, QStringLiteral("Plus"), QString(), editors::images::toolIcon("More"));
    r.switcher->setGeometry(px(1515), 0, px(450), px(360));
    // The bar creates a button when its action is added, so the sizes can only be set now. Two
    // buttons of 15 pixels fill the bar's 30.
    for (QAction* a : r.switcher->actions())
        if (QWidget* b = r.switcher->widgetForAction(a))
            b->setFixedSize(px(225), px(345));

    r.category = new QComboBox(r.frame);
    r.category->setObjectName(QStringLiteral("cmb_Stars"));
    r.category->addItems({"Movie", "Video", "Audio", "Extras"});
    r.category->setGeometry(px(1965), 0, px(1200), px(330));
    return r;
}

PicturePage BuildPicturePage(QLineEdit* caption)
{
    PicturePage p;
    // The page starts without a parent, so the caller must place it in a window or delete it.
    p.page = new QWidget;
    auto* box = new QVBoxLayout(p.page);

    p.frame = new QFrame(p.page);
    p.frame->setObjectName(QStringLiteral("pic_Picture"));
    p.frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    p.frame->setFixedSize(px(6000), px(4500));
    // The image is a child of the frame but in no layout, so nothing here sets its size or
    // position.
    p.image = new QLabel(p.frame);
    p.image->setObjectName(QStringLiteral("img_Picture"));
    p.image->setCursor(Qt::PointingHandCursor);
    p.image->hide();
    box->addWidget(p.frame, 0, Qt::AlignHCenter);

    // The caption box is made elsewhere and must not be null. Its new parent, the page, now owns
    // it.
    caption->setParent(p.page);
    caption->setFrame(false);
    caption->setAlignment(Qt::AlignHCenter);
    caption->setToolTip(QStringLiteral("Enter a Picture Caption here"));
    box->addWidget(caption);

    p.buttons = MakeToolBar(QStringLiteral("tlb_ButtonPicture"), p.page);
    AddToolButton(p.buttons, QStringLiteral("Browse"), QStringLiteral("Browse for Picture File"),
                  editors::images::toolIcon("Browse"));
    AddToolButton(p.buttons, QStringLiteral("Remove"), QStringLiteral("Remove Picture"),
                  editors::images::toolIcon("Remove"));
    box->addWidget(p.buttons, 0, Qt::AlignHCenter);
    // Spare height goes below the buttons, which keeps the picture, caption and toolbar together
    // at the top.
    box->addStretch(1);
    return p;
}

// ------------------------------------------------------------------ values and standards

void ShowStatusLook(const ValuesRecord& values, const QString& status, QLabel* caption)
{
    if (!caption)
        return;
    QColor color;
    bool bold = false;
    if (status.isEmpty()) {
        color = QApplication::palette().color(QPalette::ButtonText);
    } else {
        const int slot = values.findStatus(status);
        // Nothing has been changed yet at this point, so colour and weight change together or not
        // at all.
        if (slot <= 0)
            return;   // an unknown status leaves the caption as it was
        color = ValuesRecord::toColor(values.statusColor(slot));
        bold = values.statusBold(slot);
    }
    // Palette and font are copied from the caption and put back, so their other settings survive.
    QPalette p = caption->palette();
    p.setColor(QPalette::WindowText, color);
    caption->setPalette(p);
    QFont f = caption->font();
    f.setBold(bold);
    caption->setFont(f);
}

QStringList PickEntries(const ValuesRecord& values, const QString& list, bool sorted)
{
    QStringList items;
    // Status entries have a reader of their own, statusText. Duplicates are kept.
    for (int slot = 1; slot <= ValuesRecord::LastSlot; ++slot)
        if (!values.isEmpty(list, slot))
            items << (list == QLatin1String("Status") ? values.statusText(slot) : values.value(list, slot));
    if (sorted)
        std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
            // Entries that differ only in case are ordered by their exact text, so the result does
            // not depend on slot order: "drama" and "Drama" give "Drama" first.
            const int ci = a.compare(b, Qt::CaseInsensitive);
            return ci != 0 ? ci < 0 : a < b;
        });
    return items;
}

std::vector<StandardValue> TitleStandards(const StandardsRecord& standards, QChar letter)
{
    const EditorMedium* medium = editorMedium(letter);
    if (!medium)
        return {};
    std::vector<StandardValue> out;
    for (const QString& field : standardsTextFields(letter))
        if (const auto v = standardDefault(standards, medium->word, field))
            out.push_back({field, *v, false});
    // Tick fields get the same trimming as text fields, and their value is passed on as stored;
    // the flag alone sets them apart.
    for (const QString& field : standardsCheckFields(letter))
        if (const auto v = standardDefault(standards, medium->word, field))
            out.push_back({field, *v, true});
    return out;
}

// Updates actions that already exist and creates none, so it can run again whenever the values
// change. An item's index is its slot number, also when it is hidden. Items from 1 on must not be
// null, while item 0 may be.
void RefreshPickMenus(const ValuesRecord& values, std::vector<QAction*>& language, std::vector<QAction*>& extra,
                      std::vector<QAction*>& genre, std::vector<QAction*>& country)
{
    const struct {
        const char* list;
        std::vector<QAction*>& items;
    } menus[] = {{"Language", language}, {"Extras", extra}, {"Genre", genre}, {"Country", country}};
    for (const auto& menu : menus) {
        const QString list = QLatin1String(menu.list);
        bool anyShown = false;
        // A menu with fewer items than slots shows only the slots it has items for.
        for (int i = 1; i <= ValuesRecord::LastSlot && i < int(menu.items.size()); ++i) {
            QAction* item = menu.items[size_t(i)];
            if (values.isEmpty(list, i)) {
                item->setVisible(false);
                continue;
            }
            // A menu takes "&" as the mark of an access key; doubled it shows.
            QString caption = values.value(list, i);
            ReplaceChar(caption, QStringLiteral("&"), QStringLiteral("&&"));
            item->setText(caption);
            item->setVisible(true);
            item->setEnabled(true);
            anyShown = true;
        }
        QAction* none = menu.items.empty() ? nullptr : menu.items[0];
        if (!none)
            continue;
        if (anyShown) {
            none->setVisible(false);
        } else {
            none->setText(QStringLiteral("(none)"));
            none->setVisible(true);
            none->setEnabled(false);
        }
    }
}

} // namespace sc
