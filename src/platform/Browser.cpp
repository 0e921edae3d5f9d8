#include "platform/Browser.h"

#include "core/Shell.h"
#include "platform/WebPane.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLibrary>
#include <QOpenGLContext>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <unistd.h>

QT_BEGIN_NAMESPACE
// Qt's own setter of the context every OpenGL context of the process shares
// with; exported by Qt GUI, declared in its private headers only.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace platform {
namespace {

QtMessageHandler previousHandler = nullptr;

QString hostOf(const QUrl& url)
{
    return url.port() > 0 ? url.host() + ':' + QString::number(url.port()) : url.host();
}

// Why a page could not be reached, as the page fetches say it; empty for a
// load that was only stopped or replaced. The codes are the engine's
// network error numbers.
QString failureText(const QUrl& url, int code, const QString& errorString)
{
    const QString host = hostOf(url);
    switch (code) {
    case -3:   // aborted
        return QString();
    case -102:   // connection refused
        return Browser::tr("The connection to %1 was refused.").arg(host);
    case -105:   // name not resolved
        return Browser::tr("The host %1 could not be found.").arg(url.host());
    case -100:   // connection closed
    case -101:   // connection reset
    case -324:   // empty response
        return Browser::tr("%1 closed the connection before the page was complete.").arg(host);
    case -7:     // timed out
    case -118:   // connection timed out
        return Browser::tr("%1 did not answer in time.").arg(host);
    default:
        return Browser::tr("The page could not be fetched from %1: %2").arg(host, errorString);
    }
}

struct WebModule {
    bool tried = false;
    CreateWebPaneFn create = nullptr;
    QString error;
};

WebModule& webModule()
{
    static WebModule m;
    return m;
}

// The engine composes its pages with OpenGL contexts shared with one of the
// application's. Qt makes that context while the application object is
// built when asked to up front; made here instead, it is paid for by the
// first run that shows a web page, not by every start.
void shareOpenGLContexts()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext(qApp);
    context->create();
    qt_gl_set_global_share_context(context);
    // Qt warns of the attribute set once the application runs, as set
    // before it the context would be made then; made here with the context
    // it names, nothing is missing. Only that one warning is kept out.
    previousHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& where, const QString& text) {
        if (text.contains(QLatin1String("AA_ShareOpenGLContexts")))
            return;
        if (previousHandler)
            previousHandler(type, where, text);
    });
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previousHandler);
}

// The engine will not start as root with its sandbox on: it ends the whole
// process. As root it runs without one, the way Qt documents; the variable
// is read when the engine starts, so it is set before the module loads.
// Another user who may not make user namespaces needs nothing: the engine
// then keeps its system-call filter alone and shows its pages.
void allowEngineAsRoot()
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

bool isShellUrl(const QUrl& url)
{
    const QString s = url.scheme().toLower();
    return s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("mailto");
}

} // namespace

bool Browser::loadWebModule(QString* error)
{
    WebModule& m = webModule();
    if (!m.tried) {
        m.tried = true;
        allowEngineAsRoot();
        shareOpenGLContexts();
        // Installed in <prefix>/lib/scenecase, or beside the program.
        const QString dir = QCoreApplication::applicationDirPath();
        const QString name = QStringLiteral("libscenecaseweb.so");
        for (const QString& path : {dir + QStringLiteral("/../lib/scenecase/") + name, dir + '/' + name}) {
            if (!QFileInfo::exists(path)) {
                if (m.error.isEmpty())
                    m.error = QStringLiteral("The web module %1 is missing.").arg(QFileInfo(path).absoluteFilePath());
                continue;
            }
            QLibrary lib(path);
            if (!lib.load()) {
                m.error = lib.errorString();
                continue;
            }
            m.create = reinterpret_cast<CreateWebPaneFn>(lib.resolve(kCreateWebPaneSymbol));
            if (m.create) {
                m.error.clear();
                break;
            }
            m.error = lib.errorString();
        }
    }
    if (error)
        *error = m.error;
    return m.create != nullptr;
}

bool Browser::webModuleLoaded() { return webModule().create != nullptr; }

Browser::Browser(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    QString error;
    if (!loadWebModule(&error)) {
        auto* label = new QLabel(QStringLiteral("Web pages cannot be shown: %1").arg(error), this);
        label->setObjectName(QStringLiteral("lbl_NoWebModule"));
        label->setWordWrap(true);
        lay->addWidget(label);
        return;
    }
    // The engine reports no progress before the site's first answer and
    // waits for it as long as the connection stays open. Its events come in
    // order, so those of a load stopped for a new one come before the new
    // one starts.
    answerTimer_ = new QTimer(this);
    answerTimer_->setSingleShot(true);
    // A coarse timer may fire a twentieth early: the message says the whole
    // time went by.
    answerTimer_->setTimerType(Qt::PreciseTimer);
    connect(answerTimer_, &QTimer::timeout, this, &Browser::answerTimedOut);
    WebPaneEvents events;
    events.loadStarted = [this] {
        loading_ = true;
        if (answerTimeoutMs_ > 0)
            answerTimer_->start(answerTimeoutMs_);
        emit loadStarted();
    };
    events.loadProgress = [this](int p) {
        if (p > 0)
            answerTimer_->stop();
        emit loadProgress(p);
    };
    events.loadFinished = [this](bool ok) {
        answerTimer_->stop();
        loading_ = false;
        lastLoadOk_ = ok;
        emit loadFinished(ok);
    };
    events.loadFailed = [this](const QUrl& url, int code, const QString& errorString) {
        const QString why = failureText(url, code, errorString);
        if (!why.isEmpty())
            emit loadFailed(why);
    };
    events.printFinished = [this](bool ok) { emit printFinished(ok); };
    events.pdfPrinted = [this](const QString& path, bool ok) { emit pdfPrinted(path, ok); };
    events.acceptNavigation = [this](const QUrl& url, WebNavigation why, bool mainFrame) {
        // Each page stands alone: the program shows it, nothing goes back
        // or forward to another one.
        if (why == WebNavigation::BackForward)
            return false;
        if (showsInside(url)) {
            if (mainFrame)
                requested_ = url;
            return true;
        }
        // Only a person's click leaves the page, and only for the desktop's
        // browser or mail program; redirects and refreshes go nowhere.
        if (mainFrame && why == WebNavigation::LinkClicked && isShellUrl(url))
            openUrl(url);
        return false;
    };
    events.newWindowAddress = [](const QUrl& url) {
        if (isShellUrl(url))
            openUrl(url);
    };
    pane_ = webModule().create(this, events);
    lay->addWidget(pane_->widget());
}

