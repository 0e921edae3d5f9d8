/*
 * Opens collection files and installs them as the shared handles in Module. Each attempt works on
 * local CollectionHandles: openCollection checks tables and layout, then the password and the
 * version are dealt with, and swapIn moves the handles into the Module last, so a failed switch
 * leaves the open collection in place. OpenDatabase repeats this for whatever CurrentDatabasePath
 * names until a collection is opened, the old one is kept or the program quits.
 * OpenOtherCollection puts a second file through the same checks but hands it to its caller. The
 * remaining functions keep the recent-files list in the settings and copy it into the menu model.
 */
#include "store/OpenDatabase.h"

#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "core/dao.h"
#include "store/Common.h"
#include "store/ConvertDatabase.h"
#include "store/MainWindowHooks.h"
#include "store/Module.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/CollectionPassword.h"
#include "store/TitleRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <filesystem>
#include <optional>
#include <system_error>

namespace sc {

using platform::Dialogs;

namespace {

const QString kVersion3 = QString::fromLatin1(schema::kCollectionVersion);
const QString kVersion2 = QStringLiteral("2.0");

QString notACollection(const QString& path)
{
    return QStringLiteral("'%1' is not a Scenecase Database.").arg(path);
}

bool hasFields(const dao::Recordset& rs, const schema::Table& layout)
{
    // Compares names only: the fields may stand in any order and further fields are accepted. The
    // version 3 check in openCollection is stricter.
    for (const schema::Field& f : layout.fields)
        if (rs.fieldIndex(f.name) < 0)
            return false;
    return true;
}

// Opens the file into local handles and checks that it is a collection of
// a layout we can read: the four tables with their fields and one Data row,
// and nothing in it that runs statements by itself.
// Throws platform::Error with the text to show.
CollectionHandles openCollection(Module& m, const QString& path, QString* version, bool readOnly = false)
{
    // The handles stay local until the return, so a throw from any check below releases whatever
    // was opened so far and the caller's handles stay as they were.
    CollectionHandles h;
    h.db = dao::Database::open(path, schema::collectionConnect(m.Settings), readOnly);
    // Must come before the first recordset: it makes sure the four tables exist and that the file
    // holds no triggers, views or generated columns.
    if (!IsOpenableCollection(*h.db))
        throw platform::Error(notACollection(path));
    h.dvd = h.db->openRecordset(QStringLiteral("DVD"));
    h.ld = h.db->openRecordset(QStringLiteral("LD"));
    h.tape = h.db->openRecordset(QStringLiteral("Tape"));
    h.data = h.db->openRecordset(QStringLiteral("Data"));
    // Equal count plus every name present means exactly our fields, in any order. The single row
    // matters because version, password and status are read from it without a search.
    if (h.data->fieldCount() != schema::dataTable().fieldCount() || !hasFields(*h.data, schema::dataTable()) ||
        h.data->recordCount() != 1)
        throw platform::Error(notACollection(path));
    // A Null Version is taken as the current version, so such a file must also pass the strict
    // layout check below.
    h.data->moveFirst();
    *version = h.data->isNull(QStringLiteral("Version")) ? kVersion3 : h.data->field(QStringLiteral("Version"));

    const std::pair<dao::Recordset*, const schema::Table*> v3[] = {
        {h.tape.get(), &schema::tapeTable()}, {h.ld.get(), &schema::ldTable()}, {h.dvd.get(), &schema::dvdTable()}};
    const std::pair<dao::Recordset*, const schema::Table*> v2[] = {{h.tape.get(), &schema::v2::tapeTable()},
                                                                   {h.ld.get(), &schema::v2::ldTable()},
                                                                   {h.dvd.get(), &schema::v2::dvdTable()}};
    if (*version == kVersion3) {
        // Titles are copied by position, so the count and order must be ours.
        for (const auto& [rs, layout] : v3) {
            if (rs->fieldCount() != layout->fieldCount())
                throw platform::Error(notACollection(path));
            for (int i = 0; i < layout->fieldCount(); ++i)
                if (rs->fieldName(i).compare(layout->fields[size_t(i)].name, Qt::CaseInsensitive) != 0)
                    throw platform::Error(notACollection(path));
        }
    } else if (*version == kVersion2) {
        // For version 2 the names are enough; order and extra fields do not matter. A version that
        // is neither of the two gets no check of its title tables and is returned as it is: both
        // callers compare *version themselves and refuse it.
        for (const auto& [rs, layout] : v2)
            if (!hasFields(*rs, *layout))
                throw platform::Error(notACollection(path));
    }
    return h;
}

// Takes over all five handles and leaves h empty. Call it only after every check has passed,
// because the previous collection is given up here and cannot be restored.
void swapIn(Module& m, CollectionHandles& h)
{
    // Recordsets first: the old ones belong to the database released last.
    m.DVDRecordset = std::move(h.dvd);
    m.LDRecordset = std::move(h.ld);
    m.TapeRecordset = std::move(h.tape);
    m.DataRecordset = std::move(h.data);
    m.CollectionDatabase = std::move(h.db);
}

PasswordPrompt& passwordPrompt()
{
    // Built on first use and returned by reference, so SetPasswordPrompt assigns the same object
    // that askPassword reads.
    static PasswordPrompt prompt;
    return prompt;
}

// The password prompt over the hourglass. False after Escape.
bool askPassword(Module& m, const QString& stored)
{
    // A copy, so the function being run survives even if SetPasswordPrompt replaces the stored one
    // while the prompt is open.
    const PasswordPrompt prompt = passwordPrompt();
    if (!prompt)
        return false;
    // Qt keeps override cursors on a stack: the arrow goes on top of the hourglass, and the
    // restore below uncovers the hourglass again. The two calls must stay paired.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool ok = prompt(m.MainWindow, stored);
    QGuiApplication::restoreOverrideCursor();
    return ok;
}

// Lets the person pick a file and stores it in CurrentDatabasePath. After Cancel it returns false
// and the path is unchanged, so callers decide what a refusal means.
bool chooseDatabase(Module& m)
{
    const FileDialogResult r =
        BrowseOpen(m, m.MainWindow, {QStringLiteral("Scenecase Database"), QStringLiteral("*.twdb")},
                   QStringLiteral("Choose a Database"), platform::withSlash(m.AppDir), false);
    if (r.Cancelled || r.Files.isEmpty())
        return false;
    // Folder and name are joined without adding a separator, so Folder has to end in one. Only the
    // first file is used.
    m.CurrentDatabasePath = r.Folder + r.Files.first();
    return true;
}

QString homePath(const Module& m) { return m.SendTos.homePath(); }

// Runs after swapIn, since it reads the new recordsets and takes CurrentDatabasePath as the path
// of the open collection.
void finishOpening(Module& m, const QString& mode)
{
    const QString& path = m.CurrentDatabasePath;
    if (m.Main)
        m.Main->setCaption(QStringLiteral("Korvel Scenecase ") + QChar(0x00B7) + QLatin1Char(' ') +
                           QFileInfo(path).completeBaseName());

    const QString home = homePath(m);
    // The Home entry is off only while Home itself is the open collection; with no home path set
    // it stays on.
    m.RecentFiles.homeEnabled = home.isEmpty() || !platform::samePath(home, path);
    if (m.Main)
        m.Main->recentFilesChanged();

    // Counting walks every title, so it is left out for a window not shown
    // yet: the fills that follow end with the bar hidden all the same.
    if (mode != QLatin1String("0") && !(m.Main && !m.Main->isShown())) {
        long long maximum = 0;
        for (auto* rs : {m.TapeRecordset.get(), m.LDRecordset.get(), m.DVDRecordset.get()}) {
            // An empty table is not moved in. The others are left standing on their last title.
            if (rs->recordCount() > 0)
                rs->moveLast();
            maximum += rs->recordCount();
        }
        // The bar runs to twice the number of titles: 120 tapes, 30 LDs and 50 DVDs give 400. With
        // no titles at all the bar is not prepared.
        maximum *= 2;
        if (maximum != 0 && m.Main)
            m.Main->prepareProgress(maximum);
    }
}

} // namespace

bool IsOpenableCollection(const dao::Database& db)
{
    // A trigger would run on the person's edits, a view on reads; a
    // generated column runs an expression on reads and moves the fields
    // after it one place on in every record read whole.
    if (db.holdsTriggersOrViews() || db.holdsGeneratedColumns())
        return false;
    // The row keys are asked for only once the table is known to exist.
    for (const char* t : {"DVD", "LD", "Tape", "Data"})
        if (!db.hasTable(QString::fromLatin1(t)) || !db.hasRowKeys(QString::fromLatin1(t)))
            return false;
    return true;
}

OpenResult OpenDatabase(Module& m, const QString& mode)
{
    platform::ErrorTrap::Scope trace("Module", "OpenDatabase");
    platform::BusyCursor busy;
    // No open database means there is nothing to fall back on. This one flag decides below between
    // keeping the old collection and asking for another file or quitting.
    const bool startUp = !m.CollectionDatabase;
    // Callers name the new file in CurrentDatabasePath; a kept collection
    // gets its own path back.
    const QString previous = startUp ? QString() : m.CollectionDatabase->path();
    // Each path that goes round the loop again clears this flag, so the message about a missing
    // file can only come for the path the caller gave.
    bool checkExists = true;
    bool homeTried = false;

    auto quit = [&m] {
        if (m.Main)
            m.Main->quit();
        return OpenResult::Quit;
    };
    // After a failure: a switch keeps the collection that is open; at
    // start-up there is none, so the person picks another file.
    auto failed = [&]() -> std::optional<OpenResult> {
        // Returns a result when the caller should stop, or nullopt when a new file was picked and
        // the loop should go round again.
        if (!startUp) {
            m.CurrentDatabasePath = previous;
            return OpenResult::Kept;
        }
        if (!chooseDatabase(m))
            return quit();
        checkExists = false;
        return std::nullopt;
    };
    // Home, once, when it is another existing file.
    auto fallBackHome = [&](const QString& from) {
        // Home gets one try per call. Without this flag, a chosen file that was declined after
        // Home had failed would lead back to Home again and again.
        if (homeTried)
            return false;
        homeTried = true;
        const QString home = homePath(m);
        if (home.isEmpty() || !QFileInfo(home).isFile() || platform::samePath(home, from))
            return false;
        m.CurrentDatabasePath = home;
        checkExists = false;
        return true;
    };

    for (;;) {
        const QString path = m.CurrentDatabasePath;
        if (checkExists && !QFileInfo(path).isFile()) {
            Dialogs::message(m.MainWindow, QStringLiteral("Database '") + path + QStringLiteral("' does not exists."),
                             Dialogs::Icon::None, Dialogs::Buttons::Ok);
            if (!chooseDatabase(m)) {
                if (!startUp) {
                    m.CurrentDatabasePath = previous;
                    return OpenResult::Kept;
                }
                return quit();
            }
            // The chosen file is not tested again: opening it reports a failure.
            checkExists = false;
            continue;
        }
        checkExists = true;

        // Fresh handles for each pass, so nothing of a refused file is carried into the next one.
        CollectionHandles h;
        QString version;
        try {
            h = openCollection(m, path, &version);
        } catch (const std::exception& e) {
            h.close();
            // Our own errors carry their text as a QString; the what() of other exceptions is read
            // in the local 8-bit encoding.
            const auto* pe = dynamic_cast<const platform::Error*>(&e);
            Dialogs::message(m.MainWindow, pe ? pe->text() : QString::fromLocal8Bit(e.what()),
                             Dialogs::Icon::Critical);
            if (auto r = failed())
                return *r;
            continue;
        }

        const QString stored = h.data->field(QStringLiteral("Password"));
        // Asked before the version is looked at, so a protected version 2 file is not converted
        // without its password. Escape at start-up quits instead of offering another file.
        if (password::isSet(stored) && !askPassword(m, stored)) {
            h.close();
            if (startUp)
                return quit();
            m.CurrentDatabasePath = previous;
            return OpenResult::Kept;
        }

        if (version == kVersion2) {
            const ConvertResult c = ConvertDatabase(m, h, path);
            // Closed whatever the outcome, because the next pass may open the same path again.
            h.close();
            if (c == ConvertResult::Converted) {
                checkExists = false;   // the converted file, under its old name
                continue;
            }
            // Only a declined conversion turns to Home. Other outcomes go straight to failed(), as
            // does a decline when Home is missing, already tried or this same file.
            if (c == ConvertResult::Declined && fallBackHome(path))
                continue;
            if (auto r = failed())
                return *r;
            continue;
        }
        if (version != kVersion3) {
            h.close();
            Dialogs::message(m.MainWindow, QStringLiteral("Scenecase can only open version 2.x and 3.0 databases"),
                             Dialogs::Icon::None, Dialogs::Buttons::Ok);
            if (fallBackHome(path))
                continue;
            if (auto r = failed())
                return *r;
            continue;
        }

        // The only place in this function where the shared handles change.
        swapIn(m, h);
        break;
    }
    finishOpening(m, mode);
    return OpenResult::Opened;
}

// ---------------------------------------------------------------- recent files

namespace {

// Doubled separators collapse to one, except a leading pair (a network path).
QString collapseSeparators(const QString& path)
{
    // "//srv//share///a" becomes "//srv/share/a": out starts with the leading pair, so the path's
    // own first two separators are skipped as doubles.
    QString out = path.startsWith(QLatin1String("//")) ? QStringLiteral("//") : QString();
    for (const QChar c : path)
        if (c != QLatin1Char('/') || !out.endsWith(QLatin1Char('/')))
            out += c;
    return out;
}

// Empty never matches, so an unused slot or an unset default database is not taken for the path.
bool samePlace(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && platform::samePath(a, b);
}

void rebuildMenu(Module& m)
{
    const QStringList keys = recentFileKeys();
    auto& files = m.RecentFiles.files;
    const QString first = m.Settings.get(keys[0]);
    // The first slot decides whether there is a list at all. When it is empty, the first entry
    // becomes a visible but disabled "(none)".
    if (first.isEmpty()) {
        files[0] = {QStringLiteral("(none)"), true, false};
    } else {
        for (int i = 0; i < 8; ++i) {
            const QString v = m.Settings.get(keys[i]);
            if (v.isEmpty()) {
                files[size_t(i)].visible = false;
            } else {
                files[size_t(i)] = {v, true, true};
            }
        }
    }
    if (m.Main)
        m.Main->recentFilesChanged();
}

} // namespace

void FileHistory(Module& m, const QString& path)
{
    platform::ErrorTrap::Scope trace("Module", "FileHistory");
    platform::BusyCursor busy;
    if (!path.isEmpty()) {
        // The default database gets no recent entry. The list has not changed then, so the menu is
        // not rebuilt either.
        if (samePlace(path, m.Settings.get(QStringLiteral("DefaultDatabase"))))
            return;
        const QStringList keys = recentFileKeys();
        // All places are read before anything is saved, so the shifts below work from the old
        // values and not from slots just overwritten.
        QStringList places;
        for (const QString& k : keys)
            places << m.Settings.get(k);
        int found = -1;
        for (int i = 0; i < places.size() && found < 0; ++i)
            if (samePlace(path, places[i]))
                found = i;
        // A known path moves to the front and only the slots before it shift: with A, B, C, D and
        // C opened again, the list becomes C, A, B, D. Found at 0 it is already the newest and
        // nothing is saved.
        if (found > 0) {
            for (int i = 0; i < found; ++i)
                m.Settings.save(keys[i + 1], places[i]);
            m.Settings.save(keys[0], places[found]);
        } else if (found < 0) {
            // A new path pushes every slot down by one, and the oldest place drops out.
            for (int i = 0; i + 1 < keys.size(); ++i)
                m.Settings.save(keys[i + 1], collapseSeparators(places[i]));
            m.Settings.save(keys[0], path);
        }
    }
    rebuildMenu(m);
}

QString GetLongFilename(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    // Every component, as written, must exist ("missing/.." does not).
    qsizetype pos = 0;
    while (pos >= 0) {
        // The search starts one past the last separator, so the root "/" is not tested alone.
        // "/a/b" is tested as "/a" and then, when no separator is left, as the whole path, which
        // also ends the loop.
        pos = absolute.indexOf(QLatin1Char('/'), pos + 1);
        const QString prefix = pos < 0 ? absolute : absolute.left(pos);
        if (prefix.isEmpty() || prefix.endsWith(QLatin1Char('/')))
            continue;
        // With an error code the test does not throw; a component that cannot be examined counts
        // as missing.
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::path(QFile::encodeName(prefix).toStdString()), ec) || ec)
            return QString();
    }
    return QDir::cleanPath(absolute);
}

