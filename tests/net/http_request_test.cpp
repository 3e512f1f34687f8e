// HttpRequest against the echo stand-in: what the server received, byte for byte.
#include "net/http_request.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/echo_standin.h"

namespace cheyu {
namespace {

using test::EchoParam;
using test::ParseEcho;

const std::string kAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

class HttpRequestTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { echo_ = std::make_unique<test::EchoStandin>(); }
  static void TearDownTestSuite() { echo_.reset(); }
  static std::string Url(std::string_view path) { return echo_->Plain(path); }
  static std::string HostLine() { return "Host: 127.0.0.1:" + std::to_string(echo_->plainPort()); }
  static std::unique_ptr<test::EchoStandin> echo_;
};
std::unique_ptr<test::EchoStandin> HttpRequestTest::echo_;

TEST_F(HttpRequestTest, ResultingHeaderTextsGoOutAsBuilt) {
  const std::string startUrl = Url("/GetText.php");
  const std::string queryUrl = Url("/query");
  const std::string harvestUrl = Url("/m/mvehxh/getTfhdList");
  const std::string form = "hphm=%E4%BA%ACA12345&hpzl=02";
  const std::string page = "page=1&glbm=320500000400&hpzl=02";
  CookieText browser = "JSESSIONID=abc123; tmri_csfr_token=x9";

  const std::string common = kAgentLine + "\r\nAccept: */*\r\n";
  EXPECT_EQ(HttpRequest(startUrl), "GET /GetText.php HTTP/1.1\r\n" + HostLine() + "\r\n" + common +
                                       "Referer: " + startUrl +
                                       "\r\nAccept-Language: zh-cn\r\n\r\n");
  EXPECT_EQ(HttpRequest(queryUrl, kHttpPost, form),
            "POST /query HTTP/1.1\r\n" + HostLine() + "\r\n" + common + "Referer: " + queryUrl +
                "\r\nAccept-Language: zh-cn\r\n"
                "Content-Type: application/x-www-form-urlencoded\r\n"
                "Content-Length: " +
                std::to_string(form.size()) + "\r\n\r\n" + form);
  EXPECT_EQ(HttpRequest(harvestUrl, kHttpPost, page, &browser, nullptr,
                        "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
                        "X-Requested-With: XMLHttpRequest"),
            "POST /m/mvehxh/getTfhdList HTTP/1.1\r\n" + HostLine() + "\r\n" + kAgentLine +
                "\r\nContent-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
                "X-Requested-With: XMLHttpRequest\r\n"
                "Accept: */*\r\nReferer: " +
                harvestUrl +
                "\r\nAccept-Language: zh-cn\r\n"
                "Cookie: JSESSIONID=abc123; tmri_csfr_token=x9\r\n"
                "Content-Length: " +
                std::to_string(page.size()) + "\r\n\r\n" + page);
}

struct WireCase {
  std::string label;
  std::string url;  // "{echo}" stands for the echo's address, "{port}" for its port
  std::function<Bytes(const std::string& url)> call;
  std::string requestLine;
  std::vector<std::string> headers;  // every line after Host but Content-Length, in order;
                                     // "{url}" stands for the request's URL
  std::string body;
  std::string host = "127.0.0.1:{port}";
};

std::string Fill(std::string text, std::string_view key, const std::string& value) {
  for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
  return text;
}

TEST_F(HttpRequestTest, EdgeCasesOnTheWire) {
  const std::string A = "Accept: */*", R = "Referer: {url}", L = "Accept-Language: zh-cn";
  const std::string form = "Content-Type: application/x-www-form-urlencoded";
  const std::vector<std::string> plain = {kAgentLine, A, R, L};
  CookieText empty;
  CookieText ownLine = "Cookie: a=1";
  CookieText crlf = "a=1\r\nX-Injected: 1";
  CookieText lf = "a=1\nX-Injected: 1";
  const auto get = [](const std::string& u) { return HttpRequest(u); };

  const WireCase cases[] = {
      {"method 9 sends GET without a body", "{echo}/m9",
       [](auto& u) { return HttpRequest(u, 9, "ignored"); }, "GET /m9 HTTP/1.1", plain, ""},
      {"method -1 sends GET", "{echo}/m-1", [](auto& u) { return HttpRequest(u, -1, "ignored"); },
       "GET /m-1 HTTP/1.1", plain, ""},
      {"no scheme: http", "127.0.0.1:{port}/noscheme", get, "GET /noscheme HTTP/1.1", plain, ""},
      {"host lowered, path and query case kept", "HTTP://LOCALHOST:{port}/Up/Case?Q=Xy&z=%41", get,
       "GET /Up/Case?Q=Xy&z=%41 HTTP/1.1", plain, "", "localhost:{port}"},
      {"URL ending with the host requests /", "{echo}", get, "GET / HTTP/1.1", plain, ""},
      {"space in the path goes escaped", "{echo}/a b", get, "GET /a%20b HTTP/1.1", plain, ""},
      {"lower-case accept suppresses the default",
       "{echo}/acc",
       [](auto& u) { return HttpRequest(u, 0, {}, nullptr, nullptr, "accept: text/html"); },
       "GET /acc HTTP/1.1",
       {kAgentLine, "Accept: text/html", R, L},
       ""},
      {"names capitalised, own Content-Type kept",
       "{echo}/names",
       [](auto& u) {
         return HttpRequest(u, kHttpPost, "b=1", nullptr, nullptr,
                            "x-requested-with: XMLHttpRequest\r\ncontent-TYPE: text/plain");
       },
       "POST /names HTTP/1.1",
       {kAgentLine, "X-Requested-With: XMLHttpRequest", "Content-TYPE: text/plain", A, R, L},
       "b=1"},
      {"PUT gets no default Content-Type", "{echo}/put",
       [](auto& u) { return HttpRequest(u, kHttpPut, "data"); }, "PUT /put HTTP/1.1", plain,
       "data"},
      {"empty cookie text: no Cookie line", "{echo}/nocookie",
       [&](auto& u) { return HttpRequest(u, 0, {}, &empty); }, "GET /nocookie HTTP/1.1", plain, ""},
      {"cookie text holding Cookie: is its own line",
       "{echo}/ownline",
       [&](auto& u) { return HttpRequest(u, 0, {}, &ownLine); },
       "GET /ownline HTTP/1.1",
       {kAgentLine, A, R, L, "Cookie: a=1"},
       ""},
      {"cookie text cut at CR LF",
       "{echo}/crlf",
       [&](auto& u) { return HttpRequest(u, 0, {}, &crlf); },
       "GET /crlf HTTP/1.1",
       {kAgentLine, A, R, L, "Cookie: a=1"},
       ""},
      {"cookie text cut at LF",
       "{echo}/lf",
       [&](auto& u) { return HttpRequest(u, 0, {}, &lf); },
       "GET /lf HTTP/1.1",
       {kAgentLine, A, R, L, "Cookie: a=1"},
       ""},
      {"bodyBytes wins over bodyText",
       "{echo}/bytes",
       [](auto& u) {
         return HttpRequest(u, kHttpPost, "text", nullptr, nullptr, {}, nullptr, false,
                            std::string("by\0tes", 6));
       },
       "POST /bytes HTTP/1.1",
       {kAgentLine, A, R, L, form},
       std::string("by\0tes", 6)},
      {"no default lines: curl adds none of its own",
       "{echo}/bare",
       [](auto& u) {
         return HttpRequest(u, kHttpPost, "x", nullptr, nullptr, "X-Only: 1", nullptr, false, {},
                            {}, true, false);
       },
       "POST /bare HTTP/1.1",
       {kAgentLine, "X-Only: 1"},
       "x"},
      {"names as given without fixHeaderCase",
       "{echo}/asis",
       [](auto& u) {
         return HttpRequest(u, 0, {}, nullptr, nullptr, "x-lower: 1", nullptr, false, {}, {}, true,
                            true, false);
       },
       "GET /asis HTTP/1.1",
       {kAgentLine, "x-lower: 1", A, R, L},
       ""},
      {"own agent line replaces the default",
       "{echo}/agent",
       [](auto& u) { return HttpRequest(u, 0, {}, nullptr, nullptr, "User-Agent: Probe/2"); },
       "GET /agent HTTP/1.1",
       {"User-Agent: Probe/2", A, R, L},
       ""},
      {"a line with an empty value is sent",
       "{echo}/emptyvalue",
       [](auto& u) { return HttpRequest(u, 0, {}, nullptr, nullptr, "X-Empty:"); },
       "GET /emptyvalue HTTP/1.1",
       {kAgentLine, "X-Empty:", A, R, L},
       ""},
  };
  const std::string port = std::to_string(echo_->plainPort());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string url = Fill(Fill(c.url, "{echo}", Url("")), "{port}", port);
    auto got = ParseEcho(c.call(url));
    EXPECT_EQ(got.requestLine, c.requestLine);
    ASSERT_FALSE(got.headers.empty());
    EXPECT_EQ(got.headers.front(), "Host: " + Fill(c.host, "{port}", port));
    std::vector<std::string> rest(got.headers.begin() + 1, got.headers.end());
    std::erase_if(rest, [](const std::string& l) { return l.starts_with("Content-Length: "); });
    std::vector<std::string> expected;
    for (const auto& line : c.headers) expected.push_back(Fill(line, "{url}", url));
    EXPECT_EQ(rest, expected);
    EXPECT_EQ(got.body, c.body);
  }
}

