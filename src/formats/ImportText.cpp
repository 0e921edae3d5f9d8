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

// The quotation rule of SplitLine on the characters of a line (bytes or
// UTF-16). For the line reader (breaksEndLine) a line break also ends the
// line outside a quotation and closes one as the line end does, and the
// text read so far may stop inside the line.
//
// A quotation that fails (a lone mark, then a line break or the end) is read
// again as plain text from its opening mark, so a naive reading scans the
// rest of the line once for every value that starts with a mark. It stays
// linear: a later quotation of the line differs from the failed one only in
// its first run of marks, so what that one found up to where it failed
// (no closing run, and where its last lone mark was) stands for it too.
template <typename Char>
class LineRule {
public:
    LineRule(const Char* separator, qsizetype separatorSize, bool quoted, Char mark, bool breaksEndLine)
        : sep_(separator), sepSize_(separatorSize), quoted_(quoted), mark_(mark), breaksEndLine_(breaksEndLine)
    {
    }

    // Reads the line that starts at text[0], with size characters at hand;
    // end: nothing follows them. Its values go into *spans (when given).
    // Returns the length of the line: the index of the line break that
    // ends it, or size when the end does; -1 when the characters at hand do
    // not tell (only without end).
    qsizetype read(const Char* text, qsizetype size, bool end, std::vector<detail::ValueSpan>* spans)
    {
        text_ = text;
        size_ = size;
        end_ = end;
        spans_ = spans;
        openAt_ = memoFrom_ = -1;
        if (spans)
            spans->clear();
        const qsizetype length = values();
        // Nothing left once the marks are gone: no value at all.
        if (length >= 0 && spans && spans->size() == 1 && spans->front().from >= spans->front().to)
            spans->clear();
        return length;
    }
    // The index of the mark whose quotation the end found open; -1: none.
    qsizetype openAt() const { return openAt_; }

private:
    enum Outcome { Closed, Failed, Open, More };

    static bool isBreak(Char c) { return c == Char('\r') || c == Char('\n'); }
    void push(qsizetype from, qsizetype to, bool quoted)
    {
        if (spans_)
            spans_->push_back({from, to, quoted});
    }
    // 1: the separator starts at i; 0: it does not; -1: more is needed.
    int separatorAt(qsizetype i) const
    {
        if (sepSize_ == 0)
            return 0;
        for (qsizetype j = 0; j < sepSize_; ++j) {
            if (i + j >= size_)
                return end_ ? 0 : -1;
            if (text_[i + j] != sep_[j])
                return 0;
        }
        return 1;
    }
    // After an odd run of marks ending before i: 1 when its last mark closes.
    int closesBefore(qsizetype i) const
    {
        if (i >= size_)
            return end_ ? 1 : -1;
        if (breaksEndLine_ && isBreak(text_[i]))
            return 1;
        return separatorAt(i);
    }

    // The run of marks from k (none, or several), its end in *end: Even
    // (pairs only), Closing (its last mark closes the quotation), Lone (its
    // last mark is data) or Unknown (the characters at hand do not tell).
    enum Run { Even, Closing, Lone, Unknown };
    Run runAt(qsizetype k, qsizetype* end) const
    {
        qsizetype e = k;
        while (e < size_ && text_[e] == mark_)
            ++e;
        *end = e;
        if ((e - k) % 2 == 0)
            return Even;
        const int closes = closesBefore(e);
        return closes < 0 ? Unknown : closes > 0 ? Closing : Lone;
    }

    qsizetype values()
    {
        for (qsizetype i = 0;;) {
            if (quoted_ && i < size_ && text_[i] == mark_) {
                qsizetype close = 0;
                switch (quotation(i, &close)) {
                case More:
                    return -1;
                case Open:
                    push(i + 1, size_, true);
                    openAt_ = i;
                    return size_;
                case Closed: {
                    push(i + 1, close, true);
                    const qsizetype after = close + 1;
                    if (after >= size_)
                        return size_;
                    if (breaksEndLine_ && isBreak(text_[after]))
                        return after;
                    i = after + sepSize_;
                    continue;
                }
                case Failed:
                    break;   // the opening mark was data
                }
            }
            qsizetype k = i;
            for (;; ++k) {
                if (k >= size_) {
                    if (!end_)
                        return -1;
                    push(i, size_, false);
                    return size_;
                }
                const Char c = text_[k];
                if (breaksEndLine_ && isBreak(c)) {
                    push(i, k, false);
                    return k;
                }
                if (sepSize_ > 0 && c == sep_[0]) {
                    const int at = separatorAt(k);
                    if (at < 0)
                        return -1;
                    if (at > 0)
                        break;
                }
            }
            push(i, k, false);
            i = k + sepSize_;
        }
    }

