/*
 * Keeps track of who has borrowed which title, and shows the rented titles, the customers and
 * their history. OpenCustomersDatabase must have succeeded before history can be written. For
 * renting or returning, a LendingWrite is made first, RentTitle or ReturnTitle then changes the
 * title named by CurrentMedium and CurrentID, and commit makes the changes lasting. Both functions
 * note the changed titles in the write's changes, from which ShowLendingChanges brings the lists
 * up to date. The rest dials, mails or opens web pages for a customer, after checking or encoding
 * the text given.
 */
#include "mainwin/Lending.h"

#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "core/Shell.h"
#include "core/dao.h"
#include "store/Common.h"
#include "store/DateFormat.h"
#include "store/Module.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/TitleRecords.h"

#include <QComboBox>
#include <algorithm>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

using platform::BusyCursor;
using platform::ErrorTrap;

namespace sc {

namespace {

constexpr const char* kFile = "Module";
// The customers file while a return writes History rows with the titles.
const QString kLendingSchema = QStringLiteral("lending");

// The fields the program reads of each table, by name.
bool hasFields(const dao::Database& db, const schema::Table& t)
{
    if (!db.hasTable(t.name))
        return false;
    // Case is ignored and further fields are allowed; a single missing one makes the table
    // unusable.
    const QStringList have = db.fieldNames(t.name);
    for (const schema::Field& fd : t.fields)
        if (!have.contains(fd.name, Qt::CaseInsensitive))
            return false;
    return true;
}

// Names, addresses and telephone numbers: only the user may read the file.
bool makeCustomersFile(const QString& path)
{
    const QString installed = platform::findFileNoCase(platform::withSlash(platform::installationFolder()),
                                                       CustomersFile);
    // A customers file from the installation is preferred. When there is none, or copying fails, a
    // new one is written instead. QFile::copy does not overwrite, so it also fails when the target
    // exists.
    if (!QFileInfo(installed).isFile() || !QFile::copy(installed, path)) {
        try {
            schema::writeCustomersDatabase(path);
        } catch (const platform::Error&) {
            return false;
        }
    }
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// The row of the current customer with the columns resolved beforehand.
ListRow customerRow(const dao::Recordset& rs, const ColumnPlan& plan, int idField, int nameField)
{
    // The name is always the first text, and RefreshCustomer relies on that. A planned column that
    // the table lacks adds an empty text, so the columns after it keep their places.
    ListRow row;
    row.key = QStringLiteral("C") + QString::number(idField >= 0 ? rs.value(idField).toLongLong() : rs.bookmark());
    row.texts.append(nameField >= 0 ? rs.field(nameField) : QString());
    for (int index : plan.fields)
        row.texts.append(index >= 0 ? rs.field(index) : QString());
    row.icon = IconCustomer;
    return row;
}

// Returns 0 for an unknown letter, which ShowHistory takes as the sign to leave the row out.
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
    // The recordsets go before the database they were opened from. A failure further down thus
    // leaves all three empty, and the other functions test for that.
    m.HistoryRecordset.reset();
    m.CustomersRecordset.reset();
    m.CustomersDatabase.reset();
    const QString path = platform::findFileNoCase(m.AppDir, CustomersFile);
    QString problem;
    if (!QFileInfo::exists(path) && !makeCustomersFile(m.AppDir + CustomersFile))
        problem = QStringLiteral("could not be created");
    if (problem.isEmpty()) {
        try {
            // The file is looked up again because it may have been created only a moment ago.
            auto db = dao::Database::open(platform::findFileNoCase(m.AppDir, CustomersFile));
            if (!hasFields(*db, schema::customersTable()) || !hasFields(*db, schema::historyTable()))
                throw platform::Error(QStringLiteral("The file does not hold the Customers and History tables."));
            // Everything is opened into local variables and moved into the module once nothing can
            // fail any more, so the module never holds a database with only one of its recordsets.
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
    // The window may be null; the message then has no owner and there are no controls to switch.
    if (f)
        f->setLendingDisabled(true);
    return false;
}

// A title counts as rented when its Customer field is not empty. The three tables are read through
// from first to last in turn, so the list runs tapes, LaserDiscs, DVDs, and each table read is
// left past its last record.
void RefreshRent(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "RefreshRent", [&] {
        ListView* list = f.lst_Rent;
        list->beginFill(false);
        const StatusColors colors(m);
        // With the status colours switched off, a null pointer is passed on to the rows instead of
        // the colours.
        const StatusColors* status = m.UseStatusRent ? &colors : nullptr;
        for (QChar letter : {QLatin1Char('T'), QLatin1Char('L'), QLatin1Char('D')}) {
            dao::Recordset* rs = titleRecordset(m, letter);
            if (!rs || rs->recordCount() == 0)
                continue;
            // The field's position is looked up once per table and not for every record. A table
            // without the field is passed over.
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
        // List and drop-down are emptied before the recordset is tested, so without a customers
        // file both end up empty and show no old names.
        f.lst_Customers->beginFill(false);
        f.cmb_Customers->clear();
        dao::Recordset* rs = m.CustomersRecordset.get();
        if (rs && rs->isOpen() && rs->recordCount() > 0) {
            BusyCursor busy;
            const int idField = rs->fieldIndex(QStringLiteral("CustomerID"));
            const int nameField = rs->fieldIndex(QStringLiteral("Name"));
            // The columns are matched to fields once, before the loop, and the plan is reused for
            // every customer.
            const ColumnPlan plan = ColumnPlan::forList(*f.lst_Customers, *rs);
            QStringList names;
            rs->moveFirst();
            while (!rs->eof()) {
                ListRow row = customerRow(*rs, plan, idField, nameField);
                names.append(row.texts.first());
                f.lst_Customers->appendRow(row);
                rs->moveNext();
            }
            for (const QString& name : std::as_const(names))
                AddCustomerName(f.cmb_Customers, name);
        }
        f.lst_Customers->endFill();
        SelectFirstRowAlone(f.lst_Customers);
    });
}

// Works without a history file too: the list is then simply emptied.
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
                // The icon doubles as the test for a known format. The row key is the format
                // letter and the title's ID, so a DVD with ID 3 gets "D3".
                if (const int icon = historyIcon(format)) {
                    ListRow row;
                    row.key = format + QString::number(rs->value(QStringLiteral("ID")).toLongLong());
                    row.texts = {rs->field(QStringLiteral("Title")), rs->field(QStringLiteral("RentDate")),
                                 rs->field(QStringLiteral("ReturnDate"))};
                    row.icon = icon;
                    f.lst_History->appendRow(row);
                }
                // The next search must use the same field and name as the first. It stands outside
                // the format test, since skipping it for an unknown format would repeat the same
                // record for ever.
                found = rs->findNextEqual(QStringLiteral("Customer"), name);
            }
        }
        f.lst_History->endFill();
    });
}

