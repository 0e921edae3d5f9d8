// The web engine is a module of its own: the program is not linked with it,
// and a process loads it only when its first web view is made.
#include "platform/Browser.h"
#include "testutil.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const bool kWebEngineEnvironment = [] {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    return true;
}();

// True when a library whose file name contains `part` is mapped into this
// process.
bool mapped(const char* part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
}

} // namespace

TEST(WebModule, TheMainProgramIsNotLinkedWithTheWebEngine)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(SCENECASE_TEST_BIN_DIR "/Scenecase")});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QByteArray libraries = ldd.readAllStandardOutput();
    ASSERT_TRUE(libraries.contains("libQt6Widgets")) << libraries.constData();
    EXPECT_FALSE(libraries.contains("WebEngine")) << libraries.constData();
    EXPECT_FALSE(libraries.contains("libQt6Quick")) << libraries.constData();
}

TEST(WebModule, TheEngineLoadsWithTheFirstWebViewAndShowsAPage)
{
    // Nothing of the engine before a web view is asked for.
    ASSERT_FALSE(platform::Browser::webModuleLoaded());
    EXPECT_FALSE(mapped("libQt6WebEngineCore"));
    EXPECT_FALSE(mapped("libscenecaseweb"));

    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.html"));
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body><p>Shown by the module</p></body></html>");
    }
    {
        platform::Browser browser;
        browser.resize(400, 300);
        browser.show();
        EXPECT_TRUE(platform::Browser::webModuleLoaded());
        EXPECT_TRUE(mapped("libQt6WebEngineCore"));
        EXPECT_TRUE(mapped("libscenecaseweb"));
        ASSERT_NE(browser.view(), nullptr);
        ASSERT_TRUE(browser.navigate(page));
        ASSERT_TRUE(browser.waitForLoad());
        bool ok = false;
        EXPECT_TRUE(browser.htmlSync(10000, &ok).contains(QLatin1String("Shown by the module")));
        EXPECT_TRUE(ok);
        // Still only local pages inside.
        EXPECT_FALSE(browser.navigate(QUrl(QStringLiteral("http://127.0.0.1:1/"))));
    }
    // A second view uses the module already loaded.
    platform::Browser again;
    EXPECT_NE(again.view(), nullptr);
}
