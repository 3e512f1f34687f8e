// Role "site": a regional traffic-management site. A login page sets the session cookies; the
// publication page holds the form the harvest reads (and frames, one from another origin); the
// two endpoints answer paged UTF-8 JSON generated from a seed, only with a valid session.
//
// Routes:
//   GET  /login, POST /login          the login form (user and password from the options)
//   GET  /views/vehxhhdpub.html       the publication page (to /login without a session)
//   GET  /views/notice.html, /views/inner.html, /views/help.html   the pages of its frames
//   GET  /views/hostile.html          the frame of --site-hostile-frame (another origin)
//   POST /m/mvehxh/getTfhdList        segment pages: data.list.totalCount, data.list.content
//   POST /m/mvehxh/getDiscardList     overdue pages: data.totalCount, data.content
//   GET  /__session                   a new session's cookie text, for tests without a browser
//   POST /__overdue/add?plate=P       P joins the overdue numbers (at the end); remove: it leaves
//   POST /__sessions/expire           every session so far asks for a login again
//   POST /__slow?page=N&ms=M          page N of both endpoints answers only after M ms
//   GET  /__requests                  every endpoint request received, as JSON
//   POST /__requests/clear            forgets them
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "role.h"
#include "text/encoding.h"

namespace cheyu::standin {
namespace {

struct SiteOptions {
  std::uint32_t seed = 1;
  int pages = 3;  // pages with content; later pages are empty
  int pageSize = 10;
  bool endless = false;          // every page has (different) content
  bool repeat = false;           // past the last page, the last page again instead of an empty one
  int countFrom = 1;             // totalCount is 0 on the pages before this one
  int errorPage = 0;             // this page answers with an HTML error page (0: none)
  int faultPage = 0;             // this page answers with the fault below (0: none)
  std::string fault = "status";  // status: HTTP 500 with the page; json: JSON without data;
                                 // drop: the answer breaks off before its body
  int slowPage = 0;              // this page answers only after slowMs (0: none)
  int slowMs = 30000;
  std::string user = "demo";
  std::string password = "demo";
  std::string province = "京";
  bool hostileFrame = false;   // the publication page holds a frame that posts junk snapshots
  bool byteOrderMark = false;  // every page answer starts with a UTF-8 byte-order mark
  // Overdue numbers that come and go: "<seconds> add|remove <plate>" a line, from the start.
  std::string overdueSchedule;
  double loginExpiresAfter = 0;  // sessions made before this many seconds end then (0: never)
};

SiteOptions g_options;

constexpr char kSessionCookie[] = "JSESSIONID";  // HttpOnly
constexpr char kTokenCookie[] = "tmri_token";    // visible to page scripts
constexpr char kRenewCookie[] = "route";         // renewed by every answer

struct Session {
  std::string token;
  long renewals = 0;
  double madeAt = 0;  // seconds from the start
  bool expired = false;
};

std::mutex g_mutex;
std::map<std::string, Session> g_sessions;

const auto g_started = std::chrono::steady_clock::now();
double SecondsFromStart() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_started).count();
}

// The overdue numbers once they change: the seeded ones, then what was added, less what was
// removed. Guarded by g_mutex.
struct OverdueChange {
  double at;
  bool add;
  std::string plate;
};
bool g_overdueChanged = false;
std::vector<std::string> g_added;
std::vector<std::string> g_removed;
std::vector<OverdueChange> g_schedule;  // in time order, not yet applied
nlohmann::json g_requests = nlohmann::json::array();

std::string RandomHex(size_t bytes) {
  static std::random_device device;
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < bytes; ++i) {
    unsigned v = device() & 0xFF;
    s.push_back(digits[v >> 4]);
    s.push_back(digits[v & 15]);
  }
  return s;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : bytes) {
    s.push_back(digits[c >> 4]);
    s.push_back(digits[c & 15]);
  }
  return s;
}

