#pragma once
// 收藏: the plates the user starred, each with a short note, in the order they were starred. Kept
// by plate, so a star stays with its plate through 去除重复, sorting and the rows' deletion, and a
// plate that comes back (a new filter run, an import) shows it again. Thread-safe.
#include <cstddef>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lists/list_port.h"
#include "text/text.h"

namespace cheyu {

struct ShortlistEntry {
  Text plate;
  Text note;
  friend bool operator==(const ShortlistEntry&, const ShortlistEntry&) = default;
};

class Shortlist {
 public:
  // The longest note, in characters; a longer one is cut.
  static constexpr std::size_t kNoteCharacters = 40;

  // Plates are taken without leading and trailing spaces, as 去除重复 keeps them. Each call
  // returns whether it changed something.
  bool Star(std::string_view plate);
  bool Unstar(std::string_view plate);
  // Only a starred plate holds a note; an empty one removes it.
  bool SetNote(std::string_view plate, std::string_view note);

  bool IsStarred(std::string_view plate) const;
  Text Note(std::string_view plate) const;
  std::size_t Size() const;
  std::vector<ShortlistEntry> Entries() const;
  // Replaces everything by `entries` (the session restored at start); no observer is told.
  void Restore(std::span<const ShortlistEntry> entries);

  // Told "reset" after every change.
  void AddObserver(ListPort* observer) { notifier_.AddObserver(observer); }
  void RemoveObserver(ListPort* observer) { notifier_.RemoveObserver(observer); }

 private:
  void Changed() const { notifier_.Notify({ListChange::Kind::Reset}); }

  mutable std::mutex mutex_;
  std::vector<ShortlistEntry> entries_;
  void Reindex();

  std::unordered_map<Text, std::size_t> index_;  // into entries_, by plate
  ListNotifier notifier_;
};

}  // namespace cheyu
