/*
 * Drives Http against LoopbackServer objects that answer by path with prepared pages, redirects or
 * broken replies. A test registers its routes first and then calls fetchBytes or fetchText, which
 * come back with a finished Result, so the checks simply follow the call. Failures are judged by
 * the error code, by a fragment of the message, and by an empty body. Several tests reuse one Http
 * object for many fetches, which also shows that a failed fetch leaves it ready for the next. The
 * site comparison and the page decoding are static functions and are tested from tables without a
 * server.
 */
#include "LoopbackServer.h"
#include "core/Http.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using platform::Http;
using Mode = LoopbackServer::Mode;

namespace {

// Status and reason keep the defaults of Response; only the mode decides how the answer goes
// wrong. The content type names no charset.
LoopbackServer::Response response(Mode mode, const QByteArray& body = QByteArray(2000, 'x'))
{
    LoopbackServer::Response r;
    r.body = body;
    r.mode = mode;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
    return r;
}

} // namespace

TEST(Http, FetchesPageDecodedByItsHeaderAndReportsProgress)
{
    LoopbackServer server;
    ASSERT_TRUE(server.listening());
    server.setPage("/page", QByteArray("<p>Caf\xc3\xa9 \xe2\x82\xac</p>"), "text/html; charset=UTF-8");
    Http http;
    // A fetch that never reports progress leaves -1, which no body size can equal.
    qint64 lastReceived = -1;
    QObject::connect(&http, &Http::progress, [&](qint64 received, qint64) { lastReceived = received; });
    QString text;
    // The page is registered as "/page" but asked for with a query: the server finds the route by
    // path alone, while requests() records the query too.
    const auto r = http.fetchText(server.url("/page?x=1"), &text);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(text, QString::fromUtf8("<p>Caf\xc3\xa9 \xe2\x82\xac</p>"));
    // Progress counts bytes, not characters: this page has 13 characters but 16 bytes, as the
    // accented letter takes two and the euro sign three.
    EXPECT_EQ(lastReceived, r.body.size());
    EXPECT_EQ(server.requests(), QStringList{"/page?x=1"});
    EXPECT_FALSE(http.busy());
}

// The 404 answer does carry a body, "gone", yet the result must hold none, so that an error page
// cannot pass for the page asked for. A connection cut in the middle of the body and one closed
// without an answer end in the same error.
TEST(Http, ServerErrorsAndBrokenConnectionsGiveClearErrors)
{
    LoopbackServer server;
    LoopbackServer::Response missing;
    missing.status = 404;
    missing.reason = "Not Found";
    missing.body = "gone";
    server.setResponse("/missing", missing);
    server.setResponse("/early", response(Mode::CloseEarly));
    server.setResponse("/nothing", response(Mode::CloseAtOnce));

    struct Case {
        const char* path;
        Http::Error error;
        const char* inMessage;
    };
    const Case cases[] = {
        {"/missing", Http::Error::HttpStatus, "404 Not Found"},
        {"/early", Http::Error::Closed, "closed the connection"},
        {"/nothing", Http::Error::Closed, "closed the connection"},
    };
    Http http;
    for (const Case& c : cases) {
        const auto r = http.fetchBytes(server.url(c.path));
        EXPECT_EQ(r.error, c.error) << c.path << ": " << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(c.inMessage)) << r.message.toStdString();
        EXPECT_TRUE(r.body.isEmpty()) << c.path;
    }
}

// A refused connection is told apart from an address that cannot be fetched at all. The second
// group holds two schemes other than http, a text with no scheme and an http address with an empty
// host.
TEST(Http, RefusedPortAndNonWebAddressesFailWithoutHanging)
{
    Http http;
    const auto refused = http.fetchBytes(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(LoopbackServer::closedPort())));
    EXPECT_EQ(refused.error, Http::Error::Refused);
    EXPECT_TRUE(refused.message.contains("refused")) << refused.message.toStdString();

    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not an address", "http:///nohost"}) {
        const auto r = http.fetchBytes(QUrl(QString::fromLatin1(address)));
        EXPECT_EQ(r.error, Http::Error::InvalidAddress) << address;
        EXPECT_FALSE(r.message.isEmpty());
    }
}

