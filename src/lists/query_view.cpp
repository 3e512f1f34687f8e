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
constexpr std::uint32_t kScores = 256;  // every value a score's byte can hold

PlateKey MakeKey(std::string_view plate, std::uint32_t row) {
  unsigned char bytes[kKeyBytes] = {};
  std::memcpy(bytes, plate.data(), std::min(plate.size(), kKeyBytes));
  return {BigEndian(bytes), BigEndian(bytes + 8), static_cast<std::uint32_t>(plate.size()), row};
}

// Rows 0 to n - 1 sorted by small keys, equal keys in row order.
template <class KeyOf>
std::vector<std::uint32_t> CountingSort(std::size_t n, std::size_t keys, KeyOf keyOf) {
  std::vector<std::size_t> start(keys + 1, 0);
  for (std::uint32_t r = 0; r < n; ++r) ++start[keyOf(r) + 1];
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<std::uint32_t> sorted(n);
  for (std::uint32_t r = 0; r < n; ++r) sorted[start[keyOf(r)]++] = r;
  return sorted;
}

}  // namespace

QueryView::Facts QueryView::FactsOf(const QueryRowView& row, std::size_t index,
                                    const ViewMarks& marks) {
  const ResultKind kind = ClassifyRow(row);
  Facts facts{!choice_.only || kind == *choice_.only, 0};
  if (facts.shown && choice_.starredOnly) facts.shown = marks.starred && marks.starred(row.plate);
  if (facts.shown && choice_.plates) facts.shown = choice_.plates->contains(Text(row.plate));
  switch (choice_.order) {
    case ViewOrder::List:
    case ViewOrder::Plate:
      break;
    case ViewOrder::Id:
      facts.key = row.id;
      break;
    case ViewOrder::Status:
      facts.key = static_cast<std::uint32_t>(kind);
      break;
    case ViewOrder::Score:
      facts.key = kScores - 1 - (index < marks.scores.size() ? marks.scores[index] : 0u);
      break;
    case ViewOrder::Note:
      facts.key = row.noteKey;
      if (row.noteKey >= noteTexts_.size()) noteTexts_.resize(row.noteKey + 1);
      if (!noteTexts_[row.noteKey]) {
        noteTexts_[row.noteKey] = Text(row.note);
        notesChanged_ = true;
      }
      break;
  }
  return facts;
}

// Few distinct texts: ranked once, and again only when a new one comes.
void QueryView::RankNotes() {
  if (!notesChanged_) return;
  notesChanged_ = false;
  std::vector<std::uint32_t> keys;
  for (std::uint32_t k = 0; k < noteTexts_.size(); ++k) {
    if (noteTexts_[k]) keys.push_back(k);
  }
  std::sort(keys.begin(), keys.end(),
            [&](std::uint32_t a, std::uint32_t b) { return *noteTexts_[a] < *noteTexts_[b]; });
  noteRanks_.assign(noteTexts_.size(), 0);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const bool same = i > 0 && *noteTexts_[keys[i]] == *noteTexts_[keys[i - 1]];
    noteRanks_[keys[i]] = same ? noteRanks_[keys[i - 1]] : static_cast<std::uint32_t>(i);
  }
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

void QueryView::SortPlates(std::vector<PlateKey> added) {
  auto less = [this](const PlateKey& a, const PlateKey& b) { return PlateLess(a, b); };
  std::sort(added.begin(), added.end(), less);
  if (plateKeys_.empty()) {
    plateKeys_ = std::move(added);
  } else if (!added.empty()) {
    // Appended rows are merged into the kept order.
    std::vector<PlateKey> merged;
    merged.reserve(plateKeys_.size() + added.size());
    std::merge(plateKeys_.begin(), plateKeys_.end(), added.begin(), added.end(),
               std::back_inserter(merged), less);
    plateKeys_ = std::move(merged);
  }
  for (std::size_t i = 0; i < plateKeys_.size(); ++i) {
    keys_[plateKeys_[i].row] = static_cast<std::uint32_t>(i);
  }
}

