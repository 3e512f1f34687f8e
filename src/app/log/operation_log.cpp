#include "app/log/operation_log.h"

namespace cheyu {

OperationLog::OperationLog(const Clock& clock, const TimeLocale& locale)
    : clock_(clock), locale_(locale) {}

void OperationLog::WriteLog(const Text& text, bool withTime) {
  Text line;
  if (withTime) line = FormatTime(clock_.Now(), 1, 3, locale_) + " >>> ";
  line += text;
  line += "\r\n";
  // One lock keeps a call's read-empty-append together when several threads write at once.
  std::lock_guard lock(mutex_);
  if (text_.size() > kCapBytes) {
    text_.clear();
    if (observer_) observer_->Cleared();
  }
  text_ += line;
  if (observer_) observer_->Appended(line);
}

Text OperationLog::Contents() const {
  std::lock_guard lock(mutex_);
  return text_;
}

Text OperationLog::SetObserver(LogPort* observer) {
  std::lock_guard lock(mutex_);
  observer_ = observer;
  return text_;
}

}  // namespace cheyu
