// Splitting URLs, and fetching pages: the request sent, bodies and the size
// limit, redirects, proxy authentication, aborts and time-outs.
#include "net/HttpFetcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/TestHttpServer.h"

namespace {

using namespace std::string_literals;

TEST(UrlParts, SplitsHttpAndHttpsUrls) {
    struct Case { const char *text, *server, *object, *fragment; std::uint16_t port; std::uint32_t service; };
    const Case cases[] = {
        {"http://www.example.com/news/index.html", "www.example.com", "/news/index.html", "", 80, SERVICE_HTTP},
        {"http://www.example.com:8080/a/b?c=1&d=2", "www.example.com", "/a/b?c=1&d=2", "", 8080, SERVICE_HTTP},
        {"https://secure.example.com/x", "secure.example.com", "/x", "", 443, SERVICE_HTTPS},
        {"HTTPS://Example.COM:8443", "Example.COM", "/", "", 8443, SERVICE_HTTPS},
        {"http://host?q=1", "host", "/?q=1", "", 80, SERVICE_HTTP},
        {"http://host/story.html?id=7#para2", "host", "/story.html?id=7", "para2", 80, SERVICE_HTTP},
        {"http://host/a#b#c", "host", "/a", "b#c", 80, SERVICE_HTTP},
        {"http://user:secret@host:81/p", "host", "/p", "", 81, SERVICE_HTTP},
        {"http://[::1]:8080/p", "::1", "/p", "", 8080, SERVICE_HTTP},
        {"http://127.0.0.1:5000/x y.html", "127.0.0.1", "/x y.html", "", 5000, SERVICE_HTTP},
    };
    CUrlParts parts;  // reused: each Set replaces every piece of the one before
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(parts.Set(c.text));
        EXPECT_EQ(parts.m_strUrl, c.text);
        EXPECT_EQ(parts.m_strServer, c.server);
        EXPECT_EQ(parts.m_strObject, c.object);
        EXPECT_EQ(parts.m_strFragment, c.fragment);
        EXPECT_EQ(parts.m_nPort, c.port);
        EXPECT_EQ(parts.m_nServiceType, c.service);
    }
}

TEST(UrlParts, RejectsWhatIsNotAnHttpUrlAndForgetsThePreviousOne) {
    const char* const junk[] = {
        "", "www.example.com/news", "/relative/path.html", "ftp://host/file", "javascript:void(0)", "http:/host/path",
        "http://", "http://:8080/", "http://ho st/", "http://host:abc/", "http://host:0/", "http://host:65536/",
        "http://[::1/", "http://[host]/", "http://host/line\nbreak", "http://<host>/",
    };
    for (const char* text : junk) {
        CUrlParts parts;
        ASSERT_TRUE(parts.Set("http://host:81/a#f"));
        EXPECT_FALSE(parts.Set(text)) << text;
        EXPECT_EQ(parts.m_strUrl + parts.m_strServer + parts.m_strFragment, "") << text;
    }
}

struct FetchResult { int result = -1; std::string page; };

std::uint16_t ClosedPort() {
    CTestHttpServer gone;
    return gone.Port();
}

// A response that stalls before its headers, or after a quarter of its body.
TestHttpResponse Stalling(bool beforeHeaders) {
    return {.body = std::string(20000, 's'), .stallBeforeHeaders = beforeHeaders,
            .stallAfterBodyBytes = beforeHeaders ? std::string::npos : 5000};
}

class HttpFetcherTest : public ::testing::Test {
protected:
    FetchResult Fetch(const std::string& url, const char* proxy = nullptr, const char* user = nullptr,
                      const char* password = nullptr) {
        CUrlParts parts;
        parts.Set(url);
        FetchResult r;
        r.page = "left over";  // a failed fetch must clear it
        r.result = fetcher.FetchUrl(parts, proxy, user, password, r.page);
        return r;
    }
    void ExpectFailed(const FetchResult& r) {
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.page.empty());
        EXPECT_EQ(fetcher.GetStartTime(), 0);
    }
    std::string ProxyAddress() const { return "127.0.0.1:" + std::to_string(server.Port()); }
    static void SetRedirect(CTestHttpServer& on, const std::string& path, const std::string& location, int status) {
        on.SetResponse(path, {.status = status, .headers = {{"Location", location}}});
    }

    CTestHttpServer server;
    CHttpFetcher fetcher;
};

