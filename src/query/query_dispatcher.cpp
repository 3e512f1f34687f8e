#include "query/query_dispatcher.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "lists/result_kind.h"
#include "platform/working_set.h"
#include "query/query_counts.h"
#include "query/query_worker.h"
#include "query/run_outage.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

// The run's worker threads. A thread whose worker finishes goes on with the next row when the
// run may start one at that moment (so a run keeps its two threads and pays no thread start and
// no wake-up of the dispatcher per row); otherwise it hands back its slot, and the dispatcher
// joins it and uses the slot again. The rest are joined when the dispatcher ends, after the
// final box.
class WorkerThreads {
 public:
  std::size_t Reserve() {
    if (!free_.empty()) {
      std::size_t slot = free_.back();
      free_.pop_back();
      return slot;
    }
    threads_.emplace_back();
    return threads_.size() - 1;
  }

  template <class F>
  void Start(std::size_t slot, F&& f) {
    threads_[slot] = std::jthread(std::forward<F>(f));
  }

  void JoinAll() {
    for (auto& t : threads_) {
      if (t.joinable()) t.join();
    }
  }

  void Join(const std::vector<std::size_t>& finished) {
    for (std::size_t slot : finished) {
      if (threads_[slot].joinable()) threads_[slot].join();
      free_.push_back(slot);
    }
  }

 private:
  std::vector<std::jthread> threads_;
  std::vector<std::size_t> free_;
};

}  // namespace

void QueryDispatcher(std::shared_ptr<const QueryRunContext> context, std::shared_ptr<QueryRun> run,
                     std::stop_token stop) {
  const QueryRunContext& ctx = *context;
  QueryState& state = ctx.state;
  // A stop at exit wakes the wait as the stop button does.
  std::stop_callback wake(stop, [&state] {
    std::lock_guard lock(state.mutex);
    state.changed.notify_all();
  });
  auto goingOn = [&] { return run->running.load() && !stop.stop_requested(); };

  {
    std::lock_guard lock(state.mutex);
    run->active = 0;
  }

  // Takes the next owed row in list order, counted at once so that no third query can slip in;
  // with the QueryState lock held. Nothing is taken once the run is stopped or while it waits
  // for a service, and only one row at a time while it tries whether the service is back.
  bool noRowLeft = false;
  auto takeRow = [&]() -> std::optional<RowTicket> {
    if (!goingOn() || run->paused || state.inFlight > 1 || (run->probing && run->active > 0))
      return std::nullopt;
    std::optional<RowTicket> ticket = ctx.list.TakeOwed(run->cursor, run->layout);
    noRowLeft = !ticket;
    if (!ticket) return std::nullopt;
    ++run->active;
    ++state.inFlight;
    return ticket;
  };
  const NextRowFn next = takeRow;
  // Declared after everything its threads use, so that they are joined first.
  WorkerThreads threads;

  // The wait step: sleeps until a worker finishes, the run is stopped or resumed, or the longest
  // wait has passed. The working set is trimmed after a pass as well, but not more often than
  // once per longest wait: a pass ends at every finished query, and trimming each time would
  // cost more than the query rate can spare.
  auto lastTrim = std::chrono::steady_clock::now();
  auto waitStep = [&](std::unique_lock<std::mutex>& lock, std::chrono::milliseconds longest) {
    state.changed.wait_for(lock, longest);
    auto now = std::chrono::steady_clock::now();
    if (now - lastTrim >= std::chrono::milliseconds(kDispatcherWaitMs)) {
      lastTrim = now;
      lock.unlock();
      TrimWorkingSet();
      lock.lock();
    }
  };
  auto joinFinished = [&](std::unique_lock<std::mutex>& lock) {
    std::vector<std::size_t> finished = std::exchange(run->finishedSlots, {});
    if (finished.empty()) return false;
    lock.unlock();
    threads.Join(finished);
    lock.lock();
    return true;
  };
  const auto kLongest = std::chrono::milliseconds(kDispatcherWaitMs);

  std::unique_lock lock(state.mutex);
  for (;;) {
    if (joinFinished(lock)) continue;
    if (!goingOn()) break;
    if (run->paused) {
      if (!RetryIfDue(ctx, *run)) {
        auto left =
            std::chrono::milliseconds(static_cast<long long>(SecondsToRetry(ctx, *run) * 1000) + 1);
        waitStep(lock, std::min(left, kLongest));
      }
      continue;
    }
    std::optional<RowTicket> row = takeRow();
    if (!row) {
      // Done once every owed row is answered and no worker of the run can still pause it. A row
      // that a late worker of a stopped run is still asking is owed but cannot be taken: the run
      // waits for that answer too (or takes the row after all if it comes back owed).
      if (noRowLeft && run->active == 0 && !run->paused && state.inFlight == 0) break;
      waitStep(lock, kLongest);
      continue;
    }
    const std::size_t slot = threads.Reserve();
    lock.unlock();
    try {
      threads.Start(slot, [context, run, row, slot, &next] {
        // A worker that fails in an unforeseen way still gives back its place (its completion
        // runs while the failure unwinds) and its thread ends; the run goes on.
        try {
          for (auto r = row; r;) r = QueryWorker(*context, *run, *r, slot, next);
        } catch (...) {
        }
      });
    } catch (const std::system_error&) {
      // No thread could be had: this row is queried on the dispatcher's own thread.
      try {
        QueryWorker(ctx, *run, *row, slot);
      } catch (...) {
      }
    }
    lock.lock();
  }
  // The run is over: a run over chosen rows may start now. The rows of an unfinished streak get
  // their failure before the run is shown as ended, so that an ended run owes nothing it has
  // asked; a late worker of a stopped run sees the run is over and settles its own row.
  run->running = false;
  auto settle = [&] {
    SettleStreak(ctx, *run);
    run->paused = false;
    const int owed = static_cast<int>(ctx.list.OwedCount());
    if (state.IsCurrent(*run) && owed != run->remaining) {
      run->remaining = owed;
      ctx.controls->SetRemainingText(std::to_string(owed));
    }
  };
  settle();
  lock.unlock();
  ctx.controls->SetStartable(true);
  ctx.controls->SetStoppable(false);
  ctx.controls->ShowMessage("查询结束！"_gbk, "温馨提示："_gbk, MessageIcon::Information);
  ctx.controls->RunFinished();
  // Workers still at work after a stop finish and record their rows; once they are joined the
  // rows are final and the closing line counts them.
  threads.JoinAll();
  lock.lock();
  settle();
  lock.unlock();
  if (ctx.log) ctx.log(QueryRunSummary(CountResults(ctx.list), ctx.list.OwedCount()));
}

}  // namespace cheyu
