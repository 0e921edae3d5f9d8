#pragma once
#include "core/Error.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace dao {

// A pattern of the engine's Like operator: "*" any run of characters, "?" one
// character, "#" one digit, "[a-z]" / "[!x]" one character in / not in a
// list, "[]" nothing. Letters compare without regard to case, over all of
// Unicode. A malformed pattern (an unclosed "[", a descending range) throws
// platform::Error("Invalid pattern string.").
class LikePattern {
public:
    explicit LikePattern(const QString& pattern);
    bool matches(const QString& text) const;
    // The same for UTF-8 text, as the engine hands it over; pure ASCII text
    // is matched byte by byte.
    bool matchesUtf8(QByteArrayView text) const;

private:
    struct Token {
        enum Kind { Star, One, Digit, Literal, Set } kind;
        explicit Token(Kind k) : kind(k) {}
        char32_t ch = 0;
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;
    };
    bool matchOne(const Token& t, char32_t c) const;
    bool matchOneAscii(const Token& t, char32_t c) const;
    template <typename Text, typename One>
    bool run(const Text& s, size_t n, One one) const;
    std::vector<Token> tokens_;
    // "*text*" with ASCII text (the usual search): the text lower-cased, to
    // look for in lower-cased ASCII text; empty for other patterns.
    QByteArray contains_;
};

bool likeMatch(const QString& text, const QString& pattern);

// A criteria text compiled to an SQL condition with bound parameters.
// Grammar: or-terms of and-terms of comparisons, And binding tighter than Or,
// parentheses; a comparison is a field (bare or in brackets), "=" or "Like",
// and a quoted text ('' stands for one apostrophe) or a whole number.
// Field names are checked against `fields` (without regard to case) and
// written in the table's spelling; values only ever travel as parameters.
struct CompiledCriteria {
    QString sql;                 // uses "?" placeholders, left to right
    std::vector<QVariant> params;
};

CompiledCriteria compileCriteria(const QString& criteria, const QStringList& fields);

// The names under which the connection registers its helpers.
inline constexpr const char* kLikeFunction = "jet_like";
inline constexpr const char* kChangeFunction = "scenecase_change";

// SQL identifier quoting.
QString quoteIdentifier(const QString& name);

} // namespace dao
