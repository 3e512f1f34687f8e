// The window with a session store: the last session comes back after the window shows (the
// lists fill off the window's thread while the controls that need them wait), every stored input
// with it (the region once the region fill has run), and a changed input is kept.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <functional>
#include <limits>

#include "gui/eventually.h"
#include "gui/window/session_inputs.h"
#include "gui/window/session_start.h"
#include "session/session_database.h"
#include "session/session_dir.h"
#include "session/session_store.h"
#include "text/encoding.h"
#include "window_fixture.h"

namespace cheyu::test {
namespace {

namespace fs = std::filesystem;
constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kStoredRows = 20000;

// Every field of both, so that a difference names the row.
std::string Describe(const std::vector<QueryRowRecord>& rows) {
  std::string out;
  for (const QueryRowRecord& r : rows) {
    out += std::to_string(r.row.id) + "|" + r.row.plate + "|" + r.row.note + "|" +
           std::to_string(r.row.checked) + std::to_string(static_cast<int>(r.row.status)) + "|" +
           std::to_string(r.row.answeredAt) + "|" +
           (r.plateColour ? std::to_string(r.plateColour->background) : "-") + "\n";
  }
  return out;
}

std::string Describe(const SegmentList& list) {
  std::string out;
  for (std::size_t i = 0; i < list.Size(); ++i) {
    auto row = list.Row(i);
    out += row->segment + "|" + row->releaseTime + "|" + std::to_string(row->checked) + "\n";
  }
  return out;
}

class SessionInputsTest : public WindowFixture {
 protected:
  SessionDir dir;
  SessionInputs stored{5, "1,2", "3", 0, 2};
  std::string storedSegments;
  std::string storedQueries;

  // The window opens in each test, once the earlier start's session is on disk.
  void SetUp() override {}

  // What an earlier start left: segments with ticks, query rows with results, every input.
  void Store(const SessionInputs& inputs, std::size_t rows) {
    SegmentList segments;
    QueryList queries;
    SessionStore store(dir.path(), {});
    store.Watch(segments, queries);
    segments.Append("A1B300 ~ A1B309", "2024-03-07 10:00");
    segments.Append("A1B500 ~ A1B509", "2024-03-07 11:00");
    segments.Append("A1B700 ~ A1B709", "2024-03-08 10:00");
    segments.SetChecked(0, true);
    segments.SetChecked(2, true);
    std::vector<Text> plates;
    for (std::size_t i = 0; i < rows; ++i) plates.push_back(Gbk("粤B") + std::to_string(10000 + i));
    queries.Append(plates, "2024-03-07", RowNumbering::OneBased);
    for (std::size_t i = 0; i < rows; i += 7) {
      queries.SetStatus(i, i % 2 ? RowStatus::Available : RowStatus::Occupied);
      queries.SetCellColour(i, 1, kColourBlack, i % 2 ? kColourAvailable : kColourOccupied);
    }
    queries.SetChecked(3, true);
    store.SaveInputs(inputs);
    store.Flush();
    storedSegments = Describe(segments);
    storedQueries = Describe(queries.Records(0, kAll));
  }