std::map<std::string, std::string> RequestCookies(const httplib::Request& req) {
  std::map<std::string, std::string> cookies;
  std::string header = req.get_header_value("Cookie");
  size_t pos = 0;
  while (pos <= header.size()) {
    size_t end = header.find(';', pos);
    if (end == std::string::npos) end = header.size();
    std::string entry = header.substr(pos, end - pos);
    while (!entry.empty() && entry.front() == ' ') entry.erase(0, 1);
    size_t eq = entry.find('=');
    if (eq != std::string::npos) cookies.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    pos = end + 1;
  }
  return cookies;
}

// The session id when the request carries a known session and its token; empty otherwise.
std::string ValidSession(const httplib::Request& req) {
  auto cookies = RequestCookies(req);
  auto sid = cookies.find(kSessionCookie);
  auto token = cookies.find(kTokenCookie);
  if (sid == cookies.end() || token == cookies.end()) return {};
  std::lock_guard lock(g_mutex);
  auto it = g_sessions.find(sid->second);
  if (it == g_sessions.end() || it->second.token != token->second || it->second.expired) return {};
  const double expiry = g_options.loginExpiresAfter;
  if (expiry > 0 && it->second.madeAt < expiry && SecondsFromStart() >= expiry) return {};
  return sid->second;
}

std::string NewSession(httplib::Response& res) {
  std::string sid = RandomHex(16);
  std::string token = RandomHex(8);
  {
    std::lock_guard lock(g_mutex);
    g_sessions[sid] = Session{token, 0, SecondsFromStart(), false};
  }
  res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + sid + "; Path=/; HttpOnly");
  res.set_header("Set-Cookie", std::string(kTokenCookie) + "=" + token + "; Path=/");
  return std::string(kSessionCookie) + "=" + sid + "; " + kTokenCookie + "=" + token;
}

// Every answer of a logged-in page renews this cookie; returns the Set-Cookie value.
std::string Renew(const std::string& sid, httplib::Response& res) {
  long n = 0;
  {
    std::lock_guard lock(g_mutex);
    n = ++g_sessions[sid].renewals;
  }
  std::string cookie = std::string(kRenewCookie) + "=r" + std::to_string(n) + "; Path=/";
  res.set_header("Set-Cookie", cookie);
  return cookie;
}

std::string Html(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head><body>" + body + "</body></html>";
}

const char kErrorPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>错误</title></head>"
    "<body><h1>会话已失效，请重新登录</h1></body></html>";

void LoginPage(httplib::Response& res, const std::string& message) {
  res.set_content(Html("用户登录", "<h1>互联网交通安全综合服务管理平台</h1>" + message +
                                       "<form id=\"loginForm\" method=\"post\" action=\"/login\">"
                                       "<input id=\"username\" name=\"username\" type=\"text\">"
                                       "<input id=\"password\" name=\"password\" type=\"password\">"
                                       "<button id=\"login\" type=\"submit\">登录</button></form>"),
                  "text/html; charset=utf-8");
}

// The host name of the other origin: the frame from "another site" is the same server
// reached under the other loopback name.
std::string OtherOrigin(const httplib::Request& req) {
  std::string host = req.get_header_value("Host");
  std::string port;
  if (size_t colon = host.rfind(':'); colon != std::string::npos) {
    port = host.substr(colon);
    host = host.substr(0, colon);
  }
  return std::string("http://") + (host == "localhost" ? "127.0.0.1" : "localhost") + port;
}

