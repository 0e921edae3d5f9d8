// RefreshReport on a real collection and the installed report styles.
#include "core/AtomicFile.h"
#include "core/Dialogs.h"
#include "core/SettingsStore.h"
#include "core/Win1252.h"
#include "core/dao.h"
#include "reports/Report.h"
#include "store/Module.h"
#include "store/Schema.h"
#include "store/Startup.h"
#include "seed_titles.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QFileInfo>
#include <QRegularExpression>

namespace schema = sc::schema;

namespace {

// Fixture for filling a report without any window. SetUp prepares a program folder and a new
// collection, opens the three medium tables into the module and points the context's navigate
// callback at a list. A test then adds titles, sets the page, the current key and the selection in
// ctx, and calls RefreshReport. The outcome is read from three places: the context (temp,
// pictures, picturePath), the addresses collected in navigated, and the files on disk. Both ctx
// and navigated carry over between calls within one test.
class ReportTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m = std::make_unique<sc::Module>();
        m->AppDir = appDir();
        sc::SeedProgramFolder(appDir(), shareDir());
        sc::PrepareProgramFolder(appDir());
        // Stored without a closing slash, while the picture paths expected below read
        // "Pictures/cover 1.jpg", so the separator has to come from the code that fills the
        // report.
        m->Settings.save("PictureFolder", appDir() + "Pictures");
        m->CollectionDatabase = dao::Database::create(path("c.twdb"), schema::collectionConnect("quibbel"));
        schema::createCollection(*m->CollectionDatabase);
        m->TapeRecordset = m->CollectionDatabase->openRecordset("Tape");
        m->LDRecordset = m->CollectionDatabase->openRecordset("LD");
        m->DVDRecordset = m->CollectionDatabase->openRecordset("DVD");
        ctx.counts = {6, 1, 4, 1, 0};
        // Stands in for the browser: the address a refresh would show is appended here, so a test
        // can tell a filled page, an error page and no navigation at all apart.
        ctx.navigate = [this](const QString& f) { navigated << f; };
    }
    void TearDown() override
    {
        // The write hook is set through a free function and outlives the fixture's members.
        // Clearing it here keeps a test that stopped at a failed ASSERT from blocking writes in
        // the next one. The module goes next, so its recordsets and database are released before
        // the base class tears down.
        platform::setAtomicWriteHook({});
        m.reset();
        TempHome::TearDown();
    }

    dao::Recordset& rs(const QString& medium)
    {
        // Anything other than "T" or "L" falls through to the DVD recordset, so a mistyped medium
        // would seed the wrong table without an error.
        return medium == "T" ? *m->TapeRecordset : medium == "L" ? *m->LDRecordset : *m->DVDRecordset;
    }
    void addTitle(const QString& medium, long long id, const QMap<QString, QString>& fields)
    {
        seed::addTitle(rs(medium), id, fields.value("Title"), fields);
    }
    // Every field of the medium's table filled with a recognisable value.
    QMap<QString, QString> fullTitle(const QString& medium, const QString& title, const QString& picture)
    {
        QMap<QString, QString> f;
        // Each value is its field name in brackets, such as "[Director]". ID is left out because
        // addTitle receives the number as its own argument.
        for (const auto& fld : schema::titleTable(medium)->fields)
            if (fld.name != "ID")
                f.insert(fld.name, "[" + fld.name + "]");
        f["Title"] = title;
        f["Picture"] = picture;
        // The line break and the angle brackets are there for the escaping check: the line feed
        // has to come out as a <br> tag, while "<Tom>" has to come out as text.
        f["Cast"] = "Ann Lee as Nell\r\nBo Ray as <Tom>";
        // The contains test matters because the media do not share one set of fields. Without it,
        // the assignment would add a name that this medium's table does not have.
        for (const char* yn : {"THX Certified", "Closed Captioned", "Box Set", "16:9 Enhanced", "Interactive Menus"})
            if (f.contains(yn))
                f[yn] = "Yes";
        return f;
    }
    QString reportFolder(const QString& name) const { return appDir() + "Reports/" + name + "/"; }
    QString page(const QString& file) const { return platform::win1252::decode(readAll(file)); }

    std::unique_ptr<sc::Module> m;
    sc::ReportContext ctx;
    QStringList navigated;
};

