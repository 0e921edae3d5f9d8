#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace sc {

// The sections ("[Name]") and keys ("Key=Value") of a private-profile text,
// kept in file order so that setting a value changes nothing else: an
// existing key keeps its place, a new key goes after the last key of its
// section, a new section goes to the end. Section and key names compare
// without regard to case; the first section or key of a name counts. Lines
// that are neither (text before the first section, comments, lines without
// "=") are kept as they are. Values are read whole, blanks included; a
// value holds no line end.
class ProfileDocument {
public:
    // Lines end in CR LF or LF.
    static ProfileDocument parse(QStringView text);

    // nullopt when the section or the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;
    // The value, or "" when it is missing.
    QString text(const QString& section, const QString& key) const { return value(section, key).value_or(QString()); }

    // Line ends inside value become blanks, so a value can never start a
    // line of its own.
    void setValue(const QString& section, const QString& key, const QString& value);

    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Every line followed by CR LF.
    QString toText() const;

private:
    struct Line {
        QString raw;      // the line as read (or written)
        QString key;      // empty for a line that is not a key
        qsizetype valueAt = 0;   // where the value starts in raw
    };
    struct Section {
        QString name;
        std::vector<Line> lines;   // the header is lines[0]
    };
    qsizetype sectionIndex(const QString& name) const;              // -1 when missing
    static qsizetype keyIndex(const Section& s, const QString& key);   // -1 when missing

    std::vector<QString> preamble_;   // lines before the first section
    std::vector<Section> sections_;
};

} // namespace sc