    // The quotation opened by the mark at open: Closed (*close: the index of
    // the closing mark), Failed, Open (the end found it open) or More.
    Outcome quotation(qsizetype open, qsizetype* close)
    {
        bool lone = false;
        qsizetype lastLone = -1;   // where the last run holding a lone mark starts
        qsizetype k = open + 1;
        if (memoFrom_ >= 0 && open > memoFrom_ && open < memoFail_) {
            // The quotation from memoFrom_ read this far without a closing
            // run. This one sees the same runs after its first one.
            qsizetype e = k;
            switch (runAt(k, &e)) {
            case Unknown:
                return More;
            case Closing:
                *close = e - 1;
                return Closed;
            case Lone:
                return Failed;   // the line break or end is ahead
            case Even:
                break;
            }
            if (memoLone_ > open)
                return Failed;
            k = memoFail_;   // no lone mark up to there: it goes on
        }
        for (;;) {
            if (k >= size_) {
                if (!end_)
                    return More;
                // Only the end of the file leaves a quotation open; a line
                // of the file ends inside one only where the reader found it
                // to be none.
                if (!lone && breaksEndLine_)
                    return Open;
                remember(open, k, lastLone);
                return Failed;
            }
            const Char c = text_[k];
            if (c == mark_) {
                qsizetype e = k;
                switch (runAt(k, &e)) {
                case Unknown:
                    return More;
                case Closing:
                    *close = e - 1;
                    return Closed;
                case Lone:
                    lone = true;
                    lastLone = k;
                    break;
                case Even:
                    break;
                }
                k = e;
                continue;
            }
            if (lone && isBreak(c)) {
                remember(open, k, lastLone);
                return Failed;
            }
            ++k;
        }
    }
    void remember(qsizetype from, qsizetype fail, qsizetype lastLone)
    {
        memoFrom_ = from;
        memoFail_ = fail;
        memoLone_ = lastLone;
    }

    const Char* const sep_;
    const qsizetype sepSize_;
    const bool quoted_;
    const Char mark_;
    const bool breaksEndLine_;
    const Char* text_ = nullptr;
    qsizetype size_ = 0;
    bool end_ = true;
    std::vector<detail::ValueSpan>* spans_ = nullptr;
    qsizetype openAt_ = -1;
    // The last quotation of the line that failed: from its mark to where.
    qsizetype memoFrom_ = -1, memoFail_ = 0, memoLone_ = -1;
};

// The mark opens quotations: not the separator, and no line break.
bool quotes(QChar mark, const QString& separator)
{
    return !mark.isNull() && !(!separator.isEmpty() && separator.at(0) == mark) && mark != QLatin1Char('\r') &&
           mark != QLatin1Char('\n');
}

// Line breaks in a line (CR LF counts once).
qint64 breaksIn(QByteArrayView line)
{
    const char* p = line.data();
    const qsizetype n = line.size();
    if (n == 0 || (!std::memchr(p, '\r', size_t(n)) && !std::memchr(p, '\n', size_t(n))))
        return 0;
    qint64 breaks = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] == '\r' || (p[i] == '\n' && (i == 0 || p[i - 1] != '\r')))
            ++breaks;
    return breaks;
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
    const char16_t s = cut ? separator.at(0).unicode() : u'\0';
    const bool quoted = !quote.isEmpty() && quotes(quote.at(0), separator);
    const char16_t q = quoted ? quote.at(0).unicode() : u'\0';
    std::vector<detail::ValueSpan> spans;
    LineRule<char16_t> rule(&s, cut ? 1 : 0, quoted, q, false);
    rule.read(reinterpret_cast<const char16_t*>(line.constData()), line.size(), true, &spans);
    QStringList values;
    values.reserve(qsizetype(spans.size()));
    for (const detail::ValueSpan& span : spans) {
        QString value = line.mid(span.from, span.to - span.from);
        if (span.quoted && value.contains(QChar(q)))
            value.replace(QString(2, QChar(q)), QString(QChar(q)));
        values << value;
    }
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
    if (!quote.isEmpty() && quote.at(0).unicode() < 0x80 && quotes(quote.at(0), separator))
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
    if (quote_ >= 0 && !separator.isNull() && separator.unicode() >= 0x80) {
        // Beyond ASCII the separator's bytes depend on the encoding.
        readChunks([&](const QByteArray& chunk, qsizetype) { check.feed(chunk.constData(), chunk.size()); });
        unsigned char byte = 0;
        if (bom_ || check.valid())
            separator_ = QString(separator).toUtf8();
        else if (platform::win1252::fromUnicode(separator.unicode(), &byte))
            separator_ = QByteArray(1, char(byte));
    } else {
        if (quote_ >= 0 && !separator.isNull())
            separator_ = QByteArray(1, char(separator.unicode()));
        if (!file_->seek(0))
            throw platform::Error(cannotRead(path_, file_->errorString()));
        bom_ = file_->read(kBom.size()) == kBom;
        if (file_->error() != QFileDevice::NoError)
            throw platform::Error(cannotRead(path_, file_->errorString()));
        // The byte order mark is whole UTF-8; the rest is checked as it is read.
        onRead_ = [&check](QByteArrayView bytes) { check.feed(bytes.data(), bytes.size()); };
    }
    // The lines as nextBytes() finds them, and the line of the file (every
    // line break counted) where a quotation began that the end found open.
    rewind();
    qint64 before = 0;   // line breaks of the file before the line
    QByteArrayView line;
    while (nextBytes(&line)) {
        ++lines_;
        if (openIn_ >= 0)
            unclosedAt_ = before + breaksIn(line.first(openIn_)) + 1;
        before += 1 + breaksIn(line);
    }
    onRead_ = nullptr;
    utf8_ = bom_ || check.valid();
    cleanUtf8_ = check.valid();
    rewind();
}

