#include "core/Dialogs.h"

#include <QColorDialog>
#include <QList>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QInputDialog>
#include <QMessageBox>
#include <variant>

namespace platform {
namespace {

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

QString filterText(const QStringList& pairs)
{
    QStringList parts;
    for (int i = 0; i + 1 < pairs.size(); i += 2) {
        QString pat = pairs[i + 1];
        pat.replace(';', ' ');
        parts << QStringLiteral("%1 (%2)").arg(pairs[i], pat);
    }
    return parts.join(QStringLiteral(";;"));
}

QMessageBox::StandardButtons toButtons(Dialogs::Buttons b)
{
    switch (b) {
    case Dialogs::Buttons::Ok: return QMessageBox::Ok;
    case Dialogs::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Dialogs::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Dialogs::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Dialogs::Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case Dialogs::Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

Dialogs::Answer fromButton(int b)
{
    switch (b) {
    case QMessageBox::Ok: return Dialogs::Answer::Ok;
    case QMessageBox::Yes: return Dialogs::Answer::Yes;
    case QMessageBox::No: return Dialogs::Answer::No;
    case QMessageBox::Retry: return Dialogs::Answer::Retry;
    case QMessageBox::Abort: return Dialogs::Answer::Abort;
    case QMessageBox::Ignore: return Dialogs::Answer::Ignore;
    default: return Dialogs::Answer::Cancel;
    }
}

// What an unscripted question gets in a test: the answer that changes nothing.
Dialogs::Answer safeAnswer(Dialogs::Buttons b)
{
    switch (b) {
    case Dialogs::Buttons::Ok: return Dialogs::Answer::Ok;
    case Dialogs::Buttons::YesNo: return Dialogs::Answer::No;
    case Dialogs::Buttons::AbortRetryIgnore: return Dialogs::Answer::Abort;
    default: return Dialogs::Answer::Cancel;
    }
}

} // namespace

Dialogs::Answer Dialogs::message(QWidget* owner, const QString& text, Icon icon, Buttons buttons,
                                 const QString& title)
{
    Script& s = script();
    if (s.active) {
        s.shown.push_back({QStringLiteral("message"), title, text, icon, buttons, {}, {}});
        if (!s.answers.isEmpty())
            return s.answers.takeFirst();
        return safeAnswer(buttons);
    }
    QMessageBox::Icon qi = QMessageBox::NoIcon;
    switch (icon) {
    case Icon::Information: qi = QMessageBox::Information; break;
    case Icon::Warning: qi = QMessageBox::Warning; break;
    case Icon::Critical: qi = QMessageBox::Critical; break;
    case Icon::Question: qi = QMessageBox::Question; break;
    case Icon::None: break;
    }
    QMessageBox box(qi, title, text, toButtons(buttons), owner);
    return fromButton(box.exec());
}

QStringList Dialogs::openFiles(QWidget* owner, const QStringList& filterPairs, const QString& title,
                               const QString& startFolder, bool multiSelect, const QString& proposed)
{
    Script& s = script();
    if (s.active) {
        s.shown.push_back(
            {QStringLiteral("open"), title, filterPairs.join('|'), Icon::None, Buttons::Ok, startFolder, proposed});
        return s.files.isEmpty() ? QStringList() : s.files.takeFirst();
    }
    QFileDialog dlg(owner, title, startFolder, filterText(filterPairs));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::ReadOnly, false);
    if (!proposed.isEmpty())
        dlg.selectFile(proposed);
    fitFileDialogColumns(dlg);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.selectedFiles();
}

QString Dialogs::saveFile(QWidget* owner, const QStringList& filterPairs, const QString& title,
                          const QString& startFolder)
{
    Script& s = script();
    if (s.active) {
        s.shown.push_back({QStringLiteral("save"), title, filterPairs.join('|'), Icon::None, Buttons::Ok, startFolder, {}});
        if (s.files.isEmpty())
            return {};
        const QStringList f = s.files.takeFirst();
        return f.isEmpty() ? QString() : f.first();
    }
    QFileDialog dlg(owner, title, startFolder, filterText(filterPairs));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The callers add the extension and check for an existing file.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    fitFileDialogColumns(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

QString Dialogs::folder(QWidget* owner, const QString& title)
{
    Script& s = script();
    if (s.active) {
        s.shown.push_back({QStringLiteral("folder"), title, {}, Icon::None, Buttons::Ok, {}, {}});
        return s.folders.isEmpty() ? QString() : s.folders.takeFirst();
    }
    return QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
}

std::optional<QColor> Dialogs::color(QWidget* owner, const QColor& initial, std::vector<QColor>* customColors)
{
    Script& s = script();
    if (s.active) {
        s.shown.push_back({QStringLiteral("color"), QString(), initial.name(), Icon::None, Buttons::Ok, {}, {}});
        return s.colors.isEmpty() ? std::nullopt : s.colors.takeFirst();
    }
    if (customColors)
        for (int i = 0; i < QColorDialog::customCount() && i < static_cast<int>(customColors->size()); ++i)
            QColorDialog::setCustomColor(i, (*customColors)[static_cast<size_t>(i)]);
    QColorDialog dlg(initial, owner);
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (customColors)
        for (int i = 0; i < QColorDialog::customCount() && i < static_cast<int>(customColors->size()); ++i)
            (*customColors)[static_cast<size_t>(i)] = QColorDialog::customColor(i);
    if (!ok)
        return std::nullopt;
    return dlg.selectedColor();
}

std::optional<QString> Dialogs::text(QWidget* owner, const QString& title, const QString& label, bool password,
                                     const QString& initial)
{
    Script& s = script();
    if (s.active) {
        s.shown.push_back({QStringLiteral("text"), title, label, Icon::None, Buttons::OkCancel, {}, {}});
        return s.texts.isEmpty() ? std::nullopt : s.texts.takeFirst();
    }
    bool ok = false;
    const QString t = QInputDialog::getText(owner, title, label, password ? QLineEdit::Password : QLineEdit::Normal,
                                            initial, &ok);
    if (!ok)
        return std::nullopt;
    return t;
}

void Dialogs::fitFileDialogColumns(QFileDialog& dialog)
{
    // The detail view's columns: name, size, type, date.
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        view->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        view->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    }
}

void Dialogs::beginScript()
{
    Script& s = script();
    s = Script();
    s.active = true;
}

void Dialogs::endScript() { script() = Script(); }
bool Dialogs::scripted() { return script().active; }
void Dialogs::setNextAnswer(Answer a) { script().answers.append(a); }
void Dialogs::setNextFileNames(const QStringList& paths) { script().files.append(paths); }
void Dialogs::setNextFolder(const QString& folder) { script().folders.append(folder); }
void Dialogs::setNextColor(std::optional<QColor> c) { script().colors.append(c); }
void Dialogs::setNextText(std::optional<QString> t) { script().texts.append(t); }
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
