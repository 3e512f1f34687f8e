// The starred plates, their notes and 我的数字 come back after a restart, also in a session
// written before the program kept them.
#include "session/choice_tables.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "session/session_database.h"
#include "session/session_store.h"
#include "session_dir.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

TEST(ChoiceTables, ComeBackAfterARestart) {
  SessionDir dir;
  const ChoiceRecord first{{{Gbk("京A88888"), Gbk("给爸爸")}, {Gbk("京B12345"), {}}}, "0818"};
  const ChoiceRecord second{{{Gbk("京B12345"), Gbk("备用")}}, "0818,6688"};
  for (const ChoiceRecord* record : {&first, &second}) {
    {
      SessionStore store(dir.path(), {});
      ASSERT_TRUE(store.IsOpen());
      store.SaveChoice(*record);
    }  // closing writes what is pending
    SessionStore store(dir.path(), {});
    EXPECT_EQ(store.TakeRestored().choice, *record);
  }
}

TEST(ChoiceTables, ASessionWithoutThemOpensAsItIs) {
  SessionDir dir;
  {
    SegmentList segments;
    QueryList queries;
    SessionStore store(dir.path(), {});
    store.Watch(segments, queries);
    queries.Append(std::vector<Text>{Gbk("京A12345")}, "2024-03-07", RowNumbering::OneBased);
  }
  // The file as a program before the starred plates left it.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dir.file().string().c_str(), &db), SQLITE_OK);
  EXPECT_EQ(
      sqlite3_exec(db, "DROP TABLE starred; DROP TABLE my_numbers;", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);

  std::optional<SessionContents> read =
      SessionDatabase::ReadOnly(dir.path() + "/" + kSessionFileName);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->queries.size(), 1u);
  EXPECT_EQ(read->choice, ChoiceRecord{});
  {
    SessionStore store(dir.path(), {});
    SessionContents back = store.TakeRestored();
    EXPECT_EQ(back.queries.size(), 1u);
    EXPECT_EQ(back.choice, ChoiceRecord{});
    store.SaveChoice({{{Gbk("京A12345"), {}}}, {}});
  }
  EXPECT_TRUE(dir.OtherFiles().empty());  // nothing was moved aside
  SessionStore store(dir.path(), {});
  EXPECT_EQ(store.TakeRestored().choice.starred.size(), 1u);
}

}  // namespace
}  // namespace cheyu::test
