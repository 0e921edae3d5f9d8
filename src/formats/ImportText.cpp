#include "formats/ImportText.h"

#include "core/AtomicFile.h"
#include "core/Error.h"
#include "core/Win1252.h"
#include "core/dao.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    if (onlyQuotes)
        return values;

    auto piece = [&](qsizetype from, qsizetype to) {
        if (!quoted || QStringView(line).mid(from, to - from).indexOf(q) < 0) {
            values << line.mid(from, to - from);
            return;
        }
        QString v(to - from, Qt::Uninitialized);
        QChar* out = v.data();
        qsizetype n = 0;
        for (qsizetype i = from; i < to; ++i)
            if (line.at(i) != q)
                out[n++] = line.at(i);
        v.truncate(n);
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
    piece(start, line.size());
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

TextLines::TextLines(const QString& path, const QString& quote)
    : path_(path), quote_(quote.isEmpty() || quote.at(0).unicode() >= 0x80 ? '\0' : char(quote.at(0).unicode())),
      file_(std::make_unique<QFile>(path))
{
    if (!QFileInfo(path).isFile())
        throw platform::Error(cannotRead(path, QStringLiteral("There is no such file.")));
    if (!file_->open(QIODevice::ReadOnly))
        throw platform::Error(cannotRead(path, file_->errorString()));
    scan();
}

TextLines::~TextLines() = default;

void TextLines::scan()
{
    Utf8Check check;
    // The same line ends as nextBytes() finds: CR LF, LF, CR, none inside an
    // open quotation.
    bool atLineStart = true, open = false, afterCr = false;
    bool first = true, bom = false;
    for (;;) {
        const QByteArray chunk = file_->read(kReadChunk);
        if (chunk.isEmpty()) {
            if (file_->error() != QFileDevice::NoError)
                throw platform::Error(cannotRead(path_, file_->errorString()));
            break;
        }
        qsizetype from = 0;
        if (first && chunk.startsWith(kBom)) {
            bom = true;
            from = kBom.size();
        }
        first = false;
        for (const char c : QByteArrayView(chunk).sliced(from)) {
            if (afterCr) {
                afterCr = false;
                if (c == '\n')
                    continue;   // the LF of a CR LF
            }
            if (c == quote_ && quote_) {
                open = !open;
            } else if (!open && (c == '\n' || c == '\r')) {
                ++lines_;
                atLineStart = true;
                afterCr = c == '\r';
                continue;
            }
            atLineStart = false;
        }
        check.feed(chunk.constData(), chunk.size());
    }
    if (!atLineStart)
        ++lines_;
    utf8_ = bom || check.valid();
    cleanUtf8_ = check.valid();
    if (!file_->seek(0))
        throw platform::Error(cannotRead(path_, file_->errorString()));
    if (bom)
        file_->read(kBom.size());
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
    bool open = false;   // inside a quotation: line breaks are data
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
            if (c == quote_ && quote_) {
                open = !open;
            } else if (!open && (c == '\n' || c == '\r')) {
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
    : cut_(!separator.isEmpty()), quoted_(!quote.isEmpty()),
      separator_(cut_ ? char(separator.at(0).unicode()) : '\0'), quote_(quoted_ ? char(quote.at(0).unicode()) : '\0')
{
}

const std::vector<QByteArrayView>& Utf8LineSplitter::split(QByteArrayView line)
{
    values_.clear();
    spans_.clear();
    bool onlyQuotes = true;
    for (char c : line)
        if (!quoted_ || c != quote_) {
            onlyQuotes = false;
            break;
        }
    if (onlyQuotes)
        return values_;
    // Every piece without its quotation marks, one after the other.
    buf_.resize(size_t(line.size()));
    char* const begin = buf_.data();
    char* w = begin;
    char* start = begin;
    int quotes = 0;
    for (char c : line) {
        const bool mark = quoted_ && c == quote_;
        if (mark)
            ++quotes;
        if (cut_ && c == separator_ && quotes % 2 == 0) {
            spans_.push_back({size_t(start - begin), size_t(w - start)});
            start = w;
        } else if (!mark) {
            *w++ = c;
        }
    }
    spans_.push_back({size_t(start - begin), size_t(w - start)});
    for (const auto& [at, size] : spans_)
        values_.push_back(QByteArrayView(buf_.data() + at, qsizetype(size)));
    return values_;
}

QStringList FirstLineValues(const QString& path, const QString& separator, const QString& quote)
{
    TextLines lines(path, quote);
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
    if (in.error() != QFileDevice::NoError || data.size() > maxBytes_)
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
        QString why;
        switch (platform::writeNewFile(target.filePath(), data, &why)) {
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

// ---------------------------------------------------------------- import

TextImportResult ImportTextFile(const TextImportRequest& r, const QString& templatePath,
                                const QString& enginePasswordConnect, const QString& path,
                                const TextImportProgress& progress)
{
    const schema::Table* layout = schema::titleTable(r.medium);
    if (!layout)
        throw platform::Error(QStringLiteral("Unknown medium '%1'.").arg(r.medium));

    TextLines lines(r.textFile, r.quote);
    if (progress.start)
        progress.start(lines.lineCount());

    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        throw platform::Error(QStringLiteral("The collection template '%1' could not be read.\n%2")
                                  .arg(templatePath, source.errorString()));
    const QByteArray templateBytes = source.readAll();
    source.close();

    // What a killed export or import left in this folder goes first; the
    // files of a copy still writing are locked and stay.
    platform::removeTemporaryLeftovers(QFileInfo(path).absolutePath());
    platform::AtomicFileWriter writer(path);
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

        PictureImport pictures(QFileInfo(r.textFile).absolutePath(), r.pictureFolder);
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
    if (progress.step)
        progress.step(result.lines);
    return result;
}

} // namespace sc::exchange
