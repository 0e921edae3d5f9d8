/*
 * Lets the user pick a column, a find text and a replacement, then changes that column in the
 * title tables behind the main window's current page. Ticking or clearing the "Displayed only" box
 * rebuilds the column list, and loading the dialog sets off the first build the same way. The
 * Replace button gathers the inputs into a request, turns away or questions empty ones, and runs
 * the change for each medium inside one transaction. After that the main window's lists are read
 * again. Only the Close path ends the dialog, so several replacements can follow one another.
 */
#include "reports/Replace.h"

#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/dao.h"
#include "reports/ReplaceValues.h"
#include "store/Module.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;

namespace {

constexpr const char* kFile = "form_Replace";

// The index goes into the object name, so label 2 is found as "lab_Text(2)". The parent owns the
// label.
QLabel* makeLabel(const QString& text, int index, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("lab_Text(%1)").arg(index));
    return l;
}

// The name must be plain Latin-1 text, as it is widened character by character into the object
// name.
QCheckBox* makeCheck(const QString& text, const char* name, QWidget* parent)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

} // namespace

// Without a parent the main window becomes the owner, so the modal dialog stays tied to it.
form_Replace::form_Replace(sc::Module& m, form_Main& main, QWidget* parent)
    : QDialog(parent ? parent : &main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_(m), main_(main)
{
    setObjectName(QStringLiteral("form_Replace"));
    setWindowTitle(QStringLiteral("Replace"));
    setModal(true);

    lab_Text[2] = makeLabel(QStringLiteral("Replace a Column's Property Value with another."), 2, this);
    lab_Text[0] = makeLabel(QStringLiteral("Column to Search in:"), 0, this);
    cmb_Columns = new QComboBox(this);
    cmb_Columns->setObjectName(QStringLiteral("cmb_Columns"));
    cmb_Columns->setEditable(false);
    chk_Displayed = makeCheck(QStringLiteral("Displayed only"), "chk_Displayed", this);
    lab_Text[1] = makeLabel(QStringLiteral("Find What?"), 1, this);
    txt_Find = new QLineEdit(this);
    txt_Find->setObjectName(QStringLiteral("txt_Find"));
    lab_Text[3] = makeLabel(QStringLiteral("Replace with..."), 3, this);
    txt_Replace = new QLineEdit(this);
    txt_Replace->setObjectName(QStringLiteral("txt_Replace"));
    chk_WholeWord = makeCheck(QStringLiteral("Find Whole Word Only"), "chk_WholeWord", this);
    chk_MatchCase = makeCheck(QStringLiteral("Match Case"), "chk_MatchCase", this);
    cmd_OK = new QPushButton(QStringLiteral("Replace"), this);
    cmd_OK->setObjectName(QStringLiteral("cmd_OK"));
    // Enter runs the replacement.
    cmd_OK->setDefault(true);
    cmd_Cancel = new QPushButton(QStringLiteral("Close"), this);
    cmd_Cancel->setObjectName(QStringLiteral("cmd_Cancel"));
    // Without this, Close would take over the Enter key whenever it has the focus.
    cmd_Cancel->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(lab_Text[0], 0, 0);
    grid->addWidget(cmb_Columns, 0, 1);
    grid->addWidget(chk_Displayed, 0, 2);
    grid->addWidget(lab_Text[1], 1, 0);
    grid->addWidget(txt_Find, 1, 1, 1, 2);
    grid->addWidget(lab_Text[3], 2, 0);
    grid->addWidget(txt_Replace, 2, 1, 1, 2);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chk_WholeWord);
    checks->addWidget(chk_MatchCase);
    checks->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmd_OK);
    buttons->addWidget(cmd_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lab_Text[2]);
    layout->addLayout(grid);
    layout->addLayout(checks);
    layout->addLayout(buttons);
    // The dialog keeps the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    cmb_Columns->setMinimumWidth(180);

    // These connections have to stand before Form_Load, which relies on the toggled signal to fill
    // the column list.
    connect(chk_Displayed, &QCheckBox::toggled, this, [this] { chk_Displayed_Click(); });
    connect(cmd_OK, &QPushButton::clicked, this, [this] { cmd_OK_Click(); });
    connect(cmd_Cancel, &QPushButton::clicked, this, &form_Replace::cmd_Cancel_Click);

    Form_Load();
}

// Reads the entries back from the combo box, so the result follows the sorted order on screen and
// is empty when the page offers no columns.
QStringList form_Replace::columns() const
{
    QStringList out;
    for (int i = 0; i < cmb_Columns->count(); ++i)
        out << cmb_Columns->itemText(i);
    return out;
}

void form_Replace::Form_Load()
{
    ErrorTrap::run(kFile, "Form_Load", [&] {
        BusyCursor busy;
        // The box starts unchecked, so this is a real change and emits toggled. Had it been
        // created checked, no signal would come and the list would stay empty.
        chk_Displayed->setChecked(true);   // fills the column list
        // Typing goes into the find box, not into the column list.
        txt_Find->setFocus();
    });
}