TEST_F(HttpFetcherTest, SendsABrowserLikeRequestForPathAndQuery) {
    server.SetPage("/news/index.html", "<html><body>Headlines</body></html>");
    const FetchResult r = Fetch(server.Url("/news/index.html?id=42&x=y#para"));
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.page, "<html><body>Headlines</body></html>");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const TestHttpRequest& q = requests[0];
    EXPECT_EQ(q.method, "GET");
    EXPECT_EQ(q.version, "HTTP/1.1");
    EXPECT_EQ(q.target, "/news/index.html?id=42&x=y");  // no fragment
    EXPECT_EQ(q.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 4.01; Windows 95)");
    EXPECT_EQ(q.Header("Cache-Control"), "no-cache");
    EXPECT_EQ(q.Header("Pragma"), "no-cache");
    EXPECT_EQ(q.Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));  // the URL's port is used

    // Bytes a request line cannot carry go out percent-encoded.
    server.SetPage("/a%20b%C3%A9.html", "encoded");
    EXPECT_EQ(Fetch(server.Url("/a b\xC3\xA9.html")).page, "encoded");
}

TEST_F(HttpFetcherTest, BodiesStatusesAndTheSizeLimit) {
    auto marked = [](std::size_t size) {
        std::string body(size, 'x');
        for (std::size_t i = 0; i < size; i += 1000)
            body[i] = static_cast<char>('a' + (i / 1000) % 26);
        return body;
    };
    std::string nulBig(130000, 'y');
    for (std::size_t i = 0; i < 1000; i += 100)
        nulBig[i] = '\0';
    struct Case { const char* why; int status; std::string body; bool contentLength; int result; std::string page; };
    const Case cases[] = {
        {"a 404 page is a page", 404, "<html>Not here</html>", true, 1, "<html>Not here</html>"},
        {"NUL bytes are removed", 200, "a\0b\0\0c\0"s, true, 1, "abc"},
        {"an empty page fails", 200, "", true, 0, ""},
        {"a page of only NUL bytes fails", 200, std::string(10, '\0'), true, 0, ""},
        {"below the limit", 200, marked(127999), true, 1, marked(127999)},
        {"at the limit", 200, marked(128000), true, 1, marked(128000)},
        {"one byte over is cut", 200, marked(128001), true, 1, marked(128000)},
        {"close-delimited below", 200, marked(127999), false, 1, marked(127999)},
        {"close-delimited over", 200, marked(250000), false, 1, marked(128000)},
        {"the limit counts bytes before NUL removal", 200, nulBig, true, 1, std::string(127990, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server.SetResponse("/p", {.status = c.status, .body = c.body, .sendContentLength = c.contentLength});
        const FetchResult r = Fetch(server.Url("/p"));
        EXPECT_EQ(r.result, c.result);
        ASSERT_EQ(r.page.size(), c.page.size());
        EXPECT_EQ(r.page, c.page);
    }
}

TEST_F(HttpFetcherTest, FollowsRedirectsToAnotherPortButNotForever) {
    CTestHttpServer other;
    other.SetPage("/moved/here.html", "arrived");
    SetRedirect(server, "/old.html", other.Url("/moved/here.html"), 301);
    SetRedirect(server, "/hop", "/old.html", 302);
    const FetchResult r = Fetch(server.Url("/hop"));
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.page, "arrived");
    EXPECT_EQ(server.RequestCount("/old.html"), 1);
    EXPECT_EQ(other.RequestCount("/moved/here.html"), 1);

    SetRedirect(server, "/loop", "/loop", 302);
    ExpectFailed(Fetch(server.Url("/loop")));
    EXPECT_EQ(server.RequestCount("/loop"), 11);  // the first request and ten redirects
}

TEST_F(HttpFetcherTest, AWebServer401NeverGetsCredentials) {
    // Directly, and through a proxy (which serves the same page).
    server.SetResponse("/private", {.status = 401, .headers = {{"WWW-Authenticate", "Basic realm=\"test\""}}});
    ExpectFailed(Fetch(server.Url("/private"), nullptr, "alice", "s3cret"));
    server.EnableProxy("Basic YWxpY2U6czNjcmV0");
    const std::string proxy = ProxyAddress();
    ExpectFailed(Fetch("http://news.example.invalid/private", proxy.c_str(), "alice", "s3cret"));

    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 3u);  // direct; via the proxy refused once, then let through; no retry
    for (const TestHttpRequest& q : seen) EXPECT_FALSE(q.HasHeader("Authorization"));
    EXPECT_FALSE(seen[0].HasHeader("Proxy-Authorization"));
}

