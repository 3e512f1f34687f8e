#include "lists/query_list.h"

#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>

#include "lists/gbk_text.h"

namespace cheyu {
namespace {

bool HasBar(std::string_view text) { return text.find('|') != std::string_view::npos; }

// A row of the de-duplication whose plate and column 2 hold no "|": its key plate + "|" + column 2
// is equal to another such key exactly when both parts are.
struct PlainKey {
  std::string_view plate;
  std::uint32_t column2;
  friend bool operator==(const PlainKey&, const PlainKey&) = default;
};

struct PlainKeyHash {
  std::size_t operator()(const PlainKey& k) const noexcept {
    return std::hash<std::string_view>{}(k.plate) * 31 + k.column2;
  }
};

}  // namespace

std::uint32_t QueryList::TextTable::Intern(std::string_view text) {
  if (auto it = index_.find(text); it != index_.end()) return it->second;
  auto index = static_cast<std::uint32_t>(texts_.size());
  texts_.emplace_back(text);
  index_.emplace(texts_.back(), index);
  return index;
}

void QueryList::TextTable::Clear() {
  index_.clear();
  texts_.clear();
}

std::size_t QueryList::Size() const {
  std::shared_lock lock(mutex_);
  return rows_.size();
}

std::optional<QueryRow> QueryList::Row(std::size_t row) const {
  std::shared_lock lock(mutex_);
  if (row >= rows_.size()) return std::nullopt;
  const StoredRow& r = rows_[row];
  return QueryRow{r.id, Text(r.plate.view()), Text(column2Texts_.At(r.column2)), r.checked,
                  r.status};
}

Text QueryList::CellText(std::size_t row, int column) const {
  std::shared_lock lock(mutex_);
  if (row >= rows_.size()) return {};
  const StoredRow& r = rows_[row];
  switch (column) {
    case 0:
      return std::to_string(r.id);
    case 1:
      return Text(r.plate.view());
    case 2:
      return Text(column2Texts_.At(r.column2));
    default:
      return {};
  }
}

bool QueryList::Checked(std::size_t row) const {
  std::shared_lock lock(mutex_);
  return row < rows_.size() && rows_[row].checked;
}

RowStatus QueryList::Status(std::size_t row) const {
  std::shared_lock lock(mutex_);
  return row < rows_.size() ? rows_[row].status : RowStatus::None;
}

std::size_t QueryList::Append(std::span<const Text> plates, std::string_view column2,
                              RowNumbering numbering) {
  std::size_t first;
  {
    std::unique_lock lock(mutex_);
    first = rows_.size();
    std::uint32_t text = column2Texts_.Intern(column2);
    std::uint32_t offset = numbering == RowNumbering::OneBased ? 1 : 0;
    if (rows_.capacity() < first + plates.size()) {
      rows_.reserve(std::max(first + plates.size(), rows_.capacity() * 2));
    }
    for (const Text& plate : plates) {
      StoredRow& r = rows_.emplace_back();
      r.plate = CompactText(plate);
      r.id = static_cast<std::uint32_t>(rows_.size() - 1) + offset;
      r.column2 = text;
    }
  }
  if (!plates.empty()) notifier_.Notify({ListChange::Kind::Inserted, first, plates.size()});
  return first;
}

void QueryList::Visit(const std::function<void(const QueryRowView&)>& visit) const {
  std::shared_lock lock(mutex_);
  for (const StoredRow& r : rows_) {
    visit({r.id, r.plate.view(), column2Texts_.At(r.column2), r.checked, r.status});
  }
}

void QueryList::SetChecked(std::size_t row, bool checked) {
  {
    std::unique_lock lock(mutex_);
    if (row >= rows_.size()) return;
    rows_[row].checked = checked;
  }
  notifier_.Notify({ListChange::Kind::Changed, row, 1});
}

void QueryList::SetStatus(std::size_t row, RowStatus status) {
  {
    std::unique_lock lock(mutex_);
    if (row >= rows_.size()) return;
    rows_[row].status = status;
  }
  notifier_.Notify({ListChange::Kind::Changed, row, 1});
}

void QueryList::SetColumn2(std::size_t row, std::string_view text) {
  {
    std::unique_lock lock(mutex_);
    if (row >= rows_.size()) return;
    rows_[row].column2 = column2Texts_.Intern(text);
  }
  notifier_.Notify({ListChange::Kind::Changed, row, 1});
}

void QueryList::ResetStatuses() {
  std::size_t n;
  {
    std::unique_lock lock(mutex_);
    for (StoredRow& r : rows_) r.status = RowStatus::None;
    n = rows_.size();
  }
  NotifyAllChanged(n);
}

void QueryList::SetCellColour(std::size_t row, int column, Colour text, Colour background) {
  if (column < 0 || column >= kColumnCount) return;
  {
    std::unique_lock lock(mutex_);
    if (row >= rows_.size()) return;
    StoredRow& r = rows_[row];
    r.colours[column] = {text, background};
    r.colouredColumns |= static_cast<std::uint8_t>(1u << column);
    anyColour_ = true;
  }
  notifier_.Notify({ListChange::Kind::Changed, row, 1});
}

void QueryList::ResetCellColours() {
  std::size_t n;
  {
    std::unique_lock lock(mutex_);
    if (!anyColour_) return;
    for (StoredRow& r : rows_) r.colouredColumns = 0;
    anyColour_ = false;
    n = rows_.size();
  }
  NotifyAllChanged(n);
}

std::optional<CellColour> QueryList::CellColourAt(std::size_t row, int column) const {
  if (column < 0 || column >= kColumnCount) return std::nullopt;
  std::shared_lock lock(mutex_);
  if (row >= rows_.size()) return std::nullopt;
  const StoredRow& r = rows_[row];
  if (!(r.colouredColumns & (1u << column))) return std::nullopt;
  return r.colours[column];
}

void QueryList::TickAll() {
  std::size_t n;
  {
    std::unique_lock lock(mutex_);
    for (StoredRow& r : rows_) r.checked = true;
    n = rows_.size();
  }
  NotifyAllChanged(n);
}

void QueryList::InvertTicks() {
  std::size_t n;
  {
    std::unique_lock lock(mutex_);
    for (StoredRow& r : rows_) r.checked = !r.checked;
    n = rows_.size();
  }
  NotifyAllChanged(n);
}

void QueryList::DeleteTicked() {
  {
    std::unique_lock lock(mutex_);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].checked) continue;
      if (kept != i) rows_[kept] = std::move(rows_[i]);
      rows_[kept].id = static_cast<std::uint32_t>(kept + 1);
      ++kept;
    }
    rows_.resize(kept);
  }
  notifier_.Notify({ListChange::Kind::Reset});
}

