// Writes the preference records a new installation ships with: the column
// sets of the main lists ("Data01.kll"), the pick lists ("Data02.kll") and
// the standards of new titles ("data03.kll"), into the folder given.

#include "core/AtomicFile.h"
#include "store/PrefRecords.h"

#include <QDir>
#include <QString>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

using sc::ColumnArray;

namespace {

using Column = std::pair<const char*, int>;   // field name, width in twips

// Fills one column array in the order given. The position in the braces is the column's slot, so
// moving an entry moves its column, and slots past the last entry are left as the record's
// constructor made them.
void columns(sc::ColumnsRecord& rec, ColumnArray a, std::initializer_list<Column> cols)
{
    // Slots count from 1, so the first pair lands in slot 1, matching the literal slots 1 to 3
    // used for the rent list.
    int k = 1;
    for (const Column& c : cols) {
        rec.setName(a, k, QString::fromUtf8(c.first));
        rec.setWidth(a, k, c.second);
        ++k;
    }
}

// Builds the record in memory only; main turns it into file content with bytes().
sc::ColumnsRecord makeColumns()
{
    sc::ColumnsRecord rec;
    // Widths are in twips, 1440 to the inch: 3600 is 2.5 inches, or 240 pixels at 96 dpi.
    columns(rec, ColumnArray::All,
            {{"Title", 3600}, {"Number", 900}, {"Genre", 1800}, {"Year", 700}, {"Runtime", 900},
             {"Country", 1400}, {"Status", 1200}});
    // The three media lists leave out Country and put their own fields between Runtime and Status,
    // so Status stays the last column.
    columns(rec, ColumnArray::Tape,
            {{"Title", 3600}, {"Number", 900}, {"Genre", 1800}, {"Year", 700}, {"Runtime", 900},
             {"System", 900}, {"Video Norm", 1100}, {"SP / EP", 900}, {"Status", 1200}});
    columns(rec, ColumnArray::LD,
            {{"Title", 3600}, {"Number", 900}, {"Genre", 1800}, {"Year", 700}, {"Runtime", 900},
             {"CLV / CAV", 1100}, {"Sides", 700}, {"Aspect Ratio", 1200}, {"Status", 1200}});
    columns(rec, ColumnArray::DVD,
            {{"Title", 3600}, {"Number", 900}, {"Genre", 1800}, {"Year", 700}, {"Runtime", 900},
             {"Region Code", 1500}, {"Aspect Ratio", 1200}, {"Sound Mix", 1600}, {"Status", 1200}});
    // The rented-titles list has fixed headers (Title, Customer, Rented): widths only.
    rec.setWidth(ColumnArray::Rent, 1, 3600);
    rec.setWidth(ColumnArray::Rent, 2, 2400);
    rec.setWidth(ColumnArray::Rent, 3, 1300);
    columns(rec, ColumnArray::Customers,
            {{"Name", 2600}, {"Phone", 1600}, {"Email", 2400}, {"City", 1600}, {"Street", 2200}});
    return rec;
}

// A value is never cut to its slot here: one that does not fit stops the build.
void list(sc::ValuesRecord& rec, const char* name, std::initializer_list<const char*> values)
{
    // The record is addressed by QString, so the name is converted once. Inside this body the
    // variable hides the function of the same name.
    const QString list = QString::fromUtf8(name);
    // Slots run from 1 to LastSlot, so exactly LastSlot values still pass. The count is tested
    // before anything is stored.
    if (int(values.size()) > sc::ValuesRecord::LastSlot)
        throw std::runtime_error(std::string("too many values in ") + name);
    int k = 1;
    for (const char* v : values) {
        const QString value = QString::fromUtf8(v);
        // The length is tested first, and setValue with its k++ runs only for a value that fits. A
        // refusal by setValue ends in the same exception, whose text names the list and the value.
        if (value.size() > sc::ValuesRecord::slotWidth(list) || !rec.setValue(list, k++, value))
            throw std::runtime_error(std::string("value does not fit: ") + name + " / " + v);
    }
}

// One row of the status list. Its text, colour and weight go to three different setters under the
// same slot number; r, g and b are 0 to 255.
struct Status {
    const char* text;
    int r, g, b;
    bool bold;
};

// Each list is stored under the field name it serves, and the order in the braces is the slot
// order. An exception from list() passes straight through to main, so no half-filled record is
// returned.
sc::ValuesRecord makeValues()
{
    sc::ValuesRecord rec;
    list(rec, "Genre",
         {"Action", "Adventure", "Animation", "Biography", "Comedy", "Crime", "Documentary", "Drama", "Family",
          "Fantasy", "Film Noir", "History", "Horror", "Music", "Musical", "Mystery", "Romance",
          "Science Fiction", "Short", "Silent", "Sport", "Thriller", "War", "Western"});
    // The longest list here: its 30 entries need LastSlot to be at least 30, or the run stops.
    list(rec, "Country",
         {"USA", "UK", "Canada", "Australia", "New Zealand", "Ireland", "Germany", "Austria", "Switzerland",
          "France", "Belgium", "Netherlands", "Italy", "Spain", "Portugal", "Denmark", "Sweden", "Norway",
          "Finland", "Poland", "Czech Republic", "Russia", "Japan", "Hong Kong", "China", "South Korea", "India",
          "Mexico", "Brazil", "Argentina"});
    list(rec, "Video Norm", {"PAL", "NTSC", "SECAM", "PAL-M", "PAL-N"});
    list(rec, "SP / EP", {"SP", "LP", "EP", "SLP"});
    list(rec, "Source",
         {"Retail", "Rental Copy", "TV Recording", "Cable Recording", "Satellite Recording", "Own Recording",
          "Gift", "Trade"});
    list(rec, "Aspect Ratio",
         {"1.33:1", "1.37:1", "1.66:1", "1.78:1", "1.85:1", "2.20:1", "2.35:1", "2.40:1", "4:3", "16:9"});
    list(rec, "Sound Mix",
         {"Mono", "Stereo", "Dolby Surround", "Dolby Pro Logic", "Dolby Digital 1.0", "Dolby Digital 2.0",
          "Dolby Digital 5.1", "Dolby Digital EX 6.1", "DTS 5.1", "DTS ES 6.1", "PCM Stereo", "Hi-Fi Stereo",
          "AC-3", "Analog"});
    // The entry for region 2 is 30 characters long, the longest in this list, so the slot width
    // for "Region Code" has to be 30 or more.
    list(rec, "Region Code",
         {"0 (All Regions)", "1 (USA, Canada)", "2 (Europe, Japan, Middle East)", "3 (Southeast Asia)",
          "4 (Australia, Latin America)", "5 (Russia, Africa, India)", "6 (China)", "1 + 2", "2 + 4"});
    list(rec, "CLV / CAV", {"CLV", "CAV", "CLV / CAV", "Extended Play"});
    list(rec, "System", {"VHS", "S-VHS", "VHS-C", "Betamax", "Video 2000", "Video8", "Hi8", "Digital8", "MiniDV"});
    list(rec, "Packaging",
         {"Keep Case", "Snap Case", "Jewel Case", "Digipak", "Slipcase", "Gatefold", "Cardboard Sleeve",
          "Clamshell", "Box", "Tin Box"});
    list(rec, "Color", {"Color", "Black & White", "Color / Black & White", "Colorized", "Tinted"});
    list(rec, "Language",
         {"English", "German", "French", "Spanish", "Italian", "Portuguese", "Dutch", "Danish", "Swedish",
          "Norwegian", "Finnish", "Polish", "Czech", "Hungarian", "Greek", "Turkish", "Russian", "Hebrew",
          "Arabic", "Hindi", "Japanese", "Korean", "Mandarin", "Cantonese", "Thai", "None"});
    list(rec, "Extras",
         {"Audio Commentary", "Deleted Scenes", "Alternate Ending", "Making Of", "Featurettes", "Interviews",
          "Theatrical Trailer", "Teaser Trailer", "TV Spots", "Photo Gallery", "Storyboards",
          "Cast & Crew Biographies", "Production Notes", "Music Video", "Isolated Score", "Outtakes",
          "Screen Tests", "Scene Selection", "Hidden Features", "Booklet"});
    list(rec, "Format", {"DVD-5", "DVD-9", "DVD-10", "DVD-14", "DVD-18"});
    list(rec, "Studio",
         {"Independent", "Columbia", "Disney", "DreamWorks", "MGM", "Miramax", "New Line", "Paramount",
          "20th Century Fox", "United Artists", "Universal", "Warner Bros.", "Orion", "Lionsgate",
          "Public Television"});
    list(rec, "Retailer",
         {"Online Shop", "Video Store", "Department Store", "Electronics Store", "Mail Order", "Second-Hand Shop",
          "Flea Market", "Auction", "Gift"});

    // Colours as the record stores them: red in the low byte.
    const Status statuses[] = {
        {"Owned", 0, 0, 0, false},     {"Ordered", 0, 0, 192, false}, {"Wanted", 0, 128, 0, true},
        {"Lent", 128, 0, 128, false},  {"Sold", 128, 128, 128, false}, {"Lost", 192, 0, 0, true},
        {"Damaged", 160, 82, 45, false}, {"For Sale", 0, 128, 128, false},
    };
    // One counter drives all three setters, which keeps text, colour and weight together: slot 3
    // gets "Wanted", green and bold. A status added in the middle shifts the slots of those after
    // it.
    int k = 1;
    for (const Status& s : statuses) {
        rec.setValue(QStringLiteral("Status"), k, QString::fromUtf8(s.text));
        // With red in the low byte, "Lost" (192, 0, 0) becomes 192, while "Ordered" (0, 0, 192)
        // becomes 192 * 65536 = 12582912.
        rec.setStatusColor(k, sc::ValuesRecord::fromColor(QColor(s.r, s.g, s.b)));
        rec.setStatusBold(k, s.bold);
        ++k;
    }
    return rec;
}

// Sets the values common to all media first, then those of single media. Where makeValues has a
// list of the same name, the standard is one of its entries, such as "DVD-9" in "Format" or "Keep
// Case" in "Packaging"; a renamed entry there has to be renamed here too.
sc::StandardsRecord makeStandards()
{
    sc::StandardsRecord rec;
    // The record supplies the media names, so a medium added to media() gets these five values
    // without a change here.
    for (const QString& medium : sc::StandardsRecord::media()) {
        rec.setValue(medium, QStringLiteral("Status"), QStringLiteral("Owned"));
        rec.setValue(medium, QStringLiteral("Color"), QStringLiteral("Color"));
        rec.setValue(medium, QStringLiteral("THX Certified"), QStringLiteral("No"));
        rec.setValue(medium, QStringLiteral("Closed Captioned"), QStringLiteral("No"));
        rec.setValue(medium, QStringLiteral("Box Set"), QStringLiteral("No"));
    }
    // None of the fields below is set in the loop above, so nothing is overwritten and the order
    // of the two parts does not matter.
    rec.setValue(QStringLiteral("Tape"), QStringLiteral("System"), QStringLiteral("VHS"));
    rec.setValue(QStringLiteral("Tape"), QStringLiteral("SP / EP"), QStringLiteral("SP"));
    rec.setValue(QStringLiteral("Tape"), QStringLiteral("Source"), QStringLiteral("Retail"));
    // Counts are stored as text like the other standards, here "1" and below "2" for the sides of
    // an LD.
    rec.setValue(QStringLiteral("DVD"), QStringLiteral("Discs"), QStringLiteral("1"));
    rec.setValue(QStringLiteral("DVD"), QStringLiteral("16:9 Enhanced"), QStringLiteral("No"));
    rec.setValue(QStringLiteral("DVD"), QStringLiteral("Interactive Menus"), QStringLiteral("Yes"));
    rec.setValue(QStringLiteral("DVD"), QStringLiteral("Format"), QStringLiteral("DVD-9"));
    rec.setValue(QStringLiteral("DVD"), QStringLiteral("Packaging"), QStringLiteral("Keep Case"));
    rec.setValue(QStringLiteral("LD"), QStringLiteral("CLV / CAV"), QStringLiteral("CLV"));
    rec.setValue(QStringLiteral("LD"), QStringLiteral("Sides"), QStringLiteral("2"));
    return rec;
}

// Joins folder and name without a separator, so the folder must end in a slash. A failure is
// reported here with the path and the reason; the caller only needs the result to stop.
bool write(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QString error;
    if (platform::writeFileAtomic(folder + name, bytes, &error))
        return true;
    std::fprintf(stderr, "mkprefs: %s: %s\n", qPrintable(folder + name), qPrintable(error));
    return false;
}

} // namespace

// Returns 2 for a missing argument, 1 for any failure while writing and 0 once all three files are
// written.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkprefs <output folder>\n");
        return 2;
    }
    // A relative folder is resolved against the current one. absolutePath() drops a trailing
    // slash, so "out" and "out/" both end in the single slash that write() relies on.
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + '/';
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "mkprefs: cannot create %s\n", argv[1]);
        return 1;
    }
    try {
        // Each record is built just before it is written, and && stops at the first failure. Files
        // already written stay: when makeValues throws, the columns file is on disk and the other
        // two are not touched by this run.
        const bool ok = write(folder, sc::ColumnsFile, makeColumns().bytes()) &&
                        write(folder, sc::ValuesFile, makeValues().bytes()) &&
                        write(folder, sc::StandardsFile, makeStandards().bytes());
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        // The messages thrown by list() arrive here and become status 1, which is what stops a
        // build.
        std::fprintf(stderr, "mkprefs: %s\n", e.what());
        return 1;
    }
}
