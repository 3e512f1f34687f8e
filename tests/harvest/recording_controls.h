#pragma once
// A HarvestPort that records every call (from any thread) for the harvest tests.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "harvest/harvest_port.h"
#include "text/encoding.h"

namespace cheyu::test {

class RecordingControls : public HarvestPort {
 public:
  struct Box {
    std::string text, title;  // UTF-8
    MessageIcon icon;
  };

  void WriteLog(const Text& text) override {
    std::function<void(const std::string&)> hook;
    {
      std::lock_guard lock(mutex_);
      log_.push_back(GbkToUtf8(text));
      hook = onLog;
    }
    if (hook) hook(GbkToUtf8(text));
  }
  void SetStartable(HarvestKind button, bool enabled) override {
    std::lock_guard lock(mutex_);
    buttons_.push_back({button, enabled});
  }
  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override {
    std::lock_guard lock(mutex_);
    boxes_.push_back({GbkToUtf8(text), GbkToUtf8(title), icon});
  }

  // Log lines in UTF-8, without the time stamp.
  std::vector<std::string> Log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  std::vector<std::pair<HarvestKind, bool>> Buttons() const {
    std::lock_guard lock(mutex_);
    return buttons_;
  }
  std::vector<Box> Boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
  }

  // Called after each log line (set before the harvest starts).
  std::function<void(const std::string&)> onLog;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> log_;
  std::vector<std::pair<HarvestKind, bool>> buttons_;
  std::vector<Box> boxes_;
};

}  // namespace cheyu::test
