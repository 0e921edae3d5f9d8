/*
 * Asks a replaceable process-wide hook which fault a path should meet; without a hook there is
 * none.
 */
#include "core/FileFault.h"

namespace platform {
namespace {
std::function<FileFault(const QString&)> g_faultHook;
}

void setFileFaultHook(std::function<FileFault(const QString&)> hook) { g_faultHook = std::move(hook); }

FileFault fileFault(const QString& path) { return g_faultHook ? g_faultHook(path) : FileFault{}; }

} // namespace platform
