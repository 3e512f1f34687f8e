#include "lists/query_list.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "text/gbk_text.h"

namespace cheyu {
namespace {

bool HasBar(std::string_view text) { return text.find('|') != std::string_view::npos; }

// The rows already kept by the de-duplication whose plate and column 2 hold no "|": their key
// plate + "|" + column 2 equals another such key exactly when both parts are equal. An
// open-addressed table of row numbers with a part of each key's hash beside it, so that a
// million rows cost one allocation and rarely a look at a row that is not the one sought.
class PlainKeySet {
 public:
  explicit PlainKeySet(std::size_t rows) {
    std::size_t capacity = 16;
    while (capacity < rows * 2) capacity *= 2;
    slots_.assign(capacity, 0);
    mask_ = capacity - 1;
  }

  // Adds the key of row `row` unless an equal key is there; `same(other)` says whether row
  // `other` has the same key.
  template <typename Same>
  bool Insert(std::size_t hash, std::uint32_t row, Same&& same) {
    const auto tag = static_cast<std::uint32_t>(hash >> 32) | 1u;  // never 0: 0 marks a free slot
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      std::uint64_t& slot = slots_[i];
      if (slot == 0) {
        slot = (std::uint64_t{tag} << 32) | row;
        return true;
      }
      if (static_cast<std::uint32_t>(slot >> 32) == tag && same(static_cast<std::uint32_t>(slot)))
        return false;
    }
  }

 private:
  std::vector<std::uint64_t> slots_;
  std::size_t mask_ = 0;
};

std::size_t PlainKeyHash(std::string_view plate, std::uint32_t note) {
  std::size_t h = std::hash<std::string_view>{}(plate);
  return (h ^ (h >> 29)) * 0x9E3779B97F4A7C15ull + note * 0xC2B2AE3D27D4EB4Full;
}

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
  return QueryRow{r.id,      Text(r.plate.view()), Text(noteTexts_.At(r.note)),
                  r.checked, r.status(),           r.answeredAt,
                  r.owed()};
}

Text QueryList::CellText(std::size_t row, int column) const {
  std::shared_lock lock(mutex_);
  if (row >= rows_.size()) return {};
  const StoredRow& r = rows_[row];
  switch (column) {
    case kIdColumn:
      return std::to_string(r.id);
    case kPlateColumn:
      return Text(r.plate.view());
    case kNoteColumn:
      return Text(noteTexts_.At(r.note));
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
  return row < rows_.size() ? rows_[row].status() : RowStatus::None;
}

std::size_t QueryList::Append(std::span<const Text> plates, std::string_view note,
                              RowNumbering numbering) {
  std::size_t first;
  {
    std::unique_lock lock(mutex_);
    first = rows_.size();
    std::uint32_t text = noteTexts_.Intern(note);
    std::uint32_t offset = numbering == RowNumbering::OneBased ? 1 : 0;
    for (const Text& plate : plates) {
      StoredRow& r = rows_.emplace_back();
      r.plate = CompactText(plate);
      r.id = static_cast<std::uint32_t>(rows_.size() - 1) + offset;
      r.note = text;
    }
  }
  if (!plates.empty()) notifier_.Notify({ListChange::Kind::Inserted, first, plates.size()});
  return first;
}

void QueryList::Visit(const std::function<void(const QueryRowView&)>& visit) const {
  Visit(0, SIZE_MAX, visit);
}

std::uint64_t QueryList::Visit(std::size_t first, std::size_t count,
                               const std::function<void(const QueryRowView&)>& visit) const {
  std::shared_lock lock(mutex_);
  first = std::min(first, rows_.size());
  const auto begin = rows_.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = begin + static_cast<std::ptrdiff_t>(std::min(count, rows_.size() - first));
  for (auto it = begin; it != end; ++it) {
    const StoredRow& r = *it;
    std::optional<CellColour> plateColour;
    if (r.colouredColumns & (1u << kPlateColumn)) plateColour = r.colours[kPlateColumn];
    visit({r.id, r.plate.view(), noteTexts_.At(r.note), r.checked, r.status(), r.answeredAt,
           plateColour, r.note, r.owed()});
  }
  return layout_.load(std::memory_order_relaxed);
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
    rows_[row].statusValue = static_cast<std::uint8_t>(status);
  }
  notifier_.Notify({ListChange::Kind::Changed, row, 1});
}

void QueryList::SetNote(std::size_t row, std::string_view text) {
  {
    std::unique_lock lock(mutex_);
    if (row >= rows_.size()) return;
    rows_[row].note = noteTexts_.Intern(text);
  }
  notifier_.Notify({ListChange::Kind::Changed, row, 1});
}

void QueryList::ResetStatuses() {
  std::size_t n;
  {
    std::unique_lock lock(mutex_);
    for (StoredRow& r : rows_) r.statusValue = 0;
    n = rows_.size();
  }
  NotifyAllChanged(n);
}

