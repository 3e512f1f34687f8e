#include "candidates/live_count.h"

#include <string>
#include <utility>
#include <vector>

#include "candidates/pattern_rules.h"
#include "text/encoding.h"

namespace cheyu {

std::optional<std::size_t> CountKept(const FilterInputs& inputs, const SegmentList& segments,
                                     Text* error) {
  std::optional<PatternRules> rules = PatternRules::Parse(inputs.patternText, error);
  if (!rules) return std::nullopt;
  std::size_t kept = 0;
  ExpandTickedSegments(
      inputs, *rules, segments,
      [&](const SegmentRow&, const std::vector<Text>& plates) { kept += plates.size(); });
  return kept;
}

Text LiveCountLine(const FilterInputs& inputs, const SegmentList& segments) {
  Text error;
  std::optional<std::size_t> kept = CountKept(inputs, segments, &error);
  if (!kept) return error;
  return "将保留"_gbk + std::to_string(*kept) + "个号码"_gbk;
}

LiveCount::LiveCount(const SegmentList& segments, std::function<void(const Text&)> show)
    : segments_(segments), show_(std::move(show)) {
  worker_ = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
}

LiveCount::~LiveCount() {
  worker_.request_stop();
  if (worker_.joinable()) worker_.join();
}

void LiveCount::Request(FilterInputs inputs) {
  inputs.log = nullptr;  // a count writes no log line
  std::lock_guard lock(mutex_);
  pending_ = std::move(inputs);
  changed_.notify_all();
}

std::size_t LiveCount::Counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

void LiveCount::Run(std::stop_token stop) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastEnd = Clock::now() - kLiveCountInterval;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, stop, [&] { return pending_.has_value(); });
    if (stop.stop_requested()) return;
    // Keys typed within the interval are counted together, as the last of them left the inputs.
    // It runs from the end of the last count, so that no two lines come closer than it.
    changed_.wait_until(lock, stop, lastEnd + kLiveCountInterval, [] { return false; });
    if (stop.stop_requested()) return;
    FilterInputs inputs = std::move(*pending_);
    pending_.reset();
    lock.unlock();
    const Text line = LiveCountLine(inputs, segments_);
    if (show_) show_(line);
    lastEnd = Clock::now();
    lock.lock();
    ++counts_;
  }
}

}  // namespace cheyu
