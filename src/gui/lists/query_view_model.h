#pragma once
// 超级列表框3 as the user chose to see it: sorted by a column or by result, and only the rows of
// one result. The order and the filter are the core's QueryView; this proxy maps view rows to
// the real rows of the QueryTableModel, so ticks and colours act on the real rows. Showing every
// row in list order maps nothing. While a query or an import changes the rows, a sorted or
// filtered view is brought up to date at most every kRefreshMs from the rows that changed,
// keeping the rows the user looks at; a command that moves or replaces rows, and a new choice,
// build it in full.
#include <QAbstractProxyModel>
#include <QTimer>
#include <functional>

#include "lists/changed_rows.h"
#include "lists/query_view.h"

namespace cheyu {

class QueryTableModel;

class QueryViewModel : public QAbstractProxyModel {
  Q_OBJECT

 public:
  static constexpr int kRefreshMs = 250;

  QueryViewModel(QueryTableModel* source, QueryList& list, QObject* parent = nullptr);
  ~QueryViewModel() override;

  // What the view reads beside the rows (靓号分, stars), asked at each rebuild.
  using MarksSource = std::function<ViewMarks()>;
  void SetMarksSource(MarksSource source) { marks_ = std::move(source); }
  // Rebuilds the view at once for `choice`.
  void SetChoice(const ViewChoice& choice);
  const ViewChoice& Choice() const { return choice_; }
  // The marks (scores, stars) changed: the view is built again from them now.
  void MarksChanged();
  // Applies the changes that arrived since the last rebuild now.
  void RefreshNow();

  QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
  QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  bool Identity() const { return QueryView::IsIdentity(choice_); }
  ViewMarks Marks() const { return marks_ ? marks_() : ViewMarks{}; }
  void SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                         const QList<int>& roles);
  void SourceReset();
  void Rebuild();

  QueryTableModel* source_;
  QueryList& list_;
  ViewChoice choice_;
  QueryView view_;
  ChangedRows changed_;  // real rows changed since the view was last brought up to date
  QTimer refresh_;
  bool resetting_ = false;
  MarksSource marks_;
  bool marksChanged_ = false;
};

}  // namespace cheyu
