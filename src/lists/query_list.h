#pragma once
// 超级列表框3: the candidate and imported plate numbers with their query results. Thread-safe:
// the filter, the import and the query workers append and update rows while the UI paints and
// runs the list commands. The plate cell colours live in the rows, so they follow their rows when
// rows are deleted.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lists/compact_text.h"
#include "lists/list_port.h"
#include "lists/row_status.h"
#include "text/text.h"

namespace cheyu {

// How the "Id" column of appended rows is numbered: the row's 0-based index plus 1 (candidates,
// de-duplication, renumbering) or the index itself (import).
enum class RowNumbering { OneBased, ZeroBased };

// The columns of 超级列表框3.
inline constexpr int kIdColumn = 0;     // "Id"
inline constexpr int kPlateColumn = 1;  // "号牌"
inline constexpr int kNoteColumn = 2;   // "投放日期"

struct QueryRow {
  std::uint32_t id = 0;  // kIdColumn, shown in decimal
  Text plate;            // kPlateColumn
  // kNoteColumn: where the number came from (its release date, or "由外部导入" for an import),
  // then the service's answer or failure text.
  Text note;
  bool checked = false;
  RowStatus status = RowStatus::None;
  // When the row last got an answer (seconds since 1970 UTC); 0 when it never had one.
  std::uint32_t answeredAt = 0;
  // A query run has taken the row on and its answer has not come yet (继续查询 asks these).
  bool owed = false;
};

// A whole row as the session store keeps it: the row and the colour of its plate cell.
struct QueryRowRecord {
  QueryRow row;
  std::optional<CellColour> plateColour;
};

// A row as seen inside Visit; the views are valid only during the callback.
struct QueryRowView {
  std::uint32_t id;
  std::string_view plate;
  std::string_view note;
  bool checked;
  RowStatus status;
  std::uint32_t answeredAt = 0;
  std::optional<CellColour> plateColour = {};  // the colour record of kPlateColumn, if any
  std::uint32_t noteKey = 0;                   // equal for rows whose column 2 texts are equal
  bool owed = false;                           // see QueryRow::owed
};

// A row a query has taken: where it was, the list's layout then and its plate, so that the
// answer finds the row again after 删除选中 or 去除重复 moved it, and finds none once it is gone.
struct RowTicket {
  std::size_t index = 0;
  std::uint64_t layout = 0;
  Text plate;
};

// What becomes of a taken row.
enum class TicketEnd {
  Keep,      // still being asked
  Settle,    // answered (or failed for good): no longer owed
  GiveBack,  // not asked after all (the service is out): owed again, without colour
};

// The changes an answer makes to its row; what is not given stays.
struct RowAnswer {
  std::optional<RowStatus> status;
  std::optional<Text> note;
  std::optional<Colour> plateColour;  // kPlateColumn's background, on black text
  std::uint32_t answeredAt = 0;       // seconds since 1970 UTC; 0 leaves the time as it is
  TicketEnd end = TicketEnd::Settle;
};

class QueryList {
 public:
  static constexpr int kColumnCount = 3;

  std::size_t Size() const;
  std::optional<QueryRow> Row(std::size_t row) const;
  // The text a column shows; empty for a row or column that does not exist.
  Text CellText(std::size_t row, int column) const;
  Text Plate(std::size_t row) const { return CellText(row, kPlateColumn); }
  bool Checked(std::size_t row) const;
  RowStatus Status(std::size_t row) const;

  // Appends one unticked row per plate, each with `note`, status None and no colour; returns
  // the index of the first new row. The numbering is applied under the list's lock, so rows
  // appended by two threads at once still carry their own index.
  std::size_t Append(std::span<const Text> plates, std::string_view note, RowNumbering numbering);

  // Calls `visit` for every row in order while holding the list's shared lock: `visit` must not
  // call into this list.
  void Visit(const std::function<void(const QueryRowView&)>& visit) const;
  // Visits rows [first, first + count) clipped to the list, as above; returns the Layout() the
  // visited rows belong to.
  std::uint64_t Visit(std::size_t first, std::size_t count,
                      const std::function<void(const QueryRowView&)>& visit) const;

  // Updates of one row; an index past the end is ignored (the row may have been deleted).
  void SetChecked(std::size_t row, bool checked);
  void SetStatus(std::size_t row, RowStatus status);
  void SetNote(std::size_t row, std::string_view text);
  // Every row's status back to None (start of a query run).
  void ResetStatuses();
  // Records when row `row` got its answer (seconds since 1970 UTC).
  void SetAnsweredAt(std::size_t row, std::uint32_t unixSeconds);
  std::uint32_t AnsweredAt(std::size_t row) const;

