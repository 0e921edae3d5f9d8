// The text import without its dialog: how a line is cut into values, how
// lines and encodings are read, and the new collection it builds.
#include "testutil.h"

#include "DatabaseFault.h"
#include "DiskFull.h"
#include "WriteFault.h"
#include "formats/ImportText.h"
#include "core/AtomicFile.h"
#include "core/dao.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace ex = sc::exchange;

TEST(SplitLine, CutsAtSeparatorsOutsideQuotationMarksOnly)
{
    const struct {
        const char* line;
        const char* separator;
        const char* quote;
        QStringList values;
    } cases[] = {
        // A separator inside quotation marks is data; the marks go.
        {"\"A;B\";\"1999\"", ";", "\"", {"A;B", "1999"}},
        {"\"A;B\";\"1999\"", ";", "", {"\"A", "B\"", "\"1999\""}},
        // A mark opens a quotation only at the start of a value and closes
        // it only right before a separator or the line end; any other mark
        // is data, so a stray one never holds the separators after it.
        {"He said \"word\";x", ";", "\"", {"He said \"word\"", "x"}},
        {"a\"b;c;d", ";", "\"", {"a\"b", "c", "d"}},
        {"\"The 12\" Single\";\"2000\"", ";", "\"", {"The 12\" Single", "2000"}},
        {"\"\"Weird\" Al\";12\"", ";", "\"", {"\"Weird\" Al", "12\""}},
        {"x;\"y\"z\";w", ";", "\"", {"x", "y\"z", "w"}},
        {"x;\"a\" b;\"c\";d", ";", "\"", {"x", "a\" b;\"c", "d"}},
        // Two marks in a row in a quotation are one mark of the value, as the
        // Table export and spreadsheet programs write them.
        {"\"\"\"\";\"\"\"\"\"\"", ";", "\"", {"\"", "\"\""}},
        {"\"a\"\";\"\"b\";x", ";", "\"", {"a\";\"b", "x"}},
        {"\"x\"\"\";\"\"\"y\"", ";", "\"", {"x\"", "\"y"}},
        {"\"He said \"\"Stop\"\"\"", ";", "\"", {"He said \"Stop\""}},
        {"\"a\"\"\"b\";c", ";", "\"", {"a\"\"b", "c"}},   // a pair, then a lone mark
        // A quotation holding a lone mark that reaches a line break, or one
        // that reaches the line end, was none: its opening mark is data.
        {"\"Weird Al\" Yankovic Live;1999", ";", "\"", {"\"Weird Al\" Yankovic Live", "1999"}},
        {"\"Alien\" ;1979", ";", "\"", {"\"Alien\" ", "1979"}},
        {"\"a\"b;c", ";", "\"", {"\"a\"b", "c"}},
        {"x;\"a\" b;c;\"d\" e", ";", "\"", {"x", "\"a\" b", "c", "\"d\" e"}},
        {"\"x\" ;\"\" ;\"y", ";", "\"", {"\"x\" ", "\"\" ", "\"y"}},
        {"\"a\" b\r\nc;d", ";", "\"", {"\"a\" b\r\nc", "d"}},
        {"\"open;x", ";", "\"", {"\"open", "x"}},
        {"\"a\"\";b", ";", "\"", {"\"a\"\"", "b"}},
        // One without a lone mark runs over line breaks.
        {"\"a\r\nb\";c", ";", "\"", {"a\r\nb", "c"}},
        {"\"a\"\"\nb\";c", ";", "\"", {"a\"\nb", "c"}},
        // The characters a placeholder could be are plain data.
        {"Mail@home;x", ";", "\"", {"Mail@home", "x"}},
        {"a@b~c;d", ";", "\"", {"a@b~c", "d"}},
        {"a@b~c\\d;e", ";", "\"", {"a@b~c\\d", "e"}},
        {"C:\\Films\\x.jpg,1", ",", "", {"C:\\Films\\x.jpg", "1"}},
        // Empty values and values with blanks are kept as they are.
        {";", ";", "\"", {"", ""}},
        {" a ; b ;", ";", "\"", {" a ", " b ", ""}},
        {"\"\";x", ";", "\"", {"", "x"}},
        // Nothing left: no value at all.
        {"", ";", "\"", {}},
        {"\"\"", ";", "\"", {}},
        {"\"\"", ";", "", {"\"\""}},
        // Without a separator the line is one value.
        {"a;b", "", "\"", {"a;b"}},
        {"x\ty", "\t", "", {"x", "y"}},
        {"Amélie;\"天使;x\";€", ";", "\"", {"Amélie", "天使;x", "€"}},
        // A separator that is the quotation mark too only separates.
        {"a\"b\"c", "\"", "\"", {"a", "b", "c"}},
        {"\"a\"", "\"", "\"", {"", "a", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ex::SplitLine(QString::fromUtf8(c.line), c.separator, c.quote), c.values)
            << c.line << " / " << c.separator << " / " << c.quote;
        // The import cuts the UTF-8 bytes the same way.
        ASSERT_TRUE(ex::Utf8LineSplitter::handles(c.separator, c.quote));
        ex::Utf8LineSplitter bytes(c.separator, c.quote);
        QStringList fromBytes;
        for (QByteArrayView v : bytes.split(QByteArrayView(c.line)))
            fromBytes << QString::fromUtf8(v);
        EXPECT_EQ(fromBytes, c.values) << c.line << " / " << c.separator << " / " << c.quote;
    }
    EXPECT_FALSE(ex::Utf8LineSplitter::handles("§", "\""));
    EXPECT_FALSE(ex::Utf8LineSplitter::handles(";", "«"));
    EXPECT_EQ(ex::SplitLine("Amélie§«2001«§«x", "§", "«"), QStringList({"Amélie", "2001", "«x"}));
}

TEST(SplitLine, CountCharCountsUpToAndIncludingThePosition)
{
    EXPECT_EQ(ex::CountChar("a\"b\"c", 1, "\""), 0);
    EXPECT_EQ(ex::CountChar("a\"b\"c", 2, "\""), 1);
    EXPECT_EQ(ex::CountChar("a\"b\"c", 4, "\""), 2);
    EXPECT_EQ(ex::CountChar("a\"b\"c", 99, "\""), 2);
    EXPECT_EQ(ex::CountChar("a\"b\"c", 4, ""), 0);
}

TEST(ImportProperties, EveryFieldButIDAndCart)
{
    EXPECT_EQ(ex::ImportableProperties('T').size(), 48);
    EXPECT_EQ(ex::ImportableProperties('L').size(), 45);
    EXPECT_EQ(ex::ImportableProperties('D').size(), 50);
    for (QChar m : {QChar('T'), QChar('L'), QChar('D')}) {
        const QStringList p = ex::ImportableProperties(m);
        EXPECT_FALSE(p.contains("ID"));
        EXPECT_FALSE(p.contains("Cart"));
        for (const QString& shared : sc::schema::sharedTitleFields())
            EXPECT_TRUE(p.contains(shared)) << shared.toStdString();
    }
}

class TextLinesTest : public TempHome {
protected:
    QStringList linesOf(const QByteArray& bytes, qint64* count = nullptr, bool* utf8 = nullptr,
                        const QString& quote = QString(), const QString& separator = ";")
    {
        const QString file = path("in.txt");
        writeAll(file, bytes);
        ex::TextLines lines(file, quote, separator);
        if (count)
            *count = lines.lineCount();
        if (utf8)
            *utf8 = lines.utf8();
        QStringList out;
        QString l;
        while (lines.next(&l))
            out << l;
        return out;
    }
};

TEST_F(TextLinesTest, LinesEndInCarriageReturnLineFeedOrEitherAlone)
{
    const struct {
        QByteArray bytes;
        QStringList lines;
        const char* quote = "";
        const char* separator = ";";
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {"a\rb\r\n", {"a", "b"}},
        {"a\rb\rc", {"a", "b", "c"}},
        {"x\r", {"x"}},
        {"x;y\r\r\n", {"x;y", ""}},   // CR, then CR LF: no CR stays in a value
        {"\n\r", {"", ""}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB\xBF\r\n", {""}},
        // Inside an open quotation a line break belongs to the line.
        {"\"one\r\ntwo\";x\r\nnext", {"\"one\r\ntwo\";x", "next"}, "\""},
        {"\"a\rb\nc\"\rd", {"\"a\rb\nc\"", "d"}, "\""},
        {"\"\";\"x\"\r\ny", {"\"\";\"x\"", "y"}, "\""},
        {"\"open\r\nto the end", {"\"open\r\nto the end"}, "\""},
        {"\"one\r\ntwo\";x\r\nnext", {"\"one", "two\";x", "next"}},   // no quotation mark chosen
        // A mark that opens no quotation holds no line break.
        {"\"The 12\" Single\";\"2000\"\r\n\"Heat\";\"1995\"\r\n", {"\"The 12\" Single\";\"2000\"", "\"Heat\";\"1995\""},
         "\""},
        {"a\"b\r\nc;d\"\r\ne", {"a\"b", "c;d\"", "e"}, "\""},
        {"x;\"\"\r\ny", {"x;\"\"", "y"}, "\""},
        // Inside a quotation a mark before anything but a separator or a
        // line break is data; the quotation goes on, but not over a line
        // break: one holding such a mark was none.
        {"\"a\"b\r\nc\"\r\nd", {"\"a\"b", "c\"", "d"}, "\""},
        {"x;\"a\";b\"\r\nc", {"x;\"a\";b\"", "c"}, "\""},
        {"\"Weird Al\" Yankovic Live;1999\r\nHeat;1995\r\nRan;1985\r\n\"Heroes\";1977\r\nBrazil;1985\r\n",
         {"\"Weird Al\" Yankovic Live;1999", "Heat;1995", "Ran;1985", "\"Heroes\";1977", "Brazil;1985"}, "\""},
        {"\"Alien\" ;1979\n\"Heat\"\r\n", {"\"Alien\" ;1979", "\"Heat\""}, "\""},
        {"x;\"a\" b;\"c\r\nd\";e\r\nf", {"x;\"a\" b;\"c\r\nd\";e", "f"}, "\""},
        {"\"a;\"b\" c\r\nd\"\r\ne", {"\"a;\"b\" c", "d\"", "e"}, "\""},
        // Doubled marks are no lone marks.
        {"\"a\"\"b\r\nc\"\r\nd", {"\"a\"\"b\r\nc\"", "d"}, "\""},
        {"\"He said \"\"Stop\"\"\r\nThen he left\";1\r\nx", {"\"He said \"\"Stop\"\"\r\nThen he left\";1", "x"},
         "\""},
        // A separator beyond ASCII closes a quotation only as a whole
        // character, in UTF-8 and in Windows-1252.
        {QString("\"a\r\nb\"§c\r\nd").toUtf8(), {"\"a\r\nb\"§c", "d"}, "\"", "§"},
        {QString("x§\"a\r\nb\"§c").toUtf8(), {"x§\"a\r\nb\"§c"}, "\"", "§"},
        {"\"a\r\nb\"\xA7" "c\r\nd", {"\"a\r\nb\"§c", "d"}, "\"", "§"},
        // A character that shares only a byte with the separator is none.
        {QString("\"a\r\nb\"¨c\r\nd").toUtf8(), {"\"a", "b\"¨c", "d"}, "\"", "§"},
    };
    for (const auto& c : cases) {
        qint64 count = -1;
        EXPECT_EQ(linesOf(c.bytes, &count, nullptr, c.quote, c.separator), c.lines) << c.bytes.toStdString();
        EXPECT_EQ(count, c.lines.size()) << c.bytes.toStdString();
    }
    // Where a quotation began that the end of the file finds open, counting
    // every line break of the file.
    const struct {
        QByteArray bytes;
        qint64 line;
        const char* separator = ";";
    } open[] = {
        {"Alien;1979\r\nHeat;1995\r\n\"Solaris;1972\r\nStalker;1979\r\n", 3},
        {"\"a\r\nb\";x\r\n\"c", 3},
        {"a\rb\r\n\n;\"c\"\"d", 4},
        {"a\rb\r\n\n;\"c\"d", 0},   // a lone mark: the quotation was none
        {"\"The 12\" Single\";\"2000\"\r\n", 0},
        {"\"closed\"", 0},
        {"\"a\"", 0, ""},
        {"\"a\";\"b", 1},
        {"\"a\";\"b", 0, ""},   // without a separator "; is a lone mark
        {"x\"y\r\n", 0},
        {"\"Weird Al\" Yankovic;1999\r\nHeat;1995", 0},
        {"\"a\"\"\r\nb\r\n\r\nc;1", 1},
    };
    for (const auto& c : open) {
        writeAll(path("in.txt"), c.bytes);
        EXPECT_EQ(ex::TextLines(path("in.txt"), "\"", c.separator).unclosedQuotationLine(), c.line)
            << c.bytes.toStdString();
    }
    // A separator beyond ASCII in either encoding.
    writeAll(path("in.txt"), "\"a\r\nb\"\xA7\"c\"\r\nd\xA7\"e\r\n");
    EXPECT_EQ(linesOf(readAll(path("in.txt")), nullptr, nullptr, "\"", "§"),
              (QStringList{"\"a\r\nb\"§\"c\"", "d§\"e\r\n"}));
    EXPECT_EQ(ex::TextLines(path("in.txt"), "\"", "§").unclosedQuotationLine(), 3);
    EXPECT_EQ(linesOf(QString("\"a\r\nb\"§\"c\"\r\nd§\"e\"").toUtf8(), nullptr, nullptr, "\"", "§"),
              (QStringList{"\"a\r\nb\"§\"c\"", "d§\"e\""}));

    // A CR LF split across reads is one line end; a quotation open across
    // reads holds its line breaks.
    for (const qsizetype at : {qsizetype(64 * 1024), qsizetype(1 << 20)}) {
        QByteArray split = QByteArray(at - 1, 'a') + "\r\nb\r\n";
        EXPECT_EQ(linesOf(split), (QStringList{QString(at - 1, 'a'), "b"})) << at;
        QByteArray quoted = "\"" + QByteArray(at, 'q') + "\r\n" + QByteArray(at, 'r') + "\"\nz";
        EXPECT_EQ(linesOf(quoted, nullptr, nullptr, "\"").size(), 2) << at;
    }
    // Lines longer than a read and lines split across reads.
    QByteArray big;
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray line = QByteArray(i % 7 == 0 ? 900 : 300, char('a' + i % 26)) + QByteArray::number(i);
        big += line + (i % 2 ? "\r\n" : "\n");
        expected << QString::fromLatin1(line);
    }
    big += QByteArray(3 << 20, 'z');
    expected << QString(3 << 20, 'z');
    EXPECT_EQ(linesOf(big), expected);
}

TEST_F(TextLinesTest, ALongLineOfValuesThatOpenNoQuotationIsReadInOnePass)
{
    // Each value starts with a mark and holds a lone one, so each is read
    // again as plain text; a reader that looked ahead to the line break
    // for every one of them would take hours over this line.
    QByteArray line;
    for (int i = 0; i < 100000; ++i)
        line += "\"x\" ;\"\" ;";
    line += "\"a\r\nb\";\"c\"";
    qint64 count = 0;
    const QStringList lines = linesOf(line + "\r\nlast\r\n", &count, nullptr, "\"");
    ASSERT_EQ(count, 2);
    EXPECT_EQ(lines.value(1), "last");
    const QString text = lines.value(0);
    EXPECT_EQ(text.toUtf8(), line);
    const QStringList values = ex::SplitLine(text, ";", "\"");
    ASSERT_EQ(values.size(), 200002);
    EXPECT_EQ(values[0], "\"x\" ");
    EXPECT_EQ(values[199999], "\"\" ");
    EXPECT_EQ(values[200000], "a\r\nb");
    EXPECT_EQ(values[200001], "c");
    ex::Utf8LineSplitter bytes(";", "\"");
    const auto& pieces = bytes.split(line);
    ASSERT_EQ(pieces.size(), size_t(200002));
    EXPECT_EQ(pieces[1], "\"\" ");
    EXPECT_EQ(pieces[200000], "a\r\nb");
}

TEST_F(TextLinesTest, EncodingIsUtf8WhenTheFileIsUtf8ElseWindows1252)
{
    const struct {
        const char* name;
        QByteArray bytes;
        bool utf8;
        QString first;
    } cases[] = {
        {"UTF-8 with byte order mark", "\xEF\xBB\xBFTitle;Amélie\r\n", true, "Title;Amélie"},
        {"UTF-8 without it", "Amélie;天使\n", true, "Amélie;天使"},
        {"Windows-1252", "Am\xE9lie;\x80 5\r\n", false, "Amélie;€ 5"},
        {"mostly UTF-8, one stray byte late", "Amélie\n" + QByteArray(5000, 'x') + "\n\xE9t\xE9\n", false,
         "AmÃ©lie"},
        {"a cut-off sequence at the end", "ok\n\xC3", false, "ok"},
        {"plain ASCII", "Alien;1979\r\n", true, "Alien;1979"},
    };
    for (const auto& c : cases) {
        bool utf8 = false;
        const QStringList lines = linesOf(c.bytes, nullptr, &utf8);
        EXPECT_EQ(utf8, c.utf8) << c.name;
        EXPECT_EQ(lines.value(0), c.first) << c.name;
    }
    EXPECT_TRUE(errorOf([this] { ex::TextLines l(path("missing.txt")); })
                    .startsWith("The Text File '" + path("missing.txt") + "' could not be read."));
    EXPECT_TRUE(errorOf([this] { ex::TextLines l(root()); }).startsWith("The Text File '"));
}

// ------------------------------------------------------------ the import

class TextImportTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        templ = shareDir() + "data06.kll";
        connect = sc::schema::collectionConnect(sc::schema::defaultEnginePassword());
        target = path("New.twdb");
        pictures = path("app/Pictures");
        QDir().mkpath(path("texts"));
    }

    // Two text files whose first titles name one picture of the texts
    // folder (red): the first long enough to run on after copying it, the
    // second that one title. Returns the picture's bytes.
    QByteArray twoImportsOfOnePicture(const QString& name)
    {
        makeImage(path("texts/" + name), Qt::red);
        QByteArray first = "Alien;" + name.toUtf8() + "\n";
        for (int i = 0; i < 300; ++i)
            first += "T" + QByteArray::number(i) + ";\n";
        writeAll(path("texts/first.txt"), first);
        writeAll(path("texts/second.txt"), "Alien again;" + name.toUtf8() + "\n");
        return readAll(path("texts/" + name));
    }

    ex::TextImportResult import(const QByteArray& text, QChar medium, const QStringList& properties,
                                const QString& quote = "\"", const QString& separator = ";")
    {
        const QString file = path("texts/in.txt");
        writeAll(file, text);
        ex::TextImportRequest r;
        r.textFile = file;
        r.medium = medium;
        r.separator = separator;
        r.quote = quote;
        r.properties = properties;
        r.pictureFolder = pictures;
        return ex::ImportTextFile(r, templ, connect, target);
    }

    // ID and the named fields of every title of a table, in key order.
    QList<QStringList> titles(const QString& table, const QStringList& fields)
    {
        auto db = dao::Database::open(target, connect);
        auto rs = db->openRecordset(table);
        QList<QStringList> out;
        if (rs->recordCount() == 0)
            return out;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QStringList r{rs->field("ID")};
            for (const QString& f : fields)
                r << (rs->isNull(f) ? QStringLiteral("<null>") : rs->field(f));
            out << r;
        }
        return out;
    }

    void makeImage(const QString& file, Qt::GlobalColor color)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(file, "PNG"));
    }

    QString templ, connect, target, pictures;
};

