/*
 * Moves data between the settings dialog's row model and the records behind it. AddStandards fills
 * the list from a StandardsRecord in the order StandardsRowOrder gives, and UpdateValues writes an
 * edited list back into the numbered slots of a ValuesRecord. Both work in memory only.
 */
#include "store/PickListEditing.h"

#include "core/BusyCursor.h"
#include "store/PrefRecords.h"

#include <algorithm>

namespace sc {

namespace {

// Each word is both the text shown and the key AddStandards looks the standard up with, so
// changing a spelling here changes the lookup too.
const QStringList kTapeRows = {
    "Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Date", "Released", "Language",
    "Subtitles", "Aspect Ratio", "Sound Mix", "Color", "Video Norm", "System", "Length", "Position", "Channel",
    "Status", "SP / EP", "Source", "THX Certified", "Closed Captioned", "Box Set", "Studio", "Retailer", "Price",
    "Price Paid", "Director", "Producer", "Writer", "Cinematographer", "Editor", "Composer"};
const QStringList kDVDRows = {
    "Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Date", "Released", "Language",
    "Subtitles", "Aspect Ratio", "Sound Mix", "Color", "Video Norm", "Status", "Bitrate", "Region Code", "Discs",
    "Chapters", "Packaging", "THX Certified", "Closed Captioned", "16:9 Enhanced", "Interactive Menus", "Box Set",
    "Format", "Studio", "Retailer", "Price", "Price Paid", "Director", "Producer", "Writer", "Cinematographer",
    "Editor", "Composer"};
const QStringList kLDRows = {
    "Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Date", "Released", "Language",
    "Subtitles", "Aspect Ratio", "Sound Mix", "Color", "Video Norm", "Status", "CLV / CAV", "Sides", "Chapters",
    "THX Certified", "Closed Captioned", "Box Set", "Studio", "Retailer", "Price", "Price Paid", "Director",
    "Producer", "Writer", "Cinematographer", "Editor", "Composer"};

} // namespace

QStringList StandardsRowOrder(const QString& medium)
{
    // The match is exact, case included: "tape" gets the empty list.
    if (medium == QLatin1String("Tape"))
        return kTapeRows;
    if (medium == QLatin1String("DVD"))
        return kDVDRows;
    if (medium == QLatin1String("LD"))
        return kLDRows;
    return {};
}

void AddStandards(const StandardsRecord& standards, const QString& medium, EditRows& list)
{
    platform::BusyCursor busy;
    list.rows.clear();
    list.selected = -1;
    for (const QString& property : StandardsRowOrder(medium)) {
        EditRow row;
        row.text = property;
        // A field without a standard starts with NUL and reads as empty.
        row.value = standards.value(medium, property);
        list.rows.push_back(std::move(row));
    }
    // Index 0 is the first row; an unknown medium keeps -1.
    if (!list.rows.empty())
        list.selected = 0;
}

bool UpdateValues(ValuesRecord& values, const QString& list, const EditRows& rows, bool& listsNeedRefresh)
{
    // Tested before any slot is emptied, so an unknown name leaves the record and the flag alone.
    if (ValuesRecord::listIndex(list) < 0)
        return false;
    platform::BusyCursor busy;
    const bool status = list == QLatin1String("Status");
    // Raised even when no row changed, and not lowered here: resetting it is up to the caller.
    if (status)
        listsNeedRefresh = true;
    // Of a Status slot only the text is emptied; colour and weight stay
    // until a row lands there.
    for (int slot = 1; slot <= ValuesRecord::LastSlot; ++slot)
        values.setNul(list, slot);
    // Three rows fill slots 1 to 3 and leave 4 to 30 empty; 34 rows fill all 30 and the last four
    // are dropped.
    const int n = std::min<int>(int(rows.rows.size()), ValuesRecord::LastSlot);
    for (int k = 1; k <= n; ++k) {
        const EditRow& row = rows.rows[size_t(k - 1)];
        values.setValue(list, k, row.text);
        if (status) {
            values.setStatusColor(k, row.color);
            values.setStatusBold(k, row.bold);
        }
    }
    return true;
}

} // namespace sc
