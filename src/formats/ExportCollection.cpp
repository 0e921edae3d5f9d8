/*
 * Writes titles out, either as Windows-1252 text or as records in a copy of a template database,
 * and supplies the property and default column lists for each medium. Both exports take the same
 * path: openWriter() starts a temporary file, the records are streamed into it, and commitWriter()
 * comes last, so an error thrown on the way never reaches the commit. Text collects in a
 * ChunkedOutput, which has to be flushed before the commit. Database records go through one
 * transaction on the temporary file, which has to be closed before the commit.
 */
#include "formats/ExportCollection.h"

#include "core/AtomicFile.h"
#include "core/Error.h"
#include "core/Win1252.h"
#include "core/dao.h"
#include "store/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <string>
#include <vector>

namespace sc::exchange {

namespace {

const QStringList kMemos = {QStringLiteral("Extras"), QStringLiteral("Cast"), QStringLiteral("Notes"),
                            QStringLiteral("Alternative Titles")};

// Written out in pieces of about this size.
constexpr size_t kChunk = 1 << 20;
// Counted in records, so that the progress callback does not slow down every single one.
constexpr qint64 kProgressEvery = 512;

QString cannotWrite(const QString& path, const QString& why)
{
    // Both texts go into a single arg() call, so a "%2" that happens to be part of the path is not
    // taken for a placeholder.
    return QStringLiteral("The Export File '%1' could not be written.\n%2").arg(path, why);
}

// Appends UTF-8 text as Windows-1252 bytes; a character the code page
// lacks (or a broken sequence) becomes "?" and clears *lossless. Runs of
// plain ASCII, by far the most text, are copied as they are.
void appendAnsi(std::string& out, QByteArrayView utf8, bool* lossless)
{
    // Unsigned, because a plain char may be signed and bytes from 0x80 up would then compare as
    // negative.
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const auto* run = p;
        while (p < end && *p < 0x80)
            ++p;
        if (p > run)
            out.append(reinterpret_cast<const char*>(run), size_t(p - run));
        if (p == end)
            break;
        const unsigned char b = *p;
        const qsizetype left = end - p;
        // The values for a byte that starts no usable sequence: U+FFFD, which the code page lacks,
        // and a length of one, so the loop moves on. A text cut off after E2 82 thus gives two
        // question marks.
        char32_t cp = 0xFFFD;
        int len = 1;
        // C0 and C1 could only start overlong forms and are left out. The test of left keeps the
        // reads inside the text. For C3 A9 the result is 3 << 6 | 0x29 = 0xE9, an e with acute
        // accent.
        if (b >= 0xC2 && b <= 0xDF && left >= 2) {
            cp = char32_t(b & 0x1F) << 6 | (p[1] & 0x3F);
            len = 2;
        } else if ((b & 0xF0) == 0xE0 && left >= 3) {
            // For the euro sign, E2 82 AC, this gives 0x2000 | 0x80 | 0x2C = 0x20AC, which
            // Windows-1252 stores as the single byte 0x80.
            cp = char32_t(b & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            len = 3;
        } else if ((b & 0xF8) == 0xF0 && left >= 4) {
            cp = char32_t(b & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
            len = 4;
        }
        unsigned char byte = 0;
        if (platform::win1252::fromUnicode(cp, &byte)) {
            out.push_back(char(byte));
        } else {
            // The flag is only ever cleared here, so one flag can gather the losses of a whole
            // export.
            out.push_back('?');
            *lossless = false;
        }
        p += len;
    }
}

void appendAnsi(std::string& out, const QString& text, bool* lossless)
{
    // Held in a variable because the view passed on points into these bytes.
    const QByteArray u = text.toUtf8();
    appendAnsi(out, QByteArrayView(u), lossless);
}

// With a quotation mark, each mark inside a value written from `from` on
// is doubled, as spreadsheet programs write them, so the import can tell a
// mark of the value from the one that closes it.
void doubleMarks(std::string& out, size_t from, const std::string& mark)
{
    // An empty mark has to stop here: it would match at each position below without moving i
    // forward, and the loop would not end.
    if (mark.empty() || out.find(mark, from) == std::string::npos)
        return;
    // The value is taken out and written back in one pass. With a quotation mark as mark, 12" disc
    // becomes 12"" disc.
    const std::string value = out.substr(from);
    out.resize(from);
    for (size_t i = 0; i < value.size();) {
        if (value.compare(i, mark.size(), mark) == 0) {
            out += mark;
            out += mark;
            i += mark.size();
        } else {
            out += value[i++];
        }
    }
}

// Collects output in memory and hands it to the writer in large pieces. Nothing is written on
// destruction, so flush() has to be called after the last text.
class ChunkedOutput {
public:
    // A quarter more than one piece is reserved, 1310720 bytes, because a piece is checked only
    // after a whole title and usually runs somewhat over.
    explicit ChunkedOutput(platform::AtomicFileWriter& w) : w_(w) { buf_.reserve(kChunk + (kChunk >> 2)); }
    std::string& buffer() { return buf_; }
    void maybeFlush()
    {
        if (buf_.size() >= kChunk)
            flush();
    }
    void flush()
    {
        if (!buf_.empty() && !w_.write(buf_.data(), qsizetype(buf_.size())))
            throw platform::Error(cannotWrite(w_.path(), w_.errorString()));
        buf_.clear();   // keeps the room for the next piece
    }

private:
    platform::AtomicFileWriter& w_;
    std::string buf_;
};

void openWriter(platform::AtomicFileWriter& w)
{
    // What a killed export or import left goes first; a copy still
    // writing keeps its files.
    platform::removeTemporaryLeftovers();
    QString why;
    if (!w.open(&why))
        throw platform::Error(cannotWrite(w.path(), why));
}

// Call it only after all data has been handed to the writer; a failure is thrown like any other
// write error.
void commitWriter(platform::AtomicFileWriter& w)
{
    QString why;
    if (!w.commit(&why))
        throw platform::Error(cannotWrite(w.path(), why));
}

} // namespace

// Lists the fields of the medium's title table in table order, without those named below. An
// unknown medium gives an empty list.
QStringList ExportableProperties(QChar medium)
{
    const schema::Table* t = schema::titleTable(medium);
    if (!t)
        return {};
    static const QStringList left = {QStringLiteral("ID"), QStringLiteral("Picture"), QStringLiteral("Customer"),
                                     QStringLiteral("RentDate"), QStringLiteral("Cart")};
    QStringList out;
    for (const schema::Field& f : t->fields)
        if (!left.contains(f.name))
            out << f.name;
    return out;
}

bool IsMemoProperty(const QString& property) { return kMemos.contains(property); }

// The lists are static, so the returned reference stays valid. An unknown medium gives the empty
// list. The names are looked up as field names by ExportText(), so they have to be spelled as in
// the table.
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
    const QString name = QFileInfo(collectionPath).fileName();
    // Cuts the five characters of the extension in any case, so Films.TWDB gives Films.
    if (name.endsWith(QLatin1String(".twdb"), Qt::CaseInsensitive))
        return name.left(name.size() - 5);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes, so My.Films.mdb gives My.Films. A name whose only dot comes
    // first, such as .films, is kept whole.
    return dot > 0 ? name.left(dot) : name;
}

// Streams the titles into a text file, one line per title for Table or one "name: value" line per
// column for Cascading. Without a recordset, Table still writes its heading line and Cascading an
// empty file.
TextExportResult ExportText(dao::Recordset* titles, const QStringList& columns, const TextExportOptions& o,
                            const QString& path, const ExportProgress& progress)
{
    TextExportResult result;
    platform::AtomicFileWriter writer(path);
    openWriter(writer);
    ChunkedOutput out(writer);
    std::string& buf = out.buffer();
    bool* lossless = &result.lossless;

    // Encoded once up front, since the loops below append them for each value as raw bytes.
    std::string separator, quote;
    appendAnsi(separator, o.separator, lossless);
    appendAnsi(quote, o.quote, lossless);
    const bool table = o.style == TextStyle::Table;

    // Column names as they are written: "name: " for Cascading.
    std::vector<std::string> names;
    for (const QString& c : columns) {
        std::string n;
        appendAnsi(n, c, lossless);
        names.push_back(n);
    }
    if (table) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (i > 0)
                buf += separator;
            buf += quote;
            // Remembers where the text starts after the opening mark, so that doubleMarks()
            // changes the text and not the marks around it.
            const size_t at = buf.size();
            buf += names[i];
            doubleMarks(buf, at, quote);
            buf += quote;
        }
        buf += "\r\n";
    }

    if (titles) {
        std::vector<int> fields;
        for (const QString& c : columns)
            fields.push_back(titles->fieldIndex(c));
        // The row is addressed by position in fields, not by field number, so index i matches
        // columns[i] and names[i].
        titles->readAll(fields, [&](const dao::Recordset::RowView& row) {
            if (table) {
                for (size_t i = 0; i < fields.size(); ++i) {
                    if (i > 0)
                        buf += separator;
                    buf += quote;
                    const size_t at = buf.size();
                    appendAnsi(buf, row.utf8(int(i)), lossless);
                    doubleMarks(buf, at, quote);
                    buf += quote;
                }
                buf += "\r\n";
            } else {
                for (size_t i = 0; i < fields.size(); ++i) {
                    buf += names[i];
                    buf += ": ";
                    appendAnsi(buf, row.utf8(int(i)), lossless);
                    buf += "\r\n";
                }
                // The blank line is what separates one title from the next in this style.
                buf += "\r\n";
            }
            ++result.titles;
            // Checked between titles, so a single title may push the buffer past the size of a
            // piece.
            out.maybeFlush();
            // With 1300 titles the callback gets 512 and 1024 here and 1300 from the last call
            // after the commit.
            if (progress && result.titles % kProgressEvery == 0)
                progress(result.titles);
        });
    }
    // The rest of the buffer has to reach the writer before the commit, or the end of the text
    // would be lost.
    out.flush();
    commitWriter(writer);
    if (progress)
        progress(result.titles);
    return result;
}

