// The real program's web pages as CI and a fresh machine run it, as root,
// with nothing in its environment about the web engine's sandbox: the
// report page shows and the program goes on, whether F8 opens it or the
// start does (StartUpShowReport=1, which F8 writes).
#include "opendb_support.h"

#include "running_program.h"
#include "core/SettingsStore.h"

namespace {

class ProgramWebPageTest : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        films = makeCollection("Films.twdb", {}, {}, {{{"ID", "1"}, {"Title", "Casablanca"}}});
    }
    // Started on a collection with one DVD title, as a person's shell starts
    // it: the test runs' QTWEBENGINE_DISABLE_SANDBOX is taken out, the
    // engine's flags are --disable-gpu alone (no --no-sandbox), and the
    // probe stays.
    void start(RunningProgram& program, const char* probe = "stay")
    {
        QProcessEnvironment env;
        env.insert("SCENECASE_STARTUP_PROBE", probe);
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        ASSERT_TRUE(program.start({films}, env, {"QTWEBENGINE_DISABLE_SANDBOX"}));
    }
    // The report page shown, read back from the engine, and the program
    // still running a while after.
    void expectReportShownAndRunning()
    {
        const QByteArray page = run.lineStarting("web page loaded: file://", 60000);
        ASSERT_FALSE(page.isEmpty()) << run.said();
        EXPECT_TRUE(page.contains("<h1>Casablanca</h1>")) << page.toStdString();
        EXPECT_TRUE(run.out.contains("window active: form_Report")) << run.said();
        EXPECT_FALSE(run.program.waitForFinished(1500)) << run.said();
        EXPECT_EQ(run.program.state(), QProcess::Running) << run.said();
    }

    QString films;
    RunningProgram run;
};

} // namespace

TEST_F(ProgramWebPageTest, F8ShowsTheReportAndTheProgramGoesOn)
{
    start(run);
    ASSERT_TRUE(run.waitForLine("startup probe:", 60000)) << run.said();
    ASSERT_TRUE(run.out.contains("window active: form_Main")) << run.said();
    EXPECT_FALSE(run.out.contains("web page")) << run.said();
    run.program.write("<F8>\n");
    expectReportShownAndRunning();
    EXPECT_EQ(platform::SettingsStore().get("StartUpShowReport"), "1");
}

TEST_F(ProgramWebPageTest, AStartThatReopensTheReportShowsTheMainWindowAndTheReport)
{
    // The first start writes every setting anew; the report is asked for
    // by a later one.
    {
        RunningProgram first;
        start(first, "1");
        ASSERT_TRUE(first.waitForLine("startup probe:", 60000)) << first.said();
        ASSERT_TRUE(first.program.waitForFinished(30000)) << first.said();
        ASSERT_EQ(first.program.exitCode(), 0) << first.said();
    }
    platform::SettingsStore().save("StartUpShowReport", "1");
    start(run);
    ASSERT_TRUE(run.waitForLine("startup probe:", 60000)) << run.said();
    EXPECT_TRUE(run.out.contains("window active: form_Main")) << run.said();
    expectReportShownAndRunning();
}
