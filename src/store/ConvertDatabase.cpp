/*
 * Rewrites a version 2 collection as a version 3.0 one and replaces the old file only in the last
 * step. After the person agrees, a template is copied to a temporary name beside the old file and
 * filled inside one transaction: tapes, DVDs, LaserDiscs, then the data row. Only then are the old
 * handles closed, the backup written and the new file renamed into place. A standard exception on
 * the way ends in one handler that removes the temporary file and this run's backup.
 */
#include "store/ConvertDatabase.h"

#include "core/AtomicFile.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/dao.h"
#include "store/MainWindowHooks.h"
#include "store/Module.h"
#include "store/Picture.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QSet>
#include <cstdio>

namespace sc {

using platform::Dialogs;

void CollectionHandles::close()
{
    // The recordsets go before the database they were opened from. Null handles are skipped and
    // closed ones reset, so a second call does nothing; the conversion relies on that when it
    // fails after closing.
    for (auto* rs : {&dvd, &ld, &tape, &data}) {
        if (*rs)
            (*rs)->close();
        rs->reset();
    }
    if (db)
        db->close();
    db.reset();
}

namespace {

const QString kEmpty = QStringLiteral("@~@");

QString clean(const dao::Recordset& rs, int index)
{
    // A negative index stands for a field the old table lacks and reads as empty, just like a null
    // or the "@~@" marker.
    if (index < 0 || rs.isNull(index))
        return QString();
    const QString v = rs.field(index);
    return v == kEmpty ? QString() : v;
}

// Version 2 kept full paths; only the file name belongs in the picture folder.
QString fileNamePart(const QString& path)
{
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// Fields version 2 did not have; they start empty whatever the old file holds.
const QSet<QString>& newFields()
{
    static const QSet<QString> s = {
        QStringLiteral("Released"), QStringLiteral("Status"), QStringLiteral("Retailer"),
        QStringLiteral("Price Paid"), QStringLiteral("Box Set"), QStringLiteral("Alternative Titles"),
        QStringLiteral("Cinematographer"), QStringLiteral("Editor"), QStringLiteral("Composer"),
        QStringLiteral("Picture Caption"), QStringLiteral("Length"), QStringLiteral("Position"),
        QStringLiteral("Channel"), QStringLiteral("Bitrate"), QStringLiteral("Cart"),
    };
    return s;
}

bool sameContent(const QString& a, const QString& b)
{
    // Sizes are compared first, so files of different length are never read; equal ones are
    // compared in blocks of 65536 bytes. A file that cannot be opened counts as different.
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    return true;
}

// Version 2 named the cover by its full path; it moves into the picture
// folder so the bare name that is stored finds it. A different picture of
// that name already there gets a free name, which is stored instead.
QString carriedPicture(const Module& m, const QString& stored)
{
    const QString name = fileNamePart(stored);
    const QFileInfo source(stored);
    const QString target = PicturePathFor(m, name);
    // Without a readable picture at an absolute path there is nothing to copy, so just the bare
    // name is stored. An empty field takes this way too and stays empty.
    if (target.isEmpty() || !source.isAbsolute() || !source.isFile() || !QImageReader(stored).canRead())
        return name;
    const QFileInfo t(target);
    QDir().mkpath(t.absolutePath());
    const QString base = QFileInfo(name).completeBaseName();
    const QString suffix = QFileInfo(name).suffix();
    // For "front.jpg" the candidates are "front.jpg", "front (2).jpg", "front (3).jpg" and so on.
    // The first free name takes the copy; a file that already holds the same picture is reused, so
    // repeating a conversion adds no duplicates.
    for (int i = 1; i < 10000; ++i) {
        const QString candidate =
            i == 1 ? name : base + QStringLiteral(" (%1)").arg(i) + (suffix.isEmpty() ? QString() : '.' + suffix);
        const QString path = t.absolutePath() + '/' + candidate;
        if (!QFileInfo::exists(path))
            return QFile::copy(stored, path) ? candidate : name;
        if (platform::samePath(path, stored) || sameContent(path, stored))
            return candidate;
    }
    return name;
}

QString convertedValue(const Module& m, const dao::Recordset& old, const QString& field)
{
    // The special cases must come before the plain lookup by name at the end: ID and Interactive
    // Menus have other names in the old table, and Stars fields start at "0" without a look at the
    // old value.
    if (field == QLatin1String("ID"))
        return clean(old, old.fieldIndex(QStringLiteral("MovieID")));
    if (field.startsWith(QLatin1String("Stars")))
        return QStringLiteral("0");
    if (newFields().contains(field))
        return QString();
    if (field == QLatin1String("Interactive Menus"))
        return clean(old, old.fieldIndex(QStringLiteral("Interactive Menu")));
    if (field == QLatin1String("Picture"))
        return carriedPicture(m, clean(old, old.fieldIndex(field)));
    return clean(old, old.fieldIndex(field));
}

void copyTitles(Module& m, dao::Recordset& old, dao::Database& target, const schema::Table& layout)
{
    // Field i of the layout is written to column i of the table, so both must keep the same order.
    // Column 0 is the numeric ID and is stored as a number; text that is no number would become 0.
    auto out = target.openRecordset(layout.name);
    if (old.recordCount() > 0) {
        old.moveFirst();
        while (!old.eof()) {
            if (m.Main)
                m.Main->advanceProgress();
            out->addNew();
            for (int i = 0; i < layout.fieldCount(); ++i) {
                const QString& name = layout.fields[size_t(i)].name;
                const QString v = convertedValue(m, old, name);
                if (i == 0)
                    out->setField(i, v.toLongLong());
                else
                    out->setField(i, v);
            }
            out->update();
            old.moveNext();
        }
    }
    out->close();
}

void copyDataRow(dao::Recordset& old, dao::Database& target)
{
    auto out = target.openRecordset(QStringLiteral("Data"));
    // The new file's existing first row is edited rather than a second one added. Version is set
    // from the program's own constant, not from the old row, which marks the file as converted.
    out->moveFirst();
    out->edit();
    old.moveFirst();
    for (const char* f : {"Status", "Company", "Title", "Author", "Comments", "Password"}) {
        const QString name = QString::fromLatin1(f);
        out->setField(name, clean(old, old.fieldIndex(name)));
    }
    out->setField(QStringLiteral("Version"), QString::fromLatin1(schema::kCollectionVersion));
    out->update();
    out->close();
}

QString temporaryName(const QString& path)
{
    // For "/films/a.twdb" this gives something like "/films/.a.twdb.0000beef.converting". Staying
    // in the same folder keeps the later rename within one file system. The number is filled into
    // the last piece alone, so a "%1" in the file name is left as it is.
    const QFileInfo fi(path);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
           QStringLiteral(".%1.converting").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

ConvertResult ConvertDatabase(Module& m, CollectionHandles& old, const QString& path)
{
    platform::ErrorTrap::Scope trace("Module", "ConvertDatabase");
    const QString question =
        QStringLiteral("The Scenecase Database ") + path +
        QStringLiteral(" was created with an older version of Korvel Scenecase or Tapewright.\n\n"
                       "In order to work with this Database, Scenecase has to convert it to Version 3.0. This step "
                       "is irreversible - you won't be able to edit this Database with an older Version of Korvel "
                       "Scenecase. However, Scenecase will create a Backup of the old Database in the same Folder."
                       "\n\nDo you want to convert the Database now?");
    // Any answer but Yes returns before anything is created, with the old handles still open for
    // the caller.
    if (Dialogs::message(m.MainWindow, question, Dialogs::Icon::Information, Dialogs::Buttons::YesNo) !=
        Dialogs::Answer::Yes)
        return ConvertResult::Declined;

    platform::BusyCursor busy;
    const QString tmp = temporaryName(path);
    const QString backup = path + QStringLiteral(".bak");
    bool backupWritten = false;
    if (m.Main)
        m.Main->prepareProgress(old.tape->recordCount() + old.dvd->recordCount() + old.ld->recordCount() + 3);
    try {
        const QString templ = platform::findFileNoCase(m.AppDir, QStringLiteral("data06.kll"));
        if (!QFileInfo(templ).isFile())
            throw platform::Error(QStringLiteral("Could not find file '%1'.").arg(templ));
        // The new file shows no more than the old one from the start.
        const QFile::Permissions permissions = QFile::permissions(path);
        // The owner's read and write rights are added because the copy has to be filled even when
        // the old file is read-only; the exact old permissions are set again after the copying.
        if (!QFile::copy(templ, tmp) || !QFile::setPermissions(tmp, permissions | QFile::ReadOwner | QFile::WriteOwner))
            throw platform::Error(QStringLiteral("Cannot write the file '%1'.").arg(tmp));
        {
            auto target = dao::Database::open(tmp, schema::collectionConnect(m.Settings));
            // Titles and data row are committed together. The inner block ends the transaction and
            // the target handle before the file is renamed.
            dao::Transaction tx(*target);
            copyTitles(m, *old.tape, *target, schema::tapeTable());
            copyTitles(m, *old.dvd, *target, schema::dvdTable());
            copyTitles(m, *old.ld, *target, schema::ldTable());
            copyDataRow(*old.data, *target);
            tx.commit();
            target->close();
        }
        // The old recordsets have been read to the end by now. They are closed before the file is
        // read for the backup and replaced.
        old.close();
        // The converted file and its backup keep the old file's permissions.
        if (!QFile::setPermissions(tmp, permissions))
            throw platform::Error(QStringLiteral("Cannot write the file '%1'.").arg(tmp));

        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            throw platform::Error(QStringLiteral("Cannot open the file '%1'.").arg(path));
        const QByteArray bytes = in.readAll();
        in.close();
        QString why;
        if (!platform::writeFileAtomic(backup, bytes, &why, permissions))
            throw platform::Error(why.isEmpty() ? QStringLiteral("Cannot write the file '%1'.").arg(backup) : why);
        // Set only after the backup was written, so the handler does not delete a ".bak" that this
        // run did not produce.
        backupWritten = true;
        // This is the step that changes the file at path, and it comes last: a failure before it
        // leaves the old collection in place.
        if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0)
            throw platform::Error(QStringLiteral("Cannot write the file '%1'.").arg(path));
    } catch (const std::exception& e) {
        // The old handles are closed on failure as well, so the caller cannot go on using them and
        // has to open the file again.
        old.close();
        QFile::remove(tmp);
        if (backupWritten)
            QFile::remove(backup);
        if (m.Main)
            m.Main->hideProgress();
        // The program's own errors carry their text as a QString; other exceptions only have
        // bytes, which are read in the local encoding.
        const QString text = dynamic_cast<const platform::Error*>(&e)
                                 ? static_cast<const platform::Error&>(e).text()
                                 : QString::fromLocal8Bit(e.what());
        Dialogs::message(m.MainWindow,
                         QStringLiteral("The Database '%1' could not be converted; it was left as it was.\n\n%2")
                             .arg(path, text),
                         Dialogs::Icon::Critical);
        return ConvertResult::Failed;
    }
    if (m.Main)
        m.Main->hideProgress();
    return ConvertResult::Converted;
}

} // namespace sc