// Matches the columns anew on each call, which suits a single changed row; filling the whole list
// goes through customerRow with one plan.
ListRow CustomerRow(const dao::Recordset& customers, const ListView& list)
{
    return customerRow(customers, ColumnPlan::forList(list, customers), customers.fieldIndex(QStringLiteral("CustomerID")),
                       customers.fieldIndex(QStringLiteral("Name")));
}

void AddCustomerName(QComboBox* combo, const QString& name)
{
    // The drop-down is sorted: the entry goes where its order puts it.
    int lo = 0, hi = combo->count();
    // Finds the first entry that sorts after the name. With "Adam", "Bob", "Carl" and the new name
    // "bob", the middle entry 1 is equal, so lo becomes 2; entry 2 is greater, so hi becomes 2 and
    // the name goes in at 2. Equal names are thus kept, the newer one last. The result is right
    // only while the drop-down is already in this order.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (QString::compare(combo->itemText(mid), name, Qt::CaseInsensitive) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    combo->insertItem(lo, name);
}

// ------------------------------------------------------------ rent and return

void LendingChanges::noteTitle(QChar letter, long long id)
{
    // A title can be noted twice in one write, because withSameNumber visits the current title
    // again. Keeping it once spares the lists a second removal and insertion.
    const std::pair<QChar, long long> title(letter, id);
    if (std::find(titles.begin(), titles.end(), title) == titles.end())
        titles.push_back(title);
}

LendingWrite::LendingWrite(Module& m, bool history) : m_(m)
{
    // Both requirements are checked before anything is attached or started, so a refusal here
    // leaves nothing to undo.
    if (!m.CollectionDatabase || !m.CollectionDatabase->isOpen())
        throw platform::Error(QStringLiteral("No collection is open."));
    if (history && (!m.CustomersDatabase || !m.CustomersDatabase->isOpen() || !m.HistoryRecordset))
        throw platform::Error(QStringLiteral("The Customers Database is not open, so no Rent History can be "
                                             "written."));
    // A kill between two commits would leave History saying "returned"
    // for titles that stay lent: both files get one commit.
    if (history) {
        m.CollectionDatabase->attach(m.CustomersDatabase->path(), kLendingSchema);
        attached_ = true;
    }
    try {
        titles_.emplace(*m.CollectionDatabase);
    } catch (...) {
        m.CollectionDatabase->detach(kLendingSchema);
        throw;
    }
}

