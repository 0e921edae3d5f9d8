/*
 * Runs the dialog that turns a delimited text file into a new collection and opens it in the main
 * window. Choosing a file enables View Properties, which splits the first line into preview rows;
 * each row can then be given a property, and OK needs one of them to be Title. The rows double as
 * the column map, since assignedProperties() reads them back in order for the import. Medium,
 * separator and txt_String are read again when OK starts the import. Pressing a medium button
 * empties the preview, so it has to come before the assignments.
 */
#include "exchange/form_Import.h"

#include "exchange/ExchangeImages.h"
#include "exchange/ExchangeWidgets.h"
#include "formats/ImportText.h"
#include "mainwin/Commands.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "store/Common.h"
#include "store/Module.h"
#include "store/OpenDatabase.h"
#include "store/Schema.h"
#include "store/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;
namespace ex = sc::exchange;
namespace widgets = sc::exchange::widgets;

namespace {

constexpr const char* kFile = "form_Import";

// The key is both the object name of the button and the argument of its click handler; the letter
// is the medium code handed to the import.
struct FormatButton {
    const char* key;
    const char* tooltip;
    QChar letter;
};
// The order has to match the icons of img::media(), because the constructor pairs the two by
// index.
const FormatButton kFormats[] = {
    {"Tapes", "Tapes", QLatin1Char('T')}, {"DVDs", "DVDs", QLatin1Char('D')}, {"LDs", "LaserDiscs", QLatin1Char('L')}};

// An empty setting counts as not set and falls back to the default of the same name.
QString pictureFolder(const sc::Module& m)
{
    QString folder = sc::settingText(m, QStringLiteral("PictureFolder"));
    if (folder.isEmpty())
        folder = sc::settingDefault(m, QStringLiteral("PictureFolder"));
    return folder;
}

} // namespace

