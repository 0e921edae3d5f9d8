// The real program started on a protected collection, as a person starts
// it: its password prompt comes up, a wrong password leaves it there, the
// right one opens the collection into the main window. The program's probe
// (SCENECASE_STARTUP_PROBE) says which window is active and types the lines
// of its standard input at the focus, each followed by Enter.
#include "opendb_support.h"

#include "running_program.h"
#include "store/CollectionPassword.h"

namespace {

class ProgramPasswordTest : public CollectionTest {
protected:
    void start(const QString& collection) { ASSERT_TRUE(run.start({collection})); }
    bool waitForLine(const QByteArray& text, int ms, const std::function<void()>& meanwhile = {})
    {
        return run.waitForLine(text, ms, meanwhile);
    }
    std::string said() { return run.said(); }

    RunningProgram run;
    QProcess& program = run.program;
    QByteArray& out = run.out;
};

} // namespace

TEST_F(ProgramPasswordTest, TheProgramAsksForThePasswordAndOpensTheCollectionWithIt)
{
    // No titles: an Enter that reaches the main window finds no row to open.
    const QString locked =
        makeCollection("Locked.twdb", {}, {}, {}, {{"Password", sc::password::makeDigest("Kubrick")}});
    start(locked);
    ASSERT_TRUE(waitForLine("window active: form_Password", 60000)) << said();

    // The password not yet whole, Enter pressed again and again: the prompt
    // stays.
    program.write("Kubric\n");
    int enters = 0;
    EXPECT_FALSE(waitForLine("startup probe:", 1500, [&] {
        if (enters++ < 4)
            program.write("\n");
    })) << said();
    ASSERT_EQ(program.state(), QProcess::Running) << said();

    // Its last letter: Enter works once the prompt has checked the whole.
    program.write("k\n");
    EXPECT_TRUE(waitForLine("startup probe:", 60000, [&] {
        if (!out.contains("window active: form_Main"))
            program.write("\n");
    })) << said();
    ASSERT_TRUE(program.waitForFinished(30000)) << said();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << said();
}
