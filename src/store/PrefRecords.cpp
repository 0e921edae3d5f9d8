/*
 * Holds four preference records as fixed-width byte blocks and moves them between memory and files
 * in the program folder. Columns, value lists and standards are laid out by static tables whose
 * running sums give the offsets, so the order and widths of the table rows are the file format.
 * Accessors turn a name or index into an offset, with -1 or null for one that does not exist, and
 * read or write the bytes there. A load fills a copy field by field and then swaps it in; a save
 * writes the whole block. The Rent column widths also live in the main window, so loading pushes
 * them there and saving fetches them first.
 */
#include "store/PrefRecords.h"

#include "core/AtomicFile.h"
#include "core/BusyCursor.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/RecordIO.h"
#include "store/MainWindowHooks.h"
#include "store/Module.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace rec = platform::record;

namespace sc {
namespace {

// One row of a layout table: it carries no offset, because the builders below work that out by
// adding up the widths of the rows before it.
struct NamedWidth {
    const char* name;
    int width;
};

// ---------------------------------------------------------------- Columns

struct ArrayLayout {
    // Must equal the row's own position in kArrays, since arrayIndex uses the enum value as the
    // index.
    ColumnArray array;
    const char* name;
    int entries;   // stored, entry 0 included
    int last;      // last entry in use
};

// The rows stand in file order: arrayOffset sums the entries of the rows before the one asked for,
// so Rent begins after 4 * 61 = 244 entries. Rent stores 5 entries but uses them only up to 3;
// entry 4 still takes its space in the file.
constexpr ArrayLayout kArrays[] = {
    {ColumnArray::All, "All", 61, 60},   {ColumnArray::Tape, "Tape", 61, 60},
    {ColumnArray::LD, "LD", 61, 60},     {ColumnArray::DVD, "DVD", 61, 60},
    {ColumnArray::Rent, "Rent", 5, 3},   {ColumnArray::Customers, "Customers", 16, 15},
};

int arrayIndex(ColumnArray a) { return static_cast<int>(a); }

// ---------------------------------------------------------------- Values

struct ListLayout {
    QString name;
    int width;    // text width
    // Equals width except for Status, whose slots hold a colour and a bold flag after the text.
    int stride;   // bytes per slot
    int offset;
};

// Built once on first use and not changed afterwards, so the pointers listByName hands out stay
// valid.
const std::vector<ListLayout>& lists()
{
    static const std::vector<ListLayout> l = [] {
        const NamedWidth def[] = {
            {"Genre", 30},     {"Country", 40},  {"Video Norm", 10}, {"SP / EP", 20},     {"Source", 30},
            {"Aspect Ratio", 20}, {"Sound Mix", 30}, {"Region Code", 50}, {"CLV / CAV", 15}, {"System", 10},
            {"Packaging", 20}, {"Color", 30},    {"Language", 40},   {"Extras", 50},      {"Format", 10},
            {"Studio", 30},    {"Status", ValuesRecord::StatusTextWidth}, {"Retailer", 30},
        };
        std::vector<ListLayout> out;
        int at = 0;
        for (const NamedWidth& d : def) {
            const QString name = QString::fromLatin1(d.name);
            // Status slots are StatusLength apart while their text is only StatusTextWidth wide;
            // stepping by the text width would put the next slot inside this one's colour.
            const int stride = name == QLatin1String("Status") ? ValuesRecord::StatusLength : d.width;
            out.push_back({name, d.width, stride, at});
            // Slot 0 takes space like the others. Genre starts at 0 and Country at 30 * SlotCount.
            at += stride * ValuesRecord::SlotCount;
        }
        // A width or row changed in the table without the record length to match stops a debug
        // build here, before a file is read with shifted offsets.
        Q_ASSERT(at == ValuesRecord::Length);
        return out;
    }();
    return l;
}

// The match is exact, case included; an unknown name gives null, which the callers turn into an
// offset of -1 or a width of 0.
const ListLayout* listByName(const QString& name)
{
    for (const ListLayout& l : lists())
        if (l.name == name)
            return &l;
    return nullptr;
}

int statusSlotOffset(int slot)
{
    return ValuesRecord::slotOffset(QStringLiteral("Status"), slot);
}

// ---------------------------------------------------------------- Standards

struct FieldLayout {
    QString name;
    int width;
    int offset;   // in the whole record
};

// The fields of one medium lie back to back from offset on, and their own offsets count from the
// start of the whole record, so callers need not add the two.
struct MediumLayout {
    QString medium;
    int offset;
    std::vector<FieldLayout> fields;
};

// Three blocks in the order Tape, DVD, LD. Their widths add up to 1195, 1200 and 1055 bytes, so
// DVD starts at 1195, LD at 2395 and the record ends at 3450.
const std::vector<MediumLayout>& standardsLayout()
{
    static const std::vector<MediumLayout> l = [] {
        const NamedWidth tape[] = {
            {"Title", 50}, {"Number", 10}, {"Genre", 50}, {"Country", 50}, {"Year", 10}, {"Runtime", 10},
            {"Rating", 50}, {"Date", 10}, {"Released", 10}, {"Language", 50}, {"Subtitles", 50},
            {"Aspect Ratio", 20}, {"Sound Mix", 50}, {"Color", 50}, {"Video Norm", 50}, {"Status", 50},
            {"Length", 10}, {"Position", 15}, {"Channel", 20}, {"System", 50}, {"SP / EP", 30},
            {"Source", 50}, {"THX Certified", 10}, {"Box Set", 10}, {"Closed Captioned", 10},
            {"Studio", 50}, {"Retailer", 50}, {"Price", 10}, {"Price Paid", 10}, {"Director", 50},
            {"Producer", 50}, {"Writer", 50}, {"Cinematographer", 50}, {"Editor", 50}, {"Composer", 50},
        };
        // The same field name can have another width here than under Tape: Runtime is 50 wide
        // instead of 10 and Aspect Ratio 10 instead of 20. A width must therefore be looked up by
        // medium and field together.
        const NamedWidth dvd[] = {
            {"Title", 50}, {"Number", 10}, {"Genre", 50}, {"Country", 50}, {"Year", 10}, {"Runtime", 50},
            {"Rating", 50}, {"Date", 10}, {"Released", 10}, {"Language", 50}, {"Subtitles", 50},
            {"Aspect Ratio", 10}, {"Sound Mix", 50}, {"Color", 50}, {"Video Norm", 50}, {"Status", 50},
            {"Region Code", 50}, {"Discs", 5}, {"Chapters", 5}, {"Bitrate", 10}, {"Packaging", 50},
            {"THX Certified", 10}, {"Box Set", 10}, {"Closed Captioned", 10}, {"16:9 Enhanced", 10},
            {"Interactive Menus", 10}, {"Format", 10}, {"Studio", 50}, {"Retailer", 50}, {"Price", 10},
            {"Price Paid", 10}, {"Director", 50}, {"Producer", 50}, {"Writer", 50},
            {"Cinematographer", 50}, {"Editor", 50}, {"Composer", 50},
        };
        const NamedWidth ld[] = {
            {"Title", 50}, {"Number", 10}, {"Genre", 50}, {"Country", 50}, {"Year", 10}, {"Runtime", 10},
            {"Rating", 50}, {"Date", 10}, {"Released", 10}, {"Language", 50}, {"Subtitles", 50},
            {"Aspect Ratio", 20}, {"Sound Mix", 50}, {"Color", 50}, {"Video Norm", 50}, {"Status", 50},
            {"CLV / CAV", 20}, {"Sides", 10}, {"Chapters", 5}, {"THX Certified", 10},
            {"Closed Captioned", 10}, {"Box Set", 10}, {"Studio", 50}, {"Retailer", 50}, {"Price", 10},
            {"Price Paid", 10}, {"Director", 50}, {"Producer", 50}, {"Writer", 50},
            {"Cinematographer", 50}, {"Editor", 50}, {"Composer", 50},
        };
        std::vector<MediumLayout> out;
        int at = 0;
        // Captures at by reference, so each call goes on where the last medium ended; the order of
        // the three calls below fixes the offsets in the file.
        auto add = [&](const char* medium, const auto& defs) {
            MediumLayout m{QString::fromLatin1(medium), at, {}};
            for (const NamedWidth& d : defs) {
                // The offset is taken before at grows. In Tape, Title gets 0, Number 50 and Genre
                // 60; in DVD, Genre gets 1195 + 60 = 1255.
                m.fields.push_back({QString::fromLatin1(d.name), d.width, at});
                at += d.width;
            }
            out.push_back(std::move(m));
        };
        add("Tape", tape);
        add("DVD", dvd);
        add("LD", ld);
        Q_ASSERT(at == StandardsRecord::Length);
        return out;
    }();
    return l;
}

const MediumLayout* mediumByName(const QString& medium)
{
    for (const MediumLayout& m : standardsLayout())
        if (m.medium == medium)
            return &m;
    return nullptr;
}

// Null for an unknown medium as well as for a field that the medium lacks, such as "Sides" under
// Tape, so callers have one case to test.
const FieldLayout* standardField(const QString& medium, const QString& field)
{
    const MediumLayout* m = mediumByName(medium);
    if (!m)
        return nullptr;
    for (const FieldLayout& f : m->fields)
        if (f.name == field)
            return &f;
    return nullptr;
}

// ---------------------------------------------------------------- files

QString filePath(const Module& m, const QString& name)
{
    // An empty program folder would put the file in the working directory.
    if (m.AppDir.isEmpty())
        throw platform::Error(QStringLiteral("No program folder is set."));
    return platform::findFileNoCase(m.AppDir, name);
}

// Reads the file into the record, field by field: a field the file does not
// hold whole keeps what it held. A missing file is created empty.
void readRecord(const Module& m, const QString& name, QByteArray& record,
                const std::vector<RecordField>& fields)
{
    const QString path = filePath(m, name);
    QFile f(path);
    if (!QFileInfo::exists(path)) {
        QFile created(path);
        // NewOnly keeps an existing file from being emptied. If the open fails because another
        // process made the file since the check above, the second exists() sees it and that is no
        // error.
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFileInfo::exists(path))
            throw platform::Error(QStringLiteral("Could not create \"%1\": %2").arg(path, created.errorString()));
        // The record keeps the values it came in with; nothing is read from a file that did not
        // exist a moment ago.
        return;
    }
    if (!f.open(QIODevice::ReadOnly))
        throw platform::Error(QStringLiteral("Could not open \"%1\": %2").arg(path, f.errorString()));
    // Reads no further than the record is long; a longer file's tail is ignored here and kept by
    // writeRecordFile.
    const QByteArray data = f.read(record.size());
    if (f.error() != QFileDevice::NoError)
        throw platform::Error(QStringLiteral("Could not read \"%1\": %2").arg(path, f.errorString()));
    // With a standards file of 55 bytes, Tape's Title (0 to 50) is copied, but Number (50 to 60)
    // is not, and keeps its earlier value rather than half of a new one.
    for (const RecordField& fld : fields)
        if (fld.offset + fld.length <= data.size())
            std::copy(data.constData() + fld.offset, data.constData() + fld.offset + fld.length,
                      record.data() + fld.offset);
}

// Writes the whole record over the start of the file. Bytes past the record
// in an existing, longer file stay, as a record write would leave them.
bool writeRecordFile(const QString& path, const QByteArray& record, QString* error)
{
    QByteArray out = record;
    QFile old(path);
    // A file that does not exist has size 0 and so skips this step. For a 3450-byte record over a
    // 3500-byte file, the last 50 bytes are appended to the new content.
    if (old.size() > record.size() && old.open(QIODevice::ReadOnly)) {
        old.seek(record.size());
        out += old.readAll();
        old.close();
    }
    return platform::writeFileAtomic(path, out, error);
}

// Turns the false result into an exception, which is how saveFrom's ErrorTrap learns of a failed
// write.
void writeRecord(const Module& m, const QString& name, const QByteArray& record)
{
    const QString path = filePath(m, name);
    QString error;
    if (!writeRecordFile(path, record, &error))
        throw platform::Error(QStringLiteral("Could not write \"%1\": %2").arg(path, error));
}

} // namespace

