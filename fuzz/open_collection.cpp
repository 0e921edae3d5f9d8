// Opening another collection (the target of Send To, the source of dropped
// titles): generated collection files, changed and damaged, open exactly
// when their tables are ours, their one Data row is of this version and
// they hold no trigger or view; everything they hold can then be read.
#include "CollectionGen.h"

#include "core/Error.h"
#include "store/Module.h"
#include "store/OpenDatabase.h"
#include "store/TitleRecords.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Gui);
    fuzz::collectionTemplate(QStringLiteral("0"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const fuzz::Generated g = fuzz::generate(in, QStringLiteral("0"));
    sc::Module m;
    m.AppDir = fuzz::home();
    sc::OtherCollection out;
    QString error;
    bool opened = false;
    try {
        opened = sc::OpenOtherCollection(m, g.path, true, out);
    } catch (const platform::Error& e) {
        error = e.text();
        FUZZ_CHECK(!error.isEmpty(), g.path);
    }
    if (opened) {
        for (QChar letter : {QChar('T'), QChar('L'), QChar('D')}) {
            dao::Recordset* rs = out.table(letter);
            FUZZ_CHECK(rs != nullptr, QString(letter));
            long long rows = 0;
            if (rs->recordCount() > 0)
                rs->moveFirst();
            for (; rs->recordCount() > 0 && !rs->eof(); rs->moveNext()) {
                for (int i = 0; i < rs->fieldCount(); ++i)
                    rs->field(i);
                ++rows;
            }
            FUZZ_CHECK(rows == rs->recordCount(), QString(letter));
        }
    }
    out.close();
    if (g.damaged)
        return 0;
    const bool expected =
        g.layoutOk && g.dataRows == 1 && (g.versionNull || g.version == "3.0") && g.lockOk && !g.runners;
    FUZZ_CHECK(opened == expected, QStringLiteral("error '%1' layout %2 rows %3 version '%4' lock %5 runners %6")
                                       .arg(error)
                                       .arg(g.layoutOk)
                                       .arg(g.dataRows)
                                       .arg(g.version)
                                       .arg(g.lockOk)
                                       .arg(g.runners));
    return 0;
}