void PublicationPage(const httplib::Request& req, httplib::Response& res) {
  std::string sid = ValidSession(req);
  if (sid.empty()) {
    res.set_redirect("/login");
    return;
  }
  Renew(sid, res);
  std::string body =
      "<h1>号牌号码投放公告</h1><form id=\"queryForm\" onsubmit=\"return false\">"
      "<label>管理部门<select id=\"glbm\" name=\"glbm\">"
      "<option value=\"\">请选择</option>"
      "<option value=\"320100000400\">南京市公安局交通管理局车辆管理所</option>"
      "<option value=\"320200000400\">无锡市公安局交通警察支队车辆管理所</option>"
      "</select></label>"
      "<label>号牌种类<select id=\"hpzl\" name=\"hpzl\">"
      "<option value=\"\">请选择</option>"
      "<option value=\"02\">小型汽车</option>"
      "<option value=\"52\">小型新能源汽车</option>"
      "</select></label>"
      "<label>投放时间<input id=\"startTime\" name=\"startTime\" type=\"text\" "
      "placeholder=\"开始日期\"> 至 <input id=\"endTime\" name=\"endTime\" type=\"text\" "
      "placeholder=\"结束日期\"></label>"
      "<button id=\"query\" type=\"button\">查询</button></form>"
      "<iframe id=\"notice\" src=\"" +
      OtherOrigin(req) +
      "/views/notice.html\" width=\"400\" height=\"120\"></iframe>"
      "<iframe id=\"help\" src=\"/views/help.html\" width=\"300\" height=\"80\"></iframe>";
  if (g_options.hostileFrame) {
    body += "<iframe id=\"hostile\" src=\"" + OtherOrigin(req) +
            "/views/hostile.html\" width=\"300\" height=\"80\"></iframe>";
  }
  res.set_content(Html("号牌号码投放公告", body), "text/html; charset=utf-8");
}

// One segment of the seeded data: "A1B300 ~ A1B399" and its release time.
struct Segment {
  std::string prefix;  // "A1B3": the first four characters of the template
  std::string date;
};

const char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";

Segment SegmentAt(long k) {
  std::mt19937 rng(g_options.seed * 1000003u + static_cast<std::uint32_t>(k));
  Segment s;
  s.prefix.push_back(kLetters[rng() % 24]);
  s.prefix.push_back(static_cast<char>('0' + rng() % 10));
  s.prefix.push_back(kLetters[rng() % 24]);
  s.prefix.push_back(static_cast<char>('0' + rng() % 10));
  // One call per statement: the order of the draws must not depend on the compiler.
  unsigned month = 1 + static_cast<unsigned>(rng() % 12);
  unsigned day = 1 + static_cast<unsigned>(rng() % 28);
  char date[32];
  std::snprintf(date, sizeof date, "2024-%02u-%02u 09:00:00", month, day);
  s.date = date;
  return s;
}

// The page actually answered for page number `page`, 0 when it has no content.
long EffectivePage(long page) {
  if (page < 1) return 0;
  if (g_options.endless || page <= g_options.pages) return page;
  return g_options.repeat && g_options.pages > 0 ? g_options.pages : 0;
}

long TotalCount(long page) {
  return page < g_options.countFrom ? 0 : static_cast<long>(g_options.pages) * g_options.pageSize;
}

// The "page" value of a form body whose first key is page (values are sent unescaped).
long PageOf(const std::string& body) {
  if (body.rfind("page=", 0) != 0) return -1;
  size_t amp = body.find('&');
  std::string digits = body.substr(5, amp == std::string::npos ? std::string::npos : amp - 5);
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  return std::stol(digits);
}

void Record(const httplib::Request& req, const std::string& setCookie, bool sessionValid) {
  nlohmann::json r = {
      {"path", req.path},
      {"cookie", req.get_header_value("Cookie")},
      {"contentType", req.get_header_value("Content-Type")},
      {"xRequestedWith", req.get_header_value("X-Requested-With")},
      {"body", GbkToUtf8(req.body)},  // the client sends GBK bytes
      {"bodyHex", Hex(req.body)},
      {"setCookie", setCookie},
      {"session", sessionValid},
  };
  std::lock_guard lock(g_mutex);
  if (g_requests.size() < 100000) g_requests.push_back(std::move(r));
}

