#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {
class SettingsStore;
}

namespace online {

// One candidate of a search page: a title link with its alternative titles.
struct Candidate {
    QString Key;            // "/Title?" + 7 digits + "-" + running number
    QString Text;
    bool Bold = true;
    QStringList Children;   // alternative titles, nodes without key
};

struct TitlesResult {
    bool PermissionDenied = false;   // the site wants an account first
    bool DirectHit = false;          // the search was answered with the title page
    std::vector<Candidate> Candidates;
};

// One edition (disc) of an editions page.
struct Edition {
    QString Key;       // "D" or "L" + 1-based position of its block in the page
    QString Title;
    QString Studio, Country, Released;
    int Icon = 0;      // 2 DVD, 3 LaserDisc
};

// One property value for the editor, under its property key.
struct PropertyEntry {
    QString Key;
    QString Name;      // display name
    QString Value;
    bool Checked = false;
    bool Bold = false;
};

// The property list: one entry per key; adding under a listed key replaces
// the value and keeps place, name and check mark.
class PropertyList {
public:
    void add(const QString& key, const QString& value);
    bool contains(const QString& key) const { return find(key) >= 0; }
    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value);   // only when listed
    void clear() { entries_.clear(); }
    // After a parser: every entry bold and checked.
    void finish();
    const std::vector<PropertyEntry>& entries() const { return entries_; }
    std::vector<PropertyEntry>& entries() { return entries_; }
    QStringList keys() const;

    static QString displayName(const QString& key);

private:
    int find(const QString& key) const;
    std::vector<PropertyEntry> entries_;
};

// What the IMDb parsers read from the settings store.
struct ImdbOptions {
    QString SepCountry = " / ", SepGenre = " / ", SepLanguages = " / ", SepSubtitles = " / ";
    QString DefCountry = "USA";   // "DownloadDefCountry"
    bool AKA = true;              // "DownloadAKA" "1"
    int CastMax = 6;              // "DownloadCastMax"
    bool Character = true;        // "DownloadCharacter" "1"
    QString ImageAddress;         // the IMDb image host, scheme and host

    static ImdbOptions fromSettings(const platform::SettingsStore& s, const QString& imageAddress);
};

// "SepChk" + list "0": " / "; otherwise "SepTxt" + list as stored.
QString ReadSeparator(const platform::SettingsStore& s, const QString& list);

// Turns "&amp;" into "&", then decodes the references "&#191;" to "&#255;"
// ("&amp;#233;" gives the letter too). Nothing else is decoded.
QString KillHTMLChars(const QString& page);

// Texts of the account offer shown when the site refuses a search.
QString ImdbPermissionText();

// The seven page parsers. Each takes the page as decoded text and never
// fails: a missing marker skips its value, and a page of another layout
// gives fewer values. The property parsers add to list under the
// add-or-replace rule and finish it; Title and Cast are always listed (empty
// when the page has none). Every parser's work grows linearly with the page.
TitlesResult ParseIMDbTitles(const QString& page);
void ParseIMDbMain(const QString& page, const ImdbOptions& opt, PropertyList& list);
void ParseIMDbCredits(const QString& page, const ImdbOptions& opt, PropertyList& list);
std::vector<Edition> ParseIMDbDiscsDVD(const QString& page);
std::vector<Edition> ParseIMDbDiscsLD(const QString& page);
// page is the editions page the editions came from; false when the edition
// is not one of that page's.
bool ParseIMDbDiscsDVDDetails(const QString& page, const Edition& edition, const ImdbOptions& opt,
                              PropertyList& list);
bool ParseIMDbDiscsLDDetails(const QString& page, const Edition& edition, const ImdbOptions& opt,
                             PropertyList& list);

} // namespace online