  std::optional<SessionInputs> Stored() {
    state.session()->Flush();
    auto contents = SessionDatabase::ReadOnly((dir.file()).string());
    return contents ? contents->inputs : std::nullopt;
  }
};

TEST_F(SessionInputsTest, TheLastSessionComesBack) {
  Store(stored, 1);
  std::optional<SessionInputs> inputs = state.OpenSession(dir.path());
  WindowFixture::SetUp();
  KeepSessionInputs(*window, std::move(inputs));
  EXPECT_NE(
      GbkToUtf8(state.log().Contents()).find("已恢复上次的数据：3个号段，1个号牌，其中0个可用"),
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

// The window shows first; the rows are read on a worker. Meanwhile the controls that work on the
// lists wait, with a line in the log; then the lists hold exactly what was stored and every
// input is back.
TEST_F(SessionInputsTest, EveryStoredInputComesBackAfterTheWindowShows) {
  const fs::path numbers = fs::path(dir.path()) / "numbers";
  const fs::path tables = fs::path(dir.path()) / "tables";
  fs::create_directories(numbers);
  fs::create_directories(tables);
  SessionInputs all{7, "8,68", "4,37", 0, 1};
  all.pattern = Gbk("XXAAB,尾号8");
  all.show = 1;
  all.order = 2;
  all.numberFolder = numbers.string();
  all.tableFolder = tables.string();
  Store(all, kStoredRows);

  WindowFixture::SetUp();
  RestoreSessionAfterShow(*window, dir.path());
  for (QWidget* w : std::initializer_list<QWidget*>{
           window->filterButton(), window->startQueryButton(), window->harvestSegmentsButton(),
           window->harvestOverdueButton(), window->exportAvailableButton(), window->segmentList(),
           window->queryList()}) {
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  }
  ASSERT_EVENTUALLY(window->logBox()->toPlainText().contains(QString::fromUtf8("正在恢复…")));
  ASSERT_EVENTUALLY(window->filterButton()->isEnabled());
  EXPECT_TRUE(window->queryList()->isEnabled());
  EXPECT_TRUE(window->segmentList()->isEnabled());
  EXPECT_FALSE(state.Restoring());

  // The lists hold what was stored, and the shown list all of it.
  EXPECT_EQ(Describe(state.segments()), storedSegments);
  EXPECT_TRUE(Describe(state.queries().Records(0, kAll)) == storedQueries);
  EXPECT_EVENTUALLY_EQ(window->segmentList()->model()->rowCount(), 3);

  struct Case {
    const char* input;
    std::function<bool()> back;
  } cases[] = {
      {"编辑框1", [&] { return window->includeEdit()->text() == "8,68"; }},
      {"编辑框2", [&] { return window->excludeEdit()->text() == "4,37"; }},
      {"编辑框_号码规律",
       [&] { return window->patternEdit()->text() == QString::fromUtf8("XXAAB,尾号8"); }},
      {"选择夹2", [&] { return window->tabs()->currentIndex() == 1; }},
      {"组合框_显示", [&] { return window->showCombo()->currentIndex() == 1; }},
      {"组合框_排序", [&] { return window->orderCombo()->currentIndex() == 2; }},
      {"组合框1", [&] { return window->regionCombo()->currentIndex() == 7; }},
      {"导入/导出号码的文件夹", [&] { return state.numberFileFolder().Get() == numbers.string(); }},
      {"导出为表格的文件夹", [&] { return state.tableFileFolder().Get() == tables.string(); }},
      {"号段的勾选",
       [&] {
         return state.segments().Checked(0) && !state.segments().Checked(1) &&
                state.segments().Checked(2);
       }},
      // Every seventh row answered, by turns occupied and available.
      {"透明标签_结果统计",
       [&] {
         return window->findChild<QLabel*>(QString::fromUtf8("透明标签_结果统计"))->text() ==
                QString::fromUtf8("可用：1429  占用：1429  逾期：0  未得结果：0  未查询：17142");
       }},
  };
  for (const Case& c : cases) EXPECT_EVENTUALLY(c.back()) << c.input;
  // Nothing of it was overwritten while it came back.
  std::optional<SessionInputs> kept = Stored();
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, all);

  // A change of any of them is kept from now on.
  window->patternEdit()->setText("XABAB");
  window->showCombo()->setCurrentIndex(3);
  window->orderCombo()->setCurrentIndex(4);
  state.tableFileFolder().Set(numbers.string());
  EXPECT_EVENTUALLY(Stored() && Stored()->tableFolder == numbers.string());
  kept = Stored();
  EXPECT_EQ(kept->pattern, "XABAB");
  EXPECT_EQ(kept->show, 3);
  EXPECT_EQ(kept->order, 4);
}

// Right after a restart, 筛选号牌 expands the segments that were ticked before it.
TEST_F(SessionInputsTest, FilterRightAfterARestartUsesTheTickedSegments) {
  Store({0, "", "", 0, 1}, 0);
  WindowFixture::SetUp();
  RestoreSessionAfterShow(*window, dir.path());
  ASSERT_EVENTUALLY(window->filterButton()->isEnabled());
  ASSERT_EVENTUALLY_EQ(window->regionCombo()->count(), 53);  // the plates' first characters
  window->filterButton()->click();
  // Each ticked segment gives its hundred plates.
  ASSERT_EVENTUALLY_EQ(state.queries().Size(), 200u) << GbkToUtf8(state.log().Contents());
  const std::string rows = Describe(state.queries().Records(0, kAll));
  EXPECT_NE(rows.find(Gbk("京A1B300")), std::string::npos);
  EXPECT_NE(rows.find(Gbk("京A1B799")), std::string::npos);
  EXPECT_EQ(rows.find(Gbk("京A1B5")), std::string::npos);
}

TEST_F(SessionInputsTest, AChangedInputIsKept) {
  Store(stored, 1);
  std::optional<SessionInputs> inputs = state.OpenSession(dir.path());
  WindowFixture::SetUp();
  KeepSessionInputs(*window, std::move(inputs));
  ASSERT_EVENTUALLY_EQ(window->regionCombo()->currentIndex(), 5);
  window->excludeEdit()->setText("4,37");
  window->regionCombo()->setCurrentIndex(7);
  window->tabs()->setCurrentIndex(1);
  auto kept = Stored();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->exclude, "4,37");
  EXPECT_EQ(kept->include, "1,2");
  EXPECT_EQ(kept->region, 7);
  EXPECT_EQ(kept->tab, 1);
}

}  // namespace
}  // namespace cheyu::test
