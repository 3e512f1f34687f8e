#pragma once
// The session store: the user's lists, results, overdue numbers and inputs in session.sqlite3
// in the data directory, so that closing the program, a crash or a power cut loses at most the
// last moments. Written from the lists' change notifications on a thread of its own, in one
// transaction at most every 250 ms; no caller ever waits for the file, and a disk that fails
// never holds the program: the writer tries again later, and at close it makes one last try.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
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
// How long the last write at close may take before it is given up.
inline constexpr std::chrono::milliseconds kSessionCloseLimit{1500};

class SessionStore {
 public:
  using LogFn = std::function<void(const Text&)>;
  // A message box for the user; its text has gone to the log as well.
  using NoticeFn = std::function<void(const Text&)>;

  // Opens (or creates) `directory`/session.sqlite3 (UTF-8) and reads what it holds. A damaged
  // file is moved aside (renamed with a time stamp) after what can be read is taken into the
  // new one; a file that cannot be written is read and left as it is. `log` gets a line for
  // each of these, and TakeOpenNotice the text of the box.
  SessionStore(const std::string& directory, LogFn log);
  // Writes what is still pending (one try, at most kSessionCloseLimit), then closes the file.
  ~SessionStore();
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  // False when nothing is written this time (no file, or one that can only be read).
  bool IsOpen() const { return database_ != nullptr; }
  // The session file (UTF-8).
  const std::string& file() const { return file_; }
  // What the file held when it was opened; handed out once.
  SessionContents TakeRestored() { return std::exchange(restored_, {}); }
  // What the user is to be told in a box about the opening (the file is only read this time,
  // or a damaged file was moved aside); handed out once.
  std::optional<Text> TakeOpenNotice() { return std::exchange(openNotice_, std::nullopt); }
  // Where a failing disk is told while the program runs (once; the log is told as well).
  void SetNotice(NoticeFn notice);

  // From now on every change of the two lists is written.
  void Watch(SegmentList& segments, QueryList& queries);
  void SaveInputs(const SessionInputs& inputs);
  void SaveOverdue(OverdueRecord record);
  void SaveChoice(ChoiceRecord record);
  // Waits until everything changed before the call is written, or a try to write it has failed
  // (then false); exit, tests.
  bool Flush();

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
    std::optional<ChoiceRecord> choice;
    bool Empty() const {
      return !segments && !rewriteQueries && queryRanges.empty() && !inputs && !overdue && !choice;
    }
  };

  void Mark(bool queries, const ListChange& change);
  // Runs `change` on what is pending and wakes the writer when there was nothing before.
  template <class F>
  void Change(F&& change);
  void Run(std::stop_token stop);
  // Takes what is pending and writes it (mutex_ held on entry and exit); false when it failed.
  bool WritePending(std::unique_lock<std::mutex>& lock, bool closing);
  bool Write(const Pending& pending, std::uint64_t layout);
  // One transaction of `pending`, the query rows left out unless `queries`; false when it
  // failed. Sets `otherLayout`, and writes nothing, when query rows were copied under another
  // layout than `layout`.
  bool WriteTransaction(const Pending& pending, std::uint64_t layout, bool queries,
                        bool& otherLayout);
  bool WriteQueryRows(const Pending& pending, std::uint64_t layout, bool& otherLayout);
  void TellFailure(bool closing);

  std::string file_;
  LogFn log_;
  std::unique_ptr<SessionDatabase> database_;
  SessionContents restored_;
  std::optional<Text> openNotice_;
  bool rewriteAtWatch_ = false;
  SegmentList* segments_ = nullptr;
  QueryList* queries_ = nullptr;
  Watcher segmentWatcher_{*this, false};
  Watcher queryWatcher_{*this, true};

  std::mutex mutex_;
  std::condition_variable_any wake_;  // the writer: work, a Flush, the close
  std::condition_variable done_;      // Flush: a write has ended
  Pending pending_;
  NoticeFn notice_;
  // The query list's Layout() as the notifications told it: rows copied under another one are
  // of a list whose rewrite is still to come.
  std::uint64_t layoutSeen_ = 0;
  std::uint64_t marked_ = 0;    // changes recorded so far
  std::uint64_t written_ = 0;   // changes whose write has ended
  std::uint64_t attempts_ = 0;  // writes tried
  bool lastFailed_ = false;
  int flushWaiters_ = 0;
  // Writer thread only.
  int failures_ = 0;  // failed writes in a row
  bool toldUser_ = false;
  std::jthread writer_;  // last: stopped and joined first
};

}  // namespace cheyu
