#include "gui/panels/results_panel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include <QPushButton>

#include "files/file_io.h"
#include "gui/eventually.h"
#include "gui/lists/query_table_model.h"
#include "gui/lists/query_view_model.h"
#include "gui/panels/filter_panel.h"
#include "gui/panels/query_list_panel.h"
#include "gui/window_fixture.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

namespace fs = std::filesystem;

struct ResultsPanelTest : test::WindowFixture {
  ResultsPanel& panel() { return *window->findChild<ResultsPanel*>(); }
  QueryListPanel& menus() { return *window->findChild<QueryListPanel*>(); }
  FilterPanel& filter() { return *window->findChild<FilterPanel*>(); }
  QAbstractItemModel& shown() { return *window->queryList()->model(); }
  template <class W>
  W* Find(const char* name) {
    return window->findChild<W*>(QString::fromUtf8(name));
  }
  void Trigger(const char* item) {
    for (QAction* a : window->queryMenu()->actions()) {
      if (a->objectName() == QString::fromUtf8(item)) a->trigger();
    }
  }
  QStringList ShownPlates() {
    QStringList out;
    for (int r = 0; r < shown().rowCount(); ++r) out << shown().index(r, 1).data().toString();
    return out;
  }
  QString Counts() {
    panel().Paint();
    return Find<QLabel>("透明标签_结果统计")->text();
  }
  // Seven rows after a run: 可用 C5 C3 C1, 占用 C6, the rest unqueried.
  void FillRows() {
    QueryList& list = state.queries();
    list.Append(std::vector<Text>{"C5", "C6", "C3", "C7", "C1", "C4", "C2"}, "d",
                RowNumbering::OneBased);
    for (std::size_t r : {0, 2, 4}) {
      list.SetCellColour(r, 1, kColourBlack, kColourAvailable);
      list.SetStatus(r, RowStatus::Available);
    }
    list.SetCellColour(1, 1, kColourBlack, kColourOccupied);
    list.SetStatus(1, RowStatus::Occupied);
    menus().queryModel()->Sync();
  }
  test::TempDir folder_{"cheyu-results-panel"};
  const fs::path& Folder() const { return folder_.path(); }
};