// The time-out has to cover both kinds of silence: no answer at all, and headers that are followed
// by no body.
TEST(Http, SilentServerTimesOut)
{
    LoopbackServer server;
    server.setResponse("/hang", response(Mode::Hang));
    server.setResponse("/stall", response(Mode::HeadersOnly));
    Http http;
    http.setTimeout(300);
    for (const char* path : {"/hang", "/stall"}) {
        const auto r = http.fetchBytes(server.url(path));
        EXPECT_EQ(r.error, Http::Error::TimedOut) << path << ": " << r.message.toStdString();
        EXPECT_TRUE(r.message.contains("did not answer")) << r.message.toStdString();
    }
    // The object is usable again after a time-out.
    server.setPage("/ok", "fine");
    EXPECT_TRUE(http.fetchBytes(server.url("/ok")).ok());
}

TEST(Http, CancelEndsAFetchWhileTheEventLoopKeepsRunning)
{
    LoopbackServer server;
    server.setResponse("/hang", response(Mode::Hang));
    Http http;
    // Far longer than the test runs, so the fetch can only end in time through cancel().
    http.setTimeout(60000);
    // Filled in by the timer while the outer fetch is still running, hence declared before it.
    Http::Result nested;
    // A timer firing during the fetch stands for the window staying alive:
    // it may even try a second fetch, which is turned away, then close.
    QTimer::singleShot(50, [&] {
        // Being turned away returns at once and must leave the outer fetch untouched; the cancel()
        // after it then ends that one. "/other" needs no route, since it is never asked for.
        nested = http.fetchBytes(server.url("/other"));
        http.cancel();
    });
    const auto r = http.fetchBytes(server.url("/hang"));
    EXPECT_EQ(r.error, Http::Error::Cancelled) << r.message.toStdString();
    EXPECT_EQ(nested.error, Http::Error::Busy);
    EXPECT_FALSE(http.busy());
    http.cancel();   // idle: nothing happens
}

TEST(Http, RedirectsAreFollowedOnlyToWebAddresses)
{
    LoopbackServer server;
    server.setPage("/target", "arrived");
    server.setRedirect("/moved", QByteArray("/target"));
    // The target comes from the server's answer, so the scheme has to be checked again at the
    // redirect and not just on the address first passed in.
    server.setRedirect("/sneaky", QByteArray("file:///etc/passwd"));
    Http http;
    const auto ok = http.fetchBytes(server.url("/moved"));
    ASSERT_TRUE(ok.ok()) << ok.message.toStdString();
    EXPECT_EQ(ok.body, "arrived");
    EXPECT_EQ(ok.finalUrl.path(), "/target");

    const auto bad = http.fetchBytes(server.url("/sneaky"));
    EXPECT_EQ(bad.error, Http::Error::BadRedirect) << bad.message.toStdString();
    EXPECT_TRUE(bad.body.isEmpty());

    // Another host: the fetch ends there with a message, nothing is asked of it.
    LoopbackServer elsewhere;
    elsewhere.setPage("/target", "elsewhere");
    server.setRedirect("/away", QStringLiteral("http://localhost:%1/target").arg(elsewhere.port()).toLatin1());
    const auto away = http.fetchBytes(server.url("/away"));
    EXPECT_EQ(away.error, Http::Error::BadRedirect) << away.message.toStdString();
    EXPECT_TRUE(away.message.contains("another site")) << away.message.toStdString();
    EXPECT_TRUE(away.body.isEmpty());
    // The error alone would not show when the fetch stopped; the empty list proves that the second
    // server was never contacted.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    // The same host on another port is the same site.
    server.setRedirect("/port", (elsewhere.base() + "/target").toLatin1());
    const auto port = http.fetchBytes(server.url("/port"));
    ASSERT_TRUE(port.ok()) << port.message.toStdString();
    EXPECT_EQ(port.body, "elsewhere");
}

