// The window with a session store: the last session's rows and inputs come back at start (the
// region once the region fill has run), with the log line, and a changed input is kept.
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "gui/eventually.h"
#include "gui/window/session_inputs.h"
#include "session/session_database.h"
#include "session/session_dir.h"
#include "session/session_store.h"
#include "text/encoding.h"
#include "window_fixture.h"

namespace cheyu::test {
namespace {

class SessionInputsTest : public WindowFixture {
 protected:
  SessionDir dir;

  void SetUp() override {
    {
      SegmentList segments;
      QueryList queries;
      SessionStore store(dir.path(), {});
      store.Watch(segments, queries);
      queries.Append(std::vector<Text>{Gbk("京A12345")}, "2024-03-07", RowNumbering::OneBased);
      queries.SetStatus(0, RowStatus::Available);
      store.SaveInputs({5, "1,2", "3", 0, 2});
    }
    std::optional<SessionInputs> inputs = state.OpenSession(dir.path());
    WindowFixture::SetUp();
    KeepSessionInputs(*window, std::move(inputs));
  }

  std::optional<SessionInputs> Stored() {
    state.session()->Flush();
    auto contents = SessionDatabase::ReadOnly((dir.file()).string());
    return contents ? contents->inputs : std::nullopt;
  }
};

TEST_F(SessionInputsTest, TheLastSessionComesBack) {
  EXPECT_NE(
      GbkToUtf8(state.log().Contents()).find("已恢复上次的数据：0个号段，1个号牌，其中1个可用"),
      std::string::npos);
  EXPECT_EQ(state.queries().Size(), 1u);
  EXPECT_EQ(window->includeEdit()->text(), "1,2");
  EXPECT_EQ(window->excludeEdit()->text(), "3");
  EXPECT_EQ(window->tabs()->currentIndex(), 2);
  ASSERT_EVENTUALLY_EQ(window->regionCombo()->count(), 53);
  ASSERT_EVENTUALLY_EQ(window->regionCombo()->currentIndex(), 5);
  // The fill's own first entry never replaced the stored one.
  EXPECT_EQ(Stored()->region, 5);
}

TEST_F(SessionInputsTest, AChangedInputIsKept) {
  ASSERT_EVENTUALLY_EQ(window->regionCombo()->currentIndex(), 5);
  window->excludeEdit()->setText("4,37");
  window->regionCombo()->setCurrentIndex(7);
  window->tabs()->setCurrentIndex(1);
  auto stored = Stored();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->exclude, "4,37");
  EXPECT_EQ(stored->include, "1,2");
  EXPECT_EQ(stored->region, 7);
  EXPECT_EQ(stored->tab, 1);
}

}  // namespace
}  // namespace cheyu::test
