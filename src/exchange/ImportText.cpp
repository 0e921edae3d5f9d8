/*
 * Turns a delimited text file into a new collection database. TextLines reads the file twice,
 * first to count the lines and settle the encoding, then to hand out one line at a time; SplitLine
 * cuts each line into values, and ImportTextFile puts these into the fields chosen for their
 * positions. PictureImport copies the pictures named in the file and returns the names they got.
 * The database is built in the temporary file of an AtomicFileWriter, which is committed only
 * after the import has gone through.
 */
#include "exchange/ImportText.h"

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Win1252.h"
#include "platform/dao.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVariant>
#include <vector>

namespace sc::exchange {

namespace {

constexpr qsizetype kReadChunk = 1 << 20;
constexpr qint64 kProgressEvery = 256;

QString cannotRead(const QString& path, const QString& why)
{
    return QStringLiteral("The Text File '%1' could not be read.\n%2").arg(path, why);
}

// Follows UTF-8 byte by byte across chunks: well-formed sequences only (no
// overlong forms, surrogates or values past U+10FFFF).
class Utf8Check {
public:
    // need_ counts the continuation bytes still due and lo_ and hi_ bound the next one, so a
    // sequence may be split between two calls. For C3 A9, C3 sets need_ to 1 and A9, lying within
    // 80 to BF, brings it back to 0.
    void feed(const char* p, qsizetype n)
    {
        for (qsizetype i = 0; i < n && ok_; ++i) {
            const auto b = static_cast<unsigned char>(p[i]);
            if (need_ == 0) {
                if (b < 0x80)
                    continue;
                lo_ = 0x80;
                hi_ = 0xBF;
                if (b >= 0xC2 && b <= 0xDF) {
                    need_ = 1;
                } else if (b >= 0xE0 && b <= 0xEF) {
                    need_ = 2;
                    // Only the second byte has special limits: after E0 anything below A0 would be
                    // overlong, and after ED anything above 9F would be a surrogate. F0 and F4
                    // below work likewise, for overlong forms and values past U+10FFFF.
                    if (b == 0xE0)
                        lo_ = 0xA0;
                    else if (b == 0xED)
                        hi_ = 0x9F;
                } else if (b >= 0xF0 && b <= 0xF4) {
                    need_ = 3;
                    if (b == 0xF0)
                        lo_ = 0x90;
                    else if (b == 0xF4)
                        hi_ = 0x8F;
                } else {
                    ok_ = false;
                }
            } else if (b < lo_ || b > hi_) {
                ok_ = false;
            } else {
                // From the third byte on the full range 80 to BF holds again.
                lo_ = 0x80;
                hi_ = 0xBF;
                --need_;
            }
        }
    }
    // A sequence still open at the end of the text is an error too, so ask only after the last
    // chunk.
    bool valid() const { return ok_ && need_ == 0; }

private:
    int need_ = 0;
    unsigned char lo_ = 0x80, hi_ = 0xBF;
    bool ok_ = true;
};

const QByteArray kBom("\xEF\xBB\xBF");

} // namespace

// Counts in the characters before position, without the one at position itself: for "a;b;c",
// position 3 and ";" the result is 1. Only the first character of ch matters, and a position past
// the end means the whole line.
int CountChar(const QString& line, int position, const QString& ch)
{
    if (ch.isEmpty())
        return 0;
    const QChar c = ch.at(0);
    const qsizetype end = qMin<qsizetype>(position, line.size());
    int n = 0;
    for (qsizetype i = 0; i < end; ++i)
        if (line.at(i) == c)
            ++n;
    return n;
}

// Only the first character of separator and quote is used. A separator counts when an even number
// of quotes precedes it: with ; and \" the line \"a;b\";c gives a;b and c. An empty separator
// leaves the line in one piece.
QStringList SplitLine(const QString& line, const QString& separator, const QString& quote)
{
    QStringList values;
    const bool cut = !separator.isEmpty(), quoted = !quote.isEmpty();
    const QChar s = cut ? separator.at(0) : QChar();
    const QChar q = quoted ? quote.at(0) : QChar();
    // A line of nothing but quotation marks is empty once they are gone.
    bool onlyQuotes = true;
    for (QChar c : line)
        if (!quoted || c != q) {
            onlyQuotes = false;
            break;
        }
    // An empty line ends up here as well, since the loop above finds nothing; both give an empty
    // list rather than one empty value.
    if (onlyQuotes)
        return values;

    auto piece = [&](qsizetype from, qsizetype to) {
        QString v = line.mid(from, to - from);
        // Removes each quotation mark in the value, not just the outer pair.
        if (quoted)
            v.remove(q);
        values << v;
    };
    int quotes = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted && c == q)
            ++quotes;
        if (cut && c == s && quotes % 2 == 0) {
            piece(start, i);
            start = i + 1;
        }
    }
    // The rest after the last separator is a value even when empty: a; gives two values, a and an
    // empty one.
    piece(start, line.size());
    return values;
}