TEST_F(TextImportTest, EveryNonEmptyLineWithATitleBecomesATitleNumberedInFileOrder)
{
    const QByteArray text = "Title;Year;Genre;Studio\r\n"      // names: imported like any line
                            "\"Alien\";\"1979\";\"Sci-Fi\"\r\n"
                            "\r\n"
                            ";1980;Drama\r\n"                  // no title: uses no number
                            "\"Heat; Director's Cut\";1995;;Warner;extra;more\r\n"
                            "Mail@home;2000\r\n"
                            "Tilde~and@;2001\r\n"
                            "Back\\slash@~;2002;\"x;y\"\r\n"
                            "\n"
                            "\"\"\r\n"                         // no value at all
                            "Last";                           // no line break at the end
    const QStringList properties{"Title", "Year", "Genre", "Studio"};
    std::vector<qint64> seen;
    qint64 total = -1;
    const QString file = path("texts/in.txt");
    writeAll(file, text);
    ex::TextImportRequest r{file, 'D', ";", "\"", properties, pictures};
    const auto result =
        ex::ImportTextFile(r, templ, connect, target,
                           {[&](qint64 n) { total = n; }, [&](qint64 n) { seen.push_back(n); }});
    EXPECT_EQ(total, 11);
    EXPECT_EQ(result.lines, 11);
    EXPECT_EQ(result.titles, 7);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 11);

    EXPECT_EQ(titles("DVD", {"Title", "Year", "Genre", "Studio"}),
              (QList<QStringList>{{"1", "Title", "Year", "Genre", "Studio"},
                                  {"2", "Alien", "1979", "Sci-Fi", ""},
                                  {"3", "Heat; Director's Cut", "1995", "", "Warner"},
                                  {"4", "Mail@home", "2000", "", ""},
                                  {"5", "Tilde~and@", "2001", "", ""},
                                  {"6", "Back\\slash@~", "2002", "x;y", ""},
                                  {"7", "Last", "", "", ""}}));
    // Fields no value reached are empty text, the ratings "0"; the other
    // tables stay empty; the collection is the user's own.
    EXPECT_EQ(titles("DVD", {"Notes", "Cart", "StarsMovie", "StarsVideo", "StarsAudio", "StarsExtras", "Picture"})
                  .value(1),
              (QStringList{"2", "", "", "0", "0", "0", "0", ""}));
    EXPECT_TRUE(titles("Tape", {"Title"}).isEmpty());
    EXPECT_TRUE(titles("LD", {"Title"}).isEmpty());
    auto db = dao::Database::open(target, connect);
    auto data = db->openRecordset("Data");
    data->moveFirst();
    EXPECT_EQ(data->field("Status"), "1");
    EXPECT_EQ(data->field("Version"), "3.0");
    EXPECT_EQ(data->recordCount(), 1);
}

