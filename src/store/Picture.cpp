/*
 * Finds, checks, fits and copies the picture files that titles refer to. Stored names are cut to a
 * bare file name and joined to the picture folder. PlacePictureFile decides whether a copy is
 * needed and under which name, asking the person when the name is taken, and leaves the copying to
 * CopyPictureFile.
 */
#include "store/Picture.h"

#include "core/AtomicFile.h"
#include "core/Dialogs.h"
#include "core/Error.h"
#include "core/Paths.h"
#include "store/Module.h"
#include "store/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <exception>
#include <memory>

namespace sc {

namespace {

// The last component of a path; both separators count, because stored names
// may come from Windows.
QString bareName(const QString& name)
{
    // The later of the two separators wins: "C:\Covers/alien.jpg" gives "alien.jpg". With neither,
    // cut is -1 and the whole name is kept; a name ending in a separator gives "".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

} // namespace

QString BarePictureName(const QString& name)
{
    QString bare = bareName(name);
    // Control characters go before the test for dots, since removing one can leave just "..".
    bare.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    if (bare == QLatin1String(".") || bare == QLatin1String(".."))
        return QString();
    return bare;
}

QString PictureFolder(const Module& m)
{
    const QString folder = settingText(m, QStringLiteral("PictureFolder"));
    return folder.isEmpty() ? settingDefault(m, QStringLiteral("PictureFolder")) : folder;
}

QString PicturePathFor(const Module& m, const QString& name)
{
    // Unlike BarePictureName this keeps control characters, so the name still matches the file as
    // it was stored.
    const QString bare = bareName(name);
    if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String(".."))
        return QString();
    return platform::withSlash(PictureFolder(m)) + bare;
}

PicturePlacement FitPicture(double imageWidth, double imageHeight, double frameWidth, double frameHeight)
{
    PicturePlacement p;
    p.width = imageWidth;
    p.height = imageHeight;
    // Height first, then width: a picture too tall and too wide is fitted by
    // the height and shrunk again only if it is still too wide.
    if (p.height > frameHeight) {
        // An 800 x 200 picture in a 200 x 100 frame first becomes 400 x 100, then 200 x 50, and
        // sits at left 0, top 25. A picture that fits skips both steps and is only centred.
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
    // "alien.3.jpg" gives "alien.3".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

bool IsPictureFile(const QString& path)
{
    QImageReader reader(path);
    // The extension is ignored, so a picture with the wrong ending is still accepted.
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

void CopyPictureFile(const QString& source, const QString& target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile in(source);
    // The source is opened before the writer, so an unreadable source leaves the target untouched.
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
        // Writes n bytes and not the whole chunk, because the last read is usually shorter.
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
    // Differing sizes settle it without reading a byte. A file that cannot be opened counts as
    // different.
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    }
    // Two failed reads could compare as equal, so a match counts only when neither file had an
    // error.
    return fa.error() == QFileDevice::NoError && fb.error() == QFileDevice::NoError;
}

// "name 2.jpg", "name 3.jpg", ... : the first that no file in the folder has.
QString freePictureName(const QString& folder, const QString& name)
{
    // "alien.3.jpg" splits into "alien.3" and ".jpg", so the first try is "alien.3 2.jpg". A name
    // without a dot just gets the number.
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
    // exists() follows links and is false for one whose target is gone; the second test makes such
    // a link count as a taken name too.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        // Another title may show that picture: never replace it unasked.
        const QString folder = QFileInfo(target).absolutePath();
        const QString name = QFileInfo(target).fileName();
        // Worked out before the question, because the message names the file that 'No' would
        // create.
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
