#include "gui/panels/filter_panel.h"
#include "gui/panels/query_list_panel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "gui/base/message_boxes.h"
#include "gui/eventually.h"
#include "gui/lists/query_table_model.h"
#include "gui/ports/qt_shell_port.h"
#include "gui/window/main_window.h"
#include "gui/window_fixture.h"
#include "lists/number_file.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

struct ListMenusTest : test::WindowFixture {
  QueryListPanel& menus() { return *window->findChild<QueryListPanel*>(); }
  FilterPanel& filter() { return *window->findChild<FilterPanel*>(); }
  QAbstractItemModel& queryView() { return *window->queryList()->model(); }

  void Trigger(QMenu* menu, const char* item) {
    for (QAction* a : menu->actions()) {
      if (a->objectName() == QString::fromUtf8(item)) a->trigger();
    }
  }
};

TEST_F(ListMenusTest, FilterButtonFillsQueryListSwitchesTabAndReports) {
  QComboBox* region = window->regionCombo();
  ASSERT_EVENTUALLY_EQ(region->count(), 53);
  region->setCurrentIndex(region->findText(QString::fromUtf8("北京-京A")));
  state.segments().Append("A1B300 ~ A1B399", "2020-05-01");
  state.segments().Append("C2D400 ~ C2D499", "2020-06-01");

  // Tick the first segment row through its check box in the view.
  QTableView* segments = window->segmentList();
  ASSERT_EVENTUALLY_EQ(segments->model()->rowCount(), 2);
  ASSERT_TRUE(
      segments->model()->setData(segments->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(window->includeEdit()->text(), "8,68,69");
  EXPECT_EQ(window->excludeEdit()->text(), "4,37");

  window->tabs()->setCurrentIndex(1);
  QTest::mouseClick(window->filterButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], QString::fromUtf8("温馨提示：|筛选完毕！"));
  EXPECT_EQ(window->tabs()->currentIndex(), 2);
  EXPECT_TRUE(window->filterButton()->isEnabled());
  ASSERT_EVENTUALLY_EQ(queryView().rowCount(), 17);
  EXPECT_EQ(queryView().index(0, 0).data().toString(), "1");
  EXPECT_EQ(queryView().index(0, 1).data().toString(), QString::fromUtf8("京A1B308"));
  EXPECT_EQ(queryView().index(16, 1).data().toString(), QString::fromUtf8("京A1B398"));
  EXPECT_EQ(queryView().index(16, 2).data().toString(), "2020-05-01");
}

// The click itself disables the button, so a second click before the worker ends starts nothing.
TEST_F(ListMenusTest, FilterClickDisablesTheButtonBeforeItReturns) {
  filter().Filter();
  EXPECT_FALSE(window->filterButton()->isEnabled());
  ASSERT_EVENTUALLY_EQ(boxes.size(), 1);
  EXPECT_TRUE(window->filterButton()->isEnabled());
}

TEST_F(ListMenusTest, MenuCommandsActOnTheQueryList) {
  QueryList& list = state.queries();
  list.Append(std::vector<Text>{"r0", "r1", "r2", "r3", "r4"}, "d", RowNumbering::OneBased);
  list.SetCellColour(4, 1, 0, kColourAvailable);
  for (std::size_t r : {0, 1, 3}) list.SetChecked(r, true);
  Trigger(window->queryMenu(), "删除选中");
  ASSERT_EQ(queryView().rowCount(), 2);
  EXPECT_EQ(queryView().index(1, 0).data().toString(), "2");
  EXPECT_EQ(queryView().index(1, 1).data().toString(), "r4");
  EXPECT_TRUE(queryView().index(1, 1).data(Qt::BackgroundRole).isValid());
  Trigger(window->queryMenu(), "全选");
  EXPECT_TRUE(list.Checked(0) && list.Checked(1));
  Trigger(window->queryMenu(), "反选");
  EXPECT_TRUE(!list.Checked(0) && !list.Checked(1));
  Trigger(window->queryMenu(), "全部删除");
  EXPECT_EQ(queryView().rowCount(), 0);

  state.segments().Append("A1B300 ~ A1B399", "d");
  Trigger(window->segmentMenu(), "全选");
  EXPECT_TRUE(state.segments().Checked(0));
  Trigger(window->segmentMenu(), "反选");
  EXPECT_FALSE(state.segments().Checked(0));
}

TEST_F(ListMenusTest, ImportAndExportThroughTheChosenFile) {
  namespace fs = std::filesystem;
  test::TempDir temp{"cheyu-list-menus"};
  const fs::path folder = temp.path();
  test::WriteFile(folder / "in.txt", Gbk("京A12345\r\n　京B67890\r\n"));
  QString chosen = QString::fromStdString((folder / "in.txt").string());
  menus().SetFileChooser([&](bool) { return std::optional<QString>(chosen); });

  Trigger(window->queryMenu(), "导入号码[一行一个]");
  ASSERT_EVENTUALLY_EQ(queryView().rowCount(), 2);
  EXPECT_EQ(queryView().index(1, 1).data().toString(), QString::fromUtf8("京B67890"));
  EXPECT_EQ(queryView().index(1, 2).data().toString(), QString::fromUtf8("由外部导入"));

  state.queries().SetChecked(1, true);
  chosen = QString::fromStdString((folder / "out").string());
  Trigger(window->queryMenu(), "导出选中");
  ASSERT_EVENTUALLY_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], QString::fromUtf8("温馨提示：|已导出到>") + chosen + ".txt");
  EXPECT_EQ(ReadWholeFile(folder / "out.txt"), Gbk("京B67890\r\n"));

  menus().SetFileChooser([](bool) { return std::nullopt; });  // cancelled: nothing happens
  QTest::mouseClick(window->exportAvailableButton(), Qt::LeftButton);
  QTest::qWait(50);
  EXPECT_EQ(boxes.size(), 1);
}

