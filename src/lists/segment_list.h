#pragma once
// 超级列表框1: the released segments. Thread-safe: the segment harvest appends while the UI
// paints and the filter reads.
#include <cstddef>
#include <optional>
#include <shared_mutex>
#include <span>
#include <vector>

#include "lists/list_port.h"
#include "text/text.h"

namespace cheyu {

struct SegmentRow {
  Text segment;      // column 0 "号段"
  Text releaseTime;  // column 1 "投放时间"
  bool checked = false;
};

class SegmentList {
 public:
  static constexpr int kColumnCount = 2;

  std::size_t Size() const;
  std::optional<SegmentRow> Row(std::size_t row) const;
  // Column 0 or 1 of a row; empty for a row or column that does not exist.
  Text CellText(std::size_t row, int column) const;
  bool Checked(std::size_t row) const;

  // Appends unticked rows at the end.
  void Append(Text segment, Text releaseTime);
  void Append(std::span<const SegmentRow> rows);
  // Appends rows at the end with the ticks they carry.
  void AppendWithTicks(std::span<const SegmentRow> rows);
  void Clear();
  // Empties the list as Clear does, in the same hold of the lock, and returns the rows that
  // were ticked: a harvest that comes again ticks them where the site still offers them.
  std::vector<SegmentRow> ClearReturningTicked();
  // Replaces every row with `rows`, ticks included (a restored session).
  void Restore(std::span<const SegmentRow> rows);

  void SetChecked(std::size_t row, bool checked);
  void TickAll();      // 全选
  void InvertTicks();  // 反选

  void AddObserver(ListPort* observer) { notifier_.AddObserver(observer); }
  void RemoveObserver(ListPort* observer) { notifier_.RemoveObserver(observer); }

 private:
  mutable std::shared_mutex mutex_;
  std::vector<SegmentRow> rows_;
  ListNotifier notifier_;

  void AppendRows(std::span<const SegmentRow> rows, bool withTicks);
};

}  // namespace cheyu
