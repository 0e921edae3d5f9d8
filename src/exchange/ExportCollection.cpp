/*
 * Writes titles either to a Windows-1252 text file or into a copy of a template database. Both
 * ways fill an AtomicFileWriter and commit it only after everything has been written; a failure
 * throws platform::Error before that point. The text export collects bytes in a ChunkedOutput,
 * which passes them on in large pieces, while the database export opens the writer's temporary
 * file with the database engine and copies the records table by table. The remaining functions
 * supply the property lists and the base name for an export.
 */
#include "exchange/ExportCollection.h"

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Win1252.h"
#include "platform/dao.h"
#include "store/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <vector>

namespace sc::exchange {

namespace {

const QStringList kMemos = {QStringLiteral("Extras"), QStringLiteral("Cast"), QStringLiteral("Notes"),
                            QStringLiteral("Alternative Titles")};

// Written out in pieces of about this size.
constexpr qsizetype kChunk = 1 << 20;
constexpr qint64 kProgressEvery = 512;

QString cannotWrite(const QString& path, const QString& why)
{
    return QStringLiteral("The Export File '%1' could not be written.\n%2").arg(path, why);
}

// Appends UTF-8 text as Windows-1252 bytes; a character the code page
// lacks becomes "?" and clears *lossless.
void appendAnsi(QByteArray& out, QByteArrayView utf8, bool* lossless)
{
    // ASCII bytes are the same in UTF-8 and Windows-1252, so plain text is copied without a detour
    // through QString.
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        out.append(utf8.data(), utf8.size());
        return;
    }
    const QString text = QString::fromUtf8(utf8);
    // Once the flag is cleared it stays so for the whole export, and the costlier check is skipped
    // from then on.
    if (*lossless && !platform::win1252::canEncode(text))
        *lossless = false;
    out.append(platform::win1252::encode(text));
}

void appendAnsi(QByteArray& out, const QString& text, bool* lossless)
{
    const QByteArray u = text.toUtf8();
    appendAnsi(out, QByteArrayView(u), lossless);
}

// Callers append straight to buffer() and call maybeFlush() between titles. What is still in the
// buffer at the end is written only by an explicit flush(); there is no destructor that would do
// it, as a failed write has to throw.
class ChunkedOutput {
public:
    // A quarter more than the flush limit is reserved, so the title that crosses the limit seldom
    // makes the buffer grow.
    explicit ChunkedOutput(platform::AtomicFileWriter& w) : w_(w) { buf_.reserve(kChunk + (kChunk >> 2)); }
    QByteArray& buffer() { return buf_; }
    void maybeFlush()
    {
        if (buf_.size() >= kChunk)
            flush();
    }
    void flush()
    {
        if (!buf_.isEmpty() && !w_.write(buf_))
            throw platform::Error(cannotWrite(w_.path(), w_.errorString()));
        // Cleared in place: the reference that ExportText took from buffer() stays valid.
        buf_.clear();
    }

private:
    platform::AtomicFileWriter& w_;
    QByteArray buf_;
};

void openWriter(platform::AtomicFileWriter& w)
{
    QString why;
    if (!w.open(&why))
        throw platform::Error(cannotWrite(w.path(), why));
}

void commitWriter(platform::AtomicFileWriter& w)
{
    QString why;
    if (!w.commit(&why))
        throw platform::Error(cannotWrite(w.path(), why));
}

} // namespace

QStringList ExportableProperties(QChar medium)
{
    const schema::Table* t = schema::titleTable(medium);
    if (!t)
        return {};
    // These fields are not offered for export. Names are compared exactly, including case.
    static const QStringList left = {QStringLiteral("ID"), QStringLiteral("Picture"), QStringLiteral("Customer"),
                                     QStringLiteral("RentDate"), QStringLiteral("Cart")};
    QStringList out;
    for (const schema::Field& f : t->fields)
        if (!left.contains(f.name))
            out << f.name;
    return out;
}

bool IsMemoProperty(const QString& property) { return kMemos.contains(property); }