// Matches a name between percent signs, with an optional exclamation mark inside either one:
// "%Cast%" and "%!Cast!%" both match. A blank ends the name, so ordinary text like "50% off, 10%
// more" is not taken for a placeholder.
const QRegularExpression kLeftover(QStringLiteral("%!?[A-Za-z0-9:/]+!?%"));

// Returns the matches themselves in page order instead of a yes or no, so a failed comparison with
// the empty list prints the placeholders that remained.
QStringList leftovers(const QString& page)
{
    QStringList out;
    for (auto it = kLeftover.globalMatch(page); it.hasNext();)
        out << it.next().captured();
    return out;
}

// The page numbers are 1 for tape, 2 for DVD and 3 for LaserDisc. They differ from the T, L, D
// order in which the tests loop over the media.
int pageOf(const QString& medium) { return medium == "T" ? 1 : medium == "D" ? 2 : 3; }

} // namespace

// Each installed report and medium, filled from the collection: nothing of
// the template language is left, and the values arrive escaped.
TEST_F(ReportTest, InstalledReportsFillCompletely)
{
    const QStringList reports = QDir(appDir() + "Reports").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The exact list guards the loop below: a report added to or dropped from the installed set
    // fails here first, and the count at the end of the test has to change with it.
    ASSERT_EQ(reports, QStringList({"DVD Town Style", "Multi Picture List", "Multi Title List", "Print Reports",
                                    "Standard Cast & Crew Details"}));
    for (const QString& medium : {QString("T"), QString("L"), QString("D")}) {
        // The title holds each character that needs escaping, and also "%Number%", which looks
        // like a placeholder. It must survive as text, which shows that a value already inserted
        // is not searched for placeholders again.
        addTitle(medium, 1, fullTitle(medium, "Gold & <Silver> \"Q %Number%\"", "cover 1.jpg"));
        addTitle(medium, 2, fullTitle(medium, "Second", ""));
    }
    int filled = 0;
    for (const QString& report : reports) {
        if (report == "Print Reports")
            continue;
        for (const QString& medium : {QString("T"), QString("L"), QString("D")}) {
            const QString templ = reportFolder(report) + "Rep" + (medium == "T"   ? "Tape"
                                                                  : medium == "L" ? "LaserDisc"
                                                                                  : "DVD") +
                                  ".html";
            // Not every report covers each medium. A template that went missing by accident would
            // be skipped here as well, which is why the filled pages are counted at the end.
            if (!QFileInfo::exists(templ))
                continue;
            SCOPED_TRACE((report + " " + medium).toStdString());
            const QString raw = page(templ);
            ctx.reportName = report;
            ctx.mainPage = pageOf(medium);
            ctx.currentKey = medium + "1";
            ctx.selectedKeys = {medium + "1", medium + "2"};
            // The list grows with each refresh. Emptied here, it must hold exactly one address
            // afterwards.
            navigated.clear();
            ASSERT_TRUE(sc::RefreshReport(*m, ctx));
            const QString temp = reportFolder(report) + "Temp.html";
            ASSERT_EQ(navigated, QStringList{temp});
            const QString out = page(temp);
            EXPECT_EQ(out, ctx.temp);
            // Nothing of the template language is left but what the title's own text holds.
            EXPECT_EQ(leftovers(QString(out).remove("%Number%&quot;")), QStringList())
                << leftovers(raw).join(' ').toStdString();
            EXPECT_TRUE(out.contains("Gold &amp; &lt;Silver&gt; &quot;Q %Number%&quot;"));
            EXPECT_FALSE(out.contains("<Silver>"));
            EXPECT_FALSE(out.contains("[Number]Silver"));
            // The address stands in a quoted attribute, so its own quotes appear as &quot;, and
            // the blank in "cover 1.jpg" is encoded as %20.
            if (raw.contains("%Picture%")) {
                EXPECT_TRUE(out.contains("url(&quot;" +
                                         QUrl::fromLocalFile(appDir() + "Pictures/cover 1.jpg").toString(QUrl::FullyEncoded) +
                                         "&quot;)"));
            }
            if (raw.contains("%Cast%")) {
                // Of the CR LF pair only the line feed is replaced, so the carriage return still
                // stands before the tag.
                EXPECT_TRUE(out.contains("Ann Lee as Nell\r<br>Bo Ray as &lt;Tom&gt;"));
            }
            if (raw.contains(sc::reports::kMultiBegin)) {
                // The text before the begin marker is the header and the text after the end marker
                // is the footer; both must reach the page unchanged. The block between them is
                // repeated per title and each copy closes with the end marker, so two selected
                // titles give a count of 2.
                const qsizetype b = raw.indexOf(sc::reports::kMultiBegin);
                const qsizetype e = raw.indexOf(sc::reports::kMultiEnd);
                EXPECT_TRUE(out.startsWith(raw.left(b)));
                EXPECT_TRUE(out.endsWith(sc::reports::kMultiEnd + raw.mid(e + sc::reports::kMultiEnd.size())));
                EXPECT_EQ(out.count(sc::reports::kMultiEnd), 2);
                EXPECT_TRUE(out.contains("Second"));
                EXPECT_EQ(ctx.pictures, QStringList{"cover 1.jpg"});
                EXPECT_EQ(ctx.picturePath, appDir() + "Pictures/");   // the last title has none
            } else {
                EXPECT_FALSE(out.contains("Second"));
                // A single-title page leaves the picture list empty and names its picture through
                // picturePath alone.
                EXPECT_TRUE(ctx.pictures.isEmpty());
                EXPECT_EQ(ctx.picturePath, appDir() + "Pictures/cover 1.jpg");
            }
            ++filled;
        }
    }
    // DVD Town Style has a template for DVD only, and the three other reports have one for each
    // medium: 1 + 3 x 3 = 10.
    EXPECT_EQ(filled, 10);
}

