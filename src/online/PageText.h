#pragma once
// Small searches over page text shared by the page parsers. Positions are
// 0-based; -1 is "not found". A search with ci set ignores letter case,
// which is what searching the lower-cased page for a lower-case marker
// amounts to, without shifting any position.

#include <QString>
#include <optional>

namespace online::pagetext {

inline int at(const QString& t, const QString& x, int from = 0, bool ci = false)
{
    if (from < 0 || from > t.size())
        return -1;
    return int(t.indexOf(x, from, ci ? Qt::CaseInsensitive : Qt::CaseSensitive));
}

inline QString cut(const QString& t, int from, int to)
{
    return t.mid(from, to - from);
}

// The text between the first `start` at or after `from` and the next `end`.
inline std::optional<QString> between(const QString& t, const QString& start, const QString& end, int from = 0,
                                      bool ci = false)
{
    const int s = at(t, start, from, ci);
    if (s < 0)
        return std::nullopt;
    const int e = at(t, end, s + int(start.size()), ci);
    if (e < 0)
        return std::nullopt;
    return cut(t, s + int(start.size()), e);
}

// Every occurrence of each part removed (case as given).
inline QString removeEach(QString s, std::initializer_list<const char*> parts,
                          Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    for (const char* p : parts)
        s.remove(QLatin1String(p), cs);
    return s;
}

inline QString withoutLineBreaks(QString s)
{
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

inline QString chopped(QString s, int n = 1)
{
    s.chop(n);
    return s;
}

} // namespace online::pagetext
