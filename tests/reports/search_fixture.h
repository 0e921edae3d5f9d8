#pragma once
#include "../mainwin/mainwin_fixture.h"
#include "seed_titles.h"

#include "core/Dialogs.h"
#include "core/SettingsStore.h"

#include <QLabel>
#include <QPushButton>

// The main window fixture, with what the search and replace tests read back.
class SearchWindowTest : public MainWindowTest {
protected:
    // A field of a stored title, read through a cursor of its own.
    QString stored(char medium, qint64 id, const QString& field)
    {
        auto rs = db->openRecordset(seed::titleTable(medium));
        if (!rs->findKey(id))
            return "<missing>";
        return rs->isNull(field) ? QString("<null>") : rs->field(field);
    }

    static QStringList sortedKeys(const ListView* v)
    {
        QStringList k = keys(v);
        k.sort();
        return k;
    }
};