// A path whose answer carries these header lines (and the given status).
std::string Steered(std::string path, const std::vector<std::string>& lines, int status = 200) {
  path += "?" + EchoParam("status", std::to_string(status));
  for (const auto& l : lines) path += "&" + EchoParam("hdr", l);
  return path;
}

struct AnswerCookieCase {
  std::string label;
  std::vector<std::string> answerLines;
  std::optional<std::string> cookies;  // nullopt: the process-wide store
  bool merge;
  std::string returned;
  std::string cookiesAfter;
  bool bareLf = false;  // the answer ends its header lines in LF alone
};

// A thread that sends requests differing in one input each goes on sending each as built, in any
// order and after many others, exactly as a thread that sends it first.
TEST_F(HttpRequestTest, RequestsOnOneThreadKeepTheirOwnInputs) {
  const std::string a = Url("/a"), b = Url("/b");
  struct Sent {
    std::string label;
    std::function<Bytes()> call;
  };
  const std::vector<Sent> table = {
      {"GET /a", [=] { return HttpRequest(a); }},
      {"GET /b", [=] { return HttpRequest(b); }},
      {"POST /a", [=] { return HttpRequest(a, kHttpPost, "x=1"); }},
      {"header X-One: 1",
       [=] { return HttpRequest(a, kHttpGet, {}, nullptr, nullptr, "X-One: 1"); }},
      {"header X-One: 2",
       [=] { return HttpRequest(a, kHttpGet, {}, nullptr, nullptr, "X-One: 2"); }},
      {"cookie k=1",
       [=] {
         CookieText c = "k=1";
         return HttpRequest(a, kHttpGet, {}, &c);
       }},
      {"cookie k=2",
       [=] {
         CookieText c = "k=2";
         return HttpRequest(a, kHttpGet, {}, &c);
       }},
      {"no default lines",
       [=] {
         return HttpRequest(a, kHttpGet, {}, nullptr, nullptr, "X-One: 1", nullptr, false, {}, {},
                            true, false);
       }},
      {"names as written",
       [=] {
         return HttpRequest(a, kHttpGet, {}, nullptr, nullptr, "x-low: 1", nullptr, false, {}, {},
                            true, true, false);
       }},
      {"names capitalised",
       [=] { return HttpRequest(a, kHttpGet, {}, nullptr, nullptr, "x-low: 1"); }},
  };
  // What each request is when it is the first its thread sends.
  std::vector<std::string> first;
  for (const Sent& s : table) {
    std::string got;
    std::thread([&] { got = s.call(); }).join();
    ASSERT_FALSE(got.empty()) << s.label;
    first.push_back(got);
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (std::size_t j = i + 1; j < table.size(); ++j) {
      EXPECT_NE(first[i], first[j]) << table[i].label << " / " << table[j].label;
    }
  }
  for (int round = 0; round < 3; ++round) {
    for (std::size_t k = 0; k < table.size(); ++k) {
      // Forwards, then backwards, then each twice in a row.
      const std::size_t i = round == 1 ? table.size() - 1 - k : k;
      EXPECT_EQ(table[i].call(), first[i]) << table[i].label << ", round " << round;
      if (round == 2) {
        EXPECT_EQ(table[i].call(), first[i]) << table[i].label << ", again";
      }
    }
  }
}

