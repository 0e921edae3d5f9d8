/*
 * Decides at program start whether the stored settings and the program folder can be used, and
 * sets up what is lacking. Main compares the stored version: a different or missing one leads to
 * FirstStart, while a matching one with a vanished folder gets only the folder set up again. Both
 * paths call SeedProgramFolder before PrepareProgramFolder, because the second sorts the flat
 * files that the first has copied. Both of these work from the same list, ReportFileMoves.
 * m.AppDir is the shared state: it must be set before the folder, the defaults and the file types
 * are dealt with.
 */
#include "store/Startup.h"

#include "core/AtomicFile.h"

#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "store/Module.h"
#include "store/PictureFolder.h"
#include "store/PrefRecords.h"
#include "store/Settings.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace sc {
namespace {

using platform::Registry;

// Main compares this as exact text with the stored "Version", which FirstStart writes from the
// "3.0" in firstRunDefaults. Change both together: if they differ, each start looks like a version
// change and wipes the settings.
const QString kVersion = QStringLiteral("3.0");

// One registry key and the text for its default value.
struct Association {
    // Path below the classes root, with backslashes between its levels.
    const char* key;
    const char* value;     // appended to the program folder when appDir is set
    // True for values that name a file of the program, so that the entry holds a full path.
    bool appDir;
};

// The classes-root entries, in the order they are written.
constexpr Association kAssociations[] = {
    {".twdb", "KorvelScenecaseDatabase", false},
    {"KorvelScenecaseDatabase", "Korvel Scenecase Database", false},
    {"KorvelScenecaseDatabase\\DefaultIcon", "Scenecase02.kll,0", true},
    {"KorvelScenecaseDatabase\\Shell\\open\\command", "Scenecase.exe %1", true},
    {".kll", "KorvelLinkLibrary", false},
    {"KorvelLinkLibrary", "Korvel Link Library", false},
    {"KorvelLinkLibrary\\DefaultIcon", "Scenecase02.kll,1", true},
    {"KorvelLinkLibrary\\Shell", "", false},
    {".twt", "KorvelScenecaseTitleTape", false},
    {"KorvelScenecaseTitleTape", "Korvel Scenecase Tape", false},
    {"KorvelScenecaseTitleTape\\DefaultIcon", "Scenecase02.kll,2", true},
    {"KorvelScenecaseTitleTape\\Shell", "Properties", false},
    {"KorvelScenecaseTitleTape\\Shell\\Properties", "", false},
    {"KorvelScenecaseTitleTape\\Shell\\Properties\\Command", "Scenecase03.kll %1", true},
    {".twl", "KorvelScenecaseTitleLaserDisc", false},
    {"KorvelScenecaseTitleLaserDisc", "Korvel Scenecase LaserDisc", false},
    {"KorvelScenecaseTitleLaserDisc\\DefaultIcon", "Scenecase02.kll,3", true},
    {"KorvelScenecaseTitleLaserDisc\\Shell", "Properties", false},
    {"KorvelScenecaseTitleLaserDisc\\Shell\\Properties", "", false},
    {"KorvelScenecaseTitleLaserDisc\\Shell\\Properties\\Command", "Scenecase03.kll %1", true},
    {".twd", "KorvelScenecaseTitleDVD", false},
    {"KorvelScenecaseTitleDVD", "Korvel Scenecase DVD", false},
    {"KorvelScenecaseTitleDVD\\DefaultIcon", "Scenecase02.kll,4", true},
    {"KorvelScenecaseTitleDVD\\Shell", "Properties", false},
    {"KorvelScenecaseTitleDVD\\Shell\\Properties", "", false},
    {"KorvelScenecaseTitleDVD\\Shell\\Properties\\Command", "Scenecase03.kll %1", true},
};

// These names tie two places together: the MIME package gives each one its file pattern, and the
// desktop entries list those a program opens. Both must use the same text, or a file type would
// have no program.
const QString kDatabaseMime = QStringLiteral("application/x-scenecase-database");
const QString kTapeMime = QStringLiteral("application/x-scenecase-title-tape");
const QString kLaserDiscMime = QStringLiteral("application/x-scenecase-title-laserdisc");
const QString kDvdMime = QStringLiteral("application/x-scenecase-title-dvd");
const QString kLibraryMime = QStringLiteral("application/x-korvel-link-library");

// A recorded program folder that still exists.
bool usableFolder(const QString& dir) { return !dir.isEmpty() && QFileInfo(dir).isDir(); }

} // namespace

