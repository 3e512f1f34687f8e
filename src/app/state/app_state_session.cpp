// The session store in the process-wide state: opened after the single-instance guard, restored
// at start, kept from the lists' notifications.
#include "app/state/app_state.h"

#include <string>

#include "app/time/format_time.h"
#include "platform/paths.h"
#include "session/session_restore.h"
#include "text/encoding.h"

namespace cheyu {

std::optional<SessionInputs> AppState::OpenSession(const std::string& directory) {
  if (session_) return std::nullopt;
  MakeDirectories(directory);  // the window makes it too, but the store opens first
  auto store =
      std::make_unique<SessionStore>(directory, [this](const Text& line) { log_.WriteLog(line); });
  SessionContents contents = store->TakeRestored();
  if (auto line = RestoreSession(contents, segments_, queries_, overdueSet_)) log_.WriteLog(*line);
  // The overdue numbers of another day may have changed since: said, with their day.
  if (const auto& overdue = contents.overdue;
      overdue && !overdue->entries.empty() && overdue->day != FormatTime(clock_, 1, 1)) {
    log_.WriteLog("恢复的逾期号码是"_gbk + overdue->day + "采集的（"_gbk +
                  std::to_string(overdue->entries.size()) +
                  "个），不是今天的，需要时请重新采集逾期"_gbk);
  }
  store->Watch(segments_, queries_);
  if (store->IsOpen()) history_.Open(store->file());
  shortlist_.Restore(contents.choice.starred);
  {
    std::lock_guard lock(myNumbersMutex_);
    myNumbers_ = contents.choice.myNumbers;
  }
  rowScores_.SetMyNumbers(contents.choice.myNumbers);
  shortlist_.AddObserver(&choiceWatcher_);
  session_ = std::move(store);
  sessionView_.store(session_.get(), std::memory_order_release);
  return contents.inputs;
}

void AppState::OpenSessionInBackground(std::string directory,
                                       std::function<void(std::optional<SessionInputs>)> restored) {
  restoring_.store(true, std::memory_order_release);
  StartWorker([this, directory = std::move(directory), restored = std::move(restored)] {
    std::optional<SessionInputs> inputs = OpenSession(directory);
    restoring_.store(false, std::memory_order_release);
    if (restored) restored(std::move(inputs));
  });
}

Text AppState::MyNumbers() const {
  std::lock_guard lock(myNumbersMutex_);
  return myNumbers_;
}

void AppState::SetMyNumbers(const Text& text) {
  {
    std::lock_guard lock(myNumbersMutex_);
    if (myNumbers_ == text) return;
    myNumbers_ = text;
  }
  rowScores_.SetMyNumbers(text);
  SaveChoice();
}

void AppState::SaveChoice() {
  if (SessionStore* store = session()) store->SaveChoice({shortlist_.Entries(), MyNumbers()});
}

void AppState::SaveInputs(const SessionInputs& inputs) {
  if (SessionStore* store = session()) store->SaveInputs(inputs);
}

void AppState::NoteOverdueCleared() {
  if (SessionStore* store = session()) store->SaveOverdue({});
}

void AppState::NoteOverdueHarvested(const Text& authority, const Text& plateType, const Text& day) {
  if (SessionStore* store = session())
    store->SaveOverdue({authority, plateType, day, overdueSet_.Entries()});
}

}  // namespace cheyu