// Leaves out fewer fields than the export list does; ID is missing because ImportTextFile numbers
// the titles itself.
QStringList ImportableProperties(QChar medium)
{
    const schema::Table* t = schema::titleTable(medium);
    if (!t)
        return {};
    QStringList out;
    for (const schema::Field& f : t->fields)
        if (f.name != QLatin1String("ID") && f.name != QLatin1String("Cart"))
            out << f.name;
    return out;
}

// ---------------------------------------------------------------- TextLines

TextLines::TextLines(const QString& path) : path_(path), file_(std::make_unique<QFile>(path))
{
    if (!QFileInfo(path).isFile())
        throw platform::Error(cannotRead(path, QStringLiteral("There is no such file.")));
    if (!file_->open(QIODevice::ReadOnly))
        throw platform::Error(cannotRead(path, file_->errorString()));
    // Runs before the first next(), which relies on utf8_ and on the file position that scan()
    // leaves behind.
    scan();
}

TextLines::~TextLines() = default;

void TextLines::scan()
{
    Utf8Check check;
    // Starting with a line break makes an empty file count as 0 lines.
    char last = '\n';
    bool first = true, bom = false;
    for (;;) {
        const QByteArray chunk = file_->read(kReadChunk);
        if (chunk.isEmpty()) {
            if (file_->error() != QFileDevice::NoError)
                throw platform::Error(cannotRead(path_, file_->errorString()));
            break;
        }
        // The mark can only stand at the very start of the file. It settles the encoding, so the
        // byte check is skipped from then on.
        if (first && chunk.startsWith(kBom))
            bom = true;
        first = false;
        lines_ += chunk.count('\n');
        last = chunk.back();
        if (!bom)
            check.feed(chunk.constData(), chunk.size());
    }
    // A last line without a line break counts too: \"a\\nb\" has one break but two lines.
    if (last != '\n')
        ++lines_;
    // Without a mark, the text counts as UTF-8 only if all of it is well-formed; a single stray
    // byte makes the whole file Windows-1252. Pure ASCII passes as UTF-8, which reads the same.
    utf8_ = bom || check.valid();
    if (!file_->seek(0))
        throw platform::Error(cannotRead(path_, file_->errorString()));
    // Skips the mark, which would otherwise become part of the first value.
    if (bom)
        file_->read(kBom.size());
}

// Drops the bytes already handed out and appends the next chunk. This moves the unread part to the
// start of the buffer, so positions and pointers taken before the call no longer hold. Returns
// false once the file is used up.
bool TextLines::fill()
{
    if (eof_)
        return false;
    if (at_ > 0) {
        buf_.remove(0, at_);
        at_ = 0;
    }
    const QByteArray more = file_->read(kReadChunk);
    if (more.isEmpty()) {
        if (file_->error() != QFileDevice::NoError)
            throw platform::Error(cannotRead(path_, file_->errorString()));
        eof_ = true;
        return false;
    }
    buf_ += more;
    return true;
}

bool TextLines::next(QString* line)
{
    qsizetype from = at_, nl;
    while ((nl = buf_.indexOf('\n', from)) < 0) {
        // Length of the unread part, already known to hold no line break. With 10 bytes buffered
        // and at_ at 4 it is 6; after fill() that part occupies 0 to 5, so the search goes on at
        // 6.
        const qsizetype searched = buf_.size() - at_;
        if (!fill()) {
            if (at_ >= buf_.size())
                return false;
            nl = buf_.size();   // the last line has no line break
            break;
        }
        from = searched;   // fill() moved the unread part to the start
    }
    qsizetype end = nl;
    // Takes the CR of a CR LF pair off the line; a CR elsewhere in the line stays.
    if (end > at_ && buf_.at(end - 1) == '\r')
        --end;
    const char* p = buf_.constData() + at_;
    *line = utf8_ ? QString::fromUtf8(p, end - at_) : platform::win1252::decode(p, end - at_);
    // For a last line without a break nl is the buffer size, and nl + 1 would point past the end.
    at_ = qMin(nl + 1, buf_.size());
    return true;
}

