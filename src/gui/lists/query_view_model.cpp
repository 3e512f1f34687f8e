#include "gui/lists/query_view_model.h"

#include "gui/lists/query_table_model.h"

namespace cheyu {

QueryViewModel::QueryViewModel(QueryTableModel* source, QueryList& list, QObject* parent)
    : QAbstractProxyModel(parent), source_(source), list_(list) {
  setSourceModel(source);
  list_.AddObserver(&changed_);
  refresh_.setSingleShot(true);
  refresh_.setInterval(kRefreshMs);
  connect(&refresh_, &QTimer::timeout, this, &QueryViewModel::RefreshNow);

  connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    resetting_ = true;
    beginResetModel();
  });
  connect(source, &QAbstractItemModel::modelReset, this, &QueryViewModel::SourceReset);
  connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
          [this](const QModelIndex&, int first, int last) {
            if (Identity()) beginInsertRows({}, first, last);
          });
  connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
    if (Identity()) {
      endInsertRows();
    } else if (!refresh_.isActive()) {
      refresh_.start();
    }
  });
  connect(source, &QAbstractItemModel::dataChanged, this, &QueryViewModel::SourceDataChanged);
}

QueryViewModel::~QueryViewModel() { list_.RemoveObserver(&changed_); }

void QueryViewModel::SetChoice(const ViewChoice& choice) {
  if (choice == choice_) return;
  refresh_.stop();
  beginResetModel();
  choice_ = choice;
  changed_.Take();  // before the rows are read: a change made while they are read is read again
  if (!Identity()) view_.Build(list_, choice_, true, Marks());
  endResetModel();
}

void QueryViewModel::SourceReset() {
  refresh_.stop();
  changed_.Take();
  // The rows may all be others now (删除选中, 去除重复, 全部删除): the plate order is made again.
  if (Identity()) {
    view_ = QueryView();  // a later sort must not reuse the order of rows that are gone
  } else {
    view_.Build(list_, choice_, false, Marks());
  }
  resetting_ = false;
  endResetModel();
}

void QueryViewModel::SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QList<int>& roles) {
  if (Identity()) {
    emit dataChanged(index(topLeft.row(), topLeft.column()),
                     index(bottomRight.row(), bottomRight.column()), roles);
    return;
  }
  if (rowCount() == 0) {
    if (!refresh_.isActive()) refresh_.start();
    return;
  }
  if (topLeft.row() == bottomRight.row()) {
    QModelIndex at = mapFromSource(topLeft);
    if (at.isValid()) {
      emit dataChanged(index(at.row(), 0), index(at.row(), columnCount() - 1), roles);
    }
  } else {
    // Rows scattered over the view: repaint what is shown (only visible rows are painted).
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), roles);
  }
  // A tick moves no row; results, texts and colours may move rows in or out of the view.
  if (roles != QList<int>{Qt::CheckStateRole} && !refresh_.isActive()) refresh_.start();
}

void QueryViewModel::MarksChanged() {
  marksChanged_ = true;
  RefreshNow();
}

void QueryViewModel::RefreshNow() {
  refresh_.stop();
  if (Identity() || resetting_) return;
  Rebuild();
}

void QueryViewModel::Rebuild() {
  // The layout signals make the table go over every shown row: they are sent only when rows
  // leave, come or move, not when the changed rows keep their places.
  QModelIndexList before;
  std::vector<std::size_t> realRows;
  bool moving = false;
  auto announce = [&] {
    moving = true;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    before = persistentIndexList();
    realRows.reserve(before.size());
    for (const QModelIndex& i : before) realRows.push_back(view_.RealRow(i.row()));
  };
  if (marksChanged_) {
    marksChanged_ = false;
    announce();
    view_.Rescore(list_, changed_.Take(), Marks());
  } else {
    view_.Update(list_, changed_.Take(), Marks(), announce);
  }
  if (!moving) return;
  const std::vector<std::optional<std::size_t>> rows = view_.ViewRows(realRows);
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype k = 0; k < before.size(); ++k) {
    const std::optional<std::size_t>& row = rows[static_cast<std::size_t>(k)];
    after.push_back(row ? index(static_cast<int>(*row), before[k].column()) : QModelIndex());
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QModelIndex QueryViewModel::mapToSource(const QModelIndex& proxyIndex) const {
  if (!proxyIndex.isValid()) return {};
  if (Identity()) return source_->index(proxyIndex.row(), proxyIndex.column());
  if (static_cast<std::size_t>(proxyIndex.row()) >= view_.Size()) return {};
  return source_->index(static_cast<int>(view_.RealRow(proxyIndex.row())), proxyIndex.column());
}

QModelIndex QueryViewModel::mapFromSource(const QModelIndex& sourceIndex) const {
  if (!sourceIndex.isValid()) return {};
  if (Identity()) return index(sourceIndex.row(), sourceIndex.column());
  std::optional<std::size_t> row = view_.ViewRow(static_cast<std::size_t>(sourceIndex.row()));
  return row ? index(static_cast<int>(*row), sourceIndex.column()) : QModelIndex();
}

QModelIndex QueryViewModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) {
    return {};
  }
  return createIndex(row, column);
}

QModelIndex QueryViewModel::parent(const QModelIndex&) const { return {}; }

int QueryViewModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return Identity() ? source_->rowCount() : static_cast<int>(view_.Size());
}

int QueryViewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : source_->columnCount();
}

QVariant QueryViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  return source_->headerData(section, orientation, role);
}

}  // namespace cheyu
