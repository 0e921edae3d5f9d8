/*
 * Adds up the number, prices and paid prices of titles, either those selected in the main window's
 * list or whole media, and shows the totals in a dialog. Each button click first settles which
 * buttons stay pressed, then recomputes all totals from the recordsets and refills the boxes.
 * Selected titles are looked up one by one by key, while a medium is walked from its first row to
 * its last. Both ways move the current record of the recordsets they read, and the first also sets
 * CurrentMedium and CurrentID in the module as it goes.
 */
#include "editors/form_Value.h"

#include "editorparts/Money.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/ErrorTrap.h"
#include "core/dao.h"
#include "store/Module.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using platform::BusyCursor;
using platform::ErrorTrap;

namespace {

// Red marks money spent, blue the money saved and its percentage; a caption and its box share the
// colour.
const QColor kDarkRed(192, 0, 0);
const QColor kDarkBlue(0, 0, 128);

// The default colour is an invalid QColor, which leaves the label's normal palette alone.
QLabel* boldCaption(const QString& text, QWidget* parent, const QColor& color = QColor())
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    if (color.isValid()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
    }
    return l;
}

// Makes a box that only shows a result: read-only, frameless and, with NoFocus, passed over by Tab
// and by mouse clicks.
QLineEdit* display(const char* name, QWidget* parent, const QColor& color = QColor())
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFrame(false);
    e->setFocusPolicy(Qt::NoFocus);
    if (color.isValid()) {
        QPalette p = e->palette();
        p.setColor(QPalette::Text, color);
        e->setPalette(p);
    }
    return e;
}

} // namespace

