#include "formats/ImportText.h"

#include "core/AtomicFile.h"
#include "core/Error.h"
#include "core/Win1252.h"
#include "core/dao.h"
#include "store/Schema.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QVariant>
#include <cstring>
#include <string>
#include <sys/stat.h>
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
    void feed(const char* p, qsizetype n)
    {
        for (qsizetype i = 0; i < n && ok_; ++i) {
            if (need_ == 0) {
                // Plain ASCII eight bytes at a time.
                while (i + 8 <= n) {
                    quint64 word;
                    std::memcpy(&word, p + i, 8);
                    if (word & 0x8080808080808080ULL)
                        break;
                    i += 8;
                }
                if (i >= n)
                    break;
            }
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
                lo_ = 0x80;
                hi_ = 0xBF;
                --need_;
            }
        }
    }
    bool valid() const { return ok_ && need_ == 0; }

private:
    int need_ = 0;
    unsigned char lo_ = 0x80, hi_ = 0xBF;
    bool ok_ = true;
};

const QByteArray kBom("\xEF\xBB\xBF");

// The bytes are a picture of a kind the import takes, by their content, not
// by a name: the reader finds the kind and a size in them.
bool readsAsPicture(const QByteArray& data)
{
    static const QSet<QByteArray> kinds = {"jpeg", "png", "gif", "bmp"};
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    if (!kinds.contains(reader.format()) || !reader.canRead())
        return false;
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty();
}

// Windows-1252 bytes as UTF-8 (at most three bytes each).
void appendUtf8From1252(std::string& out, QByteArrayView bytes)
{
    const size_t at = out.size();
    out.resize(at + size_t(bytes.size()) * 3);
    char* w = out.data() + at;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            *w++ = c;
            continue;
        }
        const char16_t u = platform::win1252::toUnicode(b).unicode();
        if (u < 0x800) {
            *w++ = char(0xC0 | (u >> 6));
            *w++ = char(0x80 | (u & 0x3F));
        } else {
            *w++ = char(0xE0 | (u >> 12));
            *w++ = char(0x80 | ((u >> 6) & 0x3F));
            *w++ = char(0x80 | (u & 0x3F));
        }
    }
    out.resize(size_t(w - out.data()));
}

// Which line breaks end a line, byte by byte: a quotation mark opens a
// quotation only at the start of a value and closes it only right before a
// separator or a line break, as SplitLine has it; a line break inside a
// quotation is data. So a stray mark in a value never holds the rest of the
// file in one line.
class QuotedBreaks {
public:
    QuotedBreaks(int quote, QByteArrayView separator) : quote_(quote), separator_(separator) {}

    // The next byte; true when it is a line break that ends the line.
    bool endsLine(char c)
    {
        switch (state_) {
        case Plain:
            if (c == '\n' || c == '\r') {
                valueStart_ = true;
                matched_ = 0;
                return true;
            }
            if (valueStart_ && static_cast<unsigned char>(c) == quote_) {
                state_ = Open;
                valueStart_ = false;
                return false;
            }
            valueStart_ = false;
            if (!separator_.isEmpty()) {
                matched_ = c == separator_[matched_] ? matched_ + 1 : c == separator_[0] ? 1 : 0;
                if (matched_ == separator_.size()) {
                    matched_ = 0;
                    valueStart_ = true;
                }
            }
            return false;
        case Closing:
            // After a mark in a quotation: a line break or a separator closes it.
            if (matched_ == 0 && (c == '\n' || c == '\r')) {
                state_ = Plain;
                valueStart_ = true;
                return true;
            }
            if (!separator_.isEmpty() && c == separator_[matched_]) {
                if (++matched_ == separator_.size()) {
                    state_ = Plain;
                    matched_ = 0;
                    valueStart_ = true;
                }
                return false;
            }
            // Anything else: that mark was data.
            state_ = Open;
            matched_ = 0;
            break;
        case Open:
            break;
        }
        if (static_cast<unsigned char>(c) == quote_)
            state_ = Closing;
        return false;
    }
    bool inQuotation() const { return state_ != Plain; }
    // At the end of the file: a quotation is still open.
    bool open() const { return state_ == Open || (state_ == Closing && matched_ > 0); }

private:
    enum State : unsigned char { Plain, Open, Closing };
    const int quote_;
    const QByteArrayView separator_;
    State state_ = Plain;
    bool valueStart_ = true;
    qsizetype matched_ = 0;   // bytes of the separator seen
};

