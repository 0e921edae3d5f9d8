/*
 * Runs the commands that work on the titles selected in the current page's list: delete, convert
 * to another medium, duplicate, and copy into another collection. A command first checks its list
 * and, where it has a question, the user's answer; then it notes labels for the rows, lets
 * SelectedTitles fill m.SelectedKeys and walks those keys. The walk passes one title at a time
 * through m.CurrentMedium and m.CurrentID, from which the store functions are called. A title's
 * work is one step of a TitleBatch, so finish must follow the walk: without it nothing is
 * committed.
 */
#include "mainwin/TitleCommands.h"

#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/TitleBatch.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/OpenDatabase.h"
#include "store/TitleRecords.h"

#include <QApplication>
#include <QFileInfo>
#include <QTabWidget>
#include <map>

namespace sc {

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;

namespace {

constexpr const char* kFile = "form_Main";

const QString kNotEditable = QStringLiteral("This is one of our DVD Databases and may not be edited.");

// Compares with Yes, so any other answer counts as a refusal.
bool askYesNo(form_Main& f, const QString& text)
{
    return Dialogs::message(&f, text, Dialogs::Icon::Question, Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes;
}

// The focused list shows its current row again.
void showFocusedRow()
{
    // The cast gives nullptr when no widget has the focus or the focused one is not a ListView;
    // then nothing scrolls.
    if (auto* focused = qobject_cast<ListView*>(QApplication::focusWidget()))
        focused->ensureVisible(focused->currentRow());
}

// The next IDs of the three media of a collection, from its highest IDs.
std::map<QChar, long long> highestIds(dao::Recordset* tape, dao::Recordset* ld, dao::Recordset* dvd)
{
    // These are the highest IDs in use, not free ones: the caller passes a value through NextID
    // before storing under it. A table given as nullptr counts as 0. All three letters are entered
    // in any case, so a caller's count(letter) test turns away other letters only.
    return {{QLatin1Char('T'), tape ? HighestID(*tape) : 0},
            {QLatin1Char('L'), ld ? HighestID(*ld) : 0},
            {QLatin1Char('D'), dvd ? HighestID(*dvd) : 0}};
}

// Walks SelectedKeys as SelectedTitles left them (one element per row of
// the command's list when the walk began): fn(key) for each selected title,
// made current first; each(i) after every element.
template <typename Fn, typename Each = void (*)(qsizetype)>
void walkSelection(Module& m, Fn fn, Each each = [](qsizetype) {})
{
    // Element 0 is not part of the walk: with four elements n is 3 and i runs from 1 to 3. The
    // size is made signed before the subtraction, so an empty SelectedKeys gives -1 and the loop
    // does not run.
    const qsizetype n = qsizetype(m.SelectedKeys.size()) - 1;
    for (qsizetype i = 1; i <= n; ++i) {
        const QString key = m.SelectedKeys[size_t(i)];
        // An element that names no title skips fn, yet each(i) still runs for it, so a progress
        // bar sized by the number of rows reaches its end.
        if (MakeCurrent(m, key))
            fn(key);
        each(i);
    }
}

// "Heat (T12)" for each selected row, taken before rows come and go.
QHash<QString, QString> selectedLabels(const ListView* list)
{
    // Looked up later by the same key the walk hands out. The text comes from column 0, and a
    // deleted row could no longer supply it when a failure is reported.
    QHash<QString, QString> labels;
    for (qsizetype r : list->selectedRows())
        labels.insert(list->key(r), list->text(r, 0) + QStringLiteral(" (") + list->key(r) + QLatin1Char(')'));
    return labels;
}

} // namespace

ListView* CommandList(form_Main& f) { return f.pageList(f.currentPage()); }

bool MakeCurrent(Module& m, const QString& key)
{
    // SplitKey fills locals first, so a key it refuses leaves the current title as it was.
    QString medium;
    long long id = 0;
    if (!SplitKey(key, &medium, &id))
        return false;
    m.CurrentMedium = medium;
    m.CurrentID = id;
    return true;
}

void DeleteCommand(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "mnu_TitleDelete_Click", [&] {
        // Customers and rent-history rows are lending's Delete (LendingCommands).
        ListView* list = CommandList(f);
        if (!list || list->count() == 0)
            return;
        // Tested before the question, so the user is not asked about a deletion that will be
        // refused.
        if (IsReferenceCollection(m)) {
            Dialogs::message(&f, kNotEditable, Dialogs::Icon::Warning);
            return;
        }
        // The question comes also when no row is selected; then nothing is deleted.
        if (!askYesNo(f, QStringLiteral("Do you really want to Delete the selected Titles?")) ||
            list->selectedRows().isEmpty())
            return;

        BusyCursor busy;
        const QHash<QString, QString> labels = selectedLabels(list);
        // Must come before the progress bar and the walk, since both take their length from
        // m.SelectedKeys.
        SelectedTitles(m, f);
        const bool suspend = f.currentPage() <= form_Main::PageLD;
        {
            ProgressWalk progress(f, qsizetype(m.SelectedKeys.size()) - 1);
            if (suspend)
                list->setUpdatesEnabled(false);
            // The last argument is true because the batch changes the open collection, whose lists
            // must be filled again when something fails. Declared after progress, the batch is
            // destroyed first, so a rollback is over before the bar is hidden.
            TitleBatch batch(m, f, *m.CollectionDatabase, true);
            walkSelection(
                m,
                [&](const QString& key) {
                    // DeleteTitle works on the title MakeCurrent has just set, so the step has to
                    // run inside the walk. A key without a label is reported by the key itself.
                    batch.step(labels.value(key, key), [&] { return DeleteTitle(m, m.CurrentID, m.CurrentMedium); });
                },
                [&](qsizetype) { progress.step(); });
            // May fill the lists again after a failure, so painting is switched on only after it.
            batch.finish(QStringLiteral("These Titles could not be deleted:"));
            if (suspend)
                list->setUpdatesEnabled(true);
        }
        showFocusedRow();
    });
}

void ConvertCommand(Module& m, form_Main& f, const QString& word)
{
    ErrorTrap::run(kFile, "mnu_TitleConvert_Click", [&] {
        ListView* list = CommandList(f);
        // A word without a medium letter gives a null QChar, and the command ends before asking
        // anything.
        const QChar target = MediumLetterOf(word);
        if (!list || list->count() == 0 || target.isNull())
            return;
        const Dialogs::Answer a = Dialogs::message(
            &f,
            QStringLiteral("You are about to Convert one or more Titles to the ") + word +
                QStringLiteral(" Format.\n\nDo you want to keep a copy of all selected Titles in their original "
                               "Format?"),
            Dialogs::Icon::Question, Dialogs::Buttons::YesNoCancel);
        // The question has three outcomes: Yes converts and keeps the original, No converts
        // without keeping it, Cancel leaves all as it is. It is also asked when no row is
        // selected; then no answer changes anything.
        if (a == Dialogs::Answer::Cancel || list->selectedRows().isEmpty())
            return;
        const bool keep = a == Dialogs::Answer::Yes;
        BusyCursor busy;
        dao::Recordset* targetTable = OpenTitleTable(m, target);
        if (!targetTable)
            return;
        // One counter is enough here, because all converted titles go into the same target table
        // whatever medium they come from.
        long long next = HighestID(*targetTable);
        const QHash<QString, QString> labels = selectedLabels(list);
        SelectedTitles(m, f);
        TitleBatch batch(m, f, *m.CollectionDatabase, true);
        walkSelection(
            m,
            [&](const QString& key) {
                batch.step(labels.value(key, key), [&] {
                    // The counter moves before ConvertTitle runs and is not put back on failure.
                    // If one title gets 41 and fails, the next ID is NextID(41), so a number is
                    // not handed out twice within the batch. Being inside the step, it does not
                    // move once the batch has stopped.
                    const long long id = next = NextID(next);
                    return ConvertTitle(m, m.CurrentID, m.CurrentMedium, id, word, keep);
                });
            });
        batch.finish(QStringLiteral("These Titles could not be converted:"));
    });
}

void DuplicateCommand(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "mnu_TitleDuplicate_Click", [&] {
        ListView* list = CommandList(f);
        if (!list || list->selectedRows().isEmpty())
            return;
        BusyCursor busy;
        // A copy keeps its medium, so each letter has a counter of its own: with T at 40 and D at
        // 7, duplicating a tape moves T and leaves D at 7.
        auto next = highestIds(OpenTitleTable(m, QLatin1Char('T')), OpenTitleTable(m, QLatin1Char('L')),
                               OpenTitleTable(m, QLatin1Char('D')));
        const QHash<QString, QString> labels = selectedLabels(list);
        SelectedTitles(m, f);
        TitleBatch batch(m, f, *m.CollectionDatabase, true);
        walkSelection(
            m,
            [&](const QString& key) {
                const QChar letter = m.CurrentMedium.at(0);
                // Tested first, since next[letter] would quietly add an entry of 0 for an unknown
                // letter.
                if (!next.count(letter))
                    return;
                batch.step(labels.value(key, key), [&] {
                    const long long id = next[letter] = NextID(next[letter]);
                    return DuplicateTitle(m, m.CurrentID, m.CurrentMedium, id);
                });
            });
        batch.finish(QStringLiteral("These Titles could not be duplicated:"));
    });
}