form_Value::form_Value(sc::Module& m, QWidget* parent) : QDialog(parent), m_(m)
{
    setObjectName(QStringLiteral("form_Value"));
    setWindowTitle(QStringLiteral("Calculate Value"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // While the dialog is open the user cannot change the list or its selection behind the totals.
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    img_Icon = new QLabel(this);
    img_Icon->setObjectName(QStringLiteral("img_Icon"));
    img_Icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(32, 32));
    Label1 = new QLabel(QStringLiteral("Calculate the Value of several Titles or your entire Collection."), this);
    Label1->setObjectName(QStringLiteral("Label1(0)"));
    heading->addWidget(img_Icon);
    heading->addWidget(Label1, 1);
    outer->addLayout(heading);

    auto* choice = new QHBoxLayout;
    lab_Text = new QLabel(QStringLiteral("Calculate Value of..."), this);
    lab_Text->setObjectName(QStringLiteral("lab_Text(0)"));
    tlb_Value = new QToolBar(this);
    tlb_Value->setObjectName(QStringLiteral("tlb_Value"));
    tlb_Value->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The key identifies a button in code and the text is only what is shown: "LDs" appears as
    // "LaserDiscs".
    const struct {
        const char* key;
        const char* text;
        const char* tip;
    } buttons[] = {{"Selected", "Selected", "... all Selected Titles"},
                   {"Tapes", "Tapes", "... all your Tapes"},
                   {"DVDs", "DVDs", "... all your DVDs"},
                   {"LDs", "LaserDiscs", "... all your LaserDiscs"}};
    for (const auto& b : buttons) {
        QAction* a = tlb_Value->addAction(QLatin1String(b.text));
        const QString key = QLatin1String(b.key);
        a->setObjectName(key);
        a->setData(key);
        a->setToolTip(QLatin1String(b.tip));
        // The actions are not put in an exclusive group, because several media may be pressed
        // together; tlb_Value_ButtonClick keeps the rules instead.
        a->setCheckable(true);
        // A click has toggled the button by the time the handler runs.
        connect(a, &QAction::triggered, this, [this, key] { tlb_Value_ButtonClick(key); });
    }
    choice->addWidget(lab_Text);
    choice->addWidget(tlb_Value);
    choice->addStretch(1);
    outer->addLayout(choice);

    auto* grid = new QGridLayout;
    txt_Number = display("txt_Number", this);
    txt_ActualValue = display("txt_ActualValue", this);
    txt_MoneySpent = display("txt_MoneySpent", this, kDarkRed);
    txt_MoneySaved = display("txt_MoneySaved", this, kDarkBlue);
    txt_Percent = display("txt_Percent", this, kDarkBlue);
    grid->addWidget(boldCaption(QStringLiteral("Number of Titles:"), this), 0, 0);
    grid->addWidget(txt_Number, 0, 1);
    grid->addWidget(boldCaption(QStringLiteral("Actual Value:"), this), 1, 0);
    grid->addWidget(txt_ActualValue, 1, 1);
    grid->addWidget(boldCaption(QStringLiteral("Money Spent:"), this, kDarkRed), 2, 0);
    grid->addWidget(txt_MoneySpent, 2, 1);
    grid->addWidget(boldCaption(QStringLiteral("Money Saved:"), this, kDarkBlue), 3, 0);
    grid->addWidget(txt_MoneySaved, 3, 1);
    grid->addWidget(txt_Percent, 3, 2);
    outer->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    cmd_Close = new QPushButton(QStringLiteral("Close"), this);
    cmd_Close->setObjectName(QStringLiteral("cmd_Close"));
    // Keeps Enter from pressing Close, which a dialog otherwise does with an auto-default button.
    cmd_Close->setAutoDefault(false);
    // Esc closes the dialog through reject(), as the Close button does.
    connect(cmd_Close, &QPushButton::clicked, this, [this] { cmd_Close_Click(); });
    bottom->addWidget(cmd_Close);
    outer->addLayout(bottom);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Has to stay last: it presses a button and fills boxes that are created above.
    Form_Load();
}

// Finds a button by its key, nullptr for an unknown one. The callers use the result untested, so
// the keys they pass must match the table in the constructor.
QAction* form_Value::button(const QString& key) const
{
    for (QAction* a : tlb_Value->actions())
        if (a->data().toString() == key)
            return a;
    return nullptr;
}

// Runs the click handler without a real click. Selected is still up at that point, so the handler
// presses it and computes the first totals.
void form_Value::Form_Load() { tlb_Value_ButtonClick(QStringLiteral("Selected")); }

void form_Value::cmd_Close_Click() { reject(); }

void form_Value::tlb_Value_ButtonClick(const QString& key)
{
    ErrorTrap::run("form_Value", "tlb_Value_ButtonClick", [&] {
        BusyCursor busy;
        QAction* selected = button(QStringLiteral("Selected"));
        const QStringList media = {QStringLiteral("Tapes"), QStringLiteral("DVDs"), QStringLiteral("LDs")};
        if (key == QLatin1String("Selected")) {
            // The click has already toggled the button. Pressed now means the user chose Selected,
            // so the media are released; up means it was clicked while pressed, and it is pressed
            // again.
            if (selected->isChecked()) {
                for (const QString& k : media)
                    button(k)->setChecked(false);
            } else {
                selected->setChecked(true);
            }
        } else if (media.contains(key)) {
            // A medium excludes Selected but not the other media, so Tapes and DVDs can be added
            // together.
            selected->setChecked(false);
        }
        bool anyMedium = false;
        for (const QString& k : media)
            anyMedium = anyMedium || button(k)->isChecked();
        // Releasing the last medium falls back to Selected, so at least one button is pressed when
        // the totals are computed. setChecked does not emit triggered, so the handler does not
        // call itself.
        if (!anyMedium)
            selected->setChecked(true);
        computeTotals();
    });
}

// Reads one field of one title; an empty text stands for an unknown medium, a closed recordset, a
// missing field or an ID that is not found. The size test comes first because medium[0] needs a
// character to read.
QString form_Value::titleField(const QString& medium, long long id, const QString& field) const
{
    dao::Recordset* rs = medium.size() == 1 ? sc::titleRecordset(m_, medium[0]) : nullptr;
    if (!rs || !rs->isOpen() || rs->fieldIndex(field) < 0 || !rs->findKey(id))
        return QString();
    return rs->field(field);
}

QString form_Value::GetPriceTitle(const QString& medium, long long id) const
{
    return titleField(medium, id, QStringLiteral("Price"));
}

QString form_Value::GetPricePaidTitle(const QString& medium, long long id) const
{
    return titleField(medium, id, QStringLiteral("Price Paid"));
}

void form_Value::computeTotals()
{
    sc::ValueTotals totals;
    if (button(QStringLiteral("Selected"))->isChecked()) {
        if (auto* f = qobject_cast<form_Main*>(m_.MainWindow)) {
            // Has to run before SelectedKeys is read below.
            sc::SelectedTitles(m_, *f);
            const int page = f->currentPage();
            // Only the pages from PageAll to PageSearch are asked for a list; on another page
            // there are no rows and the totals stay at zero.
            ListView* list = page >= form_Main::PageAll && page <= form_Main::PageSearch ? f->pageList(page) : nullptr;
            const qsizetype rows = list ? list->count() : 0;
            // Slots count from 1, like the list rows, so slot 0 is not read. Both limits are
            // needed: with 5 rows and 4 slots the loop stops after slot 3.
            for (qsizetype i = 1; i <= rows && i < qsizetype(m_.SelectedKeys.size()); ++i) {
                const QString& key = m_.SelectedKeys[size_t(i)];
                // An empty key or "0" stands for no title and is not counted.
                if (key.isEmpty() || key == QLatin1String("0"))
                    continue;
                // The first character is the medium and the rest the ID: "D42" gives "D" and 42.
                m_.CurrentMedium = key.left(1);
                m_.CurrentID = key.mid(1).toLongLong();
                totals.add(GetPriceTitle(m_.CurrentMedium, m_.CurrentID),
                           GetPricePaidTitle(m_.CurrentMedium, m_.CurrentID));
                // The title counts even when its prices came back empty.
                totals.addCount(1);
            }
        }
    }
    const std::pair<const char*, QChar> media[] = {{"DVDs", QLatin1Char('D')}, {"Tapes", QLatin1Char('T')},
                                                   {"LDs", QLatin1Char('L')}};
    // The click handler does not leave Selected and a medium pressed together, so no title is
    // added by both parts.
    for (const auto& [key, letter] : media) {
        if (!button(QLatin1String(key))->isChecked())
            continue;
        dao::Recordset* rs = sc::titleRecordset(m_, letter);
        if (!rs || !rs->isOpen())
            continue;
        const long long n = rs->recordCount();
        totals.addCount(n);
        // An empty table has no first row to move to, so the walk is skipped.
        if (n == 0)
            continue;
        // Tested once before the walk; a table without this field adds an empty paid price for
        // each title.
        const bool hasPaid = rs->fieldIndex(QStringLiteral("Price Paid")) >= 0;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            totals.add(rs->field(QStringLiteral("Price")), hasPaid ? rs->field(QStringLiteral("Price Paid")) : QString());
    }
    // The boxes are filled even when nothing was added, so no figures from an earlier choice
    // remain.
    txt_Percent->setText(totals.percentText());
    txt_ActualValue->setText(totals.valueText());
    txt_MoneySpent->setText(totals.spentText());
    txt_Number->setText(totals.numberText());
    txt_MoneySaved->setText(totals.savedText());
}