TEST_F(TextImportTest, LineBreaksEndTitlesOutsideQuotationsAndStayInValuesInside)
{
    const struct {
        const char* name;
        QByteArray text;
        const char* quote;
        QList<QStringList> titles;   // ID, Title, Notes, Year
        qint64 lines;
    } cases[] = {
        {"CR alone", "Alien;;1979\rHeat;;1995\rMatrix;;1999", "\"",
         {{"1", "Alien", "", "1979"}, {"2", "Heat", "", "1995"}, {"3", "Matrix", "", "1999"}}, 3},
        {"CR CR LF", "Alien;;1979\r\r\nHeat;;1995\r\n", "\"",
         {{"1", "Alien", "", "1979"}, {"2", "Heat", "", "1995"}}, 3},
        {"memo with CR LF and LF", "\"Alien\";\"In space\r\nno one\ncan hear\";\"1979\"\r\n\"Heat\";\"\";\"1995\"\r\n",
         "\"", {{"1", "Alien", "In space\r\nno one\ncan hear", "1979"}, {"2", "Heat", "", "1995"}}, 2},
        {"quotes off: every break ends a line", "Alien;\"a\r\nb\";1979\r\n", "",
         {{"1", "Alien", "\"a", ""}, {"2", "b\"", "1979", ""}}, 2},
        {"a mark inside a value is data", "\"The 12\" Single\";\"\";\"2000\"\r\nAlien 2\";;1986\r\nHeat;;1995\r\n",
         "\"", {{"1", "The 12\" Single", "", "2000"}, {"2", "Alien 2\"", "", "1986"}, {"3", "Heat", "", "1995"}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = import(c.text, 'T', {"Title", "Notes", "Year"}, c.quote);
        EXPECT_EQ(result.lines, c.lines);
        EXPECT_EQ(titles("Tape", {"Title", "Notes", "Year"}), c.titles);
    }
}

TEST_F(TextImportTest, QuotationMarksReadAsTheWriterOfTheFileMeantThem)
{
    const QString file = path("texts/in.txt");
    auto neverClosed = [&](int line) {
        return "The Text File '" + file + "' could not be read.\nThe quotation mark in line " +
               QString::number(line) + " opens a value that is never closed.";
    };
    const struct {
        const char* name;
        QByteArray text;
        QList<QStringList> titles;   // ID, Title, Year, Notes
        QString error = {};          // a refusal: no collection
    } cases[] = {
        {"a title that starts with a quoted name, one title per line and its marks kept",
         "\"Weird Al\" Yankovic Live;1999\r\nHeat;1995\r\nRan;1985\r\n\"Heroes\";1977\r\nBrazil;1985\r\n",
         {{"1", "\"Weird Al\" Yankovic Live", "1999", ""},
          {"2", "Heat", "1995", ""},
          {"3", "Ran", "1985", ""},
          {"4", "Heroes", "1977", ""},
          {"5", "Brazil", "1985", ""}}},
        {"the same in the last line, without a line break", "Heat;1995\n\"Weird Al\" Yankovic Live;1999",
         {{"1", "Heat", "1995", ""}, {"2", "\"Weird Al\" Yankovic Live", "1999", ""}}},
        {"a lone mark past a line break: the quotation before it was none either",
         "\"Heat;1995\r\nRan\" ;1985\r\n", {{"1", "\"Heat", "1995", ""}, {"2", "Ran\" ", "1985", ""}}},
        {"a mark inside a quoted value, as the older export wrote it",
         "\"The 12\" Single\";\"2000\"\r\n\"Heat\";\"1995\"\r\n",
         {{"1", "The 12\" Single", "2000", ""}, {"2", "Heat", "1995", ""}}},
        {"a blank after the closing mark: a title and its year", "\"Alien\" ;1979\r\nHeat;1995\r\n\"Alien\" ;1979",
         {{"1", "\"Alien\" ", "1979", ""}, {"2", "Heat", "1995", ""}, {"3", "\"Alien\" ", "1979", ""}}},
        {"a spreadsheet program's file: marks doubled, line breaks in quotations",
         "\"Title\";\"Year\";\"Notes\"\r\n"
         "\"The \"\"Lost\"\" Reel\";1931;\"He said \"\"Stop\"\"\r\nThen he left\"\r\n"
         "\"a\"\";\"\"b\";;\"line one\nline two; \"\"quoted\"\"\rthree\"\r\n"
         "\"\"\"\";\"\";\"\"\"\"\"\"\r\n"
         "\"\"\"Weird Al\"\" Yankovic\";\"1999\";\"\"\"\r\n\"\"\"\r\n"
         "Alien;1979;\r\n",
         {{"1", "Title", "Year", "Notes"},
          {"2", "The \"Lost\" Reel", "1931", "He said \"Stop\"\r\nThen he left"},
          {"3", "a\";\"b", "", "line one\nline two; \"quoted\"\rthree"},
          {"4", "\"", "", "\"\""},
          {"5", "\"Weird Al\" Yankovic", "1999", "\"\r\n\""},
          {"6", "Alien", "1979", ""}}},
        {"a quotation that only the end of the file closes", "Alien;1979\r\nHeat;1995\r\n\"Solaris;1972\r\nStalker;1979\r\n",
         {}, neverClosed(3)},
        {"the same with doubled marks in it", "Heat;1995\r\nRan;1985;\"He said \"\"Stop\"\"\r\nThen he left;1\r\n",
         {}, neverClosed(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target);
        const QString error = errorOf([&] { import(c.text, 'T', {"Title", "Year", "Notes"}); });
        EXPECT_EQ(error, c.error);
        if (!c.error.isEmpty()) {
            EXPECT_FALSE(QFile::exists(target));
        } else if (error.isEmpty()) {
            EXPECT_EQ(titles("Tape", {"Title", "Year", "Notes"}), c.titles);
        }
    }
}

TEST_F(TextImportTest, QuotesOffKeepTheMarksAndCutAtEverySeparator)
{
    import("\"Alien; the first\";1979\r\n", 'T', {"Title", "Year", "Genre"}, "");
    EXPECT_EQ(titles("Tape", {"Title", "Year", "Genre"}),
              (QList<QStringList>{{"1", "\"Alien", " the first\"", "1979"}}));
}

TEST_F(TextImportTest, SeparatorsBeyondASCIIAndBrokenUTF8AreCutAsText)
{
    // Windows-1252 text with "§" between the values.
    import("Am\xE9lie\xA7\x80 5\xA7" "2001\r\n", 'D', {"Title", "Price", "Year"}, "", "§");
    EXPECT_EQ(titles("DVD", {"Title", "Price", "Year"}), (QList<QStringList>{{"1", "Amélie", "€ 5", "2001"}}));
    // The same separator in UTF-8 after a quoted value over two lines.
    import(QString("\"Heat\r\nDirector's Cut\"§1995\r\nRan§1985\r\n").toUtf8(), 'T', {"Title", "Year"}, "\"", "§");
    EXPECT_EQ(titles("Tape", {"Title", "Year"}),
              (QList<QStringList>{{"1", "Heat\r\nDirector's Cut", "1995"}, {"2", "Ran", "1985"}}));
    // A byte order mark, then a byte that is no UTF-8: replaced, never stored broken.
    import("\xEF\xBB\xBF" "Am\xE9lie;2001\r\nHeat;1995\r\n", 'T', {"Title", "Year"});
    EXPECT_EQ(titles("Tape", {"Title", "Year"}),
              (QList<QStringList>{{"1", QString("Am") + QChar(0xFFFD) + "lie", "2001"}, {"2", "Heat", "1995"}}));
    // The same lines in Windows-1252 and in UTF-8 give the same titles.
    import("Am\xE9lie;\"\x80 5\"\r\n", 'L', {"Title", "Price"});
    const auto from1252 = titles("LD", {"Title", "Price"});
    import(QString("Amélie;\"€ 5\"\r\n").toUtf8(), 'L', {"Title", "Price"});
    EXPECT_EQ(titles("LD", {"Title", "Price"}), from1252);
    EXPECT_EQ(from1252, (QList<QStringList>{{"1", "Amélie", "€ 5"}}));
}

TEST_F(TextImportTest, PositionsAssignTheirPropertyAndTheLaterPositionWins)
{
    import("a|b|c|d|e\n", 'L', {"Title", ex::NotAssigned(), "Sides", "Sides", "Unknown"}, "", "|");
    EXPECT_EQ(titles("LD", {"Title", "Sides"}), (QList<QStringList>{{"1", "a", "d"}}));
    // A property of another medium or an unknown one fills nothing.
    import("a|b\n", 'T', {"Title", "Sides"}, "", "|");
    EXPECT_EQ(titles("Tape", {"Title"}), (QList<QStringList>{{"1", "a"}}));
    // Lending fields are importable like any other.
    import("a|Anna|01.02.2003\n", 'D', {"Title", "Customer", "RentDate"}, "", "|");
    EXPECT_EQ(titles("DVD", {"Title", "Customer", "RentDate"}),
              (QList<QStringList>{{"1", "a", "Anna", "01.02.2003"}}));
}

TEST_F(TextImportTest, PicturesAreCopiedIntoThePictureFolderUnderAFreeName)
{
    makeImage(path("elsewhere/alien.png"), Qt::red);
    makeImage(path("texts/covers/heat.png"), Qt::blue);
    makeImage(path("texts/same.png"), Qt::green);
    makeImage(pictures + "/same.png", Qt::green);         // identical: used as it is
    makeImage(path("texts/other/taken.png"), Qt::yellow);
    makeImage(pictures + "/taken.png", Qt::black);        // different: never replaced
    makeImage(pictures + "/taken (2).png", Qt::gray);
    writeAll(path("texts/notes.txt"), "not a picture");
    // Only a regular file, links followed, that reads as a picture is taken.
    writeAll(path("texts/fake.jpg"), QByteArray(2000, 'x'));
    writeAll(path("texts/fake.bmp"), "BM" + QByteArray(200, 'x'));
    writeAll(path("elsewhere/secret.txt"), "user:secret");
    ASSERT_TRUE(QFile::link(path("elsewhere/secret.txt"), path("texts/shadow.jpg")));
    ASSERT_TRUE(QFile::link(path("elsewhere/alien.png"), path("texts/linked.png")));
    QDir().mkpath(path("texts/folder.png"));
    QDir().mkpath(path("texts/x.jpg"));
    const QByteArray redBytes = readAll(path("elsewhere/alien.png"));

    const QByteArray text = "Alien;" + path("elsewhere/alien.png").toUtf8() + "\n"
                            "Alien again;" + path("elsewhere/alien.png").toUtf8() + "\n"
                            "Heat;covers/heat.png\n"
                            "Missing;covers/none.png\n"
                            "Same;same.png\n"
                            "Taken;other/taken.png\n"
                            "Text;notes.txt\n"
                            "Folder;folder.png\n"
                            "Fake;fake.jpg\n"
                            "Fake bitmap;fake.bmp\n"
                            "Shadow;shadow.jpg\n"
                            "Linked;linked.png\n"
                            "Folder 2;x.jpg\n";
    const QString file = path("texts/in.txt");
    writeAll(file, text);
    ex::TextImportRequest r{file, 'D', ";", "\"", {"Title", "Picture"}, pictures};
    ex::ImportTextFile(r, templ, connect, target);
    EXPECT_EQ(titles("DVD", {"Title", "Picture"}),
              (QList<QStringList>{{"1", "Alien", "alien.png"},
                                  {"2", "Alien again", "alien.png"},
                                  {"3", "Heat", "heat.png"},
                                  {"4", "Missing", ""},
                                  {"5", "Same", "same.png"},
                                  {"6", "Taken", "taken (3).png"},
                                  {"7", "Text", ""},
                                  {"8", "Folder", ""},
                                  {"9", "Fake", ""},
                                  {"10", "Fake bitmap", ""},
                                  {"11", "Shadow", ""},
                                  {"12", "Linked", "alien.png"},
                                  {"13", "Folder 2", ""}}));
    EXPECT_EQ(readAll(pictures + "/alien.png"), redBytes);
    EXPECT_EQ(readAll(pictures + "/taken (3).png"), readAll(path("texts/other/taken.png")));
    EXPECT_NE(readAll(pictures + "/taken.png"), readAll(path("texts/other/taken.png")));
    QStringList inFolder = QDir(pictures).entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    inFolder.sort();
    EXPECT_EQ(inFolder,
              QStringList({"alien.png", "heat.png", "same.png", "taken (2).png", "taken (3).png", "taken.png"}));

    // Past the size cap a picture is not taken.
    QImage noise(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noise.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, (x * y * 13) % 256));
    ASSERT_TRUE(noise.save(path("texts/big.png"), "PNG"));
    ASSERT_GT(QFileInfo(path("texts/big.png")).size(), 1000);
    ex::PictureImport small(path("texts"), path("small"), 1000);
    EXPECT_EQ(small.take("big.png"), "");
    EXPECT_EQ(small.take("same.png"), "same.png");
}

TEST_F(TextImportTest, AFailedImportTakesBackThePicturesItCopiedAndNoOther)
{
    makeImage(path("texts/alien.png"), Qt::red);
    makeImage(path("texts/heat.png"), Qt::blue);
    makeImage(path("texts/same.png"), Qt::green);
    makeImage(pictures + "/same.png", Qt::green);   // there before: used as it is
    makeImage(pictures + "/heat.png", Qt::black);   // there before: the copy takes another name
    const QByteArray same = readAll(pictures + "/same.png"), heat = readAll(pictures + "/heat.png");
    QByteArray text = "Alien;alien.png\nHeat;heat.png\nSame;same.png\n";
    for (int i = 0; i < 400; ++i)
        text += "T" + QByteArray::number(i) + ";;" + QByteArray(1000, 'n') + "\n";
    writeAll(path("texts/in.txt"), text);
    const ex::TextImportRequest r{path("texts/in.txt"), 'T', ";", "\"", {"Title", "Picture", "Notes"}, pictures};
    auto folder = [&] {
        QStringList names = QDir(pictures).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };

    const struct {
        const char* name;
        std::function<std::shared_ptr<void>()> fault;
    } cases[] = {
        {"engine fails while adding", [] { return std::make_shared<DatabaseFault>(QStringList{"INSERT"}); }},
        {"disk full mid-way", [] { return std::make_shared<DiskFull>(64 * 1024); }},
        {"rename refused", [] {
             platform::setAtomicWriteHook([](const QString&) { return false; });
             return std::shared_ptr<void>(nullptr, [](void*) { platform::setAtomicWriteHook({}); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        {
            const auto fault = c.fault();
            error = errorOf([&] { ex::ImportTextFile(r, templ, connect, target); });
        }
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(folder(), QStringList({"heat.png", "same.png"}));
        EXPECT_EQ(readAll(pictures + "/heat.png"), heat);
        EXPECT_EQ(readAll(pictures + "/same.png"), same);
    }
    // An import that works keeps its copies.
    ex::ImportTextFile(r, templ, connect, target);
    EXPECT_EQ(folder(), QStringList({"alien.png", "heat (2).png", "heat.png", "same.png"}));
    EXPECT_EQ(titles("Tape", {"Picture"}).mid(0, 3),
              (QList<QStringList>{{"1", "alien.png"}, {"2", "heat (2).png"}, {"3", "same.png"}}));
}

// Two imports at once copy the same picture: the second never takes the
// first one's copy as its own while the first may still take it back, so
// when the first fails, the second keeps its picture.
TEST_F(TextImportTest, AFailedImportNeverTakesBackAPictureAnotherImportUses)
{
    const QByteArray red = twoImportsOfOnePicture("alien.png");
    const QString second = path("Second.twdb");
    ex::TextImportRequest r{path("texts/first.txt"), 'T', ";", "\"", {"Title", "Picture"}, pictures};
    // The first import's collection cannot be given its name.
    platform::setAtomicWriteHook([&](const QString& file) { return file != target; });

    ex::TextImportProgress meanwhile;
    bool ran = false;
    meanwhile.step = [&](qint64) {
        if (ran)
            return;
        ran = true;
        // The first import has copied the picture: the second runs whole.
        ASSERT_TRUE(QFile::exists(pictures + "/alien.png"));
        ex::TextImportRequest other = r;
        other.textFile = path("texts/second.txt");
        ex::ImportTextFile(other, templ, connect, second);
    };
    EXPECT_FALSE(errorOf([&] { ex::ImportTextFile(r, templ, connect, target, meanwhile); }).isEmpty());
    platform::setAtomicWriteHook({});
    ASSERT_TRUE(ran);
    ASSERT_FALSE(QFile::exists(target));

    auto db = dao::Database::open(second, connect);
    auto rs = db->openRecordset("Tape");
    rs->moveFirst();
    const QString picture = rs->field("Picture");
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(readAll(pictures + "/" + picture), red) << picture.toStdString();
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files), QStringList{picture});
}

// An import whose record no other import can read (its program folder
// unusable, or full) makes its copies all the same; the other import sees no
// claim on the first one's picture and uses it. When the first one fails, the
// other's picture stays and shows.
TEST_F(TextImportTest, AnImportWhoseClaimNoOtherCanSeeTakesBackNoPictureWhenItFails)
{
    const QByteArray red = twoImportsOfOnePicture("cover.png");
    const QString second = path("Second.twdb");
    const QByteArray working = qgetenv("SCENECASE_HOME");
    writeAll(path("not a folder"), "x");
    bool firstRuns = false;   // while the first import writes (the fault is its alone)
    const struct {
        const char* name;
        QByteArray programFolder;   // the first import's
        std::function<platform::FileFault(const QString& path)> recordFault;
    } cases[] = {
        {"program folder is a file", QFile::encodeName(path("not a folder")), {}},
        {"program folder's disk full", working,
         [](const QString&) { return WriteFault::fullAfter(0); }},
        {"program folder's disk fills in the record's first lines", working,
         [](const QString&) { return WriteFault::fullAfter(100); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(pictures).removeRecursively();
        QFile::remove(second);
        const WriteFault fault([&](const QString& p) {
            return firstRuns && c.recordFault && p.startsWith(platform::writeRecordFolder()) ? c.recordFault(p)
                                                                                              : WriteFault::none();
        });
        ex::TextImportRequest r{path("texts/first.txt"), 'T', ";", "\"", {"Title", "Picture"}, pictures};
        // The first import's collection cannot be given its name.
        platform::setAtomicWriteHook([&](const QString& file) { return file != target; });
        ex::TextImportProgress meanwhile;
        bool ran = false;
        meanwhile.step = [&](qint64) {
            if (ran)
                return;
            ran = true;
            // The first import has copied the picture: the second runs whole,
            // with a program folder that works.
            ASSERT_TRUE(QFile::exists(pictures + "/cover.png"));
            firstRuns = false;
            qputenv("SCENECASE_HOME", working);
            ex::TextImportRequest other = r;
            other.textFile = path("texts/second.txt");
            ex::ImportTextFile(other, templ, connect, second);
            qputenv("SCENECASE_HOME", c.programFolder);
            firstRuns = true;
        };
        qputenv("SCENECASE_HOME", c.programFolder);
        firstRuns = true;
        const QString error = errorOf([&] { ex::ImportTextFile(r, templ, connect, target, meanwhile); });
        firstRuns = false;
        qputenv("SCENECASE_HOME", working);
        platform::setAtomicWriteHook({});
        EXPECT_FALSE(error.isEmpty());
        ASSERT_TRUE(ran);
        ASSERT_FALSE(QFile::exists(target));

        // The second collection's title names the first one's copy, and it
        // is there and reads as the picture.
        auto db = dao::Database::open(second, connect);
        auto rs = db->openRecordset("Tape");
        rs->moveFirst();
        EXPECT_EQ(rs->field("Picture"), "cover.png");
        EXPECT_EQ(readAll(pictures + "/" + rs->field("Picture")), red);
        const QImage shown(pictures + "/" + rs->field("Picture"));
        EXPECT_EQ(shown.isNull() ? QRgb(0) : shown.pixel(1, 1), QColor(Qt::red).rgb());
        EXPECT_EQ(QDir(pictures).entryList(QDir::Files | QDir::Hidden), QStringList{"cover.png"});
    }
}

TEST_F(TextImportTest, AFailureLeavesNoCollectionAndAnEarlierFileAsItWas)
{
    writeAll(target, "earlier file");
    const struct {
        const char* name;
        std::function<void()> arrange, undo;
        QString templatePath, textFile;
        QString error;
    } cases[] = {
        {"text file missing", {}, {}, templ, path("texts/none.txt"),
         "The Text File '" + path("texts/none.txt") + "' could not be read."},
        {"template missing", {}, {}, path("none.kll"), path("texts/in.txt"),
         "The collection template '" + path("none.kll") + "' could not be read."},
        {"engine fails while adding", [] { dao::setStatementHook([](const QString& sql) {
             return sql.startsWith("INSERT") ? SQLITE_IOERR : SQLITE_OK; }); },
         [] { dao::setStatementHook({}); }, templ, path("texts/in.txt"), "Disk or network error."},
        {"rename refused", [] { platform::setAtomicWriteHook([](const QString&) { return false; }); },
         [] { platform::setAtomicWriteHook({}); }, templ, path("texts/in.txt"),
         "The Database '" + target + "' could not be created.\nNo space left on device"},
        {"a quotation never closed", {}, {}, templ, path("texts/open.txt"),
         "The Text File '" + path("texts/open.txt") +
             "' could not be read.\nThe quotation mark in line 3 opens a value that is never closed."},
    };
    writeAll(path("texts/in.txt"), "Alien;1979\r\n");
    writeAll(path("texts/open.txt"), "Alien;1979\r\nHeat;1995\r\n\"Solaris;1972\r\nStalker;1979\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.arrange)
            c.arrange();
        ex::TextImportRequest r{c.textFile, 'T', ";", "\"", {"Title", "Year"}, pictures};
        const QString error = errorOf([&] { ex::ImportTextFile(r, c.templatePath, connect, target); });
        if (c.undo)
            c.undo();
        EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        EXPECT_EQ(readAll(target), "earlier file");
        EXPECT_EQ(QDir(root()).entryList(QDir::Files | QDir::Hidden), QStringList{"New.twdb"});
    }
    // The same import with everything working replaces the earlier file.
    import("Alien;1979\r\n", 'T', {"Title", "Year"});
    EXPECT_EQ(titles("Tape", {"Title", "Year"}), (QList<QStringList>{{"1", "Alien", "1979"}}));
}
