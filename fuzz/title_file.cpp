// Single-title files as they arrive (drops, imports, the viewer): the memo
// area and the profile read, the title written again and read back the same,
// the picture a bare name, and the profile's own text round trip.
#include "FuzzSupport.h"

#include "formats/ProfileDocument.h"
#include "formats/TitleFile.h"

using namespace sc;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const titlefile::Content c = titlefile::parse(bytes);

    // The profile: written and read again it holds the same values.
    const ProfileDocument again = ProfileDocument::parse(c.profile.toText());
    FUZZ_CHECK(again.sections() == c.profile.sections(), c.profile.toText());
    for (const QString& s : c.profile.sections()) {
        FUZZ_CHECK(again.keys(s) == c.profile.keys(s), s);
        for (const QString& k : c.profile.keys(s))
            FUZZ_CHECK(again.value(s, k) == c.profile.value(s, k), s + "/" + k);
    }
    // Setting a value changes that value only.
    ProfileDocument edited = c.profile;
    const QString value = QString::fromLatin1(bytes.left(40)).replace('\0', ' ');
    edited.setValue(QStringLiteral("Basics"), QStringLiteral("Title"), value);
    QString expected = value;
    expected.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace('\r', ' ').replace('\n', ' ');
    const ProfileDocument reread = ProfileDocument::parse(edited.toText());
    QString each = value;
    each.replace('\r', ' ').replace('\n', ' ');
    FUZZ_CHECK(reread.value("Basics", "Title") == expected || reread.value("Basics", "Title") == each,
               value + "|" + reread.text("Basics", "Title"));
    for (const QString& s : c.profile.sections())
        for (const QString& k : c.profile.keys(s))
            if (s.compare("Basics", Qt::CaseInsensitive) != 0 || k.compare("Title", Qt::CaseInsensitive) != 0)
                FUZZ_CHECK(reread.value(s, k) == c.profile.value(s, k), s + "/" + k);

    const auto title = titlefile::readTitle(c);
    if (!title)
        return 0;
    const QString picture = title->fields.value("Picture");
    FUZZ_CHECK(!picture.contains('/') && !picture.contains('\\') && picture != "." && picture != "..", picture);

    // Written and read again: the same title.
    bool lossless = true;
    const QByteArray written = titlefile::toBytes(*title, &lossless);
    const auto back = titlefile::readTitle(titlefile::parse(written));
    FUZZ_CHECK(back.has_value() && back->medium == title->medium, QString::fromLatin1(written));
    if (lossless) {
        for (auto it = title->fields.cbegin(); it != title->fields.cend(); ++it) {
            // A profile value is one line: a lone CR read inside one is
            // written as a blank. Memo texts come back exactly.
            QString expectedValue = it.value();
            if (!titlefile::memoFields().contains(it.key()))
                expectedValue.replace('\r', ' ');
            FUZZ_CHECK(back->fields.value(it.key()) == expectedValue,
                       it.key() + "\n[" + it.value() + "]\n[" + back->fields.value(it.key()) + "]");
        }
    }

    const QString name = titlefile::fileName(title->fields.value("Title"), title->medium, int(size % 120));
    FUZZ_CHECK(name.toUtf8().size() <= 255 && !name.contains('/') && !name.contains(QChar(0)), name);
    FUZZ_CHECK(name.endsWith(titlefile::extensionOf(title->medium)), name);
    return 0;
}