TEST_F(ReportTest, CurrentTitleFromThePage)
{
    addTitle("T", 3, {{"Title", "Tape three"}});
    addTitle("L", 2, {{"Title", "Disc two"}});
    addTitle("D", 1, {{"Title", "DVD one"}});
    ctx.reportName = "Standard Cast & Crew Details";
    struct Case {
        int page;
        QString key;
        QString medium;
        long long id;
        QString title;
    };
    // A known starting title, so that a row expecting "D" and 1 is compared with a value that was
    // really set.
    m->CurrentMedium = "D";
    m->CurrentID = 1;
    // The rows run in order on the same module, and those for page 6 depend on the row before. The
    // first keeps D1 from page 5. The last has the key "L2" but keeps T3, because the row before
    // it moved there. Reordering the table changes what these rows should expect.
    const Case cases[] = {
        {0, "L2", "L", 2, "Disc two"},   {1, "T3", "T", 3, "Tape three"}, {2, "D1", "D", 1, "DVD one"},
        {3, "L2", "L", 2, "Disc two"},   {4, "T3", "T", 3, "Tape three"}, {5, "D1", "D", 1, "DVD one"},
        // The shopping page has no list: the title current before stays.
        {6, "", "D", 1, "DVD one"},      {0, "T3", "T", 3, "Tape three"}, {6, "L2", "T", 3, "Tape three"},
    };
    for (const Case& c : cases) {
        ctx.mainPage = c.page;
        ctx.currentKey = c.key;
        ASSERT_TRUE(sc::RefreshReport(*m, ctx)) << c.page;
        EXPECT_EQ(m->CurrentMedium, c.medium) << c.page;
        EXPECT_EQ(m->CurrentID, c.id) << c.page;
        EXPECT_TRUE(ctx.temp.contains("<title>" + c.title)) << c.page;
    }
}