void QueryView::Build(const QueryList& list, const ViewChoice& choice, bool rowsKept,
                      const ViewMarks& marks) {
  choice_ = choice;
  const bool byPlate = choice.order == ViewOrder::Plate;
  std::vector<PlateKey> added;
  // Every row in the 靓号分 order needs nothing of the rows but their number: the keys are the
  // scores. Reading a million rows would hold the window far longer than sorting them.
  const bool byScoresAlone =
      choice.order == ViewOrder::Score && !choice.only && !choice.starredOnly && !choice.plates;
  if (byScoresAlone) {
    std::uint64_t layout = 0;
    std::size_t rows = 0;
    do {
      layout = list.Layout();
      rows = list.Size();
    } while (list.Layout() != layout);  // the rows moved meanwhile
    if (!rowsKept || layout != plateLayout_ || plateKeys_.size() > rows) {
      plateKeys_.clear();
      longPlates_.clear();
    }
    noteTexts_.clear();
    notesChanged_ = true;
    shown_.assign(rows, 1);
    keys_.resize(rows);
    ScoreKeys(marks);
    layout_ = layout;
  }
  while (!byScoresAlone) {
    const std::uint64_t layout = list.Layout();
    if (!rowsKept || layout != plateLayout_) {
      plateKeys_.clear();
      longPlates_.clear();
    }
    noteTexts_.clear();
    notesChanged_ = true;
    shown_.clear();
    keys_.clear();
    added.clear();
    const std::size_t known = plateKeys_.size();
    std::uint32_t index = 0;
    const std::uint64_t read = list.Visit(0, SIZE_MAX, [&](const QueryRowView& row) {
      const Facts facts = FactsOf(row, index, marks);
      shown_.push_back(facts.shown);
      keys_.push_back(facts.key);
      if (byPlate && index >= known) {
        added.push_back(MakeKey(row.plate, index));
        if (row.plate.size() > kKeyBytes) longPlates_.insert_or_assign(index, Text(row.plate));
      }
      ++index;
    });
    // Rows moved while they were read, or fewer rows than the kept plate order: read again.
    if (read == layout && known <= shown_.size()) {
      layout_ = layout;
      break;
    }
    rowsKept = false;
  }
  if (byPlate) {
    SortPlates(std::move(added));
    plateLayout_ = layout_;
  }
  RankNotes();
  Order(byScoresAlone);
  built_ = true;
}

