/*
 * Shows the open collection file's facts and title counts and edits the descriptive fields and
 * password of its Data row. Form_Load fills the pages before the signals are connected, and
 * cmd_OK_Click writes everything back in one edit of the same row. passwordEdited_ links the
 * password page to both: while it is false the boxes hold only a placeholder, the page asks for
 * the stored password before it can be used, and OK leaves the stored value alone.
 */
#include "storewin/form_Properties.h"

#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/dao.h"
#include "store/CollectionPassword.h"
#include "store/Common.h"
#include "store/MainWindowHooks.h"
#include "store/Module.h"
#include "storewin/form_Password.h"

#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using platform::Dialogs;

namespace {

QLineEdit* readOnlyBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

QLineEdit* box(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLabel* count(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

form_Properties::form_Properties(sc::Module& m, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_(m)
{
    setObjectName(QStringLiteral("form_Properties"));
    setWindowTitle(QStringLiteral("Properties"));
    setModal(true);

    tab_Main = new QTabWidget(this);
    tab_Main->setObjectName(QStringLiteral("tab_Main"));

    // General
    auto* general = new QWidget(tab_Main);
    txt_Name = readOnlyBox(general, "txt_Name");
    QFont bold = txt_Name->font();
    bold.setBold(true);
    txt_Name->setFont(bold);
    txt_Type = readOnlyBox(general, "txt_Type");
    txt_Location = readOnlyBox(general, "txt_Location");
    txt_Filename = readOnlyBox(general, "txt_Filename");
    txt_Size = readOnlyBox(general, "txt_Size");
    txt_DateCreated = readOnlyBox(general, "txt_DateCreated");
    txt_DateModified = readOnlyBox(general, "txt_DateModified");
    txt_DateAccessed = readOnlyBox(general, "txt_DateAccessed");
    auto* gl = new QFormLayout(general);
    gl->addRow(txt_Name);
    gl->addRow(txt_Type);
    gl->addRow(QStringLiteral("Location:"), txt_Location);
    gl->addRow(QStringLiteral("Filename:"), txt_Filename);
    gl->addRow(QStringLiteral("Size:"), txt_Size);
    gl->addRow(QStringLiteral("Created:"), txt_DateCreated);
    gl->addRow(QStringLiteral("Modified:"), txt_DateModified);
    gl->addRow(QStringLiteral("Accessed:"), txt_DateAccessed);
    tab_Main->addTab(general, QStringLiteral("General "));

    // Info
    auto* info = new QWidget(tab_Main);
    txt_Title = box(info, "txt_Title");
    txt_Author = box(info, "txt_Author");
    txt_Company = box(info, "txt_Company");
    txt_Comments = new QPlainTextEdit(info);
    txt_Comments->setObjectName(QStringLiteral("txt_Comments"));
    txt_Comments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The filter, not a signal, is what tells eventFilter when the comments gain or lose the
    // focus.
    txt_Comments->installEventFilter(this);
    lab_Tapes = count(info, "lab_Tapes");
    lab_LDs = count(info, "lab_LDs");
    lab_DVDs = count(info, "lab_DVDs");
    auto* il = new QFormLayout(info);
    il->addRow(QStringLiteral("Title:"), txt_Title);
    il->addRow(QStringLiteral("Author:"), txt_Author);
    il->addRow(QStringLiteral("Company:"), txt_Company);
    il->addRow(QStringLiteral("Comments:"), txt_Comments);
    il->addRow(QStringLiteral("Tapes:"), lab_Tapes);
    il->addRow(QStringLiteral("LaserDiscs:"), lab_LDs);
    il->addRow(QStringLiteral("DVDs:"), lab_DVDs);
    tab_Main->addTab(info, QStringLiteral("Info "));

    // Password
    auto* pw = new QWidget(tab_Main);
    auto* intro =
        new QLabel(QStringLiteral("Protect your Database with a Password to keep others from abusing your data"), pw);
    intro->setWordWrap(true);
    // Its height does not follow the width: the page strip keeps one height
    // for all pages, and the window keeps its size when the tabs change.
    QSizePolicy introPolicy = intro->sizePolicy();
    introPolicy.setHeightForWidth(false);
    intro->setSizePolicy(introPolicy);
    // The index becomes part of the object name, giving "txt_Password(0)" and "txt_Password(1)";
    // box 0 takes the password and box 1 its confirmation.
    for (int i = 0; i < 2; ++i) {
        txt_Password[size_t(i)] = new QLineEdit(pw);
        txt_Password[size_t(i)]->setObjectName(QStringLiteral("txt_Password(%1)").arg(i));
        txt_Password[size_t(i)]->setEchoMode(QLineEdit::Password);
    }
    cmd_Password = new QPushButton(QStringLiteral("No Protection"), pw);
    cmd_Password->setObjectName(QStringLiteral("cmd_Password"));
    // Form_Load and later edits set the real state through txt_Password_Change, since there is
    // nothing to clear while both boxes are empty.
    cmd_Password->setEnabled(false);
    cmd_Password->setAutoDefault(false);
    auto* pl = new QFormLayout(pw);
    pl->addRow(intro);
    pl->addRow(QStringLiteral("Enter Password:"), txt_Password[0]);
    pl->addRow(QStringLiteral("Confirm Password:"), txt_Password[1]);
    pl->addRow(QString(), cmd_Password);
    tab_Main->addTab(pw, QStringLiteral("Password "));

    cmd_OK = new QPushButton(QStringLiteral("OK"), this);
    cmd_OK->setObjectName(QStringLiteral("cmd_OK"));
    cmd_OK->setDefault(true);
    cmd_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmd_Cancel->setObjectName(QStringLiteral("cmd_Cancel"));
    cmd_Cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmd_OK);
    buttons->addWidget(cmd_Cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(tab_Main);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Must run before the connections below: putting the placeholder into the boxes would
    // otherwise count as typing and set passwordEdited_.
    Form_Load();

    connect(tab_Main, &QTabWidget::currentChanged, this, [this](int page) { tab_Main_Click(page); });
    for (QLineEdit* e : txt_Password)
        connect(e, &QLineEdit::textChanged, this, [this] {
            // textChanged also fires when code changes a box, so clearing one through
            // cmd_Password_Click counts as an edit as well. The flag goes back to false only in
            // Form_Load.
            passwordEdited_ = true;
            txt_Password_Change();
        });
    connect(cmd_Password, &QPushButton::clicked, this, [this] { cmd_Password_Click(); });
    connect(cmd_OK, &QPushButton::clicked, this, [this] { cmd_OK_Click(); });
    connect(cmd_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString form_Properties::placeholder() { return QStringLiteral("**********"); }

// Dividing as double keeps the fraction: 12800 bytes give 12.5 and 1000 bytes give 0.9765625, with
// as many decimals as the value needs. Group separators are left out so the KB figure matches the
// plain byte count behind it.
QString form_Properties::sizeText(qint64 bytes)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(double(bytes) / 1024.0, 'f', QLocale::FloatingPointShortest) + QStringLiteral(" KB (") +
           QString::number(bytes) + QStringLiteral(" Bytes)");
}

// An invalid time gives an empty text instead of a made-up date. Without an AM/PM mark in the
// pattern, hh counts 24 hours.
QString form_Properties::timeText(const QDateTime& t)
{
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("MM.dd.yyyy  hh:mm:ss")) : QString();
}

void form_Properties::Form_Load()
{
    platform::ErrorTrap::Scope trace("form_Properties", "Form_Load");
    platform::BusyCursor busy;
    const QString& path = m_.CurrentDatabasePath;
    const QFileInfo fi(path);
    QString name = fi.fileName();
    // Cuts exactly the five characters of the suffix, so "Films.twdb" shows as "Films". The test
    // is case-sensitive: "Films.TWDB" keeps its ending.
    if (name.endsWith(QLatin1String(".twdb")))
        name.chop(5);
    txt_Name->setText(name);
    txt_Type->setText(QStringLiteral("Korvel Scenecase Database"));
    txt_Location->setText(sc::GetPath(path));
    txt_Filename->setText(fi.fileName());
    txt_Size->setText(sizeText(fi.size()));
    // Not every file system records a creation time.
    txt_DateCreated->setText(timeText(fi.birthTime().isValid() ? fi.birthTime() : fi.lastModified()));
    txt_DateModified->setText(timeText(fi.lastModified()));
    txt_DateAccessed->setText(timeText(fi.lastRead()));

    // Boxes that could not be filled must not be stored back over what the
    // collection holds, so OK stays off after a failed read.
    const bool read = platform::ErrorTrap::run("form_Properties", "Form_Load", [this] {
        // A recordset that is missing or closed counts as 0 titles, so a collection without one of
        // the three tables still loads.
        auto countOf = [](const std::shared_ptr<dao::Recordset>& rs) {
            return QString::number(rs && rs->isOpen() ? rs->recordCount() : 0);
        };
        lab_Tapes->setText(countOf(m_.TapeRecordset));
        lab_LDs->setText(countOf(m_.LDRecordset));
        lab_DVDs->setText(countOf(m_.DVDRecordset));
        // The counts are already set at this point; the Info boxes stay empty, and cmd_OK_Click
        // closes without writing in the same case.
        if (!m_.DataRecordset)
            return;
        dao::Recordset& data = *m_.DataRecordset;
        // The first row is the one read here and the one cmd_OK_Click writes, so both have to
        // position the recordset the same way.
        data.moveFirst();
        txt_Title->setText(data.field(QStringLiteral("Title")));
        txt_Author->setText(data.field(QStringLiteral("Author")));
        txt_Company->setText(data.field(QStringLiteral("Company")));
        txt_Comments->setPlainText(data.field(QStringLiteral("Comments")));
        stored_ = data.field(QStringLiteral("Password"));
    });
    cmd_OK->setEnabled(read);
    // The same text goes into both boxes, so an untouched password passes the equality test in
    // cmd_OK_Click.
    const QString shown = sc::password::isSet(stored_) ? placeholder() : QString();
    txt_Password[0]->setText(shown);
    txt_Password[1]->setText(shown);
    // Called by hand because the textChanged connections do not exist yet; it sets which password
    // controls are enabled.
    txt_Password_Change();
    passwordEdited_ = false;
}

// Page numbers follow the order of the addTab calls: 0 is General, 1 Info and 2 Password.
// Inserting or moving a page means changing the tests here.
void form_Properties::tab_Main_Click(int page)
{
    if (page == 1) {
        txt_Title->setFocus();
    } else if (page == 2) {
        // Evaluated on each visit, so the prompt returns every time the page is opened until the
        // boxes are edited. After an edit it no longer appears, since the boxes then hold the
        // user's own input.
        const bool untouched = !passwordEdited_ && sc::password::isSet(stored_);
        if (untouched) {
            form_Password prompt(stored_, this);
            if (prompt.exec() != QDialog::Accepted) {
                // Escape at the prompt ends the program, as at start-up.
                reject();
                // The dialog is rejected first, so nothing typed on the other pages is stored
                // before the program quits. Without a main window only this dialog closes.
                if (m_.Main)
                    m_.Main->quit();
                return;
            }
        }
        txt_Password[0]->setFocus();
    }
    cmd_OK->setDefault(true);
}

// A confirmation makes sense only beside a first entry, so emptying box 0 empties and locks box 1.
// That clear can call this method once more through textChanged; the nested call finds box 1
// already empty, which raises no further signal.
void form_Properties::txt_Password_Change()
{
    if (txt_Password[0]->text().isEmpty()) {
        txt_Password[1]->clear();
        txt_Password[1]->setEnabled(false);
    } else {
        txt_Password[1]->setEnabled(true);
    }
    cmd_Password->setEnabled(!txt_Password[0]->text().isEmpty() || !txt_Password[1]->text().isEmpty());
}

// Nothing is stored yet: the two empty boxes are equal, and OK then writes an empty Password
// field. Cancel still keeps the old password.
void form_Properties::cmd_Password_Click()
{
    txt_Password[0]->clear();
    txt_Password[1]->clear();
    passwordEdited_ = true;
}

void form_Properties::cmd_OK_Click()
{
    // Tested before the record is touched, so a mismatch leaves the collection as it was and the
    // dialog open.
    if (txt_Password[0]->text() != txt_Password[1]->text()) {
        Dialogs::message(this, QStringLiteral("Your passwords do not match. Please re-enter."), Dialogs::Icon::Warning);
        return;
    }
    if (!m_.DataRecordset) {
        accept();
        return;
    }
    const bool stored = platform::ErrorTrap::run("form_Properties", "cmd_OK_Click", [this] {
        dao::Recordset& data = *m_.DataRecordset;
        data.moveFirst();
        // The fields may be set only between edit and update; update stores them together, so a
        // failure on one field leaves the row unchanged.
        data.edit();
        try {
            // Without an edit the boxes hold the placeholder, which must not be digested and
            // stored as a password. An emptied box stores an empty string, not the digest of one.
            if (passwordEdited_) {
                const QString typed = txt_Password[0]->text();
                data.setField(QStringLiteral("Password"),
                              typed.isEmpty() ? QString() : sc::password::makeDigest(typed));
            }
            data.setField(QStringLiteral("Title"), txt_Title->text());
            data.setField(QStringLiteral("Author"), txt_Author->text());
            data.setField(QStringLiteral("Company"), txt_Company->text());
            data.setField(QStringLiteral("Comments"), txt_Comments->toPlainText());
            data.update();
        } catch (...) {
            // A failed update may have ended the edit already, so cancelling depends on the mode.
            // The rethrow lets ErrorTrap::run learn of the failure.
            if (data.editMode() != dao::Recordset::EditMode::None)
                data.cancelUpdate();
            throw;
        }
    });
    // After a failed write the dialog stays open with the user's entries, ready for another try.
    if (stored)
        accept();
}

bool form_Properties::eventFilter(QObject* watched, QEvent* event)
{
    // Enter starts a new line in the comments, so OK is not the default there.
    if (watched == txt_Comments) {
        if (event->type() == QEvent::FocusIn)
            cmd_OK->setDefault(false);
        else if (event->type() == QEvent::FocusOut)
            cmd_OK->setDefault(true);
    }
    // The filter only watches: each event still goes on to the base class and the text box, so
    // focus handling is unchanged.
    return QDialog::eventFilter(watched, event);
}
