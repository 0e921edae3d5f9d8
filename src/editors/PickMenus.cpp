/*
 * Answers clicks on the main window's genre, country, language and extras menus by changing fields
 * of the open title editor. Each handler runs inside ErrorTrap and names its menu, value list and
 * control. The single-line fields share pickValue, while extras go straight to PickIntoMemo.
 * PickListTarget in the Module says which editor is meant, so it must be set before a handler
 * runs.
 */
#include "editors/PickMenus.h"

#include "editorparts/Insertions.h"
#include "editors/TitleEditor.h"
#include "mainwin/form_Main.h"
#include "core/ErrorTrap.h"
#include "store/Module.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using platform::ErrorTrap;

namespace sc {

namespace {

TitleEditor* targetEditor(const Module& m)
{
    switch (m.PickListTarget.editor) {
    case 1:
        return TitleEditor::openEditor(QLatin1Char('T'));
    case 2:
        return TitleEditor::openEditor(QLatin1Char('L'));
    case 3:
        return TitleEditor::openEditor(QLatin1Char('D'));
    default:
        return nullptr;
    }
}

// Gives null for an index outside the menu, so callers can test one pointer instead of the range.
QAction* menuItem(const std::vector<QAction*>& items, int index)
{
    return index >= 1 && index < int(items.size()) ? items[size_t(index)] : nullptr;
}

// Genre, country and languages: a ticked item takes its value out of the
// field, any other puts it in.
void pickValue(Module& m, const std::vector<QAction*>& items, const QString& field, int index,
               const QString& controlName)
{
    QAction* item = menuItem(items, index);
    TitleEditor* editor = targetEditor(m);
    const PickSettings pick = PickSettingsOf(field);
    const QString v = m.Values.value(pick.list, index);
    // Everything is looked up before the focus moves, so a click that cannot be served leaves the
    // editor alone.
    if (!item || !editor || v.isEmpty())
        return;
    QWidget* target = editor->control(controlName);
    QLineEdit* line = nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(target))
        line = combo->lineEdit();
    else
        line = qobject_cast<QLineEdit*>(target);
    if (!line)
        return;
    target->setFocus(Qt::OtherFocusReason);
    const bool ticked = item->isChecked();
    // The text goes through setControlText of the editor and not straight into the line, so the
    // editor's own way of setting a control is kept.
    PickIntoLine(m.Settings, pick, line, v, ticked,
                 [&](const QString& text) { editor->setControlText(controlName, text); });
    // Only clearing happens here; putting a value in does not tick the item.
    if (ticked)
        item->setChecked(false);
}

} // namespace

void mnu_Genre_Click(Module& m, form_Main& f, int index)
{
    ErrorTrap::run("form_Main", "mnu_Genre_Click", [&] {
        pickValue(m, f.mnu_Genre, QStringLiteral("Genre"), index, QStringLiteral("cmb_Genre"));
    });
}

void mnu_Country_Click(Module& m, form_Main& f, int index)
{
    ErrorTrap::run("form_Main", "mnu_Country_Click", [&] {
        pickValue(m, f.mnu_Country, QStringLiteral("Country"), index, QStringLiteral("cmb_Country"));
    });
}

void mnu_Language_Click(Module& m, form_Main& f, int index)
{
    ErrorTrap::run("form_Main", "mnu_Language_Click", [&] {
        const bool language = m.PickListTarget.languageField != 0;
        pickValue(m, f.mnu_Language, language ? QStringLiteral("Language") : QStringLiteral("Subtitles"), index,
                  language ? QStringLiteral("txt_Language") : QStringLiteral("txt_Subtitles"));
    });
}

void mnu_Extra_Click(Module& m, form_Main& f, int index)
{
    ErrorTrap::run("form_Main", "mnu_Extra_Click", [&] {
        TitleEditor* editor = targetEditor(m);
        const QString v = m.Values.value(QStringLiteral("Extras"), index);
        if (!menuItem(f.mnu_Extra, index) || !editor || v.isEmpty())
            return;
        // If the control is missing or is no memo, the cast gives null and PickIntoMemo returns at
        // once.
        PickIntoMemo(m.Settings, qobject_cast<QPlainTextEdit*>(editor->control(QStringLiteral("txt_Extras"))), v);
    });
}

} // namespace sc
