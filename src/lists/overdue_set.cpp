#include "lists/overdue_set.h"

#include <mutex>

#include "text/gbk_text.h"

namespace cheyu {

void OverdueSet::Clear() {
  std::unique_lock lock(mutex_);
  entries_.clear();
}

void OverdueSet::Load(std::vector<Text> entries) {
  std::unique_lock lock(mutex_);
  entries_ = std::move(entries);
}

void OverdueSet::Append(Text entry) {
  std::unique_lock lock(mutex_);
  entries_.push_back(std::move(entry));
}

void OverdueSet::Append(std::span<const Text> entries) {
  std::unique_lock lock(mutex_);
  entries_.insert(entries_.end(), entries.begin(), entries.end());
}

std::size_t OverdueSet::Size() const {
  std::shared_lock lock(mutex_);
  return entries_.size();
}

std::vector<Text> OverdueSet::Entries() const {
  std::shared_lock lock(mutex_);
  return entries_;
}

void OverdueSet::Read(const std::function<void(const std::vector<Text>&)>& read) const {
  std::shared_lock lock(mutex_);
  read(entries_);
}

bool OverdueSet::InOverdueSet(std::string_view plate) const {
  std::shared_lock lock(mutex_);
  for (const Text& entry : entries_) {
    if (ContainsGbk(entry, plate)) return true;
  }
  return false;
}

}  // namespace cheyu
