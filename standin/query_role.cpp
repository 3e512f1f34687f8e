// Roles "token" and "query": the token endpoint and the availability query service.
//
// Token endpoint, POST /token with the form "account=…&secret=…": the right pair gets a token of
// --token-length bytes (32 unless a test wants a wrong length), after --token-delay-ms, good for
// one query; anything else gets 403 "denied". The secret travels in the body only.
//
// Query service, POST /query with the form "hphm=…&hpzl=…&id=…&Token=…&hphma=…&line=…":
// answers "ok" or "已占用" (GBK) from a model seeded by --query-seed or from the list
// --query-occupied, or the service message --query-message. When the token role runs too, a
// token that was not handed out or was used already is answered "Token无效". Options add a fixed
// answer delay, faults at a rate and holding every query until a test releases it.
//
// Test routes: GET /query/report (JSON: the largest number of queries seen at once, how many are
// at work and held now, every body received in order, tokens handed out), POST /query/release
// (form "count=n": lets the n oldest held queries go, all without count; "plate=P": lets the held
// query of plate P go, P as the query's hphm, out of turn), POST /query/clear and
// POST /query/outage (form "query=drop|500|…|none" fails every query answered from then on with
// that fault, also one held before; "token=refuse|none" makes the token endpoint refuse with
// 403), so that a test can take the services down and bring them back mid-run.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "role.h"
#include "text/encoding.h"

