/*
 * Matches texts against wildcard patterns and turns criteria text into SQL with bound values. A
 * LikePattern is parsed once into tokens; matches walks them over whole Unicode characters, while
 * matchesUtf8 has quicker ways for pure ASCII and hands other text to matches. For criteria, a
 * Lexer cuts the text into tokens and a recursive-descent Parser, holding one token at a time,
 * builds the SQL and appends each value to the parameters as it meets it. Malformed input of
 * either kind ends in a platform::Error.
 */
#include "core/DaoCriteria.h"

#include "core/Error.h"

#include <QChar>
#include <cstring>
#include <string>
#include <string_view>

namespace dao {

namespace {

const QString kInvalidPattern = QStringLiteral("Invalid pattern string.");
const QString kSyntaxError = QStringLiteral("Syntax error in expression.");

char32_t fold(char32_t c) { return QChar::toCaseFolded(c); }

bool isAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }

} // namespace

LikePattern::LikePattern(const QString& pattern)
{
    // Whole code points, not UTF-16 units, so that "?" takes a character outside the basic plane
    // as one.
    const QList<uint> p = pattern.toUcs4();
    const qsizetype n = p.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = p[i];
        if (c == '*') {
            // A run of stars means the same as one, so "a**b" gives three tokens, not four.
            if (tokens_.empty() || tokens_.back().kind != Token::Star)
                tokens_.push_back(Token(Token::Star));
        } else if (c == '?') {
            tokens_.push_back(Token(Token::One));
        } else if (c == '#') {
            tokens_.push_back(Token(Token::Digit));
        } else if (c == '[') {
            qsizetype close = i + 1;
            // The first "]" closes the list even right after the "[", so "[]]" is an empty list
            // followed by a literal "]". Wildcards inside a list are plain characters: "[*]"
            // matches a star.
            while (close < n && p[close] != ']')
                ++close;
            if (close >= n)
                throw platform::Error(kInvalidPattern);
            qsizetype a = i + 1;
            Token t(Token::Set);
            if (a < close && p[a] == '!') {
                t.negated = true;
                ++a;
            }
            // "[!]" goes on to become a negated set without ranges, which matches any one
            // character.
            if (a == close && !t.negated) {
                // "[]" is the empty text: it matches nothing and consumes nothing.
                i = close;
                continue;
            }
            for (qsizetype k = a; k < close; ++k) {
                const char32_t lo = p[k];
                // A hyphen between two characters makes a range; at either end
                // of the list it stands for itself.
                if (k + 2 < close && p[k + 1] == '-') {
                    const char32_t hi = p[k + 2];
                    // The ends are compared as written, before any case folding: "[a-c]" is a
                    // range, "[c-a]" an error.
                    if (hi < lo)
                        throw platform::Error(kInvalidPattern);
                    t.ranges.emplace_back(lo, hi);
                    k += 2;
                } else {
                    t.ranges.emplace_back(lo, lo);
                }
            }
            tokens_.push_back(std::move(t));
            i = close;
        } else {
            Token t(Token::Literal);
            // Folded once here, so the matchers need to fold only the text's character.
            t.ch = fold(c);
            tokens_.push_back(t);
        }
    }
    const size_t m = tokens_.size();
    // Recognises a star, plain ASCII characters and a star, for the substring search in
    // matchesUtf8. "*abc*" has five tokens and collects three characters, which is m - 2. "*a*b*"
    // also has five but stops at the inner star with one, so it keeps the general walk.
    if (m >= 3 && tokens_.front().kind == Token::Star && tokens_.back().kind == Token::Star) {
        QByteArray lit;
        for (size_t i = 1; i + 1 < m && tokens_[i].kind == Token::Literal && tokens_[i].ch < 0x80; ++i)
            lit += char(tokens_[i].ch);
        if (size_t(lit.size()) == m - 2)
            contains_ = lit;
    }
}

