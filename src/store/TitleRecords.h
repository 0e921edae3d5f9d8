#pragma once
// One title record at a time: delete it, duplicate it in its table, convert
// it to another medium, copy it into another collection or out of one. The
// callers choose the new IDs and run many titles in one transaction (a
// savepoint per title); the procedures keep the main window's rows in step
// through Module::Main. Failures of the engine throw platform::Error.

#include <QChar>
#include <QString>
#include <memory>

namespace dao {
class Database;
class Recordset;
}

namespace sc {

struct Module;

// A collection other than the open one, opened for a copy (the target of
// Send To, the source of dragged titles), with its three title tables.
struct OtherCollection {
    QString path;
    std::shared_ptr<dao::Database> db;
    std::shared_ptr<dao::Recordset> tape, ld, dvd;

    OtherCollection();
    ~OtherCollection();
    OtherCollection(OtherCollection&&) noexcept;
    OtherCollection& operator=(OtherCollection&&) noexcept;

    // The table of a medium letter ("T", "L", "D"); nullptr for others.
    dao::Recordset* table(QChar letter) const;
    void close();
};

// The shared recordset of the open collection for a medium letter; nullptr
// for another letter or while no collection is open.
dao::Recordset* OpenTitleTable(Module& m, QChar letter);

// The highest ID of a title table (the last key of the dynaset), 0 when it
// holds no title. Moves the recordset.
long long HighestID(dao::Recordset& rs);

// The ID after `highest`, for every new title or History row; throws
// platform::Error when the highest possible ID is taken, so that nothing is
// stored under an ID that wrapped round.
long long NextID(long long highest);

// The medium letter of a target word ("Tape", "DVD", "LaserDisc"); a null
// QChar for any other word.
QChar MediumLetterOf(const QString& word);

// Deletes the title; false (and nothing changed) when there is none.
bool DeleteTitle(Module& m, long long id, const QString& letter);

// Copies the title sourceId of its table under newId, every field but the
// ID, the loan too. False when the source does not exist (nothing added).
bool DuplicateTitle(Module& m, long long sourceId, const QString& letter, long long newId);

// Creates the title sourceId of the source medium in the table of the
// target word under newId with the 42 fields all media share (the rest
// empty); without keep the source title is deleted after the new one was
// stored, all in one transaction. False when the source does not exist or
// the word names no medium (nothing changed).
bool ConvertTitle(Module& m, long long sourceId, const QString& sourceLetter, long long newId,
                  const QString& targetWord, bool keep);

// Copies the title id of the open collection into the same table of the
// target collection under newId. "DragRent" off: the copy is not lent.
// False when the title does not exist. The lists do not change.
bool AddSendTo(Module& m, const QString& letter, long long id, long long newId, OtherCollection& target);

// Copies the title letter + id of the source collection into the open one
// under newId and makes it the current title. "DragRent" off: the copy is
// not lent. False (nothing added) when the source is the open collection
// itself or holds no such title.
bool AddDrag(Module& m, QChar letter, long long id, long long newId, OtherCollection& source);

} // namespace sc
