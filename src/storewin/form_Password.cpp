/*
 * Asks for a collection's password and closes with Accepted only when sc::password::matches agrees
 * with the stored value. Each change of the text turns OK off at once and restarts a timer; when
 * the timer runs out, the check decides through showMatch whether OK and the lock picture change.
 * InstallPasswordPrompt hands the dialog to the database code as a callback.
 */
#include "storewin/form_Password.h"

#include "store/CollectionPassword.h"
#include "store/OpenDatabase.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPixmap lockPixmap()
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(90, 90, 90), 3));
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 draws the upper half. The arc
    // ends at y = 12, half of its box from 3 to 21, where the two straight lines take over.
    g.drawArc(QRectF(9, 3, 14, 18), 0, 180 * 16);
    g.drawLine(QPointF(9, 12), QPointF(9, 15));
    g.drawLine(QPointF(23, 12), QPointF(23, 15));
    g.setPen(QPen(QColor(120, 90, 20), 1));
    g.setBrush(QColor(218, 165, 32));
    g.drawRoundedRect(QRectF(5, 14, 22, 16), 2, 2);
    g.setBrush(QColor(60, 40, 0));
    g.drawEllipse(QPointF(16, 21), 2, 2);
    return p;
}

} // namespace

// CustomizeWindowHint with only the title hint leaves the window without a close button.
form_Password::form_Password(const QString& stored, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      stored_(stored)
{
    setObjectName(QStringLiteral("form_Password"));
    setWindowTitle(QStringLiteral("Scenecase Password Protection"));
    setModal(true);

    lab_Text = new QLabel(QStringLiteral("You need to enter the correct Password to work with this Database:"), this);
    lab_Text->setObjectName(QStringLiteral("lab_Text"));
    lab_Text->setWordWrap(true);

    txt_Password = new QLineEdit(this);
    txt_Password->setObjectName(QStringLiteral("txt_Password"));
    txt_Password->setEchoMode(QLineEdit::Password);

    img_Lock = new QLabel(this);
    img_Lock->setObjectName(QStringLiteral("img_Lock"));
    img_Lock->setPixmap(lockPixmap());

    cmd_OK = new QPushButton(QStringLiteral("OK"), this);
    cmd_OK->setObjectName(QStringLiteral("cmd_OK"));
    cmd_OK->setEnabled(false);
    // Without this a QDialog could make the button its default by itself; showMatch alone is meant
    // to decide that.
    cmd_OK->setAutoDefault(false);

    // The Escape key's button: never shown.
    cmd_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmd_Cancel->setObjectName(QStringLiteral("cmd_Cancel"));
    cmd_Cancel->setAutoDefault(false);
    cmd_Cancel->hide();

    auto* row = new QHBoxLayout;
    row->addWidget(img_Lock);
    row->addWidget(txt_Password, 1);
    row->addWidget(cmd_OK);
    auto* box = new QVBoxLayout(this);
    box->addWidget(lab_Text);
    box->addLayout(row);
    box->setSizeConstraint(QLayout::SetFixedSize);

    // Deriving the key of a stored digest takes a noticeable moment: the
    // check runs once typing pauses, so keystrokes never wait for it.
    tim_Check = new QTimer(this);
    tim_Check->setObjectName(QStringLiteral("tim_Check"));
    tim_Check->setSingleShot(true);
    tim_Check->setInterval(150);
    connect(tim_Check, &QTimer::timeout, this, [this] { txt_Password_Change(); });
    // OK goes off before the wait, so a match for the earlier text cannot be used during the 150
    // ms. Starting a running timer restarts it: five quick keystrokes cause one check.
    connect(txt_Password, &QLineEdit::textChanged, this, [this] {
        showMatch(false);
        tim_Check->start();
    });
    connect(cmd_OK, &QPushButton::clicked, this, [this] {
        // Enter reaches OK only while it is the default button, but test anyway.
        if (sc::password::matches(txt_Password->text(), stored_))
            accept();
    });
    connect(cmd_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void form_Password::txt_Password_Change() { showMatch(sc::password::matches(txt_Password->text(), stored_)); }

// Keeps three things in step: on a match OK is enabled, Enter presses it and the lock disappears;
// otherwise all three are reversed.
void form_Password::showMatch(bool ok)
{
    cmd_OK->setEnabled(ok);
    cmd_OK->setDefault(ok);
    img_Lock->setVisible(!ok);
}

void sc::InstallPasswordPrompt()
{
    SetPasswordPrompt([](QWidget* owner, const QString& stored) {
        // The dialog lives only for this call; exec blocks until it closes, and a rejection
        // returns false to the caller.
        form_Password prompt(stored, owner);
        return prompt.exec() == QDialog::Accepted;
    });
}
