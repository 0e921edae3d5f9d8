/*
 * Runs Qt's message box and its file, folder, colour and text dialogs for the program and turns
 * what the person did into plain return values. Each method builds its dialog, blocks until it
 * closes and reports a cancel in its return value: an empty string or list, or nullopt for a
 * colour or a text. The two file dialogs share the filter conversion and the column fitting.
 * installWidgetDialogs() has to run before Dialogs can reach any of this.
 */
#include "platform/WidgetDialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeView>

namespace platform {
namespace {

// The list alternates label and patterns, with semicolons between patterns: "Images",
// "*.png;*.jpg" becomes "Images (*.png *.jpg)", the form Qt parses. Further pairs follow after
// ";;". A last label without patterns is dropped by the i + 1 test.
QString filterText(const QStringList& pairs)
{
    QStringList parts;
    for (int i = 0; i + 1 < pairs.size(); i += 2) {
        QString pat = pairs[i + 1];
        pat.replace(';', ' ');
        // The two-argument arg() fills both places in one pass, so a "%2" inside a label is not
        // taken for a placeholder.
        parts << QStringLiteral("%1 (%2)").arg(pairs[i], pat);
    }
    return parts.join(QStringLiteral(";;"));
}

// The switch has no default, so a compiler can warn when a new button set is left out; the return
// after it covers a value outside the enum.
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

// Cancel and every code not listed end as Cancel, so an unexpected result is never taken for a
// yes.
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

// In its mode for several files Qt's dialog reads double quotes as the marks
// around each of several names ("a" "b"), so a typed name that holds quotes
// (a title file's may) was cut at them. A typed text that names an existing
// file as a whole is taken as that one file.
class OpenFilesDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // Once whole_ is set, selectedFiles() is not asked, because it would split the typed text at
    // its quotes again.
    QStringList chosen() const { return whole_.isEmpty() ? selectedFiles() : QStringList{whole_}; }

    void accept() override
    {
        // accept() can run more than once on one dialog, since the base class may keep it open; a
        // name from an earlier try must not survive.
        whole_.clear();
        // The name of the line edit inside Qt's own dialog. When no such child exists, as with a
        // native dialog, edit is null and the base class handles everything.
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (fileMode() == ExistingFiles && edit && edit->text().contains(QLatin1Char('"'))) {
            // A relative name is looked up in the folder the dialog shows now, not in the
            // program's working directory; an absolute one stands as typed.
            const QFileInfo typed(directory(), edit->text());
            if (typed.isFile()) {
                whole_ = typed.absoluteFilePath();
                // Goes past QFileDialog::accept(), which would parse the quotes. Its fileSelected
                // signals are therefore not sent, and the result is to be read through chosen().
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    QString whole_;
};

} // namespace

Dialogs::Answer WidgetDialogs::message(QWidget* owner, const QString& text, Dialogs::Icon icon,
                                       Dialogs::Buttons buttons, const QString& title)
{
    QMessageBox::Icon qi = QMessageBox::NoIcon;
    switch (icon) {
    case Dialogs::Icon::Information: qi = QMessageBox::Information; break;
    case Dialogs::Icon::Warning: qi = QMessageBox::Warning; break;
    case Dialogs::Icon::Critical: qi = QMessageBox::Critical; break;
    case Dialogs::Icon::Question: qi = QMessageBox::Question; break;
    case Dialogs::Icon::None: break;
    }
    QMessageBox box(qi, title, text, toButtons(buttons), owner);
    return fromButton(box.exec());
}

QStringList WidgetDialogs::openFiles(QWidget* owner, const QStringList& filterPairs, const QString& title,
                                     const QString& startFolder, bool multiSelect, const QString& proposed)
{
    OpenFilesDialog dlg(owner, title, startFolder, filterText(filterPairs));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // This mode also decides whether accept() gives quoted names their special treatment.
    dlg.setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::ReadOnly, false);
    if (!proposed.isEmpty())
        dlg.selectFile(proposed);
    Dialogs::fitFileDialogColumns(dlg);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.chosen();
}

QString WidgetDialogs::saveFile(QWidget* owner, const QStringList& filterPairs, const QString& title,
                                const QString& startFolder)
{
    QFileDialog dlg(owner, title, startFolder, filterText(filterPairs));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The callers add the extension and check for an existing file.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    Dialogs::fitFileDialogColumns(dlg);
    // The test for an empty list protects first(), which needs at least one element.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

QString WidgetDialogs::folder(QWidget* owner, const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(owner, title, startFolder, QFileDialog::ShowDirsOnly);
}

// Qt keeps the custom colours in slots shared by the whole process, so they are loaded before the
// dialog is built and read back after it closes. The vector keeps its size: with four entries only
// slots 0 to 3 are copied either way.
std::optional<QColor> WidgetDialogs::color(QWidget* owner, const QColor& initial, std::vector<QColor>* customColors)
{
    if (customColors)
        for (int i = 0; i < QColorDialog::customCount() && i < static_cast<int>(customColors->size()); ++i)
            QColorDialog::setCustomColor(i, (*customColors)[static_cast<size_t>(i)]);
    QColorDialog dlg(initial, owner);
    const bool ok = dlg.exec() == QDialog::Accepted;
    // Done before the result is looked at, so the slots are copied back after a cancel too.
    if (customColors)
        for (int i = 0; i < QColorDialog::customCount() && i < static_cast<int>(customColors->size()); ++i)
            (*customColors)[static_cast<size_t>(i)] = QColorDialog::customColor(i);
    if (!ok)
        return std::nullopt;
    return dlg.selectedColor();
}

std::optional<QString> WidgetDialogs::text(QWidget* owner, const QString& title, const QString& label,
                                           bool password, const QString& initial)
{
    // Tells a cancel from an empty text that was confirmed: the first gives nullopt, the second an
    // empty string.
    bool ok = false;
    const QString t = QInputDialog::getText(owner, title, label, password ? QLineEdit::Password : QLineEdit::Normal,
                                            initial, &ok);
    if (!ok)
        return std::nullopt;
    return t;
}

// Lets the size and date columns grow to their contents. It finds the tree by its object name
// inside Qt's dialog and does nothing when there is none.
void Dialogs::fitFileDialogColumns(QFileDialog& dialog)
{
    // The detail view's columns: name, size, type, date.
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        view->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        view->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    }
}

void installWidgetDialogs()
{
    // Static because Dialogs is given only its address; the object must outlive this call. A
    // second call passes the same one again.
    static WidgetDialogs dialogs;
    Dialogs::setPresenter(&dialogs);
}

} // namespace platform
