// The Misc pages: date pattern, number format, separators, download
// options, picture folder and star scale. They edit only their controls;
// OK writes them.

#include "editorparts/Ratings.h"
#include "mainwin/ListView.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "settings/SettingsUi.h"
#include "settings/form_Settings.h"
#include "store/Common.h"
#include "store/DateFormat.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using platform::Dialogs;
using namespace settingsui;

namespace {

// The order is the order of the rows on the page, and cmd_DateAdd_Click inserts these texts
// unchanged. A further separator also has to be added to the literal test in buildDatePage.
const char* const kDateTokens[] = {".", "-", "/", "m", "mm", "mmmm", "yy", "yyyy", "d", "dd", "ddd", "dddd"};

// The hand cursor only makes the label look clickable. QLabel has no click signal, so the caller
// must install the event filter that reacts to the mouse.
QLabel* link(const QString& caption, const char* name, QWidget* parent)
{
    QLabel* l = label(caption, name, parent);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

} // namespace

// ===================================================================== Date

void form_Settings::buildDatePage()
{
    QFrame* p = pan_Format_Date;
    auto* frame = new QGroupBox(QStringLiteral("Date Format"), p);
    txt_Date = new QLineEdit(frame);
    txt_Date->setObjectName(QStringLiteral("txt_Date"));
    lab_Date = label(QString(), "lab_Date", frame);
    auto* inFrame = new QVBoxLayout(frame);
    inFrame->addWidget(txt_Date);
    inFrame->addWidget(lab_Date);

    lst_Date = new ListView(p);
    lst_Date->setObjectName(QStringLiteral("lst_Date"));
    lst_Date->setMultiSelect(false);
    lst_Date->header()->setStretchLastSection(true);
    lst_Date->addColumn(QStringLiteral("Format"), 1200);
    lst_Date->addColumn(QStringLiteral("Example"), 2600);
    lst_Date->setMinimumSize(px(4000), px(2000));
    // The examples show today, worked out once.
    const QDate today = QDate::currentDate();
    for (const char* token : kDateTokens) {
        const QString t = QLatin1String(token);
        // Separators are their own example and do not go through FormatDate.
        const bool literal = t == QLatin1String(".") || t == QLatin1String("-") || t == QLatin1String("/");
        ListRow row;
        row.texts = {t, literal ? t : sc::FormatDate(today, t)};
        lst_Date->addRow(row);
    }
    cmd_DateAdd = settingsui::button(QStringLiteral("Add"), "cmd_DateAdd", p);

    auto* lower = new QHBoxLayout;
    lower->addWidget(lst_Date, 1);
    lower->addWidget(cmd_DateAdd, 0, Qt::AlignTop);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(frame);
    v->addLayout(lower, 1);

    connect(txt_Date, &QLineEdit::textChanged, this, [this] { txt_Date_Change(); });
    // The box forgets its selection when the focus leaves it; Add inserts
    // where the person left off.
    auto remember = [this] {
        // Without this test, the changes made while the focus is elsewhere, such as the box
        // dropping its selection, would overwrite the remembered place.
        if (!txt_Date->hasFocus())
            return;
        // selectionStart() is -1 when nothing is selected; cmd_DateAdd_Click tests for that before
        // it restores a range.
        dateSelectionStart_ = txt_Date->selectionStart();
        dateSelectionLength_ = txt_Date->selectedText().size();
        dateCursor_ = txt_Date->cursorPosition();
    };
    connect(txt_Date, &QLineEdit::selectionChanged, this, remember);
    connect(txt_Date, &QLineEdit::cursorPositionChanged, this, remember);
    connect(cmd_DateAdd, &QPushButton::clicked, this, [this] { cmd_DateAdd_Click(); });
    // A negative row means that no row was hit, and then nothing is inserted.
    connect(lst_Date, &ListView::dblClick, this, [this](qsizetype row) {
        if (row >= 0)
            cmd_DateAdd_Click();
    });
}

// Refreshes the sample below the box and leaves it blank for an empty pattern. Text set while the
// box lacks the focus makes the remembered place worthless, so the next insertion goes to the end:
// after "dd.mm.yyyy" is loaded, the cursor is remembered as 10.
void form_Settings::txt_Date_Change()
{
    const QString pattern = txt_Date->text();
    lab_Date->setText(pattern.isEmpty() ? QString() : sc::FormatDate(QDate::currentDate(), pattern));
    if (!txt_Date->hasFocus()) {
        dateSelectionStart_ = -1;
        dateSelectionLength_ = 0;
        dateCursor_ = int(pattern.size());
    }
}

// Puts the selected token where the person left off, replacing a remembered selection. In "dd.mm"
// with "mm" selected (start 3, length 2), adding "mmmm" gives "dd.mmmm"; with no selection and the
// cursor at 2, adding "-" gives "dd-.mm".
void form_Settings::cmd_DateAdd_Click()
{
    const QList<qsizetype> rows = lst_Date->selectedRows();
    if (rows.isEmpty())
        return;
    const QString token = lst_Date->text(rows.first(), 0);
    const int size = int(txt_Date->text().size());
    // The range is restored when it still fits the text. Otherwise the cursor is used, clamped so
    // that a stale position cannot lie outside the box.
    if (dateSelectionStart_ >= 0 && dateSelectionLength_ > 0 && dateSelectionStart_ + dateSelectionLength_ <= size)
        txt_Date->setSelection(dateSelectionStart_, dateSelectionLength_);
    else
        txt_Date->setCursorPosition(std::clamp(dateCursor_, 0, size));
    txt_Date->insert(token);
    // Moves to the end without selecting, so that repeated clicks on Add build a pattern from left
    // to right.
    txt_Date->end(false);
    // Set here too, because txt_Date_Change resets the place only when the box lacks the focus.
    dateSelectionStart_ = -1;
    dateSelectionLength_ = 0;
    dateCursor_ = int(txt_Date->text().size());
}

// =================================================================== Number

void form_Settings::buildNumberPage()
{
    // The two radio buttons share a parent, so Qt lets one of them be checked at a time. The
    // second has no caption of its own: lab_Number beside it takes that part, because its examples
    // change with the slider.
    QFrame* p = pan_Format_Number;
    opt_Number[0] = new QRadioButton(QStringLiteral("No fixed Digits (e.g. '3' or '178')"), p);
    opt_Number[0]->setObjectName(QStringLiteral("opt_Number(0)"));
    opt_Number[1] = new QRadioButton(p);
    opt_Number[1]->setObjectName(QStringLiteral("opt_Number(1)"));
    opt_Number[0]->setChecked(true);
    lab_Number = link(QStringLiteral("fixed Digits (e.g. '003' or '178')"), "lab_Number", p);
    // Sends a mouse click on the label through eventFilter to lab_Number_Click, so the text works
    // like a radio button's caption.
    lab_Number->installEventFilter(this);
    sld_Number = new QSlider(Qt::Horizontal, p);
    sld_Number->setObjectName(QStringLiteral("sld_Number"));
    // The lower end of 2 keeps the zero counts in sld_Number_Change positive where they are used.
    sld_Number->setRange(2, 8);
    sld_Number->setSingleStep(1);
    sld_Number->setPageStep(1);
    sld_Number->setTickPosition(QSlider::TicksBelow);
    sld_Number->setTickInterval(1);
    // Set before the signal is connected, so sld_Number_Change does not run. The label's examples
    // and the "3" in the text box are written to fit this value and have to change with it.
    sld_Number->setValue(3);
    sld_Number->setMinimumWidth(px(2800));
    txt_NumberZeros = new QLineEdit(QStringLiteral("3"), p);
    txt_NumberZeros->setObjectName(QStringLiteral("txt_NumberZeros"));
    txt_NumberZeros->setReadOnly(true);
    txt_NumberZeros->setMaximumWidth(px(600));

    auto* fixed = new QHBoxLayout;
    fixed->addWidget(opt_Number[1]);
    fixed->addWidget(lab_Number, 1);
    auto* slider = new QHBoxLayout;
    slider->addSpacing(px(300));
    slider->addWidget(sld_Number, 1);
    slider->addWidget(txt_NumberZeros);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(opt_Number[0]);
    v->addLayout(fixed);
    v->addLayout(slider);
    v->addStretch(1);

    connect(sld_Number, &QSlider::valueChanged, this, [this] { sld_Number_Change(); });
}

// Shows the width and rewrites both examples. For 5 they are "00003" and "00178"; for 2 they are
// "03" and "178", as a number longer than the width is not cut.
void form_Settings::sld_Number_Change()
{
    const int n = sld_Number->value();
    txt_NumberZeros->setText(QString::number(n));
    const QString one = QString(n - 1, QLatin1Char('0')) + QLatin1Char('3');
    // 178 has three digits already, so it needs zeros from a width of 4 on.
    const QString two = n > 3 ? QString(n - 3, QLatin1Char('0')) + QStringLiteral("178") : QStringLiteral("178");
    lab_Number->setText(QStringLiteral("fixed Digits (e.g. '%1' or '%2')").arg(one, two));
}

// Checking the second button also unchecks the first, through Qt's automatic exclusivity.
void form_Settings::lab_Number_Click() { opt_Number[1]->setChecked(true); }

// =============================================================== Separators

void form_Settings::buildSeparatorsPage()
{
    QFrame* p = pan_Format_Separators;
    // The number is the index into the three control arrays and the position in this table is the
    // line on the page. Genre is shown first yet has index 3, so moving a row changes the display
    // while changing its number changes which controls it means.
    const std::pair<int, const char*> rows[] = {{3, "'Genre' Separator:"},
                                                {4, "'Country' Separator:"},
                                                {0, "'Languages' Separator:"},
                                                {1, "'Subtitles' Separator:"},
                                                {2, "'Extras' Separator:"}};
    auto* grid = new QGridLayout;
    int line = 0;
    for (const auto& [i, caption] : rows) {
        auto* chk = new QCheckBox(QLatin1String(caption), p);
        chk->setObjectName(QStringLiteral("chk_Separators(%1)").arg(i));
        auto* txt = new QLineEdit(p);
        txt->setObjectName(QStringLiteral("txt_Separators(%1)").arg(i));
        txt->setMaxLength(10);
        // Matches the unchecked box beside it; toggled fires on a change, not for the initial
        // state.
        txt->setEnabled(false);
        txt->setMaximumWidth(px(1200));
        auto* lab = label(QStringLiteral("e.g: X / Y"), nullptr, p);
        lab->setObjectName(QStringLiteral("lab_Separators(%1)").arg(i));
        chk_Separators[size_t(i)] = chk;
        txt_Separators[size_t(i)] = txt;
        lab_Separators[size_t(i)] = lab;
        grid->addWidget(chk, line, 0);
        grid->addWidget(txt, line, 1);
        grid->addWidget(lab, line, 2);
        ++line;
        // The lambdas need a plain copy: capturing a structured binding is not portable before
        // C++20, and the loop's variable is gone when the signals fire.
        const int index = i;
        connect(chk, &QCheckBox::toggled, this, [this, index] { chk_Separators_Click(index); });
        connect(txt, &QLineEdit::textChanged, this, [this, index] { txt_Separators_Change(index); });
    }
    grid->setColumnStretch(2, 1);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(grid);
    v->addStretch(1);
}

// Unchecking disables the text box but keeps its text, so checking it again brings the old
// separator back.
void form_Settings::chk_Separators_Click(int index)
{
    txt_Separators[size_t(index)]->setEnabled(chk_Separators[size_t(index)]->isChecked());
}

// Joins the separator to X and Y with no blanks added, which shows whether the text brings its
// own: "/" gives "X/Y" and " / " gives "X / Y".
void form_Settings::txt_Separators_Change(int index)
{
    lab_Separators[size_t(index)]->setText(QStringLiteral("e.g.: X") + txt_Separators[size_t(index)]->text()
                                           + QLatin1Char('Y'));
}

// ================================================================= Download

void form_Settings::buildDownloadPage()
{
    QFrame* p = pan_Format_Download;
    cmb_DownloadDefCountry = new QComboBox(p);
    cmb_DownloadDefCountry->setObjectName(QStringLiteral("cmb_DownloadDefCountry"));
    cmb_DownloadDefCountry->setEditable(true);
    // A country typed by hand stays in the edit field and is not added to the list on Enter.
    cmb_DownloadDefCountry->setInsertPolicy(QComboBox::NoInsert);
    cmb_DownloadDefCountry->addItems({"Argentina", "Australia", "Austria", "Belgium", "Brazil", "Canada", "Finland",
                                      "France", "Germany", "Greece", "Hong Kong", "Iceland", "Ireland", "Israel",
                                      "Italy", "Japan", "Malaysia", "Netherlands", "New Zealand", "Norway",
                                      "Portugal", "Singapore", "Spain", "Sweden", "Switzerland", "UK", "USA"});
    // Needed after addItems, because filling an empty combo box selects its first item and would
    // show Argentina. It changes the text and not the current index, so the choice has to be read
    // as text.
    cmb_DownloadDefCountry->setEditText(QStringLiteral("USA"));
    cmb_DownloadDefCountry->setMinimumContentsLength(14);
    txt_DownloadCastMax = new QLineEdit(QStringLiteral("6"), p);
    txt_DownloadCastMax->setObjectName(QStringLiteral("txt_DownloadCastMax"));
    // Two digits cap the number at 99. The validator accepts an empty box as well, so code that
    // reads it has to cope with blank text.
    txt_DownloadCastMax->setMaxLength(2);
    // Digits only, typed or pasted.
    txt_DownloadCastMax->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), txt_DownloadCastMax));
    txt_DownloadCastMax->setMaximumWidth(px(600));
    chk_DownloadCharacter = new QCheckBox(QStringLiteral("Download Character Names (if available)"), p);
    chk_DownloadCharacter->setObjectName(QStringLiteral("chk_DownloadCharacter"));
    chk_DownloadAKA = new QCheckBox(QStringLiteral("Add Original Title to Alternative Titles"), p);
    chk_DownloadAKA->setObjectName(QStringLiteral("chk_DownloadAKA"));

    auto* grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("Default Country"), nullptr, p), 0, 0);
    grid->addWidget(cmb_DownloadDefCountry, 0, 1);
    grid->addWidget(label(QStringLiteral("(Required for Runtime, Rating, etc.)"), nullptr, p), 1, 1);
    grid->addWidget(label(QStringLiteral("Maximum Number of Cast Members: "), nullptr, p), 2, 0);
    grid->addWidget(txt_DownloadCastMax, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(grid);
    v->addWidget(chk_DownloadCharacter);
    v->addWidget(chk_DownloadAKA);
    v->addStretch(1);
}

