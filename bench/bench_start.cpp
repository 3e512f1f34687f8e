// bench_start: a start with 1,000,000 stored query rows against an empty one.
//   * restore: opening the session file and putting its rows into the lists, as the start does,
//     against a plain SQLite read-back of the same rows (one prepared SELECT, every column
//     copied), run in turn (goal: restore ≤ 1.2 × plain);
//   * usable (with a display and the program's path as the argument): from the start of the
//     process until its main window answers, that is until the first _NET_WM_PING sent to the
//     shown window comes back, with 1,000,000 stored rows against an empty data folder, run in
//     turn (goal: ≤ 1.3 × the empty start).
// Run under xvfb-run (no window manager: the bench itself pings the window).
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
#include <optional>
#include <string>
#include <thread>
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
constexpr int kRounds = 5;
constexpr int kStarts = 3;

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

// The X connection that pings the program's window.
class Pinger {
 public:
  Pinger() : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    protocols_ = Atom("WM_PROTOCOLS");
    ping_ = Atom("_NET_WM_PING");
    pid_ = Atom("_NET_WM_PID");
    xcb_flush(c_);
    ok_ = true;
  }
  ~Pinger() { xcb_disconnect(c_); }
  bool ok() const { return ok_; }

  // The shown top-level window of process `pid`, or 0.
  xcb_window_t ShownWindowOf(pid_t pid) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
    if (!tree) return 0;
    xcb_window_t found = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
      auto* attrs =
          xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, children[i]), nullptr);
      const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
      free(attrs);
      if (!viewable) continue;
      auto* prop = xcb_get_property_reply(
          c_, xcb_get_property(c_, 0, children[i], pid_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
      if (prop && xcb_get_property_value_length(prop) == 4 &&
          *static_cast<uint32_t*>(xcb_get_property_value(prop)) == static_cast<uint32_t>(pid)) {
        found = children[i];
      }
      free(prop);
    }
    free(tree);
    return found;
  }

  void Ping(xcb_window_t window, uint32_t serial) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = protocols_;
    e.data.data32[0] = ping_;
    e.data.data32[1] = serial;
    e.data.data32[2] = window;
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
  }

  // True when an answer to a ping up to `serial` has come back.
  bool Answered(uint32_t serial) {
    bool answered = false;
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
      if ((ev->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        auto* m = reinterpret_cast<xcb_client_message_event_t*>(ev);
        if (m->type == protocols_ && m->data.data32[0] == ping_ && m->data.data32[1] <= serial &&
            m->data.data32[1] > 0)
          answered = true;
      }
      free(ev);
    }
    return answered;
  }

 private:
  xcb_atom_t Atom(const char* name) {
    auto* r = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : 0;
    free(r);
    return a;
  }

  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
  xcb_atom_t protocols_ = 0, ping_ = 0, pid_ = 0;
  bool ok_ = false;
};

// Starts the program in `run` (its data folder beside it) and returns the seconds until its
// shown window answered a ping; negative when it never did.
double UsableAfter(const fs::path& run, Pinger& pinger) {
  const fs::path runtime = FreshDir(run / "runtime");
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 &&
        std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
      env.emplace_back(*e);
  }
  env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
  env.push_back("CHEYU_INFO_BASE=http://127.0.0.1:9");                 // no information service
  env.push_back("CHEYU_RELEASE_URL=http://127.0.0.1:9/release.json");  // nor release source
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string program = (run / "cheyu").string();
  char* argv[] = {program.data(), nullptr};
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  const auto start = Clock::now();
  if (posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, envp.data()) != 0) return -1;
  posix_spawnattr_destroy(&attr);
  double usable = -1;
  uint32_t serial = 0;
  xcb_window_t window = 0;
  while (Since(start) < 60) {
    if (!window) window = pinger.ShownWindowOf(pid);
    if (window) {
      pinger.Ping(window, ++serial);
      if (pinger.Answered(serial)) {
        usable = Since(start);
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return usable;
}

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
  std::printf("%-58s %8.3f s\n", "plain SQLite read-back of 1,000,000 rows (median)", plainMedian);
  std::printf("%-58s %8.3f s\n", "open and restore into the lists (median)", restoreMedian);
  std::printf("%-58s %8.3f\n", "restore ÷ plain (goal <= 1.2)", restoreMedian / plainMedian);
  bool ok = plainRows == kRows && restoredRows == kRows;

  if (argc > 1 && std::getenv("DISPLAY")) {
    Pinger pinger;
    if (!pinger.ok()) {
      std::printf("no X connection: usable not measured\n");
      return ok ? 0 : 1;
    }
    const fs::path empty = work / "empty";
    fs::create_directories(empty / "data");
    for (const fs::path& run : {empty, full}) {
      fs::copy_file(argv[1], run / "cheyu", fs::copy_options::overwrite_existing);
    }
    std::vector<double> emptyStarts, fullStarts;
    for (int i = 0; i < kStarts; ++i) {
      emptyStarts.push_back(UsableAfter(empty, pinger));
      fullStarts.push_back(UsableAfter(full, pinger));
    }
    const double e = Median(emptyStarts), f = Median(fullStarts);
    std::printf("%-58s %8.3f s\n", "usable, empty session (median)", e);
    std::printf("%-58s %8.3f s\n", "usable, 1,000,000 stored rows (median)", f);
    std::printf("%-58s %8.3f\n", "usable 1,000,000 ÷ empty (goal <= 1.3)", f / e);
    ok = ok && e > 0 && f > 0;
  } else {
    std::printf("usable: run under xvfb-run with the path of cheyu as the argument\n");
  }
  fs::remove_all(work);
  return ok ? 0 : 1;
}
