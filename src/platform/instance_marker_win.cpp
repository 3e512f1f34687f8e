// Windows: the named event, looked up in the session's namespace.
#include <windows.h>

#include "platform/instance_marker.h"
#include "platform/wide_win.h"

namespace cheyu {

InstanceMarker::~InstanceMarker() {
  if (!keepToProcessEnd_) Release();
}

InstanceMarker::State InstanceMarker::Acquire(const std::string& name) {
  Release();
  // Without a name the event would be a new one of this copy's own, and every copy would run.
  const std::optional<std::wstring> wide = Wide(name);
  if (!wide || wide->empty()) return State::Unavailable;
  if (HANDLE existing = OpenEventW(EVENT_ALL_ACCESS, FALSE, wide->c_str())) {
    CloseHandle(existing);
    return State::HeldByOther;
  }
  handle_ = CreateEventW(nullptr, FALSE, FALSE, wide->c_str());
  return handle_ ? State::Acquired : State::Unavailable;
}

void InstanceMarker::Release() {
  if (handle_) {
    CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
  }
}

bool InstanceMarker::Held() const { return handle_ != nullptr; }

}  // namespace cheyu
