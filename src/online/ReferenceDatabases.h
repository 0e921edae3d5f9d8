#pragma once
// The two reference DVD databases the maker publishes: their release dates
// on the maker's page, the check a downloaded copy must pass before it
// replaces the one in place, and the rotation of the previous copy.

#include "online/OnlineHosts.h"

#include <QString>
#include <QUrl>
#include <functional>

namespace online {

struct ReferenceDatabase {
    const char* marker;        // date marker on the release page
    const char* remote;        // file on the web service
    const char* local;         // file in the chosen folder
    const char* dateSetting;   // the release date last downloaded
    const char* folderSetting;
    const char* status;        // status text while downloading
    const char* name;          // in messages
};
// Upcoming (0) and All (1) DVD Releases.
const ReferenceDatabase& Upcoming();
const ReferenceDatabase& AllReleases();

// Dates are "mm-dd-yy". True when a is earlier than b: year, then month,
// then day, each compared as two-character text (so "99" is later than "00").
bool Frueher(const QString& a, const QString& b);
// Two digits, "-", two digits, "-", two digits.
bool IsReleaseDate(const QString& date);
// The eight characters behind a marker of the release page; "" when the
// marker is missing.
QString ReleaseDateAfter(const QString& page, const QString& marker);

QUrl ReleasePageUrl(const OnlineHosts& hosts);
QUrl ReferenceDatabaseUrl(const OnlineHosts& hosts, const ReferenceDatabase& db);

// Checks a downloaded file before it takes the place of a collection: an
// SQLite file that opens read-only with the engine password, passes a quick
// integrity check and the check every collection passes before it is opened
// (sc::IsOpenableCollection), holds the collection tables with our fields in
// our order, and one Data row with Version "3.0" and Status 2, 3 or 4. ""
// when it passes, else why not.
QString CheckReferenceDatabase(const QString& path, const QString& connect);

// Puts a checked download in place: the file at target (when there is one)
// becomes target + ".bak", replacing an older copy, and the download takes
// its name. On failure the old file is back in place. "" or why not.
QString InstallReferenceDatabase(const QString& downloaded, const QString& target);

// Test seam: asked before each rename of InstallReferenceDatabase; an error
// number other than 0 makes that rename fail with it, as the system call
// fails (EXDEV when the two names lie on different file systems). An empty
// function removes the seam.
void setInstallRenameFault(std::function<int(const QString& from, const QString& to)> fault);

} // namespace online