QStringList FirstLineValues(const QString& path, const QString& separator, const QString& quote)
{
    // The constructor scans the whole file even though one line is wanted, so the encoding is the
    // same one the import will use.
    TextLines lines(path);
    QString first;
    if (!lines.next(&first))
        return {};
    return SplitLine(first, separator, quote);
}

// ---------------------------------------------------------------- pictures

PictureImport::PictureImport(const QString& textFolder, const QString& pictureFolder, qint64 maxBytes)
    : textFolder_(textFolder), pictureFolder_(pictureFolder), maxBytes_(maxBytes)
{
}

// Returns the name of the picture inside the picture folder, or an empty string if the value names
// no usable picture, so that the title is imported without one. Only failures on the target side
// throw.
QString PictureImport::take(const QString& value)
{
    if (value.isEmpty())
        return QString();
    // A relative value is taken from the text file's folder; an absolute path stays as it is.
    const QFileInfo source(QDir::cleanPath(QDir(textFolder_).absoluteFilePath(value)));
    static const QSet<QString> kinds = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                        QStringLiteral("bmp"), QStringLiteral("png")};
    if (!source.isFile() || !kinds.contains(source.suffix().toLower()) || source.size() > maxBytes_)
        return QString();
    // Different spellings of a path and links to it lead to the same key, so a picture named by
    // many titles is copied once.
    const QString canonical = source.canonicalFilePath();
    if (const auto it = done_.constFind(canonical); it != done_.constEnd())
        return *it;

    QFile in(canonical);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    // Reading one byte beyond the limit shows whether the file has grown past it since the size
    // was checked.
    const QByteArray data = in.read(maxBytes_ + 1);
    if (in.error() != QFileDevice::NoError || data.size() > maxBytes_)
        return QString();
    in.close();

    if (!QDir().mkpath(pictureFolder_))
        throw platform::Error(QStringLiteral("The Picture Folder '%1' could not be created.").arg(pictureFolder_));
    const QString folder = QDir(pictureFolder_).absolutePath() + QLatin1Char('/');
    const QString base = source.completeBaseName(), suffix = source.suffix();
    // Tries a.jpg, then a (2).jpg, a (3).jpg and so on, until a name is free or already holds the
    // same bytes.
    for (int n = 1;; ++n) {
        const QString name =
            n == 1 ? source.fileName() : QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(suffix);
        const QFileInfo target(folder + name);
        // exists() follows links and is false for one whose target is gone, so isSymLink() is
        // needed to see that the name is taken.
        if (target.exists() || target.isSymLink()) {
            // The same picture is there already: nothing to copy.
            if (target.isFile() && target.size() == data.size()) {
                QFile there(target.filePath());
                if (there.open(QIODevice::ReadOnly) && there.readAll() == data) {
                    done_.insert(canonical, name);
                    return name;
                }
            }
            continue;
        }
        platform::AtomicFileWriter out(target.filePath());
        QString why;
        bool exists = false;
        if (out.open(&why) && out.write(data) && out.commitNew(&exists, &why)) {
            done_.insert(canonical, name);
            return name;
        }
        // Only a name that is already taken is worth another round; with any other failure the
        // loop would go on without end.
        if (!exists)
            throw platform::Error(QStringLiteral("The Picture '%1' could not be copied to '%2'.\n%3")
                                      .arg(canonical, target.filePath(), why.isEmpty() ? out.errorString() : why));
        // Taken meanwhile: try the next name.
    }
}

// ---------------------------------------------------------------- import