// One overdue number of the seeded data.
std::string SeededNumber(long k) {
  Segment s = SegmentAt(k);
  // Numbers of the released segments that the default filter lets through.
  static const char* tails[] = {"08", "18", "28", "58", "68", "69", "80", "88", "98"};
  std::mt19937 rng(g_options.seed * 7919u + static_cast<std::uint32_t>(k));
  return g_options.province + s.prefix + tails[rng() % 9];
}

// Applies what the schedule says has happened by now (g_mutex held).
void ApplySchedule() {
  const double now = SecondsFromStart();
  while (!g_schedule.empty() && g_schedule.front().at <= now) {
    OverdueChange change = g_schedule.front();
    g_schedule.erase(g_schedule.begin());
    g_overdueChanged = true;
    auto& into = change.add ? g_added : g_removed;
    auto& from = change.add ? g_removed : g_added;
    std::erase(from, change.plate);
    if (std::find(into.begin(), into.end(), change.plate) == into.end())
      into.push_back(change.plate);
  }
}

bool OverdueChanging() {
  std::lock_guard lock(g_mutex);
  ApplySchedule();
  return g_overdueChanged;
}

// The overdue numbers now, in the order the site pages them.
std::vector<std::string> OverdueNumbers() {
  std::vector<std::string> numbers;
  for (long k = 0; k < static_cast<long>(g_options.pages) * g_options.pageSize; ++k) {
    numbers.push_back(SeededNumber(k));
  }
  std::lock_guard lock(g_mutex);
  for (const std::string& plate : g_added) {
    if (std::find(numbers.begin(), numbers.end(), plate) == numbers.end()) numbers.push_back(plate);
  }
  std::erase_if(numbers, [](const std::string& plate) {
    return std::find(g_removed.begin(), g_removed.end(), plate) != g_removed.end();
  });
  return numbers;
}

// Records an add or a remove told by a test.
void ChangeOverdue(const std::string& plate, bool add) {
  std::lock_guard lock(g_mutex);
  g_schedule.insert(g_schedule.begin(), OverdueChange{0, add, plate});
  ApplySchedule();
}

bool ReadSchedule(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    OverdueChange change;
    std::string what;
    if (!(fields >> change.at >> what >> change.plate) || (what != "add" && what != "remove")) {
      return false;
    }
    change.add = what == "add";
    g_schedule.push_back(change);
  }
  std::stable_sort(g_schedule.begin(), g_schedule.end(),
                   [](const OverdueChange& a, const OverdueChange& b) { return a.at < b.at; });
  return true;
}

void Endpoint(const httplib::Request& req, httplib::Response& res, bool segments) {
  std::string sid = ValidSession(req);
  long page = PageOf(req.body);
  if (sid.empty() || page < 1 || page == g_options.errorPage) {
    Record(req, "", !sid.empty());
    res.set_content(kErrorPage, "text/html; charset=utf-8");
    return;
  }
  std::string setCookie = Renew(sid, res);
  Record(req, setCookie, true);
  if (page == g_options.faultPage && g_options.fault == "json") {
    res.set_content(R"({"code":500,"message":"系统繁忙"})", "application/json; charset=utf-8");
    return;
  }
  if (page == g_options.faultPage && g_options.fault == "drop") {
    // A body the server cannot produce: the connection closes after the header block.
    res.set_content_provider("application/json", [](size_t, httplib::DataSink&) { return false; });
    return;
  }
  int slowPage, slowMs;
  {
    std::lock_guard lock(g_mutex);  // a test may change them while the site runs
    slowPage = g_options.slowPage;
    slowMs = g_options.slowMs;
  }
  if (page == slowPage) {
    std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
  }

  nlohmann::json content = nlohmann::json::array();
  if (!segments && OverdueChanging()) {
    std::vector<std::string> numbers = OverdueNumbers();
    const std::size_t size = static_cast<std::size_t>(std::max(1, g_options.pageSize));
    for (std::size_t i = (page - 1) * size; i < numbers.size() && i < page * size; ++i) {
      content.push_back({{"hphm", numbers[i]}, {"xh", i + 1}});
    }
    nlohmann::json data = {{"totalCount", numbers.size()}, {"content", content}};
    res.set_content((g_options.byteOrderMark ? "\xEF\xBB\xBF" : "") +
                        nlohmann::json{{"code", 200}, {"message", "成功"}, {"data", data}}.dump(),
                    "application/json; charset=utf-8");
    return;
  }
  if (long effective = EffectivePage(page); effective > 0) {
    for (int i = 0; i < g_options.pageSize; ++i) {
      long k = (effective - 1) * g_options.pageSize + i;
      Segment s = SegmentAt(k);
      if (segments) {
        content.push_back(
            {{"subhd", s.prefix + "00 ~ " + s.prefix + "99"}, {"tfrq", s.date}, {"xh", k + 1}});
      } else {
        content.push_back({{"hphm", SeededNumber(k)}, {"xh", k + 1}});
      }
    }
  }
  nlohmann::json data;
  if (segments) {
    data = {{"list", {{"totalCount", TotalCount(page)}, {"content", content}}}};
  } else {
    data = {{"totalCount", TotalCount(page)}, {"content", content}};
  }
  nlohmann::json answer = {{"code", 200}, {"message", "成功"}, {"data", data}};
  res.set_content((g_options.byteOrderMark ? "\xEF\xBB\xBF" : "") + answer.dump(),
                  "application/json; charset=utf-8");
  if (page == g_options.faultPage && g_options.fault == "status") res.status = 500;
}

