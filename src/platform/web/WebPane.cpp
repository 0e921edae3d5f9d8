// The web module: the program's one use of the web engine, loaded at run
// time by platform::Browser when a window first shows a web page, so that a
// start without one never loads the engine's libraries.
#include "platform/WebPane.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPrinter>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <memory>

namespace {

using platform::WebNavigation;
using platform::WebPaneEvents;

// Reloads, typed addresses, forms and redirects all fall under Other.
WebNavigation why(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return WebNavigation::LinkClicked;
    case QWebEnginePage::NavigationTypeBackForward:
        return WebNavigation::BackForward;
    default:
        return WebNavigation::Other;
    }
}

// A window a link asks for (target="_blank"): it takes the first address it
// is sent to, hands it on, and goes away.
class LinkCatcherPage : public QWebEnginePage {
public:
    // Shares the callbacks with the page that opened it, and takes that page's profile.
    LinkCatcherPage(QWebEngineProfile* profile, std::shared_ptr<const WebPaneEvents> events, QObject* parent)
        : QWebEnginePage(profile, parent), events_(std::move(events))
    {
    }

protected:
    // Always refuses, so nothing is ever loaded here. A request from a subframe is refused without
    // being reported and leaves the page waiting for its main address.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame) {
            if (events_->newWindowAddress)
                events_->newWindowAddress(url);
            // Deferred because the engine is still inside a call to this page.
            deleteLater();
        }
        return false;
    }

private:
    std::shared_ptr<const WebPaneEvents> events_;
};

// The page shown in the view. It decides nothing about addresses itself but puts each request to
// the program's callback.
class LocalPage : public QWebEnginePage {
public:
    LocalPage(std::shared_ptr<const WebPaneEvents> events, QObject* parent)
        : QWebEnginePage(parent), events_(std::move(events))
    {
        // These are the page's own settings; other pages on the same profile keep theirs.
        QWebEngineSettings* s = settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // Without a callback every request is refused, an explicit load() included.
        return events_->acceptNavigation && events_->acceptNavigation(url, why(type), isMainFrame);
    }

    // The catcher is a child of this page, so one that is never sent anywhere still goes when this
    // page does.
    QWebEnginePage* createWindow(WebWindowType) override { return new LinkCatcherPage(profile(), events_, this); }

private:
    std::shared_ptr<const WebPaneEvents> events_;
};

// The page is the program's: its menu offers Copy alone, no navigation.
class LocalView : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    // Replaces the engine's own menu. exec() blocks until the menu closes, so it can live on the
    // stack; Copy is greyed out while nothing is selected.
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

// Joins the engine's signals to the program's callbacks. It is not a QObject and has no owner: it
// deletes itself when its view is destroyed, so deleting the parent widget ends view, pages and
// pane together.
class EnginePane final : public platform::WebPane {
public:
    // Copies the callbacks once into shared storage, so the caller's struct may go out of scope
    // and the pages can hold them independently of the pane.
    EnginePane(QWidget* parent, const WebPaneEvents& events) : events_(std::make_shared<const WebPaneEvents>(events))
    {
        view_ = new LocalView(parent);
        // Has to come before the connections to view_->page() below, which bind to the page set at
        // that moment.
        view_->setPage(new LocalPage(events_, view_));
        // The pane lives as long as its view.
        QObject::connect(view_, &QObject::destroyed, [this] { delete this; });
        // With view_ as context the connection ends with the view. Each callback is tested before
        // use because the program may leave it unset.
        QObject::connect(view_, &QWebEngineView::loadStarted, view_, [this] {
            if (events_->loadStarted)
                events_->loadStarted();
        });
        QObject::connect(view_, &QWebEngineView::loadProgress, view_, [this](int p) {
            if (events_->loadProgress)
                events_->loadProgress(p);
        });
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool ok) {
            if (events_->loadFinished)
                events_->loadFinished(ok);
        });
        // loadFinished carries only a bool; the error number and text come with this signal. A
        // refused connection is reported here, a 404 answer is not.
        QObject::connect(view_->page(), &QWebEnginePage::loadingChanged, view_,
                         [this](const QWebEngineLoadingInfo& info) {
                             // A status the site answered with comes with
                             // the site's own page.
                             if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus ||
                                 info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
                                 return;
                             if (events_->loadFailed)
                                 events_->loadFailed(info.url(), info.errorCode(), info.errorString());
                         });
        QObject::connect(view_, &QWebEngineView::printFinished, view_, [this](bool ok) {
            if (events_->printFinished)
                events_->printFinished(ok);
        });
        // The path tells the program which file is done when several are being written.
        QObject::connect(view_->page(), &QWebEnginePage::pdfPrintingFinished, view_,
                         [this](const QString& path, bool ok) {
                             if (events_->pdfPrinted)
                                 events_->pdfPrinted(path, ok);
                         });
    }

    QWidget* widget() override { return view_; }
    QWebEngineView* view() override { return view_; }
    void load(const QUrl& url) override { view_->load(url); }
    QUrl url() const override { return view_->url(); }
    void stop() override { view_->stop(); }
    // The text arrives later through callback, which is called untested and so must hold a
    // function.
    void toHtml(const std::function<void(const QString&)>& callback) override
    {
        view_->page()->toHtml([callback](const QString& h) { callback(h); });
    }
    // Printing runs on after the return: the printer must stay alive until printFinished.
    void print(QPrinter* printer) override { view_->print(printer); }
    // Returns at once; the outcome comes through pdfPrinted.
    void printToPdf(const QString& filePath, const QPageLayout& layout) override
    {
        view_->page()->printToPdf(filePath, layout);
    }

private:
    std::shared_ptr<const WebPaneEvents> events_;
    QWebEngineView* view_ = nullptr;
};

} // namespace

// C linkage keeps the exported name unmangled, so that it matches kCreateWebPaneSymbol. The caller
// must not delete the pane, which goes with its view; with a null parent, it is the widget that
// has to be deleted.
extern "C" Q_DECL_EXPORT platform::WebPane* scenecase_create_web_pane(QWidget* parent, const WebPaneEvents& events)
{
    return new EnginePane(parent, events);
}
