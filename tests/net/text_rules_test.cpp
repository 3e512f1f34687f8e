// The client's own text rules: URL splitting, header names, the agent, answer cookies, proxies.
#include <gtest/gtest.h>

#include "net/proxy_list.h"
#include "net/request_headers.h"
#include "net/url_parts.h"

namespace cheyu {
namespace {

struct UrlCase {
  std::string url;
  std::string host;
  std::string hostWithPort;
  int port;
  std::string path;
};

TEST(UrlParts, SplitsAsTheClientConnects) {
  const UrlCase cases[] = {
      {"http://Example.COM/A/b?Q=1", "example.com", "example.com", 80, "/A/b?Q=1"},
      {"example.com/x", "example.com", "example.com", 80, "/x"},  // no scheme: http
      {"HTTPS://Example.com/p", "example.com", "example.com", 443, "/p"},
      {"https://a.cn:8443/p?q", "a.cn", "a.cn:8443", 8443, "/p?q"},  // port not in the host
      {"http://a.cn:81", "a.cn", "a.cn:81", 81, "/"},                // ends with the host
      {"http://a.cn", "a.cn", "a.cn", 80, "/"},
      {"a.cn:8080", "a.cn", "a.cn:8080", 8080, "/"},
      {"httpsfoo.com/x", "httpsfoo.com", "httpsfoo.com", 443, "/x"},  // "https" prefix: 443
      {"http://t/x", "t", "t", 80, "/x"},  // a host that also occurs in the scheme text
      {"http://A.cn/Path/To?K=V&x=http://b/", "a.cn", "a.cn", 80, "/Path/To?K=V&x=http://b/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlHost(c.url, false), c.host) << c.url;
    EXPECT_EQ(UrlHost(c.url, true), c.hostWithPort) << c.url;
    EXPECT_EQ(UrlPort(c.url), c.port) << c.url;
    EXPECT_EQ(UrlPath(c.url), c.path) << c.url;
  }
}

TEST(RequestHeaders, FixHeaderNamesCapitalisesWordStartsOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"x-requested-with: XMLHttpRequest", "X-Requested-With: XMLHttpRequest"},
      {"content-TYPE: text/plain", "Content-TYPE: text/plain"},
      {"accept: text/html\r\nreferer: http://a/b:c", "Accept: text/html\r\nReferer: http://a/b:c"},
      {"no colon here\r\nx: 1\r\n\r\n", "X: 1"},  // lines without ":" are dropped
      {"a--b: v", "A--B: v"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(FixHeaderNames(in), out) << in;
}

TEST(RequestHeaders, AgentComesFromTheCallersLineOrTheDefault) {
  const std::pair<std::string, std::string> cases[] = {
      {"", std::string(kDefaultAgent)},
      {"Accept: */*", std::string(kDefaultAgent)},
      {"Accept: */*\r\nUser-Agent:  Probe/1.0 \r\nX: y", "Probe/1.0"},
      {"User-Agent: Last", "Last"},
      // Found without regard to case, but read at the exact spelling only: else the text after
      // the first colon of the whole header text.
      {"X-A: one\r\nuser-agent: two", "one\r\nuser-agent: two"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(AgentString(in), out) << in;
}

TEST(RequestHeaders, CompleteHeadersAppendsOnlyMissingDefaults) {
  const std::string url = "http://h/p";
  const std::string defaults = "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn";
  EXPECT_EQ(CompleteHeaders("", url, 0), defaults);
  EXPECT_EQ(CompleteHeaders("", url, 1),
            defaults + "\r\nContent-Type: application/x-www-form-urlencoded");
  EXPECT_EQ(CompleteHeaders("", url, 3), defaults);  // PUT: no default Content-Type
  EXPECT_EQ(CompleteHeaders("accept: text/html", url, 0),
            "accept: text/html\r\nReferer: http://h/p\r\nAccept-Language: zh-cn");
  EXPECT_EQ(CompleteHeaders("CONTENT-TYPE: a/b", url, 1), "CONTENT-TYPE: a/b\r\n" + defaults);
}

TEST(RequestHeaders, ReturnedCookiesReadsExactSetCookieLines) {
  const std::pair<std::string, std::string> cases[] = {
      {"HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc; Path=/; HttpOnly\r\nSet-Cookie: x=1\r\n\r\n",
       "sid=abc; x=1"},
      {"HTTP/1.1 200 OK\r\nset-cookie: y=2\r\nSET-COOKIE: z=3\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ""},
      {"Set-Cookie:nospace=1\r\n", ""},  // no ": " after the name
      {"Set-Cookie:  a=1  \r\nSet-Cookie: b=2 ;Path=/\r\n", "a=1; b=2"},
      {"", ""},
  };
  for (const auto& [block, cookies] : cases) EXPECT_EQ(ReturnedCookies(block), cookies) << block;
}

TEST(ProxyList, PicksTheEntryForTheScheme) {
  EXPECT_EQ(ProxyForScheme("10.0.0.1:3128", "https"), "10.0.0.1:3128");
  EXPECT_EQ(ProxyForScheme("http=10.0.0.1:3128", "http"), "10.0.0.1:3128");
  EXPECT_EQ(ProxyForScheme("http=10.0.0.1:3128", "https"), "");  // direct
  EXPECT_EQ(ProxyForScheme("http=a:1 https=b:2", "https"), "b:2");
  EXPECT_EQ(ProxyForScheme("HTTPS=b:2;c:3", "http"), "c:3");
}

}  // namespace
}  // namespace cheyu
