/*
 * Builds a modal dialog with a customer list and a date field, and on OK calls RentTitle for the
 * title keys held in the shared module. Construction fills the list from the customers recordset,
 * and two signals of the list keep OK enabled just while a row is selected. OK works through
 * SelectedKeys inside one LendingWrite, so the rentals are committed together while the main
 * window's progress bar follows the loop. The changes are displayed after the commit, then the
 * dialog closes and the titles are selected again. A platform::Error leaves the dialog open with
 * its input.
 */
#include "mainwin/form_Rent.h"

#include "mainwin/Images.h"
#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/SettingsStore.h"
#include "store/DateFormat.h"
#include "store/Module.h"

#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;

namespace {
constexpr const char* kFile = "form_Rent";
}

form_Rent::form_Rent(sc::Module& m, form_Main& f) : QDialog(&f), m_(m), f_(f)
{
    setObjectName(QStringLiteral("form_Rent"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    lab_Text[0] = new QLabel(QStringLiteral("Rent all selected Titles to one of your Customers."), this);
    lab_Text[0]->setObjectName(QStringLiteral("lab_Text(0)"));
    outer->addWidget(lab_Text[0]);

    lst_Rent = new ListView(this);
    lst_Rent->setObjectName(QStringLiteral("lst_Rent"));
    lst_Rent->addColumn(QStringLiteral("Name"), 3300);
    lst_Rent->addColumn(QStringLiteral("ID"), 1500);
    lst_Rent->setMultiSelect(false);
    lst_Rent->setMinimumSize(330, 180);
    // The image list holds this one icon, which is why the rows in Form_Load carry icon 1 and not
    // IconCustomer.
    imglst_Icons = {mainwin::images::listIcons().value(sc::IconCustomer - 1)};
    lst_Rent->setImageList(imglst_Icons);
    outer->addWidget(lst_Rent);

    auto* date = new QHBoxLayout;
    lab_Date = new QLabel(QStringLiteral("Rent Date"), this);
    lab_Date->setObjectName(QStringLiteral("lab_Date"));
    lab_Date->setToolTip(QStringLiteral("Click to insert current Date"));
    // A caption that fills its box: dark blue, with a pointer of its own.
    QPalette p = lab_Date->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lab_Date->setPalette(p);
    lab_Date->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the dialog watches the label's events and eventFilter
    // turns a left-button release into lab_Date_Click.
    lab_Date->installEventFilter(this);
    txt_Date = new QLineEdit(this);
    txt_Date->setObjectName(QStringLiteral("txt_Date"));
    date->addWidget(lab_Date);
    date->addWidget(txt_Date, 1);
    outer->addLayout(date);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmd_OK = new QPushButton(QStringLiteral("OK"), this);
    cmd_OK->setObjectName(QStringLiteral("cmd_OK"));
    cmd_OK->setDefault(true);
    cmd_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmd_Cancel->setObjectName(QStringLiteral("cmd_Cancel"));
    // Otherwise Cancel would become the default button on getting the focus, and Enter would
    // reject the dialog instead of pressing OK.
    cmd_Cancel->setAutoDefault(false);
    buttons->addWidget(cmd_OK);
    buttons->addWidget(cmd_Cancel);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmd_OK, &QPushButton::clicked, this, &form_Rent::cmd_OK_Click);
    connect(cmd_Cancel, &QPushButton::clicked, this, &form_Rent::cmd_Cancel_Click);
    connect(lst_Rent, &ListView::columnClick, this, &form_Rent::lst_Rent_ColumnClick);
    connect(lst_Rent->selectionModel(), &QItemSelectionModel::selectionChanged, this, &form_Rent::updateOK);
    // A model reset drops the selection without a selectionChanged signal, so OK could keep a
    // stale state if this were not connected too.
    connect(lst_Rent->listModel(), &QAbstractItemModel::modelReset, this, &form_Rent::updateOK);

    // Must come last: it fills lst_Rent and sets cmd_OK, so both have to exist.
    Form_Load();
}

form_Rent::~form_Rent() = default;

void form_Rent::Form_Load()
{
    ErrorTrap::run(kFile, "Form_Load", [this] {
        BusyCursor busy;
        setWindowTitle(QStringLiteral("Rent Titles"));
        lst_Rent->beginFill(false);
        // Walks the shared recordset itself, not a copy, so its current record is past the end
        // after the loop. A missing, closed or empty recordset leaves the list empty.
        dao::Recordset* rs = m_.CustomersRecordset.get();
        if (rs && rs->isOpen() && rs->recordCount() > 0) {
            const int idField = rs->fieldIndex(QStringLiteral("CustomerID"));
            const int nameField = rs->fieldIndex(QStringLiteral("Name"));
            const int userID = rs->fieldIndex(QStringLiteral("ID"));
            rs->moveFirst();
            while (!rs->eof()) {
                ListRow row;
                row.key = QStringLiteral("C") + QString::number(rs->value(idField).toLongLong());
                row.texts = {rs->field(nameField), rs->field(userID)};
                row.icon = 1;
                lst_Rent->appendRow(row);
                rs->moveNext();
            }
        }
        lst_Rent->endFill();
        // The first customer is chosen; OK waits for a chosen customer.
        if (lst_Rent->count() > 0)
            lst_Rent->setCurrentRow(0);
    });
    // Stands outside the trapped block so that OK also gets its state when the list stayed empty
    // and no selection signal came.
    updateOK();
}

void form_Rent::updateOK() { cmd_OK->setEnabled(!lst_Rent->selectedRows().isEmpty()); }

bool form_Rent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lab_Date && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        lab_Date_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void form_Rent::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centring happens on the first show only; shown again, the dialog stays where the user moved
    // it.
    if (centred_)
        return;
    centred_ = true;
    QScreen* screen = f_.screen() ? f_.screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void form_Rent::lab_Date_Click()
{
    txt_Date->setText(sc::FormatDate(QDate::currentDate(), m_.Settings.get(QStringLiteral("DateFormat"))));
}

void form_Rent::cmd_OK_Click()
{
    ErrorTrap::run(kFile, "cmd_OK_Click", [this] {
        auto& m = m_;
        const QList<qsizetype> chosen = lst_Rent->selectedRows();
        if (chosen.isEmpty())
            return;
        // The customer is passed on by name, the text of column 0, not by row key. The date goes
        // on as typed, unchecked here, and is empty if nothing was entered.
        const QString customer = lst_Rent->text(chosen.first(), 0);
        const QString rentDate = txt_Date->text();
        const ListView* list = f_.pageList(f_.currentPage());
        const qsizetype n = list ? list->count() : 0;
        // Titles are counted from 1, so slot 0 of SelectedKeys is skipped. The cast to a signed
        // type makes an empty vector give -1 instead of a huge number. With 5 rows and 4 slots,
        // keys is 3: rows 4 and 5 just move the progress bar.
        const qsizetype keys = std::min<qsizetype>(n, qsizetype(m.SelectedKeys.size()) - 1);
        f_.showProgress(0, int(n), 0);
        sc::LendingChanges changes;
        try {
            BusyCursor busy;
            sc::LendingWrite write(m, false);
            for (qsizetype i = 1; i <= n; ++i) {
                QString medium;
                long long id = 0;
                if (i <= keys && sc::SplitKey(m.SelectedKeys[size_t(i)], &medium, &id)) {
                    // RentTitle is handed no title, so the current medium and ID in the module
                    // must be set before the call. They stay on the last title after the loop.
                    m.CurrentMedium = medium;
                    m.CurrentID = id;
                    if (m.DialogMode == QLatin1String("Rent"))
                        sc::RentTitle(m, write, customer, rentDate);
                }
                f_.prg_Main->setValue(int(i));
            }
            write.commit();
            // Taken out after the commit because write ends with this block, while the display
            // below still needs the changes.
            changes = std::move(write.changes);
        } catch (const platform::Error& e) {
            // The busy cursor and the uncommitted write are already destroyed here, since both
            // were declared inside the try block; the message box therefore opens with the normal
            // cursor.
            f_.hideProgress();
            Dialogs::message(this, QStringLiteral("The Titles could not be lent; nothing was changed.\n\n") + e.text(),
                             Dialogs::Icon::Warning);
            return;
        }
        sc::ShowLendingChanges(m, f_, changes);
        f_.hideProgress();
        accept();
        sc::ReselectTitles(m, f_);
    });
}

void form_Rent::cmd_Cancel_Click() { reject(); }

void form_Rent::lst_Rent_ColumnClick(int column)
{
    ErrorTrap::run(kFile, "lst_Rent_ColumnClick", [&] {
        // Until the first click the list's own sort column counts as the last one. If the list
        // starts ascending on column 0, a click on 0 turns it descending, a click on 1 then sorts
        // 1 ascending, and a second click on 1 turns that descending.
        if (lastSortKey_ < 0)
            lastSortKey_ = lst_Rent->sortColumn();
        Qt::SortOrder order = Qt::AscendingOrder;
        if (column == lastSortKey_)
            order = lst_Rent->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        else
            lastSortKey_ = column;
        lst_Rent->sortBy(column, order);
    });
}