TEST_F(ReportTest, NoTemplateForTheMediumShowsFirstErrorPage)
{
    addTitle("L", 1, {{"Title", "Disc"}});
    addTitle("D", 1, {{"Title", "DVD"}});
    ctx.reportName = "DVD Town Style";   // DVD only
    ctx.mainPage = 2;
    ctx.currentKey = "D1";
    ASSERT_TRUE(sc::RefreshReport(*m, ctx));
    // A successful fill comes first so that there is something to lose. The error page must leave
    // temp and picturePath as they are but clear the picture list, hence the planted "stale.jpg".
    const QString before = ctx.temp, picture = ctx.picturePath;
    ctx.pictures = {"stale.jpg"};

    ctx.mainPage = 3;
    ctx.currentKey = "L1";
    // Showing an error page counts as a handled outcome: the call returns true, and the address
    // alone tells it from a filled page.
    ASSERT_TRUE(sc::RefreshReport(*m, ctx));
    ASSERT_FALSE(navigated.empty());
    EXPECT_EQ(navigated.last(), appDir() + "Reports/RepError01.html");
    EXPECT_TRUE(QFileInfo(navigated.last()).isFile());
    EXPECT_EQ(ctx.temp, before);
    EXPECT_EQ(ctx.picturePath, picture);
    EXPECT_TRUE(ctx.pictures.isEmpty());

    // Batch mode too, and no target is written.
    navigated.clear();
    ASSERT_TRUE(sc::RefreshReport(*m, ctx, true, path("out"), "Disc.html"));
    EXPECT_EQ(navigated, QStringList{appDir() + "Reports/RepError01.html"});
    EXPECT_FALSE(QFileInfo::exists(path("out/Disc.html")));

    // Template names compare without regard to case.
    QFile::rename(reportFolder("DVD Town Style") + "RepDVD.html", reportFolder("DVD Town Style") + "repdvd.HTML");
    ctx.mainPage = 2;
    ctx.currentKey = "D1";
    ASSERT_TRUE(sc::RefreshReport(*m, ctx));
    EXPECT_EQ(navigated.last(), reportFolder("DVD Town Style") + "Temp.html");
}

TEST_F(ReportTest, MultiTemplateOutsideMediumPagesShowsThirdErrorPage)
{
    addTitle("D", 1, {{"Title", "DVD"}});
    ctx.reportName = "Multi Title List";
    ctx.currentKey = "D1";
    ctx.selectedKeys = {"D1"};
    // Pages 0, 4 and 5 can show titles of any medium, as the cases of CurrentTitleFromThePage do.
    // A refused refresh must not leave a "Temp.html" behind either.
    for (int p : {0, 4, 5}) {
        ctx.mainPage = p;
        ASSERT_TRUE(sc::RefreshReport(*m, ctx)) << p;
        ASSERT_FALSE(navigated.empty());
        EXPECT_EQ(navigated.last(), appDir() + "Reports/RepError03.html");
        EXPECT_FALSE(QFileInfo::exists(reportFolder("Multi Title List") + "Temp.html"));
    }
    // The same report on the DVD page fills.
    ctx.mainPage = 2;
    ASSERT_TRUE(sc::RefreshReport(*m, ctx));
    EXPECT_EQ(navigated.last(), reportFolder("Multi Title List") + "Temp.html");
}