// ================================================================ ColumnsRecord

int ColumnsRecord::entryCount(ColumnArray a) { return kArrays[arrayIndex(a)].entries; }
int ColumnsRecord::lastEntry(ColumnArray a) { return kArrays[arrayIndex(a)].last; }

// Offset of the array's entry 0, found by adding up the arrays stored before it.
int ColumnsRecord::arrayOffset(ColumnArray a)
{
    int at = 0;
    for (int i = 0; i < arrayIndex(a); ++i)
        at += kArrays[i].entries * EntryLength;
    return at;
}

// The bound is the stored count, not lastEntry, so entry 0 and Rent's unused entry 4 have offsets
// too. Everything else gives -1, which the accessors below answer with an empty text, 0 or false.
int ColumnsRecord::entryOffset(ColumnArray a, int entry)
{
    if (entry < 0 || entry >= entryCount(a))
        return -1;
    return arrayOffset(a) + EntryLength * entry;
}

std::optional<ColumnArray> ColumnsRecord::arrayByName(const QString& name)
{
    for (const ArrayLayout& l : kArrays)
        if (name == QLatin1String(l.name))
            return l.array;
    return std::nullopt;
}

// Brings a width into the range 0 to 32767 that the two stored bytes are given: 1440.6 becomes
// 1441, -5 becomes 0 and 40000 becomes 32767.
qint16 ColumnsRecord::clampWidth(double twips)
{
    // Written as a negated test because comparing NaN with anything is false; twips <= 0 would let
    // it through to the cast.
    if (!(twips > 0))   // also NaN
        return 0;
    const double r = std::nearbyint(twips);
    // The limit is tested after rounding and before the cast, as converting a double that is out
    // of range for qint16 is undefined.
    return r >= 32767.0 ? qint16(32767) : static_cast<qint16>(r);
}

