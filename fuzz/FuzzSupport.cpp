/*
 * Gives the fuzz targets their set-up, input cutting and failure report. init runs once, before
 * anything that needs the temporary folder, since home() and writeFile() build their paths from
 * it. A target then cuts its input with parts(), and a failed check or file write ends in fail(),
 * which stops the process.
 */
#include "FuzzSupport.h"

#include "core/Dialogs.h"
#include "core/ErrorTrap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace fuzz {
namespace {

QTemporaryDir* tempDir = nullptr;

} // namespace

void init(App kind)
{
    // Static because Qt keeps referring to argc and argv for as long as the application object
    // lives.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // In memory where there is such a folder: the targets write files on
    // every run.
    const bool shm = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    tempDir = shm ? new QTemporaryDir(QStringLiteral("/dev/shm/scenecase-fuzz-XXXXXX")) : new QTemporaryDir();
    const QString root = tempDir->path();
    QDir().mkpath(root + "/app");
    qputenv("SCENECASE_HOME", (root + "/app").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    switch (kind) {
    case App::Core: new QCoreApplication(argc, argv); break;
    case App::Gui: new QGuiApplication(argc, argv); break;
    }
    platform::Dialogs::beginScript();
    platform::ErrorTrap::setLogFolder(QString());
}

QString home() { return tempDir->path() + '/'; }

std::vector<QByteArray> parts(const uint8_t* data, size_t size, int n)
{
    std::vector<QByteArray> out;
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    // Stops at n - 1 so the last part keeps any further NULs: with n = 3, "a\0b\0c\0d" gives "a",
    // "b" and "c\0d".
    while (int(out.size()) < n - 1) {
        const char* nul = static_cast<const char*>(memchr(p, '\0', size_t(end - p)));
        if (!nul)
            break;
        out.emplace_back(p, nul - p);
        p = nul + 1;
    }
    out.emplace_back(p, end - p);
    // Padding lets callers index all n parts unchecked, even for empty input.
    while (int(out.size()) < n)
        out.emplace_back();
    return out;
}

QString utf8(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = home() + name;
    QFile f(path);
    // Truncating keeps the tail of a longer earlier input out of a reused name.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fail(__FILE__, __LINE__, "writeFile", path);
    return path;
}

void fail(const char* file, int line, const char* what, const QString& detail)
{
    fprintf(stderr, "\n*** property failed at %s:%d: %s\n%s\n", file, line, what, detail.left(2000).toLocal8Bit().constData());
    fflush(stderr);
    // libFuzzer treats the abort signal as a crash and saves the input.
    abort();
}

} // namespace fuzz
