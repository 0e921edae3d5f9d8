// Cover-shot indexes of the web service and of the CD-ROM: keys listed once,
// file names taken from keys stay bare, and a CD-ROM picture is only ever
// taken from inside the disc.
#include "FuzzSupport.h"

#include "online/Covershots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace online;

namespace {
QString root;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    // A disc with two pictures, a link that leads out of it and a file beside it.
    root = fuzz::home() + "cd";
    QDir().mkpath(root + "/website/covershots");
    for (const char* name : {"0001.jpg", "Alien.JPG"}) {
        QFile f(root + "/website/covershots/" + name);
        f.open(QIODevice::WriteOnly);
        f.write("\xFF\xD8\xFF");
    }
    QFile outside(fuzz::home() + "outside.jpg");
    outside.open(QIODevice::WriteOnly);
    outside.write("\xFF\xD8\xFF");
    QFile::link(fuzz::home() + "outside.jpg", root + "/website/covershots/link.jpg");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const char* versions[] = {kIndex301, kIndex30, kIndex20};
    const QString version = QString::fromLatin1(versions[data[0] % 3]);
    const QString text = fuzz::utf8(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));

    const std::vector<CovershotEntry> entries = ReadCovershotIndex(text, version);
    QSet<QString> keys;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath() + '/';
    for (const CovershotEntry& e : entries) {
        FUZZ_CHECK(!e.Key.isEmpty() && !keys.contains(e.Key), e.Key);
        keys.insert(e.Key);
        FUZZ_CHECK(e.Key.size() <= text.size() && e.Title.size() <= text.size(), e.Key);

        const QString name = CovershotFileName(e.Key);
        if (IsPlainPictureName(name)) {
            const QString folder = fuzz::home() + "pictures";
            FUZZ_CHECK(QFileInfo(folder + '/' + name).absolutePath() == folder, name);
            FUZZ_CHECK(!name.contains('/') && !name.contains('\\') && !name.startsWith('.'), name);
        }
        const QString source = CovershotCDSource(root, version, e.Key);
        if (!source.isEmpty()) {
            FUZZ_CHECK(QFileInfo(source).isFile(), source);
            FUZZ_CHECK(QFileInfo(source).canonicalFilePath().startsWith(canonicalRoot), e.Key + " -> " + source);
        }
        const QString paired = PairedKey(e.Key, 42);
        FUZZ_CHECK(ItemKeyBase(paired) == ItemKeyBase(e.Key) && PairedID(paired) == 42, e.Key);
    }

    // The text between two markers of the input is a piece of it.
    const QStringList m = text.left(64).split(' ');
    if (m.size() >= 2 && !m[0].isEmpty() && !m[1].isEmpty()) {
        const QString between = GetTextBetween(text, m[0], m[1]);
        FUZZ_CHECK(between.isEmpty() || text.contains(m[0] + between + m[1]), between);
    }
    return 0;
}
