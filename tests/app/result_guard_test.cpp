// 全部删除, a new 开始查询 and the Delete key ask before they wipe answered results, and the
// Delete key deletes nothing when no row is ticked.
#include "app/clicks/result_guard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/clicks/query_run_context.h"
#include "app/settings/settings.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

// Ignores each call, so a run context can be built without real controls; the test reads the list
// and the thread count instead.
class SilentQueryPort : public QueryPort {
 public:
  void SetStartable(bool) override {}
  void SetStoppable(bool) override {}
  void SetRemainingText(const Text&) override {}
  void SetAvailableText(const Text&) override {}
  int CurrentLineIndex() override { return 0; }
  void RunFinished() override {}
  void ShowMessage(const Text&, const Text&, MessageIcon) override {}
};

// Keeps each box as its title followed by its text in UTF-8, which is why the expected boxes in
// the table begin with 温馨提示：.
class RecordingMessages : public MessagePort {
 public:
  void ShowMessage(const Text& text, const Text& title, MessageIcon) override {
    boxes.push_back(GbkToUtf8(title) + GbkToUtf8(text));
  }
  std::vector<std::string> boxes;
};

enum class Click { DeleteAll, Start, DeleteKey };

// Each case builds a fresh list of three rows, makes one click with a fixed answer and checks the
// question asked, the message box shown and whether the click took effect. Three rows against two
// results or two ticks keep the count in the question apart from the list size.
TEST(ResultGuard, AsksBeforeWipingResults) {
  const struct {
    const char* what;
    Click click;
    bool results;  // two rows hold results
    int ticked;
    bool yes;
    const char* question;  // null: none asked
    bool done;             // the rows were deleted, or the run started
    const char* box;
  } cases[] = {
      {"全部删除 of rows never queried", Click::DeleteAll, false, 0, false, nullptr, true, nullptr},
      {"全部删除 answered 否", Click::DeleteAll, true, 0, false,
       "温馨提示：列表中有2个已查询的结果，确定全部删除吗？", false, nullptr},
      {"全部删除 answered 是", Click::DeleteAll, true, 0, true,
       "温馨提示：列表中有2个已查询的结果，确定全部删除吗？", true, nullptr},
      {"开始查询 of rows never queried", Click::Start, false, 0, false, nullptr, true, nullptr},
      {"开始查询 answered 否", Click::Start, true, 0, false,
       "温馨提示：重新查询将清除已有的2个结果，确定吗？", false, nullptr},
      {"开始查询 answered 是", Click::Start, true, 0, true,
       "温馨提示：重新查询将清除已有的2个结果，确定吗？", true, nullptr},
      {"Delete with nothing ticked", Click::DeleteKey, true, 0, true, nullptr, false,
       "温馨提示：没有勾选的号码，未删除任何号码。删除键只删除勾选的号码，选中（高亮）的行不会删除"
       "。"},
      {"Delete answered 否", Click::DeleteKey, false, 2, false,
       "温馨提示：确定删除勾选的2个号码吗？", false, nullptr},
      {"Delete answered 是", Click::DeleteKey, false, 2, true,
       "温馨提示：确定删除勾选的2个号码吗？", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QueryState state;
    QueryList list;
    OverdueSet overdue;
    list.Append(std::vector<Text>{Gbk("京A00000"), Gbk("京A00001"), Gbk("京A00002")}, "2024-03-07",
                RowNumbering::OneBased);
    // One row gets a status and another an error note, and both count as results: the questions
    // speak of 2 although no row holds both.
    if (c.results) {
      list.SetStatus(0, RowStatus::Available);
      list.SetNote(1, "Err.失败"_gbk);
    }
    for (int r = 0; r < c.ticked; ++r) list.SetChecked(static_cast<std::size_t>(r), true);
    // Stays empty unless the click calls ask, so a null question in the table proves that none was
    // put.
    std::optional<std::string> asked;
    AskYesNoFn ask = [&](const Text& text, const Text& title) {
      asked = GbkToUtf8(title) + GbkToUtf8(text);
      return c.yes;
    };
    int threads = 0;
    // The thread starter only counts and drops the work, so no query runs and the list shows just
    // what the click itself did to it.
    auto context =
        MakeQueryRunContext(Settings{}, state, list, overdue, std::make_shared<SilentQueryPort>(),
                            [&](std::function<void(std::stop_token)>) { ++threads; }, {});
    RecordingMessages messages;
    bool done = false;
    switch (c.click) {
      case Click::DeleteAll:
        EXPECT_EQ(DeleteAllClick(list, ask), c.done);
        done = list.Size() == 0;
        break;
      case Click::Start:
        EXPECT_EQ(StartQueryClick(context, ask), c.done);
        // Three owed rows mean that the click also cleared the two rows that held results.
        done = threads == 1 && list.OwedCount() == 3;
        break;
      case Click::DeleteKey:
        DeleteKeyClick(list, ask, messages);
        // Without the test for ticks, zero ticks would compare 3 with 3 and read as a deletion.
        done = c.ticked > 0 && list.Size() == 3u - static_cast<std::size_t>(c.ticked);
        break;
    }
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(asked, c.question ? std::optional<std::string>(c.question) : std::nullopt);
    EXPECT_EQ(messages.boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    if (!c.done && c.results) {
      EXPECT_EQ(list.Status(0), RowStatus::Available);  // nothing wiped
    }
  }
}

}  // namespace
}  // namespace cheyu
