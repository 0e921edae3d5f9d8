#pragma once
// A new collection from a delimited text file: the line reader (encoding
// found by itself), the splitting of a line into values, and the import of
// every line as one title of a medium. No window here; the import dialog
// drives it.

#include "core/WriteRecord.h"

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QFile;
class QStringDecoder;

namespace sc::exchange {

// The "property" of a value position that no property was assigned to.
inline QString NotAssigned() { return QStringLiteral("(not assigned)"); }

// How many of the characters at positions 1 to `position` (1-based,
// included) of line equal ch; 0 for an empty ch.
int CountChar(const QString& line, int position, const QString& ch);

// The values of a line, cut at every separator outside a quotation. A
// quotation mark opens a quotation only at the start of a value; inside it
// two marks in a row are one mark of the value, and the last of an odd
// number of marks in a row closes it right before a separator or the line
// end (the opening and closing marks are not part of the value). Any other lone mark in a quotation is data, so values written with
// their marks doubled, as the Table export and spreadsheet programs write
// them, and the older `"The 12" Single";"2000"` both read back. A quotation
// that holds a lone mark when it reaches a line break, or that the line end
// finds open, was none: its opening mark is data and the value is read
// again as plain text, so `"Weird Al" Yankovic Live;1999` keeps its marks.
// (The line reader ends a line inside a quotation only where it found it to
// be none.) With the separator or a line break as the quotation mark there
// is no quoting. Nothing else cuts (other characters, a backslash included,
// are data); an empty separator cuts nothing; a line that is empty once its
// marks go gives no value. Values are not trimmed.
QStringList SplitLine(const QString& line, const QString& separator, const QString& quote);

namespace detail {
struct ValueSpan {
    qsizetype from, to;   // [from, to) of the line
    bool quoted;          // inside a quotation: its doubled marks are one mark
};
} // namespace detail

// SplitLine on the UTF-8 bytes of a line, for a separator and a quotation
// mark that are plain ASCII (the usual case). The values point into the
// line, or into a copy of their own when doubled marks had to be made one.
class Utf8LineSplitter {
public:
    static bool handles(const QString& separator, const QString& quote);
    Utf8LineSplitter(const QString& separator, const QString& quote);
    const std::vector<QByteArrayView>& split(QByteArrayView line);

private:
    bool cut_, quoted_;
    char separator_, quote_;
    std::vector<detail::ValueSpan> spans_;
    std::vector<QByteArrayView> values_;
    QByteArray unescaped_;   // values whose doubled marks were made one
};

// The properties an import can fill for a medium ("T", "L", "D"): every field
// of its table but ID and (DVD) Cart, in table order.
QStringList ImportableProperties(QChar medium);

// Reads a text file line by line. A line ends in CR LF, LF or CR alone.
// With a quotation mark (an ASCII one, as the import offers), a line break
// inside a quotation belongs to the line: a quoted value may hold line
// breaks, as the Table export writes memo values. Quotations open and close
// as SplitLine has them (a line break closes one as the line end does), so
// the separator is needed to tell where a value starts; one that holds a
// lone mark when it reaches a line break, or the end of the file, was none,
// and the line ends at the first line break after its opening mark. The
// file is UTF-8 when it starts with the UTF-8 byte order mark or is valid
// UTF-8 throughout, else Windows-1252.
class TextLines {
public:
    // Throws platform::Error when the file cannot be read.
    explicit TextLines(const QString& path, const QString& quote = QString(), const QString& separator = QString());
    ~TextLines();
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    bool utf8() const { return utf8_; }
    // The file is valid UTF-8 throughout (plain ASCII included).
    bool cleanUtf8() const { return cleanUtf8_; }
    // Every line, empty ones included (a final line break ends the last
    // line; it does not start another).
    qint64 lineCount() const { return lines_; }
    // The line of the file (1-based, every line break counted) where a
    // quotation began that the end of the file finds open; 0 when none did.
    // The last line then holds the rest of the file.
    qint64 unclosedQuotationLine() const { return unclosedAt_; }
    // The next line into *line; false at the end. Throws platform::Error
    // when the file cannot be read.
    bool next(QString* line);
    // The next line's bytes, without its line break; they last until the
    // next call. decode() makes them text.
    bool nextBytes(QByteArrayView* line);
    QString decode(QByteArrayView bytes) const;

private:
    void scan(QChar separator);
    void readChunks(const std::function<void(const QByteArray& chunk, qsizetype from)>& take);
    void rewind();
    bool fill();

