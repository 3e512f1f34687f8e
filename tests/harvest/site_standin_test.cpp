// The stand-in regional site: what the harvest and the browser rely on from it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "harvest/site_interface.h"
#include "harvest/standin_site.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

using nlohmann::json;
using test::StandinSite;

// A page's JSON; null when the answer is not JSON.
json Page(StandinSite& site, const std::string& endpoint, int page, const std::string& cookies) {
  auto r = site.Post(endpoint, "page=" + std::to_string(page) + "&glbm=320100&hpzl=02", cookies);
  if (!r) return json();
  return json::parse(r->body, nullptr, false);
}

// "A1B300 ~ A1B399": letter, digit, letter, digit, then 00 to 99 of that prefix.
bool IsSegment(const std::string& s) {
  auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return s.size() == 15 && letter(s[0]) && digit(s[1]) && letter(s[2]) && digit(s[3]) &&
         s.compare(4, 5, "00 ~ ") == 0 && s.compare(9, 4, s, 0, 4) == 0 &&
         s.compare(13, 2, "99") == 0;
}

json SegmentContent(const json& page) { return page["data"]["list"]["content"]; }

TEST(SiteStandin, EndpointsAnswerOnlyWithAValidSession) {
  StandinSite site({});
  std::string good = site.Session();
  ASSERT_FALSE(good.empty());
  std::string sid = good.substr(0, good.find(';'));
  struct Case {
    const char* what;
    std::string cookies;
    bool json;
  } cases[] = {
      {"no cookies", "", false},
      {"session id alone", sid, false},
      {"wrong token", sid + "; tmri_token=forged", false},
      {"unknown session", "JSESSIONID=0; tmri_token=0", false},
      {"valid session", good, true},
  };
  for (const auto& c : cases) {
    for (const char* endpoint : {site::kSegmentEndpoint, site::kOverdueEndpoint}) {
      auto r = site.Post(endpoint, "page=1&glbm=1&hpzl=02", c.cookies);
      ASSERT_TRUE(r) << c.what;
      bool isJson = json::accept(r->body);
      EXPECT_EQ(isJson, c.json) << c.what << " " << endpoint;
      if (!isJson) {
        EXPECT_NE(r->body.find("<html>"), std::string::npos) << c.what;
      }
    }
  }
  // The publication page sends a visitor without a session to the login page.
  auto page = site.client.Get(site::kPublicationPage);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 302);
  EXPECT_EQ(page->get_header_value("Location"), "/login");
}

TEST(SiteStandin, LoginSetsAnHttpOnlySessionAndAScriptVisibleCookie) {
  StandinSite site({"--site-user", "u1", "--site-password", "p1"});
  auto refused =
      site.client.Post("/login", "username=u1&password=no", "application/x-www-form-urlencoded");
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->has_header("Set-Cookie"));
  EXPECT_NE(refused->body.find("id=\"error\""), std::string::npos);

  auto ok =
      site.client.Post("/login", "username=u1&password=p1", "application/x-www-form-urlencoded");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 302);
  std::string cookies;
  bool httpOnlySession = false, visibleToken = false;
  for (size_t i = 0; i < ok->get_header_value_count("Set-Cookie"); ++i) {
    std::string c = ok->get_header_value("Set-Cookie", i);
    std::string entry = c.substr(0, c.find(';'));
    cookies += (cookies.empty() ? "" : "; ") + entry;
    if (entry.rfind("JSESSIONID=", 0) == 0) httpOnlySession = c.find("HttpOnly") != c.npos;
    if (entry.rfind("tmri_token=", 0) == 0) visibleToken = c.find("HttpOnly") == c.npos;
  }
  EXPECT_TRUE(httpOnlySession);
  EXPECT_TRUE(visibleToken);

  auto page = site.client.Get(site::kPublicationPage, {{"Cookie", cookies}});
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  for (const char* part : {"<select id=\"glbm\"", "<select id=\"hpzl\"", "id=\"startTime\"",
                           "id=\"endTime\"", "src=\"http://localhost:"}) {
    EXPECT_NE(page->body.find(part), std::string::npos) << part;
  }
  EXPECT_TRUE(page->has_header("Set-Cookie"));  // renewed on every page
}

