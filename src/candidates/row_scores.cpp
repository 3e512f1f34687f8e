#include "candidates/row_scores.h"

#include <algorithm>
#include <utility>

#include "candidates/plate_score.h"

namespace cheyu {
namespace {

// Rows copied per hold of the list's lock, so that no writer of the list waits long.
constexpr std::size_t kRowsPerCopy = 4096;

}  // namespace

RowScores::RowScores(QueryList& list, std::function<void()> scored)
    : list_(list), scored_(std::move(scored)) {
  list_.AddObserver(this);
  worker_ = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
}

RowScores::~RowScores() {
  list_.RemoveObserver(this);
  worker_.request_stop();
  if (worker_.joinable()) worker_.join();
}

void RowScores::OnScored(std::function<void()> scored) {
  std::lock_guard lock(mutex_);
  scored_ = std::move(scored);
}

void RowScores::SetMyNumbers(std::string_view text) {
  std::vector<Text> numbers = ReadMyNumbers(text);
  std::lock_guard lock(mutex_);
  if (numbers == myNumbers_) return;
  myNumbers_ = std::move(numbers);
  rescoreAll_ = true;
  ++asked_;
  changed_.notify_all();
}

std::shared_ptr<const RowScores::Scores> RowScores::Published() const {
  std::lock_guard lock(mutex_);
  return published_;
}

void RowScores::WaitUntilScored() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = asked_;
  changed_.wait(lock, [&] { return done_ >= target; });
}

void RowScores::ListChanged(const ListChange& change) {
  // Only new and rebuilt rows change plates: answers and ticks leave the scores as they are.
  if (change.kind == ListChange::Kind::Changed) return;
  std::lock_guard lock(mutex_);
  if (change.kind == ListChange::Kind::Inserted) {
    appended_ = true;
  } else {
    rescoreAll_ = true;
  }
  ++asked_;
  changed_.notify_all();
}

void RowScores::Run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, stop, [&] { return rescoreAll_ || appended_; });
    if (stop.stop_requested()) return;
    const std::uint64_t upTo = asked_;
    const bool all = std::exchange(rescoreAll_, false);
    appended_ = false;
    const std::vector<Text> numbers = myNumbers_;
    Scores scores = all ? Scores() : *published_;
    lock.unlock();

    // Rows are appended only at the end: the scores of a kept list grow from where they end.
    bool startOver = false;
    std::vector<Text> plates;
    for (std::size_t at = scores.size();;) {
      plates.clear();
      list_.Plates(at, kRowsPerCopy, plates);
      if (plates.empty()) break;
      for (const Text& plate : plates) {
        scores.push_back(static_cast<std::uint8_t>(ScoreOnly(plate, numbers)));
      }
      at += plates.size();
      if (stop.stop_requested()) return;
      std::lock_guard check(mutex_);
      if (rescoreAll_) {
        startOver = true;
        break;
      }
    }

    lock.lock();
    if (startOver) continue;
    published_ = std::make_shared<const Scores>(std::move(scores));
    done_ = upTo;
    changed_.notify_all();
    std::function<void()> scored = scored_;
    lock.unlock();
    if (scored) scored();
    lock.lock();
  }
}

}  // namespace cheyu
