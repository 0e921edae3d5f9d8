// Delimited text files for an import: the line reader (encoding found by
// itself) and the splitters against the quotation rule written plainly, the
// fast byte splitter against the text one, and values written as the Table
// export writes them reading back as they were.
#include "FuzzSupport.h"

#include "formats/ImportText.h"
#include "core/Error.h"
#include "core/Win1252.h"

#include <QStringDecoder>

using namespace sc::exchange;

namespace {

// Past this size the plain rule, which reads a quotation afresh for every
// value that starts with a mark, is too slow to run on every input.
constexpr qsizetype kModelMax = 4096;

bool isBreak(char c) { return c == '\r' || c == '\n'; }
bool isBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// The rule written plainly, on bytes (as the line reader sees the file) or
// on text (as SplitLine sees a line). A value that starts with the mark is
// walked mark by mark: two in a row are one mark of the value; one before a
// separator, the end or (for the reader) a line break closes the value; any
// other is a lone mark, kept. A line break reached after a lone mark, or the
// end, makes the opening mark data: the value is read again as plain text.
// Only for the line reader, the end of the file leaves a quotation without a
// lone mark open. The line reader also ends a line at a line break outside
// a quotation.
template <typename Text, typename Char>
struct PlainRule {
    const Text& text;
    bool quoted;
    Char mark;
    Text sep;
    bool reader;

    struct Line {
        qsizetype end = 0;    // the line break that ends it, or the end
        qsizetype open = -1;  // the mark of a quotation the end found open
        QList<Text> values;
    };

    qsizetype size() const { return text.size(); }
    bool sepAt(qsizetype k) const
    {
        if (sep.isEmpty() || k + sep.size() > size())
            return false;
        for (qsizetype j = 0; j < sep.size(); ++j)
            if (text[k + j] != sep[j])
                return false;
        return true;
    }
    bool lineEndAt(qsizetype k) const { return reader && k < size() && isBreak(text[k]); }

