#pragma once
// The line under 号码规律 while the user types in 包含, 不包含 or 号码规律: how many candidates of
// the ticked segments the filter would keep ("将保留N个号码"). Counted on a thread of its own with
// the filter's own expansion, one count at least kLiveCountInterval after the last one ended,
// the last input always.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "candidates/candidate_generation.h"
#include "lists/segment_list.h"
#include "text/text.h"

namespace cheyu {

inline constexpr std::chrono::milliseconds kLiveCountInterval{200};  // five times a second

// The candidates FilterWorker would add for `inputs`; nothing when 号码规律 cannot be read
// (`error` then gets the reason the filter click would give).
std::optional<std::size_t> CountKept(const FilterInputs& inputs, const SegmentList& segments,
                                     Text* error);
// "将保留N个号码", or the reason 号码规律 cannot be read (GBK).
Text LiveCountLine(const FilterInputs& inputs, const SegmentList& segments);

class LiveCount {
 public:
  // `show` gets each line on the counting thread.
  LiveCount(const SegmentList& segments, std::function<void(const Text& line)> show);
  ~LiveCount();
  LiveCount(const LiveCount&) = delete;
  LiveCount& operator=(const LiveCount&) = delete;

  // The inputs changed: count them (a newer request replaces one not yet counted).
  void Request(FilterInputs inputs);
  // How many counts were made so far.
  std::size_t Counts() const;

 private:
  void Run(std::stop_token stop);

  const SegmentList& segments_;
  std::function<void(const Text&)> show_;
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::optional<FilterInputs> pending_;
  std::size_t counts_ = 0;
  std::jthread worker_;  // last: stopped and joined first
};

}  // namespace cheyu