// Returns a reference to a static list, so callers may keep it. The order is the column order, and
// it differs between the media.
const QStringList& DefaultExportColumns(QChar medium)
{
    static const QStringList tape = {
        "Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Date", "Language", "Subtitles",
        "Extras", "Aspect Ratio", "Sound Mix", "Color", "Video Norm", "System", "SP / EP", "Source", "Studio",
        "Price", "THX Certified", "Closed Captioned", "Director", "Producer", "Writer", "Released", "Length",
        "Position", "Channel", "Status", "Retailer", "Price Paid", "Box Set", "Cinematographer", "Editor",
        "Composer", "StarsMovie", "StarsAudio", "StarsVideo", "StarsExtras", "Picture Caption", "Cast", "Notes",
        "Alternative Titles", "URL"};
    static const QStringList ld = {
        "Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Date", "Language", "Subtitles",
        "Extras", "Aspect Ratio", "Sound Mix", "Color", "Video Norm", "CLV / CAV", "Sides", "Chapters", "Studio",
        "Price", "THX Certified", "Closed Captioned", "Director", "Producer", "Writer", "Cast", "Notes",
        "Alternative Titles", "URL", "Retailer", "Price Paid", "Box Set", "Cinematographer", "Editor", "Composer",
        "StarsMovie", "StarsAudio", "StarsVideo", "StarsExtras", "Picture Caption", "Status", "Released"};
    static const QStringList dvd = {
        "Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Date", "Language", "Subtitles",
        "Extras", "Aspect Ratio", "Sound Mix", "Color", "Video Norm", "Region Code", "Discs", "Chapters", "Format",
        "Packaging", "Studio", "Price", "THX Certified", "Closed Captioned", "Interactive Menus", "16:9 Enhanced",
        "Director", "Producer", "Writer", "Cast", "Notes", "Alternative Titles", "URL", "Retailer", "Price Paid",
        "Box Set", "Cinematographer", "Editor", "Composer", "StarsMovie", "StarsAudio", "StarsVideo",
        "StarsExtras", "Picture Caption", "Status", "Released", "Bitrate"};
    // Gives an unknown medium something to refer to, as the function returns a reference.
    static const QStringList none;
    switch (medium.unicode()) {
    case 'T':
        return tape;
    case 'L':
        return ld;
    case 'D':
        return dvd;
    default:
        return none;
    }
}

QString ExportBaseName(const QString& collectionPath)
{
    // Only the last extension goes: "Films.old.twdb" gives "Films.old" and "Films.mdb" gives
    // "Films".
    const QString name = QFileInfo(collectionPath).fileName();
    if (name.endsWith(QLatin1String(".twdb"), Qt::CaseInsensitive))
        return name.left(name.size() - 5);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 starts the name rather than an extension, so ".films" stays whole.
    return dot > 0 ? name.left(dot) : name;
}

// Writes the columns in the given order. Without a recordset the Table style still yields its
// heading line and the other style an empty file. The result tells how many titles were written
// and whether each character had a place in the code page.
TextExportResult ExportText(dao::Recordset* titles, const QStringList& columns, const TextExportOptions& o,
                            const QString& path, const ExportProgress& progress)
{
    TextExportResult result;
    platform::AtomicFileWriter writer(path);
    openWriter(writer);
    ChunkedOutput out(writer);
    QByteArray& buf = out.buffer();
    bool* lossless = &result.lossless;

    // Separator, quote and column names are converted once, before the loop over the titles. They
    // too can clear the lossless flag.
    QByteArray separator, quote;
    appendAnsi(separator, o.separator, lossless);
    appendAnsi(quote, o.quote, lossless);
    const bool table = o.style == TextStyle::Table;

    // Column names as they are written: "name: " for Cascading.
    std::vector<QByteArray> names;
    for (const QString& c : columns) {
        QByteArray n;
        appendAnsi(n, c, lossless);
        names.push_back(n);
    }
    if (table) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (i > 0)
                buf += separator;
            buf += quote;
            buf += names[i];
            buf += quote;
        }
        buf += "\r\n";
    }

    if (titles) {
        // Kept parallel to columns: fields[i] belongs to names[i], and position i of a row is the
        // i-th requested field, not the field's index in the table.
        std::vector<int> fields;
        for (const QString& c : columns)
            fields.push_back(titles->fieldIndex(c));
        titles->readAll(fields, [&](const dao::Recordset::RowView& row) {
            if (table) {
                for (size_t i = 0; i < fields.size(); ++i) {
                    if (i > 0)
                        buf += separator;
                    buf += quote;
                    appendAnsi(buf, row.utf8(int(i)), lossless);
                    buf += quote;
                }
                buf += "\r\n";
            } else {
                // One "name: value" line per column, then an empty line that ends the title. The
                // quote and the separator play no part here.
                for (size_t i = 0; i < fields.size(); ++i) {
                    buf += names[i];
                    buf += ": ";
                    appendAnsi(buf, row.utf8(int(i)), lossless);
                    buf += "\r\n";
                }
                buf += "\r\n";
            }
            ++result.titles;
            // Flushed only between titles, so the buffer can exceed the limit by one title.
            out.maybeFlush();
            if (progress && result.titles % kProgressEvery == 0)
                progress(result.titles);
        });
    }
    // The rest has to leave the buffer before the commit, or the end of the file would be lost.
    out.flush();
    commitWriter(writer);
    // Reports the final count, which the loop skips unless it is a multiple of 512: with 1000
    // titles the calls are 512 and 1000.
    if (progress)
        progress(result.titles);
    return result;
}

