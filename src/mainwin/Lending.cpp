#include "mainwin/Lending.h"

#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/ErrorTrap.h"
#include "platform/Paths.h"
#include "platform/dao.h"
#include "store/Module.h"
#include "store/Schema.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>

using platform::BusyCursor;
using platform::ErrorTrap;

namespace sc {

namespace {

constexpr const char* kFile = "Module";

// The fields the program reads of each table, by name.
bool hasFields(const dao::Database& db, const schema::Table& t)
{
    if (!db.hasTable(t.name))
        return false;
    const QStringList have = db.fieldNames(t.name);
    for (const schema::Field& fd : t.fields)
        if (!have.contains(fd.name, Qt::CaseInsensitive))
            return false;
    return true;
}

bool makeCustomersFile(const QString& path)
{
    const QString installed = platform::findFileNoCase(platform::withSlash(platform::installationFolder()),
                                                       CustomersFile);
    if (QFileInfo(installed).isFile() && QFile::copy(installed, path)) {
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOwner | QFile::WriteOwner);
        return true;
    }
    try {
        schema::writeCustomersDatabase(path);
        return true;
    } catch (const platform::Error&) {
        return false;
    }
}

// A sorted drop-down: the entry goes where the list's order puts it.
void addSorted(QComboBox* combo, const QString& text)
{
    int lo = 0, hi = combo->count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (QString::compare(combo->itemText(mid), text, Qt::CaseInsensitive) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    combo->insertItem(lo, text);
}

int historyIcon(const QString& format)
{
    if (format == QLatin1String("T"))
        return IconTape;
    if (format == QLatin1String("L"))
        return IconLD;
    if (format == QLatin1String("D"))
        return IconDVD;
    return 0;
}

} // namespace

bool OpenCustomersDatabase(Module& m, form_Main* f)
{
    platform::ErrorTrap::Scope trace(kFile, "OpenCustomersDatabase");
    m.HistoryRecordset.reset();
    m.CustomersRecordset.reset();
    m.CustomersDatabase.reset();
    const QString path = platform::findFileNoCase(m.AppDir, CustomersFile);
    QString problem;
    if (!QFileInfo::exists(path) && !makeCustomersFile(m.AppDir + CustomersFile))
        problem = QStringLiteral("could not be created");
    if (problem.isEmpty()) {
        try {
            auto db = dao::Database::open(platform::findFileNoCase(m.AppDir, CustomersFile));
            if (!hasFields(*db, schema::customersTable()) || !hasFields(*db, schema::historyTable()))
                throw platform::Error(QStringLiteral("The file does not hold the Customers and History tables."));
            auto customers = db->openRecordset(QStringLiteral("Customers"));
            auto history = db->openRecordset(QStringLiteral("History"));
            m.CustomersDatabase = std::move(db);
            m.CustomersRecordset = std::move(customers);
            m.HistoryRecordset = std::move(history);
        } catch (const platform::Error&) {
            problem = QStringLiteral("could not be opened");
        }
    }
    if (problem.isEmpty()) {
        if (f)
            f->setLendingDisabled(false);
        return true;
    }
    platform::Dialogs::message(f, QStringLiteral("The Customers Database \"%1\" %2.\nRenting Titles and the "
                                                 "Customer List are not available until the next start.")
                                      .arg(CustomersFile, problem),
                               platform::Dialogs::Icon::Warning);
    if (f)
        f->setLendingDisabled(true);
    return false;
}

void RefreshRent(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "RefreshRent", [&] {
        ListView* list = f.lst_Rent;
        list->beginFill(false);
        const StatusColors colors(m);
        const StatusColors* status = m.UseStatusRent ? &colors : nullptr;
        for (QChar letter : {QLatin1Char('T'), QLatin1Char('L'), QLatin1Char('D')}) {
            dao::Recordset* rs = titleRecordset(m, letter);
            if (!rs || rs->recordCount() == 0)
                continue;
            const int customer = rs->fieldIndex(QStringLiteral("Customer"));
            if (customer < 0)
                continue;
            rs->moveFirst();
            while (!rs->eof()) {
                if (!rs->field(customer).isEmpty())
                    list->appendRow(RentRow(*rs, letter, status));
                rs->moveNext();
            }
        }
        list->endFill();
        SelectFirstRowAlone(list);
    });
}

void RefreshCustomer(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "RefreshCustomer", [&] {
        f.lst_Customers->beginFill(false);
        f.cmb_Customers->clear();
        dao::Recordset* rs = m.CustomersRecordset.get();
        if (rs && rs->isOpen() && rs->recordCount() > 0) {
            BusyCursor busy;
            const int idField = rs->fieldIndex(QStringLiteral("CustomerID"));
            const int nameField = rs->fieldIndex(QStringLiteral("Name"));
            const ColumnPlan plan = ColumnPlan::forList(*f.lst_Customers, *rs);
            QStringList names;
            rs->moveFirst();
            while (!rs->eof()) {
                ListRow row;
                row.key = QStringLiteral("C") + QString::number(idField >= 0 ? rs->value(idField).toLongLong()
                                                                             : rs->bookmark());
                row.texts.append(nameField >= 0 ? rs->field(nameField) : QString());
                for (int index : plan.fields)
                    row.texts.append(index >= 0 ? rs->field(index) : QString());
                row.icon = IconCustomer;
                names.append(row.texts.first());
                f.lst_Customers->appendRow(row);
                rs->moveNext();
            }
            for (const QString& name : std::as_const(names))
                addSorted(f.cmb_Customers, name);
        }
        f.lst_Customers->endFill();
        SelectFirstRowAlone(f.lst_Customers);
    });
}

void ShowHistory(Module& m, form_Main& f, const QString& name)
{
    ErrorTrap::run(kFile, "ShowHistory", [&] {
        f.lst_History->beginFill(false);
        dao::Recordset* rs = m.HistoryRecordset.get();
        if (rs && rs->isOpen()) {
            // The name is a value of a typed find, never part of a criterion text.
            bool found = rs->findFirstEqual(QStringLiteral("Customer"), name);
            while (found && !rs->noMatch()) {
                const QString format = rs->field(QStringLiteral("Format"));
                if (const int icon = historyIcon(format)) {
                    ListRow row;
                    row.key = format + QString::number(rs->value(QStringLiteral("ID")).toLongLong());
                    row.texts = {rs->field(QStringLiteral("Title")), rs->field(QStringLiteral("RentDate")),
                                 rs->field(QStringLiteral("ReturnDate"))};
                    row.icon = icon;
                    f.lst_History->appendRow(row);
                }
                found = rs->findNextEqual(QStringLiteral("Customer"), name);
            }
        }
        f.lst_History->endFill();
    });
}

} // namespace sc
