// Opening a session file that is not plainly usable: a damaged page gives back what can be read
// before the file is moved aside; a file held by another process or in a folder that cannot be
// written is read and left as it is; rows stored under odd numbers are renumbered so that later
// writes never land on another row.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "files/file_io.h"
#include "lists/overdue_set.h"
#include "read_only_folder.h"
#include "session/session_database.h"
#include "session/session_restore.h"
#include "session/session_store.h"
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

std::vector<Text> Plates(int count) {
  std::vector<Text> plates;
  for (int i = 0; i < count; ++i) plates.push_back("A" + std::to_string(100000 + i));
  return plates;
}

void Sql(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A session of two segments and `rows` query rows, closed, its log folded into the file.
void WriteSession(const SessionDir& dir, int rows) {
  SegmentList segments;
  QueryList queries;
  SessionStore store(dir.path(), nullptr);
  store.Watch(segments, queries);
  segments.Append(Gbk("粤B1234*"), "2024-03-07 10:00");
  segments.Append(Gbk("粤B5*78"), "2024-03-08 10:00");
  queries.Append(Plates(rows), "2024-03-07", RowNumbering::OneBased);
}

TEST(SessionOpenTest, DamagedPageGivesBackTheReadableRows) {
  SessionDir dir;
  constexpr int kRows = 20000;
  WriteSession(dir, kRows);
  // One page in the middle of the rows overwritten (its size is in the file's header).
  std::string bytes = ReadFile(dir.file());
  ASSERT_GT(bytes.size(), 100u);
  const std::size_t page =
      static_cast<unsigned char>(bytes[16]) << 8 | static_cast<unsigned char>(bytes[17]);
  const std::size_t pages = bytes.size() / page;
  ASSERT_GT(pages, 20u);
  for (std::size_t i = 0; i < page; ++i) bytes[(pages / 2) * page + i] = static_cast<char>(0xA5);
  WriteFile(dir.file(), bytes);

  Logged log;
  std::optional<SessionStore> store;
  store.emplace(dir.path(), log.Fn());
  ASSERT_TRUE(store->IsOpen());
  SessionContents back = store->TakeRestored();
  // Most rows come back, in their order, none made up.
  EXPECT_EQ(back.segments.size(), 2u);
  EXPECT_GT(back.queries.size(), kRows * 9 / 10);
  EXPECT_LT(back.queries.size(), static_cast<std::size_t>(kRows));
  for (std::size_t i = 1; i < back.queries.size(); ++i)
    ASSERT_LT(back.queries[i - 1].row.plate, back.queries[i].row.plate) << i;
  EXPECT_EQ(back.queries.front().row.plate, "A100000");
  EXPECT_EQ(back.queries.back().row.plate, "A" + std::to_string(100000 + kRows - 1));

  // The user is told how many rows came back and where the old file is; it is there untouched.
  std::optional<Text> notice = store->TakeOpenNotice();
  ASSERT_TRUE(notice);
  const std::size_t rows = back.segments.size() + back.queries.size();
  EXPECT_NE(notice->find(Gbk("已读回其中") + std::to_string(rows) + Gbk("行")), Text::npos)
      << GbkToUtf8(*notice);
  ASSERT_EQ(log.lines, std::vector<Text>{*notice});
  auto others = dir.OtherFiles();
  std::erase_if(others, [](const std::string& n) { return !n.ends_with(".sqlite3"); });
  ASSERT_EQ(others.size(), 1u);
  EXPECT_NE(notice->find(others[0]), Text::npos);
  EXPECT_TRUE(ReadFile(dir.file().parent_path() / others[0]) == bytes);

  // The new file holds what came back.
  store.reset();
  SessionStore again(dir.path(), nullptr);
  EXPECT_FALSE(again.TakeOpenNotice());
  EXPECT_EQ(again.TakeRestored().queries.size(), back.queries.size());
}

// A file of an earlier version: 4096-byte pages, the resume row of its time in run_state, none
// of the tables added since. It opens as it is, gives its rows back and takes new changes, and
// keeps its pages and its tables.
TEST(SessionOpenTest, FileOfAnEarlierVersionOpensAndIsWritten) {
  SessionDir dir;
  Sql(dir.file(), R"(
    PRAGMA page_size = 4096;
    PRAGMA journal_mode = WAL;
    CREATE TABLE segments(idx INTEGER PRIMARY KEY, segment BLOB NOT NULL,
                          release_time BLOB NOT NULL, checked INTEGER NOT NULL);
    CREATE TABLE query_rows(idx INTEGER PRIMARY KEY, id INTEGER NOT NULL, plate BLOB NOT NULL,
                            column2 BLOB NOT NULL, flags INTEGER NOT NULL, colour INTEGER,
                            answered INTEGER NOT NULL);
    CREATE TABLE overdue(k INTEGER PRIMARY KEY CHECK (k = 0), authority BLOB NOT NULL,
                         plate_type BLOB NOT NULL, day BLOB NOT NULL);
    CREATE TABLE overdue_entries(idx INTEGER PRIMARY KEY, entry BLOB NOT NULL);
    CREATE TABLE inputs(k INTEGER PRIMARY KEY CHECK (k = 0), region INTEGER NOT NULL,
                        include BLOB NOT NULL, exclude BLOB NOT NULL, query_line INTEGER NOT NULL,
                        tab INTEGER NOT NULL);
    CREATE TABLE run_state(k INTEGER PRIMARY KEY CHECK (k = 0), resume_row INTEGER);
    INSERT INTO segments VALUES (0, 'B1234*', '2024-03-07 10:00', 1);
    INSERT INTO query_rows VALUES (0, 1, 'A100000', '2024-03-07', 0, NULL, 0),
                                  (1, 2, 'A100001', '2024-03-07', 0, NULL, 0),
                                  (2, 3, 'A100002', '2024-03-07', 0, NULL, 0);
    INSERT INTO inputs VALUES (0, 3, '8', '4', 1, 0);
    INSERT INTO run_state VALUES (0, 2);
    PRAGMA user_version = 1;
  )");
  auto readBack = [&] {
    Logged log;
    SegmentList segments;
    QueryList queries;
    OverdueSet overdue;
    {
      SessionStore store(dir.path(), log.Fn());
      EXPECT_TRUE(store.IsOpen());
      EXPECT_FALSE(store.TakeOpenNotice());
      RestoreSession(store.TakeRestored(), segments, queries, overdue);
    }
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(dir.OtherFiles().empty());  // nothing moved aside
    return std::pair{segments.Size(), queries.Records(0, kAll)};
  };
  auto [segmentCount, rows] = readBack();
  EXPECT_EQ(segmentCount, 1u);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].row.plate, "A100002");

  {
    SegmentList segments;
    QueryList queries;
    OverdueSet overdue;
    SessionStore store(dir.path(), nullptr);
    RestoreSession(store.TakeRestored(), segments, queries, overdue);
    store.Watch(segments, queries);
    queries.SetNote(1, Gbk("可用"));
    ASSERT_TRUE(store.Flush());
  }
  rows = readBack().second;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].row.note, Gbk("可用"));

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dir.file().string().c_str(), &db), SQLITE_OK);
  auto value = [&](const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    const std::int64_t v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    return v;
  };
  EXPECT_EQ(value("PRAGMA page_size"), 4096);
  EXPECT_EQ(value("SELECT resume_row FROM run_state"), 2);
  sqlite3_close(db);
}

