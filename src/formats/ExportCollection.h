#pragma once
// Export of the open collection: every title into a copy of the export
// template (a database file whose tables take the collection's fields by
// position), or the titles of one medium into a text file in the styles
// Cascading and Table. No window here; the export dialog drives it.

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>

namespace dao {
class Recordset;
}

namespace sc::exchange {

// Called with the number of records written so far (now and then, and once
// at the end).
using ExportProgress = std::function<void(qint64 done)>;

// The properties a text export can write of a medium ("T", "L", "D"): every
// field of its table but ID, Picture, Customer, RentDate and (DVD) Cart, in
// table order.
QStringList ExportableProperties(QChar medium);
// The long texts, offered for the Cascading style only.
bool IsMemoProperty(const QString& property);
// The column list a text export starts with, in the order it is written.
const QStringList& DefaultExportColumns(QChar medium);

// The file name of a collection without its extension: ".twdb" is dropped
// in any letter case, else the last suffix.
QString ExportBaseName(const QString& collectionPath);

enum class TextStyle { Cascading = 0, Table = 1 };

struct TextExportOptions {
    TextStyle style = TextStyle::Cascading;
    QString separator = QStringLiteral(",");
    QString quote = QStringLiteral("\"");   // around each value and name; "" for none
};

struct TextExportResult {
    qint64 titles = 0;
    // False when a value held a character the file's code page (Windows-1252)
    // has no byte for; it was written as "?".
    bool lossless = true;
};

// Writes the titles of `titles` (a title table; nullptr for none) with the
// given columns to `path`, replacing the file there only once it is whole:
// Cascading writes "name: value" per column and an empty line per title;
// Table writes a header line of the column names and one line per title.
// Values go out as stored, unescaped; lines end in CR LF. Columns the table
// lacks are written empty. Throws platform::Error when the file cannot be
// written or the collection read; nothing is left at `path` then.
TextExportResult ExportText(dao::Recordset* titles, const QStringList& columns, const TextExportOptions& options,
                            const QString& path, const ExportProgress& progress = {});

// Copies every record of the three title tables, field by field by position
// and ID included, into a copy of the export template at `templatePath` and
// gives the copy the name `path` (replacing a file there) once it is whole.
// `records` receives the number of records to copy before the first one.
// Throws platform::Error; nothing is left at `path` then.
void ExportDatabase(dao::Recordset& tape, dao::Recordset& ld, dao::Recordset& dvd, const QString& templatePath,
                    const QString& path, const std::function<void(qint64 records)>& records = {},
                    const ExportProgress& progress = {});

} // namespace sc::exchange
