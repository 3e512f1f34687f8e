#include "gui/window/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "gui/base/message_boxes.h"
#include "gui/eventually.h"
#include "gui/ports/qt_shell_port.h"
#include "gui/window_fixture.h"
#include "platform/paths.h"

namespace cheyu {
namespace {

struct MainWindowTest : test::WindowFixture {
  template <class W>
  W* Find(const char* name) {
    W* w = window->findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
};

TEST_F(MainWindowTest, ControlsAtOpen) {
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("澈屿查号软件"));
  EXPECT_EQ(window->size(), QSize(846, 667));
  struct Case {
    const char* name;
    const char* text;
  } texts[] = {
      {"按钮1", "跳转该地区"},
      {"按钮2", "采集逾期"},
      {"按钮3", "采集号段"},
      {"超级按钮_筛选号牌", "筛选号牌"},
      {"超级按钮_开始查询", "开始查询"},
      {"超级按钮_停止查询", "停止查询"},
      {"超级按钮_导出号牌", "导出未选号牌"},
  };
  for (auto c : texts) {
    auto* b = Find<QPushButton>(c.name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), QString::fromUtf8(c.text)) << c.name;
  }
  struct LabelCase {
    const char* name;
    const char* text;
  } labels[] = {
      {"标签1", "澈屿车牌自编选号查询软件"},
      {"透明标签10", "包含："},
      {"透明标签11", "不包含："},
      {"透明标签5", "剩余查询数："},
      {"透明标签_剩余", "0"},
      {"透明标签6", "可用数量："},
      {"透明标签_可用", "0"},
      {"透明标签1", "绿色可用，红色占用，蓝色逾期,灰色查询中"},
      {"透明标签_公告", ""},
      {"透明标签4",
       "*勾选下方投放号段，包含于不包含只支持数字，填888也可以筛选A8A8A8之类的号码[分隔符,]*"},
  };
  for (auto c : labels) {
    auto* l = Find<QLabel>(c.name);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->text(), QString::fromUtf8(c.text)) << c.name;
  }
  EXPECT_EQ(Find<QLineEdit>("编辑框1")->text(), "8,68,69");
  EXPECT_EQ(Find<QLineEdit>("编辑框2")->text(), "4,37");
  for (auto [name, title] : {std::pair{"分组框4", "号牌筛选"},
                             {"分组框5", "投放号段"},
                             {"分组框7", "查询是否占用"},
                             {"分组框1", "公告："},
                             {"分组框2", "操作日志"}}) {
    auto* g = Find<QGroupBox>(name);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title(), QString::fromUtf8(title)) << name;
  }
  auto* tabs = Find<QTabWidget>("选择夹2");
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("号段采集"));
  EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("号码过滤"));
  EXPECT_EQ(tabs->tabText(2), QString::fromUtf8("查号"));
  EXPECT_NE(window->findChild<QWidget*>(QString::fromUtf8("互联网浏览器1")), nullptr);
  EXPECT_NE(window->findChild<QWidget*>(QString::fromUtf8("编辑框_日志")), nullptr);
}

TEST_F(MainWindowTest, ListHeadersAndWidthsBeforeAnyRow) {
  struct Column {
    const char* header;
    int width;
  };
  struct Case {
    const char* list;
    std::vector<Column> columns;
  } cases[] = {
      {"超级列表框1", {{"号段", 200}, {"投放时间", 160}}},
      {"超级列表框3", {{"Id", 50}, {"号牌", 125}, {"投放日期", 190}, {"靓号分", 70}}},
  };
  for (const auto& c : cases) {
    auto* view = Find<QTableView>(c.list);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->columnCount(), static_cast<int>(c.columns.size()));
    EXPECT_EQ(view->model()->rowCount(), 0);
    for (int i = 0; i < static_cast<int>(c.columns.size()); ++i) {
      EXPECT_EQ(view->model()->headerData(i, Qt::Horizontal).toString(),
                QString::fromUtf8(c.columns[i].header));
      EXPECT_EQ(view->columnWidth(i), c.columns[i].width);
    }
  }
}

