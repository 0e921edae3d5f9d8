// Writes the installation's database files into the folder given as the only
// argument: the empty collection "data06.kll", the export template
// "data07.kll", the customers database "data04.kll" and the home collection
// "My Collection.twdb" (an empty collection like data06.kll).
#include "core/ErrorTrap.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mktemplates <output folder>\n");
        return 2;
    }
    const QString dir = QDir(QFile::decodeName(argv[1])).absolutePath() + QLatin1Char('/');
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "mktemplates: cannot create %s\n", argv[1]);
        return 1;
    }
    namespace schema = sc::schema;
    try {
        // The templates carry the engine password every installation starts with.
        const QString pw = schema::defaultEnginePassword();
        schema::writeCollectionTemplate(dir + "data06.kll", pw);
        schema::writeCollectionTemplate(dir + "My Collection.twdb", pw);
        schema::writeExportTemplate(dir + "data07.kll");
        schema::writeCustomersDatabase(dir + "data04.kll");
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "mktemplates: %s\n", e.what());
        return 1;
    }
    return 0;
}