TEST_F(HttpRequestTest, CookiesOfTheAnswer) {
  const AnswerCookieCase cases[] = {
      {"attributes dropped",
       {"Set-Cookie: sid=abc; Path=/; HttpOnly", "Set-Cookie: x=1"},
       std::nullopt,
       true,
       "sid=abc; x=1",
       ""},
      {"set-cookie in lower case ignored", {"set-cookie: y=2"}, std::nullopt, true, "", ""},
      {"no Set-Cookie lines", {}, std::nullopt, true, "", ""},
      {"merged into the given text",
       {"Set-Cookie: sid=new; Path=/"},
       "a=1; sid=old",
       true,
       "sid=new; a=1",
       "sid=new; a=1"},
      {"empty text given: only what the answer set", {"Set-Cookie: x=1"}, "", true, "x=1", "x=1"},
      {"no merge asked", {"Set-Cookie: x=1"}, "a = 1", false, "x=1", "a = 1"},
      {"deleted by the answer",
       {"Set-Cookie: a=deleted; Max-Age=0"},
       "a=1; b=2",
       true,
       "b=2",
       "b=2"},
      {"header lines ended in LF alone",
       {"Set-Cookie: sid=abc; Path=/", "Set-Cookie: x=1"},
       "",
       true,
       "sid=abc; x=1",
       "sid=abc; x=1",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CookieText cookies = c.cookies.value_or("");
    CookieText returned = "stale";
    Text headerBlock;
    std::string path = Steered("/cookies", c.answerLines);
    if (c.bareLf) path += "&lf=1";
    Bytes body = HttpRequest(Url(path), 0, {}, c.cookies ? &cookies : nullptr, &returned, {},
                             &headerBlock, false, {}, {}, c.merge);
    EXPECT_FALSE(body.empty());
    EXPECT_EQ(returned, c.returned);
    // The block's lines end in CR LF whatever the server sent.
    EXPECT_TRUE(headerBlock.ends_with("\r\n\r\n")) << headerBlock;
    for (size_t at = headerBlock.find('\n'); at != std::string::npos;
         at = headerBlock.find('\n', at + 1)) {
      EXPECT_TRUE(at > 0 && headerBlock[at - 1] == '\r') << headerBlock;
    }
    if (c.cookies) {
      EXPECT_EQ(cookies, c.cookiesAfter);
    }
  }
}

TEST_F(HttpRequestTest, RedirectChainCarriesCookiesAndEndsAtTheLastAnswer) {
  const std::string last = Steered("/final", {"Set-Cookie: fin=1", "X-Last: yes"});
  const std::string hop2 = Steered("/hop2", {"Location: " + last, "Set-Cookie: h2=1"}, 302);
  const std::string hop1 = Steered("/hop1", {"Location: " + hop2, "Set-Cookie: h1=1"}, 302);

  // With a cookie text: every page gets the text; only the last answer's cookies merge in.
  CookieText cookies = "sid=abc";
  Text headerBlock;
  auto got =
      ParseEcho(HttpRequest(Url(hop1), kHttpPost, "a=1", &cookies, nullptr, {}, &headerBlock));
  EXPECT_TRUE(got.requestLine.starts_with("GET /final?"))
      << got.requestLine;  // 302 turns POST to GET
  EXPECT_NE(std::find(got.headers.begin(), got.headers.end(), "Cookie: sid=abc"),
            got.headers.end());
  EXPECT_EQ(cookies, "fin=1; sid=abc");
  EXPECT_TRUE(headerBlock.starts_with("HTTP/1.1 200 ")) << headerBlock;
  EXPECT_NE(headerBlock.find("X-Last: yes\r\n"), std::string::npos);
  EXPECT_EQ(headerBlock.find("Location:"), std::string::npos);
  EXPECT_TRUE(headerBlock.ends_with("\r\n\r\n"));

  // On the process-wide store: the cookies of every hop reach the next page.
  got = ParseEcho(HttpRequest(Url(hop1)));
  auto cookieLine = std::find_if(got.headers.begin(), got.headers.end(),
                                 [](const std::string& l) { return l.starts_with("Cookie: "); });
  ASSERT_NE(cookieLine, got.headers.end());
  EXPECT_NE(cookieLine->find("h1=1"), std::string::npos) << *cookieLine;
  EXPECT_NE(cookieLine->find("h2=1"), std::string::npos) << *cookieLine;

  // noRedirect: the first answer itself.
  Bytes first = HttpRequest(Url(hop1), 0, {}, nullptr, nullptr, {}, &headerBlock, true);
  EXPECT_TRUE(ParseEcho(first).requestLine.starts_with("GET /hop1?"));
  EXPECT_TRUE(headerBlock.starts_with("HTTP/1.1 302 ")) << headerBlock;
}

TEST_F(HttpRequestTest, HeadAnswersWithHeadersOnly) {
  Text headerBlock;
  EXPECT_EQ(HttpRequest(Url("/head"), kHttpHead, {}, nullptr, nullptr, {}, &headerBlock), "");
  EXPECT_TRUE(headerBlock.starts_with("HTTP/1.1 200 ")) << headerBlock;
}

int RefusingPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);  // nothing listens there now
  return ntohs(addr.sin_port);
}

