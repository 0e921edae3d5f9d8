#pragma once
// Titles of the open collection to and from single-title files.

#include <QString>
#include <QStringList>

namespace dao {
class Recordset;
}

namespace sc {

struct Module;

struct ExportResult {
    QString path;           // the file written; "" when nothing was written
    bool lossless = true;   // false: a character had no byte in the file's code page
};

// Writes the title of a row key ("T12") into folder as a new file named
// after its Title (see titlefile::fileName); an existing file is never
// written into: the first free name of "Title.twt", "Title 01.twt", ...
// "Title 99.twt", "Title 100.twt" ... is taken. Nothing is written for a key
// of another letter or a title that does not exist. Throws platform::Error
// when the file cannot be written.
ExportResult ExportTitle(Module& m, const QString& rowKey, const QString& folder);

// Adds the title of the file at path to the open collection under the
// lowest free ID from 1 to 100000 (beyond that the highest ID + 1), not
// lent, and makes it the current title. False, with nothing added, for a
// file that is no title file (its Basics "Format" names no medium, or it is
// far larger than any title file). Throws platform::Error when the file
// cannot be read or the title cannot be stored.
bool ImportTitle(Module& m, const QString& path);

// The lowest ID from 1 to 100000 that the table (or the list of IDs) does
// not hold, else the highest ID + 1. Moves the recordset.
long long LowestFreeID(dao::Recordset& rs);
long long LowestFreeID(const QStringList& ids);

} // namespace sc
