// The numbers' history: one row per number through harvests that bring, lose and bring back
// numbers, and the rows survive the session file being closed and opened again beside the
// store's own tables.
#include "session/number_history.h"

#include <gtest/gtest.h>

#include "session/history_table.h"
#include "session/session_store.h"
#include "session_dir.h"

namespace cheyu::test {
namespace {

struct Harvest {
  const char* at;
  std::vector<Text> seen;
  // What the merge reports, then the rows' times after it: plate, first, last, gone, back.
  std::vector<Text> added, back, gone;
  bool firstHarvest;
};

TEST(NumberHistory, OneRowPerNumberThroughComingAndGoing) {
  const std::vector<Harvest> harvests = {
      {"d 01", {"A1", "A2", "", "A2"}, {"A1", "A2"}, {}, {}, true},
      {"d 02", {"A1", "A3"}, {"A3"}, {}, {"A2"}, false},
      {"d 03", {"A1", "A3"}, {}, {}, {}, false},
      {"d 04", {"A2", "A3"}, {}, {"A2"}, {"A1"}, false},
      {"d 05", {"A2", "A3", "A1"}, {}, {"A1"}, {}, false},
  };
  std::vector<NumberHistoryRow> rows = {{"other", "02", "A1", "d 00", "d 00", {}, {}}};
  for (const Harvest& h : harvests) {
    SCOPED_TRACE(h.at);
    HistoryMerge m = MergeHarvest(rows, "glbm", "02", h.seen, h.at);
    EXPECT_EQ(m.added, h.added);
    EXPECT_EQ(m.back, h.back);
    EXPECT_EQ(m.gone, h.gone);
    EXPECT_EQ(m.firstHarvest, h.firstHarvest);
  }
  const std::vector<NumberHistoryRow> expected = {
      {"other", "02", "A1", "d 00", "d 00", {}, {}},  // another authority: untouched
      {"glbm", "02", "A1", "d 01", "d 05", "d 04", "d 05"},
      {"glbm", "02", "A2", "d 01", "d 05", "d 02", "d 04"},
      {"glbm", "02", "A3", "d 02", "d 05", {}, {}},
  };
  EXPECT_EQ(rows, expected);
}

TEST(NumberHistory, KeptInTheSessionFileBesideTheStore) {
  SessionDir dir;
  const std::string file = dir.path() + "/session.sqlite3";
  std::vector<NumberHistoryRow> rows;
  {
    SessionStore store(dir.path(), {});
    auto table = HistoryTable::Open(file);
    ASSERT_TRUE(table);
    HistoryMerge m = MergeHarvest(rows, "g", "02", {"浙A88888", "浙A12345"}, "2026-12-20 10:00:00");
    MergeHarvest(rows, "g", "02", {"浙A88888"}, "2026-12-20 10:10:00");
    ASSERT_TRUE(table->Write(rows));
    ASSERT_TRUE(table->WriteSetting({true, 15, true}));
    store.SaveInputs({3, "8", "4", 1, 0});
    EXPECT_TRUE(store.Flush());
  }
  SessionStore again(dir.path(), {});
  EXPECT_EQ(again.TakeRestored().inputs, (SessionInputs{3, "8", "4", 1, 0}));
  EXPECT_EQ(HistoryTable::ReadOnly(file), rows);
  auto table = HistoryTable::Open(file);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->Rows(), rows);
  EXPECT_EQ(table->Setting(), (WatchSetting{true, 15, true}));
}

}  // namespace
}  // namespace cheyu::test