// What keeps the file from being written for a while; it ends with the object.
class Hold {
 public:
  virtual ~Hold() = default;
};

// Another connection holds the file locked.
class LockHold : public Hold {
 public:
  explicit LockHold(const std::filesystem::path& file) {
    sqlite3_open(file.string().c_str(), &db_);
    locked_ = sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                           nullptr) == SQLITE_OK;
  }
  ~LockHold() override {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  bool locked_ = false;

 private:
  sqlite3* db_ = nullptr;
};

// No file of this process may grow past one byte: the disk is full.
class FullDiskHold : public Hold {
 public:
  FullDiskHold() {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = 1;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDiskHold() override { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

struct HeldCase {
  const char* name;
  std::unique_ptr<Hold> (*hold)(const std::filesystem::path& file);
  const char* why;   // in the box
  std::size_t rows;  // read all the same
};

class SessionHeldFileTest : public testing::TestWithParam<HeldCase> {};

TEST_P(SessionHeldFileTest, IsReadWithoutWritingAndNotMovedAside) {
  SessionDir dir;
  WriteSession(dir, 10);
  const std::string bytes = ReadFile(dir.file());
  {
    std::unique_ptr<Hold> hold = GetParam().hold(dir.file());
    Logged log;
    SessionStore store(dir.path(), log.Fn());
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.TakeRestored().queries.size(), GetParam().rows);
    std::optional<Text> notice = store.TakeOpenNotice();
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->find(Gbk(GetParam().why)), Text::npos) << GbkToUtf8(*notice);
    EXPECT_EQ(log.lines, std::vector<Text>{*notice});
  }
  EXPECT_TRUE(dir.OtherFiles().empty());
  EXPECT_TRUE(ReadFile(dir.file()) == bytes);
  SessionStore store(dir.path(), nullptr);
  EXPECT_TRUE(store.IsOpen());
  EXPECT_EQ(store.TakeRestored().queries.size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(
    Holds, SessionHeldFileTest,
    testing::Values(HeldCase{"LockedByAnother",
                             [](const std::filesystem::path& f) -> std::unique_ptr<Hold> {
                               auto hold = std::make_unique<LockHold>(f);
                               EXPECT_TRUE(hold->locked_);
                               return hold;
                             },
                             "会话数据库无法打开（文件正被另一个程序占用）", 0},
                    HeldCase{"DiskFull",
                             [](const std::filesystem::path&) -> std::unique_ptr<Hold> {
                               return std::make_unique<FullDiskHold>();
                             },
                             "会话文件只能读取（磁盘已满或文件不能写入）", 10}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A read-only folder: the session is read and kept as it is, and the user told why.
struct ReadOnlyCase {
  const char* name;
  bool logWithData;  // the last run ended without folding its log into the file
};

class SessionReadOnlyFolderTest : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(SessionReadOnlyFolderTest, IsReadAndLeftAsItIs) {
  if (getuid() != 0) GTEST_SKIP() << "needs root for a read-only bind mount";
  SessionDir dir;
  WriteSession(dir, 10);
  if (GetParam().logWithData) {
    // Rows 10 and 11 only in the write-ahead log, without its index file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file().string().c_str(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO query_rows SELECT idx + 10, id + 10, plate, column2, "
                           "flags, colour, answered FROM query_rows WHERE idx < 2",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::filesystem::remove(dir.file().string() + "-shm");
    ASSERT_GT(std::filesystem::file_size(dir.file().string() + "-wal"), 0u);
  }
  const std::size_t rows = GetParam().logWithData ? 12 : 10;
  ReadOnlyFolder readOnly(dir.file().parent_path());
  if (!readOnly.made()) GTEST_SKIP() << "cannot mount here";

  std::optional<SessionContents> read = SessionDatabase::ReadOnly(dir.file().string());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->queries.size(), rows);

  Logged log;
  {
    SessionStore store(dir.path(), log.Fn());
    EXPECT_FALSE(store.IsOpen());
    SessionContents back = store.TakeRestored();
    EXPECT_EQ(back.queries.size(), rows);
    EXPECT_EQ(back.segments.size(), 2u);
    std::optional<Text> notice = store.TakeOpenNotice();
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->find(Gbk("数据文件夹不能写入")), Text::npos) << GbkToUtf8(*notice);
    EXPECT_NE(notice->find(Gbk("本次的改动不会保存")), Text::npos) << GbkToUtf8(*notice);
  }
  EXPECT_EQ(log.lines.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionReadOnlyFolderTest,
                         testing::Values(ReadOnlyCase{"Closed", false},
                                         ReadOnlyCase{"LogWithData", true}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Rows stored at -1 and 0: restored as [A, B], and the next change of row 0 lands on A.
TEST(SessionOpenTest, OddRowNumbersAreRenumbered) {
  SessionDir dir;
  {
    SegmentList segments;
    QueryList queries;
    SessionStore store(dir.path(), nullptr);
    store.Watch(segments, queries);
    queries.Append(std::vector<Text>{"A", "B"}, "d", RowNumbering::OneBased);
  }
  Sql(dir.file(), "UPDATE query_rows SET idx = idx - 1");
  {
    SegmentList segments;
    QueryList queries;
    SessionStore store(dir.path(), nullptr);
    SessionContents back = store.TakeRestored();
    ASSERT_EQ(back.queries.size(), 2u);
    queries.Restore(back.queries);
    store.Watch(segments, queries);
    queries.SetStatus(0, RowStatus::Available);
  }
  SessionStore store(dir.path(), nullptr);
  SessionContents back = store.TakeRestored();
  ASSERT_EQ(back.queries.size(), 2u);
  EXPECT_EQ(back.queries[0].row.plate, "A");
  EXPECT_EQ(back.queries[0].row.status, RowStatus::Available);
  EXPECT_EQ(back.queries[1].row.plate, "B");
  EXPECT_EQ(back.queries[1].row.status, RowStatus::None);
}

}  // namespace
}  // namespace cheyu::test