// ================================================================== Picture

void form_Settings::buildPicturePage()
{
    QFrame* p = pan_Format_Picture;
    txt_ShowPicture = new QLineEdit(p);
    txt_ShowPicture->setObjectName(QStringLiteral("txt_ShowPicture"));
    // The folder cannot be typed, so a change by the person passes through Browse and its
    // confirmation.
    txt_ShowPicture->setReadOnly(true);
    tlb_ShowPicture = toolbar("tlb_ShowPicture", p);
    QAction* browse = toolButton(tlb_ShowPicture, QStringLiteral("Browse"),
                                 style()->standardIcon(QStyle::SP_DirOpenIcon),
                                 QStringLiteral("Browse for Picture Folder"));
    cmb_ShowPicture = new QComboBox(p);
    cmb_ShowPicture->setObjectName(QStringLiteral("cmb_ShowPicture"));
    cmb_ShowPicture->setEditable(false);
    cmb_ShowPicture->setToolTip(QStringLiteral("Show Picture Display Options"));
    cmb_ShowPicture->addItem(QStringLiteral("Fit Picture to \"Show Picture\" Window"));
    cmb_ShowPicture->addItem(QStringLiteral("Fit \"Show Picture\" Window to Picture"));
    chk_ShowPicture = new QCheckBox(QStringLiteral("Show Picture Border"), p);
    chk_ShowPicture->setObjectName(QStringLiteral("chk_ShowPicture"));

    auto* folder = new QHBoxLayout;
    folder->addWidget(txt_ShowPicture, 1);
    folder->addWidget(tlb_ShowPicture);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(label(QStringLiteral("Picture Folder"), nullptr, p));
    v->addLayout(folder);
    v->addSpacing(px(120));
    v->addWidget(label(QStringLiteral("Show Picture Style"), nullptr, p));
    v->addWidget(cmb_ShowPicture);
    v->addWidget(chk_ShowPicture);
    v->addStretch(1);

    connect(browse, &QAction::triggered, this, [this] { tlb_ShowPicture_ButtonClick(); });
}

