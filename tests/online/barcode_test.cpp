/*
 * Checks how barcode reader keystrokes become digits, how a product code answer page is parsed,
 * and how the request address is built. The reader cases make their input with a local encoder, so
 * the expected text is the very digits that went in. The page cases find a value by control name
 * through the field table, whose order the parsed values share.
 */
#include "online/Barcode.h"

#include <gtest/gtest.h>

using namespace online;

namespace {

// Encodes digits the way the reader types them: each group of three as a
// pair code and two single codes (the first spelling of each).
QString encode(const QString& digits)
{
    // The index is the digit: 012 becomes C3, j and f, since the pair code opens the group and
    // single codes follow.
    static const char* const pairs[] = {"C3", "CN", "Cx", "Ch", "D3", "DN", "Dx", "Dh", "E3", "EN"};
    static const char singles[] = {'n', 'j', 'f', 'b', 'D', 'z', 'v', 'r', 'T', 'P'};
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // digitValue gives -1 for a character that is no digit, which would index before the
        // tables, so callers must pass digits.
        const int d = digits[i].digitValue();
        if (i % 3 == 0)
            out += QLatin1String(pairs[d]);
        else
            out += QLatin1Char(singles[d]);
    }
    return out;
}

} // namespace

TEST(ReaderCodes, PiecesDecodeToTheirDigits)
{
    struct Case {
        QString piece;
        QString digits;
    };
    const Case cases[] = {
        {encode("012345678905"), "012345678905"},
        {"  " + encode("786936") + " ", "786936"},
        // A pair followed directly by another pair.
        {"C3CN", "01"},
        // The second spelling of every single code.
        {"C3ZYXW321076", "00123456789"},
        // Characters that are no code are passed over.
        {"C3-n?Z", "000"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeReaderPart(c.piece), c.digits) << c.piece.toStdString();
}

TEST(ReaderCodes, ReaderOutputGivesSerialTypeAndCode)
{
    const QString typed = "." + encode("000000000123") + "." + encode("001") + "." + encode("012345678905") + ".";
    const auto code = DecodeReaderInput(typed);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->Serial, "000000000123");
    EXPECT_EQ(code->Type, "001");
    EXPECT_EQ(code->Code, "012345678905");

    // Typed digits without the reader's separators are no reader output.
    EXPECT_FALSE(DecodeReaderInput("012345678905").has_value());
    // Two dots are too few, while three dots around empty parts pass: the separators decide, not
    // the content.
    EXPECT_FALSE(DecodeReaderInput(".a.b").has_value());
    EXPECT_TRUE(DecodeReaderInput("...").has_value());
}

TEST(UpcAnswerPage, ValuesBetweenTheirMarkersAndTheTwoSignals)
{
    const UpcAnswer a = ParseUpcAnswer(
        "<html><body>@Title@Alien &amp; Co@Title@ @Color-@Color@Color-@ @Chapters@32@Chapters@"
        "@Discs@2@Discs@ @THX@yes@THX@ @CovershotLink@http://m.test/c/0001.jpg@CovershotLink@ @end@</body></html>");
    EXPECT_TRUE(a.complete);
    EXPECT_FALSE(a.notFound);
    auto value = [&](const char* control) {
        for (size_t i = 0; i < UpcFields().size(); ++i)
            if (QLatin1String(UpcFields()[i].control) == QLatin1String(control))
                return a.values[i];
        // A misspelt control name must fail here, or it would pass for an empty value.
        ADD_FAILURE() << control;
        return QString();
    };
    EXPECT_EQ(value("txt_Title"), "Alien &amp; Co");   // taken unchanged
    EXPECT_EQ(value("cmb_Color"), "Color");
    EXPECT_EQ(value("txt_Chapters"), "32");
    EXPECT_EQ(value("txt_Discs"), "2");
    EXPECT_EQ(value("chk_THXCertified"), "yes");
    EXPECT_EQ(value("txt_Notes"), "");
    EXPECT_EQ(a.covershotLink, "http://m.test/c/0001.jpg");
    EXPECT_EQ(UpcFields().size(), 39u);

    const UpcAnswer nope = ParseUpcAnswer("@nope@ @end@");
    EXPECT_TRUE(nope.complete);
    EXPECT_TRUE(nope.notFound);
    // A value was found, but without the end signal the page counts as cut short.
    EXPECT_FALSE(ParseUpcAnswer("@Title@x@Title@").complete);
}

TEST(UpcAnswerPage, TheCodeIsSentEncoded)
{
    OnlineHosts h = OnlineHosts::defaults();
    h.Maker = "http://maker.test/svc/";
    EXPECT_EQ(UpcAnswerUrl(h, "012345678905").toString(), "http://maker.test/svc/sc_upc.phtml?upc=012345678905");
    // Escaping keeps & and = inside the value, where they would otherwise start a second
    // parameter.
    EXPECT_EQ(UpcAnswerUrl(h, "12 34&x=1").toString(QUrl::FullyEncoded),
              "http://maker.test/svc/sc_upc.phtml?upc=12+34%26x%3D1");
}