    Line read(qsizetype i) const
    {
        Line line;
        for (;;) {
            if (quoted && i < size() && text[i] == mark) {
                Text value;
                bool lone = false;
                qsizetype k = i + 1;
                enum { Closed, Open, Data } outcome;
                for (;;) {
                    if (k == size()) {
                        outcome = lone || !reader ? Data : Open;
                        break;
                    }
                    if (text[k] == mark) {
                        if (k + 1 < size() && text[k + 1] == mark) {
                            value += mark;
                            k += 2;
                            continue;
                        }
                        if (k + 1 == size() || lineEndAt(k + 1) || sepAt(k + 1)) {
                            outcome = Closed;
                            break;
                        }
                        lone = true;
                        value += mark;
                        ++k;
                        continue;
                    }
                    if (lone && isBreak(text[k])) {
                        outcome = Data;
                        break;
                    }
                    value += text[k++];
                }
                if (outcome == Open) {
                    line.values << value;
                    line.open = i;
                    line.end = size();
                    return finish(line);
                }
                if (outcome == Closed) {
                    line.values << value;
                    if (k + 1 == size() || lineEndAt(k + 1)) {
                        line.end = k + 1;
                        return finish(line);
                    }
                    i = k + 1 + sep.size();
                    continue;
                }
            }
            qsizetype k = i;
            while (k < size() && !lineEndAt(k) && !sepAt(k))
                ++k;
            line.values << text.mid(i, k - i);
            if (k == size() || lineEndAt(k)) {
                line.end = k;
                return finish(line);
            }
            i = k + sep.size();
        }
    }
    static Line finish(Line line)
    {
        if (line.values.size() == 1 && line.values.front().isEmpty())
            line.values.clear();
        return line;
    }
};

// The import keeps the bytes of a value; a byte order mark at its start
// stays a character.
QString keep(QByteArrayView b)
{
    QStringDecoder d(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return QString(d(b));
}

// Line breaks before position `to` (CR LF counts once).
qint64 breaksBefore(const QByteArray& b, qsizetype to)
{
    qint64 n = 0;
    for (qsizetype k = 0; k < to; ++k)
        if (b[k] == '\r' || (b[k] == '\n' && (k == 0 || b[k - 1] != '\r')))
            ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto p = fuzz::parts(data, size, 3);
    const QByteArray& file = p[0];
    const QString sep = p[1].isEmpty() ? QStringLiteral(",") : fuzz::utf8(p[1]).left(2);
    const QString quote = fuzz::utf8(p[2]).left(2);
    const QString path = fuzz::writeFile("import.txt", file);
    const QChar s = sep.at(0);
    auto breakChar = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };

    try {
        TextLines lines(path, quote, sep), raw(path, quote, sep);

        // The line reader quotes with an ASCII mark that is neither the
        // separator nor a line break; the separator is then in the file's
        // encoding.
        const bool readerQuotes = !quote.isEmpty() && quote.at(0).unicode() < 0x80 && quote.at(0) != s &&
                                  !breakChar(quote.at(0));
        QByteArray sepBytes;
        if (readerQuotes && s.unicode() < 0x80) {
            sepBytes = QByteArray(1, char(s.unicode()));
        } else if (readerQuotes && lines.utf8()) {
            sepBytes = QString(s).toUtf8();
        } else if (readerQuotes) {
            unsigned char byte = 0;
            if (platform::win1252::fromUnicode(s.unicode(), &byte))
                sepBytes = QByteArray(1, char(byte));
        }
        const QByteArray bom("\xEF\xBB\xBF");
        const QByteArray body = file.startsWith(bom) ? file.mid(bom.size()) : file;
        const bool model = body.size() <= kModelMax;
        using ByteRule = PlainRule<QByteArray, char>;
        const ByteRule reader{body, readerQuotes, readerQuotes ? char(quote.at(0).unicode()) : '\0', sepBytes, true};
        std::vector<ByteRule::Line> expected;
        std::vector<QByteArray> expectedBytes;
        qint64 expectedOpen = 0;
        if (model) {
            for (qsizetype at = 0; at < body.size();) {
                const ByteRule::Line l = reader.read(at);
                expected.push_back(l);
                expectedBytes.push_back(body.mid(at, l.end - at));
                if (l.open >= 0)
                    expectedOpen = breaksBefore(body, l.open) + 1;
                if (l.end == body.size())
                    break;
                at = l.end + 1;
                if (body[l.end] == '\r' && at < body.size() && body[at] == '\n')
                    ++at;
            }
            FUZZ_CHECK(lines.lineCount() == qint64(expected.size()),
                       QString::number(lines.lineCount()) + " lines, the rule " + QString::number(expected.size()));
            FUZZ_CHECK(lines.unclosedQuotationLine() == expectedOpen,
                       QString::number(lines.unclosedQuotationLine()) + ", the rule " + QString::number(expectedOpen));
        }

        // SplitLine quotes with any mark that is neither the separator nor a
        // line break.
        const bool splitQuotes = !quote.isEmpty() && quote.at(0) != s && !breakChar(quote.at(0));
        const QString sepChar(s);
        QString line;
        QByteArrayView bytes;
        qint64 n = 0;
        qsizetype total = 0;
        std::unique_ptr<Utf8LineSplitter> fast;
        if (Utf8LineSplitter::handles(sep, quote))
            fast = std::make_unique<Utf8LineSplitter>(sep, quote);
        std::vector<QStringList> allValues;
        while (lines.next(&line)) {
            FUZZ_CHECK(raw.nextBytes(&bytes), QString::number(n));
            FUZZ_CHECK(raw.decode(bytes) == line, line);
            total += bytes.size();
            if (model && size_t(n) < expected.size())
                FUZZ_CHECK(bytes.toByteArray() == expectedBytes[size_t(n)],
                           line + "\n" + QString::fromLatin1(expectedBytes[size_t(n)]));
            ++n;

            const QStringList values = SplitLine(line, sep, quote);
            allValues.push_back(values);
            if (line.size() <= kModelMax) {
                const QString& t = line;
                const PlainRule<QString, QChar> splitter{t, splitQuotes, splitQuotes ? quote.at(0) : QChar(), sepChar,
                                                         false};
                const QStringList plain = splitter.read(0).values;
                FUZZ_CHECK(values == plain, line + "\n" + values.join('|') + "\n" + plain.join('|'));
            }
            if (quote.isEmpty() && !line.isEmpty())
                FUZZ_CHECK(values.join(sepChar) == line, line);
            // The values the reader's rule found in the line are the values
            // SplitLine finds in it (but in a line the import refuses).
            if (model && readerQuotes && !s.isSurrogate() && (lines.cleanUtf8() || !lines.utf8()) &&
                expected[size_t(n - 1)].open < 0) {
                QStringList read;
                for (const QByteArray& v : expected[size_t(n - 1)].values)
                    read << (lines.utf8() ? keep(v) : platform::win1252::decode(v));
                const QStringList split = lines.utf8() ? SplitLine(keep(bytes), sep, quote) : values;
                FUZZ_CHECK(read == split, line + "\n" + read.join('|') + "\n" + split.join('|'));
            }
            if (fast && lines.cleanUtf8()) {
                const auto& pieces = fast->split(bytes);
                QStringList decoded;
                for (const QByteArrayView& v : pieces)
                    decoded << keep(v);
                const QStringList kept = SplitLine(keep(bytes), sep, quote);
                FUZZ_CHECK(decoded == kept, line + "\n" + decoded.join('|') + "\n" + kept.join('|'));
            }
            FUZZ_CHECK(CountChar(line, int(line.size()), sep) == line.count(sepChar) || sep.isEmpty(), line);
        }
        FUZZ_CHECK(!raw.nextBytes(&bytes), QString());
        FUZZ_CHECK(n == lines.lineCount(), QString::number(n) + " of " + QString::number(lines.lineCount()));
        FUZZ_CHECK(total <= file.size(), QString());

        const QStringList first = FirstLineValues(path, sep, quote);
        FUZZ_CHECK(first == (allValues.empty() ? QStringList() : allValues.front()), first.join('|'));

        // Every value written as the Table export writes it with the mark '"'
        // (each mark doubled, between two marks) reads back as it was, line
        // for line.
        if (s != QLatin1Char('"') && !breakChar(s) && !s.isSurrogate()) {
            QByteArray table;
            for (const QStringList& values : allValues) {
                QStringList cells;
                for (QString v : values)
                    cells << QLatin1Char('"') + v.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
                table += cells.join(sepChar).toUtf8() + "\r\n";
            }
            const QString tablePath = fuzz::writeFile("table.txt", table);
            TextLines back(tablePath, QStringLiteral("\""), sepChar);
            FUZZ_CHECK(back.lineCount() == qint64(allValues.size()), QString::number(back.lineCount()));
            FUZZ_CHECK(back.unclosedQuotationLine() == 0, QString::number(back.unclosedQuotationLine()));
            for (const QStringList& values : allValues) {
                QString again;
                FUZZ_CHECK(back.next(&again), values.join('|'));
                const QStringList read = SplitLine(again, sepChar, QStringLiteral("\""));
                FUZZ_CHECK(read == values, values.join('|') + "\n" + read.join('|'));
            }
        }
    } catch (const platform::Error& e) {
        FUZZ_CHECK(false, e.text());
    }
    return 0;
}
