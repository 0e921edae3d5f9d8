// Report templates filled with titles whose fields come from outside (a
// collection, an import): values are escaped, never substituted twice,
// pictures are bare names, and the page grows only by what was inserted.
#include "FuzzSupport.h"

#include "reports/ReportFill.h"
#include "store/Schema.h"

using namespace sc::reports;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto p = fuzz::parts(data, size, 3);
    const QString tmpl = fuzz::utf8(p[0]);
    const QStringList given = fuzz::utf8(p[1]).split(QChar(1));
    const char letters[] = {'T', 'D', 'L'};
    const QChar medium = QLatin1Char(letters[p[2].isEmpty() ? 0 : uchar(p[2][0]) % 3]);
    const bool batch = p[2].size() > 1 && (p[2][1] & 1);

    // Fields without line breaks and never the flag word, so no value can
    // add a "<" that the empty title does not have.
    MapSource::Title fields;
    const auto* table = sc::schema::titleTable(medium);
    qsizetype longest = 0;
    int k = 0;
    for (const auto& f : table->fields) {
        QString v = given.value(k++ % qMax<qsizetype>(1, given.size()));
        v.replace('\n', ' ');
        if (v == QLatin1String("Yes"))
            v += '!';
        fields.insert(f.name, v);
        longest = qMax(longest, v.size());
    }
    MapSource src;
    src.add(7, fields);

    FillOptions o;
    o.medium = QString(medium);
    o.pictureFolder = QStringLiteral("/pictures/");
    o.batch = batch;
    o.counts = {1, 2, 3, 4, 5};

    const FillResult filled = fillSingle(tmpl, src, 7, o);
    const FillResult empty = fillSingle(tmpl, src, 8, o);
    FUZZ_CHECK(filled.titlesFilled == 1 && empty.titlesMissing == 1, tmpl);
    FUZZ_CHECK(filled.page.count('<') == empty.page.count('<'), tmpl + "\n----\n" + filled.page);
    FUZZ_CHECK(filled.page.count('>') == empty.page.count('>'), tmpl + "\n----\n" + filled.page);
    FUZZ_CHECK(filled.page.count('"') == empty.page.count('"'), tmpl + "\n----\n" + filled.page);
    // Each placeholder is at least three characters; a value escaped is at
    // most six times as long.
    const qsizetype bound = tmpl.size() + (tmpl.size() / 3 + 1) * (6 * (longest + o.pictureFolder.size()) + 64);
    FUZZ_CHECK(filled.page.size() <= bound, tmpl);
    FUZZ_CHECK(filled.picturePath.startsWith(o.pictureFolder), filled.picturePath);
    const QString pic = filled.picturePath.mid(o.pictureFolder.size());
    FUZZ_CHECK(pic.isEmpty() || isBareFileName(pic), pic);
    FUZZ_CHECK(pic.isEmpty() == !isBareFileName(fields.value("Picture")), pic);

    const FillResult multi = fillMulti(tmpl, src, {7, 8, 7}, o);
    if (isMultiTemplate(tmpl)) {
        FUZZ_CHECK(multi.titlesFilled == 2 && multi.titlesMissing == 1, tmpl);
        FUZZ_CHECK(multi.pictures.size() == (pic.isEmpty() ? 0 : 2), tmpl);
        for (const QString& name : multi.pictures)
            FUZZ_CHECK(isBareFileName(name), name);
        FUZZ_CHECK(multi.page.size() <= 3 * (bound + kMultiEnd.size()), tmpl);
    }

    const QByteArray bytes = encodePage(filled.page);
    FUZZ_CHECK(bytes.size() >= filled.page.toUcs4().size() && bytes.size() <= 12 * filled.page.size() + 1, tmpl);
    bool ascii = true;
    for (QChar c : filled.page)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        FUZZ_CHECK(bytes == filled.page.toLatin1(), filled.page);
    return 0;
}
