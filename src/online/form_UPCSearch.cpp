/*
 * Looks up a title by its UPC and copies the answer's values into a title editor, with a cover
 * picture if wanted. The event filter passes keys to CollectReaderKey(), which gathers a scan
 * until Enter and puts the decoded code into the UPC box. cmd_Search_Click() fetches and parses
 * the answer page, then hands it to fillEditor() and, where asked, to downloadCovershot().
 * running_ and closePending_ tie a search to done(): a close during a search is only noted, and
 * the dialog closes once the search has unwound.
 */
#include "online/form_UPCSearch.h"

#include "editors/TitleEditor.h"
#include "online/Covershots.h"
#include "online/WebLinks.h"
#include "core/AtomicFile.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/SettingsStore.h"
#include "store/Common.h"
#include "store/Module.h"
#include "store/Picture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <optional>

using platform::Dialogs;

namespace {

const char* const kFile = "form_UPCSearch";

} // namespace

// Form_Load() comes last because it sets the check boxes built here. hosts_ is taken from the
// settings once, at this point.
form_UPCSearch::form_UPCSearch(sc::Module& m, sc::TitleEditor* editor, QWidget* parent)
    : QDialog(parent), m_(m), editor_(editor)
{
    setObjectName(QStringLiteral("form_UPCSearch"));
    setWindowTitle(QStringLiteral("UPC Search"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    hosts_ = online::OnlineHosts::fromSettings(m.Settings);
    Inet1.setTimeout(online::DownloadTimeoutMs(m.Settings));

    auto* v = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    img_Icon = new QLabel(this);
    img_Icon->setObjectName(QStringLiteral("img_Icon"));
    img_Icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    img_Icon->setCursor(Qt::PointingHandCursor);
    img_Icon->setToolTip(QStringLiteral("Get your FREE CueCat Reader!"));
    // A label has no clicked signal, so eventFilter() turns a left-button release on it into
    // img_Icon_Click().
    img_Icon->installEventFilter(this);
    head->addWidget(img_Icon, 0, Qt::AlignTop);
    lab_Explanation = new QLabel(
        QStringLiteral("Download Property Values from our Website by scanning a DVD's UPC with your CueCat Barcode "
                       "Reader (you may also enter the 12-digit UPC manually if you don't own a Reader)."),
        this);
    lab_Explanation->setObjectName(QStringLiteral("lab_Explanation"));
    lab_Explanation->setWordWrap(true);
    head->addWidget(lab_Explanation, 1);
    v->addLayout(head);

    v->addWidget(new QLabel(QStringLiteral("Your Title's UPC"), this));
    txt_UPC = new QLineEdit(this);
    txt_UPC->setObjectName(QStringLiteral("txt_UPC"));
    txt_UPC->installEventFilter(this);
    v->addWidget(txt_UPC);
    chk_OverwriteExisting = new QCheckBox(QStringLiteral("Overwrite existing Values"), this);
    chk_OverwriteExisting->setObjectName(QStringLiteral("chk_OverwriteExisting"));
    v->addWidget(chk_OverwriteExisting);
    chk_Covershot = new QCheckBox(QStringLiteral("Download Covershot (if available)"), this);
    chk_Covershot->setObjectName(QStringLiteral("chk_Covershot"));
    chk_Covershot->installEventFilter(this);
    v->addWidget(chk_Covershot);

    auto* bottom = new QHBoxLayout;
    lab_Status = new QLabel(this);
    lab_Status->setObjectName(QStringLiteral("lab_Status"));
    bottom->addWidget(lab_Status, 1);
    cmd_Search = new QPushButton(QStringLiteral("Search"), this);
    cmd_Search->setObjectName(QStringLiteral("cmd_Search"));
    cmd_Cancel = new QPushButton(QStringLiteral("Close"), this);
    cmd_Cancel->setObjectName(QStringLiteral("cmd_Cancel"));
    // Enter belongs to the reader: it ends a scanned code.
    for (QPushButton* b : {cmd_Search, cmd_Cancel})
        b->setAutoDefault(false);
    bottom->addWidget(cmd_Search);
    bottom->addWidget(cmd_Cancel);
    v->addLayout(bottom);
    connect(cmd_Search, &QPushButton::clicked, this, [this] { cmd_Search_Click(); });
    connect(cmd_Cancel, &QPushButton::clicked, this, [this] { cmd_Cancel_Click(); });
    // A fixed window, wide enough for the explanation to read in a few lines.
    lab_Explanation->setMinimumWidth(380);
    // SetFixedSize ties the window to the layout's size hint, which is why the minimum width above
    // decides how wide the dialog gets.
    v->setSizeConstraint(QLayout::SetFixedSize);

    Form_Load();
}

// The check boxes can still be read here, since Qt deletes child widgets later, in the base class
// destructor. After a normal close done() has already run Form_Unload(), and this call returns at
// once.
form_UPCSearch::~form_UPCSearch() { Form_Unload(); }

void form_UPCSearch::Form_Load()
{
    platform::ErrorTrap::Scope trace(kFile, "Form_Load");
    auto& s = m_.Settings;
    // A setting without a value is stored as "1" before it is read, so both boxes start ticked on
    // first use.
    for (const char* key : {"UPCScanDownloadCovershot", "UPCScanOverwrite"})
        if (s.get(QLatin1String(key)).isEmpty())
            s.save(QLatin1String(key), QStringLiteral("1"));
    chk_Covershot->setChecked(s.getBool(QStringLiteral("UPCScanDownloadCovershot"), true));
    chk_OverwriteExisting->setChecked(s.getBool(QStringLiteral("UPCScanOverwrite"), true));
}

void form_UPCSearch::Form_Unload()
{
    // done() and the destructor both come here; only the first call cancels the transfer and saves
    // the boxes.
    if (unloaded_)
        return;
    unloaded_ = true;
    platform::ErrorTrap::Scope trace(kFile, "Form_Unload");
    Inet1.cancel();
    m_.Settings.saveBool01(QStringLiteral("UPCScanDownloadCovershot"), chk_Covershot->isChecked());
    m_.Settings.saveBool01(QStringLiteral("UPCScanOverwrite"), chk_OverwriteExisting->isChecked());
}

// Returning true swallows an event, false lets the widget handle it. In the UPC box a character is
// both collected and typed, so a code entered by hand appears as usual, while Enter is swallowed
// and does not reach the dialog's own key handling.
bool form_UPCSearch::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == txt_UPC || watched == chk_Covershot) && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == chk_Covershot) {
            // The reader types on whatever has the focus; its code belongs
            // in the UPC box, and its characters must not tick the box.
            if (!enter && k->text().isEmpty())
                return QDialog::eventFilter(watched, event);
            // Later keys go straight to the UPC box, which now has the focus. This first character
            // lands only in buffer_, not in the box; that does no harm to a scan, because the
            // decoded code replaces the whole text on Enter.
            txt_UPC->setFocus();
            CollectReaderKey(enter ? 13 : 0, k->text());
            return true;
        }
        CollectReaderKey(enter ? 13 : 0, k->text());
        // Enter ends a scan and nothing else; other keys type as usual.
        return enter;
    }
    if (watched == img_Icon && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        img_Icon_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void form_UPCSearch::CollectReaderKey(int keyAscii, const QString& text)
{
    if (keyAscii != 13) {
        buffer_ += text;
        return;
    }
    // Input that does not decode leaves the box as it was typed. The buffer is emptied either way,
    // so the next scan starts fresh: the keys "1", "2", Enter hand "12" to the decoder, and a
    // following "3", Enter hands it just "3".
    if (const auto code = online::DecodeReaderInput(buffer_))
        txt_UPC->setText(code->Code);
    buffer_.clear();
}

void form_UPCSearch::message(const QString& text)
{
    Dialogs::message(this, text, Dialogs::Icon::Warning);
}

// A failed look-up leaves the dialog open with the focus in the UPC box for another try. Once
// values have been copied the dialog closes as accepted, even when the cover shot could not be
// fetched.
void form_UPCSearch::cmd_Search_Click()
{
    if (running_)
        return;
    // Set inside the trapped body but acted on after it: done() must wait until Idle has reset
    // running_, otherwise it would only set closePending_ and leave the dialog open.
    bool filled = false;
    platform::ErrorTrap::run(kFile, "cmd_Search_Click", [this, &filled] {
        running_ = true;
        // The destructor restores the idle state on each way out of the body, the early returns
        // included.
        struct Idle {
            form_UPCSearch* d;
            ~Idle()
            {
                d->running_ = false;
                d->lab_Status->clear();
                d->cmd_Search->setEnabled(true);
            }
        } idleAfter{this};
        // Optional, so that the busy cursor can be dropped before a message box waits for the
        // user.
        std::optional<platform::BusyCursor> busy(std::in_place);
        lab_Status->setText(QStringLiteral("Downloading Property Values..."));
        cmd_Search->setEnabled(false);

        QString page;
        const platform::Http::Result r = Inet1.fetchText(online::UpcAnswerUrl(hosts_, txt_UPC->text()), &page);
        // Set by done() while the fetch was under way. Nothing is copied into the editor then.
        if (closePending_)
            return;
        // No answer in time counts as an answer without its end marker.
        const online::UpcAnswer answer = online::ParseUpcAnswer(r.ok() ? page : QString());
        // Chosen after the fetch, because editor_ turns null when its editor is destroyed
        // meanwhile. In that case, or when no editor was passed in, the one openEditor() returns
        // is used; with neither, the search ends in the error message.
        sc::TitleEditor* editor = editor_ ? editor_.data() : sc::TitleEditor::openEditor(QLatin1Char('D'));
        if (!answer.complete || !editor) {
            busy.reset();
            message(QStringLiteral("An unexpected error has occurred. Please try again later."));
            txt_UPC->setFocus();
            return;
        }
        if (answer.notFound) {
            busy.reset();
            message(QStringLiteral("The entered UPC could not be found.\n\nThis could mean the title is not yet "
                                   "contained in our database, or that you have misspelled the title's UPC."));
            txt_UPC->setFocus();
            return;
        }
        fillEditor(*editor, answer);
        filled = true;
        if (!answer.covershotLink.isEmpty() && chk_Covershot->isChecked()) {
            lab_Status->setText(QStringLiteral("Downloading Covershot..."));
            const QString problem = downloadCovershot(*editor, answer.covershotLink);
            // A close during the picture fetch suppresses the message about it. filled is already
            // true, so the dialog still ends as accepted.
            if (closePending_)
                return;
            if (!problem.isEmpty()) {
                busy.reset();
                message(QStringLiteral("The Covershot could not be downloaded.\n\n") + problem);
            }
        }
    });
    // A filled editor ends the look-up; so does a close asked for meanwhile.
    if (filled || closePending_)
        done(filled ? QDialog::Accepted : QDialog::Rejected);
}

// fields[i] and answer.values[i] belong together by position, so both lists must keep the same
// order and length. Fields whose control this editor lacks are skipped.
void form_UPCSearch::fillEditor(sc::TitleEditor& editor, const online::UpcAnswer& answer)
{
    const bool overwrite = chk_OverwriteExisting->isChecked();
    const auto& fields = online::UpcFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const QString control = QLatin1String(fields[i].control);
        if (!editor.control(control))
            continue;
        const QString& value = answer.values[i];
        // A check box has no empty state that would show it was never set, so it is touched only
        // when overwriting; anything but "Yes" then becomes "No". A text field holding "1999"
        // keeps it with overwriting off, while an empty one takes the new value.
        if (fields[i].checkBox) {
            if (overwrite)
                editor.setControlText(control, value == QLatin1String("Yes") ? QStringLiteral("Yes")
                                                                             : QStringLiteral("No"));
        } else if (overwrite || editor.controlText(control).isEmpty()) {
            editor.setControlText(control, value);
        }
    }
}

