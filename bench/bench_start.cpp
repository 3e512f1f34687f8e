// bench_start: a start with 1,000,000 stored query rows against an empty one.
//   * restore: opening the session file and putting its rows into the lists, as the start does,
//     against a plain SQLite read-back of the same rows (one prepared SELECT, every column
//     copied), run in turn (goal: restore ≤ 1.2 × plain);
//   * usable (with a display and the program's path as the argument): from the start of the
//     process until its main window answers input, that is until the first _NET_WM_PING sent
//     to it after its first Expose comes back. Starts with 1,000,000 stored rows, with an empty
//     data folder and of a bare Qt WebEngine window run in turn (goal: 1,000,000 ≤ 1.3 × the
//     empty start). The pings go on for a while after that: the longest wait for an answer
//     shows whether the window stays answering while the rows come in.
// Run under xvfb-run (no window manager: the bench itself pings the window).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lists/overdue_set.h"
#include "session/session_database.h"
#include "session/session_restore.h"
#include "session/session_store.h"
#include "text/encoding.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kRows = 1'000'000;
constexpr int kRounds = 9;
constexpr int kStarts = 5;      // of each kind, after one round not counted
constexpr double kGiveUp = 10;  // seconds: a start that has not answered by then failed
constexpr double kWatch = 4;    // seconds of pinging after the first answer
constexpr auto kPingEvery = std::chrono::milliseconds(5);
constexpr const char* kTitle = "澈屿查号软件";  // the main window's, not a helper window's

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

fs::path FreshDir(const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A session as a run leaves it: 1,000,000 rows, every fifth answered.
void WriteSession(const fs::path& dir) {
  cheyu::SegmentList segments;
  cheyu::QueryList queries;
  cheyu::SessionStore store(dir.string(), {});
  store.Watch(segments, queries);
  std::vector<cheyu::Text> plates;
  for (int i = 0; i < kRows; ++i) plates.push_back(cheyu::Gbk("粤B") + std::to_string(100000 + i));
  queries.Append(plates, "2024-03-07", cheyu::RowNumbering::OneBased);
  for (int i = 0; i < kRows; i += 5) {
    queries.SetStatus(i, cheyu::RowStatus::Available);
    queries.SetCellColour(i, 1, cheyu::kColourBlack, cheyu::kColourAvailable);
  }
  store.Flush();
}

struct PlainRow {
  std::int64_t id;
  std::string plate;
  std::string note;
  std::int64_t flags;
  std::int64_t colour;
  std::int64_t answered;
};

// The anchor: every stored row read back with one prepared statement.
double PlainReadBack(const fs::path& file, std::size_t& rows) {
  const auto start = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id, plate, column2, flags, colour, answered FROM query_rows "
                     "ORDER BY idx",
                     -1, &s, nullptr);
  std::vector<PlainRow> out;
  auto blob = [s](int i) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
  };
  while (sqlite3_step(s) == SQLITE_ROW) {
    out.push_back({sqlite3_column_int64(s, 0), blob(1), blob(2), sqlite3_column_int64(s, 3),
                   sqlite3_column_int64(s, 4), sqlite3_column_int64(s, 5)});
  }
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
  rows = out.size();
  return Since(start);
}

// What the start does: open the store and put its rows into the lists.
double Restore(const fs::path& dir, std::size_t& rows) {
  cheyu::SegmentList segments;
  cheyu::QueryList queries;
  cheyu::OverdueSet overdue;
  const auto start = Clock::now();
  auto store = std::make_unique<cheyu::SessionStore>(dir.string(), cheyu::SessionStore::LogFn{});
  cheyu::RestoreSession(store->TakeRestored(), segments, queries, overdue);
  store->Watch(segments, queries);
  const double took = Since(start);
  rows = queries.Size();
  return took;
}

