#pragma once
#include <QPageLayout>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class QPrinter;
class QTimer;
class QWebEngineView;

namespace platform {

class WebPane;

// The program's embedded web-browser control: shows local pages (reports,
// error pages) with JavaScript off. A page never leaves the local files:
// a click on an http, https or mailto link is handed to the desktop
// (platform::openUrl) and every other navigation away from local content
// is refused. One web site may be let in (the shop page): its own pages
// then show inside too, still without JavaScript.
// The web engine itself is a module loaded when the first Browser is made
// (webModuleLoaded), so a run that shows no web page never loads it.
class Browser : public QWidget {
    Q_OBJECT
public:
    explicit Browser(QWidget* parent = nullptr);
    ~Browser() override;

    // Shows a local file (a path) or a local URL (file:, qrc:, about:).
    // False, and nothing changes, for anything else.
    bool navigate(const QString& fileOrUrl);
    bool navigate(const QUrl& url);
    QUrl url() const;
    // Lets the pages of one site (scheme, host and port of site) show
    // inside; links to anywhere else still go to the desktop.
    void allowSite(const QUrl& site);
    // True for a local URL or a page of the allowed site.
    bool showsInside(const QUrl& url) const;
    void stop();
    bool isLoading() const { return loading_; }
    // How long a load may wait for the first answer of the site before it
    // is stopped and loadFailed says so; 0 (the default) waits as long as
    // the engine does, which is for ever when a host takes the connection
    // and sends nothing.
    void setAnswerTimeout(int ms) { answerTimeoutMs_ = ms; }

    // The document's HTML as the engine holds it, handed to callback later.
    void html(const std::function<void(const QString&)>& callback);
    // The same, waiting with a local event loop; ok = false after timeoutMs.
    QString htmlSync(int timeoutMs = 10000, bool* ok = nullptr);
    // Waits until the current load ends; true when a load is not running or
    // ended well within timeoutMs.
    bool waitForLoad(int timeoutMs = 20000);

    // Prints the page shown; printFinished / pdfPrinted report the outcome.
    // A printer gets the pages as pictures; a PDF file is written by the
    // engine itself, so its text stays text.
    void print(QPrinter* printer);
    void printToPdf(const QString& filePath, const QPageLayout& layout = defaultPageLayout());
    // The same, waiting with a local event loop; false on failure or time-out.
    bool printSync(QPrinter* printer, int timeoutMs = 60000);
    bool printToPdfSync(const QString& filePath, const QPageLayout& layout = defaultPageLayout(),
                        int timeoutMs = 60000);
    // A4 upright with margins a printer can print.
    static QPageLayout defaultPageLayout();

    // The engine's view; null when the web module could not be loaded.
    QWebEngineView* view() const;

    // True for the URL schemes the view shows itself.
    static bool isLocalUrl(const QUrl& url);

    // Loads the web module once; false, with why in *error, when it cannot
    // be loaded (the Browser then shows that text in place of pages).
    static bool loadWebModule(QString* error = nullptr);
    // True once the web module is loaded in this process.
    static bool webModuleLoaded();

signals:
    void loadStarted();
    void loadProgress(int percent);
    void loadFinished(bool ok);
    // A page of the allowed site could not be reached; message says why,
    // worded as the program's page fetches word it.
    void loadFailed(const QString& message);
    void printFinished(bool ok);
    void pdfPrinted(const QString& filePath, bool ok);

private:
    void answerTimedOut();

    WebPane* pane_ = nullptr;   // owned by its widget, a child of this
    QUrl site_;
    QUrl requested_;            // the page the running load asked for
    QTimer* answerTimer_ = nullptr;
    int answerTimeoutMs_ = 0;
    bool loading_ = false;
    bool lastLoadOk_ = true;
};

} // namespace platform
