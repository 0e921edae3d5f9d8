// Delimited text files for an import: the line reader (encoding found by
// itself) and the splitter, the fast byte splitter checked against the text
// one, and values that put back together give the line.
#include "FuzzSupport.h"

#include "formats/ImportText.h"
#include "core/Error.h"
#include "core/Win1252.h"

#include <QStringDecoder>

using namespace sc::exchange;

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

    try {
        TextLines lines(path, quote, sep), raw(path, quote, sep);
        // The reader's rule written plainly: a line break stands only in a
        // quotation, which a mark opens at the start of a value and closes
        // right before a separator or the end of the line; only the file's
        // last line may end in an open one.
        const bool quoted = !quote.isEmpty() && quote.at(0).unicode() < 0x80 && quote.at(0) != sep.at(0);
        const char mark = quoted ? char(quote.at(0).unicode()) : '\0';
        QByteArray sepBytes;
        if (quoted && sep.at(0).unicode() < 0x80) {
            sepBytes = QByteArray(1, char(sep.at(0).unicode()));
        } else if (quoted && lines.utf8()) {
            sepBytes = QString(sep.at(0)).toUtf8();
        } else if (quoted) {
            unsigned char byte = 0;
            if (platform::win1252::fromUnicode(sep.at(0).unicode(), &byte))
                sepBytes = QByteArray(1, char(byte));
        }
        enum class Ends { Closed, Open, Broken };
        auto endsOf = [&](QByteArrayView b) {
            const qsizetype n = b.size();
            auto breakIn = [&](qsizetype from, qsizetype to) {
                for (qsizetype k = from; k < to; ++k)
                    if (b[k] == '\r' || b[k] == '\n')
                        return true;
                return false;
            };
            auto separatorAt = [&](qsizetype k) { return !sepBytes.isEmpty() && b.sliced(k).startsWith(sepBytes); };
            for (qsizetype i = 0;;) {
                qsizetype end = n;
                if (quoted && i < n && b[i] == mark) {
                    auto breakAt = [&](qsizetype k) { return b[k] == '\r' || b[k] == '\n'; };
                    qsizetype k = i + 1;
                    while (k < n && !(b[k] == mark && (k + 1 == n || separatorAt(k + 1) || breakAt(k + 1))))
                        ++k;
                    if (k >= n)
                        return Ends::Open;
                    end = k + 1;
                    if (end < n && breakAt(end))
                        return Ends::Broken;   // the line should have ended there
                } else {
                    if (quoted)
                        for (end = i; end < n && !separatorAt(end);)
                            ++end;
                    if (breakIn(i, end))
                        return Ends::Broken;
                }
                if (end >= n)
                    return Ends::Closed;
                i = end + sepBytes.size();
            }
        };
        // The import keeps the bytes of a value; a byte order mark at its
        // start stays a character.
        auto keep = [](QByteArrayView b) {
            QStringDecoder d(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
            return QString(d(b));
        };
        // The values put back together, each as it stood (in marks where it
        // starts with one), give the line; a quotation ends at its first mark
        // before a separator or the line end.
        const QChar s = sep.at(0);
        const bool splitQuoted = !quote.isEmpty() && quote.at(0) != s;
        const QChar q = splitQuoted ? quote.at(0) : QChar();
        auto givesTheLine = [&](const QStringList& values, const QString& line) {
            if (values.isEmpty())
                return line.isEmpty() || (splitQuoted && (line == QString(q) || line == QString(2, q)));
            qsizetype at = 0;
            for (qsizetype i = 0; i < values.size(); ++i) {
                const QString& v = values[i];
                const bool last = i + 1 == values.size();
                if (splitQuoted && at < line.size() && line[at] == q) {
                    for (qsizetype k = at + 1; k < at + 1 + v.size() && k < line.size(); ++k)
                        if (line[k] == q && (k + 1 == line.size() || line[k + 1] == s))
                            return false;
                    if (QStringView(line).mid(at + 1, v.size()) != v)
                        return false;
                    at += 1 + v.size();
                    if (at == line.size())
                        return last;   // open to the end
                    if (line[at] != q)
                        return false;
                    ++at;
                } else {
                    if (v.contains(s) || QStringView(line).mid(at, v.size()) != v)
                        return false;
                    at += v.size();
                }
                if (last)
                    return at == line.size();
                if (at >= line.size() || line[at] != s)
                    return false;
                ++at;
            }
            return false;
        };
        QString line;
        QByteArrayView bytes;
        qint64 n = 0;
        qsizetype total = 0;
        std::unique_ptr<Utf8LineSplitter> fast;
        if (Utf8LineSplitter::handles(sep, quote))
            fast = std::make_unique<Utf8LineSplitter>(sep, quote);
        while (lines.next(&line)) {
            FUZZ_CHECK(raw.nextBytes(&bytes), QString::number(n));
            FUZZ_CHECK(raw.decode(bytes) == line, line);
            total += bytes.size();
            ++n;
            const Ends ends = endsOf(bytes);
            FUZZ_CHECK(ends != Ends::Broken, line);
            FUZZ_CHECK((ends == Ends::Open) == (n == lines.lineCount() && lines.unclosedQuotationLine() > 0), line);

            const QStringList values = SplitLine(line, sep, quote);
            qsizetype sum = 0;
            for (const QString& v : values)
                sum += v.size();
            FUZZ_CHECK(sum <= line.size(), line);
            if (quote.isEmpty() && !line.isEmpty())
                FUZZ_CHECK(values.join(sep.left(1)) == line, line);
            FUZZ_CHECK(givesTheLine(values, line), line + "\n" + values.join('|'));
            if (fast && lines.cleanUtf8()) {
                const auto& pieces = fast->split(bytes);
                QStringList decoded;
                for (const QByteArrayView& v : pieces)
                    decoded << keep(v);
                const QStringList kept = SplitLine(keep(bytes), sep, quote);
                FUZZ_CHECK(decoded == kept, line + "\n" + decoded.join('|') + "\n" + kept.join('|'));
            }
            FUZZ_CHECK(CountChar(line, int(line.size()), sep) == line.count(sep.left(1)) || sep.isEmpty(), line);
        }
        FUZZ_CHECK(!raw.nextBytes(&bytes), QString());
        FUZZ_CHECK(n == lines.lineCount(), QString::number(n) + " of " + QString::number(lines.lineCount()));
        FUZZ_CHECK(total <= file.size(), QString());

        const QStringList first = FirstLineValues(path, sep, quote);
        TextLines again(path, quote, sep);
        QString firstLine;
        FUZZ_CHECK(first == (again.next(&firstLine) ? SplitLine(firstLine, sep, quote) : QStringList()), firstLine);
    } catch (const platform::Error& e) {
        FUZZ_CHECK(false, e.text());
    }
    return 0;
}