// Builds the controls with View Properties, the preview, the assignment controls and OK disabled,
// so the person is led through the steps in order. Without a parent the dialog belongs to the main
// window.
form_Import::form_Import(sc::Module& m, form_Main& main, QWidget* parent)
    : QDialog(parent ? parent : &main, widgets::fixedDialogFlags()), m_(m), main_(main)
{
    setObjectName(QStringLiteral("form_Import"));
    setWindowTitle(QStringLiteral("Import Database"));
    setModal(true);
    namespace img = sc::exchange::images;

    img_Icon = widgets::picture(this, QStringLiteral("img_Icon"), img::header(true));
    lab_Header = new QLabel(QStringLiteral("Import a Korvel Scenecase Database from a Text File"), this);
    lab_Header->setObjectName(QStringLiteral("lab_Header"));

    auto* fileLabel = new QLabel(QStringLiteral("Text File to Import from:"), this);
    txt_ImportFile = new QLineEdit(this);
    txt_ImportFile->setObjectName(QStringLiteral("txt_ImportFile"));
    // Read-only, so that a path cannot be typed past Browse, which is also what enables View
    // Properties.
    txt_ImportFile->setReadOnly(true);
    fileLabel->setBuddy(txt_ImportFile);
    tlb_Browse = widgets::toolBar(this, "tlb_Browse");
    connect(
        widgets::addButton(tlb_Browse, QStringLiteral("Browse"), QStringLiteral("Browse for Text File"), img::browse()),
        &QAction::triggered, this, [this] { tlb_Browse_ButtonClick(); });

    auto* formats = new QGroupBox(this);
    formats->setObjectName(QStringLiteral("frm_Formats"));
    auto* formatLabel = new QLabel(QStringLiteral("Format to Import:"), formats);
    tlb_Formats = widgets::toolBar(formats, "tlb_Formats");
    const QList<QIcon> icons = img::media();
    for (int i = 0; i < 3; ++i) {
        const FormatButton& f = kFormats[i];
        QAction* a = widgets::addButton(tlb_Formats, QLatin1String(f.key), QLatin1String(f.tooltip), icons.value(i));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this,
                [this, key = QString::fromLatin1(f.key)] { tlb_Formats_ButtonClick(key); });
    }
    auto* formatsRow = new QHBoxLayout(formats);
    formatsRow->addWidget(formatLabel);
    formatsRow->addWidget(tlb_Formats);
    formatsRow->addStretch(1);

    auto* separatorLabel = new QLabel(QStringLiteral("Properties Values are Separated with this Char:"), this);
    separatorLabel->setWordWrap(true);
    txt_Separator = new QLineEdit(QStringLiteral(";"), this);
    txt_Separator->setObjectName(QStringLiteral("txt_Separator"));
    // At most one character. The field can also be left empty, and its text is passed on as it
    // stands.
    txt_Separator->setMaxLength(1);
    txt_Separator->setFixedWidth(txt_Separator->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 16);
    separatorLabel->setBuddy(txt_Separator);
    chk_QuotationMarks = new QCheckBox(QStringLiteral("Properties Values are in Quotation Marks"), this);
    chk_QuotationMarks->setObjectName(QStringLiteral("chk_QuotationMarks"));
    chk_QuotationMarks->setChecked(true);
    // Set by hand, because the box was ticked before its signal was connected and
    // chk_QuotationMarks_Click() has not run.
    txt_String = QStringLiteral("\"");
    connect(chk_QuotationMarks, &QCheckBox::toggled, this, [this] { chk_QuotationMarks_Click(); });
    cmd_ViewProperties = widgets::pushButton(this, QStringLiteral("View Properties"), "cmd_ViewProperties");
    cmd_ViewProperties->setEnabled(false);
    connect(cmd_ViewProperties, &QPushButton::clicked, this, [this] { cmd_ViewProperties_Click(); });

    auto* previewLabel = new QLabel(QStringLiteral("Identify Properties:"), this);
    lst_Import = new QTreeWidget(this);
    lst_Import->setObjectName(QStringLiteral("lst_Import"));
    lst_Import->setHeaderLabels({QStringLiteral("Text Value"), QStringLiteral("Property")});
    lst_Import->setRootIsDecorated(false);
    lst_Import->setUniformRowHeights(true);
    lst_Import->setAllColumnsShowFocus(true);
    lst_Import->setSelectionMode(QAbstractItemView::SingleSelection);
    lst_Import->header()->setStretchLastSection(true);
    lst_Import->setMinimumHeight(140);
    lst_Import->setEnabled(false);
    previewLabel->setBuddy(lst_Import);
    // The current item also changes when the list is filled or cleared, so lst_Import_Click() has
    // to cope with there being no row.
    connect(lst_Import, &QTreeWidget::currentItemChanged, this, [this] { lst_Import_Click(); });
    // The first click of the pair has already made the row current and preselected a matching
    // property, so a double click on a row with a known name assigns that name at once.
    connect(lst_Import, &QTreeWidget::itemDoubleClicked, this, [this] { cmd_Assign_Click(); });

    cmb_Property = new QComboBox(this);
    cmb_Property->setObjectName(QStringLiteral("cmb_Property"));
    cmb_Property->setEditable(false);
    cmb_Property->setMaxVisibleItems(20);
    cmb_Property->setEnabled(false);
    cmd_Assign = widgets::pushButton(this, QStringLiteral("Assign Property"), "cmd_Assign");
    cmd_Assign->setEnabled(false);
    connect(cmd_Assign, &QPushButton::clicked, this, [this] { cmd_Assign_Click(); });
    for (QWidget* w : {static_cast<QWidget*>(lst_Import), static_cast<QWidget*>(cmb_Property)})
        w->installEventFilter(this);

    prg_Import = widgets::progressBar(this, "prg_Import");
    cmd_OK = widgets::pushButton(this, QStringLiteral("OK"), "cmd_OK");
    cmd_OK->setEnabled(false);
    cmd_Cancel = widgets::pushButton(this, QStringLiteral("Cancel"), "cmd_Cancel");
    connect(cmd_OK, &QPushButton::clicked, this, [this] { cmd_OK_Click(); });
    connect(cmd_Cancel, &QPushButton::clicked, this, [this] { cmd_Cancel_Click(); });

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(txt_ImportFile, 1);
    fileRow->addWidget(tlb_Browse);
    auto* separatorRow = new QHBoxLayout;
    separatorRow->addWidget(separatorLabel, 1);
    separatorRow->addWidget(txt_Separator);
    auto* viewRow = new QHBoxLayout;
    viewRow->addStretch(1);
    viewRow->addWidget(cmd_ViewProperties);
    auto* assignRow = new QHBoxLayout;
    assignRow->addWidget(cmb_Property, 1);
    assignRow->addWidget(cmd_Assign);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(widgets::headerRow(img_Icon, lab_Header));
    layout->addWidget(fileLabel);
    layout->addLayout(fileRow);
    layout->addWidget(formats);
    layout->addLayout(separatorRow);
    layout->addWidget(chk_QuotationMarks, 0, Qt::AlignLeft);
    layout->addLayout(viewRow);
    layout->addWidget(previewLabel);
    layout->addWidget(lst_Import, 1);
    layout->addLayout(assignRow);
    layout->addLayout(widgets::buttonRow(prg_Import, cmd_OK, cmd_Cancel));
    widgets::fixSize(this, layout, 4650, 6720);
    // Has to come last, because it presses a format button and fills the property choice, both
    // made above.
    Form_Load();
}