namespace cheyu::standin {
namespace {

struct TokenOptions {
  std::string account = "demo";
  std::string secret = "demo-secret";
  std::size_t length = 32;
  int delayMs = 0;
};

struct QueryOptions {
  int delayMs = 0;
  double faultRate = 0;
  std::vector<std::string> faults = {"drop", "reset", "500", "empty", "garbage", "slow"};
  int slowMs = 2000;
  std::uint64_t seed = 1;
  double occupiedRate = 0.3;
  std::vector<std::string> occupied;  // plates in UTF-8
  std::string message;                // UTF-8
  bool hold = false;
};

TokenOptions& Tokens() {
  static TokenOptions options;
  return options;
}

QueryOptions& Queries() {
  static QueryOptions options;
  return options;
}

// What the roles share between the server's threads.
struct Service {
  std::mutex mutex;
  std::condition_variable released;
  bool tokenRole = false;
  std::set<std::string> validTokens;
  std::uint64_t tokensIssued = 0;
  std::uint64_t tokenCounter = 0;
  int inFlight = 0;
  int maxInFlight = 0;
  int held = 0;
  // Held queries go on in the order they came: the first `releasedUpTo` of them.
  std::int64_t heldSoFar = 0;
  std::int64_t releasedUpTo = 0;
  // Plates let go out of turn, each for one held query. Such a query keeps its place in the
  // line: a later count counts it.
  std::multiset<std::string> releasedPlates;
  std::vector<std::string> bodies;
  std::mt19937_64 random;
  std::string outage;  // the fault of every query from now on; empty: none
  bool tokenRefused = false;
};

Service& State() {
  static Service service;
  return service;
}

std::uint64_t Fnv1a(std::string_view text, std::uint64_t seed) {
  std::uint64_t h = 1469598103934665603ull ^ (seed * 0x9E3779B97F4A7C15ull);
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The plate is occupied by the list when one is given, else by a model fixed by the seed.
bool Occupied(const std::string& plateUtf8) {
  const QueryOptions& o = Queries();
  if (!o.occupied.empty()) {
    return std::find(o.occupied.begin(), o.occupied.end(), plateUtf8) != o.occupied.end();
  }
  return static_cast<double>(Fnv1a(plateUtf8, o.seed) % 1000000) / 1e6 < o.occupiedRate;
}

// The connection of a request: its socket's inode from the kernel's TCP table (by the two
// ports), then the descriptor that names that inode. Only names are read, so no other thread's
// descriptor is touched.
int ConnectionOf(const httplib::Request& req) {
  std::ifstream table("/proc/self/net/tcp");
  std::string line, inode;
  std::getline(table, line);  // header
  while (std::getline(table, line)) {
    std::istringstream in(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, node;
    in >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
        node;
    auto port = [](const std::string& address) {
      auto colon = address.find(':');
      return colon == std::string::npos ? -1 : std::stoi(address.substr(colon + 1), nullptr, 16);
    };
    if (port(local) == req.local_port && port(remote) == req.remote_port) {
      inode = node;
      break;
    }
  }
  if (inode.empty()) return -1;
  const std::string target = "socket:[" + inode + "]";
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int found = -1;
  while (dirent* entry = readdir(dir)) {
    char link[64] = {};
    std::string path = std::string("/proc/self/fd/") + entry->d_name;
    ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
    if (n > 0 && target == std::string(link, n)) {
      found = std::atoi(entry->d_name);
      break;
    }
  }
  closedir(dir);
  return found;
}

// Closes the connection without an answer (the client reads nothing at all).
void Drop(const httplib::Request& req) {
  if (int fd = ConnectionOf(req); fd >= 0) shutdown(fd, SHUT_RDWR);
}

// Resets the connection: disconnecting a TCP socket sends RST.
void Reset(const httplib::Request& req) {
  if (int fd = ConnectionOf(req); fd >= 0) {
    sockaddr unspec{};
    unspec.sa_family = AF_UNSPEC;
    connect(fd, &unspec, sizeof unspec);
  }
}

std::string Gbk(const std::string& utf8) { return Utf8ToGbk(utf8); }

void Answer(httplib::Response& res, const std::string& text) {
  res.set_content(text, "text/plain; charset=gbk");
}

// The normal answer of the service to a query.
void Normal(const httplib::Request& req, httplib::Response& res) {
  Service& s = State();
  if (s.tokenRole) {
    std::string token = req.get_param_value("Token");
    std::lock_guard lock(s.mutex);
    if (s.validTokens.erase(token) == 0) {
      Answer(res, Gbk("Token无效"));
      return;
    }
  }
  if (!Queries().message.empty()) {
    Answer(res, Gbk(Queries().message));
    return;
  }
  Answer(res, Occupied(req.get_param_value("hphm")) ? Gbk("已占用") : std::string("ok"));
}

void HandleQuery(const httplib::Request& req, httplib::Response& res) {
  Service& s = State();
  const QueryOptions& o = Queries();
  std::string fault;
  {
    std::unique_lock lock(s.mutex);
    s.bodies.push_back(req.body);
    s.maxInFlight = std::max(s.maxInFlight, ++s.inFlight);
    if (o.faultRate > 0 && !o.faults.empty() &&
        std::uniform_real_distribution<double>(0, 1)(s.random) < o.faultRate) {
      fault =
          o.faults[std::uniform_int_distribution<std::size_t>(0, o.faults.size() - 1)(s.random)];
    }
    if (o.hold) {
      ++s.held;
      const std::int64_t ticket = s.heldSoFar++;
      const std::string plate = req.get_param_value("hphm");
      s.released.wait(lock, [&] {
        if (ticket < s.releasedUpTo) return true;
        auto out = s.releasedPlates.find(plate);
        if (out == s.releasedPlates.end()) return false;
        s.releasedPlates.erase(out);
        return true;
      });
      --s.held;
    }
    if (!s.outage.empty()) fault = s.outage;
  }
  if (o.delayMs > 0) {
    // The delay is what a throughput measurement divides by: wake as close to it as the timer
    // allows (the default slack adds 50 µs to every sleep).
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::this_thread::sleep_for(std::chrono::milliseconds(o.delayMs));
  }
  if (fault == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(o.slowMs));

  std::string garbage;
  if (fault == "garbage") {
    std::lock_guard lock(s.mutex);
    garbage.resize(std::uniform_int_distribution<int>(1, 48)(s.random));
    for (char& c : garbage) c = static_cast<char>(s.random() & 0xFF);
  }
  {
    // The query counts as finished before the client can see any answer.
    std::lock_guard lock(s.mutex);
    --s.inFlight;
  }
  if (fault == "drop") {
    Drop(req);
  } else if (fault == "reset") {
    Reset(req);
  } else if (fault == "500") {
    res.status = 500;
    res.set_content("<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html");
  } else if (fault == "empty") {
    res.set_content("", "text/plain");
  } else if (fault == "garbage") {
    res.set_content(garbage, "application/octet-stream");
  } else {
    Normal(req, res);
  }
}

void HandleToken(const httplib::Request& req, httplib::Response& res) {
  const TokenOptions& o = Tokens();
  bool refused;
  {
    std::lock_guard lock(State().mutex);
    refused = State().tokenRefused;
  }
  if (refused || req.get_param_value("account") != o.account ||
      req.get_param_value("secret") != o.secret) {
    res.status = 403;
    res.set_content("denied", "text/plain");
    return;
  }
  if (o.delayMs > 0) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);  // as for the query delay
    std::this_thread::sleep_for(std::chrono::milliseconds(o.delayMs));
  }
  Service& s = State();
  std::lock_guard lock(s.mutex);
  std::ostringstream token;
  token << std::hex << s.random() << s.random() << ++s.tokenCounter << "0123456789abcdef";
  std::string text = token.str();
  text.resize(o.length, '0');
  ++s.tokensIssued;
  s.validTokens.insert(text);
  res.set_content(text, "text/plain");
}

void MountTestRoutes(httplib::Server& server) {
  server.Get("/query/report", [](const httplib::Request&, httplib::Response& res) {
    Service& s = State();
    std::lock_guard lock(s.mutex);
    nlohmann::json report = {{"maxConcurrent", s.maxInFlight},
                             {"inFlight", s.inFlight},
                             {"held", s.held},
                             {"requests", s.bodies.size()},
                             {"bodies", s.bodies},
                             {"tokensIssued", s.tokensIssued}};
    res.set_content(report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json");
  });
  server.Post("/query/release", [](const httplib::Request& req, httplib::Response& res) {
    Service& s = State();
    std::lock_guard lock(s.mutex);
    if (req.has_param("plate")) {
      s.releasedPlates.insert(req.get_param_value("plate"));
    } else {
      s.releasedUpTo += req.has_param("count") ? std::stoi(req.get_param_value("count")) : 1 << 30;
    }
    s.released.notify_all();
    res.set_content("released", "text/plain");
  });
  server.Post("/query/outage", [](const httplib::Request& req, httplib::Response& res) {
    Service& s = State();
    std::lock_guard lock(s.mutex);
    if (req.has_param("query")) {
      s.outage = req.get_param_value("query");
      if (s.outage == "none") s.outage.clear();
    }
    if (req.has_param("token")) s.tokenRefused = req.get_param_value("token") == "refuse";
    res.set_content("outage set", "text/plain");
  });
  server.Post("/query/clear", [](const httplib::Request&, httplib::Response& res) {
    Service& s = State();
    std::lock_guard lock(s.mutex);
    s.bodies.clear();
    s.maxInFlight = s.inFlight;
    s.tokensIssued = 0;
    res.set_content("cleared", "text/plain");
  });
}

const RoleRegistration kToken{Role{
    "token",
    [](CLI::App& app) {
      app.add_option("--token-account", Tokens().account, "Account the token endpoint accepts");
      app.add_option("--token-secret", Tokens().secret, "Secret of that account");
      app.add_option("--token-length", Tokens().length, "Length of the tokens handed out");
      app.add_option("--token-delay-ms", Tokens().delayMs, "Fixed delay before every token");
    },
    [](httplib::Server& server) {
      State().tokenRole = true;
      // Every answer goes out as written: the header block and the body are two writes, and
      // without this the body could wait for the client's acknowledgement of the headers.
      server.set_tcp_nodelay(true);
      server.Post("/token", HandleToken);
    },
}};

const RoleRegistration kQuery{Role{
    "query",
    [](CLI::App& app) {
      QueryOptions& o = Queries();
      app.add_option("--query-delay-ms", o.delayMs, "Fixed delay before every answer");
      app.add_option("--query-fault-rate", o.faultRate, "Share of queries that get a fault (0-1)");
      app.add_option("--query-faults", o.faults,
                     "Faults to pick from: drop reset 500 empty garbage slow")
          ->delimiter(',');
      app.add_option("--query-slow-ms", o.slowMs, "Extra delay of a slow answer");
      app.add_option("--query-seed", o.seed, "Seed of the occupancy model and of the faults");
      app.add_option("--query-occupied-rate", o.occupiedRate,
                     "Share of plates the model answers occupied (0-1)");
      app.add_option("--query-occupied", o.occupied,
                     "Plates answered occupied (UTF-8, comma separated); replaces the model")
          ->delimiter(',');
      app.add_option("--query-message", o.message, "Answer every query with this message");
      app.add_flag("--query-hold", o.hold, "Hold every query until /query/release");
    },
    [](httplib::Server& server) {
      // A dropped or reset connection must not end the server when it writes to it.
      signal(SIGPIPE, SIG_IGN);
      server.set_tcp_nodelay(true);  // as for the token role
      State().random.seed(Queries().seed);
      server.Post("/query", HandleQuery);
      MountTestRoutes(server);
    },
}};

}  // namespace
}  // namespace cheyu::standin