// A file saved by a UTF-16 editor and one with a UTF-8 mark before GBK lines give the plates the
// user wrote, and the log box says what the import had to decide.
TEST_F(ListMenusTest, ImportReadsTheFileAsItsEditorSavedIt) {
  namespace fs = std::filesystem;
  test::TempDir temp{"cheyu-list-menus"};
  std::string utf16 = "\xFF\xFE";
  for (char16_t u : std::u16string_view(u"京A12345\r\n　粤B6789C\r\n")) {
    utf16 += static_cast<char>(u & 0xFF), utf16 += static_cast<char>(u >> 8);
  }
  test::WriteFile(temp.path() / "utf16.txt", utf16);
  test::WriteFile(temp.path() / "marked.txt", "\xEF\xBB\xBF" + Gbk("沪C1D2E\r\n"));
  int rows = 0;
  for (auto [name, added] : {std::pair{"utf16.txt", 2}, std::pair{"marked.txt", 1}}) {
    QString chosen = QString::fromStdString((temp.path() / name).string());
    menus().SetFileChooser([chosen](bool) { return std::optional<QString>(chosen); });
    Trigger(window->queryMenu(), "导入号码[一行一个]");
    rows += added;
    ASSERT_EVENTUALLY_EQ(queryView().rowCount(), rows);
  }
  EXPECT_EQ(queryView().index(0, 1).data().toString(), QString::fromUtf8("京A12345"));
  EXPECT_EQ(queryView().index(1, 1).data().toString(), QString::fromUtf8("粤B6789C"));
  EXPECT_EQ(queryView().index(2, 1).data().toString(), QString::fromUtf8("沪C1D2E"));
  EXPECT_EVENTUALLY(window->logBox()->toPlainText().contains(
      QString::fromUtf8("导入号码：文件以UTF-8标记开头，其中1行不是UTF-8，已按GBK读入")));
}

}  // namespace
}  // namespace cheyu