TEST_F(ReportTest, MultiOnMediumPageUsesSelectionInListOrder)
{
    for (long long id : {1, 2, 3, 4})
        addTitle("D", id, {{"Title", QString("Film %1").arg(id)}, {"Picture", QString("%1.jpg").arg(id)}});
    ctx.reportName = "Multi Picture List";
    ctx.mainPage = 2;
    ctx.currentKey = "D4";
    // The keys are out of number order, and D99 has no row. The page must follow this order and
    // skip the gap: 3, 1, 4.
    ctx.selectedKeys = {"D3", "D1", "D99", "D4"};
    std::vector<std::tuple<bool, int, int>> bar;
    ctx.progress = [&](bool v, int val, int max) { bar.emplace_back(v, val, max); };
    ASSERT_TRUE(sc::RefreshReport(*m, ctx));
    const QString out = ctx.temp;
    const qsizetype a = out.indexOf("Film 3"), b = out.indexOf("Film 1"), c = out.indexOf("Film 4");
    EXPECT_TRUE(a > 0 && a < b && b < c);
    EXPECT_FALSE(out.contains("Film 2"));   // not selected, and not in place of the missing D99
    EXPECT_EQ(out.count(sc::reports::kMultiEnd), 3);
    EXPECT_EQ(ctx.pictures, QStringList({"3.jpg", "1.jpg", "4.jpg"}));
    EXPECT_EQ(ctx.picturePath, appDir() + "Pictures/4.jpg");
    EXPECT_TRUE(ctx.tempMulti.endsWith(sc::reports::kMultiEnd));
    ASSERT_GE(bar.size(), 2u);
    // The maximum is one more than the number of selected keys. Four keys, the missing D99 among
    // them, give 5. The closing call passes false to hide the bar.
    EXPECT_EQ(bar.front(), std::make_tuple(true, 1, 5));
    EXPECT_EQ(std::get<0>(bar.back()), false);

    // Nothing selected: header and footer only.
    ctx.selectedKeys.clear();
    ASSERT_TRUE(sc::RefreshReport(*m, ctx));
    EXPECT_FALSE(ctx.temp.contains("Film"));
    EXPECT_FALSE(ctx.temp.contains(sc::reports::kMultiEnd));
    EXPECT_TRUE(ctx.temp.endsWith("</html>\n"));

    // Batch mode plays no part: the page is shown, no target written.
    ctx.selectedKeys = {"D2"};
    navigated.clear();
    ASSERT_TRUE(sc::RefreshReport(*m, ctx, true, path("out"), "x.html"));
    EXPECT_EQ(navigated, QStringList{reportFolder("Multi Picture List") + "Temp.html"});
    EXPECT_FALSE(QFileInfo::exists(path("out/x.html")));
}

TEST_F(ReportTest, TitleNotFoundShowsNoOtherTitle)
{
    addTitle("D", 1, {{"Title", "Present"}, {"Director", "Someone"}});
    ctx.reportName = "Standard Cast & Crew Details";
    ctx.mainPage = 2;
    ctx.currentKey = "D1";
    ASSERT_TRUE(sc::RefreshReport(*m, ctx));   // leaves the recordset on title 1
    ASSERT_TRUE(ctx.temp.contains("Present"));
    // A number without a row, a key without a number, and the bare medium letter. The recordset
    // still stands on title 1 from the refresh above, so a failed search that went on reading from
    // it would show "Present".
    for (const QString key : {"D99", "Dx", "D"}) {
        ctx.currentKey = key;
        ASSERT_TRUE(sc::RefreshReport(*m, ctx));
        EXPECT_FALSE(ctx.temp.contains("Present")) << key.toStdString();
        EXPECT_FALSE(ctx.temp.contains("Someone")) << key.toStdString();
        EXPECT_EQ(leftovers(ctx.temp), QStringList());
    }
}