void QueryView::Update(const QueryList& list, std::span<const RowRange> changed,
                       const ViewMarks& marks, const std::function<void()>& beforeMove) {
  auto rebuild = [&] {
    if (beforeMove) beforeMove();
    Build(list, choice_, true, marks);
  };
  if (!built_ || list.Layout() != layout_) return rebuild();
  const std::size_t known = shown_.size();

  // The changed rows in order, each once.
  std::vector<RowRange> ranges;
  std::size_t total = 0;
  for (RowRange r : changed) {
    if (r.first >= known) continue;
    r.count = std::min(r.count, known - r.first);
    if (r.count) ranges.push_back(r);
    total += r.count;
  }
  if (total > known / 2) return rebuild();  // a pass over all is no dearer
  std::sort(ranges.begin(), ranges.end(),
            [](const RowRange& a, const RowRange& b) { return a.first < b.first; });
  // Rows a few apart are read in one go: re-reading an unchanged row costs less than a visit.
  constexpr std::size_t kJoinGap = 64;
  std::size_t merged = 0;
  for (const RowRange& r : ranges) {
    if (merged && r.first <= ranges[merged - 1].first + ranges[merged - 1].count + kJoinGap) {
      RowRange& last = ranges[merged - 1];
      last.count = std::max(last.first + last.count, r.first + r.count) - last.first;
    } else {
      ranges[merged++] = r;
    }
  }
  ranges.resize(merged);

  // Read them, and the appended rows.
  const bool byPlate = choice_.order == ViewOrder::Plate;
  std::vector<std::uint32_t> read;
  std::vector<Facts> facts;
  std::vector<PlateKey> added;
  read.reserve(total);
  facts.reserve(total);
  for (const RowRange& r : ranges) {
    std::uint32_t index = static_cast<std::uint32_t>(r.first);
    if (list.Visit(r.first, r.count, [&](const QueryRowView& row) {
          read.push_back(index);
          facts.push_back(FactsOf(row, index++, marks));
        }) != layout_) {
      return rebuild();
    }
  }
  std::uint32_t index = static_cast<std::uint32_t>(known);
  if (list.Visit(known, SIZE_MAX, [&](const QueryRowView& row) {
        if (byPlate) {
          added.push_back(MakeKey(row.plate, index));
          if (row.plate.size() > kKeyBytes) longPlates_.insert_or_assign(index, Text(row.plate));
        }
        read.push_back(index);
        facts.push_back(FactsOf(row, index++, marks));
      }) != layout_) {
    return rebuild();
  }
  const std::size_t n = index;

  // Only the rows that leave, come, or change their key move; a changed row that keeps its
  // place (a new colour, or a status under the plate order) leaves the order as it is.
  moving_.resize((n + 63) / 64, 0);
  std::size_t leaving = 0;
  std::vector<std::uint32_t> comers;
  for (std::size_t k = 0; k < read.size(); ++k) {
    const std::uint32_t r = read[k];
    const bool was = r < known && shown_[r];
    const bool rekeyed = r < known && !byPlate && keys_[r] != facts[k].key;
    if (was && (!facts[k].shown || rekeyed)) {
      moving_[r / 64] |= std::uint64_t{1} << (r % 64);
      ++leaving;
    }
    if (facts[k].shown && (!was || rekeyed)) comers.push_back(r);
  }
  if ((leaving || !comers.empty()) && beforeMove) beforeMove();
  shown_.resize(n);
  keys_.resize(n);
  for (std::size_t k = 0; k < read.size(); ++k) {
    shown_[read[k]] = facts[k].shown;
    if (!byPlate) keys_[read[k]] = facts[k].key;
  }
  if (byPlate && !added.empty()) SortPlates(std::move(added));  // the kept rows keep their ranks
  RankNotes();
  if (!leaving && comers.empty()) return;

  // The other rows keep their order: the leaving ones are taken out...
  if (leaving) {
    auto isMoving = [this](std::uint32_t r) { return (moving_[r / 64] >> (r % 64)) & 1; };
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), isMoving), rows_.end());
    for (std::uint32_t r : read) moving_[r / 64] = 0;
  }
  // ...and the coming ones, sorted as numbers (key above, row below), go where they belong,
  // found by galloping from the last one.
  std::vector<std::uint64_t> sorted(comers.size());
  for (std::size_t k = 0; k < comers.size(); ++k) {
    sorted[k] = std::uint64_t{SortKey(comers[k])} << 32 | comers[k];
  }
  std::sort(sorted.begin(), sorted.end());
  if (choice_.descending) std::reverse(sorted.begin(), sorted.end());
  for (std::size_t k = 0; k < sorted.size(); ++k) comers[k] = static_cast<std::uint32_t>(sorted[k]);
  auto less = [this](std::uint32_t a, std::uint32_t b) { return Less(a, b); };
  const std::size_t out = rows_.size();
  std::vector<std::size_t> at(comers.size());
  std::size_t from = 0;
  for (std::size_t k = 0; k < comers.size(); ++k) {
    std::size_t lo = from, hi = from, step = 1;
    while (hi < out && less(rows_[hi], comers[k])) {
      lo = hi + 1;
      hi = std::min(out, hi + step);
      step *= 2;
    }
    from = static_cast<std::size_t>(
        std::lower_bound(rows_.begin() + lo, rows_.begin() + hi, comers[k], less) - rows_.begin());
    at[k] = from;
  }
  rows_.resize(out + comers.size());
  std::size_t restEnd = out, write = rows_.size();
  for (std::size_t k = comers.size(); k-- > 0;) {
    std::copy_backward(rows_.begin() + at[k], rows_.begin() + restEnd, rows_.begin() + write);
    write -= restEnd - at[k];
    rows_[--write] = comers[k];
    restEnd = at[k];
  }
}