struct FailureCase {
  std::string label;
  std::string url;
  std::string body;  // what comes back
  bool outsTouched;  // false: the request could not even be opened
};

TEST_F(HttpRequestTest, FailuresGiveEmptyBytes) {
  const FailureCase cases[] = {
      {"refused connection", "http://127.0.0.1:" + std::to_string(RefusingPort()) + "/", "", true},
      {"closed without an answer", Url("/gone?close=1"), "", true},
      {"URL without a host", "http:///nohost", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CookieText cookies = "a = 1";
    CookieText returned = "stale";
    Text headerBlock = "stale";
    EXPECT_EQ(HttpRequest(c.url, 0, {}, &cookies, &returned, {}, &headerBlock), c.body);
    if (c.outsTouched) {
      EXPECT_EQ(headerBlock, "");
      EXPECT_EQ(returned, "a=1");  // merged with an empty new text
      EXPECT_EQ(cookies, "a=1");
    } else {
      EXPECT_EQ(headerBlock, "stale");
      EXPECT_EQ(returned, "stale");
      EXPECT_EQ(cookies, "a = 1");
    }
  }
}

TEST_F(HttpRequestTest, BodyBrokenOffKeepsWhatArrived) {
  Text headerBlock;
  Bytes part = HttpRequest(Url("/cut?truncate=1"), 0, {}, nullptr, nullptr, {}, &headerBlock);
  EXPECT_TRUE(headerBlock.starts_with("HTTP/1.1 200 "));
  EXPECT_TRUE(part.starts_with("GET /cut?truncate=1 HTTP/1.1\r\n")) << part;
  EXPECT_EQ(part.find("\r\n\r\n"), std::string::npos);  // only the first half came
}

TEST_F(HttpRequestTest, SlowAnswerIsWaitedFor) {
  EXPECT_TRUE(ParseEcho(HttpRequest(Url("/slow?delay=1200"))).requestLine.starts_with("GET /slow"));
}

TEST_F(HttpRequestTest, PlainRequestThroughAProxy) {
  const std::string proxy = "127.0.0.1:" + std::to_string(echo_->plainPort());
  auto got = ParseEcho(HttpRequest("http://site.invalid/via?x=1", 0, {}, nullptr, nullptr, {},
                                   nullptr, false, {}, proxy));
  EXPECT_EQ(got.requestLine, "GET http://site.invalid/via?x=1 HTTP/1.1");
  EXPECT_EQ(got.headers.front(), "Host: site.invalid");
  for (const auto& line : got.headers) EXPECT_FALSE(line.starts_with("Proxy-Connection")) << line;
}

class HttpsRequestTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    certs_ = std::make_unique<test::TestCertificates>();
    echo_ = std::make_unique<test::EchoStandin>(certs_.get());
  }
  static void TearDownTestSuite() {
    SetHttpCaBundle("");
    echo_.reset();
    certs_.reset();
  }
  static std::unique_ptr<test::TestCertificates> certs_;
  static std::unique_ptr<test::EchoStandin> echo_;
};
std::unique_ptr<test::TestCertificates> HttpsRequestTest::certs_;
std::unique_ptr<test::EchoStandin> HttpsRequestTest::echo_;