TEST_F(HttpFetcherTest, AProxyGetsItsCredentialsOnlyAfterA407AndAtMostThreeTimes) {
    server.EnableProxy("Basic YWxpY2U6czNjcmV0");
    server.SetPage("/front.html", "front page via proxy");
    const std::string proxy = ProxyAddress();
    // Made-up hosts: through a proxy the fetcher never resolves them.
    struct Case { const char *url, *password, *basic; int result; std::size_t requests; const char* method; };
    const Case cases[] = {
        {"http://news.example.invalid/front.html", "s3cret", "Basic YWxpY2U6czNjcmV0", 1, 2, "GET"},
        {"http://news.example.invalid/front.html", "wrong", "Basic YWxpY2U6d3Jvbmc=", 0, 4, "GET"},
        // The test proxy refuses every tunnel it lets through, so these fail either way.
        {"https://secure.example.invalid/x", "s3cret", "Basic YWxpY2U6czNjcmV0", 0, 2, "CONNECT"},
        {"https://secure.example.invalid/x", "wrong", "Basic YWxpY2U6d3Jvbmc=", 0, 4, "CONNECT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + c.password);
        server.ClearLog();
        const FetchResult r = Fetch(c.url, proxy.c_str(), "alice", c.password);
        if (c.result == 1) {
            EXPECT_EQ(r.page, "front page via proxy");
        } else {
            ExpectFailed(r);
        }
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), c.requests);
        EXPECT_FALSE(requests[0].HasHeader("Proxy-Authorization"));
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].method, c.method);
            EXPECT_FALSE(requests[i].HasHeader("Authorization"));
            if (i > 0) {
                EXPECT_EQ(requests[i].Header("Proxy-Authorization"), c.basic);
            }
        }
    }
}

TEST_F(HttpFetcherTest, AnAbortFromAnotherThreadEndsAStalledFetchOrTheConnectBackOff) {
    server.SetResponse("/slow", Stalling(true));
    server.SetResponse("/half", Stalling(false));
    auto abortOnceBlocked = [&](const std::string& url, const std::function<bool()>& blocked) {
        SCOPED_TRACE(url);
        FetchResult r;
        std::thread worker([&] { r = Fetch(url); });
        EXPECT_TRUE(blocked());
        EXPECT_NE(fetcher.GetStartTime(), 0);
        const auto before = std::chrono::steady_clock::now();
        fetcher.AbortRequest();
        worker.join();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2)) << "not ended by the abort";
        ExpectFailed(r);
    };
    abortOnceBlocked(server.Url("/slow"), [&] { return server.WaitForStalls(1, 10000); });
    abortOnceBlocked(server.Url("/half"), [&] { return server.WaitForStalls(2, 10000); });

    // Neither those aborts nor one while idle spoil the next fetch.
    server.ReleaseStalls();
    fetcher.AbortRequest();
    server.SetPage("/next", "next page");
    const FetchResult next = Fetch(server.Url("/next"));
    EXPECT_EQ(next.result, 1);
    EXPECT_EQ(next.page, "next page");

    FetchTimeouts slowBackoff;
    slowBackoff.connectBackoffMs = 600000;
    fetcher.SetTimeoutsForTesting(slowBackoff);
    abortOnceBlocked("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", [&] {
        while (fetcher.GetStartTime() == 0)
            std::this_thread::yield();
        return true;
    });
}

TEST_F(HttpFetcherTest, SilenceRefusedConnectionsAndBadUrlsFail) {
    FetchTimeouts quick;
    quick.receiveMs = 300;
    quick.connectBackoffMs = 10;
    fetcher.SetTimeoutsForTesting(quick);
    server.SetResponse("/silent", Stalling(true));
    server.SetResponse("/stuck", Stalling(false));

    for (const std::string& url : {server.Url("/silent"), server.Url("/stuck"),
                                   "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", "no url at all"s}) {
        SCOPED_TRACE(url);
        ExpectFailed(Fetch(url));
    }
    EXPECT_EQ(server.RequestCount("/silent"), 1);
    EXPECT_EQ(server.RequestCount("/stuck"), 1);
    EXPECT_EQ(server.RequestCount(), 2);  // nothing was sent for the bad URL
}

}  // namespace
