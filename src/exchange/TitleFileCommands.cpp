/*
 * Two main window commands, one writing the selected titles to files and one reading title files
 * into the open collection, plus the function that hooks them up. InstallTitleFileCommands must
 * run first, because the window reaches both through the names registered there. Each command
 * checks that it has something to work on, asks for a folder or files, then walks the items under
 * a busy cursor and a progress display. Items that fail are gathered and reported together after
 * the walk.
 */
#include "exchange/TitleFileCommands.h"

#include "formats/TitleFiles.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/TitleBatch.h"
#include "mainwin/TitleCommands.h"
#include "mainwin/form_Main.h"
#include "core/AtomicFile.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "store/Common.h"
#include "store/Module.h"
#include "store/OpenDatabase.h"

#include <QFileInfo>

namespace sc {

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;

namespace {

constexpr const char* kFile = "form_Main";


} // namespace

void ExportTitlesCommand(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "mnu_TitleExport_Click", [&] {
        ListView* list = CommandList(f);
        if (!list || list->selectedRows().isEmpty())
            return;
        const QString chosen = BrowseFolder(&f, QStringLiteral("Select Export Folder"), ExportStartFolder(m));
        if (chosen.isEmpty())
            return;
        const QString folder = platform::withSlash(chosen);
        // What a killed export left goes first; a running copy keeps its
        // files.
        platform::removeTemporaryLeftovers();
        // Maps each selected row's key to the text of its first column. The export loop knows a
        // title only by its key, so this is where its readable label comes from.
        QHash<QString, QString> titles;
        for (qsizetype r : list->selectedRows())
            titles.insert(list->key(r), list->text(r, 0));
        SelectedTitles(m, f);
        QStringList failed, changed;
        {
            BusyCursor busy;
            // Slot 0 of SelectedKeys is left out: with four entries n is 3 and the loop exports
            // slots 1 to 3. The enclosing braces end the busy cursor and the progress walk before
            // a report opens.
            const qsizetype n = qsizetype(m.SelectedKeys.size()) - 1;
            ProgressWalk progress(f, n);
            for (qsizetype i = 1; i <= n; ++i) {
                const QString key = m.SelectedKeys[size_t(i)];
                // A title that cannot be made current is passed over without an entry in either
                // report, yet it still counts as a progress step.
                if (MakeCurrent(m, key)) {
                    const QString label = titles.value(key) + QStringLiteral(" (") + key + QLatin1Char(')');
                    // Catching inside the loop confines a platform::Error to its own title, so the
                    // remaining ones are still exported.
                    try {
                        if (!ExportTitle(m, key, folder).lossless)
                            changed << label;
                    } catch (const platform::Error& e) {
                        failed << label + QStringLiteral(": ") + e.text();
                    }
                }
                progress.step();
            }
        }
        if (!failed.isEmpty())
            ReportFailures(&f, QStringLiteral("These Titles could not be exported:"), failed);
        // A title file holds Windows-1252 text only.
        if (!changed.isEmpty())
            ReportFailures(&f,
                           QStringLiteral("These Titles hold characters that a Title file cannot carry; they were "
                                          "written as \"?\":"),
                           changed);
    });
}

void ImportTitlesCommand(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "mnu_TitleImport_Click", [&] {
        if (!m.CollectionDatabase)
            return;
        if (IsReferenceCollection(m)) {
            Dialogs::message(&f, QStringLiteral("This is one of our DVD Databases and may not be edited."),
                             Dialogs::Icon::Warning);
            return;
        }
        const FileDialogResult r =
            BrowseOpen(m, &f,
                       {QStringLiteral("All Formats"), QStringLiteral("*.twt;*.twl;*.twd"),
                        QStringLiteral("Scenecase Tapes"), QStringLiteral("*.twt"), QStringLiteral("Scenecase DVDs"),
                        QStringLiteral("*.twd"), QStringLiteral("Scenecase LaserDiscs"), QStringLiteral("*.twl")},
                       QStringLiteral("Import a Scenecase Title"), ExportStartFolder(m), true);
        if (r.Cancelled)
            return;
        BusyCursor busy;
        ProgressWalk progress(f, r.Files.size());
        TitleBatch batch(m, f, *m.CollectionDatabase, true);
        for (const QString& name : r.Files) {
            // The import is handed over as a callback so that the batch runs it under the file's
            // name; finish comes after the last step.
            batch.step(name, [&] { return ImportTitle(m, r.Folder + name); });
            progress.step();
        }
        batch.finish(QStringLiteral("These files could not be imported:"));
    });
}

void InstallTitleFileCommands(Module& m, form_Main& f)
{
    // The stored lambdas hold references, so m and f must outlive the registered commands.
    f.setCommand(QStringLiteral("ExportTitles"), [&m, &f] { ExportTitlesCommand(m, f); });
    f.setCommand(QStringLiteral("ImportTitles"), [&m, &f] { ImportTitlesCommand(m, f); });
    m.ImportTitleFile = [&m](const QString& path) {
        BusyCursor busy;
        return ImportTitle(m, path);
    };
}

} // namespace sc