form_Import::~form_Import() = default;

// Finds the action by its object name, so each button has to carry its key as name. A key that no
// button has gives null.
QAction* form_Import::formatButton(const QString& key) const { return tlb_Formats->findChild<QAction*>(key); }

// Row i holds the property of value i in a line. Rows without a property stay in the result as
// NotAssigned(), which keeps later positions from shifting: with Title, not assigned and Year, the
// third value is still the Year.
QStringList form_Import::assignedProperties() const
{
    QStringList out;
    for (int i = 0; i < lst_Import->topLevelItemCount(); ++i)
        out << lst_Import->topLevelItem(i)->text(1);
    return out;
}

QStringList form_Import::propertyChoices() const
{
    QStringList out;
    for (int i = 0; i < cmb_Property->count(); ++i)
        out << cmb_Property->itemText(i);
    return out;
}

void form_Import::Form_Load()
{
    ErrorTrap::run(kFile, "Form_Load", [&] {
        BusyCursor busy;
        // setChecked() does not emit triggered, so the handler is called directly afterwards to
        // set the medium and fill the property choice.
        formatButton(QStringLiteral("Tapes"))->setChecked(true);
        tlb_Formats_ButtonClick(QStringLiteral("Tapes"));
    });
}

bool form_Import::eventFilter(QObject* watched, QEvent* event)
{
    // Enter assigns while the preview or the property choice has the focus.
    if ((watched == lst_Import || watched == cmb_Property) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Moving from the preview to the property choice sends a focus out and then a focus in, so
        // Assign ends up as the default button again.
        const bool in = event->type() == QEvent::FocusIn;
        cmd_Assign->setDefault(in);
        // Once both controls have lost the focus, Enter goes back to View Properties, provided a
        // file has been chosen.
        if (!in && cmd_ViewProperties->isEnabled())
            cmd_ViewProperties->setDefault(true);
    }
    return QDialog::eventFilter(watched, event);
}

void form_Import::tlb_Browse_ButtonClick()
{
    ErrorTrap::run(kFile, "tlb_Browse_ButtonClick", [&] {
        const sc::FileDialogResult r = sc::BrowseOpen(
            m_, this,
            {QStringLiteral("Text Files"), QStringLiteral("*.txt"), QStringLiteral("All Files"), QStringLiteral("*.*")},
            QStringLiteral("Choose a Text File"), QDir::currentPath(), false);
        // Cancelling keeps the file chosen earlier, together with its preview and assignments.
        if (r.Cancelled || r.Files.isEmpty())
            return;
        // The two parts are joined as they are, so Folder has to end with a separator.
        txt_ImportFile->setText(r.Folder + r.Files.first());
        const bool chosen = !txt_ImportFile->text().isEmpty();
        cmd_ViewProperties->setEnabled(chosen);
        cmd_ViewProperties->setDefault(chosen);
        if (!chosen)
            cmd_OK->setEnabled(false);
    });
}