// The X connection that watches the program's windows come and pings its main window. Qt's xcb
// window answers a ping by sending it on to the root window with the StructureNotify and
// SubstructureRedirect masks, so the answer reaches a client that selects StructureNotify on
// the root (SubstructureRedirect would make this a window manager that must map each window).
class Display {
 public:
  Display() {
    // Xvfb now and then resets a connection as it is made (more often just after a client has
    // gone): a few more tries, before anything is timed.
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (c_) xcb_disconnect(c_);
      c_ = xcb_connect(nullptr, nullptr);
      if (!xcb_connection_has_error(c_)) break;
      usleep(20'000);
    }
    if (const int e = xcb_connection_has_error(c_)) {
      error_ = "no X connection (xcb error " + std::to_string(e) + ")";
      return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    // StructureNotify for the answers, SubstructureNotify for the windows made and mapped.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t* e = xcb_request_check(
            c_, xcb_change_window_attributes_checked(c_, root_, XCB_CW_EVENT_MASK, &mask))) {
      error_ = "the root window's events cannot be watched (X error " +
               std::to_string(e->error_code) + ")";
      free(e);
      return;
    }
    protocols_ = Atom("WM_PROTOCOLS");
    ping_ = Atom("_NET_WM_PING");
    pid_ = Atom("_NET_WM_PID");
    name_ = Atom("_NET_WM_NAME");
    utf8_ = Atom("UTF8_STRING");
  }
  ~Display() { xcb_disconnect(c_); }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  const std::string& error() const { return error_; }
  int fd() const { return xcb_get_file_descriptor(c_); }
  xcb_window_t root() const { return root_; }
  xcb_atom_t protocols() const { return protocols_; }
  xcb_atom_t ping() const { return ping_; }
  xcb_connection_t* c() const { return c_; }

  // Exposes of a new top-level window come to this connection too.
  void WatchExposes(xcb_window_t window) {
    const uint32_t mask = XCB_EVENT_MASK_EXPOSURE;
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);  // it may be gone
    xcb_flush(c_);
  }

  // A window of process `pid` that is its main window: mapped, not a popup, titled kTitle and
  // taking part in the ping protocol (the browser engine's helper windows do none of that).
  bool IsMainWindow(xcb_window_t window, pid_t pid) {
    auto* attrs =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
    const bool shown =
        attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE && !attrs->override_redirect;
    free(attrs);
    if (!shown) return false;
    const auto pidValue = Property(window, pid_, XCB_ATOM_CARDINAL);
    if (pidValue.size() != 4 ||
        *reinterpret_cast<const uint32_t*>(pidValue.data()) != static_cast<uint32_t>(pid))
      return false;
    if (Property(window, name_, utf8_) != kTitle) return false;
    const std::string atoms = Property(window, protocols_, XCB_ATOM_ATOM);
    for (std::size_t i = 0; i + 4 <= atoms.size(); i += 4) {
      if (*reinterpret_cast<const uint32_t*>(atoms.data() + i) == ping_) return true;
    }
    return false;
  }

  // _NET_WM_PING as a window manager sends it: l[0] the protocol, l[1] the time stamp (here a
  // count, which comes back unchanged), l[2] the window.
  void Ping(xcb_window_t window, uint32_t stamp) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = protocols_;
    e.data.data32[0] = ping_;
    e.data.data32[1] = stamp;
    e.data.data32[2] = window;
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
  }

 private:
  xcb_atom_t Atom(const char* name) {
    auto* r = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : 0;
    free(r);
    return a;
  }

  std::string Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, property, type, 0, 256),
                                     nullptr);
    std::string value;
    if (r && r->type == type) {
      value.assign(static_cast<const char*>(xcb_get_property_value(r)),
                   static_cast<std::size_t>(xcb_get_property_value_length(r)));
    }
    free(r);
    return value;
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t protocols_ = 0, ping_ = 0, pid_ = 0, name_ = 0, utf8_ = 0;
  std::string error_;
};

struct Start {
  double exposed = -1;      // seconds from the process start to the main window's first Expose
  double usable = -1;       // ... to the first ping answered after it
  double longestWait = -1;  // the longest wait for an answer in the kWatch seconds after that
  std::string failure;      // why there is no usable time
};