QString ColumnsRecord::name(ColumnArray a, int entry) const
{
    const int at = entryOffset(a, entry);
    return at < 0 ? QString() : rec::getTrimmed(bytes_, at, NameWidth);
}

QString ColumnsRecord::rawName(ColumnArray a, int entry) const
{
    const int at = entryOffset(a, entry);
    return at < 0 ? QString() : rec::getText(bytes_, at, NameWidth);
}

bool ColumnsRecord::setName(ColumnArray a, int entry, const QString& name)
{
    const int at = entryOffset(a, entry);
    if (at < 0)
        return false;
    rec::putText(bytes_, at, NameWidth, name);
    return true;
}

bool ColumnsRecord::setNul(ColumnArray a, int entry)
{
    const int at = entryOffset(a, entry);
    if (at < 0)
        return false;
    rec::putNul(bytes_, at, NameWidth);
    return true;
}

bool ColumnsRecord::isEmpty(ColumnArray a, int entry) const
{
    const int at = entryOffset(a, entry);
    return at < 0 || rec::isEmpty(bytes_, at, NameWidth);
}

qint16 ColumnsRecord::width(ColumnArray a, int entry) const
{
    const int at = entryOffset(a, entry);
    return at < 0 ? qint16(0) : rec::getInt16(bytes_, at + NameWidth);
}

