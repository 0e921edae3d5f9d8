#pragma once
#include <QString>
#include <memory>

namespace dao {
class Database;
class Recordset;
}

namespace sc {

struct Module;

// The database and dynasets of one collection file, as OpenDatabase holds
// them before they become the program's shared handles.
struct CollectionHandles {
    std::shared_ptr<dao::Database> db;
    std::shared_ptr<dao::Recordset> dvd, ld, tape, data;
    void close();
};

enum class ConvertResult {
    Converted,   // the file at path is a version 3.0 collection now; old handles closed
    Declined,    // the person said No: nothing changed
    Failed       // reported; the old file is as it was and no backup was made
};

// Converts the version 2 collection at path, open in old, after asking.
// The new collection is built beside the old file under a temporary name
// and renamed over it only after every title was copied and the backup
// (path + ".bak") was written.
ConvertResult ConvertDatabase(Module& m, CollectionHandles& old, const QString& path);

} // namespace sc