bool LikePattern::matchOne(const Token& t, char32_t c) const
{
    switch (t.kind) {
    case Token::One:
        return true;
    case Token::Digit:
        return isAsciiDigit(c);
    case Token::Literal:
        return fold(c) == t.ch;
    case Token::Set: {
        // The ranges keep the case they were written in, so the character is tried in each of its
        // forms: "B" is in "[a-c]" through "b". Negation applies after that, so "[!a]" refuses "A"
        // as well.
        const char32_t forms[] = {c, fold(c), QChar::toLower(c), QChar::toUpper(c)};
        bool in = false;
        for (const auto& r : t.ranges) {
            for (char32_t f : forms)
                if (f >= r.first && f <= r.second) {
                    in = true;
                    break;
                }
            if (in)
                break;
        }
        return in != t.negated;
    }
    // Not reached from run, which deals with stars before it asks for a match.
    case Token::Star:
        break;
    }
    return false;
}

// A character below 128: its case forms are ASCII too, so folding is a
// table-free bit flip and no Unicode lookup is needed.
bool LikePattern::matchOneAscii(const Token& t, char32_t c) const
{
    // The answers must stay the same as matchOne's for these characters, because the text alone
    // decides which of the two is used.
    const char32_t lower = c >= 'A' && c <= 'Z' ? c + 32 : c;
    switch (t.kind) {
    case Token::One:
        return true;
    case Token::Digit:
        return isAsciiDigit(c);
    case Token::Literal:
        return lower == t.ch;
    case Token::Set: {
        const char32_t upper = c >= 'a' && c <= 'z' ? c - 32 : c;
        bool in = false;
        for (const auto& r : t.ranges)
            if ((c >= r.first && c <= r.second) || (lower >= r.first && lower <= r.second) ||
                (upper >= r.first && upper <= r.second)) {
                in = true;
                break;
            }
        return in != t.negated;
    }
    case Token::Star:
        break;
    }
    return false;
}

// Walks text and tokens together and, on a mismatch, lets the last star take one character more.
// With "*ab" on "aab", "b" fails against the second "a"; the walk returns to the token after the
// star at text position 1 and then matches to the end. A pattern used up before the text also
// falls back to the star.
template <typename Text, typename One>
bool LikePattern::run(const Text& s, size_t n, One one) const
{
    const size_t m = tokens_.size();
    // Every token but "*" takes exactly one character, so remembering the
    // last star is enough to backtrack.
    size_t si = 0, ti = 0;
    size_t starTok = size_t(-1), starStr = 0;
    while (si < n) {
        if (ti < m && tokens_[ti].kind == Token::Star) {
            starTok = ti++;
            starStr = si;
        } else if (ti < m && one(tokens_[ti], char32_t(s[si]))) {
            ++ti;
            ++si;
        } else if (starTok != size_t(-1)) {
            ti = starTok + 1;
            si = ++starStr;
        } else {
            return false;
        }
    }
    // With the text used up, only stars may remain, since they alone match nothing. Hence an empty
    // text matches "*" and the empty pattern, but not "?".
    while (ti < m && tokens_[ti].kind == Token::Star)
        ++ti;
    return ti == m;
}

bool LikePattern::matches(const QString& text) const
{
    const QList<uint> s = text.toUcs4();
    return run(s.constData(), size_t(s.size()), [this](const Token& t, char32_t c) { return matchOne(t, c); });
}

bool LikePattern::matchesUtf8(QByteArrayView text) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = size_t(text.size());
    size_t i = 0;
    // Looks for a byte of 128 or more, eight at a time and then singly. One such byte sends the
    // whole text to matches, because a character then spans several bytes and "?" must take all of
    // them. The copy into w avoids an unaligned read.
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL)
            return matches(QString::fromUtf8(text));
    }
    for (; i < n; ++i)
        if (p[i] >= 0x80)
            return matches(QString::fromUtf8(text));
    if (!contains_.isEmpty()) {
        // The text lower-cased once, then a plain substring search.
        thread_local std::string lower;
        lower.resize(n);
        for (size_t k = 0; k < n; ++k) {
            const unsigned char c = p[k];
            // One comparison tests both ends: anything below "A" wraps to a huge unsigned number.
            // "@" gives -1 and stays; "C" gives 2 and becomes "c".
            lower[k] = char(unsigned(c - 'A') < 26u ? c + 32 : c);
        }
        return std::string_view(lower).find(std::string_view(contains_.constData(), size_t(contains_.size()))) !=
               std::string_view::npos;
    }
    return run(p, n, [this](const Token& t, char32_t c) { return matchOneAscii(t, c); });
}