TEST(SiteStandin, Paging) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::vector<int> contentSizes;  // pages 1, 2, ... in order
    std::vector<long> totals;
  } cases[] = {
      {"two pages then empty",
       {"--site-pages", "2", "--site-page-size", "3"},
       {3, 3, 0, 0},
       {6, 6, 6, 6}},
      {"empty from the first page", {"--site-pages", "0"}, {0, 0}, {0, 0}},
      {"count from page 2",
       {"--site-pages", "2", "--site-page-size", "2", "--site-count-from", "2"},
       {2, 2, 0},
       {0, 4, 4}},
      {"endless",
       {"--site-pages", "1", "--site-page-size", "2", "--site-endless"},
       {2, 2, 2, 2},
       {2, 2, 2, 2}},
      {"repeat",
       {"--site-pages", "1", "--site-page-size", "2", "--site-repeat"},
       {2, 2, 2},
       {2, 2, 2}},
  };
  for (const auto& c : cases) {
    StandinSite site(c.options);
    std::string cookies = site.Session();
    std::vector<json> pages;
    for (size_t p = 0; p < c.contentSizes.size(); ++p) {
      json page = Page(site, site::kSegmentEndpoint, static_cast<int>(p + 1), cookies);
      ASSERT_TRUE(page.is_object()) << c.what << " page " << p + 1;
      EXPECT_EQ(SegmentContent(page).size(), static_cast<size_t>(c.contentSizes[p]))
          << c.what << " page " << p + 1;
      EXPECT_EQ(page["data"]["list"]["totalCount"].get<long>(), c.totals[p]) << c.what;
      for (const auto& e : SegmentContent(page)) {
        EXPECT_TRUE(IsSegment(e["subhd"].get<std::string>())) << e.dump();
        EXPECT_FALSE(e["tfrq"].get<std::string>().empty());
      }
      json overdue = Page(site, site::kOverdueEndpoint, static_cast<int>(p + 1), cookies);
      EXPECT_EQ(overdue["data"]["content"].size(), static_cast<size_t>(c.contentSizes[p]));
      EXPECT_EQ(overdue["data"]["totalCount"].get<long>(), c.totals[p]);
      pages.push_back(SegmentContent(page));
    }
    if (std::string(c.what) == "endless") {
      EXPECT_NE(pages[2], pages[3]);
    }
    if (std::string(c.what) == "repeat") {
      EXPECT_EQ(pages[0], pages[2]);
    }
  }
}

TEST(SiteStandin, DataFollowsTheSeedAndOverdueNumbersLieInTheSegments) {
  auto first = [](const std::vector<std::string>& options) {
    StandinSite site(options);
    std::string cookies = site.Session();
    return std::make_pair(Page(site, site::kSegmentEndpoint, 1, cookies),
                          Page(site, site::kOverdueEndpoint, 1, cookies));
  };
  auto a = first({"--site-seed", "7"});
  auto b = first({"--site-seed", "7"});
  auto c = first({"--site-seed", "8"});
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
  EXPECT_NE(a.first, c.first);
  const json& segments = SegmentContent(a.first);
  const json& overdue = a.second["data"]["content"];
  ASSERT_EQ(segments.size(), overdue.size());
  for (size_t i = 0; i < segments.size(); ++i) {
    std::string plate = overdue[i]["hphm"];
    std::string segment = segments[i]["subhd"];
    EXPECT_EQ(plate.substr(0, 3), "京");
    EXPECT_EQ(plate.substr(3, 4), segment.substr(0, 4)) << plate << " " << segment;
  }
}

TEST(SiteStandin, RenewsACookieOnEveryPageAndRecordsWhatItReceived) {
  StandinSite site({"--site-pages", "3", "--site-error-page", "3"});
  std::string cookies = site.Session();
  std::vector<std::string> renewed;
  for (int page = 1; page <= 3; ++page) {
    auto r = site.Post(site::kSegmentEndpoint,
                       "page=" + std::to_string(page) + Gbk("&glbm=南京&A&hpzl=02"),
                       cookies + (renewed.empty() ? "" : "; " + renewed.back()));
    ASSERT_TRUE(r);
    if (page == 3) {
      EXPECT_FALSE(json::accept(r->body));  // the error page asked for
      break;
    }
    std::string c = r->get_header_value("Set-Cookie");
    ASSERT_EQ(c.rfind("route=", 0), 0u) << c;
    renewed.push_back(c.substr(0, c.find(';')));
  }
  ASSERT_EQ(renewed.size(), 2u);
  EXPECT_NE(renewed[0], renewed[1]);

  json requests = site.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0]["path"], site::kSegmentEndpoint);
  EXPECT_EQ(requests[0]["cookie"], cookies);
  EXPECT_EQ(requests[2]["cookie"], cookies + "; " + renewed[1]);  // sent back on the next page
  EXPECT_EQ(requests[1]["body"], "page=2&glbm=南京&A&hpzl=02");   // GBK bytes, shown as UTF-8
  EXPECT_EQ(requests[1]["bodyHex"].get<std::string>().substr(0, 28),
            "706167653d3226676c626d3dc4cf");  // "page=2&glbm=" then 南 in GBK (C4 CF)
  EXPECT_EQ(requests[1]["xRequestedWith"], "XMLHttpRequest");
  EXPECT_EQ(requests[1]["setCookie"], renewed[1] + "; Path=/");
  EXPECT_EQ(requests[2]["setCookie"], "");

  site.client.Post("/__requests/clear");
  EXPECT_TRUE(site.Requests().empty());
}

}  // namespace
}  // namespace cheyu
