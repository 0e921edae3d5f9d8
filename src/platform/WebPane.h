#pragma once
// What the web module (src/platform/web, loaded at run time by Browser) hands
// the program: one web view and its page, driven through plain virtual
// calls and callbacks so that the module and the program share no code of
// their own, only Qt's libraries.
#include <QPageLayout>
#include <QString>
#include <QUrl>
#include <functional>

class QPrinter;
class QWebEngineView;
class QWidget;

namespace platform {

// Why the page asks to go to an address.
enum class WebNavigation { LinkClicked, BackForward, Other };

struct WebPaneEvents {
    std::function<void()> loadStarted;
    std::function<void(int percent)> loadProgress;
    std::function<void(bool ok)> loadFinished;
    // A page could not be fetched at all (no answer an HTTP status came
    // with): the engine's network error number and text.
    std::function<void(const QUrl& url, int errorCode, const QString& errorString)> loadFailed;
    std::function<void(bool ok)> printFinished;
    std::function<void(const QString& filePath, bool ok)> pdfPrinted;
    // The page asks to go to url; true lets it.
    std::function<bool(const QUrl& url, WebNavigation why, bool mainFrame)> acceptNavigation;
    // A window the page asked for (target="_blank") was sent to url; it
    // shows nothing itself.
    std::function<void(const QUrl& url)> newWindowAddress;
};

class WebPane {
public:
    virtual ~WebPane() = default;
    virtual QWidget* widget() = 0;   // owned by the parent given at creation
    virtual QWebEngineView* view() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    virtual void stop() = 0;
    virtual void toHtml(const std::function<void(const QString&)>& callback) = 0;
    virtual void print(QPrinter* printer) = 0;
    virtual void printToPdf(const QString& filePath, const QPageLayout& layout) = 0;
};

// The module's one entry point, looked up by this name.
using CreateWebPaneFn = WebPane* (*)(QWidget* parent, const WebPaneEvents& events);
inline constexpr char kCreateWebPaneSymbol[] = "scenecase_create_web_pane";

} // namespace platform