// Parses the pattern on each call; to test many texts, keep one LikePattern.
bool likeMatch(const QString& text, const QString& pattern) { return LikePattern(pattern).matches(text); }

QString quoteIdentifier(const QString& name)
{
    QString q = name;
    // A quote inside the name is doubled, so that it does not end the identifier: a"b becomes
    // "a""b".
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// ---------------------------------------------------------------------------

namespace {

struct Tok {
    enum Kind { End, LParen, RParen, Equal, Like, And, Or, Field, Text, Number } kind = End;
    QString text;
    qint64 number = 0;
};

// Keeps only a reference to the text, which must outlive it. At the end of the text next answers
// End, however often it is called.
class Lexer {
public:
    explicit Lexer(const QString& s) : s_(s) {}

    Tok next()
    {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
        Tok t;
        if (i_ >= s_.size())
            return t;
        const QChar c = s_[i_];
        if (c == '(') {
            ++i_;
            t.kind = Tok::LParen;
        } else if (c == ')') {
            ++i_;
            t.kind = Tok::RParen;
        } else if (c == '=') {
            ++i_;
            t.kind = Tok::Equal;
        } else if (c == '[') {
            const qsizetype close = s_.indexOf(QLatin1Char(']'), i_ + 1);
            if (close < 0 || close == i_ + 1)
                throw platform::Error(kSyntaxError);
            // A name in brackets is a field whatever it spells, so a column called "and" or one
            // with spaces can be written as [and] or [unit price].
            t.kind = Tok::Field;
            t.text = s_.mid(i_ + 1, close - i_ - 1);
            i_ = close + 1;
        } else if (c == '\'') {
            QString v;
            ++i_;
            for (;;) {
                if (i_ >= s_.size())
                    throw platform::Error(kSyntaxError);
                if (s_[i_] == '\'') {
                    // Two quotes in a row stand for one within the text: 'it''s' gives it's, and
                    // '' alone gives the empty text.
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
                        v += QLatin1Char('\'');
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                v += s_[i_++];
            }
            t.kind = Tok::Text;
            t.text = v;
        } else if (c.isDigit() || (c == '-' && i_ + 1 < s_.size() && s_[i_ + 1].isDigit())) {
            const qsizetype start = i_++;
            while (i_ < s_.size() && s_[i_].isDigit())
                ++i_;
            bool ok = false;
            t.number = s_.mid(start, i_ - start).toLongLong(&ok);
            // "12abc" is no number and no name.
            if (!ok || (i_ < s_.size() && (s_[i_].isLetter() || s_[i_] == '_')))
                throw platform::Error(kSyntaxError);
            t.kind = Tok::Number;
        } else if (c.isLetter() || c == '_') {
            const qsizetype start = i_;
            while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == '_'))
                ++i_;
            t.text = s_.mid(start, i_ - start);
            if (t.text.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0)
                t.kind = Tok::And;
            else if (t.text.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0)
                t.kind = Tok::Or;
            else if (t.text.compare(QLatin1String("like"), Qt::CaseInsensitive) == 0)
                t.kind = Tok::Like;
            else
                t.kind = Tok::Field;
        } else {
            throw platform::Error(kSyntaxError);
        }
        return t;
    }

private:
    const QString& s_;
    qsizetype i_ = 0;
};

class Parser {
public:
    // Reads the first token at once, so a bad first character already throws from the constructor.
    Parser(const QString& text, const QStringList& fields) : lex_(text), fields_(fields) { advance(); }

    CompiledCriteria run()
    {
        // Blank criteria are an error; they do not select every row.
        if (cur_.kind == Tok::End)
            throw platform::Error(kSyntaxError);
        out_.sql = orExpr();
        // Anything left over is refused, such as the last parenthesis in "a = 1)".
        if (cur_.kind != Tok::End)
            throw platform::Error(kSyntaxError);
        // Moves the result out, so a parser serves for one run.
        return std::move(out_);
    }

private:
    void advance() { cur_ = lex_.next(); }

    // The weakest operator is the outermost call, which makes And bind tighter: a = 1 or b = 2 and
    // c = 3 gives (("a" = ?) OR (("b" = ?) AND ("c" = ?))), with 1, 2 and 3 as parameters.
    QString orExpr()
    {
        QString sql = andExpr();
        while (cur_.kind == Tok::Or) {
            advance();
            // Both parts go in with one arg call; chained calls would also replace a "%2" that is
            // part of a column name in the first.
            sql = QStringLiteral("(%1 OR %2)").arg(sql, andExpr());
        }
        return sql;
    }

    QString andExpr()
    {
        QString sql = primary();
        while (cur_.kind == Tok::And) {
            advance();
            sql = QStringLiteral("(%1 AND %2)").arg(sql, primary());
        }
        return sql;
    }

    QString primary()
    {
        if (cur_.kind == Tok::LParen) {
            // Each level recurses; a crafted text must not exhaust the stack.
            if (++depth_ > kMaxNesting)
                throw platform::Error(kSyntaxError);
            advance();
            QString sql = orExpr();
            if (cur_.kind != Tok::RParen)
                throw platform::Error(kSyntaxError);
            advance();
            // Counts open parentheses only, so groups side by side do not add up; the 101st open
            // at once is refused.
            --depth_;
            return sql;
        }
        if (cur_.kind != Tok::Field)
            throw platform::Error(kSyntaxError);
        const QString column = resolve(cur_.text);
        advance();
        const Tok::Kind op = cur_.kind;
        if (op != Tok::Equal && op != Tok::Like)
            throw platform::Error(kSyntaxError);
        advance();
        if (cur_.kind != Tok::Text && cur_.kind != Tok::Number)
            throw platform::Error(kSyntaxError);
        // Copied, since advance overwrites the current token.
        const Tok value = cur_;
        advance();

        if (op == Tok::Like) {
            const QString pattern = value.kind == Tok::Text ? value.text : QString::number(value.number);
            LikePattern check(pattern);   // a malformed pattern fails here, before any row is read
            // Parameters are bound by position: each condition adds one value and one "?", in the
            // same left-to-right order.
            out_.params.emplace_back(pattern);
            return QStringLiteral("%1(%2, ?)").arg(QLatin1String(kLikeFunction), column);
        }
        if (value.kind == Tok::Number) {
            out_.params.emplace_back(value.number);
            return QStringLiteral("(%1 = ?)").arg(column);
        }
        // Exact, letter case counting; only Like ignores case.
        out_.params.emplace_back(value.text);
        return QStringLiteral("(%1 = ?)").arg(column);
    }

    // Returns the name as the field list spells it, not as typed. With the values bound, none of
    // the criteria's own text enters the SQL. If two fields differ only in case, the first one
    // wins.
    QString resolve(const QString& name) const
    {
        for (const QString& f : fields_)
            if (f.compare(name, Qt::CaseInsensitive) == 0)
                return quoteIdentifier(f);
        throw platform::Error(QStringLiteral("Unknown or invalid field reference '%1'.").arg(name));
    }

    static constexpr int kMaxNesting = 100;

    Lexer lex_;
    const QStringList& fields_;
    Tok cur_;
    CompiledCriteria out_;
    int depth_ = 0;
};

} // namespace

CompiledCriteria compileCriteria(const QString& criteria, const QStringList& fields)
{
    return Parser(criteria, fields).run();
}

} // namespace dao
