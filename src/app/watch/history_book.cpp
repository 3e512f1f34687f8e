#include "app/watch/history_book.h"

#include <cstdio>

namespace cheyu {

std::string HistoryTime(const LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

void HistoryBook::Open(const std::string& path) {
  std::lock_guard lock(mutex_);
  table_ = HistoryTable::Open(path);
  if (!table_) return;
  rows_ = table_->Rows();
  setting_ = table_->Setting();
  ++version_;
}

HistoryMerge HistoryBook::Merge(const Text& authority, const Text& plateType,
                                const std::vector<Text>& seen, const std::string& now) {
  std::lock_guard lock(mutex_);
  HistoryMerge merge = MergeHarvest(rows_, authority, plateType, seen, now);
  ++version_;
  if (table_ && !merge.changed.empty()) {
    std::vector<NumberHistoryRow> changed;
    changed.reserve(merge.changed.size());
    for (std::size_t i : merge.changed) changed.push_back(rows_[i]);
    table_->Write(changed);  // a failed write leaves the file a harvest behind, no more
  }
  return merge;
}

std::vector<NumberHistoryRow> HistoryBook::Rows() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

std::unordered_set<Text> HistoryBook::FirstSeenOn(const std::string& day) const {
  std::lock_guard lock(mutex_);
  std::unordered_set<Text> plates;
  for (const NumberHistoryRow& r : rows_) {
    if (r.firstSeen.compare(0, day.size(), day) == 0) plates.insert(r.plate);
  }
  return plates;
}

std::unordered_set<Text> HistoryBook::Gone() const {
  std::lock_guard lock(mutex_);
  std::unordered_set<Text> plates;
  for (const NumberHistoryRow& r : rows_) {
    if (!r.Present()) plates.insert(r.plate);
  }
  return plates;
}

std::uint64_t HistoryBook::Version() const {
  std::lock_guard lock(mutex_);
  return version_;
}

std::optional<WatchSetting> HistoryBook::Setting() const {
  std::lock_guard lock(mutex_);
  return setting_;
}

void HistoryBook::SaveSetting(const WatchSetting& setting) {
  std::lock_guard lock(mutex_);
  setting_ = setting;
  if (table_) table_->WriteSetting(setting);
}

}  // namespace cheyu