void form_Import::tlb_Formats_ButtonClick(const QString& key)
{
    ErrorTrap::run(kFile, "tlb_Formats_ButtonClick", [&] {
        const FormatButton* chosen = nullptr;
        for (const FormatButton& f : kFormats)
            if (key == QLatin1String(f.key))
                chosen = &f;
        // An unknown key leaves the buttons, the preview and the medium untouched.
        if (!chosen)
            return;
        // Keeps exactly one button pressed. A click on the pressed button would otherwise switch
        // it off, and setChecked() does not emit triggered, so the handler does not call itself.
        for (QAction* a : tlb_Formats->actions())
            a->setChecked(a->objectName() == key);
        // Assignments belong to one medium's properties.
        lst_Import->clear();
        medium_ = chosen->letter;
        QStringList choices = ex::ImportableProperties(medium_);
        choices << ex::NotAssigned();
        // Orders the names by the rules of the locale without regard to case.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(choices.begin(), choices.end(),
                         [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        cmb_Property->clear();
        cmb_Property->addItems(choices);
        // NotAssigned() was sorted in among the property names, so its position differs by medium
        // and has to be looked up.
        cmb_Property->setCurrentIndex(cmb_Property->findText(ex::NotAssigned()));
    });
}

void form_Import::chk_QuotationMarks_Click()
{
    // Takes effect at the next View Properties or OK. Rows already in the preview are not split
    // again.
    txt_String = chk_QuotationMarks->isChecked() ? QStringLiteral("\"") : QString();
}

void form_Import::cmd_ViewProperties_Click()
{
    ErrorTrap::run(kFile, "cmd_ViewProperties_Click", [&] {
        BusyCursor busy;
        // Cleared before the file is read, so that a failed read cannot leave the rows of an
        // earlier file behind.
        lst_Import->clear();
        const QStringList values = ex::FirstLineValues(txt_ImportFile->text(), txt_Separator->text(), txt_String);
        QList<QTreeWidgetItem*> rows;
        // Each row starts unassigned. The tree takes ownership of the items when they are added
        // below.
        for (const QString& v : values)
            rows << new QTreeWidgetItem(QStringList{v, ex::NotAssigned()});
        lst_Import->addTopLevelItems(rows);
        lst_Import->resizeColumnToContents(0);
        // The controls have to be enabled before setFocus(), because a disabled widget does not
        // take the focus. The focus in turn makes Assign the default button through eventFilter().
        for (QWidget* w : {static_cast<QWidget*>(cmd_OK), static_cast<QWidget*>(lst_Import),
                           static_cast<QWidget*>(cmb_Property), static_cast<QWidget*>(cmd_Assign)})
            w->setEnabled(true);
        lst_Import->setFocus();
        // Making the first row current runs lst_Import_Click(), so its property is preselected
        // without a click. An empty first line may give no rows at all.
        if (!rows.isEmpty())
            lst_Import->setCurrentItem(rows.first());
    });
}

void form_Import::lst_Import_Click()
{
    QTreeWidgetItem* row = lst_Import->currentItem();
    if (!row || lst_Import->topLevelItemCount() == 0)
        return;
    // A first line of property names preselects the matching properties.
    const int i = cmb_Property->findText(row->text(0), Qt::MatchFixedString);
    // The comparison ignores case, so a value "title" selects Title. Without a match findText()
    // gives -1 and the choice stays as the previous row left it, which lets one property be
    // carried on by hand.
    if (i >= 0)
        cmb_Property->setCurrentIndex(i);
}

void form_Import::cmd_Assign_Click()
{
    QTreeWidgetItem* row = lst_Import->currentItem();
    // A row can be current without being selected, so both are asked for before the row is
    // changed.
    if (!row || !row->isSelected())
        return;
    // Choosing NotAssigned() here takes an earlier assignment back.
    row->setText(1, cmb_Property->currentText());
}

void form_Import::cmd_Cancel_Click() { reject(); }

// Works in three stages: check the assignments, settle the file name, then build and open the
// collection. The dialog closes only when the last stage succeeds; otherwise it stays open and the
// result is false.
bool form_Import::cmd_OK_Click()
{
    // Enabled again only by View Properties.
    cmd_OK->setEnabled(false);
    // Also catches a preview emptied by a change of medium, since no rows means no Title.
    if (!assignedProperties().contains(QStringLiteral("Title"))) {
        Dialogs::message(this,
                         QStringLiteral("You have to identify one of the Property Values as the Title Property, "
                                        "otherwise the new Database can't be created."),
                         Dialogs::Icon::Information);
        return false;
    }
    // Filled only after every check below has passed. Cancelling, naming the open collection or
    // declining to replace a file leaves it empty, and the method stops before anything is
    // written.
    QString path;
    ErrorTrap::run(kFile, "cmd_OK_Click", [&] {
        const sc::FileDialogResult r =
            sc::BrowseSave(m_, this, {QStringLiteral("Scenecase Database"), QStringLiteral("*.twdb")},
                           QStringLiteral("Create a New Database"), QDir::currentPath());
        if (r.Cancelled || r.Files.isEmpty())
            return;
        // The extension is added before the checks, so that they look at the name that will really
        // be written and not at the one that was typed.
        const QString name = QDir::cleanPath(sc::WithCollectionExtension(r.Folder + r.Files.first()));
        // The open collection stays open until the new one is whole.
        if (platform::samePath(name, m_.CurrentDatabasePath)) {
            Dialogs::message(this, QStringLiteral("This is the Database that is open. please choose another name."),
                             Dialogs::Icon::Information);
            return;
        }
        // Anything but a clear Yes, such as closing the question, counts as No.
        if (QFileInfo::exists(name) &&
            Dialogs::message(this,
                             QStringLiteral("The File '%1' already exists.\n\nDo you want to replace it?").arg(name),
                             Dialogs::Icon::Question, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
            return;
        path = name;
    });
    if (path.isEmpty())
        return false;
    // Keeps its false value when importInto() throws, because the assignment is then not reached.
    bool opened = false;
    ErrorTrap::run(kFile, "cmd_OK_Click", [&] { opened = importInto(path); });
    // Outside the trapped block, so that the bar goes away after a failed import as well as after
    // a good one.
    prg_Import->hide();
    if (opened)
        accept();
    return opened;
}

// Gathers the state of the dialog into one request, has the collection built at the given path,
// then makes it the current one and refreshes the main window. An error in the import is thrown
// before the current path is changed.
bool form_Import::importInto(const QString& path)
{
    BusyCursor busy;
    ex::TextImportRequest request;
    request.textFile = txt_ImportFile->text();
    request.medium = medium_;
    request.separator = txt_Separator->text();
    request.quote = txt_String;
    request.properties = assignedProperties();
    request.pictureFolder = pictureFolder(m_);
    // A range of 0 to 0 makes Qt show a busy bar until the import reports its total through
    // progress.start.
    prg_Import->setRange(0, 0);
    prg_Import->setValue(0);
    prg_Import->show();
    ex::TextImportProgress progress;
    // The bar counts in int while the import counts in 64 bits, so a total of 3,000,000,000 is cut
    // to 2147483647.
    progress.start = [this](qint64 n) { prg_Import->setRange(0, int(std::min<qint64>(n, INT_MAX))); };
    // Cut to the maximum as well, because QProgressBar ignores a value outside its range and would
    // stop moving.
    progress.step = [this](qint64 n) { prg_Import->setValue(int(std::min<qint64>(n, prg_Import->maximum()))); };
    ex::ImportTextFile(request, platform::findFileNoCase(m_.AppDir, QStringLiteral("data06.kll")),
                       sc::schema::collectionConnect(m_.Settings), path, progress);

    m_.CurrentDatabasePath = path;
    // The title lists are refreshed only when the collection has really been opened.
    if (sc::OpenDatabase(m_, QString()) != sc::OpenResult::Opened)
        return false;
    // Earlier search results belong to the previous collection.
    main_.lst_Search->clear();
    sc::RefreshTitleLists(m_, main_);
    // The Send-To entry of the collection now open is the one to disable.
    sc::RefreshSendTosMenu(m_, main_);
    // Setting the index a tab widget already has emits no change, so when the page of all titles
    // is showing its handler is called directly. Either way the page is filled from the new
    // collection.
    if (main_.currentPage() != form_Main::PageAll)
        main_.tab_Main->setCurrentIndex(form_Main::PageAll);
    else
        main_.tab_Main_Click();
    main_.hideProgress();
    return true;
}