// Changes the text box and nothing else: no picture is moved at this point. A cancelled choice and
// any answer but Yes leave the old folder showing.
void form_Settings::tlb_ShowPicture_ButtonClick()
{
    const QString folder = sc::BrowseFolder(this, QStringLiteral("Choose a Picture Folder"));
    if (folder.isEmpty())
        return;
    const Dialogs::Answer answer = Dialogs::message(
        this,
        QStringLiteral("You changed Scenecase's Picture Folder. This means Scenecase will move all Pictures contained "
                       "in the old Folder to the new one and then update your Database.\n\nDo you really want to "
                       "change your Picture Folder?"),
        Dialogs::Icon::Question, Dialogs::Buttons::YesNo);
    if (answer != Dialogs::Answer::Yes)
        return;
    txt_ShowPicture->setText(folder);
}

// ============================================================== Star Rating

void form_Settings::buildStarsPage()
{
    QFrame* p = pan_Format_Stars;
    sld_StarRating = new QSlider(Qt::Horizontal, p);
    sld_StarRating->setObjectName(QStringLiteral("sld_StarRating"));
    // The upper end of 10 is tied to the 20 image labels below, because sld_StarRating_Change
    // doubles the value. A longer scale would need more labels and a larger count there.
    sld_StarRating->setRange(3, 10);
    sld_StarRating->setSingleStep(1);
    sld_StarRating->setPageStep(1);
    sld_StarRating->setTickPosition(QSlider::TicksBelow);
    sld_StarRating->setTickInterval(1);
    // Comes before the connection, so this value alone does not call GetStars.
    sld_StarRating->setValue(4);
    sld_StarRating->setMinimumWidth(px(3000));

    auto* stars = new QHBoxLayout;
    stars->setSpacing(0);
    stars->addWidget(label(QStringLiteral("Stars"), nullptr, p));
    stars->addSpacing(px(240));
    // The labels count from 1 and use the same number in the array as in their names; element 0 is
    // not set here.
    for (int i = 1; i <= 20; ++i) {
        auto* img = new QLabel(p);
        img->setObjectName(QStringLiteral("img_Star(%1)").arg(i));
        img->setFixedSize(px(120), px(225));
        img_Star[size_t(i)] = img;
        stars->addWidget(img);
    }
    stars->addStretch(1);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(stars);
    v->addWidget(sld_StarRating);
    v->addStretch(1);

    connect(sld_StarRating, &QSlider::valueChanged, this, [this] { sld_StarRating_Change(); });
}