bool ColumnsRecord::setWidth(ColumnArray a, int entry, double twips)
{
    const int at = entryOffset(a, entry);
    if (at < 0)
        return false;
    rec::putInt16(bytes_, at + NameWidth, clampWidth(twips));
    return true;
}

// Name and width are separate fields, so a file that ends between them still gives the name while
// the width in memory stays.
const std::vector<RecordField>& ColumnsRecord::fields()
{
    static const std::vector<RecordField> f = [] {
        std::vector<RecordField> out;
        for (const ArrayLayout& l : kArrays)
            for (int k = 0; k < l.entries; ++k) {
                const int at = entryOffset(l.array, k);
                out.push_back({at, NameWidth});
                out.push_back({at + NameWidth, 2});
            }
        return out;
    }();
    return f;
}

// ================================================================ ValuesRecord

const QStringList& ValuesRecord::listNames()
{
    static const QStringList names = [] {
        QStringList out;
        for (const ListLayout& l : lists())
            out << l.name;
        return out;
    }();
    return names;
}

int ValuesRecord::listIndex(const QString& name) { return listNames().indexOf(name); }

int ValuesRecord::slotWidth(const QString& list)
{
    const ListLayout* l = listByName(list);
    return l ? l->width : 0;
}

int ValuesRecord::listOffset(const QString& list)
{
    const ListLayout* l = listByName(list);
    return l ? l->offset : -1;
}

