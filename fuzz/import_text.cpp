// Delimited text files for an import: the line reader (encoding found by
// itself) and the splitter, the fast byte splitter checked against the text
// one, and values that put back together give the line.
#include "FuzzSupport.h"

#include "formats/ImportText.h"
#include "core/Error.h"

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
        TextLines lines(path, quote), raw(path, quote);
        // Line breaks stay in a line only inside an open quotation.
        const char mark = quote.isEmpty() || quote.at(0).unicode() >= 0x80 ? '\0' : char(quote.at(0).unicode());
        auto breaksOnlyQuoted = [mark](QByteArrayView b) {
            bool open = false;
            for (const char c : b) {
                if (mark && c == mark)
                    open = !open;
                else if (!open && (c == '\r' || c == '\n'))
                    return false;
            }
            return true;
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
            FUZZ_CHECK(breaksOnlyQuoted(bytes), line);
            total += bytes.size();
            ++n;

            const QStringList values = SplitLine(line, sep, quote);
            qsizetype sum = 0;
            for (const QString& v : values)
                sum += v.size();
            FUZZ_CHECK(sum <= line.size(), line);
            if (quote.isEmpty() && !line.isEmpty())
                FUZZ_CHECK(values.join(sep.left(1)) == line, line);
            if (fast && lines.cleanUtf8()) {
                const auto& pieces = fast->split(bytes);
                QStringList decoded;
                for (const QByteArrayView& v : pieces)
                    decoded << QString::fromUtf8(v);
                FUZZ_CHECK(decoded == values, line + "\n" + decoded.join('|') + "\n" + values.join('|'));
            }
            FUZZ_CHECK(CountChar(line, int(line.size()), sep) == line.count(sep.left(1)) || sep.isEmpty(), line);
        }
        FUZZ_CHECK(!raw.nextBytes(&bytes), QString());
        FUZZ_CHECK(n == lines.lineCount(), QString::number(n) + " of " + QString::number(lines.lineCount()));
        FUZZ_CHECK(total <= file.size(), QString());

        const QStringList first = FirstLineValues(path, sep, quote);
        TextLines again(path, quote);
        QString firstLine;
        FUZZ_CHECK(first == (again.next(&firstLine) ? SplitLine(firstLine, sep, quote) : QStringList()), firstLine);
    } catch (const platform::Error& e) {
        FUZZ_CHECK(false, e.text());
    }
    return 0;
}
