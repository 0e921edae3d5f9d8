#pragma once
// Shared pieces of the fuzz targets: the application object, a private home
// for files, the input cut into parts, and property checks that stop the run.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {

enum class App { Core, Gui };

// Creates the application object once (offscreen), points the program's
// folders at a fresh temporary folder and scripts every dialog.
void init(App kind);

// The temporary folder of this run, with a trailing "/".
QString home();

// The input cut at NUL bytes into at most n parts; missing parts are empty.
// Seeds made from text fixtures have no NUL, so they are the first part.
std::vector<QByteArray> parts(const uint8_t* data, size_t size, int n);

QString utf8(const QByteArray& bytes);

// Writes bytes to a file of the home folder; returns its path.
QString writeFile(const QString& name, const QByteArray& bytes);

[[noreturn]] void fail(const char* file, int line, const char* what, const QString& detail);

} // namespace fuzz

// A property of the reader that must hold for every input.
#define FUZZ_CHECK(cond, detail)                                                                                       \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::fuzz::fail(__FILE__, __LINE__, #cond, (detail));                                                         \
    } while (0)
