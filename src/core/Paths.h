#pragma once
#include <QString>

namespace platform {

// The per-user program folder: $SCENECASE_HOME, else $XDG_DATA_HOME/scenecase
// (~/.local/share/scenecase). Always ends in exactly one "/".
QString defaultProgramFolder();

// Folder of the installation's read-only files (templates, report styles,
// pictures): $SCENECASE_INSTALL_DIR, else <program dir>/../share/scenecase.
QString installationFolder();

// Folder of the per-user configuration ($XDG_CONFIG_HOME/scenecase).
QString configFolder();

// Finds an existing file in a folder whatever the case of its name (the
// program's own files are spelt two ways); returns folder + the name as it
// exists, or folder + name when none exists.
QString findFileNoCase(const QString& folder, const QString& name);

// Ensures a trailing "/".
QString withSlash(const QString& folder);

// True when both name the same existing file (canonical paths compared
// exactly; two names that differ in case are two files here).
bool samePath(const QString& a, const QString& b);

} // namespace platform