TEST_F(HttpsRequestTest, UntrustedCertificateGivesNothing) {
  SetHttpCaBundle("");
  Text headerBlock = "stale";
  EXPECT_EQ(HttpRequest(echo_->Tls("/t"), 0, {}, nullptr, nullptr, {}, &headerBlock), "");
  EXPECT_EQ(headerBlock, "");
  // Nor through a redirect from plain http.
  std::string toTls = Steered("/up", {"Location: " + echo_->Tls("/t")}, 302);
  EXPECT_EQ(HttpRequest(echo_->Plain(toTls)), "");
}

TEST_F(HttpsRequestTest, ExtraCaMakesItTrusted) {
  SetHttpCaBundle(certs_->caFile());
  const std::string port = std::to_string(echo_->tlsPort());
  EXPECT_EQ(ParseEcho(HttpRequest(echo_->Tls("/t"))).requestLine, "GET /t HTTP/1.1");
  EXPECT_EQ(ParseEcho(HttpRequest("HTTPS://127.0.0.1:" + port + "/Caps")).requestLine,
            "GET /Caps HTTP/1.1");

  // Redirects cross between http and https both ways.
  std::string toTls = Steered("/up", {"Location: " + echo_->Tls("/secure")}, 302);
  EXPECT_EQ(ParseEcho(HttpRequest(echo_->Plain(toTls))).requestLine, "GET /secure HTTP/1.1");
  std::string toPlain = Steered("/down", {"Location: " + echo_->Plain("/plain")}, 301);
  EXPECT_EQ(ParseEcho(HttpRequest(echo_->Tls(toPlain))).requestLine, "GET /plain HTTP/1.1");
}

}  // namespace
}  // namespace cheyu
