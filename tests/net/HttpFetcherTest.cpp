#include "net/HttpFetcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "net/UrlParts.h"
#include "support/Compress.h"
#include "support/TestHttpServer.h"

namespace {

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


using namespace std::string_literals;

std::uint16_t ClosedPort() { return CTestHttpServer().Port(); }  // a port nobody listens on any more

// A response that stalls before its headers, or after a quarter of its body.
TestHttpResponse Stalling(bool beforeHeaders) {
    return {.body = std::string(20000, 's'), .stallBeforeHeaders = beforeHeaders,
            .stallAfterBodyBytes = beforeHeaders ? std::string::npos : 5000};
}

struct Fetched { int result = -1; FetchResult r; };

class HttpFetcherTest : public ::testing::Test {
protected:
    Fetched Fetch(const std::string& url, const char* proxy = nullptr, const char* user = nullptr,
                  const char* password = nullptr) {
        CUrlParts parts;
        parts.Set(url);
        Fetched f;
        f.r.body = "left over";  // a failed fetch must clear it
        f.r.failure = FetchFailure::Dns;
        f.result = fetcher.FetchUrl(parts, proxy, user, password, f.r);
        return f;
    }
    void ExpectFailed(const Fetched& f, FetchFailure failure, int status = 0) {
        EXPECT_EQ(f.result, 0);
        EXPECT_TRUE(f.r.body.empty());
        EXPECT_EQ(f.r.failure, failure);
        EXPECT_EQ(f.r.httpStatus, status);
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
    server.SetPage("/news/index.html", "<html><body>Headlines</body></html>", "text/html; charset=koi8-r");
    const Fetched f = Fetch(server.Url("/news/index.html?id=42&x=y#para"));
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(f.r.body, "<html><body>Headlines</body></html>");
    EXPECT_EQ(f.r.contentType, "text/html; charset=koi8-r");
    EXPECT_EQ(f.r.failure, FetchFailure::None);
    EXPECT_EQ(f.r.httpStatus, 200);
    EXPECT_EQ(fetcher.GetStartTime(), 0);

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
    EXPECT_FALSE(q.HasHeader("Authorization"));
    EXPECT_FALSE(q.HasHeader("Proxy-Authorization"));
    const std::string accepted = q.Header("Accept-Encoding");
    EXPECT_NE(accepted.find("gzip"), std::string::npos) << accepted;
    EXPECT_NE(accepted.find("deflate"), std::string::npos) << accepted;

    // Bytes a request line cannot carry go out percent-encoded.
    server.SetPage("/a%20b%C3%A9.html", "encoded");
    EXPECT_EQ(Fetch(server.Url("/a b\xC3\xA9.html")).r.body, "encoded");
}

TEST_F(HttpFetcherTest, BodiesStatusesCompressionAndTheSizeLimit) {
    auto marked = [](std::size_t size) {
        std::string body(size, 'x');
        for (std::size_t i = 0; i < size; i += 1000)
            body[i] = static_cast<char>('a' + (i / 1000) % 26);
        return body;
    };
    const std::string page = "<html><body>" + marked(50000) + "</body></html>";
    // 64 MB of markup that gzip squeezes into some 64 KB.
    const std::string bomb = Compress(std::string(64 * 1000 * 1000, ' '), ContentEncoding::Gzip);
    constexpr std::size_t kMax = MAX_PAGE_BYTES;
    struct Case {
        const char* why;
        int status;
        std::string body;
        const char* encoding;  // Content-Encoding, or null
        bool contentLength;
        FetchFailure failure;
        std::string page;
    };
    const Case cases[] = {
        {"a 404 page is no page", 404, "<html>Not here</html>", nullptr, true, FetchFailure::HttpStatus, ""},
        {"nor is a server error", 500, "<html>Oops</html>", nullptr, true, FetchFailure::HttpStatus, ""},
        {"NUL bytes come as they are", 200, "a\0b\0\0c\0"s, nullptr, true, FetchFailure::None, "a\0b\0\0c\0"s},
        {"an empty page fails", 200, "", nullptr, true, FetchFailure::Empty, ""},
        {"below the limit", 200, marked(kMax - 1), nullptr, true, FetchFailure::None, marked(kMax - 1)},
        {"at the limit", 200, marked(kMax), nullptr, true, FetchFailure::TooLarge, ""},
        {"close-delimited below", 200, marked(kMax - 1), nullptr, false, FetchFailure::None, marked(kMax - 1)},
        {"close-delimited over", 200, marked(kMax + 250000), nullptr, false, FetchFailure::TooLarge, ""},
        {"gzip", 200, Compress(page, ContentEncoding::Gzip), "gzip", true, FetchFailure::None, page},
        {"deflate", 200, Compress(page, ContentEncoding::Deflate), "deflate", true, FetchFailure::None, page},
        {"the limit counts decoded bytes", 200, bomb, "gzip", true, FetchFailure::TooLarge, ""},
        {"broken compression", 200, "not gzip at all", "gzip", true, FetchFailure::BadResponse, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TestHttpResponse response{.status = c.status, .body = c.body, .sendContentLength = c.contentLength};
        if (c.encoding) response.headers.emplace_back("Content-Encoding", c.encoding);
        server.SetResponse("/p", response);
        const Fetched f = Fetch(server.Url("/p"));
        EXPECT_EQ(f.result, c.failure == FetchFailure::None ? 1 : 0);
        EXPECT_EQ(f.r.failure, c.failure);
        EXPECT_EQ(f.r.httpStatus, c.status);
        ASSERT_EQ(f.r.body.size(), c.page.size());
        EXPECT_EQ(f.r.body, c.page);
    }
}

TEST_F(HttpFetcherTest, FollowsRedirectsToAnotherPortButNotForever) {
    CTestHttpServer other;
    other.SetPage("/moved/here.html", "arrived");
    SetRedirect(server, "/old.html", other.Url("/moved/here.html"), 301);
    SetRedirect(server, "/hop", "/old.html", 302);
    const Fetched f = Fetch(server.Url("/hop"));
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(f.r.body, "arrived");
    EXPECT_EQ(server.RequestCount("/old.html"), 1);
    EXPECT_EQ(other.RequestCount("/moved/here.html"), 1);

    SetRedirect(server, "/loop", "/loop", 302);
    ExpectFailed(Fetch(server.Url("/loop")), FetchFailure::HttpStatus, 302);
    EXPECT_EQ(server.RequestCount("/loop"), 11);  // the first request and ten redirects
}

TEST_F(HttpFetcherTest, AWebServer401NeverGetsCredentials) {
    // Directly, and through a proxy (which serves the same page).
    server.SetResponse("/private", {.status = 401, .headers = {{"WWW-Authenticate", "Basic realm=\"test\""}}});
    ExpectFailed(Fetch(server.Url("/private"), nullptr, "alice", "s3cret"), FetchFailure::HttpStatus, 401);
    server.EnableProxy("Basic YWxpY2U6czNjcmV0");
    const std::string proxy = ProxyAddress();
    ExpectFailed(Fetch("http://news.example.invalid/private", proxy.c_str(), "alice", "s3cret"),
                 FetchFailure::HttpStatus, 401);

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
    struct Case {
        const char *url, *password, *basic;
        int status;  // 200: the page came
        std::size_t requests;
        const char* method;
    };
    const Case cases[] = {
        {"http://news.example.invalid/front.html", "s3cret", "Basic YWxpY2U6czNjcmV0", 200, 2, "GET"},
        {"http://news.example.invalid/front.html", "wrong", "Basic YWxpY2U6d3Jvbmc=", 407, 4, "GET"},
        // The test proxy refuses every tunnel it lets through, so these fail either way.
        {"https://secure.example.invalid/x", "s3cret", "Basic YWxpY2U6czNjcmV0", 502, 2, "CONNECT"},
        {"https://secure.example.invalid/x", "wrong", "Basic YWxpY2U6d3Jvbmc=", 407, 4, "CONNECT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + c.password);
        server.ClearLog();
        const Fetched f = Fetch(c.url, proxy.c_str(), "alice", c.password);
        if (c.status == 200) {
            EXPECT_EQ(f.r.body, "front page via proxy");
        } else {
            ExpectFailed(f, FetchFailure::HttpStatus, c.status);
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
        Fetched f;
        std::thread worker([&] { f = Fetch(url); });
        EXPECT_TRUE(blocked());
        EXPECT_NE(fetcher.GetStartTime(), 0);
        const auto before = std::chrono::steady_clock::now();
        fetcher.AbortRequest();
        worker.join();
        std::printf("abort delay (%s): %.2f ms\n", url.c_str(),
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
        ExpectFailed(f, FetchFailure::Aborted, 0);
    };
    abortOnceBlocked(server.Url("/slow"), [&] { return server.WaitForStalls(1, 10000); });
    abortOnceBlocked(server.Url("/half"), [&] { return server.WaitForStalls(2, 10000); });

    // Neither those aborts nor one while idle spoil the next fetch.
    server.ReleaseStalls();
    fetcher.AbortRequest();
    server.SetPage("/next", "next page");
    const Fetched next = Fetch(server.Url("/next"));
    EXPECT_EQ(next.result, 1);
    EXPECT_EQ(next.r.body, "next page");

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

    const std::pair<std::string, FetchFailure> cases[] = {
        {server.Url("/silent"), FetchFailure::TimedOut},
        {server.Url("/stuck"), FetchFailure::TimedOut},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", FetchFailure::NoConnection},
        {"no url at all", FetchFailure::BadUrl},
    };
    for (const auto& [url, failure] : cases) {
        SCOPED_TRACE(url);
        ExpectFailed(Fetch(url), failure);
    }
    EXPECT_EQ(server.RequestCount("/silent"), 1);
    EXPECT_EQ(server.RequestCount("/stuck"), 1);
    EXPECT_EQ(server.RequestCount(), 2);  // nothing was sent for the bad URL
}

}  // namespace
