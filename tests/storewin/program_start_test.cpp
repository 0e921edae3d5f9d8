// The real program started with the home folder (its first export folder)
// holding what killed writers left and files that only look like those: the
// start reaches the main window, takes the killed writers' files away and
// leaves every other file as it was, the named pipe among them unopened.
#include "opendb_support.h"

#include "KillHalfWay.h"
#include "LookAlikes.h"
#include "running_program.h"
#include "core/SettingsStore.h"

#include <QDir>

namespace {

class ProgramStartTest : public CollectionTest {};

QStringList everythingIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

TEST_F(ProgramStartTest, AStartRemovesWhatKilledWritersLeftAndNothingThatOnlyLooksLikeIt)
{
    const QString home = path("home");
    QDir().mkpath(home);
    writeAll(home + "/My Films.mdb", "an earlier export");
    const QString collection = makeCollection("Films.twdb");
    // The first run's export folder is the home folder; a later one's, the
    // setting.
    platform::SettingsStore().save("ExportFolder", home);
    const LookAlikes lookAlikes(home);
    const QStringList before = everythingIn(home);
    ASSERT_TRUE(killDatabaseWriteHalfWay(home + "/My Films.mdb"));
    ASSERT_TRUE(killNewFileHalfWay(home + "/Alien.twt"));
    ASSERT_EQ(everythingIn(home).size(), before.size() + 3) << everythingIn(home).join(" | ").toStdString();

    RunningProgram run;
    QProcessEnvironment env;
    env.insert("HOME", home);
    ASSERT_TRUE(run.start({collection}, env));
    ASSERT_TRUE(run.waitForLine("startup probe:", 60000)) << run.said();
    ASSERT_TRUE(run.program.waitForFinished(30000)) << run.said();
    EXPECT_EQ(run.program.exitCode(), 0) << run.said();

    EXPECT_EQ(everythingIn(home), before);
    EXPECT_EQ(lookAlikes.changes(), "");
    EXPECT_EQ(readAll(home + "/My Films.mdb"), "an earlier export");
}