void QueryList::SetAnsweredAt(std::size_t row, std::uint32_t unixSeconds) {
  {
    std::unique_lock lock(mutex_);
    if (row >= rows_.size()) return;
    rows_[row].answeredAt = unixSeconds;
  }
  notifier_.Notify({ListChange::Kind::Changed, row, 1});
}

std::uint32_t QueryList::AnsweredAt(std::size_t row) const {
  std::shared_lock lock(mutex_);
  return row < rows_.size() ? rows_[row].answeredAt : 0;
}

std::vector<QueryRowRecord> QueryList::Records(std::size_t first, std::size_t count) const {
  std::uint64_t layout;
  return Records(first, count, layout);
}

std::vector<QueryRowRecord> QueryList::Records(std::size_t first, std::size_t count,
                                               std::uint64_t& layout) const {
  std::shared_lock lock(mutex_);
  layout = layout_.load(std::memory_order_relaxed);
  std::vector<QueryRowRecord> records;
  if (first >= rows_.size()) return records;
  const std::size_t end = first + std::min(count, rows_.size() - first);
  records.reserve(end - first);
  for (std::size_t i = first; i < end; ++i) {
    const StoredRow& r = rows_[i];
    QueryRowRecord& out = records.emplace_back();
    out.row = {r.id,      Text(r.plate.view()), Text(noteTexts_.At(r.note)),
               r.checked, r.status(),           r.answeredAt,
               r.owed()};
    if (r.colouredColumns & (1u << kPlateColumn)) out.plateColour = r.colours[kPlateColumn];
  }
  return records;
}

void QueryList::Plates(std::size_t first, std::size_t count, std::vector<Text>& plates) const {
  std::shared_lock lock(mutex_);
  if (first >= rows_.size()) return;
  const std::size_t end = first + std::min(count, rows_.size() - first);
  for (std::size_t i = first; i < end; ++i) plates.emplace_back(rows_[i].plate.view());
}

void QueryList::Restore(std::span<const QueryRowRecord> records) {
  {
    std::unique_lock lock(mutex_);
    Rows rows;
    TextTable texts;
    bool anyColour = false;
    for (const QueryRowRecord& record : records) {
      StoredRow& r = rows.emplace_back();
      r.plate = CompactText(record.row.plate);
      r.id = record.row.id;
      r.note = texts.Intern(record.row.note);
      r.answeredAt = record.row.answeredAt;
      r.statusValue = static_cast<std::uint8_t>(record.row.status);
      r.checked = record.row.checked;
      r.marks = record.row.owed ? kOwed : 0;
      if (record.plateColour && !record.row.owed) {
        r.colours[kPlateColumn] = *record.plateColour;
        r.colouredColumns = 1u << kPlateColumn;
        anyColour = true;
      }
    }
    rows_ = std::move(rows);
    noteTexts_ = std::move(texts);
    anyColour_ = anyColour;
    CountOwed();
    layout_.fetch_add(1, std::memory_order_release);
  }
  notifier_.Notify({ListChange::Kind::Reset});
}

void QueryList::MarkAllOwed() {
  std::size_t n;
  {
    std::unique_lock lock(mutex_);
    for (StoredRow& r : rows_) {
      r.statusValue = 0;
      r.answeredAt = 0;
      r.colouredColumns = 0;
      r.marks |= kOwed;
    }
    anyColour_ = false;
    n = owed_ = rows_.size();
  }
  NotifyAllChanged(n);
}

void QueryList::MarkOwed(std::span<const std::uint32_t> rows) {
  std::size_t first = SIZE_MAX, end = 0;
  {
    std::unique_lock lock(mutex_);
    for (std::uint32_t row : rows) {
      if (row >= rows_.size()) continue;
      StoredRow& r = rows_[row];
      if (!r.owed()) ++owed_;
      r.marks |= kOwed;
      first = std::min<std::size_t>(first, row);
      end = std::max<std::size_t>(end, row + 1);
    }
  }
  if (first < end) notifier_.Notify({ListChange::Kind::Changed, first, end - first});
}

std::size_t QueryList::OwedCount() const {
  std::shared_lock lock(mutex_);
  return owed_;
}

std::optional<RowTicket> QueryList::TakeOwed(std::size_t& cursor, std::uint64_t& layout) {
  std::unique_lock lock(mutex_);
  if (layout != layout_) {
    layout = layout_;
    cursor = 0;
  }
  for (; cursor < rows_.size(); ++cursor) {
    StoredRow& r = rows_[cursor];
    if (!r.owed() || r.asking()) continue;
    r.marks |= kAsking;
    return RowTicket{cursor++, layout_, Text(r.plate.view())};
  }
  return std::nullopt;
}

std::optional<std::size_t> QueryList::Locate(const RowTicket& ticket) const {
  if (ticket.layout == layout_) {
    if (ticket.index < rows_.size() && rows_[ticket.index].asking()) return ticket.index;
    return std::nullopt;
  }
  // Rows moved: the row is the one being asked with that plate (two such rows with one plate
  // would get the same answer anyway).
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const StoredRow& r = rows_[i];
    if (r.asking() && r.plate.view() == ticket.plate) return i;
  }
  return std::nullopt;
}