// Copies the three title tables into a copy of the template, table by table under the same names.
// The template has to contain each table with the same number of fields, in the same order, as
// values are copied by position.
void ExportDatabase(dao::Recordset& tape, dao::Recordset& ld, dao::Recordset& dvd, const QString& templatePath,
                    const QString& path, const std::function<void(qint64 records)>& records,
                    const ExportProgress& progress)
{
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        throw platform::Error(
            QStringLiteral("The export template '%1' could not be read.\n%2").arg(templatePath, source.errorString()));
    // Read completely before the writer is opened, so a template that cannot be opened fails
    // before any output is started.
    const QByteArray templateBytes = source.readAll();
    source.close();

    dao::Recordset* sources[] = {&tape, &ld, &dvd};
    // The total over all three tables is announced first, so the caller can set the range that
    // progress later counts towards.
    if (records) {
        qint64 total = 0;
        for (dao::Recordset* rs : sources)
            total += rs->recordCount();
        records(total);
    }

    platform::AtomicFileWriter writer(path);
    openWriter(writer);
    // The flush matters because the database engine opens the temporary file by its path and has
    // to find the whole template there.
    if (!writer.write(templateBytes) || !writer.flush())
        throw platform::Error(cannotWrite(path, writer.errorString()));

    qint64 done = 0;
    {
        // The copy has no engine password, as the template has none.
        auto target = dao::Database::open(writer.temporaryPath());
        // One transaction spans all three tables, which spares a commit per record and keeps a
        // failure halfway from being committed.
        dao::Transaction tx(*target);
        for (dao::Recordset* rs : sources) {
            const QString name = rs->tableName();
            if (!target->hasTable(name))
                throw platform::Error(
                    QStringLiteral("The export template '%1' has no table '%2'.").arg(templatePath, name));
            auto into = target->openRecordset(name);
            const int n = rs->fieldCount();
            if (into->fieldCount() != n)
                throw platform::Error(QStringLiteral("The table '%1' of the export template '%2' does not have the "
                                                     "fields of the collection.")
                                          .arg(name, templatePath));
            std::vector<int> fields(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                fields[size_t(i)] = i;
            // Reused for each row. The views point into the current row, so they are handed to
            // addRecord() before the next row is read.
            std::vector<QByteArrayView> values(static_cast<size_t>(n));
            rs->readAll(fields, [&](const dao::Recordset::RowView& row) {
                for (int i = 0; i < n; ++i)
                    values[size_t(i)] = row.utf8(i);   // null for NULL
                into->addRecord(values);
                ++done;
                if (progress && done % kProgressEvery == 0)
                    progress(done);
            });
        }
        tx.commit();
        // Database and transaction have to be finished inside this block, because commitWriter()
        // then takes over the same file.
        target->close();
    }
    commitWriter(writer);
    if (progress)
        progress(done);
}

} // namespace sc::exchange
