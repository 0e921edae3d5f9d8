// Writes the program's icon for the desktop's icon theme: one PNG per size
// given, <folder>/<size>x<size>/apps/<name>.png.

#include "mainwin/Images.h"

#include <QDir>
#include <QString>
#include <cstdio>

// Works through the sizes in argument order, so a bad size ends the run with status 2 only after
// the icons for the sizes before it are on disk; a folder or file that cannot be written gives
// status 1.
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: mkicons <folder> <name> <size>...\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        // Text such as "48px" clears ok, and 0 or 1025 fail the range test.
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "mkicons: not a size: %s\n", argv[i]);
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(dir).arg(size);
        const QString out = folder + '/' + name + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !mainwin::images::programIcon(size).save(out, "PNG")) {
            std::fprintf(stderr, "mkicons: cannot write %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}
