// Like patterns: any pattern either compiles or is refused with the engine's
// text, and patterns made from a text must match it.
#include "FuzzSupport.h"

#include "core/DaoCriteria.h"
#include "core/Error.h"

namespace {

bool special(char32_t c) { return c == '*' || c == '?' || c == '#' || c == '['; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto p = fuzz::parts(data, size, 3);
    const QString pattern = fuzz::utf8(p[0]);
    const QString text = fuzz::utf8(p[1]);
    const QByteArray mask = p[2];

    try {
        const dao::LikePattern lp(pattern);
        lp.matches(text);
        FUZZ_CHECK(dao::LikePattern(QStringLiteral("*") + pattern + QStringLiteral("*")).matches(QString()) ==
                       dao::LikePattern(pattern).matches(QString()),
                   pattern);
    } catch (const platform::Error& e) {
        FUZZ_CHECK(e.text() == "Invalid pattern string.", pattern + "\n" + e.text());
    }

    // From the text: literal characters (specials in brackets), some turned
    // into "?" (one character) or "*" (a run) by the mask. It must match the
    // text itself, in other capitals too, and not the text with one more
    // character when it holds no "*".
    const QList<uint> cps = text.toUcs4();
    QString made, literal;
    bool star = false;
    for (qsizetype i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        const int m = i < mask.size() ? uchar(mask[i]) % 8 : 0;
        const QString one = QString::fromUcs4(&c, 1);
        const QString lit = special(c) ? QStringLiteral("[") + one + QStringLiteral("]") : one;
        literal += lit;
        if (m == 1)
            made += QStringLiteral("?");
        else if (m == 2) {
            made += QStringLiteral("*");
            star = true;
        } else if (m == 3 && c >= '0' && c <= '9')
            made += QStringLiteral("#");
        else
            made += lit;
    }
    // "]" cannot stand in a list of its own; such texts are skipped.
    if (text.contains(']'))
        return 0;
    try {
        FUZZ_CHECK(dao::likeMatch(text, literal), text + "\n" + literal);
        QString upper = text;
        for (QChar& ch : upper)
            if (ch >= 'a' && ch <= 'z')
                ch = QChar(ch.unicode() - 32);
        FUZZ_CHECK(dao::likeMatch(upper, literal), text + "\n" + literal);
        FUZZ_CHECK(dao::likeMatch(text, made), text + "\n" + made);
        if (!star)
            FUZZ_CHECK(!dao::likeMatch(text + QStringLiteral("x"), made), text + "\n" + made);
        FUZZ_CHECK(dao::likeMatch(text, QStringLiteral("*")), text);
    } catch (const platform::Error& e) {
        FUZZ_CHECK(false, text + "\n" + made + "\n" + e.text());
    }
    return 0;
}
