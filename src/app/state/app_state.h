#pragma once
// The process-wide state, set up before any window opens and kept until the process ends.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/log/operation_log.h"
#include "app/regions/region_catalogue.h"
#include "app/settings/settings.h"
#include "app/time/clock.h"
#include "app/time/format_time.h"
#include "app/watch/harvest_turns.h"
#include "app/watch/history_book.h"
#include "candidates/row_scores.h"
#include "lists/number_file_folder.h"
#include "lists/overdue_set.h"
#include "lists/query_list.h"
#include "lists/segment_list.h"
#include "lists/shortlist.h"
#include "query/query_state.h"
#include "session/session_store.h"
#include "update/release_info.h"

namespace cheyu {

class AppState {
 public:
  AppState(Settings settings, const Clock& clock, const TimeLocale& locale);
  ~AppState();  // joins every worker still running
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  const Settings& settings() const { return settings_; }
  const Clock& clock() const { return clock_; }
  OperationLog& log() { return log_; }
  // 超级列表框1, filled by the segment harvest.
  SegmentList& segments() { return segments_; }
  // The overdue numbers of the last 采集逾期, read by the query workers.
  OverdueSet& overdueSet() { return overdueSet_; }
  // 超级列表框3: candidates, imports and their query results.
  QueryList& queries() { return queries_; }
  // 收藏: the starred plates with their notes, kept in the session.
  Shortlist& shortlist() { return shortlist_; }
  // The 靓号分 of every row of the query list, for its 靓号分 order.
  RowScores& rowScores() { return rowScores_; }
  // 我的数字 as typed: kept in the session, and every row's 靓号分 follows it.
  Text MyNumbers() const;
  void SetMyNumbers(const Text& text);
  // Where the number-file dialog opens: the folder last used.
  NumberFileFolder& numberFileFolder() { return numberFileFolder_; }
  // Where the table export's dialog (导出为表格(CSV)) opens: the folder last used.
  NumberFileFolder& tableFileFolder() { return tableFileFolder_; }
  // The record of the query runs and its lock.
  QueryState& queryState() { return queryState_; }
  // The overdue numbers' history and the watch setting (kept in the session file).
  HistoryBook& history() { return history_; }
  // Watch runs and manual harvests take turns (window thread).
  HarvestTurns& harvestTurns() { return harvestTurns_; }

  // The session store (session.sqlite3 in the data directory). Opened by OpenSession once the
  // single-instance guard has let this copy run, so a second copy never opens it; null before.
  SessionStore* session() { return sessionView_.load(std::memory_order_acquire); }
  // Opens the store in `directory`, puts the last session back into the lists and the overdue
  // set (with one log line) and keeps them from now on. Returns the inputs to put back.
  std::optional<SessionInputs> OpenSession(const std::string& directory);
  // OpenSession on a worker, so that the window shows and answers while a large session is
  // read; `restored` then runs on that worker with the inputs to put back. Restoring() is true
  // from the call until the lists hold the session.
  void OpenSessionInBackground(std::string directory,
                               std::function<void(std::optional<SessionInputs>)> restored);
  bool Restoring() const { return restoring_.load(std::memory_order_acquire); }
  // The inputs of the window changed (组合框1, 编辑框1/2, 组合框2, the tab).
  void SaveInputs(const SessionInputs& inputs);
  // The overdue set now holds the numbers of `authority` and `plateType` for `day`.
  void NoteOverdueHarvested(const Text& authority, const Text& plateType, const Text& day);
  // The overdue set was emptied (a click of 采集逾期): the store keeps it empty.
  void NoteOverdueCleared();

  // The release information of this start: empty until the release check has obtained it.
  ReleaseInfo Release() const {
    std::lock_guard lock(releaseMutex_);
    return release_;
  }
  void SetRelease(ReleaseInfo info) {
    std::lock_guard lock(releaseMutex_);
    release_ = std::move(info);
  }

  // The site table: empty until the region fill has built it.
  SiteTable Sites() const;
  void SetSites(SiteTable sites);

  // Starts a worker owned by this state; it is joined when the state ends.
  // The callable may take a std::stop_token: stop is requested when the state ends.
  // Workers that have ended are joined and dropped when the next one starts.
  template <class F>
  void StartWorker(F&& f) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread([f = std::forward<F>(f), done](std::stop_token stop) mutable {
      if constexpr (std::is_invocable_v<F&, std::stop_token>) {
        f(stop);
      } else {
        f();
      }
      done->store(true);
    });
    std::lock_guard lock(workersMutex_);
    ReapFinishedWorkers();
    workers_.push_back({std::move(thread), std::move(done)});
  }
  size_t WorkerCount();

 private:
  Settings settings_;
  const Clock& clock_;
  OperationLog log_;
  SegmentList segments_;
  OverdueSet overdueSet_;
  QueryList queries_;
  Shortlist shortlist_;
  RowScores rowScores_{queries_, {}};
  mutable std::mutex myNumbersMutex_;
  Text myNumbers_;
  // Saves the starred plates and 我的数字 whenever the shortlist changes.
  class ChoiceWatcher : public ListPort {
   public:
    explicit ChoiceWatcher(AppState& state) : state_(state) {}
    void ListChanged(const ListChange&) override { state_.SaveChoice(); }

   private:
    AppState& state_;
  };
  void SaveChoice();
  ChoiceWatcher choiceWatcher_{*this};
  NumberFileFolder numberFileFolder_;
  NumberFileFolder tableFileFolder_;
  QueryState queryState_;
  HistoryBook history_;
  HarvestTurns harvestTurns_;
  std::unique_ptr<SessionStore> session_;  // after the lists: ends (writing the rest) first
  // session_ once it watches the lists, for any thread (OpenSession may run on a worker).
  std::atomic<SessionStore*> sessionView_{nullptr};
  std::atomic<bool> restoring_{false};
  mutable std::mutex releaseMutex_;
  ReleaseInfo release_;
  mutable std::shared_mutex sitesMutex_;
  SiteTable sites_;
  struct Worker {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void ReapFinishedWorkers();  // with workersMutex_ held
  std::mutex workersMutex_;
  std::vector<Worker> workers_;
};

}  // namespace cheyu
