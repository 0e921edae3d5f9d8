// Starting the viewer: what the command line names, and what happens when
// it names no title file.

#include "viewer_fixture.h"

#include <QProcess>
#include <QProcessEnvironment>

using platform::Dialogs;

// The arguments are joined with single blanks into one path. The medium comes from the last letter
// alone, in either case: d gives DVD, t gives Tape, l gives LD.
TEST(ViewerArguments, ThePathIsTakenWholeAndItsLastLetterNamesTheMedium)
{
    EXPECT_EQ(viewer::TitlePathFrom({"/films/My Film.twd"}), "/films/My Film.twd");
    // A path with blanks that reached the program in pieces.
    EXPECT_EQ(viewer::TitlePathFrom({"/films/My", "Film.twd"}), "/films/My Film.twd");
    EXPECT_EQ(viewer::TitlePathFrom({}), "");
    // The rest of the suffix does not count, so a.txd is a DVD and a.txt a Tape, while a.twdb ends
    // in b and gives an empty word.
    const struct {
        const char* path;
        const char* medium;
    } cases[] = {{"a.twd", "DVD"}, {"a.TWD", "DVD"}, {"a.twt", "Tape"}, {"a.Twl", "LD"},
                 {"a.txd", "DVD"}, {"a.twdb", ""},   {"a.txt", "Tape"}, {"a.twx", ""},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(viewer::MediumWordOf(QString::fromLatin1(c.path)), QString::fromLatin1(c.medium)) << c.path;
}

TEST_F(ViewerTest, WithoutATitleFileTheViewerSaysSoAndEnds)
{
    const QByteArray notes = "some notes\r\n";
    // The closing x names no medium, so the file is turned down although it exists and can be
    // read.
    const QString txt = put("notes.twx", notes);
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {{{}, "No Title File was given."},
                 {{txt}, "is not a Title File"},
                 {{titles + "Gone.twd"}, "does not exist"},
                 {{titles}, "is not a Title File"}};   // a folder ending in no medium letter
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Each case expects exactly one message, so those of the case before must be gone first.
        Dialogs::clearShown();
        EXPECT_EQ(viewer::Main(*m, c.arguments), nullptr);
        ASSERT_EQ(Dialogs::shownTexts().size(), 1);
        EXPECT_TRUE(Dialogs::shownTexts()[0].contains(QLatin1String(c.says))) << Dialogs::shownTexts()[0].toStdString();
        EXPECT_TRUE(QApplication::topLevelWidgets().size() == 0 ||
                    std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                                 [](QWidget* t) { return t->isVisible(); }));
    }
    // A refused file keeps its bytes, and naming a missing one must not create it.
    EXPECT_EQ(readAll(txt), notes);
    EXPECT_FALSE(QFile::exists(titles + "Gone.twd"));
}

TEST_F(ViewerTest, APathWithBlanksInPiecesOpensTheFile)
{
    const QString path = put("My Film.twt", viewerLayout("Tape.twt"));
    // start() hands over the path as one argument, so this test calls Main itself with the two
    // pieces.
    w = viewer::Main(*m, {titles + "My", "Film.twt"});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(m->TitlePath, path);
    EXPECT_EQ(m->MediumWord, "Tape");
    EXPECT_EQ(text("txt_Title"), QString::fromUtf8("Café Noir: Part 1"));
}

TEST_F(ViewerTest, TheInstalledViewerStartsForATitleFileAsTheDesktopStartsIt)
{
    // The desktop entry hands the path over as one argument (%f).
    const QString path = put("My Film.twd", viewerLayout("DVD.twd"));
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    viewer.setProcessEnvironment(env);
    viewer.start(QStringLiteral(SCENECASE_TEST_BIN_DIR) + "/Scenecase03", {path});
    ASSERT_TRUE(viewer.waitForStarted(10000));
    // It keeps its window open until someone closes it.
    EXPECT_FALSE(viewer.waitForFinished(1500)) << viewer.readAllStandardError().toStdString();
    EXPECT_EQ(viewer.state(), QProcess::Running);
    // The window would stay open for good, so the process is killed and then waited for.
    viewer.kill();
    viewer.waitForFinished(5000);
    // Merely opening a title must not rewrite it, even when the program ends by force.
    EXPECT_EQ(readAll(path), viewerLayout("DVD.twd"));
}
