/*
 * Deletes, duplicates, converts and copies single title records between the recordsets of the open
 * collection and those of an OtherCollection. Each procedure finds its table by the medium letter,
 * moves to the record by its ID and returns false before changing anything if either is lacking.
 * DuplicateTitle, AddSendTo and AddDrag share addCopy, while ConvertTitle copies by field name
 * because the tables of two media differ. The recordsets are shared with the rest of the program,
 * so each search or insertion may move their current record. The main window is told after the
 * change has been stored.
 */
#include "store/TitleRecords.h"

#include <limits>

#include "core/BusyCursor.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/dao.h"
#include "store/MainWindowHooks.h"
#include "store/Module.h"
#include "store/Schema.h"
#include "store/Settings.h"

#include <QVariant>
#include <vector>

namespace sc {

using platform::BusyCursor;
using platform::ErrorTrap;

namespace {

constexpr const char* kFile = "Module";

// Letters count in capitals only; 't' finds no table.
std::shared_ptr<dao::Recordset> sharedTable(Module& m, QChar letter)
{
    switch (letter.unicode()) {
    case 'T': return m.TapeRecordset;
    case 'L': return m.LDRecordset;
    case 'D': return m.DVDRecordset;
    default: return nullptr;
    }
}

// Text of any length but one gives a null QChar, for which no table is found, so the procedures
// then return false.
QChar letterOf(const QString& letter) { return letter.size() == 1 ? letter.at(0) : QChar(); }

// The two fields of a loan, emptied unless "DragRent" keeps them.
void applyDragRent(const Module& m, dao::Recordset& target)
{
    if (settingBool(m, QStringLiteral("DragRent")))
        return;
    target.setField(QStringLiteral("RentDate"), QString());
    target.setField(QStringLiteral("Customer"), QString());
}

// Adds a record to target: fields `from`..last copied by position from
// values, then the ID. The caller has checked that both tables are alike.
void addCopy(dao::Recordset& target, const std::vector<QVariant>& values, int from, long long newId,
             const Module* dragRent)
{
    // The ID is set last, so it replaces the old one when the copying starts at field 0. The loan
    // is emptied after the copying, which would otherwise fill it again.
    target.addNew();
    try {
        for (int i = from; i < target.fieldCount() && i < int(values.size()); ++i)
            target.setField(i, values[size_t(i)]);
        if (dragRent)
            applyDragRent(*dragRent, target);
        target.setField(0, newId);
        target.update();
    } catch (...) {
        // Gives up the half-filled record, so the shared recordset is not left in edit mode for
        // its next user. The check is needed because the error may come after the editing has
        // ended.
        if (target.editMode() != dao::Recordset::EditMode::None)
            target.cancelUpdate();
        throw;
    }
}

void notifyAdded(Module& m, QChar letter, long long id)
{
    // m.Main may be null, and then there are no rows to keep in step.
    if (m.Main)
        m.Main->addTitle(QString(letter), id);
}

void notifyRemoved(Module& m, QChar letter, long long id)
{
    if (m.Main)
        m.Main->removeTitle(QString(letter), id);
}

} // namespace

// ------------------------------------------------------------ other collection

OtherCollection::OtherCollection() = default;
OtherCollection::~OtherCollection() { close(); }
// Moving empties the pointers of the old object, so its destructor closes nothing that the new one
// still uses.
OtherCollection::OtherCollection(OtherCollection&&) noexcept = default;
OtherCollection& OtherCollection::operator=(OtherCollection&&) noexcept = default;

dao::Recordset* OtherCollection::table(QChar letter) const
{
    switch (letter.unicode()) {
    case 'T': return tape.get();
    case 'L': return ld.get();
    case 'D': return dvd.get();
    default: return nullptr;
    }
}

void OtherCollection::close()
{
    // Recordsets first: they belong to the database.
    tape.reset();
    ld.reset();
    dvd.reset();
    // db is null after an earlier close or a move, so closing twice does no harm.
    if (db)
        db->close();
    db.reset();
}

// ------------------------------------------------------------------ helpers

dao::Recordset* OpenTitleTable(Module& m, QChar letter)
{
    const auto rs = sharedTable(m, letter);
    // The caller gets a plain pointer and does not own it; the recordset lives on through the
    // shared pointer in m.
    return rs && rs->isOpen() ? rs.get() : nullptr;
}

long long HighestID(dao::Recordset& rs)
{
    // An empty table has no last record to move to.
    if (rs.recordCount() == 0)
        return 0;
    rs.moveLast();
    return rs.bookmark();
}

long long NextID(long long highest)
{
    // Tested before the addition, because overflow of a signed number is undefined in C++.
    if (highest >= std::numeric_limits<long long>::max())
        throw platform::Error(QStringLiteral("No more IDs are left: the highest possible ID (%1) is already in use.")
                                  .arg(highest));
    // New IDs start at 1 even if the highest is negative: -5 gives 1, 0 gives 1 and 41 gives 42.
    return std::max(highest, 0LL) + 1;
}

QChar MediumLetterOf(const QString& word)
{
    if (word == QLatin1String("Tape"))
        return QLatin1Char('T');
    if (word == QLatin1String("DVD"))
        return QLatin1Char('D');
    if (word == QLatin1String("LaserDisc"))
        return QLatin1Char('L');
    return QChar();
}

// -------------------------------------------------------------- procedures

bool DeleteTitle(Module& m, long long id, const QString& letter)
{
    ErrorTrap::Scope trace(kFile, "DeleteTitle");
    BusyCursor busy;
    const QChar l = letterOf(letter);
    dao::Recordset* rs = OpenTitleTable(m, l);
    if (!rs || !rs->findKey(id))
        return false;
    rs->deleteRecord();
    notifyRemoved(m, l, id);
    return true;
}

bool DuplicateTitle(Module& m, long long sourceId, const QString& letter, long long newId)
{
    ErrorTrap::Scope trace(kFile, "DuplicateTitle");
    const QChar l = letterOf(letter);
    dao::Recordset* rs = OpenTitleTable(m, l);
    if (!rs || !rs->findKey(sourceId))
        return false;
    // A copy of the values is taken first, because addCopy starts a new record in this same
    // recordset.
    const std::vector<QVariant> values = rs->values();
    addCopy(*rs, values, 1, newId, nullptr);
    notifyAdded(m, l, newId);
    return true;
}

bool ConvertTitle(Module& m, long long sourceId, const QString& sourceLetter, long long newId,
                  const QString& targetWord, bool keep)
{
    ErrorTrap::Scope trace(kFile, "ConvertTitle");
    const QChar from = letterOf(sourceLetter);
    const QChar to = MediumLetterOf(targetWord);
    dao::Recordset* source = OpenTitleTable(m, from);
    dao::Recordset* target = OpenTitleTable(m, to);
    if (!source || !target || !m.CollectionDatabase || !source->findKey(sourceId))
        return false;
    // Source and target can be the same recordset, so all that is needed is read before addNew
    // leaves the source record.
    const std::vector<QVariant> record = source->values();
    QList<QVariant> shared;
    for (const QString& name : schema::sharedTitleFields())
        shared.append(record[size_t(source->fieldIndex(name))]);

    // The new title and the removal of the old one stand or fall together.
    dao::Transaction t(*m.CollectionDatabase);
    target->addNew();
    try {
        // Empties each field but the ID first; the shared fields then overwrite theirs. In the
        // other order the copied values would be lost.
        for (int i = 1; i < target->fieldCount(); ++i)
            target->setField(i, QString());
        target->setField(0, newId);
        const QStringList& names = schema::sharedTitleFields();
        for (qsizetype i = 0; i < names.size(); ++i)
            target->setField(names[i], shared[i]);
        target->update();
    } catch (...) {
        if (target->editMode() != dao::Recordset::EditMode::None)
            target->cancelUpdate();
        throw;
    }
    // The new title may sit in the source's own table under a new ID.
    const bool removeSource = !keep && !(from == to && sourceId == newId);
    if (removeSource) {
        // Adding the new title may have moved the recordset, so the source is searched again;
        // otherwise another record could be deleted.
        if (!source->findKey(sourceId))
            throw platform::Error(QStringLiteral("Record is deleted."));
        source->deleteRecord();
    }
    t.commit();
    // The window hears of both changes only after the commit, so an error before it leaves the
    // rows as they were.
    notifyAdded(m, to, newId);
    if (removeSource)
        notifyRemoved(m, from, sourceId);
    return true;
}

bool AddSendTo(Module& m, const QString& letter, long long id, long long newId, OtherCollection& target)
{
    ErrorTrap::Scope trace(kFile, "AddSendTo");
    BusyCursor busy;
    const QChar l = letterOf(letter);
    dao::Recordset* source = OpenTitleTable(m, l);
    dao::Recordset* into = target.table(l);
    if (!source || !into || !source->findKey(id))
        return false;
    // Passing m lets "DragRent" decide about the loan. No notice is sent, since the window shows
    // the open collection and not the target.
    addCopy(*into, source->values(), 1, newId, &m);
    return true;
}

bool AddDrag(Module& m, QChar letter, long long id, long long newId, OtherCollection& source)
{
    ErrorTrap::Scope trace(kFile, "AddDrag");
    // Titles dragged within their own collection are not copied.
    if (platform::samePath(source.path, m.CurrentDatabasePath))
        return false;
    dao::Recordset* from = source.table(letter);
    dao::Recordset* into = OpenTitleTable(m, letter);
    if (!from || !into || !from->findKey(id))
        return false;
    BusyCursor busy;
    // Copies from field 0, unlike the other callers; addCopy then puts newId over the ID taken
    // from the source.
    addCopy(*into, from->values(), 0, newId, &m);
    m.CurrentID = newId;
    m.CurrentMedium = QString(letter);
    // Puts the shared recordset on the new title, so that its position agrees with CurrentID and
    // CurrentMedium before the window is told.
    into->findKey(newId);
    notifyAdded(m, letter, newId);
    return true;
}

} // namespace sc
