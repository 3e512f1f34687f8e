// The session store keeps both lists with their results, the overdue set and the inputs across
// a restart, follows the list commands, and never builds on a file it cannot use.
#include "session/session_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "session/session_restore.h"
#include "session_dir.h"
#include "support/file_bytes.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

struct Logged {
  std::vector<Text> lines;
  SessionStore::LogFn Fn() {
    return [this](const Text& line) { lines.push_back(line); };
  }
};

bool SameRows(const std::vector<QueryRowRecord>& a, const std::vector<QueryRowRecord>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const QueryRow &x = a[i].row, &y = b[i].row;
    if (x.id != y.id || x.plate != y.plate || x.note != y.note || x.checked != y.checked ||
        x.status != y.status || x.answeredAt != y.answeredAt || x.owed != y.owed ||
        a[i].plateColour != b[i].plateColour)
      return false;
  }
  return true;
}

// A query list with every kind of row: answered, failed, overdue, ticked, imported.
void FillQueries(QueryList& list) {
  list.Append(std::vector<Text>{Gbk("京A12345"), Gbk("京B67890"), Gbk("粤C00001")}, "2024-03-07",
              RowNumbering::OneBased);
  list.Append(std::vector<Text>{Gbk("京D11111"), Text()}, Gbk("由外部导入"),
              RowNumbering::ZeroBased);
  list.SetStatus(0, RowStatus::Available);
  list.SetCellColour(0, 1, kColourBlack, kColourAvailable);
  list.SetAnsweredAt(0, 1700000000);
  list.SetStatus(1, RowStatus::Occupied);
  list.SetCellColour(1, 1, kColourBlack, kColourOccupied);
  list.SetChecked(1, true);
  list.SetNote(2, Gbk("Err.失败"));
  list.SetCellColour(2, 1, kColourBlack, kColourQuerying);
  list.SetCellColour(3, 1, kColourBlack, kColourOverdue);
  list.SetChecked(4, true);
}

class SessionStoreTest : public ::testing::Test {
 protected:
  SessionDir dir;
  Logged log;

  SessionContents Reopen() {
    SessionStore store(dir.path(), log.Fn());
    EXPECT_TRUE(store.IsOpen());
    return store.TakeRestored();
  }
};

TEST_F(SessionStoreTest, EverythingComesBackAfterARestart) {
  SegmentList segments;
  QueryList queries;
  const OverdueRecord overdue{"4403", "02", "2024-03-07", {Gbk("粤B12345"), "", Gbk("粤B1234")}};
  const SessionInputs inputs{7, "8,68", "4", 1, 2};
  {
    SessionStore store(dir.path(), log.Fn());
    ASSERT_TRUE(store.IsOpen());
    EXPECT_TRUE(store.TakeRestored().queries.empty());
    store.Watch(segments, queries);
    segments.Append(Gbk("粤B1234*"), "2024-03-07 10:00");
    segments.Append(Gbk("粤B5*78"), "2024-03-08 10:00");
    segments.SetChecked(1, true);
    FillQueries(queries);
    store.SaveOverdue(overdue);
    store.SaveInputs(inputs);
  }  // no Flush: closing writes what is pending
  SessionContents back = Reopen();
  ASSERT_EQ(back.segments.size(), 2u);
  EXPECT_EQ(back.segments[0].segment, Gbk("粤B1234*"));
  EXPECT_EQ(back.segments[1].releaseTime, "2024-03-08 10:00");
  EXPECT_FALSE(back.segments[0].checked);
  EXPECT_TRUE(back.segments[1].checked);
  EXPECT_TRUE(SameRows(back.queries, queries.Records(0, kAll)));
  EXPECT_EQ(back.overdue, overdue);
  EXPECT_EQ(back.inputs, inputs);
  EXPECT_TRUE(log.lines.empty());

  SegmentList segments2;
  QueryList queries2;
  OverdueSet overdue2;
  auto line = RestoreSession(back, segments2, queries2, overdue2);
  EXPECT_EQ(line, Gbk("已恢复上次的数据：2个号段，5个号牌，其中1个可用"));
  EXPECT_TRUE(SameRows(queries2.Records(0, kAll), queries.Records(0, kAll)));
  EXPECT_EQ(queries2.CellColourAt(1, 1)->background, kColourOccupied);
  EXPECT_EQ(overdue2.Entries(), overdue.entries);
  EXPECT_EQ(segments2.Size(), 2u);
  EXPECT_FALSE(segments2.Checked(0));
  EXPECT_TRUE(segments2.Checked(1));  // the ticks come back with the rows
}

