/*
 * Supplies the editors' fixed data: one table of controls and one record for each of the three
 * media, built on first use and constant afterwards. Look-ups by property key or medium letter
 * return pointers into this data, which stay valid while the program runs and must not be deleted,
 * or nullptr when nothing matches. Filtering by letter copies rows instead. The media records
 * refer to the table by plain text, through title fields, pick lists and control names, so a name
 * changed in one place must be changed in the other.
 */
#include "editorparts/EditorFields.h"

namespace sc {

const std::vector<EditorControl>& editorControls()
{
    using K = ControlKind;
    // The values follow the members of EditorControl by position: field, object name, kind, page,
    // length limit, media, pick list. The "Discs" row, for instance, is a text box on page 1 that
    // takes 5 characters and exists for "D" only. Each object name needs a prefix of exactly four
    // characters, because propertyKey() cuts off that many.
    static const std::vector<EditorControl> table = {
        {"Title", "txt_Title", K::Text, 0, 100, "TLD", {}},
        {"Number", "txt_Number", K::Text, 0, 20, "TLD", {}},
        {"Genre", "cmb_Genre", K::Combo, 0, 0, "TLD", "Genre"},
        {"Country", "cmb_Country", K::Combo, 0, 0, "TLD", "Country"},
        {"Year", "txt_Year", K::Text, 0, 20, "TLD", {}},
        {"Runtime", "txt_Runtime", K::Text, 0, 30, "TLD", {}},
        {"Rating", "txt_Rating", K::Text, 0, 20, "TLD", {}},
        {"Released", "txt_Released", K::Text, 0, 50, "TLD", {}},
        {"Date", "txt_Date", K::Text, 0, 50, "TLD", {}},
        {"Language", "txt_Language", K::Text, 0, 250, "TLD", {}},
        {"Subtitles", "txt_Subtitles", K::Text, 0, 250, "TLD", {}},
        {"Aspect Ratio", "cmb_AspectRatio", K::Combo, 0, 0, "TLD", "Aspect Ratio"},
        {"Sound Mix", "cmb_SoundMix", K::Combo, 0, 0, "TLD", "Sound Mix"},
        {"Color", "cmb_Color", K::SortedCombo, 0, 0, "TLD", "Color"},
        {"Extras", "txt_Extras", K::Memo, 0, 0, "TLD", {}},
        {"Video Norm", "cmb_VideoNorm", K::SortedCombo, 1, 0, "TLD", "Video Norm"},
        {"Region Code", "cmb_RegionCode", K::SortedCombo, 1, 0, "D", "Region Code"},
        {"Discs", "txt_Discs", K::Text, 1, 5, "D", {}},
        {"Chapters", "txt_Chapters", K::Text, 1, 5, "LD", {}},
        {"Bitrate", "txt_Bitrate", K::Text, 1, 30, "D", {}},
        {"Format", "cmb_Format", K::Combo, 1, 0, "D", "Format"},
        {"Packaging", "cmb_Packaging", K::Combo, 1, 0, "D", "Packaging"},
        {"CLV / CAV", "cmb_CLVCAV", K::Combo, 1, 0, "L", "CLV / CAV"},
        {"Sides", "txt_Sides", K::Text, 1, 5, "L", {}},
        {"System", "cmb_System", K::Combo, 1, 0, "T", "System"},
        {"SP / EP", "cmb_SPEP", K::Combo, 1, 0, "T", "SP / EP"},
        {"Source", "cmb_Source", K::Combo, 1, 0, "T", "Source"},
        {"Length", "txt_Length", K::Text, 1, 20, "T", {}},
        {"Position", "txt_Position", K::Text, 1, 20, "T", {}},
        {"Channel", "txt_Channel", K::Text, 1, 50, "T", {}},
        {"Status", "cmb_Status", K::Combo, 1, 0, "TLD", "Status"},
        {"Studio", "cmb_Studio", K::Combo, 1, 0, "TLD", "Studio"},
        {"Retailer", "cmb_Retailer", K::Combo, 1, 0, "TLD", "Retailer"},
        {"Price", "txt_Price", K::Text, 1, 30, "TLD", {}},
        {"Price Paid", "txt_PricePaid", K::Text, 1, 30, "TLD", {}},
        {"THX Certified", "chk_THXCertified", K::Check, 1, 0, "TLD", {}},
        {"Closed Captioned", "chk_ClosedCaptioned", K::Check, 1, 0, "TLD", {}},
        {"Box Set", "chk_BoxSet", K::Check, 1, 0, "TLD", {}},
        {"Interactive Menus", "chk_InteractiveMenus", K::Check, 1, 0, "D", {}},
        {"16:9 Enhanced", "chk_169Enhanced", K::Check, 1, 0, "D", {}},
        {"Alternative Titles", "txt_AlternativeTitles", K::Memo, 1, 0, "TLD", {}},
        {"Director", "txt_Director", K::Text, 2, 100, "TLD", {}},
        {"Producer", "txt_Producer", K::Text, 2, 100, "TLD", {}},
        {"Writer", "txt_Writer", K::Text, 2, 100, "TLD", {}},
        {"Cinematographer", "txt_Cinematographer", K::Text, 2, 100, "TLD", {}},
        {"Editor", "txt_Editor", K::Text, 2, 100, "TLD", {}},
        {"Composer", "txt_Composer", K::Text, 2, 100, "TLD", {}},
        {"Cast", "txt_Cast", K::Memo, 2, 0, "TLD", {}},
        {"Notes", "txt_Notes", K::Memo, 3, 0, "TLD", {}},
        {"URL", "txt_URL", K::Text, 3, 200, "TLD", {}},
        {"Picture Caption", "txt_PictureCaption", K::Text, 4, 200, "TLD", {}},
    };
    return table;
}

// Keeps the table order and returns copies, so a caller may change its list freely. The match is
// case-sensitive: 'L' selects rows marked "TLD", "LD" or "L", while 'l' selects none and gives an
// empty list.
std::vector<EditorControl> editorControls(QChar letter)
{
    std::vector<EditorControl> out;
    for (const EditorControl& c : editorControls())
        if (c.hasMedium(letter))
            out.push_back(c);
    return out;
}

// Compares with the object name less its prefix, not with the title field: "169Enhanced" finds
// chk_169Enhanced, but "16:9 Enhanced" finds nothing. The medium plays no part, so "Sides" is
// found even when a tape is being edited; a caller that cares must ask hasMedium().
const EditorControl* controlByKey(const QString& key)
{
    for (const EditorControl& c : editorControls())
        if (c.propertyKey() == key)
            return &c;
    return nullptr;
}

const EditorMedium& tapeMedium()
{
    // The members are filled by position, so a member inserted into EditorMedium shifts the values
    // after it, and the four closing flags would still compile in the wrong places. For tapes only
    // the second, titleAcceptsDrops, is set.
    static const EditorMedium m{
        QLatin1Char('T'), "Tape", "form_FormatTape", "Tape Properties", "Tape", "New Tape", 1,
        {"Genre", "Country", "Video Norm", "SP / EP", "Source", "Aspect Ratio", "Sound Mix", "Color", "System",
         "Studio", "Status", "Retailer"},
        {"cmb_VideoNorm", "cmb_System", "cmb_SPEP", "cmb_Source", "txt_Length", "txt_Position", "txt_Channel"},
        {"chk_BoxSet", "chk_THXCertified", "chk_ClosedCaptioned"},
        {"IMDb", "IE"},
        false, true, false, false};
    return m;
}

const EditorMedium& ldMedium()
{
    // mainPage is 3 here and 2 for DVDs, so it can't be derived from the letter order "TLD". Of
    // the flags only refreshEnablesRemove is set.
    static const EditorMedium m{
        QLatin1Char('L'), "LD", "form_FormatLD", "LaserDisc Properties", "LD", "New LaserDisc", 3,
        {"Genre", "Country", "Video Norm", "CLV / CAV", "Aspect Ratio", "Sound Mix", "Color", "Studio", "Status",
         "Retailer"},
        {"cmb_VideoNorm", "cmb_CLVCAV", "txt_Sides", "txt_Chapters"},
        {"chk_BoxSet", "chk_THXCertified", "chk_ClosedCaptioned"},
        {"IMDb"},
        false, false, true, false};
    return m;
}

const EditorMedium& dvdMedium()
{
    // pickOrder is a sequence of its own and differs from the table: "Packaging" comes before
    // "Aspect Ratio" here but well after it there. The same goes for checkOrder, which starts with
    // chk_BoxSet. The flags set are captionAlways and hasUpcSearch.
    static const EditorMedium m{
        QLatin1Char('D'), "DVD", "form_FormatDVD", "DVD Properties", "DVD", "New DVD", 2,
        {"Genre", "Country", "Video Norm", "Region Code", "Packaging", "Aspect Ratio", "Sound Mix", "Color", "Studio",
         "Format", "Status", "Retailer"},
        {"cmb_VideoNorm", "cmb_RegionCode", "txt_Discs", "txt_Chapters", "txt_Bitrate", "cmb_Format",
         "cmb_Packaging"},
        {"chk_BoxSet", "chk_THXCertified", "chk_ClosedCaptioned", "chk_InteractiveMenus", "chk_169Enhanced"},
        {"IMDb", "IE", "DVDE"},
        true, false, false, true};
    return m;
}

// Only the capital letters match; any other character, a null QChar included, gives nullptr, so
// the result must be tested before use.
const EditorMedium* editorMedium(QChar letter)
{
    switch (letter.unicode()) {
    case 'T':
        return &tapeMedium();
    case 'L':
        return &ldMedium();
    case 'D':
        return &dvdMedium();
    default:
        return nullptr;
    }
}

} // namespace sc
