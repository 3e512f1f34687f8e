#pragma once
// The session store: the user's lists, results, overdue numbers and inputs in session.sqlite3
// in the data directory, so that closing the program, a crash or a power cut loses at most the
// last moments. Written from the lists' change notifications on a thread of its own, in one
// transaction at most every 250 ms; no caller ever waits for the file.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lists/list_port.h"
#include "lists/query_list.h"
#include "lists/segment_list.h"
#include "session/session_contents.h"

namespace cheyu {

class SessionDatabase;

// The longest a change waits before it is written, and the shortest time between two writes.
inline constexpr std::chrono::milliseconds kSessionWriteInterval{250};

class SessionStore {
 public:
  using LogFn = std::function<void(const Text&)>;

  // Opens (or creates) `directory`/session.sqlite3 (UTF-8) and reads what it holds. A file that
  // cannot be used is moved aside (renamed with a time stamp) and the store starts empty;
  // `log` gets a line saying so.
  SessionStore(const std::string& directory, LogFn log);
  // Writes what is still pending, then closes the file.
  ~SessionStore();
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  // False when no database could be opened at all (then nothing is kept).
  bool IsOpen() const { return database_ != nullptr; }
  // What the file held when it was opened; handed out once.
  SessionContents TakeRestored() { return std::exchange(restored_, {}); }

  // From now on every change of the two lists is written.
  void Watch(SegmentList& segments, QueryList& queries);
  void SaveInputs(const SessionInputs& inputs);
  void SaveOverdue(OverdueRecord record);
  void SaveResumeRow(std::optional<std::size_t> row);
  // Waits until everything changed before the call is written (exit, tests).
  void Flush();

 private:
  // Told by the lists; records what to write and wakes the writer, nothing more.
  class Watcher : public ListPort {
   public:
    Watcher(SessionStore& store, bool queries) : store_(store), queries_(queries) {}
    void ListChanged(const ListChange& change) override;

   private:
    SessionStore& store_;
    bool queries_;
  };

  // What the next write covers; guarded by mutex_.
  struct Pending {
    bool segments = false;
    bool rewriteQueries = false;
    std::vector<std::pair<std::size_t, std::size_t>> queryRanges;  // first, end
    std::optional<SessionInputs> inputs;
    std::optional<OverdueRecord> overdue;
    std::optional<std::optional<std::size_t>> resumeRow;
    bool Empty() const {
      return !segments && !rewriteQueries && queryRanges.empty() && !inputs && !overdue &&
             !resumeRow;
    }
  };

  void Mark(bool queries, const ListChange& change);
  void Run(std::stop_token stop);
  void Write(Pending pending);

  LogFn log_;
  std::unique_ptr<SessionDatabase> database_;
  SessionContents restored_;
  SegmentList* segments_ = nullptr;
  QueryList* queries_ = nullptr;
  Watcher segmentWatcher_{*this, false};
  Watcher queryWatcher_{*this, true};

  std::mutex mutex_;
  std::condition_variable_any changed_;
  Pending pending_;
  std::uint64_t marked_ = 0;   // changes recorded so far
  std::uint64_t written_ = 0;  // changes whose write has ended
  int flushWaiters_ = 0;
  bool writeFailedLogged_ = false;
  std::jthread writer_;  // last: stopped and joined first
};

}  // namespace cheyu