    QString path_;
    int quote_ = -1;        // the quotation mark's byte; -1: none
    QByteArray separator_;  // the separator's bytes in the file's encoding
    std::unique_ptr<QFile> file_;
    bool utf8_ = false, cleanUtf8_ = false, bom_ = false;
    qint64 lines_ = 0, unclosedAt_ = 0;
    QByteArray buf_;
    qsizetype at_ = 0;
    bool eof_ = false;
    qsizetype openIn_ = -1;   // where in the line just read a quotation began that the file's end found open
    std::function<void(QByteArrayView)> onRead_;   // sees every byte read, while scanning
};

// The values of the first line of a text file (empty for an empty file).
// Throws platform::Error when the file cannot be read.
QStringList FirstLineValues(const QString& path, const QString& separator, const QString& quote);

// Copies the pictures an import names into the picture folder: only
// regular files (links followed) named jpg, jpeg, gif, bmp or png, under a
// size cap, whose content reads as a picture of one of those kinds; a
// relative name is taken in the text file's folder. A file already in the folder with
// the same content is used as it is; a different file of that name is never
// replaced: the copy takes the first free name "name (2).ext", "name (3).ext"...
class PictureImport {
public:
    static constexpr qint64 kMaxBytes = 32 * 1024 * 1024;

    // The copies are written into run's record (else one of its own), so
    // that they stand or fall with the import.
    PictureImport(const QString& textFolder, const QString& pictureFolder, qint64 maxBytes = kMaxBytes,
                  platform::WriteRecord* run = nullptr);
    // The file name in the picture folder for a value, or "" when the value
    // names no picture that can be taken. Throws platform::Error when the
    // picture folder cannot be written.
    QString take(const QString& value);
    // Removes the files take() wrote, for an import that failed; a picture
    // that was in the folder before stays, and so does one that is no
    // longer the file take() wrote.
    void takeBack();

private:
    QString textFolder_, pictureFolder_;
    qint64 maxBytes_;
    platform::WriteRecord own_;
    platform::WriteRecord* run_;
    QHash<QString, QString> done_;   // canonical source path -> name in the folder
};

struct TextImportRequest {
    QString textFile;
    QChar medium;                // "T", "L" or "D"
    QString separator;           // one character, or empty
    QString quote;               // a quotation mark, or empty
    QStringList properties;      // per value position: a property or NotAssigned()
    QString pictureFolder;
};

struct TextImportResult {
    qint64 lines = 0;    // lines read, empty ones included
    qint64 titles = 0;   // titles stored
};

struct TextImportProgress {
    std::function<void(qint64 lines)> start;   // the line count, before the first line
    std::function<void(qint64 line)> step;     // lines read so far (now and then, and at the end)
};

// Builds the new collection at `path`: a copy of the collection template
// with Data "Status" "1" and one title of the medium for every non-empty line
// whose Title value is not empty, numbered 1, 2, 3 ... in file order, all in
// one transaction. The file gets its name (replacing one there) only once it
// is whole. Throws platform::Error; nothing is left at `path` then.
TextImportResult ImportTextFile(const TextImportRequest& request, const QString& templatePath,
                                const QString& enginePasswordConnect, const QString& path,
                                const TextImportProgress& progress = {});

} // namespace sc::exchange