bool QueryList::Answer(const RowTicket& ticket, const RowAnswer& answer) {
  std::size_t row;
  {
    std::unique_lock lock(mutex_);
    std::optional<std::size_t> at = Locate(ticket);
    if (!at) return false;
    row = *at;
    StoredRow& r = rows_[row];
    if (answer.status) r.statusValue = static_cast<std::uint8_t>(*answer.status);
    if (answer.note) r.note = noteTexts_.Intern(*answer.note);
    if (answer.answeredAt) r.answeredAt = answer.answeredAt;
    if (answer.plateColour) {
      r.colours[kPlateColumn] = {kColourBlack, *answer.plateColour};
      r.colouredColumns |= 1u << kPlateColumn;
      anyColour_ = true;
    }
    switch (answer.end) {
      case TicketEnd::Keep:
        break;
      case TicketEnd::Settle:
        if (r.owed()) --owed_;
        r.marks = 0;
        break;
      case TicketEnd::GiveBack:
        r.marks = kOwed;
        r.colouredColumns &= static_cast<std::uint8_t>(~(1u << kPlateColumn));
        break;
    }
  }
  notifier_.Notify({ListChange::Kind::Changed, row, 1});
  return true;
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
    CountOwed();
    layout_.fetch_add(1, std::memory_order_release);
  }
  notifier_.Notify({ListChange::Kind::Reset});
}

void QueryList::DeleteAll() {
  {
    std::unique_lock lock(mutex_);
    Rows().swap(rows_);
    noteTexts_.Clear();
    anyColour_ = false;
    owed_ = 0;
    layout_.fetch_add(1, std::memory_order_release);
  }
  notifier_.Notify({ListChange::Kind::Reset});
}

void QueryList::RemoveDuplicates() {
  {
    std::unique_lock lock(mutex_);
    PlainKeySet plainKeys(rows_.size());
    bool anyColour = false;
    std::unordered_set<std::string> barKeys;  // keys whose parts hold a "|"
    Rows rebuilt;
    TextTable texts;
    // Old column-2 index to new one, for the rows whose column 2 is kept as it stands.
    std::vector<std::uint32_t> textIndex;
    constexpr std::uint32_t kNoIndex = UINT32_MAX;
    for (std::uint32_t i = 0; i < rows_.size(); ++i) {
      const StoredRow& r = rows_[i];
      std::string_view plate = r.plate.view();
      std::string_view note = noteTexts_.At(r.note);
      if (!HasBar(plate) && !HasBar(note)) {
        bool added = plainKeys.Insert(PlainKeyHash(plate, r.note), i, [&](std::uint32_t other) {
          return rows_[other].note == r.note && rows_[other].plate.view() == plate;
        });
        if (!added) continue;
        if (r.note >= textIndex.size()) textIndex.resize(r.note + 1, kNoIndex);
        if (textIndex[r.note] == kNoIndex) textIndex[r.note] = texts.Intern(note);
        StoredRow& n = rebuilt.emplace_back();
        n.plate = CompactText(TrimSpaces(plate));
        n.note = textIndex[r.note];
      } else {
        std::string key;
        key.append(plate).append("|").append(note);
        if (!barKeys.insert(std::move(key)).second) continue;
        // The key's first two pieces, cut part by part: the "|" between plate and column 2
        // always cuts, also after a plate that ends in a lone lead byte.
        std::vector<std::string_view> platePieces = CutAtBars(plate);
        std::string_view noteText = platePieces.size() > 1 ? platePieces[1] : CutAtBars(note)[0];
        StoredRow& n = rebuilt.emplace_back();
        n.plate = CompactText(TrimSpaces(platePieces[0]));
        n.note = texts.Intern(noteText);
      }
      // The kept row keeps what the user and the queries gave it.
      StoredRow& kept = rebuilt.back();
      kept.id = static_cast<std::uint32_t>(rebuilt.size());
      kept.statusValue = r.statusValue;
      kept.checked = r.checked;
      kept.answeredAt = r.answeredAt;
      kept.colouredColumns = r.colouredColumns;
      kept.marks = r.marks;
      std::copy(std::begin(r.colours), std::end(r.colours), std::begin(kept.colours));
      anyColour = anyColour || r.colouredColumns != 0;
    }
    rows_ = std::move(rebuilt);
    noteTexts_ = std::move(texts);
    anyColour_ = anyColour;
    CountOwed();
    layout_.fetch_add(1, std::memory_order_release);
  }
  notifier_.Notify({ListChange::Kind::Reset});
}

void QueryList::CountOwed() {
  owed_ = static_cast<std::size_t>(
      std::count_if(rows_.begin(), rows_.end(), [](const StoredRow& r) { return r.owed(); }));
}

void QueryList::NotifyAllChanged(std::size_t rows) const {
  if (rows) notifier_.Notify({ListChange::Kind::Changed, 0, rows});
}

}  // namespace cheyu
