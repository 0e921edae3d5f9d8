/*
 * Checks the cover shot helpers, from reading an index to finding a picture on disk. An index in
 * either layout becomes entries with a key, a title and a bold mark; the key then yields the file
 * name and may carry the ID of a paired title after an @. The folder tests build small trees on
 * disk and check which pictures count as downloaded, which index a CD offers, and which keys may
 * lead to a file on it.
 */
#include "online/Covershots.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace online;

TEST(GetTextBetween, MarkerCases)
{
    struct Case {
        const char* text;
        const char* start;
        const char* end;
        const char* out;
    };
    // The first end marker after the start marker closes the text, so the bold case stops at the
    // first </b>. Case counts: <B> does not match <b>. A missing or misplaced marker gives an
    // empty string.
    const Case cases[] = {
        {"a@~@key@~@b@~@c", "@~@", "@~@", "key"},
        {"only @~@ one", "@~@", "@~@", ""},
        {"end] before [start", "[", "]", ""},
        {"[]", "[", "]", ""},
        {"x<b>bold</b>y</b>", "<b>", "</b>", "bold"},
        {"@~@~@", "@~@", "@~@", ""},   // the end would begin inside the start marker
        {"no markers", "<", ">", ""},
        {"Case<B>x</b>", "<b>", "</b>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTextBetween(c.text, c.start, c.end), QLatin1String(c.out)) << c.text;
}

TEST(CovershotIndex, MarkerLinesGiveKeyTitleAndNewMark)
{
    const QString index = QStringLiteral(
        "<html>header without markers\r\n"
        "@~@http://maker.test/covershots/0001.jpg@~@ @#@Alien &amp; Co@#@ @$@1@$@\r\n"
        "@~@http://maker.test/covershots/0002.jpg@~@ no title here @$@0@$@\r\n"
        "@~@http://maker.test/covershots/0003.jpg@~@@#@Brazil@#@@$@@$@\n"
        "@~@http://maker.test/covershots/0001.jpg@~@@#@Second Alien@#@\n"
        "@~@ a single marker\n");
    const auto entries = ReadCovershotIndex(index, kIndex301);
    // Five lines hold markers but three entries remain: the second 0001.jpg is dropped and the
    // first title kept, and the line with a single marker has no key.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Key, "http://maker.test/covershots/0001.jpg");
    EXPECT_EQ(entries[0].Title, "Alien &amp; Co");   // taken unchanged
    EXPECT_TRUE(entries[0].Bold);
    EXPECT_EQ(entries[1].Title, "");
    EXPECT_FALSE(entries[1].Bold);
    EXPECT_EQ(entries[2].Title, "Brazil");
    EXPECT_FALSE(entries[2].Bold);
}

TEST(CovershotIndex, HtmlLinesOfBothLayouts)
{
    const QString index = QStringLiteral(
        "<html><body>\r\n"
        "<a href=\"../covershots/0001.jpg\">Alien &amp; Co</a><br>\r\n"
        "<b><a href=\"../COVERSHOTS/0002.jpg\">Brazil</a></b><br>\r\n"
        "<a href=\"../other/0003.jpg\">Not a cover</a><br>\r\n"
        "<a href=\"../covershots/0001.jpg\">Again</a><br>\r\n"
        "</body></html>\r\n");
    const auto entries = ReadCovershotIndex(index, kIndex20);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Key, "../covershots/0001.jpg");
    // This layout decodes the entity, while the marker layout above hands it on unchanged.
    EXPECT_EQ(entries[0].Title, "Alien & Co");
    EXPECT_FALSE(entries[0].Bold);
    EXPECT_EQ(entries[1].Key, "../COVERSHOTS/0002.jpg");
    EXPECT_EQ(entries[1].Title, "Brazil");
    EXPECT_TRUE(entries[1].Bold);
}

TEST(CovershotKeys, PairingAndFileNames)
{
    EXPECT_EQ(ItemKeyBase("http://m.test/c/0001.jpg@42"), "http://m.test/c/0001.jpg");
    EXPECT_EQ(PairedID("http://m.test/c/0001.jpg@42"), 42);
    EXPECT_FALSE(PairedID("http://m.test/c/0001.jpg").has_value());
    // The new ID replaces the old one instead of being added behind it.
    EXPECT_EQ(PairedKey("a.jpg@7", 9), "a.jpg@9");

    EXPECT_EQ(CovershotFileName("http://m.test/c/My%20Cover.jpg?size=big@3"), "My Cover.jpg");
    EXPECT_EQ(CovershotFileName("../covershots/0002.jpg"), "0002.jpg");
    EXPECT_EQ(CovershotFileName("0003.jpg"), "0003.jpg");
    // The last path segment is taken before the percent signs are decoded, so encoded slashes turn
    // up in the result. That is why a name also has to pass IsPlainPictureName, which refuses
    // folders, drive prefixes and other extensions.
    EXPECT_EQ(CovershotFileName("http://m.test/c/..%2F..%2Fetc%2Fx.jpg"), "../../etc/x.jpg");

    for (const char* good : {"0001.jpg", "Cover.JPEG", "a b.jpg"})
        EXPECT_TRUE(IsPlainPictureName(good)) << good;
    for (const char* bad : {"", ".jpg", "../x.jpg", "a/b.jpg", "a\\b.jpg", "x.png", "x.jpg.exe", "..", "c:x.jpg"})
        EXPECT_FALSE(IsPlainPictureName(bad)) << bad;

    EXPECT_TRUE(LooksLikeJpeg(QByteArray("\xFF\xD8\xFF\xE0rest", 8)));
    EXPECT_FALSE(LooksLikeJpeg("<html>"));
}

class CovershotFolders : public TempHome {};

TEST_F(CovershotFolders, DownloadedPicturesAreKnownByTheirWholeFileName)
{
    const QString pics = path("Pictures");
    QDir().mkpath(pics);
    writeAll(pics + "/0001.JPG", "x");
    writeAll(pics + "/keep.txt", "x");
    const QSet<QString> names = PictureNamesIn(pics);
    // Names are kept in lower case, so 0001.JPG on disk matches a key that says 0001.jpg.
    EXPECT_EQ(names, QSet<QString>{"0001.jpg"});
    EXPECT_TRUE(IsDownloaded("http://m.test/c/0001.jpg", names));
    EXPECT_TRUE(IsDownloaded("../covershots/0001.jpg@5", names));
    // Not the same picture, though its name ends alike.
    EXPECT_FALSE(IsDownloaded("http://m.test/c/10001.jpg", names));
}

TEST_F(CovershotFolders, CdIndexVersionsAndPicturesAreFoundWhateverTheirCase)
{
    // The three index files are added one by one and the earlier ones stay, so the results show
    // the order of preference: 3.01 before 2.0 before 3.0.
    const QString cd = path("cd");
    QDir().mkpath(cd + "/WEBSITE/Scenecase");
    QDir().mkpath(cd + "/WEBSITE/CoverShots");
    writeAll(cd + "/WEBSITE/Scenecase/COVERSHOTS.HTM", "x");
    EXPECT_EQ(FindCDIndex(cd).version, "3.0");
    QDir().mkpath(cd + "/WEBSITE/TapeWright");
    writeAll(cd + "/WEBSITE/TapeWright/covershots.htm", "x");
    EXPECT_EQ(FindCDIndex(cd).version, "2.0");
    writeAll(cd + "/WEBSITE/SC_Covershots.phtml", "x");
    const CDIndex idx = FindCDIndex(cd);
    EXPECT_EQ(idx.version, "3.01");
    EXPECT_EQ(idx.path, cd + "/WEBSITE/SC_Covershots.phtml");
    EXPECT_EQ(FindCDIndex(path("nothing")).version, "");

    EXPECT_FALSE(HasCDTestPicture(cd));
    writeAll(cd + "/WEBSITE/CoverShots/0001.JPG", "x");
    EXPECT_TRUE(HasCDTestPicture(cd));

    writeAll(cd + "/WEBSITE/CoverShots/0002.jpg", "x");
    // The path comes back as the disc spells it, whatever the case in the key.
    EXPECT_EQ(CovershotCDSource(cd, "3.01", "0002.jpg@4"), cd + "/WEBSITE/CoverShots/0002.jpg");
    EXPECT_EQ(CovershotCDSource(cd, "2.0", "../covershots/0002.jpg"), cd + "/WEBSITE/CoverShots/0002.jpg");
    EXPECT_EQ(CovershotCDSource(cd, "3.0", "../CoverShots/0001.jpg"), cd + "/WEBSITE/CoverShots/0001.JPG");

    // Keys of another shape, and files that lead out of the disc.
    writeAll(path("secret.jpg"), "x");
    QFile::link(path("secret.jpg"), cd + "/WEBSITE/CoverShots/link.jpg");
    // Version 3.01 takes a bare file name and 2.0 a path below ../covershots, so each refuses the
    // other's shape. The link has a plain name and exists, yet is refused because its target lies
    // outside the disc folder.
    const std::pair<const char*, const char*> refused[] = {
        {"3.01", "../covershots/0002.jpg"}, {"3.01", "sub/0002.jpg"},     {"3.01", "missing.jpg"},
        {"2.0", "0002.jpg"},                {"2.0", "../covershots/../x"}, {"2.0", "../../secret.jpg"},
        {"3.01", "link.jpg"},               {"3.01", ".."}};
    for (const auto& [version, key] : refused)
        EXPECT_EQ(CovershotCDSource(cd, version, key), "") << version << " " << key;
}
