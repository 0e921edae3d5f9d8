/*
 * Puts values picked from menus into the fields of the open title editor, takes them out again,
 * and finds free title numbers. A click reaches pickValue, which gets the editor from
 * PickListTarget, the value from Module::Values and the separator keys from PickSettingsOf.
 * PickIntoLine then works out the new text, with CutPickValue for a ticked item, and hands it to
 * the caller's setText. Extras go through PickIntoMemo instead, which edits the memo at its
 * cursor.
 */
#include "editors/Insertions.h"

#include "editors/TitleEditor.h"
#include "mainwin/form_Main.h"
#include "core/ErrorTrap.h"
#include "core/SettingsStore.h"
#include "store/Module.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextCursor>

using platform::ErrorTrap;

namespace sc {

namespace {

constexpr int kLastNumber = 100000;

// A separator switch is on when its value, read as a number, is 1.
bool switchOn(const platform::SettingsStore& s, const QString& key)
{
    // Text that does not parse as a number counts as off, as does any number other than 1.
    bool ok = false;
    const double v = platform::SettingsStore::parseNumber(s.get(key), &ok);
    return ok && v == 1.0;
}

TitleEditor* targetEditor(const Module& m)
{
    // The result is also null when the number is valid but no loaded, visible editor of that
    // medium exists.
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

QAction* menuItem(const std::vector<QAction*>& items, int index)
{
    // Slot 0 is never handed out: with 31 entries the valid indexes are 1 to 30.
    return index >= 1 && index < int(items.size()) ? items[size_t(index)] : nullptr;
}

// Genre, country and languages: a ticked item takes its value out of the
// field, any other puts it in.
void pickValue(Module& m, const std::vector<QAction*>& items, const QString& field, int index,
               const QString& controlName)
{
    QAction* item = menuItem(items, index);
    TitleEditor* editor = targetEditor(m);
    // The list name can differ from the field name, so the value is looked up by pick.list:
    // Subtitles draws on the Language list.
    const PickSettings pick = PickSettingsOf(field);
    const QString v = m.Values.value(pick.list, index);
    if (!item || !editor || v.isEmpty())
        return;
    QWidget* target = editor->control(controlName);
    QLineEdit* line = nullptr;
    // A combo box is edited through its inner line edit; one that is not editable has none, and
    // the click then does nothing.
    if (auto* combo = qobject_cast<QComboBox*>(target))
        line = combo->lineEdit();
    else
        line = qobject_cast<QLineEdit*>(target);
    if (!line)
        return;
    target->setFocus(Qt::OtherFocusReason);
    // Read once, so that cutting the value and clearing the tick go by the same state.
    const bool ticked = item->isChecked();
    PickIntoLine(m.Settings, pick, line, v, ticked,
                 [&](const QString& text) { editor->setControlText(controlName, text); });
    if (ticked)
        item->setChecked(false);
}

} // namespace

PickSettings PickSettingsOf(const QString& field)
{
    if (field == QLatin1String("Genre"))
        return {field, QStringLiteral("SepChkGenre"), QStringLiteral("SepTxtGenre")};
    if (field == QLatin1String("Country"))
        return {field, QStringLiteral("SepChkCountry"), QStringLiteral("SepTxtCountry")};
    if (field == QLatin1String("Language"))
        return {field, QStringLiteral("SepChkLanguages"), QStringLiteral("SepTxtLanguages")};
    // Subtitles shares the values of Language but has its own separator switch and text.
    if (field == QLatin1String("Subtitles"))
        return {QStringLiteral("Language"), QStringLiteral("SepChkSubtitles"), QStringLiteral("SepTxtSubtitles")};
    return {field, QString(), QString()};
}

void PickIntoLine(const platform::SettingsStore& settings, const PickSettings& pick, QLineEdit* line,
                  const QString& value, bool ticked, const std::function<void(const QString&)>& setText)
{
    if (!line || value.isEmpty())
        return;
    const QString sep = settings.get(pick.separatorKey);
    const bool join = switchOn(settings, pick.switchKey);
    const QString text = line->text();
    if (ticked) {
        setText(CutPickValue(text, value, sep, join));
    } else if (join) {
        // Joined values go to the end wherever the cursor is: "Drama" with separator ", " and
        // value "Crime" becomes "Drama, Crime".
        setText(text.isEmpty() ? value : text + sep + value);
    } else {
        // The value takes the place of the selection, or goes in at the cursor.
        const qsizetype start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        const qsizetype length = line->hasSelectedText() ? line->selectedText().size() : 0;
        // With "abcdef", "cd" selected and value "X", start is 2 and length 2, which gives "abXef"
        // and puts the cursor at 3.
        setText(text.left(start) + value + text.mid(start + length));
        // Comes after setText, since replacing a line edit's whole text moves its cursor.
        line->setCursorPosition(int(start + value.size()));
    }
}

void PickIntoMemo(const platform::SettingsStore& settings, QPlainTextEdit* memo, const QString& value)
{
    if (!memo || value.isEmpty())
        return;
    memo->setFocus(Qt::OtherFocusReason);
    const QString sep = settings.get(QStringLiteral("SepTxtExtras"));
    const QString text = memo->toPlainText();
    QTextCursor cursor = memo->textCursor();
    // Without a selection start and end are equal. A block break is one character in the plain
    // text too, so cursor positions can index it directly.
    const qsizetype start = cursor.selectionStart();
    const qsizetype end = cursor.selectionEnd();
    QString insert;
    if (!switchOn(settings, QStringLiteral("SepChkExtras"))) {
        insert = value;
    } else if (start == 0) {
        // At the very start no separator goes in front, and one follows only if the memo has text.
        insert = text.isEmpty() ? value : value + sep;
    } else {
        const qsizetype s = sep.size();
        // Separators already next to the gap are not doubled. In "A, B" with separator ", " and
        // the cursor at 3, one stands before but none after, so "X, " goes in and gives "A, X, B".
        const bool sepBefore = start >= s && text.mid(start - s, s) == sep;
        const bool sepAfter = end >= text.size() || text.mid(end, s) == sep;
        insert = (sepBefore ? QString() : sep) + value + (sepAfter ? QString() : sep);
    }
    // insertText replaces the selected text, if there is any.
    cursor.insertText(insert);
    memo->setTextCursor(cursor);
}

QString NextFreeNumber(const QStringList& used, int digits)
{
    const QSet<QString> taken(used.cbegin(), used.cend());
    for (int n = 1; n <= kLastNumber; ++n) {
        QString t = QString::number(n);
        // With digits 3, 7 becomes "007" while 1234 stays "1234". The comparison is on text, so a
        // used "7" does not block "007".
        if (digits > 0 && t.size() < digits)
            t.prepend(QString(digits - t.size(), QLatin1Char('0')));
        if (!taken.contains(t))
            return t;
    }
    return QString();
}

QString CutPickValue(const QString& text, const QString& value, const QString& separator, bool join)
{
    // indexOf finds an empty string at 0, so an empty value is ruled out first.
    const qsizetype p = value.isEmpty() ? -1 : text.indexOf(value);
    if (p < 0)
        return text;
    QString out = text.left(p) + text.mid(p + value.size());
    if (join && !separator.isEmpty()) {
        const qsizetype s = separator.size();
        // Cutting "Crime" from "Drama, Crime, War" finds p = 7 and leaves "Drama, , War"; the
        // separator at 5 is removed, giving "Drama, War".
        if (p > 0) {
            if (p >= s && out.mid(p - s, s) == separator)
                out.remove(p - s, s);
        } else if (out.startsWith(separator)) {
            // Cutting "Drama" from "Drama, War" leaves ", War", and this drops the leading
            // separator.
            out.remove(0, s);
        }
    }
    return out;
}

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
        // One menu serves two fields; languageField tells which of them it was opened for.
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
        PickIntoMemo(m.Settings, qobject_cast<QPlainTextEdit*>(editor->control(QStringLiteral("txt_Extras"))), v);
    });
}

} // namespace sc
