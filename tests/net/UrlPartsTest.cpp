#include "net/UrlParts.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlPartsTest, SplitsHttpAndHttpsUrls) {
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

TEST(UrlPartsTest, RejectsWhatIsNotAnHttpUrlAndForgetsThePreviousOne) {
    const char* const junk[] = {
        "", "www.example.com/news", "/relative/path.html", "ftp://host/file", "javascript:void(0)", "http:/host/path",
        "http://", "http://:8080/", "http://ho st/", "http://host:abc/", "http://host:0/", "http://host:65536/",
        "http://[::1/", "http://[host]/", "http://host/line\nbreak", "http://<host>/",
    };
    for (const char* text : junk) {
        SCOPED_TRACE(text);
        CUrlParts parts;
        ASSERT_TRUE(parts.Set("http://host:81/a#f"));
        EXPECT_FALSE(parts.Set(text));
        EXPECT_TRUE(parts.m_strUrl.empty());
        EXPECT_TRUE(parts.m_strServer.empty());
        EXPECT_TRUE(parts.m_strFragment.empty());
    }
}

}  // namespace