void Mount(httplib::Server& server) {
  if (!g_options.overdueSchedule.empty() && !ReadSchedule(g_options.overdueSchedule)) {
    std::fprintf(stderr, "cheyu-standin: cannot read %s\n", g_options.overdueSchedule.c_str());
  }
  server.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/views/vehxhhdpub.html");
  });
  server.Get("/login", [](const httplib::Request&, httplib::Response& res) { LoginPage(res, ""); });
  server.Post("/login", [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("username") != g_options.user ||
        req.get_param_value("password") != g_options.password) {
      LoginPage(res, "<p id=\"error\">用户名或密码错误</p>");
      return;
    }
    NewSession(res);
    res.set_redirect("/views/vehxhhdpub.html");
  });
  server.Get("/views/vehxhhdpub.html", PublicationPage);
  server.Get("/views/notice.html", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(Html("公告",
                         "<p id=\"noticeText\">选号须知</p>"
                         "<input id=\"noticeInput\" value=\"通知\">"
                         "<iframe id=\"inner\" src=\"/views/inner.html\"></iframe>"),
                    "text/html; charset=utf-8");
  });
  server.Get("/views/inner.html", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(Html("内页",
                         "<div id=\"innerDiv\" class=\"deep\">深</div>"
                         "<input name=\"deepInput\" value=\"深层\">"),
                    "text/html; charset=utf-8");
  });
  // A frame of another origin whose script answers every snapshot round of its parent with
  // a tree bearing the snapshot's mark that is cyclic and holds a value JSON cannot write.
  server.Get("/views/hostile.html", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        Html("广告",
             "<input id=\"hostileInput\" value=\"广告\"><script>"
             "function junk(r){var t={url:location.href,round:r,frameCount:1,frames:[],"
             "elements:[{tag:'INPUT',props:{id:'hostileInput',value:10n}}]};"
             "t.frames.push({index:0,direct:true,document:t});t.self=t;"
             "var m={round:r,tree:t};m.__cheyuSnapshot1='tree';parent.postMessage(m,'*');}"
             "var last=0;window.addEventListener('message',function(e){var m=e.data;"
             "if(m&&m.__cheyuSnapshot1==='refresh'){last=m.round;"
             "setTimeout(function(){junk(last);},0);}});"
             "setInterval(function(){junk(last);},20);"
             "</script>"),
        "text/html; charset=utf-8");
  });
  server.Get("/views/help.html", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(Html("帮助", "<input id=\"helpInput\" value=\"帮助\">"),
                    "text/html; charset=utf-8");
  });
  server.Post("/m/mvehxh/getTfhdList", [](const httplib::Request& req, httplib::Response& res) {
    Endpoint(req, res, true);
  });
  server.Post("/m/mvehxh/getDiscardList", [](const httplib::Request& req, httplib::Response& res) {
    Endpoint(req, res, false);
  });
  server.Get("/__session", [](const httplib::Request&, httplib::Response& res) {
    std::string cookies = NewSession(res);
    res.set_content(cookies, "text/plain");
  });
  server.Get("/__requests", [](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(g_mutex);
    res.set_content(g_requests.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json; charset=utf-8");
  });
  server.Post("/__overdue/add", [](const httplib::Request& req, httplib::Response& res) {
    ChangeOverdue(req.get_param_value("plate"), true);
    res.set_content("ok", "text/plain");
  });
  server.Post("/__overdue/remove", [](const httplib::Request& req, httplib::Response& res) {
    ChangeOverdue(req.get_param_value("plate"), false);
    res.set_content("ok", "text/plain");
  });
  server.Post("/__sessions/expire", [](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(g_mutex);
    for (auto& [sid, session] : g_sessions) session.expired = true;
    res.set_content("ok", "text/plain");
  });
  server.Post("/__slow", [](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(g_mutex);
    g_options.slowPage = std::atoi(req.get_param_value("page").c_str());
    g_options.slowMs = std::atoi(req.get_param_value("ms").c_str());
    res.set_content("ok", "text/plain");
  });
  server.Post("/__requests/clear", [](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(g_mutex);
    g_requests = nlohmann::json::array();
    res.set_content("ok", "text/plain");
  });
}

