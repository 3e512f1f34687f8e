#include "lists/list_port.h"

#include <algorithm>

namespace cheyu {

void ListNotifier::AddObserver(ListPort* observer) {
  std::lock_guard lock(mutex_);
  observers_.push_back(observer);
}

void ListNotifier::RemoveObserver(ListPort* observer) {
  std::lock_guard lock(mutex_);
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void ListNotifier::Notify(const ListChange& change) const {
  std::lock_guard lock(mutex_);
  for (ListPort* o : observers_) o->ListChanged(change);
}

}  // namespace cheyu
