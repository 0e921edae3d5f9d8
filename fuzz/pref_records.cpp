// The four preference record files as found on disk: loaded, every field
// read, saved and loaded again. Bytes nobody changed come back unchanged.
#include "FuzzSupport.h"

#include "store/Module.h"
#include "store/PrefRecords.h"

#include <QDir>
#include <QFile>

using namespace sc;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Gui);
    return 0;
}

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a caller sees the
// failure only through what it compares the bytes with.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}


} // namespace

// The first byte picks the record kind and the rest become the file: a first byte of 6 gives 6 % 4
// = 2, the standards file. An input of one byte tests an empty file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int which = data[0] % 4;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString dir = fuzz::home() + "records/";
    // Each run starts with an empty folder, so a file left by an earlier input cannot affect the
    // result.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    // The order here must match the load, save and back arrays and the cases of the switch, since
    // all are indexed by the same number.
    const QString names[] = {ColumnsFile, ValuesFile, StandardsFile, SendTosFile};
    const QString path = dir + names[which];
    {
        // The inner scope closes the file, which flushes it to disk before the loader opens it.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

    Module m;
    m.AppDir = dir;
    bool (*load[])(Module&) = {LoadColumns, LoadValues, LoadStandards, LoadSendTos};
    bool (*save[])(Module&) = {SaveColumns, SaveValues, SaveStandards, SaveSendTos};
    // Loading has to succeed whatever the bytes are, also when they are too few for a record.
    FUZZ_CHECK(load[which](m), QString::number(which));

    QByteArray record;
    const std::vector<RecordField>* fields = nullptr;
    switch (which) {
    case 0:
        for (ColumnArray a : {ColumnArray::All, ColumnArray::Tape, ColumnArray::LD, ColumnArray::DVD,
                              ColumnArray::Rent, ColumnArray::Customers})
            for (int e = 0; e < ColumnsRecord::entryCount(a); ++e)
                FUZZ_CHECK(m.Columns.name(a, e).size() <= ColumnsRecord::NameWidth, m.Columns.name(a, e));
        record = m.Columns.bytes();
        fields = &ColumnsRecord::fields();
        break;
    case 1:
        for (const QString& list : ValuesRecord::listNames()) {
            for (int s = 0; s <= ValuesRecord::LastSlot; ++s)
                FUZZ_CHECK(m.Values.value(list, s).size() <= ValuesRecord::slotWidth(list), list);
            FUZZ_CHECK(m.Values.values(list).size() <= ValuesRecord::LastSlot, list);
        }
        for (int s = 1; s <= ValuesRecord::LastSlot; ++s) {
            ValuesRecord::toColor(m.Values.statusColor(s));
            m.Values.statusBold(s);
            const QString t = m.Values.statusText(s);
            // Two slots may hold the same text, so the search may return an earlier slot: with
            // equal texts in 2 and 5, looking up slot 5 may give 2, but never 0 or 6.
            const int found = m.Values.findStatus(t);
            FUZZ_CHECK(t.isEmpty() || (found >= 1 && found <= s), t);
        }
        record = m.Values.bytes();
        fields = &ValuesRecord::fields();
        break;
    case 2:
        for (const QString& medium : StandardsRecord::media())
            for (const QString& field : StandardsRecord::fieldNames(medium))
                FUZZ_CHECK(m.Standards.value(medium, field).size() <= StandardsRecord::fieldWidth(medium, field),
                           field);
        record = m.Standards.bytes();
        fields = &StandardsRecord::fields();
        break;
    case 3:
        for (int e = 1; e <= SendToList::Count; ++e) {
            FUZZ_CHECK(m.SendTos.caption(e).size() <= SendToList::CaptionWidth, QString());
            FUZZ_CHECK(m.SendTos.database(e).size() <= SendToList::DatabaseWidth, QString());
        }
        m.SendTos.homePath();
        record = m.SendTos.bytes();
        fields = &SendToList::fields();
        break;
    }

    // A field the file holds whole comes from the file; any other stays empty.
    for (const RecordField& f : *fields) {
        // A field cut off by the end of the file counts as absent altogether. With offset 10 and
        // length 4, a file of 13 bytes must leave all four bytes zero, including the three it does
        // hold.
        const bool whole = f.offset + f.length <= bytes.size();
        for (int i = f.offset; i < f.offset + f.length; ++i)
            FUZZ_CHECK(record[i] == (whole ? bytes[i] : '\0'), QString::number(i));
    }

    // Saved, the file is the record followed by whatever the file held past it,
    // and reads back into the same record.
    FUZZ_CHECK(save[which](m), QString::number(which));
    const QByteArray saved = readAll(path);
    FUZZ_CHECK(saved.left(record.size()) == record, QString::number(which));
    // For a file no longer than the record both sides are empty, so saving must add nothing after
    // the record.
    FUZZ_CHECK(saved.mid(record.size()) == bytes.mid(record.size()), QString::number(which));

    // A fresh module holds nothing from the first load, so an equal record can only have come from
    // the saved file.
    Module again;
    again.AppDir = dir;
    FUZZ_CHECK(load[which](again), QString::number(which));
    const QByteArray* back[] = {&again.Columns.bytes(), &again.Values.bytes(), &again.Standards.bytes(),
                                &again.SendTos.bytes()};
    FUZZ_CHECK(*back[which] == record, QString::number(which));
    return 0;
}
