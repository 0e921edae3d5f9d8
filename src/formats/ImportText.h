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
// quotation mark opens a quotation only at the start of a value and closes
// it only right before a separator or the line end; those two marks are not
// part of the value, and any other mark is data, so the Table export's
// `"The 12" Single";"2000"` reads back as it was written. A quotation that
// the line end finds open runs to the end. With the separator as the
// quotation mark there is no quoting. Nothing else cuts (other characters,
// a backslash included, are data); an empty separator cuts nothing; a line
// that is empty once its marks go gives no value. Values are not trimmed.
QStringList SplitLine(const QString& line, const QString& separator, const QString& quote);

// SplitLine on the UTF-8 bytes of a line, for a separator and a quotation
// mark that are plain ASCII (the usual case), without a copy of each value:
// the values point into the line.
class Utf8LineSplitter {
public:
    static bool handles(const QString& separator, const QString& quote);
    Utf8LineSplitter(const QString& separator, const QString& quote);
    const std::vector<QByteArrayView>& split(QByteArrayView line);

private:
    bool cut_, quoted_;
    char separator_, quote_;
    std::vector<std::pair<qsizetype, qsizetype>> spans_;
    std::vector<QByteArrayView> values_;
};

// The properties an import can fill for a medium ("T", "L", "D"): every field
// of its table but ID and (DVD) Cart, in table order.
QStringList ImportableProperties(QChar medium);

// Reads a text file line by line. A line ends in CR LF, LF or CR alone.
// With a quotation mark (an ASCII one, as the import offers), a line break
// inside a quotation belongs to the line: a quoted value may hold line
// breaks, as the Table export writes memo values. Quotations open and close
// as SplitLine has them, so the separator is needed to tell where a value
// starts. The file is UTF-8 when it starts with the UTF-8 byte order mark or
// is valid UTF-8 throughout, else Windows-1252.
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