void AddOptions(CLI::App& app) {
  app.add_option("--site-seed", g_options.seed, "Seed of the generated segments and numbers");
  app.add_option("--site-pages", g_options.pages, "Pages with content (later pages are empty)");
  app.add_option("--site-page-size", g_options.pageSize, "Entries per page");
  app.add_flag("--site-endless", g_options.endless, "Every page has content: paging never ends");
  app.add_flag("--site-repeat", g_options.repeat,
               "Past the last page, answer the last page again instead of an empty one");
  app.add_option("--site-count-from", g_options.countFrom, "First page whose totalCount is not 0");
  app.add_option("--site-error-page", g_options.errorPage,
                 "This page answers with an HTML error page (0: none)");
  app.add_option("--site-fault-page", g_options.faultPage,
                 "This page answers with --site-fault (0: none)");
  app.add_option("--site-fault", g_options.fault,
                 "status: HTTP 500 with the page's JSON; json: JSON without data; drop: no body");
  app.add_option("--site-slow-page", g_options.slowPage,
                 "This page answers only after --site-slow-ms (0: none)");
  app.add_option("--site-slow-ms", g_options.slowMs, "Wait of the slow page");
  app.add_option("--site-user", g_options.user, "Login name");
  app.add_option("--site-password", g_options.password, "Login password");
  app.add_option("--site-province", g_options.province, "Province character of overdue numbers");
  app.add_flag("--site-byte-order-mark", g_options.byteOrderMark,
               "Every page answer starts with a UTF-8 byte-order mark");
  app.add_flag("--site-hostile-frame", g_options.hostileFrame,
               "The publication page holds a frame of another origin posting junk snapshots");
  app.add_option("--site-overdue-schedule", g_options.overdueSchedule,
                 "File of overdue numbers that come and go: \"<seconds> add|remove <plate>\" a "
                 "line (UTF-8), counted from the start");
  app.add_option("--site-login-expires-after", g_options.loginExpiresAfter,
                 "Sessions logged in before this many seconds from the start end then (0: never)");
}

RoleRegistration registration{Role{"site", AddOptions, Mount}};

}  // namespace
}  // namespace cheyu::standin
