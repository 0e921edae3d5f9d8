/*
 * Works out how a picked value changes a field's text and finds the next unused number.
 * PickSettingsOf names the list and the setting keys of a field, and PickIntoLine reads those
 * settings, builds the new text, with CutPickValue for a removal, and hands it to the caller's
 * setText. PickIntoMemo has fixed keys and edits the memo through its cursor.
 */
#include "editorparts/Insertions.h"

#include "core/SettingsStore.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextCursor>

namespace sc {

namespace {

constexpr int kLastNumber = 100000;

// A separator switch is on when its value, read as a number, is 1.
bool switchOn(const platform::SettingsStore& s, const QString& key)
{
    bool ok = false;
    const double v = platform::SettingsStore::parseNumber(s.get(key), &ok);
    return ok && v == 1.0;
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
    // Subtitles picks from the Language list but has separator settings of its own.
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
        setText(text.isEmpty() ? value : text + sep + value);
    } else {
        // The value takes the place of the selection, or goes in at the cursor.
        const qsizetype start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        const qsizetype length = line->hasSelectedText() ? line->selectedText().size() : 0;
        setText(text.left(start) + value + text.mid(start + length));
        // A new text can move the cursor, so it is put behind the inserted value afterwards.
        line->setCursorPosition(int(start + value.size()));
    }
}

void PickIntoMemo(const platform::SettingsStore& settings, QPlainTextEdit* memo, const QString& value)
{
    if (!memo || value.isEmpty())
        return;
    memo->setFocus(Qt::OtherFocusReason);
    const QString sep = settings.get(QStringLiteral("SepTxtExtras"));
    // A line break counts as one character here and in the document, so cursor positions can index
    // this text.
    const QString text = memo->toPlainText();
    QTextCursor cursor = memo->textCursor();
    const qsizetype start = cursor.selectionStart();
    const qsizetype end = cursor.selectionEnd();
    QString insert;
    if (!switchOn(settings, QStringLiteral("SepChkExtras"))) {
        insert = value;
    } else if (start == 0) {
        insert = text.isEmpty() ? value : value + sep;
    } else {
        const qsizetype s = sep.size();
        // Separators already beside the spot are not doubled, and the end of the text needs none.
        // With ", " and the cursor before the b of "a, b", the value "X" goes in as "X, " and
        // gives "a, X, b".
        const bool sepBefore = start >= s && text.mid(start - s, s) == sep;
        const bool sepAfter = end >= text.size() || text.mid(end, s) == sep;
        insert = (sepBefore ? QString() : sep) + value + (sepAfter ? QString() : sep);
    }
    // Inserting through the cursor keeps the undo history, which setPlainText would clear.
    cursor.insertText(insert);
    memo->setTextCursor(cursor);
}

QString NextFreeNumber(const QStringList& used, int digits)
{
    const QSet<QString> taken(used.cbegin(), used.cend());
    for (int n = 1; n <= kLastNumber; ++n) {
        QString t = QString::number(n);
        // Padding never shortens: with 3 digits, 7 becomes "007" and 1000 stays "1000". The padded
        // text is what is compared, so a used "7" does not block "007".
        if (digits > 0 && t.size() < digits)
            t.prepend(QString(digits - t.size(), QLatin1Char('0')));
        if (!taken.contains(t))
            return t;
    }
    return QString();
}

QString CutPickValue(const QString& text, const QString& value, const QString& separator, bool join)
{
    const qsizetype p = value.isEmpty() ? -1 : text.indexOf(value);
    if (p < 0)
        return text;
    QString out = text.left(p) + text.mid(p + value.size());
    if (join && !separator.isEmpty()) {
        const qsizetype s = separator.size();
        // Cutting "B" from "A, B, C" leaves "A, , C" with p at 3; the separator before p goes,
        // giving "A, C". Cutting "A" from "A, B" leaves ", B", so there the leading one goes.
        if (p > 0) {
            if (p >= s && out.mid(p - s, s) == separator)
                out.remove(p - s, s);
        } else if (out.startsWith(separator)) {
            out.remove(0, s);
        }
    }
    return out;
}

} // namespace sc
