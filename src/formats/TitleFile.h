#pragma once
// The single-title file: one title as Windows-1252 text with CR LF line
// ends, first the memo area (the four long texts, each between its header
// line "[Memo - Name]" and the end mark "@~@"), then the profile sections
// Basics, Properties, More Properties, Cast & Crew, Notes and Picture. The
// main program's export, import and drops and the title viewer all read and
// write it here.

#include "formats/ProfileDocument.h"

#include <QByteArray>
#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace sc::titlefile {

// Far beyond any title file (memos included); a larger file is not one.
inline constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// "Extras", "Alternative Titles", "Cast", "Notes", in file order.
const QStringList& memoFields();
// "[Memo - Extras]" and so on.
QString memoHeader(const QString& field);
inline constexpr QLatin1String kMemoEnd("@~@");

// "Tape", "DVD", "LaserDisc" for "T", "D", "L"; "" for others.
QString mediumWord(QChar letter);
// The medium of a Basics "Format" value, compared exactly; null for others.
QChar mediumOf(const QString& format);
// ".twt", ".twd", ".twl"; "" for others.
QString extensionOf(QChar letter);
// True for a file name ending in ".twt", ".twd" or ".twl", any capitals.
bool hasTitleExtension(const QString& path);

// The profile keys that carry a medium's title fields, by section, in the
// order the export writes them (the medium's own keys last).
struct KeyGroup {
    QString section;
    QStringList keys;
};
const std::vector<KeyGroup>& commonKeys();   // every medium: Properties .. Picture without the medium keys

// The two parts of a file as read.
struct Content {
    std::array<std::optional<QString>, 4> memos;   // by memoFields(); nullopt = no such block
    ProfileDocument profile;
};

// Reads the memo area up to the end of its last block and the profile only
// after it, so memo text can never take over a section. A memo value runs
// from after its header line (CR LF or LF) to the end mark that closes its
// line and is followed by the next header or the end of the file, so an end
// mark or a header inside the text stays part of it.
Content parse(const QString& text);
Content parse(const QByteArray& windows1252);

// The memo area as the export writes it: each block after an empty line,
// the text unchanged and closed by the end mark, then one empty line.
QString memoArea(const std::array<QString, 4>& memos);

// One title: its medium and its fields by title-table name.
struct Title {
    QChar medium;
    QHash<QString, QString> fields;
};

// The file of a title, text and bytes; *lossless is cleared when a
// character has no Windows-1252 byte (it is written as "?").
QString toText(const Title& title);
QByteArray toBytes(const Title& title, bool* lossless = nullptr);

// The title a file holds: the medium from Basics "Format" (nullopt when it
// names none), every field of that medium from its key ("" when missing),
// the memos ("" when missing), "Picture" reduced to a bare file name. The
// file never carries ID, Customer, RentDate or Cart.
std::optional<Title> readTitle(const Content& content);
// The same fields for a medium given from elsewhere (the viewer takes it
// from the file name); Basics is not looked at.
QHash<QString, QString> readFields(const Content& content, QChar letter);

// The file as the title viewer writes it: two empty lines, the four memo
// blocks with no empty line after the last, then Basics (Version before
// Format), Properties, More Properties in the viewer's key order (the DVD
// keys first, then the common ones, then the Tape or LaserDisc keys), Cast &
// Crew, Notes and Picture. value(section, key) gives each profile value; a
// Tape or LaserDisc file carries Region Code, Discs and Chapters from it but
// the other DVD keys empty.
using ValueOf = std::function<QString(const QString& section, const QString& key)>;
QString viewerText(QChar letter, const std::array<QString, 4>& memos, const ValueOf& value);
// The profile keys of a viewer-written file, by section, in file order.
std::vector<KeyGroup> viewerKeys(QChar letter);

// A title's file name: its Title with < > \ / ? * | : and control
// characters replaced by "_", then " NN" for a number above 0 (two digits
// at least), then the medium's extension; kept within 255 bytes.
QString fileName(const QString& title, QChar letter, int number = 0);

} // namespace sc::titlefile
