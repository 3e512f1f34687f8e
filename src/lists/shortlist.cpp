#include "lists/shortlist.h"

#include <utility>

#include "text/gbk_text.h"

namespace cheyu {
namespace {

// `note` without surrounding spaces and cut after kNoteCharacters characters.
Text ShortNote(std::string_view note) {
  note = TrimSpaces(note);
  std::size_t at = 0;
  for (std::size_t characters = 0; at < note.size() && characters < Shortlist::kNoteCharacters;
       ++characters) {
    at += CharLength(note, at);
  }
  return Text(note.substr(0, at));
}

}  // namespace

bool Shortlist::Star(std::string_view plate) {
  plate = TrimSpaces(plate);
  if (plate.empty()) return false;
  {
    std::lock_guard lock(mutex_);
    if (!index_.emplace(Text(plate), entries_.size()).second) return false;
    entries_.push_back({Text(plate), {}});
  }
  Changed();
  return true;
}

bool Shortlist::Unstar(std::string_view plate) {
  plate = TrimSpaces(plate);
  {
    std::lock_guard lock(mutex_);
    auto it = index_.find(Text(plate));
    if (it == index_.end()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    Reindex();
  }
  Changed();
  return true;
}

bool Shortlist::SetNote(std::string_view plate, std::string_view note) {
  plate = TrimSpaces(plate);
  Text shortNote = ShortNote(note);
  {
    std::lock_guard lock(mutex_);
    auto it = index_.find(Text(plate));
    if (it == index_.end() || entries_[it->second].note == shortNote) return false;
    entries_[it->second].note = std::move(shortNote);
  }
  Changed();
  return true;
}

bool Shortlist::IsStarred(std::string_view plate) const {
  plate = TrimSpaces(plate);
  std::lock_guard lock(mutex_);
  return index_.contains(Text(plate));
}

Text Shortlist::Note(std::string_view plate) const {
  plate = TrimSpaces(plate);
  std::lock_guard lock(mutex_);
  auto it = index_.find(Text(plate));
  return it == index_.end() ? Text() : entries_[it->second].note;
}

std::size_t Shortlist::Size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::vector<ShortlistEntry> Shortlist::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void Shortlist::Restore(std::span<const ShortlistEntry> entries) {
  std::lock_guard lock(mutex_);
  entries_.clear();
  index_.clear();
  for (const ShortlistEntry& e : entries) {
    std::string_view plate = TrimSpaces(e.plate);
    if (plate.empty() || !index_.emplace(Text(plate), entries_.size()).second) continue;
    entries_.push_back({Text(plate), ShortNote(e.note)});
  }
}

void Shortlist::Reindex() {
  index_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].plate, i);
}

}  // namespace cheyu
