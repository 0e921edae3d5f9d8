// The real program started on a protected collection, as a person starts
// it: its password prompt comes up, a wrong password leaves it there, the
// right one opens the collection into the main window. The program's probe
// (SCENECASE_STARTUP_PROBE) says which window is active and types the lines
// of its standard input at the focus, each followed by Enter.
#include "opendb_support.h"

#include "store/CollectionPassword.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

class ProgramPasswordTest : public CollectionTest {
protected:
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        CollectionTest::TearDown();
    }

    void start(const QString& collection)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("SCENECASE_STARTUP_PROBE", "1");
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(SCENECASE_TEST_BIN_DIR) + "/Scenecase", {collection});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    // Reads what the program prints for up to ms, until it holds text;
    // `meanwhile` runs every 300 ms of waiting.
    bool waitForLine(const QByteArray& text, int ms, const std::function<void()>& meanwhile = {})
    {
        QElapsedTimer t, since;
        t.start();
        since.start();
        while (!out.contains(text) && t.elapsed() < ms && program.state() == QProcess::Running) {
            program.waitForReadyRead(100);
            out += program.readAllStandardOutput();
            if (meanwhile && since.elapsed() >= 300 && !out.contains(text)) {
                since.restart();
                meanwhile();
            }
        }
        out += program.readAllStandardOutput();
        return out.contains(text);
    }
    std::string said() { return (out + program.readAllStandardError()).toStdString(); }

    QProcess program;
    QByteArray out;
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