void QueryView::Rescore(const QueryList& list, std::span<const RowRange> changed,
                        const ViewMarks& marks) {
  if (!built_ || choice_.order != ViewOrder::Score || choice_.starredOnly ||
      list.Layout() != layout_) {
    return Build(list, choice_, true, marks);
  }
  Update(list, changed, marks);  // the changed and appended rows, shown or not
  ScoreKeys(marks);
  Order(false);
}

void QueryView::ScoreKeys(const ViewMarks& marks) {
  const std::size_t scored = std::min(keys_.size(), marks.scores.size());
  for (std::size_t r = 0; r < scored; ++r) keys_[r] = kScores - 1 - marks.scores[r];
  std::fill(keys_.begin() + static_cast<std::ptrdiff_t>(scored), keys_.end(),
            kScores - 1);  // rows past the scores count as 0
}

void QueryView::Order(bool allShown) {
  const std::size_t n = shown_.size();
  std::vector<std::uint32_t> order;
  auto listOrder = [&] {
    order.resize(n);
    std::iota(order.begin(), order.end(), 0u);
  };
  auto keyOf = [this](std::uint32_t r) { return static_cast<std::size_t>(SortKey(r)); };
  switch (choice_.order) {
    case ViewOrder::List:
      listOrder();
      break;
    case ViewOrder::Plate:
      order.resize(n);
      for (std::size_t i = 0; i < n; ++i) order[i] = plateKeys_[i].row;
      break;
    case ViewOrder::Id:
      listOrder();
      std::stable_sort(order.begin(), order.end(),
                       [&](std::uint32_t a, std::uint32_t b) { return keys_[a] < keys_[b]; });
      break;
    case ViewOrder::Status:
      order = CountingSort(n, kResultKinds, keyOf);
      break;
    case ViewOrder::Score:
      order = CountingSort(n, kScores, keyOf);
      break;
    case ViewOrder::Note:
      order = CountingSort(n, noteRanks_.size(), keyOf);
      break;
  }
  if (choice_.descending) std::reverse(order.begin(), order.end());

  if (allShown) {
    rows_ = std::move(order);
  } else {
    rows_.clear();
    for (std::uint32_t r : order) {
      if (shown_[r]) rows_.push_back(r);
    }
  }
}

// The view is in the order of Less: a shown row is found by halving.
std::optional<std::size_t> QueryView::ViewRow(std::size_t row) const {
  if (row >= shown_.size() || !shown_[row]) return std::nullopt;
  const auto r = static_cast<std::uint32_t>(row);
  const auto at = std::lower_bound(rows_.begin(), rows_.end(), r,
                                   [this](std::uint32_t a, std::uint32_t b) { return Less(a, b); });
  if (at == rows_.end() || *at != r) return std::nullopt;
  return static_cast<std::size_t>(at - rows_.begin());
}

std::vector<std::optional<std::size_t>> QueryView::ViewRows(
    std::span<const std::size_t> rows) const {
  std::vector<std::optional<std::size_t>> out;
  out.reserve(rows.size());
  // A search costs about 20 steps of the order; past a few rows one pass over the view is less.
  constexpr std::size_t kSearched = 256;
  if (rows.size() <= kSearched || rows.size() * 20 < rows_.size()) {
    for (std::size_t r : rows) out.push_back(ViewRow(r));
    return out;
  }
  std::vector<std::int32_t> at(shown_.size(), -1);
  for (std::size_t i = 0; i < rows_.size(); ++i) at[rows_[i]] = static_cast<std::int32_t>(i);
  for (std::size_t r : rows) {
    if (r < at.size() && at[r] >= 0) {
      out.push_back(static_cast<std::size_t>(at[r]));
    } else {
      out.push_back(std::nullopt);
    }
  }
  return out;
}

}  // namespace cheyu