// What leaves nothing to write (watching the lists without a rewrite) is no change a Flush waits
// for: the store was written up to it.
TEST_F(SessionStoreTest, AFlushAfterNothingToWriteReturns) {
  SegmentList segments;
  QueryList queries;
  SessionStore store(dir.path(), log.Fn());
  store.SaveInputs({1, "8", "4", 0, 0});
  ASSERT_TRUE(store.Flush());
  store.Watch(segments, queries);
  auto flushed = std::async(std::launch::async, [&] { return store.Flush(); });
  const bool returned = flushed.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(returned) << "Flush still waits";
  if (!returned) store.SaveInputs({2, "8", "4", 0, 0});  // a write that lets it end
  flushed.get();
}

TEST_F(SessionStoreTest, NothingStoredGivesNoRestoreLine) {
  SegmentList segments;
  QueryList queries;
  OverdueSet overdue;
  EXPECT_FALSE(RestoreSession(Reopen(), segments, queries, overdue));
}

// Each command leaves the file holding the list as the command left it.
using Command = void (*)(QueryList&);
struct CommandCase {
  const char* name;
  Command command;
};

class SessionCommandTest : public SessionStoreTest,
                           public ::testing::WithParamInterface<CommandCase> {};

TEST_P(SessionCommandTest, FileFollowsTheList) {
  SegmentList segments;
  QueryList queries;
  {
    SessionStore store(dir.path(), log.Fn());
    store.Watch(segments, queries);
    FillQueries(queries);
    FillQueries(queries);
    store.Flush();
    GetParam().command(queries);
    store.Flush();
    EXPECT_TRUE(SameRows(Reopen().queries, queries.Records(0, kAll)));
  }
  EXPECT_TRUE(SameRows(Reopen().queries, queries.Records(0, kAll)));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SessionCommandTest,
    ::testing::Values(CommandCase{"DeleteTicked", [](QueryList& l) { l.DeleteTicked(); }},
                      CommandCase{"DeleteAll", [](QueryList& l) { l.DeleteAll(); }},
                      CommandCase{"RemoveDuplicates", [](QueryList& l) { l.RemoveDuplicates(); }},
                      CommandCase{"TickAll", [](QueryList& l) { l.TickAll(); }},
                      CommandCase{"ResetColoursAndStatuses",
                                  [](QueryList& l) {
                                    l.ResetCellColours();
                                    l.ResetStatuses();
                                  }},
                      CommandCase{
                          "ImportAfter",
                          [](QueryList& l) {
                            l.Append(std::vector<Text>{"x", "y"}, "z", RowNumbering::ZeroBased);
                          }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Changes of rows already in the file, written as they come in one write: whatever their order,
// nearness and repetition, the file holds each row as the list has it.
struct RowsChange {
  std::vector<std::uint32_t> rows;
  // One notification for them all (from the first row to the last) that marks them owed, or a
  // note of its own for each row, one notification each.
  bool together = false;
};
struct ChangeCase {
  const char* name;
  std::vector<RowsChange> changes;
};

std::vector<std::uint32_t> EveryNth(std::uint32_t first, std::uint32_t end, std::uint32_t n) {
  std::vector<std::uint32_t> rows;
  for (std::uint32_t r = first; r < end; r += n) rows.push_back(r);
  return rows;
}

class SessionChangedRowsTest : public SessionStoreTest,
                               public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(SessionChangedRowsTest, FileHoldsEveryRowAsTheListHasIt) {
  constexpr std::uint32_t kRows = 3000;
  SegmentList segments;
  QueryList queries;
  SessionStore store(dir.path(), log.Fn());
  store.Watch(segments, queries);
  std::vector<Text> plates;
  for (std::uint32_t i = 0; i < kRows; ++i) plates.push_back("A" + std::to_string(i));
  queries.Append(plates, "2024-03-07", RowNumbering::OneBased);
  ASSERT_TRUE(store.Flush());
  int note = 0;
  for (const RowsChange& change : GetParam().changes) {
    if (change.together) {
      queries.MarkOwed(change.rows);
    } else {
      for (std::uint32_t row : change.rows) queries.SetNote(row, "n" + std::to_string(++note));
    }
  }
  ASSERT_TRUE(store.Flush());
  EXPECT_TRUE(SameRows(Reopen().queries, queries.Records(0, kAll)));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SessionChangedRowsTest,
    ::testing::Values(
        ChangeCase{"EveryThirdRow", {{EveryNth(0, 3000, 3)}}},
        ChangeCase{"FarApart", {{{2999}}, {{5}}, {{1500, 1501}}, {{0}}}},
        ChangeCase{"Adjacent", {{EveryNth(10, 20, 1)}, {EveryNth(20, 30, 1), true}, {{9, 30}}}},
        ChangeCase{"Overlapping",
                   {{EveryNth(100, 150, 1), true},
                    {EveryNth(120, 200, 1)},
                    {{140, 260}, true},
                    {EveryNth(90, 300, 2)}}},
        ChangeCase{"Repeated",
                   {{{7, 8, 7, 7, 8}}, {EveryNth(0, 600, 3)}, {EveryNth(0, 600, 3)}, {{7}}}},
        ChangeCase{"BackToFront", {{{2999, 2000, 1000, 64, 63, 1}}, {{2998, 1999, 999, 2}}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A file the program cannot build on: moved aside untouched, the start is empty, the log says so.
struct DamageCase {
  const char* name;
  void (*damage)(const std::filesystem::path& file);
};

void SetUserVersion(const std::filesystem::path& file, int version) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
  std::string sql = "PRAGMA user_version = " + std::to_string(version);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

class SessionDamageTest : public SessionStoreTest,
                          public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SessionDamageTest, MovedAsideAndStartsEmpty) {
  {
    SegmentList segments;
    QueryList queries;
    SessionStore store(dir.path(), log.Fn());
    store.Watch(segments, queries);
    std::vector<Text> plates;
    for (int i = 0; i < 20000; ++i) plates.push_back("A" + std::to_string(i));
    queries.Append(plates, "2024-03-07", RowNumbering::OneBased);
  }
  // A checkpointed file, so that the damage is in the database itself.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file().string().c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  GetParam().damage(dir.file());
  const std::string damaged = ReadWholeFile(dir.file()).value_or("");

  SessionContents back = Reopen();
  EXPECT_TRUE(back.queries.empty());
  EXPECT_TRUE(back.segments.empty());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].rfind(Gbk("上次的数据无法读取，原文件已改名为 session-"), 0), 0u)
      << GbkToUtf8(log.lines[0]);
  // The moved file (its write-ahead log and index, if any, go with it under the same name).
  auto others = dir.OtherFiles();
  std::erase_if(others, [](const std::string& name) { return !name.ends_with(".sqlite3"); });
  ASSERT_EQ(others.size(), 1u);
  EXPECT_NE(log.lines[0].find(others[0]), Text::npos);
  EXPECT_EQ(ReadWholeFile(std::filesystem::path(dir.path()) / others[0]).value_or("?"), damaged);

  // The new file is a working store.
  log.lines.clear();
  {
    SegmentList segments;
    QueryList queries;
    SessionStore store(dir.path(), log.Fn());
    store.Watch(segments, queries);
    queries.Append(std::vector<Text>{"B1"}, "d", RowNumbering::OneBased);
  }
  EXPECT_EQ(Reopen().queries.size(), 1u);
  EXPECT_TRUE(log.lines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Damage, SessionDamageTest,
    ::testing::Values(DamageCase{"Truncated",
                                 [](const std::filesystem::path& f) {
                                   std::filesystem::resize_file(f,
                                                                std::filesystem::file_size(f) / 2);
                                 }},
                      DamageCase{"RandomBytes",
                                 [](const std::filesystem::path& f) {
                                   std::mt19937 random(7);
                                   std::string bytes(std::filesystem::file_size(f), '\0');
                                   for (char& c : bytes) c = static_cast<char>(random());
                                   WriteFile(f, bytes);
                                 }},
                      DamageCase{"NewerSchemaVersion",
                                 [](const std::filesystem::path& f) { SetUserVersion(f, 2); }},
                      DamageCase{"OtherProgramsDatabase",
                                 [](const std::filesystem::path& f) { SetUserVersion(f, 0); }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace cheyu::test