// The values of a line as [from, to) spans, as SplitLine describes them.
template <typename View, typename Char>
void valueSpans(View line, bool cut, Char separator, bool quoted, Char quote,
                std::vector<std::pair<qsizetype, qsizetype>>& spans)
{
    spans.clear();
    const qsizetype n = line.size();
    for (qsizetype i = 0;;) {
        qsizetype from = i, to = n, next = n;
        if (quoted && i < n && line[i] == quote) {
            // A quotation: up to the first mark before a separator or the end.
            from = i + 1;
            for (qsizetype k = from; k < n; ++k)
                if (line[k] == quote && (k + 1 == n || (cut && line[k + 1] == separator))) {
                    to = k;
                    next = k + 1;
                    break;
                }
        } else {
            if (cut)
                for (qsizetype k = i; k < n; ++k)
                    if (line[k] == separator) {
                        to = k;
                        break;
                    }
            next = to;
        }
        spans.push_back({from, to});
        if (next >= n)
            break;
        i = next + 1;   // past the separator
    }
    // Nothing left once the marks are gone: no value at all.
    if (spans.size() == 1 && spans.front().first >= spans.front().second)
        spans.clear();
}

} // namespace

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

QStringList SplitLine(const QString& line, const QString& separator, const QString& quote)
{
    const bool cut = !separator.isEmpty();
    const QChar s = cut ? separator.at(0) : QChar();
    // A quotation mark that is the separator too only separates.
    const bool quoted = !quote.isEmpty() && !(cut && quote.at(0) == s);
    const QChar q = quoted ? quote.at(0) : QChar();
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    valueSpans(QStringView(line), cut, s, quoted, q, spans);
    QStringList values;
    values.reserve(qsizetype(spans.size()));
    for (const auto& [from, to] : spans)
        values << line.mid(from, to - from);
    return values;
}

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

TextLines::TextLines(const QString& path, const QString& quote, const QString& separator)
    : path_(path), file_(std::make_unique<QFile>(path))
{
    if (!quote.isEmpty() && quote.at(0).unicode() < 0x80 &&
        !(!separator.isEmpty() && separator.at(0) == quote.at(0)))
        quote_ = quote.at(0).unicode();
    if (!QFileInfo(path).isFile())
        throw platform::Error(cannotRead(path, QStringLiteral("There is no such file.")));
    if (!file_->open(QIODevice::ReadOnly))
        throw platform::Error(cannotRead(path, file_->errorString()));
    scan(separator.isEmpty() ? QChar() : separator.at(0));
}

TextLines::~TextLines() = default;

void TextLines::readChunks(const std::function<void(const QByteArray& chunk, qsizetype from)>& take)
{
    if (!file_->seek(0))
        throw platform::Error(cannotRead(path_, file_->errorString()));
    bool first = true;
    for (;;) {
        const QByteArray chunk = file_->read(kReadChunk);
        if (chunk.isEmpty()) {
            if (file_->error() != QFileDevice::NoError)
                throw platform::Error(cannotRead(path_, file_->errorString()));
            break;
        }
        qsizetype from = 0;
        if (first && chunk.startsWith(kBom)) {
            bom_ = true;
            from = kBom.size();
        }
        first = false;
        take(chunk, from);
    }
}

