/*
 * Starts the title viewer: the arguments become one path, its last letter gives the medium, and
 * Main builds, fills and shows the window, or returns null when there is no title to show. The
 * folder functions serve stepping between titles: TitleFilesIn lists and sorts the files of one
 * medium, and StepTarget relies on that order to find a neighbour.
 */
#include "viewer/Viewer.h"

#include "formats/TitleFile.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "store/PrefRecords.h"
#include "viewer/form_Main.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <algorithm>

using platform::Dialogs;

namespace viewer {

namespace {

// Names that differ only in case are ordered by exact comparison, so "Alien.twd" always precedes
// "alien.twd". StepTarget's binary search needs the very order used for sorting.
bool byName(const QString& a, const QString& b)
{
    const int ci = a.compare(b, Qt::CaseInsensitive);
    return ci != 0 ? ci < 0 : a < b;
}

} // namespace

// An unquoted path with spaces arrives in pieces: "My" and "Film.twt" become "My Film.twt" again.
QString TitlePathFrom(const QStringList& arguments) { return arguments.join(QLatin1Char(' ')); }

QString MediumWordOf(const QString& path)
{
    if (path.isEmpty())
        return QString();
    // Only the last character counts, in either case, so "notes.txt" also yields "Tape"; Main
    // tells the user when a file is shown read-only.
    switch (path.back().toUpper().unicode()) {
    case 'T':
        return QStringLiteral("Tape");
    case 'D':
        return QStringLiteral("DVD");
    case 'L':
        return QStringLiteral("LD");
    default:
        return QString();
    }
}

QChar MediumLetter(const QString& mediumWord)
{
    if (mediumWord == QLatin1String("Tape"))
        return QLatin1Char('T');
    if (mediumWord == QLatin1String("DVD"))
        return QLatin1Char('D');
    if (mediumWord == QLatin1String("LD"))
        return QLatin1Char('L');
    return QChar();
}

QStringList TitleFilesIn(const QString& folder, QChar letter)
{
    const QString extension = sc::titlefile::extensionOf(letter);
    // Without this stop the filter would be a bare "*" and list the whole folder.
    if (extension.isEmpty())
        return {};
    QDir dir(folder);
    dir.setNameFilters({QLatin1Char('*') + extension});
    dir.setFilter(QDir::Files | QDir::Hidden);
    QStringList files = dir.entryList();
    // Name filters may ignore case only on some systems: check it here.
    files.removeIf([&](const QString& f) { return !f.endsWith(extension, Qt::CaseInsensitive); });
    std::sort(files.begin(), files.end(), byName);
    return files;
}

QString StepTarget(const QStringList& files, const QString& current, const QString& direction)
{
    const bool forward = direction == QLatin1String("Plus");
    if (!forward && direction != QLatin1String("Minus"))
        return QString();
    qsizetype at = files.indexOf(current);
    if (at < 0) {
        // Gone from the folder: step from where it would stand.
        const auto it = std::lower_bound(files.begin(), files.end(), current, byName);
        // With files a and c and a missing b, place is 1. Plus starts from 0 and reaches c; Minus
        // starts from 1 and reaches a.
        const qsizetype place = it - files.begin();
        at = forward ? place - 1 : place;
    }
    const qsizetype next = forward ? at + 1 : at - 1;
    // There is no wrap-around: stepping past either end, or through an empty list, gives an empty
    // string.
    return next >= 0 && next < files.size() ? files[next] : QString();
}

std::unique_ptr<form_Main> Main(Module& m, const QStringList& arguments)
{
    platform::BusyCursor busy;
    sc::Module& s = m.shared;
    const QString appDir = s.Settings.get(QStringLiteral("AppDir"));
    // File names are appended directly to AppDir, so a configured folder gets its closing slash
    // here.
    s.AppDir = appDir.isEmpty() ? platform::defaultProgramFolder() : platform::withSlash(appDir);
    m.TitlePath = TitlePathFrom(arguments);
    m.MediumWord = MediumWordOf(m.TitlePath);

    if (m.TitlePath.isEmpty()) {
        Dialogs::message(nullptr,
                         QStringLiteral("No Title File was given. Open a Title File (.twt, .twd or .twl) to show "
                                        "its Properties."),
                         Dialogs::Icon::Information);
        return nullptr;
    }
    if (m.MediumWord.isEmpty()) {
        Dialogs::message(nullptr,
                         QStringLiteral("'%1' is not a Title File. Title Files end in .twt, .twd or .twl.")
                             .arg(m.TitlePath),
                         Dialogs::Icon::Information);
        return nullptr;
    }

    // The records live in the program folder the main program set up; without
    // it the pick lists stay empty.
    if (QFileInfo(s.AppDir).isDir()) {
        sc::LoadValues(s);
        sc::LoadStandards(s);
    }
    auto window = std::make_unique<form_Main>(m);
    window->setMedium(m.MediumWord);
    if (!window->LoadTitle(m.TitlePath))
        return nullptr;
    // The size must be settled before the move, because centring uses the window's own rectangle.
    window->adjustSize();
    if (QScreen* screen = QApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
    if (!window->canSave())
        Dialogs::message(window.get(),
                         QStringLiteral("'%1' is shown read-only: only files named .twt, .twd or .twl are saved as "
                                        "Title Files.")
                             .arg(m.TitlePath),
                         Dialogs::Icon::Information);
    // The caller owns the window and must keep the pointer, since destroying it closes the viewer.
    return window;
}

} // namespace viewer
