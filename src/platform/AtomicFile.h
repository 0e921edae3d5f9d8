#pragma once
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

// Writes a whole file through a temporary file renamed over the old one, so
// a failed write leaves the old file as it was. Returns false (with a reason
// in *error) on any failure. The new file gets permissions when given (it
// never shows other ones on the way), else those of the file it replaces.
bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error = nullptr,
                     std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Writes a whole new file: the data goes to a temporary file that is then
// given the name only when no file of that name exists, so an existing file
// is never touched and a failed write leaves nothing behind. On failure
// returns false with a reason in *error; *exists is set when a file of that
// name was already there.
enum class NewFileResult { Written, Exists, Failed };
NewFileResult writeNewFile(const QString& path, const QByteArray& data, QString* error = nullptr);

// Test seam: when set, called before the commit of every atomic or new-file write; a
// false answer makes the write fail as a full disk would.
void setAtomicWriteHook(std::function<bool(const QString& path)> hook);

} // namespace platform