Browser::~Browser()
{
    // The view goes first, while the callbacks it may still call find this
    // Browser whole.
    if (pane_)
        delete pane_->widget();
}

QWebEngineView* Browser::view() const { return pane_ ? pane_->view() : nullptr; }

bool Browser::isLocalUrl(const QUrl& url)
{
    const QString s = url.scheme().toLower();
    return s == QLatin1String("file") || s == QLatin1String("qrc") || s == QLatin1String("about");
}

bool Browser::navigate(const QString& fileOrUrl)
{
    // A path is a path even when it looks like a URL with a one-letter or
    // no scheme.
    if (fileOrUrl.startsWith('/'))
        return navigate(QUrl::fromLocalFile(fileOrUrl));
    const QUrl u(fileOrUrl);
    if (u.scheme().isEmpty())
        return navigate(QUrl::fromLocalFile(QFileInfo(fileOrUrl).absoluteFilePath()));
    return navigate(u);
}

void Browser::allowSite(const QUrl& site)
{
    const QString s = site.scheme().toLower();
    site_ = (s == QLatin1String("http") || s == QLatin1String("https")) && !site.host().isEmpty() ? site : QUrl();
}

bool Browser::showsInside(const QUrl& url) const
{
    if (isLocalUrl(url))
        return true;
    return site_.isValid() && url.isValid() && url.scheme().toLower() == site_.scheme().toLower() &&
           url.host().compare(site_.host(), Qt::CaseInsensitive) == 0 && url.port(80) == site_.port(80);
}

void Browser::stop()
{
    if (pane_)
        pane_->stop();
}

void Browser::answerTimedOut()
{
    stop();
    // Worded as the page fetches word their own time-out.
    emit loadFailed(tr("%1 did not answer within %2 seconds.")
                        .arg(hostOf(requested_))
                        .arg((answerTimeoutMs_ + 999) / 1000));
}

bool Browser::navigate(const QUrl& url)
{
    if (!pane_ || !url.isValid() || !showsInside(url))
        return false;
    // Mark the load as running now, so a wait right after this call does not
    // return before the engine has started.
    loading_ = true;
    pane_->load(url);
    return true;
}

QUrl Browser::url() const { return pane_ ? pane_->url() : QUrl(); }

void Browser::html(const std::function<void(const QString&)>& callback)
{
    if (pane_)
        pane_->toHtml(callback);
    else
        callback(QString());
}
QString Browser::htmlSync(int timeoutMs, bool* ok)
{
    QEventLoop loop;
    QString result;
    bool done = false;
    // The loop may be gone when a late answer arrives.
    QPointer<QEventLoop> guard(&loop);
    auto alive = std::make_shared<bool>(true);
    html([&, alive](const QString& h) {
        if (!*alive)
            return;
        result = h;
        done = true;
        if (guard)
            guard->quit();
    });
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    *alive = false;
    if (ok)
        *ok = done;
    return result;
}

bool Browser::waitForLoad(int timeoutMs)
{
    if (!loading_)
        return lastLoadOk_;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &Browser::loadFinished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    return !loading_ && lastLoadOk_;
}

void Browser::print(QPrinter* printer)
{
    if (pane_)
        pane_->print(printer);
    else
        emit printFinished(false);
}

QPageLayout Browser::defaultPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

void Browser::printToPdf(const QString& filePath, const QPageLayout& layout)
{
    if (pane_)
        pane_->printToPdf(filePath, layout);
    else
        emit pdfPrinted(filePath, false);
}

bool Browser::printSync(QPrinter* printer, int timeoutMs)
{
    QEventLoop loop;
    bool finished = false, ok = false;
    auto c = connect(this, &Browser::printFinished, &loop, [&](bool success) {
        finished = true;
        ok = success;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    print(printer);
    if (!finished)
        loop.exec();
    disconnect(c);
    return finished && ok;
}

bool Browser::printToPdfSync(const QString& filePath, const QPageLayout& layout, int timeoutMs)
{
    QEventLoop loop;
    bool finished = false, ok = false;
    auto c = connect(this, &Browser::pdfPrinted, &loop, [&](const QString& path, bool success) {
        if (path != filePath)
            return;
        finished = true;
        ok = success;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    printToPdf(filePath, layout);
    if (!finished)
        loop.exec();
    disconnect(c);
    return finished && ok;
}

} // namespace platform
