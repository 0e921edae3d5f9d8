/*
 * Moves a list's current row to the nearest row of one medium in the wanted direction and records
 * that title in the Module.
 */
#include "editors/Stepping.h"

#include "mainwin/ListView.h"
#include "store/Module.h"

namespace sc {

bool StepTitle(Module& m, const QString& direction, QChar letter, ListView* list)
{
    if (!list || list->count() == 0)
        return false;
    const qsizetype count = list->count();
    auto ofMedium = [&](qsizetype row) { return list->key(row).startsWith(letter); };

    // Without a row of the medium the walk would turn for ever.
    bool any = false;
    for (qsizetype r = 0; r < count && !any; ++r)
        any = ofMedium(r);
    if (!any)
        return false;

    const bool back = direction == QLatin1String("Minus");
    if (!back && direction != QLatin1String("Plus"))
        return false;
    const qsizetype current = list->currentRow();
    // Leaves before anything is written, so the Module and the selection stay as they were.
    if (back ? current <= 0 : current >= count - 1)
        return false;

    m.DialogMode = QStringLiteral("Edit");
    // Every row walked over becomes the current row in turn.
    auto walk = [&](qsizetype from, qsizetype step) -> qsizetype {
        for (qsizetype r = from + step; r >= 0 && r < count; r += step) {
            list->setCurrentRow(r);
            if (ofMedium(r))
                return r;
        }
        return -1;
    };
    qsizetype found = back ? walk(current, -1) : walk(current, +1);
    // Nothing lay ahead, so the search turns round at the end it reached. This can lead back to
    // the starting row: with keys D1, T2, T3, "Minus" for T from row 1 passes row 0 and finds row
    // 1 again.
    if (found < 0)
        found = back ? walk(0, +1) : walk(count - 1, -1);
    if (found < 0)
        return false;
    list->setCurrentRow(found);
    list->ensureVisible(found);
    // The key is the letter followed by the ID, so "T12" gives 12.
    m.CurrentID = list->key(found).mid(1).toLongLong();
    m.CurrentMedium = QString(letter);
    return true;
}

} // namespace sc
