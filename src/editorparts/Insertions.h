#pragma once
// What the editors' captions put into their fields: values of the pick
// menus, the next free title number and today's date.

#include <QString>
#include <QStringList>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace platform {
class SettingsStore;
}

namespace sc {

// The first of 1..100000, written with at least `digits` digits (leading
// zeros; 0 = none), that no entry of `used` equals exactly; "" when all are taken.
QString NextFreeNumber(const QStringList& used, int digits);

// A value cut out of a field: its first occurrence (case counts) and, when
// values are joined with `separator`, the separator just before it, or the
// one it leaves at the start. A text without the value stays as it is.
QString CutPickValue(const QString& text, const QString& value, const QString& separator, bool join);

// The Values list and the separator settings of a pick field ("Genre",
// "Country", "Language", "Subtitles").
struct PickSettings {
    QString list, switchKey, separatorKey;
};
PickSettings PickSettingsOf(const QString& field);

// A pick value chosen for a one-line field: a ticked item takes it out of
// the text, any other puts it in, after a separator when the field's
// switch is on, else at the cursor or over the selection. setText puts the
// new text in.
void PickIntoLine(const platform::SettingsStore& settings, const PickSettings& pick, QLineEdit* line,
                  const QString& value, bool ticked, const std::function<void(const QString&)>& setText);
// An Extras value goes in at the cursor (over the selection), with
// separators around it as the Extras switch says; never taken out.
void PickIntoMemo(const platform::SettingsStore& settings, QPlainTextEdit* memo, const QString& value);

} // namespace sc
