#pragma once
#include <QTemporaryDir>

// Benchmarks run offscreen in a throw-away program folder and settings, so a
// run never touches the user's own; call before the application is made.
inline void UseBenchHome(const QTemporaryDir& home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SCENECASE_HOME", (home.path() + "/app").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
}
