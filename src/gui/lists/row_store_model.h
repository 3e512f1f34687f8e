#pragma once
// A table model over one of the core row stores: a check box in front of every row and fixed
// column headers. Workers change the store from their threads; the model collects those changes
// and applies them on the UI thread at most ~30 times a second, the rows that arrived in the
// meantime inserted as one range, so a million new rows never block the window.
#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTimer>
#include <cstddef>
#include <mutex>

#include "gui/lists/list_columns.h"
#include "lists/list_port.h"
#include "text/text.h"

class QTableView;

namespace cheyu {

class RowStoreModel : public QAbstractTableModel, public ListPort {
  Q_OBJECT

 public:
  static constexpr int kFlushIntervalMs = 33;

  // Sets this model into `view`, with the column widths, rows of fixed height and no row header.
  void Show(QTableView* view);
  // Applies every pending change now (after a command on the UI thread changed the rows).
  void Sync();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 protected:
  RowStoreModel(ListColumns columns, QObject* parent);

  virtual std::size_t StoreSize() const = 0;
  virtual Text CellText(std::size_t row, int column) const = 0;
  virtual bool RowChecked(std::size_t row) const = 0;
  virtual void SetRowChecked(std::size_t row, bool checked) = 0;
  // Roles beyond text and check box.
  virtual QVariant OtherData(std::size_t row, int column, int role) const;

  // Any thread.
  void ListChanged(const ListChange& change) override;

 private:
  void Schedule();
  void Flush();

  ListColumns columns_;

  std::mutex pendingMutex_;
  bool scheduled_ = false;
  bool resetPending_ = false;
  std::size_t dirtyFirst_ = SIZE_MAX;
  std::size_t dirtyLast_ = 0;

  QTimer timer_;
  QElapsedTimer sinceFlush_;
  int shown_ = 0;
};

}  // namespace cheyu