void TextLines::scan(QChar separator)
{
    Utf8Check check;
    bool checked = false;
    if (quote_ >= 0 && !separator.isNull()) {
        if (separator.unicode() < 0x80) {
            separator_ = QByteArray(1, char(separator.unicode()));
        } else {
            // Beyond ASCII the separator's bytes depend on the encoding.
            readChunks([&](const QByteArray& chunk, qsizetype) { check.feed(chunk.constData(), chunk.size()); });
            checked = true;
            unsigned char byte = 0;
            if (bom_ || check.valid())
                separator_ = QString(separator).toUtf8();
            else if (platform::win1252::fromUnicode(separator.unicode(), &byte))
                separator_ = QByteArray(1, char(byte));
        }
    }
    // The same line ends as nextBytes() finds, and the line of the file
    // where a quotation began.
    QuotedBreaks breaks(quote_, separator_);
    bool atLineStart = true, afterCr = false, prevCr = false;
    qint64 line = 1, openedAt = 0;
    readChunks([&](const QByteArray& chunk, qsizetype from) {
        for (const char c : QByteArrayView(chunk).sliced(from)) {
            if (afterCr && c == '\n') {
                afterCr = false;   // the LF of a CR LF that ended a line
            } else {
                afterCr = false;
                const bool quoted = breaks.inQuotation();
                if (breaks.endsLine(c)) {
                    ++lines_;
                    atLineStart = true;
                    afterCr = c == '\r';
                } else {
                    atLineStart = false;
                    if (!quoted && breaks.inQuotation())
                        openedAt = line;
                }
            }
            if (c == '\r' || (c == '\n' && !prevCr))
                ++line;
            prevCr = c == '\r';
        }
        if (!checked)
            check.feed(chunk.constData(), chunk.size());
    });
    if (!atLineStart)
        ++lines_;
    if (breaks.open())
        unclosedAt_ = openedAt;
    utf8_ = bom_ || check.valid();
    cleanUtf8_ = check.valid();
    if (!file_->seek(bom_ ? kBom.size() : 0))
        throw platform::Error(cannotRead(path_, file_->errorString()));
}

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

bool TextLines::nextBytes(QByteArrayView* line)
{
    QuotedBreaks breaks(quote_, separator_);
    qsizetype i = at_;
    for (;;) {
        if (i >= buf_.size()) {
            const qsizetype seen = i - at_;
            const bool more = fill();   // moves the unread part to the start
            i = at_ + seen;
            if (!more) {
                if (at_ >= buf_.size())
                    return false;
                // The last line has no line break.
                *line = QByteArrayView(buf_.constData() + at_, buf_.size() - at_);
                at_ = buf_.size();
                return true;
            }
        }
        const char* const data = buf_.constData();
        const qsizetype size = buf_.size();
        for (; i < size; ++i) {
            const char c = data[i];
            if (breaks.endsLine(c)) {
                const qsizetype length = i - at_;
                qsizetype after = i + 1;
                if (c == '\r') {
                    // A CR at the end of the buffer: is an LF next?
                    if (after >= size) {
                        fill();
                        after = at_ + length + 1;
                    }
                    if (after < buf_.size() && buf_.at(after) == '\n')
                        ++after;
                }
                *line = QByteArrayView(buf_.constData() + at_, length);
                at_ = after;
                return true;
            }
        }
    }
}

QString TextLines::decode(QByteArrayView bytes) const
{
    return utf8_ ? QString::fromUtf8(bytes) : platform::win1252::decode(bytes.data(), bytes.size());
}

bool TextLines::next(QString* line)
{
    QByteArrayView bytes;
    if (!nextBytes(&bytes))
        return false;
    *line = decode(bytes);
    return true;
}

// ---------------------------------------------------------------- Utf8LineSplitter

bool Utf8LineSplitter::handles(const QString& separator, const QString& quote)
{
    auto ascii = [](const QString& s) { return s.isEmpty() || s.at(0).unicode() < 0x80; };
    return ascii(separator) && ascii(quote);
}

Utf8LineSplitter::Utf8LineSplitter(const QString& separator, const QString& quote)
    : cut_(!separator.isEmpty()),
      quoted_(!quote.isEmpty() && !(cut_ && quote.at(0) == separator.at(0))),
      separator_(cut_ ? char(separator.at(0).unicode()) : '\0'), quote_(quoted_ ? char(quote.at(0).unicode()) : '\0')
{
}

const std::vector<QByteArrayView>& Utf8LineSplitter::split(QByteArrayView line)
{
    valueSpans(line, cut_, separator_, quoted_, quote_, spans_);
    values_.clear();
    for (const auto& [from, to] : spans_)
        values_.push_back(line.sliced(from, to - from));
    return values_;
}

QStringList FirstLineValues(const QString& path, const QString& separator, const QString& quote)
{
    TextLines lines(path, quote, separator);
    QString first;
    if (!lines.next(&first))
        return {};
    return SplitLine(first, separator, quote);
}

// ---------------------------------------------------------------- pictures