bool OpenOtherCollection(Module& m, const QString& path, bool readOnly, OtherCollection& out)
{
    platform::ErrorTrap::Scope trace("Module", "OpenOtherCollection");
    CollectionHandles h;
    QString version;
    try {
        h = openCollection(m, path, &version, readOnly);
    } catch (...) {
        // The error goes on to the caller, who shows the text; out has not been touched yet.
        h.close();
        throw;
    }
    // Titles are copied by position: only a collection of this version.
    if (version != kVersion3) {
        h.close();
        throw platform::Error(QStringLiteral("'%1' is a Scenecase Database of version %2. Titles can only be "
                                             "copied between Databases of version 3.0; open it once in Scenecase "
                                             "to convert it.")
                                  .arg(path, version.isEmpty() ? QStringLiteral("(unknown)") : version));
    }
    const QString stored = h.data->field(QStringLiteral("Password"));
    if (password::isSet(stored) && !askPassword(m, stored)) {
        h.close();
        return false;
    }
    // Everything that can refuse the file lies above, so out gives up what it held only when the
    // new collection is certain.
    out.close();
    out.path = path;
    // The Data recordset is not handed on. It is released here, while its database is still open.
    h.data.reset();
    out.tape = std::move(h.tape);
    out.ld = std::move(h.ld);
    out.dvd = std::move(h.dvd);
    out.db = std::move(h.db);
    return true;
}

bool IsReferenceCollection(const Module& m)
{
    const auto& data = m.DataRecordset;
    // With no open collection, or a Data table without a Status field, the titles count as
    // changeable.
    if (!data || !data->isOpen() || data->fieldIndex(QStringLiteral("Status")) < 0)
        return false;
    // The shared cursor is put back on the row only when it stands off it and no edit is under
    // way; an edit in progress is not disturbed.
    if (data->editMode() == dao::Recordset::EditMode::None && (data->bof() || data->eof()))
        data->moveFirst();
    if (data->eof())
        return false;
    const QString status = data->field(QStringLiteral("Status"));
    return status == QLatin1String("2") || status == QLatin1String("3") || status == QLatin1String("4");
}

// An empty function takes the prompt away again; askPassword then answers false.
void SetPasswordPrompt(PasswordPrompt prompt) { passwordPrompt() = std::move(prompt); }

} // namespace sc