// Runs `argv` (in `run`, which holds its data folder) and times it until its main window answers.
Start TimeStart(const fs::path& run, std::vector<std::string> args) {
  // A connection of its own, so no late event of the start before comes into this one.
  Display x;
  Start out;
  if (!x.error().empty()) {
    out.failure = x.error();
    return out;
  }
  const fs::path runtime = FreshDir(run / "runtime");
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 &&
        std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*e, "HOME=", 5) != 0)
      env.emplace_back(*e);
  }
  env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
  env.push_back("HOME=" + (run.parent_path() / "home").string());  // the browser's profile
  env.push_back("QT_QPA_PLATFORM=xcb");
  // The browser engine's sandbox cannot run as root (test machines); the program itself knows.
  if (geteuid() == 0) env.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
  env.push_back("CHEYU_INFO_BASE=http://127.0.0.1:9");                 // no information service
  env.push_back("CHEYU_RELEASE_URL=http://127.0.0.1:9/release.json");  // nor release source
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  const auto start = Clock::now();
  // What the program says goes beside its data folder, to read when a start fails.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  const std::string log = (run / "output.log").string();
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  const int spawned = posix_spawn(&pid, argv[0], &files, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) {
    out.failure = "cannot start " + args[0];
    return out;
  }

  xcb_window_t main = 0, shown = 0;            // the main window now, the last one ever
  std::map<uint32_t, Clock::time_point> sent;  // pings not yet answered, by stamp
  uint32_t stamp = 0;
  auto lastPing = start;
  double usableAt = 0;
  bool ended = false;
  while (!ended) {
    const double now = Since(start);
    if (out.usable < 0 && now > kGiveUp) {
      out.failure = main == 0         ? "no main window shown"
                    : out.exposed < 0 ? "no Expose of the main window"
                                      : "no ping answered";
      break;
    }
    if (out.usable >= 0 && now > usableAt + kWatch) break;
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      out.failure = "the program ended";
      pid = -1;
      break;
    }
    if (out.exposed >= 0 && Clock::now() - lastPing >= kPingEvery) {
      lastPing = Clock::now();
      sent[++stamp] = lastPing;
      x.Ping(main, stamp);
    }
    pollfd p{x.fd(), POLLIN, 0};
    poll(&p, 1, 1);
    while (xcb_generic_event_t* ev = xcb_poll_for_event(x.c())) {
      const auto at = Clock::now();
      switch (ev->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
          auto* e = reinterpret_cast<xcb_create_notify_event_t*>(ev);
          if (e->parent == x.root()) x.WatchExposes(e->window);
          break;
        }
        case XCB_MAP_NOTIFY: {
          auto* e = reinterpret_cast<xcb_map_notify_event_t*>(ev);
          if (!main && x.IsMainWindow(e->window, pid)) main = shown = e->window;
          break;
        }
        case XCB_UNMAP_NOTIFY:
        case XCB_DESTROY_NOTIFY: {
          // Qt puts a new native window in place of the first one once the browser's GL
          // surface joins it: only the one still shown can answer.
          auto* e =
              reinterpret_cast<xcb_unmap_notify_event_t*>(ev);  // `window` where destroy has it
          if (main && e->window == main) {
            main = 0;
            out.exposed = -1;
            sent.clear();
          }
          break;
        }
        case XCB_EXPOSE: {
          auto* e = reinterpret_cast<xcb_expose_event_t*>(ev);
          if (main && e->window == main && out.exposed < 0) {
            out.exposed = std::chrono::duration<double>(at - start).count();
          }
          break;
        }
        case XCB_CLIENT_MESSAGE: {
          auto* m = reinterpret_cast<xcb_client_message_event_t*>(ev);
          const auto it = sent.find(m->data.data32[1]);
          if (m->type == x.protocols() && m->data.data32[0] == x.ping() &&
              m->data.data32[2] == main && it != sent.end()) {
            const double wait = std::chrono::duration<double>(at - it->second).count();
            if (out.usable < 0) {
              out.usable = std::chrono::duration<double>(at - start).count();
              usableAt = out.usable;
            } else {
              out.longestWait = std::max(out.longestWait, wait);
            }
            sent.erase(sent.begin(), std::next(it));  // earlier ones are answered by now too
          }
          break;
        }
        default:
          break;  // errors from watching a window already gone among them
      }
      free(ev);
    }
  }
  // A ping still out counts for as long as it has waited.
  if (out.usable >= 0 && !sent.empty()) {
    out.longestWait = std::max(out.longestWait, Since(sent.begin()->second));
  }
  if (pid > 0) {
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // The X server lets the windows go once it sees the connection closed: the next start
  // begins after that, on a screen as empty as this one's was.
  const auto gone = Clock::now();
  while (shown && Since(gone) < 2) {
    pollfd p{x.fd(), POLLIN, 0};
    poll(&p, 1, 10);
    while (xcb_generic_event_t* ev = xcb_poll_for_event(x.c())) {
      if ((ev->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
          reinterpret_cast<xcb_destroy_notify_event_t*>(ev)->window == shown)
        shown = 0;
      free(ev);
    }
  }
  return out;
}

struct Kind {
  const char* name;
  fs::path run;                   // holds the program's data folder
  std::vector<std::string> args;  // the program and its arguments
  std::vector<double> usable{}, exposed{}, longestWait{};
  int failed = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const fs::path work =
      FreshDir(fs::temp_directory_path() / ("cheyu_bench_start_" + std::to_string(getpid())));
  const fs::path full = work / "full";
  fs::create_directories(full / "data");
  WriteSession(full / "data");
  const fs::path file = full / "data" / cheyu::kSessionFileName;

  std::vector<double> plain, restore;
  std::size_t plainRows = 0, restoredRows = 0;
  for (int round = 0; round < kRounds; ++round) {
    plain.push_back(PlainReadBack(file, plainRows));
    restore.push_back(Restore(full / "data", restoredRows));
  }
  const double plainMedian = Median(plain), restoreMedian = Median(restore);
  std::printf("%-62s %8.3f s\n", "plain SQLite read-back of 1,000,000 rows (median)", plainMedian);
  std::printf("%-62s %8.3f s\n", "open and restore into the lists (median)", restoreMedian);
  std::printf("%-62s %8.3f\n", "restore ÷ plain (goal <= 1.2)", restoreMedian / plainMedian);
  bool ok = plainRows == kRows && restoredRows == kRows;

  if (argc < 2 || !std::getenv("DISPLAY")) {
    std::printf("usable: run under xvfb-run with the path of cheyu as the argument\n");
    fs::remove_all(work);
    return ok ? 0 : 1;
  }
  if (const Display x; !x.error().empty()) {
    std::printf("usable not measured: %s\n", x.error().c_str());
    fs::remove_all(work);
    return 1;
  }
  const fs::path empty = work / "empty", bare = work / "bare";
  fs::create_directories(empty / "data");
  fs::create_directories(bare);
  for (const fs::path& run : {empty, full}) {
    fs::copy_file(argv[1], run / "cheyu", fs::copy_options::overwrite_existing);
  }
  Kind kinds[] = {
      {"bare Qt WebEngine window", bare, {CHEYU_BARE_WINDOW_PATH, kTitle}},
      {"empty session", empty, {(empty / "cheyu").string()}},
      {"1,000,000 stored rows", full, {(full / "cheyu").string()}},
  };
  // In turn, so a spell of other work on the machine falls on every kind alike; the first round
  // warms the caches and the browser's profile and is not counted.
  for (int round = 0; round <= kStarts; ++round) {
    for (Kind& k : kinds) {
      const Start s = TimeStart(k.run, k.args);
      if (s.usable < 0) {
        std::printf("  %s: %s (its output: %s)\n", k.name, s.failure.c_str(),
                    (k.run / "output.log").c_str());
        ++k.failed;
        continue;
      }
      if (round == 0) continue;
      k.usable.push_back(s.usable);
      k.exposed.push_back(s.exposed);
      k.longestWait.push_back(s.longestWait);
    }
  }
  std::printf("%-40s %10s %10s %14s\n", "usable start (median)", "exposed", "usable",
              "longest wait");
  for (const Kind& k : kinds) {
    if (k.usable.empty()) {
      std::printf("%-40s never answered\n", k.name);
      continue;
    }
    std::printf("%-40s %8.3f s %8.3f s %12.3f s\n", k.name, Median(k.exposed), Median(k.usable),
                Median(k.longestWait));
  }
  const bool measured = std::all_of(std::begin(kinds), std::end(kinds),
                                    [](const Kind& k) { return !k.usable.empty(); });
  if (measured) {
    const double b = Median(kinds[0].usable), e = Median(kinds[1].usable),
                 f = Median(kinds[2].usable);
    std::printf("%-62s %8.3f\n", "usable empty ÷ bare Qt WebEngine window", e / b);
    std::printf("%-62s %8.3f\n", "usable 1,000,000 ÷ empty (goal <= 1.3)", f / e);
  }
  ok = ok && measured &&
       std::all_of(std::begin(kinds), std::end(kinds), [](const Kind& k) { return k.failed == 0; });
  if (ok) {
    fs::remove_all(work);
  } else {
    std::printf("kept for a look: %s\n", work.c_str());
  }
  return ok ? 0 : 1;
}
