#pragma once
// The two procedures between the settings dialog's lists and the in-memory
// pick lists and standards. They work on a small row model, so the dialog
// copies its list rows in and out and the procedures need no window.

#include <QString>
#include <QStringList>
#include <vector>

namespace sc {

struct StandardsRecord;
struct ValuesRecord;

// One row of the standards list (text = property name, value = its
// standard) or of the value list (text = the value; Status values also carry
// their colour, red in the low byte, and weight).
struct EditRow {
    QString text;
    QString value;
    qint64 color = 0;
    bool bold = false;
};

// The rows of one list and the selected row (-1 = none).
struct EditRows {
    std::vector<EditRow> rows;
    int selected = -1;
};

// The properties the standards list shows for "Tape", "DVD" or "LD", in the
// list's order (which is not the stored order); empty for another word.
QStringList StandardsRowOrder(const QString& medium);

// Replaces the rows by one per property of that medium, each with its
// standard trimmed of blanks (empty when it has none), and selects row 1.
// Another medium word leaves the list empty.
void AddStandards(const StandardsRecord& standards, const QString& medium, EditRows& list);

// Writes the rows into slots 1..30 of the pick list named `list` (exact
// name), row k into slot k, each text cut to the slot's width; the slots
// after the last row are emptied. Rows beyond the 30th have no slot and are
// left out. For "Status" the rows' colours and weights are written too and
// listsNeedRefresh is raised. Another name changes nothing (false).
bool UpdateValues(ValuesRecord& values, const QString& list, const EditRows& rows, bool& listsNeedRefresh);

} // namespace sc