// Copies the template's bytes to the temporary file, opens that as a database and adds the records
// of the three recordsets to the tables of the same names. Fields are matched by position, not by
// name.
void ExportDatabase(dao::Recordset& tape, dao::Recordset& ld, dao::Recordset& dvd, const QString& templatePath,
                    const QString& path, const std::function<void(qint64 records)>& records,
                    const ExportProgress& progress)
{
    // The template is read in full before the writer is opened, so an unreadable template fails
    // before any output is begun.
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        throw platform::Error(
            QStringLiteral("The export template '%1' could not be read.\n%2").arg(templatePath, source.errorString()));
    const QByteArray templateBytes = source.readAll();
    source.close();

    dao::Recordset* sources[] = {&tape, &ld, &dvd};
    // The total is announced before copying starts, so that a progress display can set its range;
    // the later progress calls count across all three tables.
    if (records) {
        qint64 total = 0;
        for (dao::Recordset* rs : sources)
            total += rs->recordCount();
        records(total);
    }

    platform::AtomicFileWriter writer(path);
    openWriter(writer);
    // The engine opens the file by name next, so the bytes must have left the writer's buffer.
    if (!writer.write(templateBytes) || !writer.flush())
        throw platform::Error(cannotWrite(path, writer.errorString()));

    qint64 done = 0;
    {
        // The copy has no engine password, as the template has none.
        auto target = dao::Database::open(writer.temporaryPath());
        // One transaction spans all three tables; an exception leaves the block before tx.commit()
        // is reached.
        dao::Transaction tx(*target);
        for (dao::Recordset* rs : sources) {
            const QString name = rs->tableName();
            if (!target->hasTable(name))
                throw platform::Error(
                    QStringLiteral("The export template '%1' has no table '%2'.").arg(templatePath, name));
            auto into = target->openRecordset(name);
            const int n = rs->fieldCount();
            // Copying by position needs equal field counts. Only the number is compared, so the
            // template's fields must also be in the same order.
            if (into->fieldCount() != n)
                throw platform::Error(QStringLiteral("The table '%1' of the export template '%2' does not have the "
                                                     "fields of the collection.")
                                          .arg(name, templatePath));
            std::vector<int> fields(static_cast<size_t>(n));
            // Requests each field in table order, so row position and field index are the same
            // below.
            for (int i = 0; i < n; ++i)
                fields[size_t(i)] = i;
            std::vector<QVariant> values(static_cast<size_t>(n));
            rs->readAll(fields, [&](const dao::Recordset::RowView& row) {
                // Null stays null and is kept apart from an empty text; other values are handed
                // over as text. The vector is reused, which is sound because each position is
                // overwritten for every record.
                for (int i = 0; i < n; ++i)
                    values[size_t(i)] = row.isNull(i) ? QVariant() : QVariant(row.text(i));
                into->addRecord(values);
                ++done;
                if (progress && done % kProgressEvery == 0)
                    progress(done);
            });
        }
        tx.commit();
        // The database is closed before commitWriter, so the engine no longer holds the file when
        // it is put in place.
        target->close();
    }
    commitWriter(writer);
    if (progress)
        progress(done);
}

} // namespace sc::exchange