TEST_F(MainWindowTest, MenusHoldTheirItems) {
  auto texts = [](QMenu* m) {
    QStringList out;
    for (auto* a : m->actions()) out << a->text();
    return out.join(",");
  };
  EXPECT_EQ(texts(window->queryMenu()),
            QString::fromUtf8(
                "全选,反选,删除选中,全部删除,去除重复,导入号码[一行一个],导出失败号码,导出选中,"
                "查询未得结果的号码,继续查询,导出为表格(CSV),加入收藏,移出收藏,备注…"));
  EXPECT_EQ(texts(window->segmentMenu()), QString::fromUtf8("全选,反选"));
}

TEST_F(MainWindowTest, RegionFillRunsAtStart) {
  auto* combo = Find<QComboBox>("组合框1");
  ASSERT_EVENTUALLY_EQ(combo->count(), 53);
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(combo->itemText(0), QString::fromUtf8("北京-京A"));
  EXPECT_EQ(combo->itemText(52), QString::fromUtf8("新疆-新O"));
  EXPECT_EQ(state.Sites().size(), 53u);
  EXPECT_TRUE(std::filesystem::is_directory(DataDirectory()));
}

TEST_F(MainWindowTest, TabClickHidesNoticePanelForGood) {
  auto* panel = Find<QGroupBox>("分组框1");
  EXPECT_TRUE(panel->isVisible());
  auto* bar = window->tabs()->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(window->tabs()->currentIndex(), 1);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
  EXPECT_FALSE(panel->isVisible());
}

// A session that comes back on another tab (the window opens on it, no tab clicked) finds its
// lists uncovered; on tab 0 the notice stands where it always did, over the browser.
TEST_F(MainWindowTest, NoticePanelCoversNoList) {
  auto* panel = Find<QGroupBox>("分组框1");
  auto* browser = new QWidget;
  window->SetBrowserWidget(browser);
  struct Case {
    int tab;
    QWidget* list;  // what the tab shows that must stay uncovered
  } cases[] = {
      {MainWindow::kQueryTab, window->queryList()},
      {MainWindow::kFilterTab, window->segmentList()},
      {MainWindow::kRegionTab, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    window->tabs()->setCurrentIndex(c.tab);
    QApplication::processEvents();
    const QRect onWindow(panel->mapTo(window.get(), QPoint(0, 0)), panel->size());
    if (c.list) {
      const QRect list(c.list->mapTo(window.get(), QPoint(0, 0)), c.list->size());
      EXPECT_FALSE(panel->isVisible() && onWindow.intersects(list));
    } else {
      EXPECT_TRUE(panel->isVisible());
      EXPECT_EQ(onWindow, QRect(76, 220, 328, 264));
      // Above the browser that came after it.
      QWidget* top = window->childAt(onWindow.center());
      EXPECT_TRUE(top == panel || panel->isAncestorOf(top));
    }
  }
}

TEST_F(MainWindowTest, CloseAsksAndNoKeepsTheWindow) {
  answer = false;
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], QString::fromUtf8("信息：|您真的要退出软件吗？"));
  answer = true;
  EXPECT_TRUE(window->close());
}

TEST_F(MainWindowTest, LogLinesReachTheBox) {
  auto* box = Find<QPlainTextEdit>("编辑框_日志");
  ASSERT_NE(box, nullptr);
  // The start writes its lines from a worker; a line written after them comes last.
  ASSERT_EVENTUALLY(box->toPlainText().contains(QString::fromUtf8("未取得公告和查询线路")));
  state.log().WriteLog("abc");
  ASSERT_EVENTUALLY_EQ(box->toPlainText().split('\n').last(), QString("14:05:09 >>> abc"));
}

}  // namespace
}  // namespace cheyu