TEST_F(ReportTest, BatchWritesTheTargetWithBarePictureName)
{
    addTitle("T", 7, fullTitle("T", "Batch one", "b.jpg"));
    addTitle("T", 8, fullTitle("T", "Batch two", "../../etc/x.jpg"));
    ctx.reportName = "Standard Cast & Crew Details";
    ctx.mainPage = 1;
    ctx.currentKey = "T8";   // ignored in batch mode
    m->CurrentMedium = "T";
    m->CurrentID = 7;
    // The target folder is made beforehand, so the two batch calls below differ only in the
    // current title and the closing slash of the folder.
    QDir().mkpath(path("out"));
    ASSERT_TRUE(sc::RefreshReport(*m, ctx, true, path("out"), "Batch one.html"));
    EXPECT_TRUE(navigated.isEmpty());
    EXPECT_EQ(m->CurrentID, 7);
    const QByteArray target = readAll(path("out/Batch one.html"));
    // Batch mode writes "Temp.html" too, and the target must match it byte for byte. The page
    // names the bare "b.jpg", while picturePath still holds the full path to the file.
    EXPECT_EQ(target, readAll(reportFolder("Standard Cast & Crew Details") + "Temp.html"));
    const QString out = platform::win1252::decode(target);
    EXPECT_TRUE(out.contains("Batch one"));
    EXPECT_TRUE(out.contains("url(&quot;b.jpg&quot;)"));
    EXPECT_EQ(ctx.picturePath, appDir() + "Pictures/b.jpg");

    m->CurrentID = 8;
    ASSERT_TRUE(sc::RefreshReport(*m, ctx, true, path("out") + "/", "Batch two.html"));
    const QString two = platform::win1252::decode(readAll(path("out/Batch two.html")));
    // A picture name that climbs out of the picture folder is dropped: the address stays empty and
    // no part of the path reaches the page.
    EXPECT_TRUE(two.contains("url(&quot;&quot;)"));
    EXPECT_FALSE(two.contains("etc"));
}

TEST_F(ReportTest, PageIsWrittenInWindows1252)
{
    addTitle("D", 1, {{"Title", QString::fromUtf8("Caf\u00e9 \u65e5\u672c \u2013 \u00bd")}});
    ctx.reportName = "Multi Title List";
    ctx.mainPage = 2;
    ctx.currentKey = "D1";
    ctx.selectedKeys = {"D1"};
    ASSERT_TRUE(sc::RefreshReport(*m, ctx));
    const QByteArray bytes = readAll(reportFolder("Multi Title List") + "Temp.html");
    EXPECT_TRUE(bytes.contains("Caf\xe9 &#26085;&#26412; \x96 \xbd"));
    EXPECT_TRUE(bytes.contains("<meta charset=\"windows-1252\">"));
}

TEST_F(ReportTest, FailuresGoToTheErrorTrap)
{
    addTitle("D", 1, {{"Title", "DVD"}});
    ctx.reportName = "Standard Cast & Crew Details";
    ctx.mainPage = 2;

    // A list without a current row: a blank page, no error.
    ctx.currentKey.clear();
    ctx.temp = "an older page";
    EXPECT_TRUE(sc::RefreshReport(*m, ctx));
    EXPECT_TRUE(platform::Dialogs::shownTexts().isEmpty());
    EXPECT_EQ(navigated, QStringList{"about:blank"});
    EXPECT_TRUE(ctx.temp.isEmpty()) << "Save must not write a page that is not shown";
    navigated.clear();

    // "Temp.html" cannot be written: retry once, then leave; nothing shown.
    ctx.currentKey = "D1";
    int attempts = 0;
    // Returning false refuses the write. Only "Temp.html" is refused and counted; other files are
    // still written. The two queued answers are used up in order, Retry then Cancel, which makes
    // two attempts.
    platform::setAtomicWriteHook([&](const QString& p) {
        if (p.endsWith("Temp.html"))
            ++attempts;
        return !p.endsWith("Temp.html");
    });
    platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::Retry);
    platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::Cancel);
    EXPECT_FALSE(sc::RefreshReport(*m, ctx));
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(navigated.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(reportFolder("Standard Cast & Crew Details") + "Temp.html"));

    // A batch without a target.
    platform::setAtomicWriteHook({});
    // The hook is off again and the title exists, so the empty folder and file name are all that
    // can make this call fail.
    m->CurrentMedium = "D";
    m->CurrentID = 1;
    EXPECT_FALSE(sc::RefreshReport(*m, ctx, true, QString(), QString()));
}
