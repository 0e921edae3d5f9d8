#pragma once
// The controls of the title editors and the title fields they hold, and
// what sets the three media apart.

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

namespace sc {

enum class ControlKind {
    Text,          // single line
    Memo,          // several lines, vertical scroll bar
    Combo,         // editable, entries in pick-list order
    SortedCombo,   // editable, entries sorted
    Check          // yes/no box: "Yes" ticks it
};

struct EditorControl {
    QString field;      // title field
    QString control;    // object name: "txt_Title", "cmb_Genre", "chk_BoxSet"
    ControlKind kind;
    int page;           // page of tab_Main
    int maxLength;      // characters a person may type; 0 = no limit
    QString media;      // the medium letters that have it ("TLD")
    QString pickList;   // the Values list of a combo

    bool hasMedium(QChar letter) const { return media.contains(letter); }
    // The name without its prefix, under which look-ups hand values over.
    QString propertyKey() const { return control.mid(4); }
};

// Every editor control, in the order of the control table.
const std::vector<EditorControl>& editorControls();
// The controls of one medium, table order.
std::vector<EditorControl> editorControls(QChar letter);
// The control of a property key ("Title", "169Enhanced"); nullptr when none.
const EditorControl* controlByKey(const QString& key);

struct EditorMedium {
    QChar letter;             // 'T', 'L', 'D'
    QString word;             // "Tape", "LD", "DVD": step kind and picture context
    QString formName;         // "form_FormatTape"
    QString caption;          // "Tape Properties"
    QString table;            // "Tape"
    QString newToolTip;       // "New Tape"
    int mainPage;             // page of form_Main that shows the medium's own list
    QStringList pickOrder;    // pick lists filled at load, in this order
    QStringList ownControls;  // page 1 controls of the medium, shown first
    QStringList checkOrder;   // yes/no boxes in loading order
    QStringList sources;      // look-up sources of the Download menu
    bool captionAlways;       // the loader sets the caption also for an empty title
    bool titleAcceptsDrops;   // text may be dropped on the title box
    bool refreshEnablesRemove;   // a missing picture after a step enables Remove
    bool hasUpcSearch;
};

const EditorMedium& tapeMedium();
const EditorMedium& ldMedium();
const EditorMedium& dvdMedium();
const EditorMedium* editorMedium(QChar letter);

} // namespace sc