// The view shows a subset in another order; 删除选中 removes exactly the ticked rows, also those
// the view hides.
TEST_F(ResultsPanelTest, TicksThroughAFilteredSortedViewReachTheRealRows) {
  FillRows();
  state.queries().SetChecked(3, true);                 // C7, unqueried: not shown under 可用
  Find<QComboBox>("组合框_显示")->setCurrentIndex(1);  // 可用
  QTest::mouseClick(window->queryList()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(window->queryList()->columnViewportPosition(1) + 5, 5));
  EXPECT_EQ(ShownPlates(), (QStringList{"C1", "C3", "C5"}));
  EXPECT_EQ(Find<QComboBox>("组合框_排序")->currentText(), QString::fromUtf8("号牌"));
  ASSERT_TRUE(shown().setData(shown().index(1, 0), Qt::Checked, Qt::CheckStateRole));  // C3
  EXPECT_TRUE(state.queries().Checked(2));
  EXPECT_EQ(shown().index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(shown().index(0, 1).data(Qt::BackgroundRole).isValid());

  Trigger("删除选中");
  std::vector<Text> left;
  for (std::size_t r = 0; r < state.queries().Size(); ++r) left.push_back(state.queries().Plate(r));
  EXPECT_EQ(left, (std::vector<Text>{"C5", "C6", "C1", "C4", "C2"}));
  EXPECT_EQ(ShownPlates(), (QStringList{"C1", "C5"}));
  EXPECT_EQ(Counts(), QString::fromUtf8("可用：2  占用：1  逾期：0  未得结果：0  未查询：2"));

  // A second click on the header turns the order round; 全部 in list order shows every row.
  QTest::mouseClick(window->queryList()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(window->queryList()->columnViewportPosition(1) + 5, 5));
  EXPECT_EQ(ShownPlates(), (QStringList{"C5", "C1"}));
  Find<QComboBox>("组合框_显示")->setCurrentIndex(0);
  Find<QComboBox>("组合框_排序")->setCurrentIndex(0);
  EXPECT_EQ(ShownPlates(), (QStringList{"C5", "C6", "C1", "C4", "C2"}));
}

// A plate order made before the rows were replaced is not shown again for the new rows.
TEST_F(ResultsPanelTest, SortAfterRowsWereReplacedUsesTheNewRows) {
  FillRows();
  Find<QComboBox>("组合框_排序")->setCurrentIndex(2);  // 号牌
  EXPECT_EQ(ShownPlates(), (QStringList{"C1", "C2", "C3", "C4", "C5", "C6", "C7"}));
  Find<QComboBox>("组合框_排序")->setCurrentIndex(0);
  Trigger("全部删除");
  state.queries().Append(std::vector<Text>{"D9", "D1", "D5", "D3", "D2", "D8", "D7"}, "d",
                         RowNumbering::OneBased);
  menus().queryModel()->Sync();
  Find<QComboBox>("组合框_排序")->setCurrentIndex(2);
  EXPECT_EQ(ShownPlates(), (QStringList{"D1", "D2", "D3", "D5", "D7", "D8", "D9"}));
}

// Rows answered while a filtered view is shown move into it without a reset of the view.
TEST_F(ResultsPanelTest, FilteredViewFollowsAnsweredRows) {
  FillRows();
  Find<QComboBox>("组合框_显示")->setCurrentIndex(2);  // 占用
  EXPECT_EQ(ShownPlates(), (QStringList{"C6"}));
  state.queries().SetStatus(6, RowStatus::Occupied);
  ASSERT_EVENTUALLY_EQ(ShownPlates(), (QStringList{"C6", "C2"}));
  EXPECT_EQ(window->queryList()->verticalHeader()->count(), 2);
}

TEST_F(ResultsPanelTest, ExportsFromAFilteredViewTakeTheRealSelection) {
  FillRows();
  state.queries().SetChecked(1, true);                 // C6, 占用
  state.queries().SetChecked(5, true);                 // C4, unqueried
  Find<QComboBox>("组合框_显示")->setCurrentIndex(1);  // 可用: neither ticked row is shown
  fs::path folder = Folder();
  QString txt = QString::fromStdString((folder / "ticked").string());
  menus().SetFileChooser([&](bool) { return std::optional<QString>(txt); });
  Trigger("导出选中");
  ASSERT_EVENTUALLY_EQ(boxes.size(), 1);
  EXPECT_EQ(ReadWholeFile(folder / "ticked.txt"), "C6\r\nC4\r\n");

  QString csv = QString::fromStdString((folder / "table").string());
  panel().SetFileChooser([&] { return std::optional<QString>(csv); });
  Trigger("导出为表格(CSV)");
  ASSERT_EVENTUALLY_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[1], QString::fromUtf8("温馨提示：|已导出到>") + csv + ".csv");
  EXPECT_EQ(ReadWholeFile(folder / "table.csv"),
            "\xEF\xBB\xBFId,号牌,投放日期/结果,状态,查询时间\r\n2,C6,d,占用,\r\n"
            "6,C4,d,未查询,\r\n");
}

TEST_F(ResultsPanelTest, FilterTakesThePatternAndLogsWhatItAdded) {
  QComboBox* region = window->regionCombo();
  ASSERT_EVENTUALLY_EQ(region->count(), 53);
  state.segments().Append("A1B300 ~ A1B399", "2020-05-01");
  state.segments().TickAll();
  Find<QLineEdit>("编辑框_号码规律")->setText(QString::fromUtf8("XXAAB，尾号9"));
  filter().Filter();
  ASSERT_EVENTUALLY_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], QString::fromUtf8("温馨提示：|筛选完毕！"));
  ASSERT_EVENTUALLY_EQ(shown().rowCount(), 3);
  EXPECT_TRUE(window->logBox()->toPlainText().contains(QString::fromUtf8("新增3个待查号牌")));
  EXPECT_EQ(Counts(), QString::fromUtf8("可用：0  占用：0  逾期：0  未得结果：0  未查询：3"));

  Find<QLineEdit>("编辑框_号码规律")->setText("XXAABBC");
  filter().Filter();
  ASSERT_EVENTUALLY_EQ(boxes.size(), 2);
  EXPECT_TRUE(boxes[1].contains(QString::fromUtf8("有7位")));
  EXPECT_TRUE(window->filterButton()->isEnabled());
  EXPECT_EQ(shown().rowCount(), 3);
  EXPECT_EQ(Find<QLabel>("透明标签_进度")->text(), QString::fromUtf8("进度：尚未查询"));
}

}  // namespace
}  // namespace cheyu
