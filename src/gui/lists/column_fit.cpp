#include "gui/lists/column_fit.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace cheyu {
namespace {

class ColumnFit : public QObject {
 public:
  ColumnFit(QTableView* view, int fitted) : QObject(view), view_(view), fitted_(fitted) {
    QAbstractItemModel* model = view->model();
    for (int c = 0; c < model->columnCount(); ++c) least_.push_back(view->columnWidth(c));
    // Changes arrive in bursts (a worker appends thousands of rows): one fit per burst.
    timer_.setSingleShot(true);
    timer_.setInterval(40);
    connect(&timer_, &QTimer::timeout, this, &ColumnFit::Fit);
    Watch(model);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ColumnFit::Schedule);
    view->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == view_ && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
      Schedule();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Schedule() {
    if (!timer_.isActive()) timer_.start();
  }

  // The view may be given another model later: the fit follows the one it shows.
  void Watch(QAbstractItemModel* model) {
    if (watched_) disconnect(watched_, nullptr, this, nullptr);
    watched_ = model;
    connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFit::Schedule);
    connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFit::Schedule);
    connect(model, &QAbstractItemModel::modelReset, this, &ColumnFit::Schedule);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFit::Schedule);
  }

  // The widest of the rows on screen and of the last row, for each column that is fitted.
  void Fit() {
    QAbstractItemModel* model = view_->model();
    if (!model) return;
    if (model != watched_) Watch(model);
    const int rows = model->rowCount();
    int fitted = std::min<int>(static_cast<int>(least_.size()), model->columnCount()) - 1;
    if (fitted_ >= 0) fitted = std::min(fitted, fitted_);
    if (rows == 0) {
      for (int c = 0; c < fitted; ++c) view_->setColumnWidth(c, least_[static_cast<size_t>(c)]);
      return;
    }
    int top = std::max(0, view_->rowAt(0));
    int bottom = view_->rowAt(view_->viewport()->height() - 1);
    if (bottom < 0) bottom = rows - 1;
    for (int c = 0; c < fitted; ++c) {
      int need = least_[static_cast<size_t>(c)];
      auto widen = [&](int row) {
        need = std::max(need, view_->sizeHintForIndex(model->index(row, c)).width());
      };
      for (int r = top; r <= bottom; ++r) widen(r);
      widen(rows - 1);
      if (need > view_->columnWidth(c)) view_->setColumnWidth(c, need);
    }
  }

  QTableView* view_;
  int fitted_;
  QPointer<QAbstractItemModel> watched_;
  std::vector<int> least_;
  QTimer timer_;
};

}  // namespace

void KeepColumnsFitting(QTableView* view, int fitted) { new ColumnFit(view, fitted); }

}  // namespace cheyu