// Steps by stride, not by text width, which differ for Status. Slots run from 0 to SlotCount - 1.
int ValuesRecord::slotOffset(const QString& list, int slot)
{
    const ListLayout* l = listByName(list);
    if (!l || slot < 0 || slot >= SlotCount)
        return -1;
    return l->offset + l->stride * slot;
}

// Reads only slotWidth bytes, so for Status the colour and flag behind the text never show up in
// the value.
QString ValuesRecord::value(const QString& list, int slot) const
{
    const int at = slotOffset(list, slot);
    return at < 0 ? QString() : rec::getTrimmed(bytes_, at, slotWidth(list));
}

QString ValuesRecord::rawValue(const QString& list, int slot) const
{
    const int at = slotOffset(list, slot);
    return at < 0 ? QString() : rec::getText(bytes_, at, slotWidth(list));
}

bool ValuesRecord::setValue(const QString& list, int slot, const QString& text)
{
    const int at = slotOffset(list, slot);
    if (at < 0)
        return false;
    rec::putText(bytes_, at, slotWidth(list), text);
    return true;
}

bool ValuesRecord::setNul(const QString& list, int slot)
{
    const int at = slotOffset(list, slot);
    if (at < 0)
        return false;
    rec::putNul(bytes_, at, slotWidth(list));
    return true;
}

bool ValuesRecord::isEmpty(const QString& list, int slot) const
{
    const int at = slotOffset(list, slot);
    return at < 0 || rec::isEmpty(bytes_, at, slotWidth(list));
}

// Leaves out slot 0 and the empty slots, so a position in the result is not a slot number: with
// only slots 1 and 3 filled, the value of slot 3 is at index 1.
QStringList ValuesRecord::values(const QString& list) const
{
    QStringList out;
    for (int k = 1; k <= LastSlot; ++k)
        if (!isEmpty(list, k))
            out << value(list, k);
    return out;
}

QString ValuesRecord::statusColorText(int slot) const
{
    const int at = statusSlotOffset(slot);
    return at < 0 ? QString() : rec::getText(bytes_, at + StatusTextWidth, StatusColorWidth);
}

qint64 ValuesRecord::statusColor(int slot) const { return leadingNumber(statusColorText(slot)); }

// The colour is stored as decimal text behind the status text; statusColor reads it back through
// leadingNumber. A slot out of range is ignored without notice.
void ValuesRecord::setStatusColor(int slot, qint64 color)
{
    const int at = statusSlotOffset(slot);
    if (at >= 0)
        rec::putText(bytes_, at + StatusTextWidth, StatusColorWidth, QString::number(color));
}

qint16 ValuesRecord::statusBoldFlag(int slot) const
{
    const int at = statusSlotOffset(slot);
    return at < 0 ? qint16(0) : rec::getInt16(bytes_, at + StatusTextWidth + StatusColorWidth);
}

// True is stored as -1, a 16-bit value with all bits set, and false as 0. statusBoldFlag returns
// the stored number as it is, so compare it with 0 and not with 1.
void ValuesRecord::setStatusBold(int slot, bool bold)
{
    const int at = statusSlotOffset(slot);
    if (at >= 0)
        rec::putInt16(bytes_, at + StatusTextWidth + StatusColorWidth, bold ? qint16(-1) : qint16(0));
}

// Returns the first matching slot, or 0 for none; 0 can't be mistaken for a match because the
// search starts at slot 1. Empty slots are passed over, so an empty status does not match one of
// them.
int ValuesRecord::findStatus(const QString& status) const
{
    for (int k = 1; k <= LastSlot; ++k)
        if (!isEmpty(QStringLiteral("Status"), k) && statusText(k) == status)
            return k;
    return 0;
}

