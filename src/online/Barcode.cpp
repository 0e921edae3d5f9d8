/*
 * Turns the text a bar-code reader types into digits, builds the look-up address for a code and
 * splits the reply into field values. DecodeReaderInput cuts the text at its dots and hands three
 * pieces to DecodeReaderPart, which translates them by the two code tables. ParseUpcAnswer walks
 * the UpcFields table, so that table fixes both the markers looked for and the position of each
 * value. Nothing here opens a connection.
 */
#include "online/Barcode.h"

#include "online/Covershots.h"

namespace online {

namespace {

// The reader's keyboard encoding of the digits 0 to 9.
const char* const kPairs[10] = {"C3", "CN", "Cx", "Ch", "D3", "DN", "Dx", "Dh", "E3", "EN"};
const char* const kSingles[10] = {"nZ", "jY", "fX", "bW", "D3", "z2", "v1", "r0", "T7", "P6"};

// The table index is the digit. Gives -1 when no pair matches or fewer than two characters are
// left; the comparison is case-sensitive.
int pairDigit(const QString& s, qsizetype i)
{
    if (i + 1 >= s.size())
        return -1;
    for (int d = 0; d < 10; ++d)
        if (s[i] == QLatin1Char(kPairs[d][0]) && s[i + 1] == QLatin1Char(kPairs[d][1]))
            return d;
    return -1;
}

int singleDigit(const QString& s, qsizetype i)
{
    if (i >= s.size())
        return -1;
    for (int d = 0; d < 10; ++d)
        if (s[i] == QLatin1Char(kSingles[d][0]) || s[i] == QLatin1Char(kSingles[d][1]))
            return d;
    return -1;
}

} // namespace

QString DecodeReaderPart(const QString& piece)
{
    const QString s = piece.trimmed();
    QString digits;
    qsizetype i = 0;
    while (i < s.size()) {
        bool matched = false;
        // Pairs go first because "D" and "3" also stand in the table of singles. After a pair, a
        // single is tried at the new position in the same pass: "CxbDh" gives 2 from "Cx", 3 from
        // "b", then 7 from "Dh", so "237".
        if (const int d = pairDigit(s, i); d >= 0) {
            digits += QChar(u'0' + d);
            i += 2;
            matched = true;
        }
        if (const int d = singleDigit(s, i); d >= 0) {
            digits += QChar(u'0' + d);
            i += 1;
            matched = true;
        }
        if (!matched)
            ++i;
    }
    return digits;
}

std::optional<ReaderCode> DecodeReaderInput(const QString& collected)
{
    if (collected.count(QLatin1Char('.')) < 3)
        return std::nullopt;
    // Three dots give at least four pieces, so indexes 1 to 3 exist; piece 0 and pieces after 3
    // are ignored. ".C3.CN.CxbDh." gives Serial "0", Type "1" and Code "237". A piece without
    // known codes becomes an empty string, not a failure.
    const QStringList pieces = collected.split(QLatin1Char('.'));
    ReaderCode c;
    c.Serial = DecodeReaderPart(pieces.value(1));
    c.Type = DecodeReaderPart(pieces.value(2));
    c.Code = DecodeReaderPart(pieces.value(3));
    return c;
}

QUrl UpcAnswerUrl(const OnlineHosts& hosts, const QString& upc)
{
    // Maker is joined as it stands, so it has to bring its own trailing slash. Strict mode makes a
    // malformed address an invalid QUrl instead of repairing it.
    return QUrl(hosts.Maker + QStringLiteral("sc_upc.phtml?upc=") + EncodeQueryValue(upc), QUrl::StrictMode);
}

const std::vector<UpcField>& UpcFields()
{
    static const std::vector<UpcField> fields = {
        {"@Title@", "txt_Title", false},
        {"@Number@", "txt_Number", false},
        {"@Genre@", "cmb_Genre", false},
        {"@Country@", "cmb_Country", false},
        {"@Runtime@", "txt_Runtime", false},
        {"@Rating@", "txt_Rating", false},
        {"@Released@", "txt_Released", false},
        {"@Date@", "txt_Date", false},
        {"@Language@", "txt_Language", false},
        {"@Subtitles@", "txt_Subtitles", false},
        {"@AspectRatio@", "cmb_AspectRatio", false},
        {"@SoundMix@", "cmb_SoundMix", false},
        {"@Color-@", "cmb_Color", false},
        {"@Extras@", "txt_Extras", false},
        {"@Year@", "txt_Year", false},
        {"@VideoNorm@", "cmb_VideoNorm", false},
        {"@RegionCode@", "cmb_RegionCode", false},
        {"@Discs@", "txt_Discs", false},
        {"@Chapters@", "txt_Chapters", false},
        {"@Bitrate@", "txt_Bitrate", false},
        {"@Format@", "cmb_Format", false},
        {"@Packaging@", "cmb_Packaging", false},
        {"@Studio@", "cmb_Studio", false},
        {"@Price@", "txt_Price", false},
        {"@AlternativeTitles@", "txt_AlternativeTitles", false},
        {"@Director@", "txt_Director", false},
        {"@Producer@", "txt_Producer", false},
        {"@Writer@", "txt_Writer", false},
        {"@Cinematographer@", "txt_Cinematographer", false},
        {"@Editor@", "txt_Editor", false},
        {"@Composer@", "txt_Composer", false},
        {"@Cast@", "txt_Cast", false},
        {"@Notes@", "txt_Notes", false},
        {"@URL@", "txt_URL", false},
        {"@THX@", "chk_THXCertified", true},
        {"@ClosedCaptioned@", "chk_ClosedCaptioned", true},
        {"@InteractiveMenus@", "chk_InteractiveMenus", true},
        {"@Enhanced@", "chk_169Enhanced", true},
        {"@BoxSet@", "chk_BoxSet", true},
    };
    return fields;
}

UpcAnswer ParseUpcAnswer(const QString& answer)
{
    UpcAnswer a;
    a.complete = answer.contains(QLatin1String("@end@"));
    a.notFound = answer.contains(QLatin1String("@nope@"));
    for (const UpcField& f : UpcFields()) {
        // The same marker opens and closes a field: "@Year@1999@Year@" gives "1999". A missing
        // field still adds an empty string, which keeps values in step with UpcFields.
        const QString m = QLatin1String(f.marker);
        a.values.push_back(GetTextBetween(answer, m, m));
    }
    a.covershotLink = GetTextBetween(answer, QStringLiteral("@CovershotLink@"), QStringLiteral("@CovershotLink@"));
    return a;
}

} // namespace online
