#pragma once
// Where the rows of a print come from. A print reads the collection through
// a connection of its own, opened read-only: the list of all formats is
// staged into a temporary "All" of that connection, so two running copies
// never see each other's rows, a read-only collection prints, and the file
// is never changed by printing.

#include <QString>
#include <memory>

namespace dao {
class Database;
}

namespace sc::print {

std::shared_ptr<dao::Database> OpenPrintingConnection(const QString& collectionPath, const QString& connect);

// Fills the temporary "All" (the 43 fields of the collection's "All", in
// order) with every title: the DVDs, then the LaserDiscs, then the Tapes,
// each in ID order, "Media" naming the medium, values as stored. Replaces
// what an earlier staging of this connection left.
void StageAllTitles(dao::Database& printing);

}   // namespace sc::print