PictureImport::PictureImport(const QString& textFolder, const QString& pictureFolder, qint64 maxBytes,
                             platform::WriteRecord* run)
    : textFolder_(textFolder), pictureFolder_(pictureFolder), maxBytes_(maxBytes), run_(run ? run : &own_)
{
}

QString PictureImport::take(const QString& value)
{
    if (value.isEmpty())
        return QString();
    // The kind by the name first: most values never need the disk.
    static const QSet<QString> kinds = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                        QStringLiteral("bmp"), QStringLiteral("png")};
    const qsizetype dot = value.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || !kinds.contains(value.mid(dot + 1).toLower()))
        return QString();
    const QString path = QDir::isAbsolutePath(value) ? value : textFolder_ + QLatin1Char('/') + value;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes_)
        return QString();
    const QFileInfo source(QDir::cleanPath(path));
    const QString canonical = source.canonicalFilePath();
    if (const auto it = done_.constFind(canonical); it != done_.constEnd())
        return *it;

    QFile in(canonical);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray data = in.read(maxBytes_ + 1);
    if (in.error() != QFileDevice::NoError || data.size() > maxBytes_ || !readsAsPicture(data))
        return QString();
    in.close();

    if (!QDir().mkpath(pictureFolder_))
        throw platform::Error(QStringLiteral("The Picture Folder '%1' could not be created.").arg(pictureFolder_));
    const QString folder = QDir(pictureFolder_).absolutePath() + QLatin1Char('/');
    const QString base = source.completeBaseName(), suffix = source.suffix();
    for (int n = 1;; ++n) {
        const QString name =
            n == 1 ? source.fileName() : QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(suffix);
        const QFileInfo target(folder + name);
        if (target.exists() || target.isSymLink()) {
            // The same picture is there already: nothing to copy. Not one
            // that another import wrote and may still take back.
            if (target.isFile() && target.size() == data.size() && !run_->namedElsewhere(target.filePath())) {
                QFile there(target.filePath());
                if (there.open(QIODevice::ReadOnly) && there.readAll() == data) {
                    done_.insert(canonical, name);
                    return name;
                }
            }
            continue;
        }
        QString why;
        switch (platform::writeNewFile(target.filePath(), data, &why, run_)) {
        case platform::NewFileResult::Written:
            done_.insert(canonical, name);
            return name;
        case platform::NewFileResult::Exists:
            break;   // taken meanwhile: try the next name
        case platform::NewFileResult::Failed:
            throw platform::Error(QStringLiteral("The Picture '%1' could not be copied to '%2'.\n%3")
                                      .arg(canonical, target.filePath(), why));
        }
    }
}

void PictureImport::takeBack()
{
    run_->takeBack();
    done_.clear();
}

// ---------------------------------------------------------------- import

