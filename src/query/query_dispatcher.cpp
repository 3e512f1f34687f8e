#include "query/query_dispatcher.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/working_set.h"
#include "query/query_counts.h"
#include "query/query_worker.h"
#include "query/run_selection.h"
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
  // A run over the whole list starts from no answer; a run over chosen rows keeps the others'.
  if (run->wholeList) ctx.list.ResetStatuses();
  const std::size_t rows = run->wholeList ? ctx.list.Size() : run->plan.size();

  // Hands out the next row in order, counted at once so that no third query can slip in; with
  // the QueryState lock held. Nothing is handed out once the run is stopped.
  auto takeRow = [&]() -> std::optional<std::size_t> {
    if (!goingOn() || run->nextRow >= rows || state.inFlight > 1) return std::nullopt;
    ++run->active;
    ++state.inFlight;
    return RowAt(*run, run->nextRow++);
  };
  const NextRowFn next = takeRow;
  // Declared after everything its threads use, so that they are joined first.
  WorkerThreads threads;

  // The wait step: sleeps until a worker finishes, the run is stopped or the longest wait has
  // passed, and joins the finished workers. The working set is trimmed after a pass as well, but
  // not more often than once per longest wait: a pass ends at every finished query, and trimming
  // each time would cost more than the query rate can spare.
  auto lastTrim = std::chrono::steady_clock::now();
  auto waitWhile = [&](std::unique_lock<std::mutex>& lock, auto&& busy) {
    for (;;) {
      std::vector<std::size_t> finished = std::exchange(run->finishedSlots, {});
      if (!finished.empty()) {
        lock.unlock();
        threads.Join(finished);
        lock.lock();
        continue;
      }
      if (!(busy() && goingOn())) return;
      state.changed.wait_for(lock, std::chrono::milliseconds(kDispatcherWaitMs));
      auto now = std::chrono::steady_clock::now();
      if (now - lastTrim >= std::chrono::milliseconds(kDispatcherWaitMs)) {
        lastTrim = now;
        lock.unlock();
        TrimWorkingSet();
        lock.lock();
      }
    }
  };

  for (;;) {
    std::optional<std::size_t> row;
    std::size_t slot;
    {
      std::unique_lock lock(state.mutex);
      waitWhile(lock, [&] { return state.inFlight > 1 && run->nextRow < rows; });
      row = takeRow();
      if (!row) break;
      slot = threads.Reserve();
    }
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
  }

  {
    std::unique_lock lock(state.mutex);
    waitWhile(lock, [&] { return run->active > 0; });
  }
  // The run is over: a run over chosen rows may start now.
  run->running = false;
  ctx.controls->SetStartable(true);
  ctx.controls->SetStoppable(false);
  ctx.controls->ShowMessage("查询结束！"_gbk, "温馨提示："_gbk, MessageIcon::Information);
  ctx.controls->RunFinished();
  // Workers still at work after a stop finish and record their rows; once they are joined the
  // run's counts are final and the closing line gives them.
  threads.JoinAll();
  if (ctx.log) {
    Text summary;
    {
      std::lock_guard lock(state.mutex);
      summary = QueryRunSummary(CountsOf(*run, rows));
    }
    ctx.log(summary);
  }
}

}  // namespace cheyu
