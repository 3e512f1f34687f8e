#pragma once
// The record of the query runs: their counters, the lock that guards the counters together with
// their labels and every cell colour, and the wake-up of the dispatcher.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace cheyu {

// One run's counters. A run started while late workers of a stopped run still finish gets a
// record of its own, so those workers never change the newer run's counters, labels or rows.
struct QueryRun {
  // Set by the start handler, cleared by the stop handler; read by the dispatcher.
  std::atomic<bool> running{false};
  // Guarded by QueryState::mutex.
  int active = 0;              // this run's workers started and not yet finished
  int total = 0;               // rows of this run at its start
  int remaining = 0;           // rows of this run still without an answer
  int available = 0;           // "ok" answers of this run
  int occupied = 0;            // "已占用" answers
  int overdue = 0;             // rows found in the OverdueSet
  int failed = 0;              // rows without a definite answer for any other reason
  unsigned outagesLogged = 0;  // the outage causes already logged in this run (bits)
  // The rows of the run, in row order: every row of the list (开始查询) or the rows of `plan`.
  bool wholeList = true;
  std::vector<std::uint32_t> plan;
  std::size_t nextRow = 0;  // the place of the next row to start: rows are started in order
  // Worker slots whose worker has finished, for the dispatcher to join.
  std::vector<std::size_t> finishedSlots;
};

// Process-wide, created before the main window opens and kept until the process ends.
struct QueryState {
  std::mutex mutex;                 // the QueryState lock
  std::condition_variable changed;  // a worker finished or a run was stopped
  // Guarded by mutex:
  std::shared_ptr<QueryRun> current;  // the newest run; older runs only finish their workers
  int inFlight = 0;                   // workers of every run still at work: never more than two
  // Where 继续查询 goes on when no run of this process was stopped: the first row a run stopped
  // before the last restart had not started (from the session store).
  std::optional<std::size_t> resumeFrom;
  // Told (with the lock released) where a stopped run would go on, or nothing once a new run
  // starts; set once at start-up, before any run.
  std::function<void(std::optional<std::size_t>)> resumePointChanged;

  bool IsCurrent(const QueryRun& run) const { return current.get() == &run; }
};

}  // namespace cheyu
