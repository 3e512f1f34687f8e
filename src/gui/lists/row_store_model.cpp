#include "gui/lists/row_store_model.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <climits>

#include "gui/base/qt_text.h"

namespace cheyu {

RowStoreModel::RowStoreModel(ListColumns columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &RowStoreModel::Flush);
  sinceFlush_.start();
}

void RowStoreModel::Show(QTableView* view) {
  view->setModel(this);
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setVisible(false);
  for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
    view->setColumnWidth(c, columns_[c].width);
  }
}

int RowStoreModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

int RowStoreModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RowStoreModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  auto row = static_cast<std::size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(CellText(row, index.column()));
    case Qt::CheckStateRole:
      if (index.column() != 0) return {};
      return RowChecked(row) ? Qt::Checked : Qt::Unchecked;
    default:
      return OtherData(row, index.column(), role);
  }
}

QVariant RowStoreModel::OtherData(std::size_t, int, int) const { return {}; }

bool RowStoreModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) return false;
  SetRowChecked(static_cast<std::size_t>(index.row()),
                value.value<Qt::CheckState>() == Qt::Checked);
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags RowStoreModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant RowStoreModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
  return Ui(columns_[section].header);
}

void RowStoreModel::ListChanged(const ListChange& change) {
  std::lock_guard lock(pendingMutex_);
  switch (change.kind) {
    case ListChange::Kind::Reset:
    case ListChange::Kind::Removed:
      resetPending_ = true;
      break;
    case ListChange::Kind::Changed:
      if (change.count) {
        dirtyFirst_ = std::min(dirtyFirst_, change.first);
        dirtyLast_ = std::max(dirtyLast_, change.first + change.count - 1);
      }
      break;
    case ListChange::Kind::Inserted:
      break;  // the flush compares the store's size with the rows shown
  }
  if (!scheduled_) {
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &RowStoreModel::Schedule, Qt::QueuedConnection);
  }
}

void RowStoreModel::Schedule() {
  if (timer_.isActive()) return;
  qint64 wait = kFlushIntervalMs - sinceFlush_.elapsed();
  timer_.start(static_cast<int>(std::clamp<qint64>(wait, 0, kFlushIntervalMs)));
}

void RowStoreModel::Sync() {
  timer_.stop();
  Flush();
}

void RowStoreModel::Flush() {
  bool reset;
  std::size_t first, last;
  {
    std::lock_guard lock(pendingMutex_);
    reset = resetPending_;
    first = dirtyFirst_;
    last = dirtyLast_;
    resetPending_ = false;
    dirtyFirst_ = SIZE_MAX;
    dirtyLast_ = 0;
    scheduled_ = false;
  }
  sinceFlush_.restart();
  int size = static_cast<int>(std::min<std::size_t>(StoreSize(), INT_MAX));
  if (reset || size < shown_) {
    beginResetModel();
    shown_ = size;
    endResetModel();
    return;
  }
  if (first != SIZE_MAX && first < static_cast<std::size_t>(shown_)) {
    int lastShown = static_cast<int>(std::min<std::size_t>(last, shown_ - 1));
    emit dataChanged(index(static_cast<int>(first), 0), index(lastShown, columnCount() - 1));
  }
  if (size > shown_) {
    beginInsertRows({}, shown_, size - 1);
    shown_ = size;
    endInsertRows();
  }
}

}  // namespace cheyu