// Holds the folder of each target in ReportFileMoves. A new move into another folder needs that
// folder here as well, because the rename in PrepareProgramFolder does not create it.
QStringList ProgramFolders()
{
    return {QStringLiteral("Pictures"),
            QStringLiteral("Reports"),
            QStringLiteral("Reports/Print Reports"),
            QStringLiteral("Reports/DVD Town Style"),
            QStringLiteral("Reports/Multi Picture List"),
            QStringLiteral("Reports/Multi Title List"),
            QStringLiteral("Reports/Standard Cast & Crew Details")};
}

// Each pair is a flat file name and its place in the report tree, 32 pairs in all. The first nine
// combine three styles with three media, for example "Multi Title List - RepTape.html" to
// "Reports/Multi Title List/RepTape.html"; "DVD Town Style" has a page for DVD alone.
QList<QPair<QString, QString>> ReportFileMoves()
{
    QList<QPair<QString, QString>> moves;
    const char* styles[] = {"Standard Cast & Crew Details", "Multi Picture List", "Multi Title List"};
    for (const char* style : styles)
        for (const char* medium : {"DVD", "Tape", "LaserDisc"}) {
            const QString s = QLatin1String(style), rep = QStringLiteral("Rep%1.html").arg(QLatin1String(medium));
            moves.append({s + QStringLiteral(" - ") + rep, QStringLiteral("Reports/") + s + '/' + rep});
        }
    moves.append({QStringLiteral("DVD Town Style - RepDVD.html"), QStringLiteral("Reports/DVD Town Style/RepDVD.html")});
    const char* pictures[] = {"audio.gif",     "cover.gif",          "disc_specs.gif", "downtable.gif",
                              "efebef.gif",    "extras.gif",         "ffffff.gif",     "leftdowntable.gif",
                              "line.gif",      "movie_facts.gif",    "00164a.gif",     "rightdowntable.gif",
                              "video.gif",     "wbackground.gif",    "wbackground_small.gif"};
    for (const char* p : pictures)
        moves.append({QLatin1String(p), QStringLiteral("Reports/DVD Town Style/") + QLatin1String(p)});
    for (const char* e : {"RepError01.html", "RepError02.html", "RepError03.html"})
        moves.append({QLatin1String(e), QStringLiteral("Reports/") + QLatin1String(e)});
    for (const char* v : {"Tape.vrd", "DVD.vrd", "LD.vrd", "All.vrd"})
        moves.append({QLatin1String(v), QStringLiteral("Reports/Print Reports/") + QLatin1String(v)});
    return moves;
}

void SeedProgramFolder(const QString& appDir, const QString& installDir)
{
    platform::ErrorTrap::Scope trace("Module", "SeedProgramFolder");
    // Without an installation folder there is nothing to copy, and when it is the program folder
    // itself each file is already in place.
    if (!QFileInfo(installDir).isDir() || platform::samePath(installDir, appDir))
        return;
    const QDir src(installDir);
    const QString dir = platform::withSlash(appDir);
    // A flat file whose sorted place is taken would stay flat for good.
    QHash<QString, QString> sortedPlace;
    // The keys are in lower case and are looked up in lower case below, so an installed file is
    // recognised whatever its capitals.
    for (const auto& [from, to] : ReportFileMoves())
        sortedPlace.insert(from.toLower(), to);
    QDirIterator it(installDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        // The path below the installation folder is kept, so subfolders come out the same in the
        // program folder.
        const QString rel = src.relativeFilePath(from);
        const QString to = dir + rel;
        if (QFileInfo::exists(to))
            continue;
        // If "Reports/Print Reports/Tape.vrd" exists, a flat "Tape.vrd" is not copied again:
        // PrepareProgramFolder moves a file only to a free target and would leave this one lying.
        if (const auto place = sortedPlace.constFind(rel.toLower());
            place != sortedPlace.constEnd() && QFileInfo::exists(dir + *place))
            continue;
        // QFile::copy does not create folders, so the target's folder has to exist first.
        QDir().mkpath(QFileInfo(to).absolutePath());
        // Installed files are read-only; the program folder's copies are the
        // user's to change. The customers database will hold names and
        // addresses: only its owner may read it.
        if (!QFile::copy(from, to))
            continue;
        // The comparison uses the whole relative path, so it applies to this file at the top level
        // only. Its permissions are replaced by read and write for the owner; the other files keep
        // what they have and gain those two.
        if (src.relativeFilePath(from).compare(QLatin1String("data04.kll"), Qt::CaseInsensitive) == 0)
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        else
            QFile::setPermissions(to, QFile::permissions(to) | QFile::ReadOwner | QFile::WriteOwner);
    }
}

