#pragma once
// The row of the list behind an index of a shown table: through the view model when the table
// shows one, as it is otherwise.
#include <QAbstractProxyModel>
#include <QModelIndex>
#include <cstddef>
#include <optional>

namespace cheyu {

inline std::optional<std::size_t> RealRow(const QModelIndex& index) {
  if (!index.isValid()) return std::nullopt;
  QModelIndex real = index;
  if (auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model())) {
    real = proxy->mapToSource(index);
  }
  if (!real.isValid()) return std::nullopt;
  return static_cast<std::size_t>(real.row());
}

}  // namespace cheyu
