#include "store/Picture.h"

#include "core/AtomicFile.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

constexpr double kTwipsPerPixel = 15.0;

const QString kPlaceholderName = QStringLiteral("data05.kll");
const QString kNoPicture = QStringLiteral("No Picture assigned");
const QString kLaunchViewer = QStringLiteral("Doubleclick to Launch Picture Viewer");

// The last component of a path; both separators count, because stored names
// may come from Windows.
QString bareName(const QString& name)
{
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

} // namespace

QString BarePictureName(const QString& name)
{
    QString bare = bareName(name);
    bare.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    if (bare == QLatin1String(".") || bare == QLatin1String(".."))
        return QString();
    return bare;
}

namespace {

std::shared_ptr<dao::Recordset> recordsetOf(const Module& m, const QString& context)
{
    if (context == QLatin1String("Tape"))
        return m.TapeRecordset;
    if (context == QLatin1String("LD"))
        return m.LDRecordset;
    if (context == QLatin1String("DVD"))
        return m.DVDRecordset;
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

QString PicturePathFor(const Module& m, const QString& name)
{
    const QString bare = bareName(name);
    if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String(".."))
        return QString();
    QString folder = settingText(m, QStringLiteral("PictureFolder"));
    if (folder.isEmpty())
        folder = settingDefault(m, QStringLiteral("PictureFolder"));
    return platform::withSlash(folder) + bare;
}

PicturePlacement FitPicture(double imageWidth, double imageHeight, double frameWidth, double frameHeight)
{
    PicturePlacement p;
    p.width = imageWidth;
    p.height = imageHeight;
    // Height first, then width: a picture too tall and too wide is fitted by
    // the height and shrunk again only if it is still too wide.
    if (p.height > frameHeight) {
        p.stretch = true;
        const double h = p.height;
        p.height = frameHeight;
        p.width = p.width * frameHeight / h;
    }
    if (p.width > frameWidth) {
        p.stretch = true;
        const double w = p.width;
        p.width = frameWidth;
        p.height = p.height * frameWidth / w;
    }
    p.left = frameWidth / 2 - p.width / 2;
    p.top = frameHeight / 2 - p.height / 2;
    return p;
}

QString PictureCaptionFromFile(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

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

        QWidget* area = frame ? frame : image->parentWidget();
        const QRect inner = area ? area->contentsRect() : QRect();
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
    placePicture(m, path, window, QString(), &storedCaption);
}

bool IsPictureFile(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

void CopyPictureFile(const QString& source, const QString& target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw platform::Error(QStringLiteral("The file '%1' could not be read.").arg(source));
    const auto cannotWrite = [&target](const QString& why) {
        return platform::Error(QStringLiteral("The file '%1' could not be written: %2").arg(target, why));
    };
    // The copy gets the name only when every byte is on disk: a full disk
    // leaves the picture that was there before.
    platform::AtomicFileWriter out(target);
    QString why;
    if (!out.open(&why))
        throw cannotWrite(why);
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0)
            throw platform::Error(QStringLiteral("The file '%1' could not be read.").arg(source));
        if (n == 0)
            break;
        if (!out.write(chunk.constData(), n))
            throw cannotWrite(out.errorString());
    }
    if (!out.commit(&why))
        throw cannotWrite(why);
}

namespace {

bool sameContent(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    }
    return fa.error() == QFileDevice::NoError && fb.error() == QFileDevice::NoError;
}

// "name 2.jpg", "name 3.jpg", ... : the first that no file in the folder has.
QString freePictureName(const QString& folder, const QString& name)
{
    const QFileInfo fi(name);
    const QString base = fi.completeBaseName();
    const QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 %2%3").arg(base).arg(n).arg(suffix);
        if (!QFileInfo::exists(platform::withSlash(folder) + candidate))
            return candidate;
    }
}

} // namespace

QString PlacePictureFile(QWidget* owner, const QString& source, const QString& target)
{
    // Already in place: the folder's own file, or the same picture there.
    if (platform::samePath(source, target) || (QFileInfo(target).isFile() && sameContent(source, target)))
        return target;
    QString to = target;
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        // Another title may show that picture: never replace it unasked.
        const QString folder = QFileInfo(target).absolutePath();
        const QString name = QFileInfo(target).fileName();
        const QString free = freePictureName(folder, name);
        const platform::Dialogs::Answer a = platform::Dialogs::message(
            owner,
            QStringLiteral("Another Picture named '%1' is already in the Picture folder.\n\nClick 'Yes' to "
                           "replace it, 'No' to keep both (the new Picture is copied as '%2'), or 'Cancel' "
                           "to leave the Picture as it is.")
                .arg(name, free),
            platform::Dialogs::Icon::Question, platform::Dialogs::Buttons::YesNoCancel);
        if (a == platform::Dialogs::Answer::No)
            to = platform::withSlash(folder) + free;
        else if (a != platform::Dialogs::Answer::Yes)
            return QString();
    }
    CopyPictureFile(source, to);
    return to;
}

} // namespace sc
