/*
 * Checks the text form of a title file in both directions, with no collection involved. sample()
 * builds a title in memory, toText or toBytes writes it, and parse followed by readTitle turns
 * text or bytes back into a title. Written bytes are held against golden files, and carried()
 * reduces the sample to the fields expected to survive the trip. Hand-written texts go through
 * readText() to show what the reader tolerates, and the last cases cover the names given to files.
 */
#include "testutil.h"

#include "formats/TitleFile.h"
#include "core/Win1252.h"
#include "store/Schema.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tf = sc::titlefile;

namespace {

// The helper returns a value, so it can only use EXPECT: a file that does not open is recorded
// with its name, and the empty array returned then fails the comparison as well.
QByteArray golden(const QString& name)
{
    QFile f(QStringLiteral(SCENECASE_TEST_SOURCE_DIR) + "/formats/golden/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// A title of the medium with a distinct value in every field a file
// carries, characters of the code page beyond ASCII, a two-line memo and an
// empty one.
tf::Title sample(QChar medium)
{
    tf::Title t;
    t.medium = medium;
    // Each field first gets its own name as value, such as "Chapters of DVD", so two fields
    // swapped on the way show up. The assignments after the loop then overwrite some of them.
    for (const auto& f : sc::schema::titleTable(medium)->fields)
        t.fields.insert(f.name, f.name + " of " + tf::mediumWord(medium));
    t.fields["Title"] = QString::fromUtf8("Café Noir: Part 1");
    // The euro sign is byte 0x80 in Windows-1252 and missing from Latin-1, so this value tells the
    // two encodings apart.
    t.fields["Price"] = QString::fromUtf8("€ 19,99");
    t.fields["StarsMovie"] = "750";
    t.fields["StarsVideo"] = "0";
    t.fields["StarsAudio"] = "1000";
    t.fields["StarsExtras"] = "";
    t.fields["THX Certified"] = "Yes";
    t.fields["Closed Captioned"] = "No";
    t.fields["Picture"] = "cafe.jpg";
    t.fields["Extras"] = "";
    t.fields["Cast"] = QString::fromUtf8("Jürgen Prochnow\r\nAnn Smith");
    t.fields["Notes"] = "Line one\r\nLine two";
    return t;
}

// What a file gives back: every field of the medium's table but ID, the
// loan and the DVD's Cart.
QHash<QString, QString> carried(const tf::Title& t)
{
    // Walking the table, not t.fields, leaves out anything sample() sets that this medium's table
    // lacks. A field without a value is expected back as an empty string, not as a missing entry.
    QHash<QString, QString> out;
    for (const auto& f : sc::schema::titleTable(t.medium)->fields)
        if (f.name != "ID" && f.name != "Customer" && f.name != "RentDate" && f.name != "Cart")
            out.insert(f.name, t.fields.value(f.name));
    return out;
}

// For texts that must give a title. value_or avoids dereferencing an empty optional, so after a
// failed read the caller goes on with a blank title.
tf::Title readText(const QString& text)
{
    const auto t = tf::readTitle(tf::parse(text));
    EXPECT_TRUE(t.has_value());
    return t.value_or(tf::Title{});
}

} // namespace

TEST(TitleFileTest, EachMediumIsWrittenAsItsGoldenFileAndReadsBackEqual)
{
    const struct {
        char medium;
        const char* file;
    } cases[] = {{'T', "Tape.twt"}, {'D', "DVD.twd"}, {'L', "LaserDisc.twl"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const tf::Title t = sample(QLatin1Char(c.medium));
        // Starts as the opposite of the expected result, so the check fails if toBytes leaves the
        // flag untouched.
        bool lossless = false;
        const QByteArray bytes = tf::toBytes(t, &lossless);
        EXPECT_TRUE(lossless);
        EXPECT_EQ(bytes, golden(c.file));
        // Reads the golden file, not the bytes just written, so the reader is tested independently
        // of the writer.
        const auto back = tf::readTitle(tf::parse(golden(c.file)));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->medium, QLatin1Char(c.medium));
        // Compares whole maps: a field too many, such as ID, fails just like a wrong value.
        EXPECT_EQ(back->fields, carried(t));
    }
}

TEST(TitleFileTest, TheLayoutFollowsTheFormat)
{
    const QString text = tf::toText(sample('T'));
    const tf::Content c = tf::parse(text);
    // The memo blocks stand ahead of [Basics] in the text, but parse keeps them out of the
    // profile's sections.
    EXPECT_EQ(c.profile.sections(),
              (QStringList{"Basics", "Properties", "More Properties", "Cast & Crew", "Notes", "Picture"}));
    EXPECT_EQ(c.profile.keys("More Properties").size(), 25);
    EXPECT_EQ(c.profile.keys("More Properties").count("Chapters"), 1);
    // Extras is empty in the sample, so its end mark comes on the line right after the header.
    EXPECT_TRUE(text.startsWith("\r\n[Memo - Extras]\r\n@~@\r\n\r\n[Memo - Alternative Titles]\r\n"));
    EXPECT_TRUE(text.contains("@~@\r\n\r\n[Basics]\r\nFormat=Tape\r\nVersion=3.0\r\n"));
    // Matches a line feed that has something other than a carriage return before it. One at the
    // very start would escape the pattern, but the startsWith check above rules that out.
    EXPECT_FALSE(text.contains(QRegularExpression("[^\r]\n")));
    // A DVD file carries its chapters in the one Chapters line.
    const tf::Content dvd = tf::parse(tf::toText(sample('D')));
    EXPECT_EQ(dvd.profile.text("More Properties", "Chapters"), "Chapters of DVD");
    EXPECT_EQ(dvd.profile.text("More Properties", "Sides"), "");
}

TEST(TitleFileTest, ForeignVariantsReadSoundly)
{
    // Uses bare line feeds, so the cases that put a CRLF memo before it also mix line ends.
    const QString dvdBody = "[Basics]\nFormat=DVD\n[Properties]\nTitle=Heat\n[More Properties]\nChapters=12\n";
    // An end mark closes a memo only where a header follows, with blank lines allowed between. In
    // the Extras case the first mark is followed by the line B and stays text, while the second
    // closes the memo, giving A@~@, a line break and B. Picture keeps just the last part of a
    // path, with either slash as separator, and a name of dots alone becomes empty.
    const struct {
        const char* name;
        QString text;
        QString field, expected;
    } cases[] = {
        {"LF-only line ends", "\n[Memo - Notes]\nOne\nTwo@~@\n\n" + dvdBody, "Notes", "One\nTwo"},
        {"sections in another order, keys too",
         "[More Properties]\r\nChapters=12\r\n[Properties]\r\nYear=1995\r\nTitle=Heat\r\n[Basics]\r\nFormat=DVD\r\n",
         "Year", "1995"},
        {"a memo holding a section header", "[Memo - Notes]\r\n[Basics]\r\nFormat=Tape@~@\r\n\r\n" + dvdBody, "Notes",
         "[Basics]\r\nFormat=Tape"},
        {"a memo holding the end mark inside a line", "[Memo - Cast]\r\nA @~@ B@~@\r\n" + dvdBody, "Cast",
         "A @~@ B"},
        {"a memo holding the end mark at a line end",
         "[Memo - Extras]\r\nA@~@\r\nB@~@\r\n\r\n[Memo - Cast]\r\nC@~@\r\n" + dvdBody, "Extras", "A@~@\r\nB"},
        {"the next memo after a memo with a false end", "[Memo - Extras]\r\nA@~@\r\nB@~@\r\n[Memo - Cast]\r\nC@~@\r\n" + dvdBody,
         "Cast", "C"},
        {"a memo ending in the end mark", "[Memo - Notes]\r\nends @~@@~@\r\n" + dvdBody, "Notes", "ends @~@"},
        {"a missing memo block", dvdBody, "Extras", ""},
        {"a memo header at the end of the file", dvdBody + "[Memo - Notes]", "Notes", ""},
        {"a picture path that leaves the folder", dvdBody + "[Picture]\nPicture=../../x.jpg\n", "Picture", "x.jpg"},
        {"a Windows picture path", dvdBody + "[Picture]\nPicture=C:\\pics\\..\\y.jpg\n", "Picture", "y.jpg"},
        {"a picture that is only dots", dvdBody + "[Picture]\nPicture=..\n", "Picture", ""},
        {"a picture with control characters", dvdBody + "[Picture]\nPicture=a\tb\x01.jpg\n", "Picture", "ab.jpg"},
        {"a 300-character value", dvdBody + "[Cast & Crew]\nDirector=" + QString("d").repeated(300) + "\n",
         "Director", QString("d").repeated(300)},
        {"blank lines between sections and the other media's keys left out",
         "\r\n\r\n\r\n[Memo - Notes]\r\nN@~@\r\n\r\n\r\n[Basics]\r\n\r\nFormat=DVD\r\n\r\n[More Properties]\r\n"
         "Region Code=2\r\n",
         "Region Code", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tf::Title t = readText(c.text);
        // In one case a memo contains Format=Tape, which must not decide the medium.
        EXPECT_EQ(t.medium, QLatin1Char('D'));
        EXPECT_EQ(t.fields.value(c.field), c.expected);
        EXPECT_EQ(t.fields.value("Title"), c.text.contains("Title=Heat") ? "Heat" : "");
    }
}

TEST(TitleFileTest, OnlyTheThreeMediumWordsMakeATitle)
{
    // The word must match exactly: a change of case or a leading space is enough to refuse it.
    for (const char* format : {"dvd", "Laserdisc", "", "VHS", " DVD"}) {
        SCOPED_TRACE(format);
        EXPECT_FALSE(tf::readTitle(tf::parse(QString("[Basics]\r\nFormat=%1\r\n").arg(format))).has_value());
    }
    EXPECT_FALSE(tf::readTitle(tf::parse(QString("Title=Heat\r\n"))).has_value());
    // The length is given because the first byte is zero and would otherwise end the string: three
    // bytes, a space and six letters make 10.
    EXPECT_FALSE(tf::readTitle(tf::parse(QByteArray("\x00\xff\x01 binary", 10))).has_value());
    // The medium comes from Basics, whatever the keys of the file.
    const tf::Title t = readText("[Basics]\r\nFormat=LaserDisc\r\n[More Properties]\r\nRegion Code=2\r\nSides=4\r\n");
    EXPECT_EQ(t.medium, QLatin1Char('L'));
    EXPECT_EQ(t.fields.value("Sides"), "4");
    // The foreign key is dropped altogether, not kept with an empty value.
    EXPECT_FALSE(t.fields.contains("Region Code"));
}

TEST(TitleFileTest, CharactersOutsideTheCodePageAreReported)
{
    tf::Title t = sample('D');
    t.fields["Title"] = QString::fromUtf8("東京物語");
    bool lossless = true;
    const QByteArray bytes = tf::toBytes(t, &lossless);
    EXPECT_FALSE(lossless);
    // Each of the four characters becomes one question mark.
    EXPECT_EQ(readText(platform::win1252::decode(bytes)).fields.value("Title"), "????");
}

TEST(TitleFileTest, FileNamesReplaceWhatAFolderCannotHold)
{
    // Number 0 adds nothing; other numbers follow a space with at least two digits, so 1 gives 01
    // and 100 stays 100. Each forbidden character becomes one underscore, which is why the ">" and
    // the backslash side by side give two. Dots are replaced at the start only, so "A.I." keeps
    // both of its own.
    const struct {
        QString title;
        char medium;
        int number;
        QString expected;
    } cases[] = {
        {"Heat", 'T', 0, "Heat.twt"},
        {"AC/DC: Live?", 'T', 0, "AC_DC_ Live_.twt"},
        {"<a>\\b*c|d", 'D', 0, "_a__b_c_d.twd"},
        {"Tab\there\nnew", 'L', 0, "Tab_here_new.twl"},
        {"Heat", 'T', 1, "Heat 01.twt"},
        {"Heat", 'D', 10, "Heat 10.twd"},
        {"Heat", 'L', 99, "Heat 99.twl"},
        {"Heat", 'T', 100, "Heat 100.twt"},
        // Never a hidden file, never a bare extension.
        {"", 'T', 0, "_.twt"},
        {".hack", 'D', 0, "_hack.twd"},
        {"...And Justice", 'L', 2, "___And Justice 02.twl"},
        {"A.I.", 'D', 0, "A.I..twd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(tf::fileName(c.title, QLatin1Char(c.medium), c.number), c.expected);
    }
    // A long title is cut to fit a file name, never inside a character.
    const QString longName = tf::fileName(QString::fromUtf8("é").repeated(300), 'T', 42);
    EXPECT_LE(longName.toUtf8().size(), 255);
    EXPECT_TRUE(longName.endsWith(QString::fromUtf8("é 42.twt")));
    const QString emoji = tf::fileName(QString::fromUtf8("😀").repeated(100), 'D');
    EXPECT_LE(emoji.toUtf8().size(), 255);
    EXPECT_FALSE(emoji.contains(QChar(QChar::ReplacementCharacter)));
    // Each emoji is two UTF-16 units and ".twd" is four, so an odd size would mean that half a
    // surrogate pair was kept.
    EXPECT_EQ(emoji.size() % 2, 0);
}
