/*
 * Sends a request for a message box or common dialog to one of three ends: a scripted answer, the
 * installed presenter, or the answer that stands for cancelling when there is neither. While a
 * script is active, a call first records what would have been shown, then takes the oldest answer
 * queued for its kind, and the presenter is left out. Script and presenter are process-wide state
 * without locking, so the calls belong on one thread. Answers have to be queued after
 * beginScript(), which starts from an empty script.
 */
#include "core/Dialogs.h"

#include <QList>

namespace platform {
namespace {

// Answers wait in one queue per result type, so order matters within a queue but not between them.
// Open and save dialogs share `files`.
struct Script {
    bool active = false;
    QList<Dialogs::Answer> answers;
    QList<QStringList> files;
    QList<QString> folders;
    QList<std::optional<QColor>> colors;
    QList<std::optional<QString>> texts;
    std::vector<Dialogs::Shown> shown;
};

Script& script()
{
    static Script s;
    return s;
}

// Not owned: whoever installs a presenter must set nullptr before destroying it.
Dialogs::Presenter* g_presenter = nullptr;

// What an unscripted question gets in a test: the answer that changes nothing.
Dialogs::Answer safeAnswer(Dialogs::Buttons b)
{
    // AbortRetryIgnore has neither Cancel nor No, so it gets Abort; the default covers OkCancel,
    // YesNoCancel and RetryCancel. None of these is Retry, so ErrorTrap::run() cannot loop on an
    // unscripted question.
    switch (b) {
    case Dialogs::Buttons::Ok: return Dialogs::Answer::Ok;
    case Dialogs::Buttons::YesNo: return Dialogs::Answer::No;
    case Dialogs::Buttons::AbortRetryIgnore: return Dialogs::Answer::Abort;
    default: return Dialogs::Answer::Cancel;
    }
}

} // namespace

void Dialogs::setPresenter(Presenter* presenter) { g_presenter = presenter; }
Dialogs::Presenter* Dialogs::presenter() { return g_presenter; }

Dialogs::Answer Dialogs::message(QWidget* owner, const QString& text, Icon icon, Buttons buttons,
                                 const QString& title)
{
    Script& s = script();
    if (s.active) {
        // Recorded before the answer is looked up, so a question nobody scripted shows up too. The
        // fields follow Shown's order, title before text, not the parameter order.
        s.shown.push_back({QStringLiteral("message"), title, text, icon, buttons, {}, {}});
        if (!s.answers.isEmpty())
            return s.answers.takeFirst();
        return safeAnswer(buttons);
    }
    if (!g_presenter)
        return safeAnswer(buttons);
    return g_presenter->message(owner, text, icon, buttons, title);
}

QStringList Dialogs::openFiles(QWidget* owner, const QStringList& filterPairs, const QString& title,
                               const QString& startFolder, bool multiSelect, const QString& proposed)
{
    Script& s = script();
    if (s.active) {
        s.shown.push_back(
            {QStringLiteral("open"), title, filterPairs.join('|'), Icon::None, Buttons::Ok, startFolder, proposed});
        // An empty queue and a queued empty list both mean cancel, but the queued one is used up.
        return s.files.isEmpty() ? QStringList() : s.files.takeFirst();
    }
    if (!g_presenter)
        return {};
    return g_presenter->openFiles(owner, filterPairs, title, startFolder, multiSelect, proposed);
}

QString Dialogs::saveFile(QWidget* owner, const QStringList& filterPairs, const QString& title,
                          const QString& startFolder)
{
    Script& s = script();
    if (s.active) {
        s.shown.push_back({QStringLiteral("save"), title, filterPairs.join('|'), Icon::None, Buttons::Ok, startFolder, {}});
        if (s.files.isEmpty())
            return {};
        // A save takes one whole list from the queue and uses its first path: a queued {"a", "b"}
        // gives "a", and "b" is dropped.
        const QStringList f = s.files.takeFirst();
        return f.isEmpty() ? QString() : f.first();
    }
    if (!g_presenter)
        return {};
    return g_presenter->saveFile(owner, filterPairs, title, startFolder);
}

QString Dialogs::folder(QWidget* owner, const QString& title, const QString& startFolder)
{
    Script& s = script();
    if (s.active) {
        s.shown.push_back({QStringLiteral("folder"), title, {}, Icon::None, Buttons::Ok, startFolder, {}});
        return s.folders.isEmpty() ? QString() : s.folders.takeFirst();
    }
    if (!g_presenter)
        return {};
    return g_presenter->folder(owner, title, startFolder);
}

std::optional<QColor> Dialogs::color(QWidget* owner, const QColor& initial, std::vector<QColor>* customColors)
{
    Script& s = script();
    if (s.active) {
        // The initial colour is kept as its "#rrggbb" name in the text field; customColors stays
        // untouched in a script.
        s.shown.push_back({QStringLiteral("color"), QString(), initial.name(), Icon::None, Buttons::Ok, {}, {}});
        return s.colors.isEmpty() ? std::nullopt : s.colors.takeFirst();
    }
    if (!g_presenter)
        return std::nullopt;
    return g_presenter->color(owner, initial, customColors);
}

std::optional<QString> Dialogs::text(QWidget* owner, const QString& title, const QString& label, bool password,
                                     const QString& initial)
{
    Script& s = script();
    if (s.active) {
        s.shown.push_back({QStringLiteral("text"), title, label, Icon::None, Buttons::OkCancel, {}, {}});
        return s.texts.isEmpty() ? std::nullopt : s.texts.takeFirst();
    }
    if (!g_presenter)
        return std::nullopt;
    return g_presenter->text(owner, title, label, password, initial);
}

void Dialogs::beginScript()
{
    Script& s = script();
    // Replacing the whole struct also drops answers queued earlier and the old record.
    s = Script();
    s.active = true;
}

// Unused answers and the record go too, so read shown() before ending the script.
void Dialogs::endScript() { script() = Script(); }
bool Dialogs::scripted() { return script().active; }
void Dialogs::setNextAnswer(Answer a) { script().answers.append(a); }
void Dialogs::setNextFileNames(const QStringList& paths) { script().files.append(paths); }
void Dialogs::setNextFolder(const QString& folder) { script().folders.append(folder); }
void Dialogs::setNextColor(std::optional<QColor> c) { script().colors.append(c); }
void Dialogs::setNextText(std::optional<QString> t) { script().texts.append(t); }
// Refers to the live record: the next scripted dialog can move its elements, so copy what must
// last.
const std::vector<Dialogs::Shown>& Dialogs::shown() { return script().shown; }
void Dialogs::clearShown() { script().shown.clear(); }

QStringList Dialogs::shownTexts()
{
    QStringList out;
    for (const Shown& s : script().shown)
        if (s.kind == QLatin1String("message"))
            out << s.text;
    return out;
}

} // namespace platform
