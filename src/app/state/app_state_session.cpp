// The session store in the process-wide state: opened after the single-instance guard, restored
// at start, kept from the lists' notifications.
#include "app/state/app_state.h"
#include "platform/paths.h"
#include "session/session_restore.h"

namespace cheyu {

std::optional<SessionInputs> AppState::OpenSession(const std::string& directory) {
  if (session_) return std::nullopt;
  MakeDirectories(directory);  // the window makes it too, but the store opens first
  session_ =
      std::make_unique<SessionStore>(directory, [this](const Text& line) { log_.WriteLog(line); });
  SessionContents contents = session_->TakeRestored();
  if (auto line = RestoreSession(contents, segments_, queries_, overdueSet_)) log_.WriteLog(*line);
  session_->Watch(segments_, queries_);
  {
    std::lock_guard lock(queryState_.mutex);
    queryState_.resumeFrom = contents.resumeRow;
  }
  queryState_.resumePointChanged = [store = session_.get()](std::optional<std::size_t> row) {
    store->SaveResumeRow(row);
  };
  return contents.inputs;
}

void AppState::SaveInputs(const SessionInputs& inputs) {
  if (session_) session_->SaveInputs(inputs);
}

void AppState::NoteOverdueHarvested(const Text& authority, const Text& plateType, const Text& day) {
  if (session_) session_->SaveOverdue({authority, plateType, day, overdueSet_.Entries()});
}

}  // namespace cheyu
