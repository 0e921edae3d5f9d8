#pragma once
// Where the rows of a print come from. A print reads the collection through
// a connection of its own, opened read-only: the list of all formats is
// staged into a temporary "All" of that connection, so two running copies
// never see each other's rows, a read-only collection prints, and the file
// is never changed by printing.

#include <QString>
#include <QStringList>
#include <memory>

namespace dao {
class Database;
}

namespace sc::print {

std::shared_ptr<dao::Database> OpenPrintingConnection(const QString& collectionPath, const QString& connect);

// Fills the temporary "All" (the 43 fields of the collection's "All", in
// order) with every title: the DVDs, then the LaserDiscs, then the Tapes,
// each in ID order, "Media" naming the medium, values as stored. Only the
// fields named in `fields` (letter case ignored) are copied: the others stay
// NULL, so a list that shows few fields does not copy the long ones (Cast,
// Notes). Replaces what an earlier staging of this connection left.
void StageAllTitles(dao::Database& printing, const QStringList& fields);

// The fields of "All" among `fields`, in the table's order ("Media" always).
QStringList StagedFields(const QStringList& fields);

}   // namespace sc::print
