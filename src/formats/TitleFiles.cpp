/*
 * Copies single titles out of the open collection into title files and back in. Export finds the
 * record by its row key, turns its fields into bytes once and then tries numbered file names until
 * one can be created. Import parses the bytes first and touches the table only when they name a
 * medium, then stores the fields under the lowest free ID. Both work on the recordset that
 * OpenTitleTable gives for the medium's letter, and both move it.
 */
#include "formats/TitleFiles.h"

#include "formats/TitleFile.h"
#include "core/AtomicFile.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/dao.h"
#include "store/MainWindowHooks.h"
#include "store/Module.h"
#include "store/TitleRecords.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace sc {

using platform::ErrorTrap;

namespace {

constexpr const char* kFile = "Module";
constexpr long long kLowestIdLimit = 100000;
constexpr qint64 kMaxTitleFileSize = titlefile::kMaxFileSize;

} // namespace

// Tries to answer from the record count and the two end keys, and reads the whole ID column only
// when these leave the gap unknown. IDs 1, 2, 3 give count 3 and highest 3, so 4; IDs 1, 2, 5 give
// count 3 but highest 5, so the list is searched and yields 3.
long long LowestFreeID(dao::Recordset& rs)
{
    const long long count = rs.recordCount();
    if (count == 0)
        return 1;
    // Keys ascend: IDs 1..count without a gap leave count + 1.
    rs.moveFirst();
    const long long lowest = rs.bookmark();
    const long long highest = HighestID(rs);
    if (lowest > 1)
        return 1;
    // A gapless table of 99999 titles still gets 100000; from 100000 titles on, NextID decides.
    if (lowest == 1 && highest == count)
        return count < kLowestIdLimit ? count + 1 : NextID(highest);
    return LowestFreeID(rs.fieldValues(QStringLiteral("ID")));
}

long long LowestFreeID(const QStringList& ids)
{
    std::vector<long long> taken;
    taken.reserve(size_t(ids.size()));
    long long highest = 0;
    for (const QString& s : ids) {
        const long long id = s.toLongLong();
        highest = std::max(highest, id);
        // Text that is no number converts to 0 and is dropped here, as are negative IDs; larger
        // IDs count only towards highest.
        if (id >= 1 && id <= kLowestIdLimit)
            taken.push_back(id);
    }
    std::sort(taken.begin(), taken.end());
    // The walk below needs distinct values: with 1, 1, 2 it would stop at the second 1 and return
    // 2, which is taken.
    taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    long long want = 1;
    for (long long id : taken) {
        if (id != want)
            break;
        ++want;
    }
    return want <= kLowestIdLimit ? want : NextID(highest);
}

ExportResult ExportTitle(Module& m, const QString& rowKey, const QString& folder)
{
    ErrorTrap::Scope trace(kFile, "ExportTitle");
    ExportResult result;
    const QChar letter = rowKey.isEmpty() ? QChar() : rowKey.at(0);
    dao::Recordset* rs = OpenTitleTable(m, letter);
    bool ok = false;
    const long long id = rowKey.mid(1).toLongLong(&ok);
    if (!rs || !ok || !rs->findKey(id))
        return result;

    titlefile::Title title;
    title.medium = letter;
    for (int i = 0; i < rs->fieldCount(); ++i)
        title.fields.insert(rs->fieldName(i), rs->field(i));
    const QByteArray bytes = titlefile::toBytes(title, &result.lossless);

    const QString dir = platform::withSlash(folder);
    const QString name = title.fields.value(QStringLiteral("Title"));
    // Number 0 gives the plain name without a suffix. The write itself reports a taken name, so no
    // earlier check can go stale.
    for (int n = 0; n <= 1000000; ++n) {
        const QString target = dir + titlefile::fileName(name, letter, n);
        QString error;
        switch (platform::writeNewFile(target, bytes, &error)) {
        case platform::NewFileResult::Written:
            result.path = target;
            return result;
        case platform::NewFileResult::Exists:
            continue;
        case platform::NewFileResult::Failed:
            throw platform::Error(QStringLiteral("The Title could not be written to '%1': %2").arg(target, error));
        }
    }
    throw platform::Error(QStringLiteral("No free file name for the Title '%1' in '%2'.").arg(name, folder));
}

bool ImportTitle(Module& m, const QString& path)
{
    ErrorTrap::Scope trace(kFile, "ImportTitle");
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return false;
    if (file.size() > kMaxTitleFileSize)
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(QStringLiteral("The file '%1' could not be read: %2").arg(path, file.errorString()));
    // One byte more than the limit is requested, so a file that grew after the size check is still
    // noticed.
    const QByteArray bytes = file.read(kMaxTitleFileSize + 1);
    if (bytes.size() > kMaxTitleFileSize)
        return false;
    const std::optional<titlefile::Title> title = titlefile::readTitle(titlefile::parse(bytes));
    if (!title)
        return false;
    dao::Recordset* rs = OpenTitleTable(m, title->medium);
    if (!rs)
        return false;

    // Must come before addNew, because the search moves the recordset.
    const long long id = LowestFreeID(*rs);
    rs->addNew();
    try {
        rs->setField(QStringLiteral("ID"), id);
        rs->setField(QStringLiteral("Customer"), QString());
        rs->setField(QStringLiteral("RentDate"), QString());
        for (auto it = title->fields.cbegin(); it != title->fields.cend(); ++it)
            if (rs->fieldIndex(it.key()) > 0)
                rs->setField(it.key(), it.value());
        rs->update();
    } catch (...) {
        // Cancels only an edit that is still pending, then passes the error on; CurrentID and the
        // list stay as they were.
        if (rs->editMode() != dao::Recordset::EditMode::None)
            rs->cancelUpdate();
        throw;
    }
    m.CurrentID = id;
    if (m.Main)
        m.Main->addTitle(QString(title->medium), id);
    return true;
}

} // namespace sc
