#pragma once
// The ports of the core as tests and benchmarks drive them: each records every call, from any
// thread, in UTF-8. Counting and waiting stay O(1) per event however long a run grows.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "candidates/filter_port.h"
#include "harvest/harvest_port.h"
#include "query/query_port.h"
#include "text/encoding.h"

namespace cheyu::test {

// The harvest's log lines (without the time stamp), startable kinds and boxes.
class RecordingHarvestPort : public HarvestPort {
 public:
  struct Box {
    std::string text, title;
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
  void SetStartable(HarvestKind kind, bool startable) override {
    std::lock_guard lock(mutex_);
    buttons_.push_back({kind, startable});
  }
  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override {
    std::lock_guard lock(mutex_);
    boxes_.push_back({GbkToUtf8(text), GbkToUtf8(title), icon});
  }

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

// Every call of a query run in order, as "start:1", "stop:0", "remaining:5", "available:0",
// "box:查询结束！", "finished".
class RecordingQueryPort : public QueryPort {
 public:
  void SetStartable(bool on) override { Record(std::string("start:") + (on ? "1" : "0")); }
  void SetStoppable(bool on) override { Record(std::string("stop:") + (on ? "1" : "0")); }
  void SetRemainingText(const Text& t) override { Record("remaining:" + t); }
  void SetAvailableText(const Text& t) override { Record("available:" + t); }
  int CurrentLineIndex() override { return lineIndex.load(); }
  void ShowMessage(const Text& text, const Text&, MessageIcon) override {
    Record("box:" + GbkToUtf8(text));
  }
  void RunFinished() override { Record("finished"); }

  std::vector<std::string> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The last value written after `prefix` ("remaining:"), or "" when none was.
  std::string Last(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    auto it = last_.find(prefix);
    return it == last_.end() ? std::string() : it->second;
  }
  int Count(const std::string& event) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(event);
    return it == counts_.end() ? 0 : it->second;
  }
  // Waits until `event` has been recorded `times` times.
  bool WaitFor(const std::string& event, int times = 1,
               std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    std::unique_lock lock(mutex_);
    ++awaited_[event];
    const bool seen = changed_.wait_for(lock, timeout, [&] {
      auto it = counts_.find(event);
      return it != counts_.end() && it->second >= times;
    });
    --awaited_[event];
    return seen;
  }

  std::atomic<int> lineIndex{0};

 private:
  // Each event is counted as it is recorded, and a waiter is woken only by the event it waits
  // for, so that recording costs the same at row 100,000 as at row 1 (a run records a few events
  // per row, and the workers wait for this lock meanwhile).
  void Record(std::string e) {
    std::lock_guard lock(mutex_);
    ++counts_[e];
    auto waiting = awaited_.find(e);
    const bool wake = waiting != awaited_.end() && waiting->second > 0;
    if (auto colon = e.find(':'); colon != std::string::npos) {
      last_[e.substr(0, colon + 1)] = e.substr(colon + 1);
    }
    events_.push_back(std::move(e));
    if (wake) changed_.notify_all();
  }
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::unordered_map<std::string, int> counts_;
  std::unordered_map<std::string, int> awaited_;  // events waited for, with their waiters
  std::map<std::string, std::string> last_;       // "remaining:" → the last value after it
};

// A filter's calls as "running", "over", "query list" and
// "message <text> <title> information|other"; `messages` holds the boxes' texts alone.
class RecordingFilterPort : public FilterPort {
 public:
  void SetFilterRunning(bool running) override { Record(running ? "running" : "over"); }
  void ShowQueryList() override { Record("query list"); }
  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override {
    std::lock_guard lock(mutex_);
    messages.push_back(GbkToUtf8(text));
    calls.push_back("message " + GbkToUtf8(text) + " " + GbkToUtf8(title) +
                    (icon == MessageIcon::Information ? " information" : " other"));
  }

  // Read once the filter has ended.
  std::vector<std::string> calls;
  std::vector<std::string> messages;

 private:
  void Record(const char* call) {
    std::lock_guard lock(mutex_);
    calls.emplace_back(call);
  }
  std::mutex mutex_;
};

}  // namespace cheyu::test
