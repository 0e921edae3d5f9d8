// The Databases page: the Send-To list of collections under their captions.

#include "mainwin/ListView.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "settings/SettingsUi.h"
#include "settings/form_Settings.h"
#include "store/Common.h"
#include "store/Module.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using platform::Dialogs;
using namespace settingsui;

namespace {

// Two paths name one collection: the same file when it exists, else the
// same cleaned text (case counts on this system).
bool sameDatabase(const QString& a, const QString& b)
{
    // Settles blanks before the path helpers see them: two empty paths match, while an empty and a
    // filled one do not.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    // The cleaned texts decide when the file test says no, so "/a/../b/x.twdb" and "/b/x.twdb"
    // still match if neither file exists.
    return platform::samePath(a, b) || QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

// Builds the controls with the page frame as parent, lays them out and connects the signals last.
// Both text boxes start empty without a change signal, so the states set here have to agree with
// what the change handlers would choose.
void form_Settings::buildDatabasesPage()
{
    QFrame* p = pan_General_Databases;
    lst_Databases = new ListView(p);
    lst_Databases->setObjectName(QStringLiteral("lst_Databases"));
    lst_Databases->setMultiSelect(false);
    lst_Databases->header()->setStretchLastSection(true);
    lst_Databases->addColumn(QStringLiteral("Caption"), 1600);
    lst_Databases->addColumn(QStringLiteral("Database"), 3300);
    lst_Databases->setImageList(
        {style()->standardIcon(QStyle::SP_FileIcon), style()->standardIcon(QStyle::SP_DriveHDIcon)});
    lst_Databases->setMinimumSize(px(5055), px(1800));

    txt_DatabasesCaption = new QLineEdit(p);
    txt_DatabasesCaption->setObjectName(QStringLiteral("txt_DatabasesCaption"));
    txt_DatabasesDatabase = new QLineEdit(p);
    txt_DatabasesDatabase->setObjectName(QStringLiteral("txt_DatabasesDatabase"));
    // Typing is shut out, so a path gets here through code: from Browse, which tests its length,
    // or from a double-clicked row. setText still works on a read-only box and still fires
    // textChanged.
    txt_DatabasesDatabase->setReadOnly(true);
    tlb_Databases = toolbar("tlb_Databases", p);
    QAction* browse = toolButton(tlb_Databases, QStringLiteral("Browse"), style()->standardIcon(QStyle::SP_DirOpenIcon),
                                 QStringLiteral("Browse for Database"));
    cmd_DatabasesAdd = settingsui::button(QStringLiteral("Add"), "cmd_DatabasesAdd", p);
    cmd_DatabasesAdd->setEnabled(false);
    cmd_DatabasesRemove = settingsui::button(QStringLiteral("Remove"), "cmd_DatabasesRemove", p);

    auto* boxes = new QGridLayout;
    boxes->addWidget(label(QStringLiteral("Caption"), nullptr, p), 0, 0);
    boxes->addWidget(txt_DatabasesCaption, 0, 1, 1, 2);
    boxes->addWidget(cmd_DatabasesAdd, 0, 3);
    boxes->addWidget(label(QStringLiteral("Database"), nullptr, p), 1, 0);
    boxes->addWidget(txt_DatabasesDatabase, 1, 1);
    boxes->addWidget(tlb_Databases, 1, 2);
    boxes->addWidget(cmd_DatabasesRemove, 1, 3);
    boxes->setColumnStretch(1, 1);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(lst_Databases, 1);
    v->addLayout(boxes);

    connect(txt_DatabasesCaption, &QLineEdit::textChanged, this, [this] { txt_DatabasesCaption_Change(); });
    connect(txt_DatabasesDatabase, &QLineEdit::textChanged, this, [this] { txt_DatabasesDatabase_Change(); });
    connect(lst_Databases, &ListView::dblClick, this, [this](qsizetype) { lst_Databases_DblClick(); });
    connect(browse, &QAction::triggered, this, [this] { tlb_Databases_ButtonClick(); });
    connect(cmd_DatabasesAdd, &QPushButton::clicked, this, [this] { cmd_DatabasesAdd_Click(); });
    connect(cmd_DatabasesRemove, &QPushButton::clicked, this, [this] { cmd_DatabasesRemove_Click(); });
}

// Widens the caption column to its widest cell but does not narrow it. The floor px(1600) is 107
// pixels: a widest hint of 140 gives 144 and the column grows to that, whereas a column already
// dragged to 200 stays as it is.
void form_Settings::fitDatabaseCaptions()
{
    // The picture, the bold Home and the cell's margins come with the hint.
    int widest = 0;
    for (qsizetype r = 0; r < lst_Databases->count(); ++r)
        widest = std::max(widest, lst_Databases->sizeHintForIndex(lst_Databases->model()->index(int(r), 0)).width());
    const int wanted = std::max(px(1600), widest + 4);
    if (lst_Databases->header()->sectionSize(0) < wanted)
        lst_Databases->header()->resizeSection(0, wanted);
}

// A caption of blanks alone would make an unused entry.
void form_Settings::txt_DatabasesCaption_Change()
{
    cmd_DatabasesAdd->setEnabled(!txt_DatabasesCaption->text().trimmed().isEmpty()
                                 && !txt_DatabasesDatabase->text().isEmpty());
}

// The path box shares the caption's rule, so a path set by Browse or by a double click can enable
// Add as well.
void form_Settings::txt_DatabasesDatabase_Change() { txt_DatabasesCaption_Change(); }

// Copies the selected row into the boxes and leaves the row alone. Add then finds that row again
// by its caption or its path: changing one of the two edits the row, changing both makes a new
// entry.
void form_Settings::lst_Databases_DblClick()
{
    const QList<qsizetype> rows = lst_Databases->selectedRows();
    if (rows.isEmpty())
        return;
    txt_DatabasesCaption->setText(lst_Databases->text(rows.first(), 0));
    txt_DatabasesDatabase->setText(lst_Databases->text(rows.first(), 1));
}

void form_Settings::tlb_Databases_ButtonClick()
{
    const QString box = txt_DatabasesDatabase->text();
    // Browsing starts beside the database already in the box, or in the current directory when
    // there is none.
    const QString start = box.isEmpty() ? QDir::currentPath() : sc::GetPath(box);
    const sc::FileDialogResult chosen = sc::BrowseOpen(m_, this, {QStringLiteral("Scenecase Database"),
                                                                  QStringLiteral("*.twdb")},
                                                       QStringLiteral("Choose a Database"), start, false);
    // The second test protects first() below, which must not be called on an empty list.
    if (chosen.Cancelled || chosen.Files.isEmpty())
        return;
    // The name is appended directly to Folder, so this relies on Folder ending in a separator.
    const QString path = chosen.Folder + chosen.Files.first();
    // A cut path would name another file.
    if (!sc::SendToList::fitsDatabase(path)) {
        Dialogs::message(this,
                         QStringLiteral("The path of this Database is too long for the Send To list, or holds "
                                        "characters the list cannot keep:\n\n%1\n\nPlease choose a Database whose "
                                        "path has at most %2 characters.")
                             .arg(path)
                             .arg(sc::SendToList::DatabaseWidth),
                         Dialogs::Icon::Warning);
        // Leaves before either box is touched, so an earlier choice survives a refused one.
        return;
    }
    // Proposes a caption when the box is empty and keeps one already typed. The last dot cuts the
    // name: "Films.old.twdb" gives "Films.old", and a name without a dot is taken whole.
    if (txt_DatabasesCaption->text().isEmpty()) {
        const QString name = chosen.Files.first();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        txt_DatabasesCaption->setText(dot < 0 ? name : name.left(dot));
    }
    txt_DatabasesDatabase->setText(path);
}

// Updates the first row that matches by caption or by database, and appends a row when none does.
// With Home on /a and Kids on /b, adding "kids" with /c points Kids to /c, adding "Family" with /b
// renames Kids, and adding "Family" with /a is refused because that row is Home.
void form_Settings::cmd_DatabasesAdd_Click()
{
    if (lst_Databases->count() >= kMaxDatabases) {
        // The text spells the limit out as a number, so a change of kMaxDatabases has to be
        // carried into it.
        Dialogs::message(this, QStringLiteral("You can only add up to 20 Databases."), Dialogs::Icon::Information);
        return;
    }
    const QString caption = txt_DatabasesCaption->text().trimmed();
    const QString path = txt_DatabasesDatabase->text();
    bool matched = false;
    for (qsizetype r = 0; r < lst_Databases->count() && !matched; ++r) {
        // The match ignores case and changes the path alone, so the row keeps the spelling of its
        // old caption.
        if (lst_Databases->text(r, 0).compare(caption, Qt::CaseInsensitive) == 0) {
            lst_Databases->setText(r, 1, path);
            matched = true;
        } else if (sameDatabase(lst_Databases->text(r, 1), path)) {
            if (lst_Databases->text(r, 0) == QLatin1String("Home")) {
                Dialogs::message(this,
                                 QStringLiteral("The Home Database is required.\n\nYou can not change its Caption "
                                                "or assign one Database to two different Captions."),
                                 Dialogs::Icon::Warning);
                // A refusal leaves the rows and both boxes as they were and selects the caption,
                // ready to be typed over.
                txt_DatabasesCaption->setFocus();
                txt_DatabasesCaption->selectAll();
                return;
            }
            lst_Databases->setText(r, 0, caption);
            lst_Databases->setRowBold(r, false);
            matched = true;
        }
    }
    if (!matched) {
        ListRow row;
        row.texts = {caption, path};
        row.icon = 2;
        lst_Databases->addRow(row);
    }
    // Has to follow the change of the rows, because it copies what the list shows now.
    UpdateSendTos();
    fitDatabaseCaptions();
    lst_Databases->setCurrentRow(0);
    cmd_DatabasesRemove->setEnabled(true);
    // Clearing the boxes fires their change handlers, which disable Add again.
    txt_DatabasesCaption->clear();
    txt_DatabasesDatabase->clear();
    txt_DatabasesCaption->setFocus();
}

// Does nothing without a selection or on the row captioned exactly "Home".
void form_Settings::cmd_DatabasesRemove_Click()
{
    const QList<qsizetype> rows = lst_Databases->selectedRows();
    if (rows.isEmpty() || lst_Databases->text(rows.first(), 0) == QLatin1String("Home"))
        return;
    platform::BusyCursor busy;
    const qsizetype row = rows.first();
    // Worked out before the row goes, while the count still includes it. Of rows 0 to 2, removing
    // 2 selects 1, and removing 1 selects the new row 1, which was row 2.
    const qsizetype next = row == lst_Databases->count() - 1 ? row - 1 : row;
    lst_Databases->removeRow(row);
    lst_Databases->setFocus();
    if (lst_Databases->count() > 0)
        lst_Databases->setCurrentRow(std::max<qsizetype>(0, next));
    else
        cmd_DatabasesRemove->setEnabled(false);
    UpdateSendTos();
}

// Rebuilds the Send-To entries from the visible rows, so it must run after a change to them.
// Entries count from 1 and rows from 0: row 0 becomes entry 1.
void form_Settings::UpdateSendTos()
{
    platform::BusyCursor busy;
    // Clearing first matters when the list has shrunk: going from five rows to four would
    // otherwise leave the old fifth entry behind.
    for (int i = 1; i <= sc::SendToList::Count; ++i)
        sendTos_.clear(i);
    // Rows beyond the number of entries are not copied.
    const qsizetype n = std::min<qsizetype>(lst_Databases->count(), sc::SendToList::Count);
    for (qsizetype r = 0; r < n; ++r) {
        const int entry = int(r) + 1;
        sendTos_.setCaption(entry, lst_Databases->text(r, 0));
        sendTos_.setDatabase(entry, lst_Databases->text(r, 1));
    }
}