// Rebuilds the column list for the page the main window shows now. The choice made before is lost,
// as the first entry is selected again.
void form_Replace::chk_Displayed_Click()
{
    ErrorTrap::run(kFile, "chk_Displayed_Click", [&] {
        BusyCursor busy;
        cmb_Columns->clear();
        const int page = main_.currentPage();
        QStringList names;
        if (chk_Displayed->isChecked()) {
            // A page without media of its own gets no list here, which leaves the combo box empty
            // and makes the Replace button do nothing.
            if (ListView* list = sc::replace::PageMedia(page).isEmpty() ? nullptr : main_.pageList(page))
                for (int c = 0; c < list->headerCount(); ++c)
                    names << list->columnText(c);
        } else {
            // This list holds no "Title" entry, so the title column can be picked only through the
            // displayed columns.
            names = sc::replace::FixedColumns(page);
        }
        // A sorted drop-down, as a person reads it.
        QCollator collator;
        // The order follows the locale and ignores letter case, and names that compare equal keep
        // the order they came in.
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(names.begin(), names.end(),
                         [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        cmb_Columns->addItems(names);
        if (cmb_Columns->count() > 0)
            cmb_Columns->setCurrentIndex(0);
    });
}

void form_Replace::cmd_Cancel_Click() { reject(); }

// Works in three steps: check the inputs, change the tables, refill the lists. Each refused input
// returns false before any table is touched.
bool form_Replace::cmd_OK_Click()
{
    sc::replace::Request req;
    req.column = cmb_Columns->currentText();
    req.find = txt_Find->text();
    req.replacement = txt_Replace->text();
    req.wholeWord = chk_WholeWord->isChecked();
    req.matchCase = chk_MatchCase->isChecked();
    // The combo box is empty on pages without columns, so there is nothing to replace in.
    if (req.column.isEmpty())
        return false;
    // Both texts empty means erasing the whole column. Titles may not be erased like this, and for
    // another column the user has to confirm. A find text with an empty replacement passes through
    // without a question and cuts the found text out.
    if (req.find.isEmpty() && req.replacement.isEmpty()) {
        if (req.column == QLatin1String("Title")) {
            Dialogs::message(this, sc::replace::TitleEraseText(), Dialogs::Icon::Warning);
            txt_Find->setFocus();
            return false;
        }
        if (Dialogs::message(this, sc::replace::DeleteAllQuestionText(), Dialogs::Icon::Question,
                             Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
            return false;
    } else if (req.find.isEmpty()) {
        Dialogs::message(this, sc::replace::NoFindText(), Dialogs::Icon::Warning);
        txt_Find->setFocus();
        return false;
    }

    // Set only after the questions, so the message boxes appear with the normal cursor.
    BusyCursor busy;
    const int page = main_.currentPage();
    const QString media = sc::replace::PageMedia(page);
    // All media in one transaction: a failure leaves every title as it was.
    const bool done = ErrorTrap::run(kFile, "cmd_OK_Click", [&] {
        if (!m_.CollectionDatabase || media.isEmpty())
            return;
        dao::Transaction tx(*m_.CollectionDatabase);
        // The letters come from PageMedia, so the last branch stands for "L". A medium whose list
        // is empty is passed over.
        for (QChar letter : media) {
            ListView* list = letter == QLatin1Char('T')   ? main_.lst_Tape
                             : letter == QLatin1Char('D') ? main_.lst_DVD
                                                          : main_.lst_LD;
            dao::Recordset* rs = sc::titleRecordset(m_, letter);
            if (rs && list->count() > 0)
                sc::replace::ReplaceInTable(*rs, req);
        }
        // Reached only when every table went through. An error in the loop leaves the block before
        // the commit.
        tx.commit();
    });
    if (!done)
        return false;
    refill(page);
    return true;
}

// Rereads the lists after a change. It has an error trap of its own, apart from the one around the
// transaction, because the new values are already committed by then.
void form_Replace::refill(int page)
{
    ErrorTrap::run(kFile, "refill", [&] {
        long long total = 0;
        for (QChar letter : {QLatin1Char('T'), QLatin1Char('L'), QLatin1Char('D')})
            if (dao::Recordset* rs = sc::titleRecordset(m_, letter))
                total += rs->recordCount();
        // The progress range is twice the number of titles: 100 tapes, 20 LaserDiscs and 30 DVDs
        // give 300. The sum is kept in 64 bits and capped, since showProgress takes an int. With
        // no titles the progress is not started.
        total *= 2;
        if (total != 0)
            main_.showProgress(0, int(std::min<long long>(total, INT_MAX)), 1);
        // Repainting is held back while the rows are replaced and switched on again at the end.
        ListView* shown = main_.pageList(page);
        if (shown)
            shown->setUpdatesEnabled(false);
        // All Formats, the medium lists and the rented titles (whose titles
        // may have changed too) in one read of each table.
        sc::RefreshTitleLists(m_, main_);
        // Its rows may no longer match.
        if (page == form_Main::PageSearch)
            main_.lst_Search->clear();
        // Comes after the search list is cleared, so that the counter is set from the final state
        // of the lists.
        sc::SetCounterByPage(m_, main_);
        if (shown)
            shown->setUpdatesEnabled(true);
    });
}