LendingWrite::~LendingWrite()
{
    // The order matters: the transaction has to end before the attached file can be let go. Left
    // to the normal destruction of members, it would end only after this body, too late for the
    // detach.
    titles_.reset();
    if (attached_) {
        // An error must not leave a destructor, as that would end the program; a failed detach is
        // therefore swallowed.
        try {
            m_.CollectionDatabase->detach(kLendingSchema);
        } catch (const platform::Error&) {
        }
    }
    if (committed_)
        return;
    // A write that failed half-way leaves no pending edit behind.
    for (const auto& rs : {m_.TapeRecordset, m_.LDRecordset, m_.DVDRecordset, m_.HistoryRecordset}) {
        try {
            if (rs && rs->isOpen() && rs->editMode() != dao::Recordset::EditMode::None)
                rs->cancelUpdate();
        } catch (const platform::Error&) {
        }
    }
}

void LendingWrite::commit()
{
    // The flag is set only when the commit has returned. If it throws, the destructor still sees
    // an unfinished write and cancels pending edits.
    titles_->commit();
    committed_ = true;
}

void LendingWrite::addHistory(const QStringList& fields, const QVariantList& values)
{
    // Inside the write transaction no other program can take the ID.
    const long long id =
        NextID(m_.CollectionDatabase->highestAttached(kLendingSchema, QStringLiteral("History"), QStringLiteral("ID")));
    // Fields and values are matched by position, with the ID put in front of both. The write must
    // have been made with history on, as the schema is attached only then.
    m_.CollectionDatabase->insertAttached(kLendingSchema, QStringLiteral("History"), QStringList{QStringLiteral("ID")} + fields,
                                          QVariantList{id} + values);
    changes.historyIDs.push_back(id);
}

namespace {

// The current title's table by CurrentMedium, positioned on CurrentID;
// nullptr when the letter names no table or the table lacks the title.
dao::Recordset* currentTitle(Module& m, QChar* letter)
{
    *letter = m.CurrentMedium.size() == 1 ? m.CurrentMedium.at(0) : QChar();
    // Finding the key also moves the table to that record, which the callers then read and edit.
    // The letter is set even when the result is null.
    dao::Recordset* rs = titleRecordset(m, *letter);
    return rs && rs->findKey(m.CurrentID) ? rs : nullptr;
}

// Runs `each` on the current title and, with "RRTape" on, on every title of
// its table with the same Number, each made current in turn. The Number is
// a bound value: no Number can change the search.
template <typename Each>
void withSameNumber(Module& m, dao::Recordset& rs, Each each)
{
    // The current title comes first and does not depend on the setting, so one without a Number is
    // handled as well.
    each();
    const QString number = rs.field(QStringLiteral("Number"));
    if (number.isEmpty() || !settingBool(m, QStringLiteral("RRTape")))
        return;
    // The search starts from the beginning and meets the current title again. If titles 3, 5 and 9
    // share a Number and 5 is current, the visits are 5, 3, 5, 9 and CurrentID ends as 9. The
    // callback must therefore bear a second visit, and must not change the Number that is searched
    // for.
    bool found = rs.findFirstEqual(QStringLiteral("Number"), number);
    while (found) {
        m.CurrentID = rs.bookmark();
        each();
        found = rs.findNextEqual(QStringLiteral("Number"), number);
    }
}

} // namespace

void RentTitle(Module& m, LendingWrite& w, const QString& customer, const QString& rentDate)
{
    ErrorTrap::Scope trace(kFile, "RentTitle");
    QChar letter;
    dao::Recordset* rs = currentTitle(m, &letter);
    if (!rs)
        return;
    // A second visit to the same title writes the same values again and does no harm. A borrower
    // already entered is overwritten without a question.
    withSameNumber(m, *rs, [&] {
        rs->edit();
        rs->setField(QStringLiteral("Customer"), customer);
        rs->setField(QStringLiteral("RentDate"), rentDate);
        rs->update();
        w.changes.noteTitle(letter, m.CurrentID);
    });
}

