/*
 * Keeps tests off the user's folders by pointing environment variables into temporary ones.
 * prepareTestProgram does this once for the whole process; SetUp then repoints the program,
 * settings and data folders for each test. TearDown turns exceptions the application's guard
 * caught into failures of the test that just ran.
 */
#include "testutil.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "core/ErrorTrap.h"

#include <QDir>
#include <QFile>

namespace {
// A static inside the function exists from its first use on; until a source is set it holds an
// empty function, which TearDown tests for.
std::function<QStringList()>& caughtSource()
{
    static std::function<QStringList()> take;
    return take;
}
} // namespace

void setCaughtSource(std::function<QStringList()> take) { caughtSource() = std::move(take); }

void prepareTestProgram(const QTemporaryDir& home)
{
    // Only set when empty, so a run can choose another platform from outside.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web engine runs as root in CI and has no GPU here.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    qputenv("SCENECASE_HOME", (home.path() + "/app").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    // SetUp leaves HOME alone, so all tests of the program share this one.
    qputenv("HOME", (home.path() + "/home").toUtf8());
}

void TempHome::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    QDir().mkpath(dir_.path() + "/app");
    qputenv("SCENECASE_HOME", (dir_.path() + "/app").toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir_.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (dir_.path() + "/data").toUtf8());
    qputenv("SCENECASE_INSTALL_DIR", QByteArray(SCENECASE_TEST_SHARE_DIR));
    platform::Dialogs::beginScript();
    platform::ErrorTrap::setLogFolder(QString());
}

void TempHome::TearDown()
{
    // An exception that reached the application's guard left a handler
    // without its own trap.
    const QStringList caught = caughtSource() ? caughtSource()() : QStringList();
    // EXPECT rather than ASSERT, so the script still ends after a failure.
    EXPECT_TRUE(caught.isEmpty()) << caught.join('\n').toStdString();
    platform::Dialogs::endScript();
    platform::ErrorTrap::setLogFolder(QString());
}

QString TempHome::appDir() const { return dir_.path() + "/app/"; }

QString TempHome::shareDir() { return QString::fromUtf8(SCENECASE_TEST_SHARE_DIR) + '/'; }

// A file that cannot be opened reads as empty, just like one without content.
QByteArray TempHome::readAll(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TempHome::writeAll(const QString& file, const QByteArray& data)
{
    // Opening a file for writing does not create its folder.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

QString errorOf(const std::function<void()>& f)
{
    // Other exception types pass through to the caller.
    try {
        f();
    } catch (const platform::Error& e) {
        return e.text();
    }
    return QString();
}