void TextLines::rewind()
{
    if (!file_->seek(bom_ ? kBom.size() : 0))
        throw platform::Error(cannotRead(path_, file_->errorString()));
    buf_.clear();
    at_ = 0;
    eof_ = false;
    openIn_ = -1;
}

bool TextLines::fill()
{
    if (eof_)
        return false;
    if (at_ > 0) {
        buf_.remove(0, at_);
        at_ = 0;
    }
    // At least as much as the line read so far: a long line is read again
    // from its start only a few times.
    const QByteArray more = file_->read(qMax<qint64>(kReadChunk, buf_.size()));
    if (more.isEmpty()) {
        if (file_->error() != QFileDevice::NoError)
            throw platform::Error(cannotRead(path_, file_->errorString()));
        eof_ = true;
        return false;
    }
    if (onRead_)
        onRead_(more);
    buf_ += more;
    return true;
}

bool TextLines::nextBytes(QByteArrayView* line)
{
    LineRule<char> rule(separator_.constData(), separator_.size(), quote_ >= 0, char(quote_), true);
    for (;;) {
        const qsizetype size = buf_.size() - at_;
        const qsizetype length = rule.read(buf_.constData() + at_, size, eof_, nullptr);
        if (length < 0) {
            fill();   // at the end of the file, the next read decides
            continue;
        }
        openIn_ = rule.openAt();
        if (length == size) {
            // The end of the file ends it; a final line break starts no line.
            if (size == 0)
                return false;
            *line = QByteArrayView(buf_.constData() + at_, size);
            at_ = buf_.size();
            return true;
        }
        qsizetype after = at_ + length + 1;
        if (buf_.at(at_ + length) == '\r') {
            // A CR at the end of the buffer: is an LF next?
            if (after >= buf_.size()) {
                fill();   // moves the line to the start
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
    : cut_(!separator.isEmpty()), quoted_(!quote.isEmpty() && quotes(quote.at(0), separator)),
      separator_(cut_ ? char(separator.at(0).unicode()) : '\0'), quote_(quoted_ ? char(quote.at(0).unicode()) : '\0')
{
}

const std::vector<QByteArrayView>& Utf8LineSplitter::split(QByteArrayView line)
{
    LineRule<char> rule(&separator_, cut_ ? 1 : 0, quoted_, quote_, false);
    rule.read(line.data(), line.size(), true, &spans_);
    values_.clear();
    qsizetype used = -1;   // of unescaped_, sized once per line so the values stay where they are
    for (const detail::ValueSpan& span : spans_) {
        QByteArrayView value = line.sliced(span.from, span.to - span.from);
        if (span.quoted && !value.isEmpty() && std::memchr(value.data(), quote_, size_t(value.size()))) {
            if (used < 0) {
                unescaped_.resize(line.size());
                used = 0;
            }
            char* const to = unescaped_.data() + used;
            qsizetype n = 0;
            for (qsizetype i = 0; i < value.size(); ++i) {
                to[n++] = value[i];
                if (value[i] == quote_ && i + 1 < value.size() && value[i + 1] == quote_)
                    ++i;   // a doubled mark is one
            }
            value = QByteArrayView(to, n);
            used += n;
        }
        values_.push_back(value);
    }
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
