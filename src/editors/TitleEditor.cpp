#include "editors/TitleEditor.h"

#include "editorparts/EditorImages.h"
#include "editorparts/Ratings.h"
#include "editors/Stepping.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/ErrorTrap.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/WindowPlace.h"
#include "platform/dao.h"
#include "store/Common.h"
#include "store/Module.h"
#include "store/OpenDatabase.h"
#include "store/Picture.h"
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
#include <QSaveFile>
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

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;

namespace sc {

namespace {

constexpr int kPages = 5;

const QString kMiddleDot = QStringLiteral(" \u00B7 ");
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

QString missingPictureText(const QString& path)
{
    return QStringLiteral("Picture '") + path + QStringLiteral("' does not exist.");
}

} // namespace

// ------------------------------------------------------------------ building

TitleEditor::TitleEditor(Module& m, const EditorMedium& medium, QWidget* parent)
    : QDialog(parent), m_(m), medium_(medium)
{
    setObjectName(medium_.formName);
    setWindowTitle(medium_.caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    buildControls();
    wireTools();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    qApp->installEventFilter(this);
    // Enter in a memo box starts a new line rather than pressing OK.
    focusWatch_.watch(this, [this](QWidget* old, QWidget* now) {
        auto isMemo = [this](QWidget* w) { return w && qobject_cast<QPlainTextEdit*>(w) && w->window() == this; };
        if (isMemo(old))
            setOkDefault(cmd_Save->isEnabled());
        if (isMemo(now))
            setOkDefault(false);
    });
}

TitleEditor::~TitleEditor()
{
    qApp->removeEventFilter(this);
    if (loaded_ && !unloaded_)
        Form_Unload();
}

void TitleEditor::buildControls()
{
    auto* outer = new QVBoxLayout(this);

    tab_Main = new QTabWidget(this);
    tab_Main->setObjectName(QStringLiteral("tab_Main"));
    // Every page caption whole: the window is at least as wide as the strip.
    tab_Main->tabBar()->setUsesScrollButtons(false);
    tab_Main->tabBar()->setElideMode(Qt::ElideNone);
    const QStringList tabTexts = {"Properties ", " More Properties ", "Cast && Crew ", "Notes ", "Picture "};
    for (int page = 0; page < kPages; ++page)
        tab_Main->addTab(page == 4 ? buildPicturePage() : buildPage(page), tabTexts[page]);
    outer->addWidget(tab_Main);

    auto* bottom = new QHBoxLayout;
    tlb_Buttons = makeToolBar(QStringLiteral("tlb_Buttons"), this);
    addButton(tlb_Buttons, QStringLiteral("New"), medium_.newToolTip, editors::images::toolIcon("New"));
    addButton(tlb_Buttons, QStringLiteral("Standards"), QStringLiteral("Insert Property Standards"),
              editors::images::toolIcon("Standards"));
    QAction* download = addButton(tlb_Buttons, QStringLiteral("Download"), QStringLiteral("Download Property Values"),
                                  editors::images::toolIcon("Download"));
    auto* sources = new QMenu(this);
    static const QHash<QString, QString> sourceTexts = {{"IMDb", "Internet Movie Database"},
                                                        {"IE", "Image Entertainment"},
                                                        {"DVDE", "DVD Empire"}};
    for (const QString& s : medium_.sources) {
        QAction* a = sources->addAction(sourceTexts.value(s));
        a->setObjectName(s);
        a->setData(s);
    }
    download->setMenu(sources);
    if (auto* b = qobject_cast<QToolButton*>(tlb_Buttons->widgetForAction(download)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    if (medium_.hasUpcSearch)
        addButton(tlb_Buttons, QStringLiteral("UPCSearch"), QStringLiteral("UPC Search (CueCat Barcode Reader enabled)"),
                  editors::images::toolIcon("UPCSearch"));
    bottom->addWidget(tlb_Buttons);

    tlb_Step = makeToolBar(QStringLiteral("tlb_Step"), this);
    connect(addButton(tlb_Step, QStringLiteral("Minus"), QStringLiteral("Step Back"),
                      editors::images::toolIcon("StepBack")),
            &QAction::triggered, this, [this] { tlb_Step_ButtonClick(QStringLiteral("Minus")); });
    connect(addButton(tlb_Step, QStringLiteral("Plus"), QStringLiteral("Step Forward"),
                      editors::images::toolIcon("StepForward")),
            &QAction::triggered, this, [this] { tlb_Step_ButtonClick(QStringLiteral("Plus")); });
    bottom->addWidget(tlb_Step);
    bottom->addStretch(1);

    auto button = [this, bottom](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    cmd_Save = button("cmd_Save", QStringLiteral("OK"));
    cmd_Apply = button("cmd_Apply", QStringLiteral("Apply"));
    cmd_Close = button("cmd_Close", QStringLiteral("Cancel"));
    cmd_Save->setEnabled(false);
    cmd_Apply->setEnabled(false);
    connect(cmd_Save, &QPushButton::clicked, this, [this] { cmd_Save_Click(); });
    connect(cmd_Apply, &QPushButton::clicked, this, [this] { cmd_Apply_Click(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { cmd_Close_Click(); });
    outer->addLayout(bottom);

    connect(tab_Main, &QTabWidget::currentChanged, this, [this] { tab_Main_Click(); });
    if (auto* title = lineEdit(QStringLiteral("txt_Title"))) {
        connect(title, &QLineEdit::textChanged, this, [this] { txt_Title_Change(); });
        title->setAcceptDrops(medium_.titleAcceptsDrops);
    }
    if (auto* status = comboBox(QStringLiteral("cmb_Status"))) {
        connect(status, &QComboBox::editTextChanged, this, [this] { cmb_Status_Change(); });
        connect(status, &QComboBox::activated, this, [this] { cmb_Status_Change(); });
    }
}

QToolBar* TitleEditor::makeToolBar(const QString& name, QWidget* parent) { return MakeToolBar(name, parent); }

QAction* TitleEditor::addButton(QToolBar* bar, const QString& key, const QString& toolTip, const QIcon& icon)
{
    return AddToolButton(bar, key, toolTip, icon);
}

QAction* TitleEditor::buttonAction(QToolBar* bar, const QString& key) const { return ToolButtonAction(bar, key); }

QWidget* TitleEditor::makeControl(const EditorControl& c, QWidget* parent)
{
    QWidget* w = fields_.makeControl(c, parent);
    controls_.insert(c.control, w);
    return w;
}

QWidget* TitleEditor::buildPage(int page)
{
    auto* w = new QWidget;
    std::vector<EditorControl> onPage;
    for (const EditorControl& c : editorControls(medium_.letter))
        if (c.page == page)
            onPage.push_back(c);
    if (page == 1) {
        // The medium's own fields come first, in the medium's order.
        std::stable_sort(onPage.begin(), onPage.end(), [this](const EditorControl& a, const EditorControl& b) {
            const qsizetype ia = medium_.ownControls.indexOf(a.control);
            const qsizetype ib = medium_.ownControls.indexOf(b.control);
            return (ia < 0 ? INT_MAX : ia) < (ib < 0 ? INT_MAX : ib);
        });
    }

    auto caption = [w](const QString& text, const char* name = nullptr, const QString& toolTip = QString()) {
        return MakeCaption(text, w, name ? QString::fromLatin1(name) : QString(), toolTip);
    };
    auto labelFor = [&](const EditorControl& c) -> QLabel* {
        if (c.control == QLatin1String("cmb_Genre"))
            return lab_Genre = caption("Genre", "lab_Genre", "Click to select Genres");
        if (c.control == QLatin1String("cmb_Country"))
            return lab_Country = caption("Country", "lab_Country", "Click to select Countries");
        if (c.control == QLatin1String("txt_Language"))
            return lab_Language = caption("Language", "lab_Language", "Click to select Languages");
        if (c.control == QLatin1String("txt_Subtitles"))
            return lab_Subtitles = caption("Subtitles", "lab_Subtitles", "Click to select Subtitles");
        if (c.control == QLatin1String("txt_Extras"))
            return lab_Extras = caption("Extras", "lab_Extras", "Click to select Extras");
        if (c.control == QLatin1String("txt_Number"))
            return lab_Number = caption("Number", "lab_Number", "Click to insert next free Number");
        if (c.control == QLatin1String("txt_Released"))
            return lab_Date[0] = caption("Released", "lab_Date(0)", "Click to insert the current Date");
        if (c.control == QLatin1String("txt_Date"))
            return lab_Date[1] = caption("Date", "lab_Date(1)", "Click to insert the current Date");
        if (c.control == QLatin1String("cmb_Status"))
            return lab_StatusCaption = caption("Status", "lab_Text(23)");
        return caption(c.field);
    };
    auto makeForm = [] {
        auto* form = new QFormLayout;
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return form;
    };

    // The pages lay their boxes out in two columns, so the editor stays
    // low enough for the screen at larger scale factors: a top row across
    // (the title), the boxes in two columns, the yes/no boxes in a grid and
    // the memo across the foot.
    auto* page_ = new QVBoxLayout(w);
    auto* top = makeForm();
    auto* left = makeForm();
    auto* right = makeForm();
    auto* checks = new QGridLayout;
    auto* foot = makeForm();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(12);
    columns->addLayout(right, 1);
    page_->addLayout(top);
    page_->addLayout(columns);
    page_->addLayout(checks);
    page_->addLayout(foot, 1);

    std::vector<const EditorControl*> boxes;
    int nChecks = 0;
    for (const EditorControl& c : onPage) {
        QWidget* control = makeControl(c, w);
        if (c.kind == ControlKind::Check) {
            checks->addWidget(control, nChecks / 3, nChecks % 3);
            ++nChecks;
            continue;
        }
        QLabel* label = labelFor(c);
        if (c.kind == ControlKind::Memo || (page == 0 && c.control == QLatin1String("txt_Title"))
            || page >= 2) {
            (c.kind == ControlKind::Memo ? foot : top)->addRow(label, control);
            continue;
        }
        boxes.push_back(&c);
        label->setProperty("control", c.control);
        control->setProperty("label", QVariant::fromValue(static_cast<QObject*>(label)));
    }
    // Page 1: the medium's own boxes on the left, the rest on the right;
    // page 0: the boxes split in halves.
    const qsizetype split = page == 1 ? std::count_if(boxes.begin(), boxes.end(), [this](const EditorControl* c) {
        return medium_.ownControls.contains(c->control);
    }) : (qsizetype(boxes.size()) + 1) / 2;
    for (qsizetype i = 0; i < qsizetype(boxes.size()); ++i) {
        const EditorControl& c = *boxes[size_t(i)];
        QWidget* control = controls_.value(c.control);
        auto* label = static_cast<QLabel*>(control->property("label").value<QObject*>());
        QFormLayout* form = i < split ? left : right;
        form->addRow(label, control);
        if (c.control == QLatin1String("txt_PricePaid")) {
            auto* savingsCaption = caption("Savings:");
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

    if (page == 3) {
        foot->addRow(QString(), buildStars(w));
        auto* url = lineEdit(QStringLiteral("txt_URL"));
        url->setText(QStringLiteral("http://"));
        // The URL box and its button share one row of their own height.
        int row = -1;
        QFormLayout::ItemRole role;
        top->getWidgetPosition(url, &row, &role);
        QWidget* label = top->labelForField(url);
        // The row's widgets move on; its layout items are ours to delete.
        const QFormLayout::TakeRowResult taken = top->takeRow(row);
        delete taken.labelItem;
        delete taken.fieldItem;
        auto* holder = new QWidget(w);
        holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        url->setParent(holder);
        line->addWidget(url, 1);
        tlb_ButtonURL = makeToolBar(QStringLiteral("tlb_ButtonURL"), holder);
        connect(addButton(tlb_ButtonURL, QStringLiteral("URL"), QStringLiteral("Visit URL"),
                          editors::images::toolIcon("URL")),
                &QAction::triggered, this, [this] { tlb_ButtonURL_ButtonClick(); });
        line->addWidget(tlb_ButtonURL);
        foot->addRow(label, holder);
    }
    return w;
}

QWidget* TitleEditor::buildStars(QWidget* parent)
{
    const RatingFrame r = BuildRatingFrame(parent);
    frm_Stars = r.frame;
    img_Star = r.stars;
    tlb_RatingSwitch = r.switcher;
    cmb_Stars = r.category;
    for (const char* key : {"Minus", "Plus"})
        connect(buttonAction(tlb_RatingSwitch, QLatin1String(key)), &QAction::triggered, this,
                [this, key] { tlb_RatingSwitch_ButtonClick(QLatin1String(key)); });
    connect(cmb_Stars, &QComboBox::activated, this, [this] { cmb_Stars_Click(); });
    return frm_Stars;
}

QWidget* TitleEditor::buildPicturePage()
{
    const EditorControl* captionSpec = controlByKey(QStringLiteral("PictureCaption"));
    const PicturePage p = BuildPicturePage(static_cast<QLineEdit*>(makeControl(*captionSpec, nullptr)));
    pic_Picture = p.frame;
    img_Picture = p.image;
    tlb_ButtonPicture = p.buttons;
    img_Picture->installEventFilter(this);
    for (const char* key : {"Browse", "Remove"})
        connect(buttonAction(tlb_ButtonPicture, QLatin1String(key)), &QAction::triggered, this,
                [this, key] { tlb_ButtonPicture_ButtonClick(QLatin1String(key)); });
    return p.page;
}

// ------------------------------------------------------------------ controls

QWidget* TitleEditor::controlByProperty(const QString& key) const
{
    const EditorControl* c = controlByKey(key);
    return c ? control(c->control) : nullptr;
}

QLineEdit* TitleEditor::lineEdit(const QString& objectName) const
{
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

QString TitleEditor::controlText(const QString& objectName) const { return fields_.text(control(objectName)); }

void TitleEditor::setControlText(const QString& objectName, const QString& text)
{
    fields_.setText(control(objectName), text);
}

bool TitleEditor::setPropertyValue(const QString& key, const QString& value)
{
    const EditorControl* c = controlByKey(key);
    if (!c || !control(c->control))
        return false;
    setControlText(c->control, value);
    return true;
}

QString TitleEditor::pictureName() const { return pic_Picture->toolTip(); }

form_Main* TitleEditor::mainWindow() const { return qobject_cast<form_Main*>(m_.MainWindow); }

TitleEditor* TitleEditor::openEditor(QChar letter)
{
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
    return rs && rs->isOpen() ? rs.get() : nullptr;
}

bool TitleEditor::isReferenceDatabase() const { return IsReferenceCollection(m_); }

// ------------------------------------------------------------------ loading

void TitleEditor::showEvent(QShowEvent* event)
{
    if (!loaded_)
        Form_Load();
    QDialog::showEvent(event);
}

void TitleEditor::Form_Load()
{
    if (loaded_)
        return;
    loaded_ = true;
    bool shown = true;
    ErrorTrap::run(medium_.formName.toLatin1().constData(), "Form_Load", [this, &shown] {
        BusyCursor busy;
        if (form_Main* f = mainWindow()) {
            for (ListView* list : {f->lst_All, f->pageList(medium_.mainPage), f->lst_Rent, f->lst_Search})
                if (list)
                    list->setMultiSelect(false);
        }
        fillPickLists();
        stars_ = StarsSetting(m_);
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
        if (!combo || c.pickList.isEmpty() || !medium_.pickOrder.contains(c.pickList))
            continue;
        const QStringList items = PickEntries(m_.Values, c.pickList, c.kind == ControlKind::SortedCombo);
        // Filling a list must not put its first entry into the box.
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(items);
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
        if (c.kind == ControlKind::Check)
            continue;
        setControlText(c.control, text(c.field));
    }
    pic_Picture->setToolTip(text(QStringLiteral("Picture")));
    txt_Title_Change();
    cmb_Status_Change();

    for (int i = 0; i < 4; ++i)
        m_.Ratings[size_t(i)] = PerMilleToHalfStars(ReadPerMille(text(kRatingFields[i])), stars_);
    drawRating(true);

    for (const QString& name : medium_.checkOrder) {
        const EditorControl* c = controlByKey(name.mid(4));
        if (QCheckBox* box = checkBox(name); box && c)
            box->setChecked(text(c->field) == QLatin1String("Yes"));
    }

    const QString title = lineEdit(QStringLiteral("txt_Title"))->text();
    if (medium_.captionAlways || !title.isEmpty())
        setWindowTitle(medium_.caption + kMiddleDot + title);
}

void TitleEditor::drawRating(bool reposition)
{
    const int category = std::max(0, cmb_Stars->currentIndex());
    GetStars(m_, stars_, m_.Ratings[size_t(category)], this, reposition);
}

// ------------------------------------------------------------------ storing

void TitleEditor::writeRecord(dao::Recordset& rs) const
{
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

bool TitleEditor::cmd_Apply_Click()
{
    const QByteArray file = medium_.formName.toLatin1();
    dao::Recordset* rs = recordset();
    if (!rs || lineEdit(QStringLiteral("txt_Title"))->text().isEmpty())
        return false;
    BusyCursor busy;
    const QChar letter = medium_.letter;
    const bool isNew = m_.DialogMode != QLatin1String("Edit");

    // Finding and writing the record. A failure writes nothing and keeps
    // the edits, so the trap's Retry may run the whole step again.
    enum class Step { Failed, Stored, Refused };
    Step step = Step::Failed;
    ErrorTrap::run(file.constData(), "cmd_Apply_Click", [&] {
        step = Step::Failed;
        try {
            if (isReferenceDatabase()) {
                // A supplied database takes no edits; its rows are shown
                // afresh from what it holds.
                step = isNew ? Step::Refused : Step::Stored;
                return;
            }
            long long id = m_.CurrentID;
            if (isNew) {
                id = 1;
                if (rs->recordCount() > 0) {
                    rs->moveLast();
                    id = rs->value(QStringLiteral("ID")).toLongLong() + 1;
                }
                rs->addNew();
                rs->setField(QStringLiteral("ID"), id);
                rs->setField(QStringLiteral("Customer"), QString());
                rs->setField(QStringLiteral("RentDate"), QString());
            } else {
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
                m_.NewID = id;
                m_.CurrentID = id;
            }
            step = Step::Stored;
        } catch (const std::exception& e) {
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
            for (ListView* list : {f->pageList(medium_.mainPage), f->lst_All, f->lst_Search, f->lst_Rent}) {
                if (!list)
                    continue;
                const qsizetype row = list->currentRow();
                if (row >= 0 && list->isRowSelected(row))
                    selected.emplace_back(list, list->key(row));
            }
            if (!isNew)
                RemoveTitle(m_, *f, QString(letter), m_.CurrentID);
            AddTitle(m_, *f, QString(letter), m_.CurrentID);
            for (const auto& [list, selectedKey] : selected) {
                const qsizetype row = list->row(selectedKey);
                if (row >= 0) {
                    list->setCurrentRow(row);
                    list->ensureVisible(row);
                }
            }
            rs->findKey(m_.CurrentID);
        },
        true);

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

void TitleEditor::cmd_Close_Click() { reject(); }

void TitleEditor::done(int r)
{
    if (loaded_ && !unloaded_)
        Form_Unload();
    QDialog::done(r);
}

void TitleEditor::Form_Unload()
{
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
    cmd_Apply->setEnabled(any);
    cmd_Save->setEnabled(any);
    setOkDefault(any);
}

void TitleEditor::setOkDefault(bool on) { cmd_Save->setDefault(on); }


bool TitleEditor::Form_KeyUp(int key, Qt::KeyboardModifiers shift)
{
    bool handled = true;
    switch (key) {
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4: {
        static const char* const keys[] = {"New", "Standards", "Download"};
        if (QAction* a = buttonAction(tlb_Buttons, QString::fromLatin1(keys[key - Qt::Key_F2])); a && a->isEnabled())
            a->trigger();
        break;
    }
    case Qt::Key_F5:
        lab_Genre_Click();
        break;
    case Qt::Key_F6:
        lab_Country_Click();
        break;
    case Qt::Key_F7:
        lab_Language_Click();
        break;
    case Qt::Key_F8:
        lab_Subtitles_Click();
        break;
    case Qt::Key_F9:
        lab_Extras_Click();
        break;
    case Qt::Key_F11:
        tab_Main->setCurrentIndex(tab_Main->currentIndex() == 0 ? kPages - 1 : tab_Main->currentIndex() - 1);
        break;
    case Qt::Key_F12:
        tab_Main->setCurrentIndex(tab_Main->currentIndex() == kPages - 1 ? 0 : tab_Main->currentIndex() + 1);
        break;
    case Qt::Key_PageUp:
        tlb_Step_ButtonClick(QStringLiteral("Minus"));
        break;
    case Qt::Key_PageDown:
        tlb_Step_ButtonClick(QStringLiteral("Plus"));
        break;
    default:
        handled = false;
        break;
    }
    const Qt::KeyboardModifiers mods = shift & ~Qt::KeypadModifier;
    if (key == Qt::Key_S && mods == Qt::ControlModifier) {
        if (cmd_Apply->isEnabled())
            cmd_Apply_Click();
        handled = true;
    }
    return handled;
}

void TitleEditor::focusFirstField(int page)
{
    if (QWidget* w = control(firstField(page)); w && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
        w->setFocus(Qt::OtherFocusReason);
}

void TitleEditor::tab_Main_Click()
{
    const int page = tab_Main->currentIndex();
    focusFirstField(page);
    if (page == 4)
        ErrorTrap::run(medium_.formName.toLatin1().constData(), "tab_Main_Click", [this] { showPicturePage(); },
                       true);
}

bool TitleEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease && watched->isWidgetType()) {
        // The window sees each key once, at the control that has the focus,
        // and leaves the key to that control as well.
        auto* w = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* focus = QApplication::focusWidget();
        const bool focusHere = focus && focus->window() == this;
        if (w->window() == this && (w == focus || (!focusHere && w == this)) && !key->isAutoRepeat())
            Form_KeyUp(key->key(), key->modifiers());
        return false;
    }
    if (watched == img_Picture && event->type() == QEvent::MouseButtonDblClick) {
        img_Picture_DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

ListView* TitleEditor::stepList() const
{
    form_Main* f = mainWindow();
    if (!f)
        return nullptr;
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
        if (tab_Main->currentIndex() == 4)
            refreshPicture();
        else if (picturePending_ != PicturePending::Fill)
            picturePending_ = PicturePending::Refresh;
    });
}

// ------------------------------------------------------------------ ratings and status

void TitleEditor::cmb_Stars_Click() { drawRating(false); }

void TitleEditor::tlb_RatingSwitch_ButtonClick(const QString& key)
{
    const int category = std::max(0, cmb_Stars->currentIndex());
    int& rating = m_.Ratings[size_t(category)];
    if (key == QLatin1String("Minus")) {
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

void TitleEditor::cmb_Status_Change()
{
    if (QComboBox* status = comboBox(QStringLiteral("cmb_Status")))
        ShowStatusLook(m_.Values, status->currentText(), lab_StatusCaption);
}

// ------------------------------------------------------------------ picture page

QString TitleEditor::placeholder() const { return m_.AppDir + QStringLiteral("data05.kll"); }

QString TitleEditor::pictureFolder() const
{
    // The picture dialog starts where the pictures are.
    const QString folder = m_.Settings.get(QStringLiteral("PictureFolder"));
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
    displayPicture(path);
    buttonAction(tlb_ButtonPicture, QStringLiteral("Remove"))->setEnabled(true);
}

void TitleEditor::showPicturePage()
{
    const PicturePending pending = picturePending_;
    picturePending_ = PicturePending::None;
    if (pending == PicturePending::Fill)
        fillPicturePage();
    else if (pending == PicturePending::Refresh)
        refreshPicture();
}

void TitleEditor::fillPicturePage()
{
    QAction* remove = buttonAction(tlb_ButtonPicture, QStringLiteral("Remove"));
    const QString name = m_.DialogMode == QLatin1String("New") ? QString() : pictureName();
    const QString path = PicturePathFor(m_, name);
    if (path.isEmpty()) {
        displayPicture(placeholder());
        remove->setEnabled(false);
    } else if (QFileInfo(path).isFile()) {
        displayPicture(path);
        remove->setEnabled(true);
    } else {
        const Dialogs::Answer a = Dialogs::message(
            this,
            missingPictureText(path) +
                QStringLiteral("\n\nClick the 'OK'-Button to remove the Picture permanently from your Database or "
                               "click the 'Cancel'-Button and move the Picture to its original location."),
            Dialogs::Icon::Information, Dialogs::Buttons::OkCancel);
        QLineEdit* caption = lineEdit(QStringLiteral("txt_PictureCaption"));
        const QString keptCaption = caption->text();
        displayPicture(placeholder());
        if (a == Dialogs::Answer::Ok) {
            pic_Picture->setToolTip(QString());
            remove->setEnabled(false);
        } else {
            // The title keeps its picture, and so its caption.
            setControlText(QStringLiteral("txt_PictureCaption"), keptCaption);
        }
    }
    if (cmd_Save->isEnabled())
        setOkDefault(true);
}

void TitleEditor::refreshPicture()
{
    picturePending_ = PicturePending::None;
    QAction* remove = buttonAction(tlb_ButtonPicture, QStringLiteral("Remove"));
    const QString path = PicturePathFor(m_, pictureName());
    if (path.isEmpty()) {
        displayPicture(placeholder());
        remove->setEnabled(false);
    } else if (QFileInfo(path).isFile()) {
        displayPicture(path);
        remove->setEnabled(true);
    } else {
        Dialogs::message(this, missingPictureText(path), Dialogs::Icon::Information, Dialogs::Buttons::Ok);
        QLineEdit* caption = lineEdit(QStringLiteral("txt_PictureCaption"));
        const QString keptCaption = caption->text();
        const QString keptName = pictureName();
        displayPicture(placeholder());
        pic_Picture->setToolTip(keptName);
        setControlText(QStringLiteral("txt_PictureCaption"), keptCaption);
        if (medium_.refreshEnablesRemove)
            remove->setEnabled(true);
    }
}

bool TitleEditor::browsePicture()
{
    const FileDialogResult r =
        BrowseOpen(m_, this,
                   {"All Picture Files", "*.bmp;*.gif;*.jpg;*.jpeg", "JPEG Files", "*.jpg;*.jpeg", "GIF Files",
                    "*.gif", "Bitmaps", "*.bmp"},
                   QStringLiteral("Choose a Picture File"), pictureFolder(), false);
    if (r.Cancelled || r.Files.isEmpty())
        return false;
    const QString source = r.Folder + r.Files.first();
    QString target = PicturePathFor(m_, r.Files.first());
    if (target.isEmpty())
        return false;
    target = PlacePictureFile(this, source, target);
    if (target.isEmpty())
        return false;
    displayPicture(target);
    buttonAction(tlb_ButtonPicture, QStringLiteral("Remove"))->setEnabled(true);
    return true;
}

void TitleEditor::tlb_ButtonPicture_ButtonClick(const QString& key)
{
    ErrorTrap::run(medium_.formName.toLatin1().constData(), "tlb_ButtonPicture_ButtonClick", [&] {
        if (key == QLatin1String("Browse")) {
            browsePicture();
        } else if (key == QLatin1String("Remove")) {
            if (Dialogs::message(this, QStringLiteral("Do you really want to Remove this Picture?"),
                                 Dialogs::Icon::Question, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
                return;
            displayPicture(placeholder());
            pic_Picture->setToolTip(QString());
            buttonAction(tlb_ButtonPicture, QStringLiteral("Remove"))->setEnabled(false);
        }
    });
}

void TitleEditor::img_Picture_DblClick()
{
    const QString name = pictureName();
    if (name.isEmpty())
        return;
    const QString path = PicturePathFor(m_, name);
    if (path.isEmpty())
        return;
    // Only a picture in the picture folder is handed to the desktop.
    if (QFileInfo(path).isFile() && !IsPictureFile(path))
        return;
    RunFile(QFileInfo(path).fileName(), QFileInfo(path).absolutePath(), 1);
}

void TitleEditor::tlb_ButtonURL_ButtonClick()
{
    const QString text = lineEdit(QStringLiteral("txt_URL"))->text().trimmed();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        Dialogs::message(this, QStringLiteral("Only web addresses (http, https) can be visited."),
                         Dialogs::Icon::Warning);
        return;
    }
    RunBrowser(text, 1, this);
}

} // namespace sc