void ReturnTitle(Module& m, LendingWrite& w, bool writeHistory)
{
    ErrorTrap::Scope trace(kFile, "ReturnTitle");
    QChar letter;
    dao::Recordset* rs = currentTitle(m, &letter);
    if (!rs)
        return;
    // Worked out once, so all titles returned together carry the same date even if midnight passes
    // in between.
    const QString returnDate = FormatDate(QDate::currentDate(), m.Settings.get(QStringLiteral("DateFormat")));
    withSameNumber(m, *rs, [&] {
        const QString customer = rs->field(QStringLiteral("Customer"));
        // Leaves out titles that are not lent. It also stops the second visit to the current
        // title, whose Customer is cleared by then, so that no second History row is written.
        if (customer.isEmpty())
            return;
        // The History row has to be written first, because the edit below clears the borrower and
        // the rent date it copies.
        if (writeHistory) {
            w.addHistory({QStringLiteral("Title"), QStringLiteral("Customer"), QStringLiteral("RentDate"),
                          QStringLiteral("ReturnDate"), QStringLiteral("Format")},
                         {rs->field(QStringLiteral("Title")), customer, rs->field(QStringLiteral("RentDate")),
                          returnDate, QString(letter)});
        }
        rs->edit();
        rs->setField(QStringLiteral("Customer"), QString(QLatin1String("")));
        rs->setField(QStringLiteral("RentDate"), QString(QLatin1String("")));
        rs->update();
        w.changes.noteTitle(letter, m.CurrentID);
    });
}

void ShowLendingChanges(Module& m, form_Main& f, const LendingChanges& changes)
{
    // Removing and adding again rebuilds each changed row from its record. The rent list is filled
    // once at the end, not once per title.
    for (const auto& [letter, id] : changes.titles) {
        RemoveTitle(m, f, QString(letter), id);
        AddTitle(m, f, QString(letter), id);
    }
    RefreshRent(m, f);
}

// ------------------------------------------------------------------ customers

bool DialNumber(QWidget* owner, const QString& number, const QString& applicationName, const QString& calledParty)
{
    // A "tel:" address carries neither the calling program nor the party.
    Q_UNUSED(applicationName);
    Q_UNUSED(calledParty);
    // Numbers as people write them: the formatting signs go, and what is
    // left must be digits and "+" alone.
    static const QRegularExpression formatting(QStringLiteral("[ ()\\-/.]"));
    static const QRegularExpression allowed(QStringLiteral("^[0-9+]*[0-9][0-9+]*$"));
    // "+49 (30) 12-34" becomes "+49301234" and passes. The second pattern asks for at least one
    // digit, so an empty text or a lone "+" is refused, as are letters.
    const QString digits = QString(number).remove(formatting);
    if (!allowed.match(digits).hasMatch()) {
        platform::Dialogs::message(owner,
                                   QStringLiteral("Only Phone Numbers made of digits, \"+\", blanks and the signs "
                                                  "\"-\", \"/\", \".\", \"(\" and \")\" can be dialled."),
                                   platform::Dialogs::Icon::Warning);
        return false;
    }
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(digits);
    if (!platform::openUrl(url)) {
        platform::Dialogs::message(owner, QStringLiteral("Could not find or initialize Dialer."),
                                   platform::Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

void MailTo(QWidget* owner, const QString& address)
{
    // The whole address is the path: a "?" or "#" in it adds no header.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // In decoded mode a percent sign in the address stands for itself and is encoded with the
    // rest, so "%3F" does not turn into a question mark.
    url.setPath(address.trimmed(), QUrl::DecodedMode);
    RunBrowser(url.toString(QUrl::FullyEncoded), 1, owner);
}

void VisitHomepage(QWidget* owner, const QString& address)
{
    QString text = address.trimmed();
    // "name:" starts a scheme, "host:8080" a port.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:(?![0-9])"));
    // A text with another scheme keeps it and is refused below. "localhost:8080" has a digit after
    // the colon, so it counts as a host with a port and gets the prefix.
    if (!scheme.match(text).hasMatch())
        text.prepend(HomepagePrefix);
    const QUrl url(text, QUrl::StrictMode);
    // Strict mode reports a malformed address instead of repairing it. QUrl gives the scheme in
    // lower case, so "HTTP" passes as well, while the host test turns away a bare "http:".
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty()) {
        platform::Dialogs::message(owner, QStringLiteral("Only web addresses (http, https) can be visited."),
                                   platform::Dialogs::Icon::Warning);
        return;
    }
    RunBrowser(url.toString(QUrl::FullyEncoded), 1, owner);
}

} // namespace sc
