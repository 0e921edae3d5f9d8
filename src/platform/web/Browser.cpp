#include "platform/web/Browser.h"

#include "platform/Shell.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QVBoxLayout>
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

} // namespace

Browser::Browser(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    view_ = new QWebEngineView(this);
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

void Browser::printToPdf(const QString& filePath)
{
    view_->page()->printToPdf(filePath, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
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

bool Browser::printToPdfSync(const QString& filePath, int timeoutMs)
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
    printToPdf(filePath);
    if (!finished)
        loop.exec();
    disconnect(c);
    return finished && ok;
}

} // namespace platform