// Two labels stand for one step of the scale: a slider value of 4 asks for 8 out of 20, and the
// top value of 10 asks for all 20.
void form_Settings::sld_StarRating_Change()
{
    sc::GetStars(m_, 20, 2 * sld_StarRating->value(), this, false);
}

// ============================================================ label clicks

bool form_Settings::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, which is valid for mouse events alone. Other buttons and
    // other events fall through to the code below.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lab_Number) {
            lab_Number_Click();
            // Returning true ends the event here, so the label does not get the release as well.
            return true;
        }
        // Both are watched because the label lies inside the frame: a click on the narrow margin
        // reaches the frame, a click on the colour reaches the label.
        if (watched == lab_StatusColor || watched == img_StatusColor) {
            lab_StatusColor_Click();
            return true;
        }
    }
    // While the focus is in this box, Enter belongs to its Add button if that is enabled; leaving
    // the box gives Enter back to OK. The event is passed on afterwards, since the combo box needs
    // it for its own focus handling.
    if (watched == cmb_Standard) {
        if (event->type() == QEvent::FocusIn)
            setStandardAddDefault(cmd_StandardOK->isEnabled());
        else if (event->type() == QEvent::FocusOut)
            setStandardAddDefault(false);
    }
    return QDialog::eventFilter(watched, event);
}
