#pragma once
// Filling of report templates: UI-free, from a template text and a source of
// title fields to the finished page. The template language: field
// placeholders ("%Title%", "%AspectRatio%"), flags ("%!THX!%") and counters
// ("%!AllCount!%"), and a multi-title block between "<!--%multi.begin%-->"
// and "<!--%multi.end%-->" that is filled once per title.
//
// Substitution is single-pass: only template text is searched, so a value
// that holds placeholder text is never replaced again. Every value is
// HTML-escaped (quotes too: "%Picture%" sits inside attributes) before the
// line feeds of the long texts become "<br>".

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace dao {
class Recordset;
}

namespace sc::reports {

inline const QString kMultiBegin = QStringLiteral("<!--%multi.begin%-->");
inline const QString kMultiEnd = QStringLiteral("<!--%multi.end%-->");

// "T" Tape, "D" DVD, "L" LaserDisc; "" for anything else.
QString mediumName(const QString& letter);

// Row counts of the main window's lists, for the counters.
struct ListCounts {
    long long all = 0, tape = 0, dvd = 0, ld = 0, rent = 0;
};

// Where the fields of the titles come from.
class TitleSource {
public:
    virtual ~TitleSource() = default;
    // Positions on the title with that ID; false when there is none.
    virtual bool find(long long id) = 0;
    // A field of the title found last; "" for a missing or empty value.
    virtual QString field(const QString& name) const = 0;
};

// Titles of one table of the open collection.
class RecordsetSource : public TitleSource {
public:
    explicit RecordsetSource(dao::Recordset* rs) : rs_(rs) {}
    bool find(long long id) override;
    QString field(const QString& name) const override;

private:
    dao::Recordset* rs_;
    int fieldIndexCached(const QString& name) const;
    mutable QHash<QString, int> index_;
};

// Titles held in memory: ID -> field name -> value.
class MapSource : public TitleSource {
public:
    using Title = QHash<QString, QString>;
    void add(long long id, const Title& fields) { titles_.insert(id, fields); }
    bool find(long long id) override;
    QString field(const QString& name) const override;

private:
    QHash<long long, Title> titles_;
    const Title* current_ = nullptr;
};

struct FillOptions {
    QString medium;          // "T", "L" or "D"
    QString pictureFolder;   // the picture folder, with a trailing "/"
    bool batch = false;      // single-title pages name the picture by its bare file name
    ListCounts counts;
    // Multi-title fill: called with (value, maximum) before each title.
    std::function<void(int value, int maximum)> progress;
};

struct FillResult {
    QString page;
    bool multi = false;
    // Picture files of the titles of a multi-title page, in fill order, one
    // per title that has one; empty after a single-title fill.
    QStringList pictures;
    // pictureFolder + picture file of the title filled last (the folder alone
    // when it has none).
    QString picturePath;
    int titlesFilled = 0;
    int titlesMissing = 0;   // IDs that were not found
};

bool isMultiTemplate(const QString& templateText);

// "<", ">", "&", '"' and "'" as character references.
QString htmlEscape(const QString& text);

// A picture's address in a page: a file URL whose path segments are
// percent-encoded, so names with "#", "?", "%" or blanks still load
// ("/pics/a#1.jpg" gives "file:///pics/a%231.jpg"). pictureUrl of the folder
// followed by pictureUrlName of a file is pictureUrl of the file's path.
QString pictureUrl(const QString& path);
// A bare file name as a relative address beside the page ("a%231.jpg").
QString pictureUrlName(const QString& name);

// A "Picture" value that names a file directly in the picture folder: not
// empty, no "/" or "\", not "." or "..". Anything else counts as no picture.
bool isBareFileName(const QString& name);

// One title: every placeholder, flag and counter of the medium in `text`.
// A title that was not found fills with empty fields.
FillResult fillSingle(const QString& templateText, TitleSource& titles, long long id, const FillOptions& options);

// The header (before the begin marker), one filled copy of the block per ID
// found, in the given order, then the text after the end marker. Each copy
// ends with the end marker. Without an end marker the block runs to the end
// of the template.
FillResult fillMulti(const QString& templateText, TitleSource& titles, const std::vector<long long>& ids,
                     const FillOptions& options);

// The page as Windows-1252 bytes; a character the code page lacks becomes a
// numeric character reference, so nothing is lost.
QByteArray encodePage(const QString& page);

} // namespace sc::reports