void SendToCommand(Module& m, form_Main& f, int index)
{
    ErrorTrap::run(kFile, index == 0 ? "mnu_ListSendToHome_Click" : "mnu_ListSendTo_Click", [&] {
        ListView* list = CommandList(f);
        if (!list)
            return;
        // Index 0 takes the home path; other indexes are looked up in the Send-To list.
        const QString path = index == 0 ? m.SendTos.homePath() : m.SendTos.database(index);
        // isFile is false for an empty path and for a folder as well as for a missing file, so all
        // of these end with the warning.
        if (!QFileInfo(path).isFile()) {
            Dialogs::message(&f,
                             QStringLiteral("Database ") + path + QStringLiteral(" does not exist.\n\nPlease check "
                                                                                "your SendTo Settings."),
                             Dialogs::Icon::Warning);
            return;
        }
        // The open collection is no target of its own (its menu item is off).
        if (platform::samePath(path, m.CurrentDatabasePath) || list->selectedRows().isEmpty())
            return;
        BusyCursor busy;
        // Declared before the batch and therefore destroyed after it: the batch's transaction
        // works on target.db and must end while that database still exists.
        OtherCollection target;
        try {
            // A false result ends the command without a message from here, while a platform::Error
            // is shown with its own text. Either way nothing has been started yet.
            if (!OpenOtherCollection(m, path, false, target))
                return;
        } catch (const platform::Error& e) {
            Dialogs::message(&f, e.text(), Dialogs::Icon::Warning);
            return;
        }
        // Numbered from the target's own tables, because the copies are stored there and the IDs
        // of the open collection mean nothing in it.
        auto next = highestIds(target.tape.get(), target.ld.get(), target.dvd.get());
        const QHash<QString, QString> labels = selectedLabels(list);
        SelectedTitles(m, f);
        ProgressWalk progress(f, qsizetype(m.SelectedKeys.size()) - 1);
        // The last argument is false: the batch changes the other database, so a failure does not
        // call for filling the lists on screen again.
        TitleBatch batch(m, f, *target.db, false);
        walkSelection(
            m,
            [&](const QString& key) {
                const QChar letter = m.CurrentMedium.at(0);
                if (next.count(letter)) {
                    batch.step(labels.value(key, key), [&] {
                        const long long id = next[letter] = NextID(next[letter]);
                        return AddSendTo(m, m.CurrentMedium, m.CurrentID, id, target);
                    });
                }
                progress.step();
            });
        batch.finish(QStringLiteral("These Titles could not be sent to ") + path + QLatin1Char(':'));
    });
}

void InstallTitleCommands(Module& m, form_Main& f)
{
    // The commands hold m and f by reference, so both must outlive the last use of a command.
    f.setCommand(QStringLiteral("Delete"), [&m, &f] { DeleteCommand(m, f); });
    f.setCommand(QStringLiteral("ConvertTape"), [&m, &f] { ConvertCommand(m, f, QStringLiteral("Tape")); });
    f.setCommand(QStringLiteral("ConvertDVD"), [&m, &f] { ConvertCommand(m, f, QStringLiteral("DVD")); });
    f.setCommand(QStringLiteral("ConvertLD"), [&m, &f] { ConvertCommand(m, f, QStringLiteral("LaserDisc")); });
    f.setCommand(QStringLiteral("Duplicate"), [&m, &f] { DuplicateCommand(m, f); });
    f.setCommand(QStringLiteral("SendToHome"), [&m, &f] { SendToCommand(m, f, 0); });
    // i is captured by value; a reference would dangle once the loop has ended, and each command
    // has to keep its own index.
    for (int i = 1; i <= SendToList::Count; ++i)
        f.setCommand(QStringLiteral("SendTo%1").arg(i), [&m, &f, i] { SendToCommand(m, f, i); });
}

} // namespace sc
