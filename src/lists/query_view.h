#pragma once
// A view of 超级列表框3: the real rows in a chosen order, only those of a chosen result. The view
// holds row indices, never rows: ticks, colours and every list command stay on the real rows.
//
// Rebuilding after the rows changed costs one pass over the list for every order but the plate
// order, whose sort is kept while only statuses and texts change (a query run) and extended
// when rows are appended, so that a shown view can follow a running query.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lists/query_list.h"
#include "lists/result_kind.h"

namespace cheyu {

// Score: the highest 靓号分 first.
enum class ViewOrder : std::uint8_t { List, Id, Plate, Note, Status, Score };

struct ViewChoice {
  ViewOrder order = ViewOrder::List;
  bool descending = false;
  std::optional<ResultKind> only;  // nothing: every row
  bool starredOnly = false;        // 收藏: only the rows whose plate is starred
  // Only the rows whose plate is in it (the numbers' history: 今日新增, 已消失); null: every row.
  // Whoever makes the choice keeps the set alive while the choice is in use.
  const std::unordered_set<Text>* plates = nullptr;
  friend bool operator==(const ViewChoice&, const ViewChoice&) = default;
};

// What the view cannot read from the rows themselves.
struct ViewMarks {
  std::span<const std::uint8_t> scores;  // 靓号分 by real row; rows past the end count as 0
  std::function<bool(std::string_view plate)> starred = {};  // no function: nothing starred
};

// The first 16 bytes of a plate as two big-endian numbers (zero-padded) and its length: when
// the numbers differ they order the plates bytewise; when they are equal the shorter plate comes
// first, unless both are longer than 16 bytes (the plates of this system are far shorter), which
// are then told apart by their whole text.
struct PlateKey {
  std::uint64_t high, low;
  std::uint32_t length;
  std::uint32_t row;
};

class QueryView {
 public:
  // True when the view shows every row in list order (nothing to map).
  static bool IsIdentity(const ViewChoice& choice) {
    return choice.order == ViewOrder::List && !choice.descending && !choice.only &&
           !choice.starredOnly && !choice.plates;
  }

  // Builds the view of `list` for `choice`. `rowsKept` says the rows that were there at the last
  // build are still the same rows with the same plates (only appended to, or changed in status,
  // colour or column 2): the plate order is then reused.
  void Build(const QueryList& list, const ViewChoice& choice, bool rowsKept,
             const ViewMarks& marks = {});

  std::size_t Size() const { return rows_.size(); }
  // The real row shown at `viewRow`.
  std::size_t RealRow(std::size_t viewRow) const { return rows_[viewRow]; }
  // The view row of real row `row`, if it is shown.
  std::optional<std::size_t> ViewRow(std::size_t row) const;

 private:
  struct Snapshot {
    std::vector<std::uint32_t> ids;       // ordered by Id only
    std::vector<std::uint32_t> noteKeys;  // ordered by column 2 only
    std::vector<ResultKind> kinds;
    std::vector<bool> starred;   // when only starred rows are shown
    std::vector<bool> inPlates;  // with a plate set only
  };
  Snapshot Take(const QueryList& list, const ViewChoice& choice, const ViewMarks& marks) const;
  void SortPlates(const QueryList& list, bool rowsKept);
  bool PlateLess(const PlateKey& a, const PlateKey& b) const;

  std::vector<std::uint32_t> rows_;     // view row to real row
  std::vector<std::int32_t> viewRows_;  // real row to view row, -1 when hidden
  std::vector<PlateKey> plateKeys_;     // every real row by plate, kept between builds
  std::unordered_map<std::uint32_t, Text> longPlates_;  // rows whose plates the key cannot hold
};

}  // namespace cheyu
