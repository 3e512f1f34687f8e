#pragma once
// The change hook of the two row stores: the GUI's table models listen here and repaint.
// Observers are told after the change, outside the list's own lock, from whichever thread made
// the change; they must return quickly and must not call back into the list from the callback.
#include <cstddef>
#include <mutex>
#include <vector>

namespace cheyu {

struct ListChange {
  enum class Kind { Inserted, Changed, Removed, Reset };
  Kind kind;
  std::size_t first = 0;  // first row concerned (Inserted, Changed, Removed)
  std::size_t count = 0;  // number of rows concerned
};

class ListPort {
 public:
  virtual ~ListPort() = default;
  virtual void ListChanged(const ListChange& change) = 0;
};

// Holds the observers of one list. Removing an observer waits for a callback in progress, so an
// observer may be destroyed once RemoveObserver has returned.
class ListNotifier {
 public:
  void AddObserver(ListPort* observer);
  void RemoveObserver(ListPort* observer);
  void Notify(const ListChange& change) const;

 private:
  mutable std::mutex mutex_;
  std::vector<ListPort*> observers_;
};

}  // namespace cheyu