// Returns an empty string on success, otherwise the reason to show. The link comes from the answer
// page, so its scheme, host and file name are checked before anything is fetched, and the content
// before anything is written.
QString form_UPCSearch::downloadCovershot(sc::TitleEditor& editor, const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QStringLiteral("\"%1\" is not a web address.").arg(link);
    const QString name = online::CovershotFileName(link);
    const QString target = sc::PicturePathFor(m_, name);
    if (!online::IsPlainPictureName(name) || target.isEmpty())
        return QStringLiteral("\"%1\" names no JPEG picture file.").arg(link);
    // Inet1 also fetches the answer pages, so the picture's size limit applies to this one
    // transfer. The old limit is put back before the result is tested, so a failed fetch restores
    // it too.
    const qint64 pageCap = Inet1.maxBytes();
    Inet1.setMaxBytes(online::kMaxCovershotBytes);
    const platform::Http::Result r = Inet1.fetchBytes(url);
    Inet1.setMaxBytes(pageCap);
    if (!r.ok())
        return r.message;
    if (!online::LooksLikeJpeg(r.body))
        return QStringLiteral("What \"%1\" sent is not a JPEG picture.").arg(link);
    // The result is not tested: if the folder cannot be made, the write below fails and reports
    // why.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QString error;
    if (!platform::writeFileAtomic(target, r.body, &error))
        return error;
    editor.showPicture(target);
    return QString();
}