void QueryList::DeleteAll() {
  {
    std::unique_lock lock(mutex_);
    std::vector<StoredRow>().swap(rows_);
    column2Texts_.Clear();
    anyColour_ = false;
  }
  notifier_.Notify({ListChange::Kind::Reset});
}

void QueryList::RemoveDuplicates() {
  {
    std::unique_lock lock(mutex_);
    std::unordered_set<PlainKey, PlainKeyHash> plainKeys;
    std::unordered_set<std::string> barKeys;  // keys whose parts hold a "|"
    plainKeys.reserve(rows_.size());
    std::vector<StoredRow> rebuilt;
    TextTable texts;
    for (const StoredRow& r : rows_) {
      std::string_view plate = r.plate.view();
      std::string_view column2 = column2Texts_.At(r.column2);
      std::string_view plateText;
      std::string_view column2Text;
      std::string key;
      if (!HasBar(plate) && !HasBar(column2)) {
        if (!plainKeys.insert({plate, r.column2}).second) continue;
        plateText = plate;
        column2Text = column2;
      } else {
        key.append(plate).append("|").append(column2);
        if (!barKeys.insert(std::move(key)).second) continue;
        // The key's first two pieces, cut part by part: the "|" between plate and column 2
        // always cuts, also after a plate that ends in a lone lead byte.
        std::vector<std::string_view> platePieces = CutAtBars(plate);
        plateText = platePieces[0];
        column2Text = platePieces.size() > 1 ? platePieces[1] : CutAtBars(column2)[0];
      }
      StoredRow& n = rebuilt.emplace_back();
      n.plate = CompactText(TrimSpaces(plateText));
      n.id = static_cast<std::uint32_t>(rebuilt.size());
      n.column2 = texts.Intern(column2Text);
    }
    // The rebuilt rows are unanswered again: no tick, no status, no colour.
    rows_ = std::move(rebuilt);
    column2Texts_ = std::move(texts);
    anyColour_ = false;
  }
  notifier_.Notify({ListChange::Kind::Reset});
}

void QueryList::NotifyAllChanged(std::size_t rows) const {
  if (rows) notifier_.Notify({ListChange::Kind::Changed, 0, rows});
}

}  // namespace cheyu