// Red is in the lowest byte, then green, then blue, the reverse of the usual RRGGBB order: 8421631
// is 0x8080FF and gives red 255, green 128, blue 128. Bits above the third byte are dropped.
QColor ValuesRecord::toColor(qint64 number)
{
    const auto n = static_cast<quint32>(number);
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

// The inverse of toColor for the three colour parts; alpha is not kept. Red 255, green 128, blue 0
// gives 255 + 128 * 256 = 33023.
qint64 ValuesRecord::fromColor(const QColor& color)
{
    return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}

// Reads a number from the front of a text and stops at the first character that does not belong to
// it: "  -12abc" gives -12. Text without leading digits, the empty text included, gives 0, so a
// blank colour field reads as black.
qint64 ValuesRecord::leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    qint64 n = 0;
    // Stops after 18 digits, since any 18-digit number fits a qint64 and a longer one might
    // overflow; further digits are ignored.
    for (int digits = 0; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9' && digits < 18; ++i, ++digits)
        n = n * 10 + (text.at(i).unicode() - u'0');
    return negative ? -n : n;
}

const std::vector<RecordField>& ValuesRecord::fields()
{
    static const std::vector<RecordField> f = [] {
        std::vector<RecordField> out;
        for (const ListLayout& l : lists())
            for (int k = 0; k < SlotCount; ++k) {
                const int at = l.offset + l.stride * k;
                out.push_back({at, l.width});
                // Only Status has a stride unlike its width. Its colour and flag are listed as
                // fields of their own because a load copies nothing but listed fields.
                if (l.stride != l.width) {   // a StatusValue
                    out.push_back({at + StatusTextWidth, StatusColorWidth});
                    out.push_back({at + StatusTextWidth + StatusColorWidth, 2});
                }
            }
        return out;
    }();
    return f;
}

// ================================================================ StandardsRecord

const QStringList& StandardsRecord::media()
{
    // These names must match the ones given to add() in standardsLayout, or lookups by them find
    // nothing.
    static const QStringList m{QStringLiteral("Tape"), QStringLiteral("DVD"), QStringLiteral("LD")};
    return m;
}

QStringList StandardsRecord::fieldNames(const QString& medium)
{
    QStringList out;
    if (const MediumLayout* m = mediumByName(medium))
        for (const FieldLayout& f : m->fields)
            out << f.name;
    return out;
}

int StandardsRecord::mediumOffset(const QString& medium)
{
    const MediumLayout* m = mediumByName(medium);
    return m ? m->offset : -1;
}

int StandardsRecord::fieldOffset(const QString& medium, const QString& field)
{
    const FieldLayout* f = standardField(medium, field);
    return f ? f->offset : -1;
}

int StandardsRecord::fieldWidth(const QString& medium, const QString& field)
{
    const FieldLayout* f = standardField(medium, field);
    return f ? f->width : 0;
}

QString StandardsRecord::value(const QString& medium, const QString& field) const
{
    const FieldLayout* f = standardField(medium, field);
    return f ? rec::getTrimmed(bytes_, f->offset, f->width) : QString();
}

QString StandardsRecord::rawValue(const QString& medium, const QString& field) const
{
    const FieldLayout* f = standardField(medium, field);
    return f ? rec::getText(bytes_, f->offset, f->width) : QString();
}

bool StandardsRecord::setValue(const QString& medium, const QString& field, const QString& text)
{
    const FieldLayout* f = standardField(medium, field);
    if (!f)
        return false;
    rec::putText(bytes_, f->offset, f->width, text);
    return true;
}

bool StandardsRecord::setNul(const QString& medium, const QString& field)
{
    const FieldLayout* f = standardField(medium, field);
    if (!f)
        return false;
    rec::putNul(bytes_, f->offset, f->width);
    return true;
}

bool StandardsRecord::isEmpty(const QString& medium, const QString& field) const
{
    const FieldLayout* f = standardField(medium, field);
    return !f || rec::isEmpty(bytes_, f->offset, f->width);
}

// Fields come in file order and without gaps, so a file cut short loses only a run of fields at
// its end.
const std::vector<RecordField>& StandardsRecord::fields()
{
    static const std::vector<RecordField> f = [] {
        std::vector<RecordField> out;
        for (const MediumLayout& m : standardsLayout())
            for (const FieldLayout& fl : m.fields)
                out.push_back({fl.offset, fl.width});
        return out;
    }();
    return f;
}

// ================================================================ SendToList

int SendToList::entryOffset(int entry)
{
    // Entries count from 1, unlike those of ColumnsRecord: entry 1 is at offset 0, and entry 0 is
    // invalid. That leaves 0 free to mean "not found" in find.
    if (entry < 1 || entry > Count)
        return -1;
    return (entry - 1) * EntryLength;
}

QString SendToList::caption(int entry) const
{
    const int at = entryOffset(entry);
    return at < 0 ? QString() : rec::getTrimmed(bytes_, at, CaptionWidth);
}

QString SendToList::rawCaption(int entry) const
{
    const int at = entryOffset(entry);
    return at < 0 ? QString() : rec::getText(bytes_, at, CaptionWidth);
}

QString SendToList::database(int entry) const
{
    const int at = entryOffset(entry);
    return at < 0 ? QString() : rec::getTrimmed(bytes_, at + CaptionWidth, DatabaseWidth);
}

bool SendToList::setCaption(int entry, const QString& caption)
{
    const int at = entryOffset(entry);
    if (at < 0)
        return false;
    rec::putText(bytes_, at, CaptionWidth, caption);
    return true;
}

bool SendToList::fitsDatabase(const QString& path)
{
    // A cut path would name another file.
    return rec::fitsText(path, DatabaseWidth);
}

bool SendToList::setDatabase(int entry, const QString& path)
{
    const int at = entryOffset(entry);
    // A path that is too long is refused and the stored one stays as it was, so a caller must look
    // at the result.
    if (at < 0 || !fitsDatabase(path))
        return false;
    rec::putText(bytes_, at + CaptionWidth, DatabaseWidth, path);
    return true;
}

bool SendToList::isUnused(int entry) const
{
    const int at = entryOffset(entry);
    if (at < 0)
        return true;
    // The first byte of the caption alone decides, so a caption that begins with a blank counts as
    // unused, whatever follows it or stands in the database field.
    const char c = bytes_.at(at);
    return c == '\0' || c == ' ';
}

bool SendToList::anyUsed() const
{
    for (int i = 1; i <= Count; ++i)
        if (!isUnused(i))
            return true;
    return false;
}

bool SendToList::clear(int entry)
{
    const int at = entryOffset(entry);
    if (at < 0)
        return false;
    // Blanks the caption and the path together; the leading blank is what isUnused looks for.
    std::fill(bytes_.begin() + at, bytes_.begin() + at + EntryLength, ' ');
    return true;
}

// Blanks around the wanted caption are trimmed as they are for the stored one, so " Home " finds
// "Home"; case counts. Of two entries with one caption the lower wins.
int SendToList::find(const QString& caption) const
{
    const QString wanted = rec::trimBlanks(caption);
    // Without the isEmpty test an empty search text would match the first blank entry.
    for (int i = 1; i <= Count; ++i)
        if (!rec::isEmpty(bytes_, entryOffset(i), CaptionWidth) && this->caption(i) == wanted)
            return i;
    return 0;
}

QString SendToList::homePath() const
{
    const int i = find(QStringLiteral("Home"));
    return i ? database(i) : QString();
}

const std::vector<RecordField>& SendToList::fields()
{
    static const std::vector<RecordField> f = [] {
        std::vector<RecordField> out;
        for (int i = 1; i <= Count; ++i) {
            out.push_back({entryOffset(i), CaptionWidth});
            out.push_back({entryOffset(i) + CaptionWidth, DatabaseWidth});
        }
        return out;
    }();
    return f;
}

// ================================================================ load and save

namespace {

template <typename Record>
bool loadInto(Module& m, const char* proc, const QString& file, Record& record)
{
    platform::BusyCursor busy;
    return platform::ErrorTrap::run("Module", proc, [&] {
        // Read into a copy so a failure half-way leaves the record as it was.
        QByteArray bytes = record.bytes();
        readRecord(m, file, bytes, Record::fields());
        // Reached only when readRecord did not throw.
        record.bytes() = bytes;
    });
}

template <typename Record>
bool saveFrom(Module& m, const char* proc, const QString& file, const Record& record)
{
    platform::BusyCursor busy;
    return platform::ErrorTrap::run("Module", proc, [&] { writeRecord(m, file, record.bytes()); });
}

} // namespace

bool LoadColumns(Module& m)
{
    platform::BusyCursor busy;
    // After a failed load the window keeps its widths, since the record holds nothing new to show.
    if (!loadInto(m, "LoadColumns", ColumnsFile, m.Columns))
        return false;
    if (m.Main)
        m.Main->setRentColumnWidths({m.Columns.width(ColumnArray::Rent, 1), m.Columns.width(ColumnArray::Rent, 2),
                                     m.Columns.width(ColumnArray::Rent, 3)});
    return true;
}

namespace {
// Copies the window's three Rent widths into entries 1 to 3, where the array from the window
// counts from 0. Without a window, or when it has no widths to give, the record's own widths stay
// and are saved.
void takeRentWidths(Module& m)
{
    if (m.Main) {
        if (const auto w = m.Main->rentColumnWidths())
            for (int k = 1; k <= 3; ++k)
                m.Columns.setWidth(ColumnArray::Rent, k, (*w)[k - 1]);
    }
}
} // namespace

bool SaveColumns(Module& m)
{
    platform::BusyCursor busy;
    // Must come before saveFrom, which writes the record's bytes as they stand; otherwise widths
    // changed in the window would not reach the file.
    takeRentWidths(m);
    return saveFrom(m, "SaveColumns", ColumnsFile, m.Columns);
}

bool LoadValues(Module& m) { return loadInto(m, "LoadValues", ValuesFile, m.Values); }
bool SaveValues(Module& m) { return saveFrom(m, "SaveValues", ValuesFile, m.Values); }
bool LoadStandards(Module& m) { return loadInto(m, "LoadStandards", StandardsFile, m.Standards); }
bool SaveStandards(Module& m) { return saveFrom(m, "SaveStandards", StandardsFile, m.Standards); }
bool LoadSendTos(Module& m) { return loadInto(m, "LoadSendTos", SendTosFile, m.SendTos); }
bool SaveSendTos(Module& m) { return saveFrom(m, "SaveSendTos", SendTosFile, m.SendTos); }

// Saves one record without the ErrorTrap that the Save functions use: failure comes back as false,
// with the reason in error, so the caller decides what to show. path and error are outputs.
bool TrySave(Module& m, PrefRecord record, QString* path, QString* error)
{
    platform::BusyCursor busy;
    QString name;
    QByteArray bytes;
    switch (record) {
    case PrefRecord::Columns:
        // As in SaveColumns, the widths are fetched before the bytes are copied. They stay in the
        // record even if the write then fails.
        takeRentWidths(m);
        name = ColumnsFile;
        bytes = m.Columns.bytes();
        break;
    case PrefRecord::Values: name = ValuesFile; bytes = m.Values.bytes(); break;
    case PrefRecord::Standards: name = StandardsFile; bytes = m.Standards.bytes(); break;
    case PrefRecord::SendTos: name = SendTosFile; bytes = m.SendTos.bytes(); break;
    }
    // Set to the bare file name first, so the caller can still name the file when filePath throws
    // because no program folder is set; the full path replaces it once known.
    if (path)
        *path = name;
    try {
        const QString where = filePath(m, name);
        if (path)
            *path = where;
        // A failed write returns false with its reason already in error; the catch below is for
        // what is thrown, such as filePath's error.
        return writeRecordFile(where, bytes, error);
    } catch (const std::exception& e) {
        if (error)
            *error = platform::errorText(e);
        return false;
    }
}

} // namespace sc
