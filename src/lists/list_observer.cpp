#include "lists/list_observer.h"

#include <algorithm>

namespace cheyu {

void ListNotifier::AddObserver(ListObserver* observer) {
  std::lock_guard lock(mutex_);
  observers_.push_back(observer);
}

void ListNotifier::RemoveObserver(ListObserver* observer) {
  std::lock_guard lock(mutex_);
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void ListNotifier::Notify(const ListChange& change) const {
  std::lock_guard lock(mutex_);
  for (ListObserver* o : observers_) o->ListChanged(change);
}

}  // namespace cheyu
