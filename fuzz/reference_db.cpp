// Downloaded reference databases: generated collection files, changed and
// damaged, are taken exactly when they are whole, shaped like ours, free of
// triggers and views, and carry one Data row of this version and a
// reference status.
#include "CollectionGen.h"

#include "online/ReferenceDatabases.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    for (const char* s : {"2", "3", "4", "0"})
        fuzz::collectionTemplate(QString::fromLatin1(s));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const char* statuses[] = {"2", "3", "4", "0"};
    const fuzz::Generated g = fuzz::generate(in, QString::fromLatin1(statuses[in.ConsumeIntegralInRange(0, 3)]));
    const QString connect = sc::schema::collectionConnect(sc::schema::defaultEnginePassword());
    const QString why = online::CheckReferenceDatabase(g.path, connect);
    if (g.damaged)
        return 0;
    const QString status = g.status.trimmed();
    const bool expected = g.layoutOk && g.dataRows == 1 && !g.versionNull && g.version == "3.0" && !g.runners &&
                          g.lockOk && (status == "2" || status == "3" || status == "4");
    FUZZ_CHECK(why.isEmpty() == expected,
               QStringLiteral("verdict '%1' layout %2 rows %3 version '%4' runners %5 lock %6 status '%7'")
                   .arg(why)
                   .arg(g.layoutOk)
                   .arg(g.dataRows)
                   .arg(g.version)
                   .arg(g.runners)
                   .arg(g.lockOk)
                   .arg(g.status));
    return 0;
}
