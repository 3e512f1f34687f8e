#include "lists/query_view.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

namespace cheyu {
namespace {

std::uint64_t BigEndian(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

constexpr std::size_t kKeyBytes = 16;

PlateKey MakeKey(std::string_view plate, std::uint32_t row) {
  unsigned char bytes[kKeyBytes] = {};
  std::memcpy(bytes, plate.data(), std::min(plate.size(), kKeyBytes));
  return {BigEndian(bytes), BigEndian(bytes + 8), static_cast<std::uint32_t>(plate.size()), row};
}

// Stable counting sort of `order` by small keys.
template <class KeyOf>
std::vector<std::uint32_t> CountingSort(const std::vector<std::uint32_t>& order, std::size_t keys,
                                        KeyOf keyOf) {
  std::vector<std::size_t> start(keys + 1, 0);
  for (std::uint32_t r : order) ++start[keyOf(r) + 1];
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<std::uint32_t> sorted(order.size());
  for (std::uint32_t r : order) sorted[start[keyOf(r)]++] = r;
  return sorted;
}

}  // namespace

QueryView::Snapshot QueryView::Take(const QueryList& list, const ViewChoice& choice,
                                    const ViewMarks& marks) const {
  Snapshot s;
  std::size_t n = list.Size();
  const bool ids = choice.order == ViewOrder::Id, note = choice.order == ViewOrder::Note;
  const bool starred = choice.starredOnly;
  if (ids) s.ids.reserve(n);
  if (note) s.noteKeys.reserve(n);
  if (starred) s.starred.reserve(n);
  s.kinds.reserve(n);
  list.Visit([&](const QueryRowView& row) {
    if (ids) s.ids.push_back(row.id);
    if (note) s.noteKeys.push_back(row.noteKey);
    if (starred) s.starred.push_back(marks.starred && marks.starred(row.plate));
    if (choice.plates) s.inPlates.push_back(choice.plates->contains(Text(row.plate)));
    s.kinds.push_back(ClassifyRow(row));
  });
  return s;
}

// Equal keys mean equal first 16 bytes with zeros past the shorter plate's end: a plate of at
// most 16 bytes is then a prefix of the other. Equal plates keep list order.
bool QueryView::PlateLess(const PlateKey& a, const PlateKey& b) const {
  if (a.high != b.high) return a.high < b.high;
  if (a.low != b.low) return a.low < b.low;
  if (a.length > kKeyBytes && b.length > kKeyBytes) {
    if (int c = longPlates_.at(a.row).compare(longPlates_.at(b.row)); c != 0) return c < 0;
  } else if (a.length != b.length) {
    return a.length < b.length;
  }
  return a.row < b.row;
}

void QueryView::SortPlates(const QueryList& list, bool rowsKept) {
  if (!rowsKept) {
    plateKeys_.clear();
    longPlates_.clear();
  }
  std::vector<PlateKey> added;
  std::uint32_t known = static_cast<std::uint32_t>(plateKeys_.size()), index = 0;
  list.Visit([&](const QueryRowView& row) {
    if (index >= known) {
      added.push_back(MakeKey(row.plate, index));
      if (row.plate.size() > kKeyBytes) longPlates_.insert_or_assign(index, Text(row.plate));
    }
    ++index;
  });
  if (added.empty()) return;
  auto less = [this](const PlateKey& a, const PlateKey& b) { return PlateLess(a, b); };
  std::sort(added.begin(), added.end(), less);
  if (plateKeys_.empty()) {
    plateKeys_ = std::move(added);
    return;
  }
  // Appended rows are merged into the kept order.
  std::vector<PlateKey> merged;
  merged.reserve(plateKeys_.size() + added.size());
  std::merge(plateKeys_.begin(), plateKeys_.end(), added.begin(), added.end(),
             std::back_inserter(merged), less);
  plateKeys_ = std::move(merged);
}

void QueryView::Build(const QueryList& list, const ViewChoice& choice, bool rowsKept,
                      const ViewMarks& marks) {
  Snapshot s = Take(list, choice, marks);
  const std::size_t n = s.kinds.size();
  if (rowsKept && plateKeys_.size() > n) rowsKept = false;

  std::vector<std::uint32_t> order;
  if (choice.order == ViewOrder::Plate) {
    if (!rowsKept || plateKeys_.size() != n) SortPlates(list, rowsKept);
    if (plateKeys_.size() != n) {  // rows changed between the two passes: start over
      SortPlates(list, false);
      s = Take(list, choice, marks);
    }
    order.resize(plateKeys_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = plateKeys_[i].row;
  } else {
    order.resize(n);
    std::iota(order.begin(), order.end(), 0u);
  }
  switch (choice.order) {
    case ViewOrder::List:
    case ViewOrder::Plate:
      break;
    case ViewOrder::Id:
      std::stable_sort(order.begin(), order.end(),
                       [&](std::uint32_t a, std::uint32_t b) { return s.ids[a] < s.ids[b]; });
      break;
    case ViewOrder::Score: {
      constexpr std::size_t kScores = 256;  // every value a score's byte can hold
      order = CountingSort(order, kScores, [&](std::uint32_t r) {
        return kScores - 1 - (r < marks.scores.size() ? marks.scores[r] : 0u);
      });
      break;
    }
    case ViewOrder::Status:
      order = CountingSort(order, kResultKinds,
                           [&](std::uint32_t r) { return static_cast<std::size_t>(s.kinds[r]); });
      break;
    case ViewOrder::Note: {
      // Few distinct texts: rank them once, then count the rows into their ranks.
      std::vector<std::uint32_t> keys(s.noteKeys);
      std::sort(keys.begin(), keys.end());
      keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
      std::vector<Text> texts(keys.size());
      std::vector<std::size_t> slot(keys.empty() ? 0 : keys.back() + 1);
      for (std::size_t i = 0; i < keys.size(); ++i) slot[keys[i]] = i;
      std::vector<bool> seen(keys.size(), false);
      for (std::uint32_t r = 0; r < n; ++r) {
        std::size_t k = slot[s.noteKeys[r]];
        if (!seen[k]) {
          seen[k] = true;
          texts[k] = list.CellText(r, kNoteColumn);
        }
      }
      std::vector<std::size_t> byText(keys.size());
      std::iota(byText.begin(), byText.end(), 0);
      std::sort(byText.begin(), byText.end(),
                [&](std::size_t a, std::size_t b) { return texts[a] < texts[b]; });
      std::vector<std::size_t> rank(keys.size());
      for (std::size_t i = 0; i < byText.size(); ++i) rank[byText[i]] = i;
      std::vector<std::size_t> rowRank(n);
      for (std::uint32_t r = 0; r < n; ++r) rowRank[r] = rank[slot[s.noteKeys[r]]];
      order = CountingSort(order, keys.size(), [&](std::uint32_t r) { return rowRank[r]; });
      break;
    }
  }
  if (choice.descending) std::reverse(order.begin(), order.end());

  rows_.clear();
  rows_.reserve(order.size());
  viewRows_.assign(n, -1);
  for (std::uint32_t r : order) {
    if (choice.only && s.kinds[r] != *choice.only) continue;
    if (choice.starredOnly && !s.starred[r]) continue;
    if (choice.plates && !s.inPlates[r]) continue;
    viewRows_[r] = static_cast<std::int32_t>(rows_.size());
    rows_.push_back(r);
  }
}

std::optional<std::size_t> QueryView::ViewRow(std::size_t row) const {
  if (row >= viewRows_.size() || viewRows_[row] < 0) return std::nullopt;
  return static_cast<std::size_t>(viewRows_[row]);
}

}  // namespace cheyu