void PrepareProgramFolder(const QString& appDir)
{
    platform::ErrorTrap::Scope trace("Module", "PrepareProgramFolder");
    const QString dir = platform::withSlash(appDir);
    // The folders come first, since a rename into a missing folder fails.
    for (const QString& f : ProgramFolders())
        QDir().mkpath(dir + f);
    for (const auto& [from, to] : ReportFileMoves()) {
        // The flat file may be stored with other capitals than the list has; the target gets the
        // spelling of the list.
        const QString source = platform::findFileNoCase(dir, from);
        const QString target = dir + to;
        // A template the user already has stays as it is.
        if (QFileInfo(source).isFile() && !QFileInfo::exists(target))
            QFile::rename(source, target);
    }
}

void RegCreateEntry(Registry::Root root, const QString& subKey, const QString& valueName, const QString& value)
{
    Registry::setValue(root, subKey, valueName, value);
}

void MakeAssociations(Module& m)
{
    platform::ErrorTrap::Scope trace("Module", "MakeAssociations");
    // The empty value name addresses the key's default value. Entries with appDir set get m.AppDir
    // put directly in front, so the folder must be set and end with its slash: "Scenecase02.kll,0"
    // becomes that folder followed by "Scenecase02.kll,0".
    for (const Association& a : kAssociations)
        RegCreateEntry(Registry::Root::ClassesRoot, QLatin1String(a.key), QString(),
                       (a.appDir ? m.AppDir : QString()) + QLatin1String(a.value));

    // The installed package's entries serve every user; a per-user copy of
    // the same name would hide them (and later updates of them).
    const QString appId = QStringLiteral(SCENECASE_APP_ID);
    const QString mimePackage = appId;
    // One package file carries all five types, so an installed one of this name replaces the whole
    // set and nothing is written for the user.
    if (platform::systemDataFile(QStringLiteral("mime/packages/") + mimePackage + QStringLiteral(".xml")).isEmpty())
        platform::writeMimePackage(
            mimePackage, {{kDatabaseMime, QStringLiteral("Korvel Scenecase Database"), QStringLiteral("*.twdb")},
                          {kTapeMime, QStringLiteral("Korvel Scenecase Tape"), QStringLiteral("*.twt")},
                          {kLaserDiscMime, QStringLiteral("Korvel Scenecase LaserDisc"), QStringLiteral("*.twl")},
                          {kDvdMime, QStringLiteral("Korvel Scenecase DVD"), QStringLiteral("*.twd")},
                          {kLibraryMime, QStringLiteral("Korvel Link Library"), QStringLiteral("*.kll")}});
    // The programs are looked for beside the running one, not in m.AppDir, which holds the user's
    // files.
    const QString bin = QCoreApplication::applicationDirPath() + '/';
    // The second entry opens the three title types and is marked as not displayed, so it serves to
    // open files without adding an item to the menu.
    const struct {
        QString file, name, program;
        QStringList types;
        bool noDisplay;
    } entries[] = {
        {appId + QStringLiteral(".desktop"), QStringLiteral("Korvel Scenecase"), QStringLiteral("Scenecase"),
         {kDatabaseMime}, false},
        {appId + QStringLiteral("03.desktop"), QStringLiteral("Korvel Scenecase Title"), QStringLiteral("Scenecase03"),
         {kTapeMime, kLaserDiscMime, kDvdMime}, true},
    };
    // Each entry is checked by itself: one may come from the installation while the other is
    // written for the user.
    for (const auto& e : entries)
        if (platform::systemDataFile(QStringLiteral("applications/") + e.file).isEmpty())
            platform::writeDesktopEntry(e.file, e.name, bin + e.program, e.types, e.noDisplay);
}

