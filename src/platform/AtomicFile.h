#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

namespace platform {

// Writes a whole file through a temporary file renamed over the old one, so
// a failed write leaves the old file as it was. Returns false (with a reason
// in *error) on any failure.
bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error = nullptr);

// Test seam: when set, called before the commit of every atomic write; a
// false answer makes the write fail as a full disk would.
void setAtomicWriteHook(std::function<bool(const QString& path)> hook);

} // namespace platform
