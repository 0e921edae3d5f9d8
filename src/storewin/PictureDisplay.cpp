/*
 * Puts a picture file into a window's named child widgets, scaled to its frame, and sets the
 * matching tooltips and caption. Both public functions run through placePicture and differ only in
 * where the caption comes from: a recordset chosen by context, or a text handed in. The image
 * label stays hidden while its pixmap, geometry and border change and is shown as the last step.
 * Child widgets that are missing are skipped, so a window may have just some of them.
 */
#include "storewin/PictureDisplay.h"

#include "core/BusyCursor.h"
#include "core/ErrorTrap.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/Picture.h"
#include "store/Settings.h"

#include <QFrame>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <memory>

namespace sc {

namespace {

// FitPicture is fed in twips and its answer is divided by the same factor, so a 300 pixel wide
// picture goes in as 4500.
constexpr double kTwipsPerPixel = 15.0;

const QString kPlaceholderName = QStringLiteral("data05.kll");
const QString kNoPicture = QStringLiteral("No Picture assigned");
const QString kLaunchViewer = QStringLiteral("Doubleclick to Launch Picture Viewer");

// The last component of a path; both separators count, because stored names
// may come from Windows.
QString bareName(const QString& name)
{
    // lastIndexOf gives -1 for a missing separator, so a plain name is cut at 0 and returned
    // whole; in "covers\a.jpg" the cut is 6 and "a.jpg" remains.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

std::shared_ptr<dao::Recordset> recordsetOf(const Module& m, const QString& context)
{
    if (context == QLatin1String("Tape"))
        return m.TapeRecordset;
    if (context == QLatin1String("LD"))
        return m.LDRecordset;
    if (context == QLatin1String("DVD"))
        return m.DVDRecordset;
    // Reached for "ShowPicture" and for the empty context too; recordCaption turns the null into
    // an empty caption.
    return nullptr;
}

// "Picture Caption" of the context's current record; "" when there is no
// current record or the table has no such field (older collections).
QString recordCaption(const Module& m, const QString& context)
{
    const auto rs = recordsetOf(m, context);
    if (!rs || !rs->isOpen())
        return QString();
    const QString field = QStringLiteral("Picture Caption");
    if (rs->fieldIndex(field) < 0)
        return QString();
    // The position is tested only outside an edit, so a record being added to an empty table still
    // gets its caption read.
    const bool editing = rs->editMode() != dao::Recordset::EditMode::None;
    if (!editing && (rs->bof() || rs->eof()))
        return QString();
    try {
        return rs->field(field);
    } catch (const std::exception&) {
        // A deleted current record: the caption falls back to the file name.
        return QString();
    }
}

void setCaption(QWidget* box, const QString& text)
{
    if (!box)
        return;
    // The line and text edits need their own setters. Other widgets go through the "text"
    // property, which suits a QLabel; a widget without that property shows nothing.
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(box))
        rich->setPlainText(text);
    else
        box->setProperty("text", text);
}

QImage loadPicture(const QString& path)
{
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    // The placeholder and many downloaded covers carry no telling suffix.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace

namespace {

void placePicture(Module& m, const QString& path, QWidget* window, const QString& context,
                 const QString* storedCaption)
{
    platform::ErrorTrap::Scope trace("Module", "DisplayPicture");
    if (!window)
        return;
    platform::BusyCursor busy;

    auto* frame = window->findChild<QWidget*>(QStringLiteral("pic_Picture"));
    auto* image = window->findChild<QLabel*>(QStringLiteral("img_Picture"));
    auto* caption = window->findChild<QWidget*>(QStringLiteral("txt_PictureCaption"));

    if (image) {
        image->hide();
        image->setScaledContents(false);
        const QImage picture = loadPicture(path);
        // A file that cannot be read must not leave the previous title's
        // picture under this title's name.
        image->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));

        // The label's geometry is set from this rectangle, so the frame must be the label's direct
        // parent for the coordinates to agree.
        QWidget* area = frame ? frame : image->parentWidget();
        const QRect inner = area ? area->contentsRect() : QRect();
        // An unreadable file passes a 0 by 0 picture here, and a missing area an empty rectangle,
        // so FitPicture has to accept zero sizes.
        const PicturePlacement p =
            FitPicture(picture.width() * kTwipsPerPixel, picture.height() * kTwipsPerPixel,
                       inner.width() * kTwipsPerPixel, inner.height() * kTwipsPerPixel);
        image->setScaledContents(p.stretch);
        image->setGeometry(inner.left() + qRound(p.left / kTwipsPerPixel), inner.top() + qRound(p.top / kTwipsPerPixel),
                           qRound(p.width / kTwipsPerPixel), qRound(p.height / kTwipsPerPixel));

        if (settingBool(m, QStringLiteral("PictureBorder"))) {
            image->setFrameStyle(QFrame::Box | QFrame::Plain);
            image->setLineWidth(1);
        } else {
            image->setFrameStyle(QFrame::NoFrame);
        }
    }

    const bool showPicture = context == QLatin1String("ShowPicture");
    // A plain, case-sensitive text comparison: AppDir must already end in a separator, and another
    // spelling of the same path counts as an ordinary picture.
    if (path == m.AppDir + kPlaceholderName) {
        if (image)
            image->setToolTip(kNoPicture);
        if (showPicture) {
            if (frame)
                frame->setToolTip(QString());
        } else {
            setCaption(caption, QString());
        }
    } else {
        const QString fileName = bareName(path);
        if (frame)
            frame->setToolTip(fileName);
        if (!showPicture) {
            if (image)
                image->setToolTip(kLaunchViewer);
            // A given caption wins even when it is empty, and the recordset is then not read; an
            // empty text from either source falls back to the file name.
            QString text = storedCaption ? *storedCaption : recordCaption(m, context);
            if (text.isEmpty())
                text = PictureCaptionFromFile(fileName);
            setCaption(caption, text);
        }
    }

    if (image)
        image->show();
}

} // namespace

void DisplayPicture(Module& m, const QString& path, QWidget* window, const QString& context)
{
    placePicture(m, path, window, context, nullptr);
}

void DisplayPictureWithCaption(Module& m, const QString& path, QWidget* window, const QString& storedCaption)
{
    // The empty context differs from "ShowPicture", so the caption box is still filled. The
    // pointer is needed only during this call.
    placePicture(m, path, window, QString(), &storedCaption);
}


} // namespace sc