TEST(Http, RedirectChainsOnTheSiteArriveAndLoopsOrLongChainsEndWithAMessage)
{
    LoopbackServer server;
    server.setPage("/end", "arrived");
    // Each hop another kind of redirect, relative and absolute.
    server.setRedirect("/one", "/two", 301);
    server.setRedirect("/two", server.url("/three").toEncoded(), 302);
    // Without a leading slash the target is resolved against the current address: "end" seen from
    // "/three" becomes "/end".
    server.setRedirect("/three", "end", 307);
    server.setRedirect("/a", "/b");
    server.setRedirect("/b", "/a");
    server.setRedirect("/self", "/self");
    // Ten redirects lead from "/hop0" to the page at "/hop10", which is over the limit. Starting
    // at "/hop5" leaves exactly five, the most that are followed, so these two cases pin both
    // sides of the limit.
    for (int i = 0; i < 10; ++i)
        server.setRedirect(QString("/hop%1").arg(i), QString("/hop%1").arg(i + 1).toLatin1());
    server.setPage("/hop10", "too far");
    LoopbackServer::Response empty;
    // A 204 answer has no content but is still a success, so an empty body alone must not count as
    // a failure.
    empty.status = 204;
    server.setResponse("/empty", empty);

    Http http;
    const struct {
        const char* path;
        Http::Error error;
        const char* inMessage;   // or the body for a page
    } cases[] = {
        {"/one", Http::Error::None, "arrived"},
        {"/two", Http::Error::None, "arrived"},
        {"/empty", Http::Error::None, ""},
        {"/a", Http::Error::BadRedirect, "circle"},
        {"/self", Http::Error::BadRedirect, "circle"},
        {"/hop0", Http::Error::BadRedirect, "more than 5 times"},
        {"/hop5", Http::Error::None, "too far"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, because the count further down is about one fetch only.
        server.clearRequests();
        const auto r = http.fetchBytes(server.url(c.path));
        EXPECT_EQ(r.error, c.error) << c.path << ": " << r.message.toStdString();
        if (c.error == Http::Error::None) {
            EXPECT_EQ(r.body, c.inMessage) << c.path;
            EXPECT_GE(r.status, 200);
            EXPECT_LT(r.status, 300);
        } else {
            EXPECT_TRUE(r.message.contains(c.inMessage)) << c.path << ": " << r.message.toStdString();
            EXPECT_TRUE(r.body.isEmpty()) << c.path;
            // The first request plus one for each redirect followed; a fetch that noticed the loop
            // too late would go over this.
            EXPECT_LE(server.requests().size(), Http::kMaxRedirects + 1) << c.path;
        }
    }
    EXPECT_FALSE(http.busy());
}

// Which error code comes back is left open here; what counts is a failure with a message and no
// body.
TEST(Http, AnAnswerThatIsNoPageFails)
{
    // An interim status as the final answer is no page, whatever came with it.
    LoopbackServer server;
    LoopbackServer::Response interim;
    interim.status = 199;
    interim.reason = "Odd";
    interim.body = "not a page";
    server.setResponse("/odd", interim);
    Http http;
    // HTTP treats 1xx statuses as interim, so a client may go on waiting for a final answer; this
    // bounds that wait.
    http.setTimeout(2000);
    const auto r = http.fetchBytes(server.url("/odd"));
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_FALSE(r.message.isEmpty());
}

// Arriving data keeps the idle time-out from striking, so a slow enough server could hold a fetch
// open for very long. The deadline limits the fetch as a whole, including one that reaches the
// slow page through a redirect.
TEST(Http, AServerSendingDropByDropMeetsTheDeadline)
{
    LoopbackServer server;
    LoopbackServer::Response slow = response(Mode::Trickle, QByteArray(5000, 'x'));
    slow.delayMs = 50;   // far inside the idle time-out
    server.setResponse("/slow", slow);
    server.setRedirect("/to-slow", "/slow");
    Http http;
    http.setTimeout(2000);
    http.setDeadline(600);
    for (const char* path : {"/slow", "/to-slow"}) {
        QElapsedTimer took;
        took.start();
        const auto r = http.fetchBytes(server.url(path));
        EXPECT_EQ(r.error, Http::Error::TimedOut) << path << ": " << r.message.toStdString();
        // Both limits report TimedOut; only the wording tells the deadline from the idle time-out,
        // which says "did not answer".
        EXPECT_TRUE(r.message.contains("whole page")) << r.message.toStdString();
        EXPECT_TRUE(r.body.isEmpty());
        // Much looser than the deadline of 600, to leave room for a busy machine.
        EXPECT_LT(took.elapsed(), 5000) << path;
    }
    // A page that comes in time is fetched with the same deadline.
    server.setPage("/ok", "fine");
    EXPECT_TRUE(http.fetchBytes(server.url("/ok")).ok());
}

// Scheme, port and letter case do not matter, and hosts under one registered domain belong
// together. Comparing the ends of the names is not enough: "notimdb.test" ends in the same letters
// without a dot before them. Nor are the last two labels, since "shop.co.uk" and "other.co.uk"
// share "co.uk" but are different sites. Numeric addresses must match as a whole.
TEST(Http, ARedirectStaysOnTheSiteAskedFor)
{
    const struct {
        const char* from;
        const char* to;
        bool same;
    } cases[] = {
        {"http://www.imdb.test/a", "https://www.imdb.test/b", true},
        {"http://www.imdb.test/a", "http://imdb.test/b", true},
        {"http://www.imdb.test/a", "http://us.imdb.test/b", true},
        {"http://imdb.test/a", "http://WWW.IMDB.TEST/b", true},
        {"http://www.imdb.test/a", "http://evil.test/b", false},
        {"http://www.imdb.test/a", "http://imdb.test.evil.test/b", false},
        {"http://www.imdb.test/a", "http://notimdb.test/b", false},
        {"http://www.shop.co.uk/a", "http://cdn.shop.co.uk/b", true},
        {"http://www.shop.co.uk/a", "http://other.co.uk/b", false},
        {"http://127.0.0.1:80/a", "http://127.0.0.1:81/b", true},
        {"http://127.0.0.1/a", "http://127.0.0.2/b", false},
        {"http://127.0.0.1/a", "http://localhost/b", false},
        {"http://localhost/a", "http://localhost/b", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Http::sameSite(QUrl(c.from), QUrl(c.to)), c.same) << c.from << " -> " << c.to;
}

TEST(Http, PagesAboveTheSizeCapAreRefused)
{
    LoopbackServer server;
    server.setPage("/big", QByteArray(50000, 'a'));
    server.setPage("/small", QByteArray(900, 'a'));
    Http http;
    // The large page is refused outright rather than cut to 1000 bytes, so a caller never gets
    // part of a page.
    http.setMaxBytes(1000);
    const auto big = http.fetchBytes(server.url("/big"));
    EXPECT_EQ(big.error, Http::Error::TooLarge) << big.message.toStdString();
    EXPECT_TRUE(big.body.isEmpty());
    EXPECT_TRUE(http.fetchBytes(server.url("/small")).ok());
}

// A byte order mark comes before all of these: in the last case it overrules the header and is
// itself dropped from the text. Byte 0x80 shows which table was used, being the euro sign in
// windows-1252 but a control character in true Latin-1.
TEST(Http, DecodePageFollowsHeaderThenMetaThenWindows1252)
{
    struct Case {
        const char* name;
        QByteArray body;
        QByteArray contentType;
        QString expected;
    };
    const QString e = QString(QChar(0xE9));
    const Case cases[] = {
        {"header utf-8", "caf\xc3\xa9", "text/html; charset=\"utf-8\"", "caf" + e},
        {"header wins over meta", "<meta charset=utf-8>caf\xe9", "text/html; charset=windows-1252",
         "<meta charset=utf-8>caf" + e},
        {"meta charset", "<html><meta charset=\"UTF-8\">caf\xc3\xa9", "text/html", "<html><meta charset=\"UTF-8\">caf" + e},
        {"meta http-equiv", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\xc3\xa9", "",
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">" + e},
        {"no charset: 1252", "caf\xe9 \x80", "", "caf" + e + " " + QChar(0x20AC)},
        {"latin-1 label reads as 1252", "\x80", "text/html; charset=ISO-8859-1", QString(QChar(0x20AC))},
        {"unknown label falls back", "caf\xe9", "text/html; charset=x-nonsense", "caf" + e},
        {"byte order mark", "\xef\xbb\xbf\xc3\xa9", "text/html; charset=windows-1252", e},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Http::decodePage(c.body, c.contentType), c.expected) << c.name;
}
