#include "platform/AtomicFile.h"

#include <QSaveFile>

namespace platform {
namespace {
std::function<bool(const QString&)> g_hook;
}

void setAtomicWriteHook(std::function<bool(const QString&)> hook) { g_hook = std::move(hook); }

bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error,
                     std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || (permissions && !f.setPermissions(*permissions))) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (f.write(data) != data.size()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (g_hook && !g_hook(path)) {
        if (error)
            *error = QStringLiteral("No space left on device");
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace platform
