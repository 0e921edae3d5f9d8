#include "platform/web/Browser.h"

#include "platform/Shell.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QMenu>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace platform {
namespace {

bool isShellUrl(const QUrl& url)
{
    const QString s = url.scheme().toLower();
    return s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("mailto");
}

// A window a link asks for (target="_blank"): it takes the first address it
// is sent to, hands it to the desktop when it may go there, and goes away.
class LinkCatcherPage : public QWebEnginePage {
public:
    explicit LinkCatcherPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame) {
            if (isShellUrl(url))
                openUrl(url);
            deleteLater();
        }
        return false;
    }
};

class LocalPage : public QWebEnginePage {
public:
    LocalPage(const Browser* browser, QObject* parent) : QWebEnginePage(parent), browser_(browser)
    {
        QWebEngineSettings* s = settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // Each page stands alone: the program shows it, nothing goes back
        // or forward to another one.
        if (type == NavigationTypeBackForward)
            return false;
        if (browser_->showsInside(url))
            return true;
        // Only a person's click leaves the page, and only for the desktop's
        // browser or mail program; redirects and refreshes go nowhere.
        if (isMainFrame && type == NavigationTypeLinkClicked && isShellUrl(url))
            openUrl(url);
        return false;
    }

    QWebEnginePage* createWindow(WebWindowType) override { return new LinkCatcherPage(profile(), this); }

private:
    const Browser* browser_;
};

// The page is the program's: its menu offers Copy alone, no navigation.
class LocalView : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("mnu_BrowserCopy"));
        QAction* copy = menu.addAction(QStringLiteral("Copy"));
        copy->setObjectName(QStringLiteral("Copy"));
        copy->setEnabled(hasSelection());
        connect(copy, &QAction::triggered, this, [this] { triggerPageAction(QWebEnginePage::Copy); });
        menu.exec(event->globalPos());
    }
};

// Why a page could not be reached, as the page fetches say it; empty for a
// load that was only stopped or replaced.
QString failureText(const QWebEngineLoadingInfo& info)
{
    // A status the site answered with comes with the site's own page.
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus ||
        info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return QString();
    const QUrl url = info.url();
    const QString host = url.port() > 0 ? url.host() + ':' + QString::number(url.port()) : url.host();
    // The engine's network error numbers.
    switch (info.errorCode()) {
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
        return Browser::tr("The page could not be fetched from %1: %2").arg(host, info.errorString());
    }
}

} // namespace

Browser::Browser(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    view_ = new LocalView(this);
    view_->setPage(new LocalPage(this, view_));
    lay->addWidget(view_);
    connect(view_, &QWebEngineView::loadStarted, this, [this] {
        loading_ = true;
        emit loadStarted();
    });
    connect(view_, &QWebEngineView::loadProgress, this, &Browser::loadProgress);
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
        loading_ = false;
        lastLoadOk_ = ok;
        emit loadFinished(ok);
    });
    connect(view_->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        const QString why = failureText(info);
        if (!why.isEmpty())
            emit loadFailed(why);
    });
    connect(view_, &QWebEngineView::printFinished, this, &Browser::printFinished);
    connect(view_->page(), &QWebEnginePage::pdfPrintingFinished, this, &Browser::pdfPrinted);
}

Browser::~Browser() = default;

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

void Browser::stop() { view_->stop(); }

bool Browser::navigate(const QUrl& url)
{
    if (!url.isValid() || !showsInside(url))
        return false;
    // Mark the load as running now, so a wait right after this call does not
    // return before the engine has started.
    loading_ = true;
    view_->load(url);
    return true;
}

QUrl Browser::url() const { return view_->url(); }

void Browser::html(const std::function<void(const QString&)>& callback)
{
    view_->page()->toHtml([callback](const QString& h) { callback(h); });
}

QString Browser::htmlSync(int timeoutMs, bool* ok)
{
    QEventLoop loop;
    QString result;
    bool done = false;
    // The loop may be gone when a late answer arrives.
    QPointer<QEventLoop> guard(&loop);
    auto alive = std::make_shared<bool>(true);
    view_->page()->toHtml([&, alive](const QString& h) {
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

void Browser::print(QPrinter* printer) { view_->print(printer); }

QPageLayout Browser::defaultPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

void Browser::printToPdf(const QString& filePath, const QPageLayout& layout)
{
    view_->page()->printToPdf(filePath, layout);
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