TextImportResult ImportTextFile(const TextImportRequest& r, const QString& templatePath,
                                const QString& enginePasswordConnect, const QString& path,
                                const TextImportProgress& progress)
{
    const schema::Table* layout = schema::titleTable(r.medium);
    if (!layout)
        throw platform::Error(QStringLiteral("Unknown medium '%1'.").arg(r.medium));

    // Opening the text first means that a missing or unreadable file fails before any database is
    // begun.
    TextLines lines(r.textFile);
    if (progress.start)
        progress.start(lines.lineCount());

    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        throw platform::Error(QStringLiteral("The collection template '%1' could not be read.\n%2")
                                  .arg(templatePath, source.errorString()));
    const QByteArray templateBytes = source.readAll();
    source.close();

    platform::AtomicFileWriter writer(path);
    QString why;
    // Flushed because the database engine opens the temporary file by its name below.
    if (!writer.open(&why) || !writer.write(templateBytes) || !writer.flush())
        throw platform::Error(QStringLiteral("The Database '%1' could not be created.\n%2")
                                  .arg(path, why.isEmpty() ? writer.errorString() : why));

    TextImportResult result;
    {
        auto db = dao::Database::open(writer.temporaryPath(), enginePasswordConnect);
        auto titles = db->openRecordset(layout->name);
        auto data = db->openRecordset(QStringLiteral("Data"));
        dao::Transaction tx(*db);

        // The status is set in the first record of the table Data, in the same transaction as the
        // titles.
        data->moveFirst();
        data->edit();
        data->setField(QStringLiteral("Status"), QString::fromLatin1(schema::kNewCollectionStatus));
        data->update();

        // Value position -> field; a later position of a property wins
        // because it is stored later.
        const QStringList importable = ImportableProperties(r.medium);
        // Parallel to r.properties: entry i is the field for the i-th value of a line, or -1 for a
        // value to be skipped.
        std::vector<int> fieldOf;
        for (const QString& p : r.properties)
            fieldOf.push_back(importable.contains(p) ? layout->indexOf(p) : -1);
        const int titleField = layout->indexOf(QStringLiteral("Title"));
        const int pictureField = layout->indexOf(QStringLiteral("Picture"));

        const int n = layout->fieldCount();
        // The starting record for each title: fields without a value hold an empty text rather
        // than null, and the four star ratings hold \"0\".
        std::vector<QVariant> empty(static_cast<size_t>(n), QVariant(QStringLiteral("")));
        for (const char* stars : {"StarsMovie", "StarsVideo", "StarsAudio", "StarsExtras"})
            empty[size_t(layout->indexOf(QLatin1String(stars)))] = QVariant(QStringLiteral("0"));

        qint64 nextId = 1;
        // Numbering goes on after the template's last record, or starts at 1 if the table is
        // empty. Field 0 is the ID.
        if (titles->recordCount() > 0) {
            titles->moveLast();
            nextId = titles->field(0).toLongLong() + 1;
        }

        PictureImport pictures(QFileInfo(r.textFile).absolutePath(), r.pictureFolder);
        QString line;
        std::vector<QVariant> record;
        while (lines.next(&line)) {
            // Counts empty and skipped lines as well, so the progress matches the total given to
            // progress.start.
            ++result.lines;
            if (progress.step && result.lines % kProgressEvery == 0)
                progress.step(result.lines);
            if (line.isEmpty())
                continue;
            const QStringList values = SplitLine(line, r.separator, r.quote);
            // Reset for each line, so that a short line doesn't keep values of the title before
            // it.
            record = empty;
            // Surplus values are ignored and missing ones leave their fields at the defaults: 5
            // values for 3 properties fill 3 fields at most. The test for > 0 passes over -1 and
            // also keeps field 0, the ID, from being set by the text.
            const size_t k = qMin(size_t(values.size()), fieldOf.size());
            for (size_t i = 0; i < k; ++i)
                if (fieldOf[i] > 0)
                    record[size_t(fieldOf[i])] = values[qsizetype(i)];
            QVariant& picture = record[size_t(pictureField)];
            if (!picture.toString().isEmpty())
                picture = pictures.take(picture.toString());
            // A line without a title gives no record and uses up no ID, so the numbers stay
            // consecutive.
            if (record[size_t(titleField)].toString().isEmpty())
                continue;
            record[0] = nextId++;
            titles->addRecord(record);
            ++result.titles;
        }
        // The order matters: the transaction is committed, then the database closed, and only then
        // does the writer commit the finished file.
        tx.commit();
        db->close();
    }
    if (!writer.commit(&why))
        throw platform::Error(QStringLiteral("The Database '%1' could not be created.\n%2").arg(path, why));
    // Reports the full line count at the end, as the loop does so only for multiples of 256.
    if (progress.step)
        progress.step(result.lines);
    return result;
}

} // namespace sc::exchange
