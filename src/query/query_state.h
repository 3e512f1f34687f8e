#pragma once
// The record of the query runs: their counters, the lock that guards the counters together with
// their labels and every cell colour, and the wake-up of the dispatcher.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "lists/query_list.h"
#include "query/service_outcome.h"
#include "text/text.h"

namespace cheyu {

// A row that failed for a cause of an outside service, held back until the run knows whether
// the failure was the row's alone (the service answered the next row: it then shows its text)
// or part of an outage (it is asked again once the service is back).
struct HeldFailure {
  RowTicket ticket;
  Text text;  // what column 2 shows if the failure was the row's alone
};

// One run's counters. Which rows a run asks is marked on the rows themselves (owed), so a
// run goes over the owed rows of the list in list order, whatever list command came between.
struct QueryRun {
  // Set by the start handler, cleared by the stop handler; read by the dispatcher.
  std::atomic<bool> running{false};
  // Guarded by QueryState::mutex.
  int active = 0;     // this run's workers started and not yet finished
  int total = 0;      // rows owed at the start of the run
  int remaining = 0;  // rows the list still owes; shown in 透明标签_剩余
  int available = 0;  // "ok" answers since the run started; shown in 透明标签_可用
  // Where the run looks for its next owed row.
  std::size_t cursor = 0;
  std::uint64_t layout = 0;

  // The outage pause. `streak` holds the rows failed in a row for `streakCause`.
  std::vector<HeldFailure> streak;
  std::optional<ServiceFault> streakCause;
  bool paused = false;   // no row is started until `retryAt`
  bool probing = false;  // after a retry, one row at a time until the service answers
  double retryAt = 0;    // steady seconds (QueryRunContext::steadySeconds)
  int retries = 0;       // pauses in this outage so far
  Text pauseReason;      // "查询服务无法连接" and the like

  // Worker slots whose worker has finished, for the dispatcher to join.
  std::vector<std::size_t> finishedSlots;
};

// Process-wide, created before the main window opens and kept until the process ends.
struct QueryState {
  std::mutex mutex;                 // the QueryState lock
  std::condition_variable changed;  // a worker finished, a run was stopped or resumed
  // Guarded by mutex:
  std::shared_ptr<QueryRun> current;  // the newest run; older runs only finish their workers
  int inFlight = 0;                   // workers of every run still at work: never more than two

  bool IsCurrent(const QueryRun& run) const { return current.get() == &run; }
};

}  // namespace cheyu