  // The rows a query run owes. 开始查询 owes every row: each goes back to status None, no
  // answer time and no colour. Other runs owe chosen rows (indices in order) as they stand.
  void MarkAllOwed();
  void MarkOwed(std::span<const std::uint32_t> rows);
  std::size_t OwedCount() const;
  // The first owed row from `cursor` on that no query is asking, taken for a query; the cursor
  // moves past it. A list command since the last call (the layout differs) starts the search
  // from the first row again.
  std::optional<RowTicket> TakeOwed(std::size_t& cursor, std::uint64_t& layout);
  // Applies `answer` to the row of `ticket`; false when that row is no longer in the list.
  bool Answer(const RowTicket& ticket, const RowAnswer& answer);

  // Copies of rows [first, first + count) clipped to the list, for the session store.
  std::vector<QueryRowRecord> Records(std::size_t first, std::size_t count) const;
  // Counts the commands that move or replace rows (not appends, not changes of a row), so that
  // a reader copying the list piece by piece can tell that every piece is of the same list, and
  // a query's answer that its row is where it was taken.
  std::uint64_t Layout() const { return layout_.load(std::memory_order_acquire); }
  // Records as above; `layout` gets the Layout() the copied rows belong to.
  std::vector<QueryRowRecord> Records(std::size_t first, std::size_t count,
                                      std::uint64_t& layout) const;
  // The plates of rows [first, first + count) clipped to the list, appended to `plates`.
  void Plates(std::size_t first, std::size_t count, std::vector<Text>& plates) const;
  // Replaces every row by `records` (the session restored at start). An owed row comes back
  // without colour: the query that had painted it grey never answered.
  void Restore(std::span<const QueryRowRecord> records);

  // Colours one cell (a later colour replaces the earlier one). Columns past the last are
  // ignored.
  void SetCellColour(std::size_t row, int column, Colour text, Colour background);
  // Removes every cell colour.
  void ResetCellColours();
  // The colour record of a cell, if it has one; a cell without one paints black on the list's own
  // background.
  std::optional<CellColour> CellColourAt(std::size_t row, int column) const;

  // The list commands of the popup menu "菜单".
  void TickAll();       // 全选
  void InvertTicks();   // 反选
  void DeleteTicked();  // 删除选中: remaining rows keep ticks, status and colours; Id renumbered
  void DeleteAll();     // 全部删除: no row and no colour remains
  // 去除重复: the first row of each key stays, with its tick, status, colours and answer time.
  void RemoveDuplicates();

  void AddObserver(ListPort* observer) { notifier_.AddObserver(observer); }
  void RemoveObserver(ListPort* observer) { notifier_.RemoveObserver(observer); }

 private:
  // 56 bytes per row; column 2 is an index into a table of distinct texts, since a million rows
  // share a handful of release dates and result texts.
  struct StoredRow {
    CompactText plate;
    std::uint32_t id = 0;
    std::uint32_t note = 0;
    std::uint32_t answeredAt = 0;
    RowStatus status() const { return static_cast<RowStatus>(statusValue); }
    std::uint8_t statusValue = 0;  // a RowStatus: one byte keeps the row at 56 bytes
    bool checked = false;
    std::uint8_t colouredColumns = 0;  // bit c set: colours[c] is a record
    std::uint8_t marks = 0;            // kOwed, kAsking
    CellColour colours[kColumnCount];
    bool owed() const { return marks & kOwed; }
    bool asking() const { return marks & kAsking; }
  };
  static constexpr std::uint8_t kOwed = 1, kAsking = 2;

  // Distinct column-2 texts; a deque keeps their addresses while it grows.
  class TextTable {
   public:
    std::uint32_t Intern(std::string_view text);
    std::string_view At(std::uint32_t index) const { return texts_[index]; }
    void Clear();

   private:
    std::deque<Text> texts_;
    std::unordered_map<std::string_view, std::uint32_t> index_;
  };

  // Blocks of rows: the store grows without moving the rows it holds, so that an append never
  // keeps readers (the shown list) waiting while a million rows are copied.
  using Rows = std::deque<StoredRow>;

  void NotifyAllChanged(std::size_t rows) const;
  // With the lock held: the row of `ticket` now, if it is still there.
  std::optional<std::size_t> Locate(const RowTicket& ticket) const;
  void CountOwed();

  mutable std::shared_mutex mutex_;
  Rows rows_;
  TextTable noteTexts_;
  bool anyColour_ = false;
  std::size_t owed_ = 0;                  // rows with kOwed
  std::atomic<std::uint64_t> layout_{0};  // changed only under the exclusive lock
  ListNotifier notifier_;
};

}  // namespace cheyu
