#pragma once
// The cover-shot index and the rules for the pictures it names: reading the
// index of the maker's web service and of the program's CD-ROM, the file a
// picture is stored under, and where a CD-ROM picture comes from.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace online {

// The text between the first start marker and the next end marker found
// from the character after the start marker's first one; "" when either
// marker is missing, when no end marker follows, or when the end marker
// begins inside the start marker. Case-sensitive.
QString GetTextBetween(const QString& text, const QString& start, const QString& end);

// Index versions: the web service's and the CD-ROM's "3.01" list, the
// CD-ROM's "2.0" and "3.0" pages.
inline const char* const kIndex301 = "3.01";
inline const char* const kIndex30 = "3.0";
inline const char* const kIndex20 = "2.0";

struct CovershotEntry {
    QString Key;     // the picture's address as the index gives it
    QString Title;
    bool Bold = false;   // marked new
};

// The entries of an index, each key once (the first entry's title wins).
// version "3.01" reads the marker lines; any other the HTML lines. Lines
// whose key comes out empty are not listed: they name no picture.
std::vector<CovershotEntry> ReadCovershotIndex(const QString& text, const QString& version);

// An item key carries its pairing as "@" + the DVD's ID.
QString ItemKeyBase(const QString& key);                 // the part before the first "@"
std::optional<long long> PairedID(const QString& key);   // the ID after it, when it is one
QString PairedKey(const QString& key, long long id);     // base + "@" + id

// The picture file name of an item key: the last segment of a web address
// (decoded), or of a path ("/" and "\" both separate).
QString CovershotFileName(const QString& key);
// A name a picture may be stored under: one path segment, not hidden, with
// a "jpg" or "jpeg" extension.
bool IsPlainPictureName(const QString& name);
// A file name without any folder part ("..", "." and hidden names refused).
bool IsPlainFileName(const QString& name);
// The bytes begin like a JPEG picture.
bool LooksLikeJpeg(const QByteArray& data);
// The largest cover shot taken: a picture, not a page.
inline constexpr qint64 kMaxCovershotBytes = 8 * 1024 * 1024;

// The picture is in the picture folder already: its file name, lower-cased,
// is one of the names (lower-cased names of the folder's pictures).
bool IsDownloaded(const QString& key, const QSet<QString>& downloadedNames);
// The lower-cased names of the jpg and jpeg files of a folder.
QSet<QString> PictureNamesIn(const QString& folder);

// ---- the CD-ROM ----

// A path below root whose components are found whatever their letter case;
// "" when one is missing. relative uses "/".
QString FindPathNoCase(const QString& root, const QString& relative);

// The index file of a CD-ROM root and its version: "3.01" wins over "2.0",
// "2.0" over "3.0". Empty version when the root holds none.
struct CDIndex {
    QString version;
    QString path;
};
CDIndex FindCDIndex(const QString& root);
// The picture a CD-ROM holds for an item key: a plain file name below
// "website/covershots" for a "3.01" index, "../covershots/<name>" for the
// HTML indexes. "" when the key has another shape, the file is missing or
// it lies outside the root.
QString CovershotCDSource(const QString& root, const QString& version, const QString& key);
// The CD-ROM's own test picture, present when the disc is in the drive.
bool HasCDTestPicture(const QString& root);
// The folders that may hold the CD-ROM: the configured one first, then the
// mounted optical volumes.
QStringList CDRootCandidates(const QString& configuredRoot);

} // namespace online
