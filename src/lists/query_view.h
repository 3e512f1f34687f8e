#pragma once
// A view of 超级列表框3: the real rows in a chosen order, only those of a chosen result. The view
// holds row indices, never rows: ticks, colours and every list command stay on the real rows.
//
// A shown view follows a running query without a pass over the list: it keeps each row's key
// and whether it is shown, re-reads only the rows that changed or were appended, and moves
// those into or out of place. The plate order is kept while only statuses and texts change and
// extended when rows are appended; a command that moves or replaces rows builds anew.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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

// Rows [first, first + count) of a list.
struct RowRange {
  std::size_t first = 0;
  std::size_t count = 0;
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
  // Brings the last built view up to date when only the rows of `changed` changed (in status,
  // colour or column 2) and rows were appended: reads just those rows and moves them into or out
  // of place, giving the view Build gives. After rows were moved or replaced (the list's
  // Layout() changed) it builds in full. `marks` are those of the last build, extended to the
  // appended rows: a change of the marks of kept rows (a star, a score) needs a Build.
  // `beforeMove` is called once before the shown rows or their order change, while the view
  // still answers as before; when nothing moves (a colour, a status under the plate order) it is
  // not called.
  void Update(const QueryList& list, std::span<const RowRange> changed, const ViewMarks& marks = {},
              const std::function<void()>& beforeMove = {});
  // The scores of `marks` are newer (another 我的数字), and the rows of `changed` changed as for
  // Update: in the 靓号分 order the rows are sorted anew by the newer scores without reading them
  // all again (a million rows under 显示 可用 would hold the window too long); any other view is
  // built in full.
  void Rescore(const QueryList& list, std::span<const RowRange> changed, const ViewMarks& marks);

  std::size_t Size() const { return rows_.size(); }
  // The real row shown at `viewRow`.
  std::size_t RealRow(std::size_t viewRow) const { return rows_[viewRow]; }
  // The view row of real row `row`, if it is shown (a search of the order: a few µs).
  std::optional<std::size_t> ViewRow(std::size_t row) const;
  // The view rows of many real rows at once (the rows a selection holds): no dearer than one
  // pass over the view.
  std::vector<std::optional<std::size_t>> ViewRows(std::span<const std::size_t> rows) const;

 private:
  // What the view needs of one row: whether the choice shows it, and its sort key (Id, column
  // 2's text number, result, the highest score first, or nothing for the list and plate
  // orders).
  struct Facts {
    bool shown;
    std::uint32_t key;
  };
  Facts FactsOf(const QueryRowView& row, std::size_t index, const ViewMarks& marks);
  void RankNotes();
  // rows_ from shown_ and keys_ in the order of choice_; `allShown` when every row is.
  void Order(bool allShown);
  // keys_ of every row from the scores of `marks`.
  void ScoreKeys(const ViewMarks& marks);
  // The plate keys of every row, sorted; rows from plateKeys_.size() on are read from the list
  // and merged in. Sets keys_ to each row's place in that order.
  void SortPlates(std::vector<PlateKey> added);
  bool PlateLess(const PlateKey& a, const PlateKey& b) const;
  // The view's order of two real rows: by key, equal keys in list order; reversed when
  // descending.
  bool Less(std::uint32_t a, std::uint32_t b) const {
    if (choice_.descending) std::swap(a, b);
    const std::uint32_t ka = SortKey(a), kb = SortKey(b);
    return ka != kb ? ka < kb : a < b;
  }
  std::uint32_t SortKey(std::uint32_t row) const {
    switch (choice_.order) {
      case ViewOrder::List:
        return 0;
      case ViewOrder::Note:
        return noteRanks_[keys_[row]];
      default:
        return keys_[row];
    }
  }
  void ReadAppended(const QueryList& list, std::vector<PlateKey>& added,
                    std::vector<std::pair<std::uint32_t, Facts>>& facts, std::uint64_t& layout);

  ViewChoice choice_;
  bool built_ = false;
  std::uint64_t layout_ = 0;           // the list's Layout() the view was built on
  std::vector<std::uint32_t> rows_;    // view row to real row
  std::vector<std::uint8_t> shown_;    // by real row
  std::vector<std::uint32_t> keys_;    // by real row: the key of Facts, or the plate rank
  std::vector<std::uint64_t> moving_;  // a bit by real row, set only inside Update
  // Column 2's texts by their number in the list, and their rank among each other.
  std::vector<std::optional<Text>> noteTexts_;
  std::vector<std::uint32_t> noteRanks_;
  bool notesChanged_ = false;
  std::vector<PlateKey> plateKeys_;  // every real row by plate, kept between builds
  std::uint64_t plateLayout_ = 0;    // the Layout() of plateKeys_
  std::unordered_map<std::uint32_t, Text> longPlates_;  // rows whose plates the key cannot hold
};

}  // namespace cheyu