TextImportResult ImportTextFile(const TextImportRequest& r, const QString& templatePath,
                                const QString& enginePasswordConnect, const QString& path,
                                const TextImportProgress& progress)
{
    const schema::Table* layout = schema::titleTable(r.medium);
    if (!layout)
        throw platform::Error(QStringLiteral("Unknown medium '%1'.").arg(r.medium));

    TextLines lines(r.textFile, r.quote, r.separator);
    // Whatever follows such a mark would be one value: refuse, and say where.
    if (lines.unclosedQuotationLine() > 0)
        throw platform::Error(cannotRead(r.textFile, QStringLiteral("The quotation mark in line %1 opens a value "
                                                                     "that is never closed.")
                                                          .arg(lines.unclosedQuotationLine())));
    if (progress.start)
        progress.start(lines.lineCount());

    // The new collection and the pictures copied for it are written into
    // one record: a killed import leaves neither once the next sweep ran,
    // and one that completed keeps both.
    platform::WriteRecord run;
    // An import that fails leaves no picture of its own behind.
    PictureImport pictures(QFileInfo(r.textFile).absolutePath(), r.pictureFolder, PictureImport::kMaxBytes, &run);
    struct TakeBack {
        PictureImport& pictures;
        bool done = false;
        ~TakeBack()
        {
            if (!done)
                pictures.takeBack();
        }
    } takeBack{pictures};

    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        throw platform::Error(QStringLiteral("The collection template '%1' could not be read.\n%2")
                                  .arg(templatePath, source.errorString()));
    const QByteArray templateBytes = source.readAll();
    source.close();

    // What a killed export or import left goes first; a copy still
    // writing keeps its files.
    platform::removeTemporaryLeftovers();
    platform::AtomicFileWriter writer(path, &run);
    QString why;
    if (!writer.open(&why) || !writer.write(templateBytes) || !writer.flush())
        throw platform::Error(QStringLiteral("The Database '%1' could not be created.\n%2")
                                  .arg(path, why.isEmpty() ? writer.errorString() : why));

    TextImportResult result;
    {
        auto db = dao::Database::open(writer.temporaryPath(), enginePasswordConnect);
        auto titles = db->openRecordset(layout->name);
        auto data = db->openRecordset(QStringLiteral("Data"));
        dao::Transaction tx(*db);

        data->moveFirst();
        data->edit();
        data->setField(QStringLiteral("Status"), QString::fromLatin1(schema::kNewCollectionStatus));
        data->update();

        // Value position -> field; a later position of a property wins
        // because it is stored later.
        const QStringList importable = ImportableProperties(r.medium);
        std::vector<int> fieldOf;
        for (const QString& p : r.properties)
            fieldOf.push_back(importable.contains(p) ? layout->indexOf(p) : -1);
        const int titleField = layout->indexOf(QStringLiteral("Title"));
        const int pictureField = layout->indexOf(QStringLiteral("Picture"));

        const int n = layout->fieldCount();
        std::vector<QByteArrayView> empty(static_cast<size_t>(n), QByteArrayView("", 0));
        for (const char* stars : {"StarsMovie", "StarsVideo", "StarsAudio", "StarsExtras"})
            empty[size_t(layout->indexOf(QLatin1String(stars)))] = QByteArrayView("0", 1);

        qint64 nextId = 1;
        if (titles->recordCount() > 0) {
            titles->moveLast();
            nextId = titles->field(0).toLongLong() + 1;
        }

        // Lines are cut as bytes where the separator and the quotation mark
        // are plain ASCII, else as text.
        const bool asBytes = Utf8LineSplitter::handles(r.separator, r.quote) && (lines.cleanUtf8() || !lines.utf8());
        Utf8LineSplitter splitter(r.separator, r.quote);
        std::string converted;
        std::vector<QByteArray> held;   // the values of a line cut as text
        std::vector<QByteArrayView> textValues, record;
        QByteArray id, picture;
        QByteArrayView raw;
        while (lines.nextBytes(&raw)) {
            ++result.lines;
            if (progress.step && result.lines % kProgressEvery == 0)
                progress.step(result.lines);
            if (raw.isEmpty())
                continue;
            const std::vector<QByteArrayView>* values = &textValues;
            if (asBytes) {
                if (!lines.utf8()) {
                    converted.clear();
                    appendUtf8From1252(converted, raw);
                    raw = QByteArrayView(converted.data(), qsizetype(converted.size()));
                }
                values = &splitter.split(raw);
            } else {
                held.clear();
                textValues.clear();
                for (const QString& v : SplitLine(lines.decode(raw), r.separator, r.quote))
                    held.push_back(v.toUtf8());
                for (const QByteArray& v : held)
                    textValues.push_back(QByteArrayView(v.isNull() ? "" : v.constData(), v.size()));
            }
            record = empty;
            const size_t k = qMin(values->size(), fieldOf.size());
            for (size_t i = 0; i < k; ++i)
                if (fieldOf[i] > 0)
                    record[size_t(fieldOf[i])] = (*values)[i];
            QByteArrayView& pictureValue = record[size_t(pictureField)];
            if (!pictureValue.isEmpty()) {
                picture = pictures.take(QString::fromUtf8(pictureValue)).toUtf8();
                pictureValue = QByteArrayView(picture.isNull() ? "" : picture.constData(), picture.size());
            }
            if (record[size_t(titleField)].isEmpty())
                continue;
            id = QByteArray::number(nextId++);
            record[0] = id;
            titles->addRecord(record);
            ++result.titles;
        }
        tx.commit();
        db->close();
    }
    if (!writer.commit(&why))
        throw platform::Error(QStringLiteral("The Database '%1' could not be created.\n%2").arg(path, why));
    takeBack.done = true;
    if (progress.step)
        progress.step(result.lines);
    return result;
}

} // namespace sc::exchange