void form_UPCSearch::img_Icon_Click()
{
    sc::RunBrowser(online::ReaderMakerUrl(hosts_).toString(QUrl::FullyEncoded), 1,
                   m_.MainWindow ? m_.MainWindow : this);
}

// reject() calls the virtual done(), so this button follows the same path as the window's close
// button and Escape.
void form_UPCSearch::cmd_Cancel_Click() { reject(); }

void form_UPCSearch::done(int r)
{
    if (running_) {
        // Closed while the answer is on its way: stop it, then close.
        closePending_ = true;
        Inet1.cancel();
        return;
    }
    // Saves the boxes before the dialog finishes.
    Form_Unload();
    QDialog::done(r);
}

namespace online {

// A widget that is not a TitleEditor casts to null; the search then falls back to an open editor.
// exec() blocks until the dialog closes, so it can live on the stack.
void ShowUPCSearch(sc::Module& m, QWidget* editor)
{
    form_UPCSearch dlg(m, qobject_cast<sc::TitleEditor*>(editor), editor);
    dlg.exec();
}

void InstallUPCSearch(sc::Module& m)
{
    // The stored function refers to m rather than copying it, so m must stay in place for as long
    // as the function can be called.
    m.OpenUPCSearch = [&m](QWidget* editor) { ShowUPCSearch(m, editor); };
}

} // namespace online