void FirstStart(Module& m)
{
    platform::BusyCursor busy;
    platform::ErrorTrap::Scope trace("Module", "FirstStart");
    m.AppDir = platform::defaultProgramFolder();
    QDir().mkpath(m.AppDir);
    // Set before the first larger step, so that errors logged from here on go to the new folder.
    platform::ErrorTrap::setLogFolder(m.AppDir);
    SeedProgramFolder(m.AppDir, platform::installationFolder());

    // Needs m.AppDir, since several defaults are paths inside it. This also stores "Version", by
    // which the next start knows that the set-up was done.
    for (const auto& [key, value] : firstRunDefaults(m.AppDir))
        m.Settings.save(key, value);
    PrepareProgramFolder(m.AppDir);
    // These keys are not part of the catalogue, so they are emptied separately.
    for (const QString& key : recentFileKeys())
        m.Settings.save(key, QString());

    // The Send-To list starts anew with the home collection alone, also after
    // a version change. Only when the first run comes from a settings file
    // that could not be read is a list the person already has kept.
    const bool keepSendTos = !m.Settings.setAsideFile().isEmpty() && (!LoadSendTos(m) || m.SendTos.anyUsed());
    // With a settings file set aside, the list is kept if it has a used entry or if LoadSendTos
    // returns false, so a list that did not load is not overwritten. Without such a file
    // LoadSendTos is not even called. The order inside the condition matters: anyUsed looks at
    // what LoadSendTos has put into m.SendTos.
    if (!keepSendTos) {
        m.SendTos = SendToList{};
        const QString home = m.AppDir + QStringLiteral("My Collection.twdb");
        m.SendTos.setCaption(1, QStringLiteral("Home"));
        // A path that is refused does not stop the start: the caption "Home" stays without a
        // database, and the list is saved all the same.
        if (!m.SendTos.setDatabase(1, home))
            platform::Dialogs::message(nullptr,
                                       QStringLiteral("The path of the home collection '%1' is too long for the "
                                                      "Send-To list; the Home entry stays empty.")
                                           .arg(home),
                                       platform::Dialogs::Icon::Warning);
        SaveSendTos(m);
    }

    MakeAssociations(m);
}

void ForgetDriveLetterFolders(Module& m)
{
    // The colon must be followed by a slash of either kind or by the end: "C:\Export", "d:/films"
    // and "C:" match, while "C:films" and "/home/c:/films" do not.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:([\\\\/]|$)"));
    for (const char* key : {"AppDir", "PictureFolder", "ExportFolder", "URFolder", "ARFolder", "CDRomFolder"})
        if (drive.match(m.Settings.get(QLatin1String(key)).trimmed()).hasMatch())
            m.Settings.remove(QLatin1String(key));
}

void Main(Module& m, const std::function<void()>& showStartScreen)
{
    platform::ErrorTrap::Scope trace("Module", "Main");
    if (const QString aside = m.Settings.setAsideFile(); !aside.isEmpty())
        platform::Dialogs::message(nullptr,
                                   QStringLiteral("The settings file could not be read. It was kept as '%1', and "
                                                  "Scenecase starts with its default settings.")
                                       .arg(aside),
                                   platform::Dialogs::Icon::Warning);
    // Has to run before "AppDir" is read, or a drive-letter path would be taken as the program
    // folder.
    ForgetDriveLetterFolders(m);
    m.AppDir = platform::withSlash(m.Settings.get(QStringLiteral("AppDir")));
    const QString version = m.Settings.get(QStringLiteral("Version"));
    // A missing version is a first run with nothing to delete. Any other text than kVersion, a
    // newer version's too, wipes the settings before FirstStart writes the defaults.
    if (version != kVersion) {
        // An older version's settings are not carried over.
        if (!version.isEmpty())
            m.Settings.deleteApplication();
        FirstStart(m);
    } else if (!usableFolder(m.AppDir)) {
        // The recorded folder is gone: use the default one, set up as a
        // first run would, but keep every other setting.
        m.AppDir = platform::defaultProgramFolder();
        QDir().mkpath(m.AppDir);
        SeedProgramFolder(m.AppDir, platform::installationFolder());
        PrepareProgramFolder(m.AppDir);
        // Recorded after the folder has been set up. If the program ends before this, the old
        // missing folder is still on record and the next start takes this branch again.
        m.Settings.save(QStringLiteral("AppDir"), m.AppDir);
    }
    // FirstStart has done this already on its own path; the call here serves the starts that did
    // not go through it.
    platform::ErrorTrap::setLogFolder(m.AppDir);
    // What a killed run left behind, wherever it was writing.
    platform::removeTemporaryLeftovers();
    // Every picture where the setting names its folder before a window shows one.
    FinishUnfinishedPictureMove(m.Settings);
    // An empty function is allowed; calling one unchecked would throw.
    if (showStartScreen)
        showStartScreen();
}

} // namespace sc
