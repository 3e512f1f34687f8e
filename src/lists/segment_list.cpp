#include "lists/segment_list.h"

#include <mutex>

namespace cheyu {

std::size_t SegmentList::Size() const {
  std::shared_lock lock(mutex_);
  return rows_.size();
}

std::optional<SegmentRow> SegmentList::Row(std::size_t row) const {
  std::shared_lock lock(mutex_);
  if (row >= rows_.size()) return std::nullopt;
  return rows_[row];
}

Text SegmentList::CellText(std::size_t row, int column) const {
  std::shared_lock lock(mutex_);
  if (row >= rows_.size()) return {};
  if (column == 0) return rows_[row].segment;
  if (column == 1) return rows_[row].releaseTime;
  return {};
}

bool SegmentList::Checked(std::size_t row) const {
  std::shared_lock lock(mutex_);
  return row < rows_.size() && rows_[row].checked;
}

void SegmentList::Append(Text segment, Text releaseTime) {
  SegmentRow row{std::move(segment), std::move(releaseTime), false};
  Append(std::span<const SegmentRow>(&row, 1));
}

void SegmentList::Append(std::span<const SegmentRow> rows) { AppendRows(rows, false); }

void SegmentList::AppendWithTicks(std::span<const SegmentRow> rows) { AppendRows(rows, true); }

void SegmentList::AppendRows(std::span<const SegmentRow> rows, bool withTicks) {
  if (rows.empty()) return;
  std::size_t first;
  {
    std::unique_lock lock(mutex_);
    first = rows_.size();
    for (const SegmentRow& r : rows) {
      rows_.push_back({r.segment, r.releaseTime, withTicks && r.checked});
    }
  }
  notifier_.Notify({ListChange::Kind::Inserted, first, rows.size()});
}

void SegmentList::Clear() { ClearReturningTicked(); }

std::vector<SegmentRow> SegmentList::ClearReturningTicked() {
  std::vector<SegmentRow> ticked;
  {
    std::unique_lock lock(mutex_);
    for (SegmentRow& r : rows_) {
      if (r.checked) ticked.push_back(std::move(r));
    }
    rows_.clear();
    rows_.shrink_to_fit();
  }
  notifier_.Notify({ListChange::Kind::Reset});
  return ticked;
}

void SegmentList::Restore(std::span<const SegmentRow> rows) {
  {
    std::unique_lock lock(mutex_);
    rows_.assign(rows.begin(), rows.end());
  }
  notifier_.Notify({ListChange::Kind::Reset});
}

void SegmentList::SetChecked(std::size_t row, bool checked) {
  {
    std::unique_lock lock(mutex_);
    if (row >= rows_.size()) return;
    rows_[row].checked = checked;
  }
  notifier_.Notify({ListChange::Kind::Changed, row, 1});
}

void SegmentList::TickAll() {
  std::size_t n;
  {
    std::unique_lock lock(mutex_);
    for (SegmentRow& r : rows_) r.checked = true;
    n = rows_.size();
  }
  if (n) notifier_.Notify({ListChange::Kind::Changed, 0, n});
}

void SegmentList::InvertTicks() {
  std::size_t n;
  {
    std::unique_lock lock(mutex_);
    for (SegmentRow& r : rows_) r.checked = !r.checked;
    n = rows_.size();
  }
  if (n) notifier_.Notify({ListChange::Kind::Changed, 0, n});
}

}  // namespace cheyu
