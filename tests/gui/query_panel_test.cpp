// A query run from the "查号" tab against the stand-in services: the plate colours in the list,
// the two counters and the buttons, and the final box.
#include "gui/panels/query_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <map>
#include <nlohmann/json.hpp>

#include "gui/base/message_boxes.h"
#include "gui/panels/results_panel.h"
#include "gui/ports/qt_shell_port.h"
#include "gui/window/main_window.h"
#include "gui/window_fixture.h"
#include "net/http_request.h"
#include "support/standin_process.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

bool WaitFor(const std::function<bool()>& ready, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!ready()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(5);
  }
  return true;
}

// The stand-in services come first, so that the window's settings can name them.
struct QueryServices {
  test::StandinProcess service{{"--role", "info", "--role", "token", "--role", "query",
                                "--token-account", "demo", "--token-secret", "sec",
                                "--query-occupied", "京A11111", "--info-lines", "2"}};
};

struct QueryPanelTest : QueryServices, test::WindowFixture {
  QueryPanelTest()
      : WindowFixture({{"CHEYU_INFO_BASE", service.base()},
                       {"CHEYU_QUERY_ENDPOINT", service.base() + "/query"},
                       {"CHEYU_TOKEN_ENDPOINT", service.base() + "/token"},
                       {"CHEYU_ACCOUNT", "demo"},
                       {"CHEYU_ACCOUNT_SECRET", "sec"}}) {}

  QVariant Background(int row) const {
    QAbstractItemModel* model = window->queryList()->model();
    return model->data(model->index(row, 1), Qt::BackgroundRole);
  }
};

TEST_F(QueryPanelTest, RunColoursThePlatesAndCountsInTheLabels) {
  // The information fetch has filled 组合框2; the second line is chosen.
  ASSERT_TRUE(WaitFor([&] { return window->lineCombo()->count() == 2; }));
  window->lineCombo()->setCurrentIndex(1);
  std::vector<Text> plates = {Gbk("京A00000"), Gbk("京A11111"), Gbk("京A22222"), Gbk("京A33333")};
  state.queries().Append(plates, "2024-03-07", RowNumbering::OneBased);
  state.overdueSet().Append(Gbk("京A33333"));

  window->startQueryButton()->click();
  EXPECT_FALSE(window->startQueryButton()->isEnabled());
  EXPECT_TRUE(window->stopQueryButton()->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return !boxes.isEmpty(); }));

  EXPECT_EQ(boxes, QStringList{QString::fromUtf8("温馨提示：|查询结束！")});
  EXPECT_EQ(window->remainingLabel()->text(), "0");
  EXPECT_EQ(window->availableLabel()->text(), "2");
  EXPECT_TRUE(window->startQueryButton()->isEnabled());
  EXPECT_FALSE(window->stopQueryButton()->isEnabled());
  const QColor expected[] = {QColor(0, 255, 0), QColor(255, 0, 0), QColor(0, 255, 0),
                             QColor(0, 0, 255)};
  // The list repaints its rows coalesced, a moment after the results are recorded.
  WaitFor([&] {
    for (int r = 0; r < 4; ++r) {
      if (Background(r).value<QBrush>().color() != expected[r]) return false;
    }
    return true;
  });
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(Background(r).value<QBrush>().color(), expected[r]) << r;
  }
  // The counts and the progress line under the controls.
  auto* results = window->findChild<ResultsPanel*>();
  results->Paint();
  EXPECT_EQ(window->findChild<QLabel*>(QString::fromUtf8("透明标签_结果统计"))->text(),
            QString::fromUtf8("可用：2  占用：1  逾期：1  未得结果：0  未查询：0"));
  QString progress = window->findChild<QLabel*>(QString::fromUtf8("透明标签_进度"))->text();
  EXPECT_TRUE(progress.startsWith(QString::fromUtf8("进度：4/4（100%）")))
      << progress.toStdString();
  EXPECT_TRUE(progress.endsWith(QString::fromUtf8("剩余：已结束"))) << progress.toStdString();
  auto report = nlohmann::json::parse(HttpRequest(service.base() + "/query/report"));
  ASSERT_EQ(report["requests"], 3);  // the overdue plate is not asked for
  for (const auto& body : report["bodies"]) {
    EXPECT_TRUE(body.get<std::string>().ends_with("&line=2")) << body;
  }
}

// Nothing runs when the window opens, so nothing can be stopped; a second 开始查询 over
// answered rows asks first, and 否 keeps every result.
TEST_F(QueryPanelTest, NothingToStopAtOpenAndASecondStartAsksFirst) {
  EXPECT_FALSE(window->stopQueryButton()->isEnabled());
  EXPECT_TRUE(window->startQueryButton()->isEnabled());
  std::vector<Text> plates = {Gbk("京A00000"), Gbk("京A11111")};
  state.queries().Append(plates, "2024-03-07", RowNumbering::OneBased);
  window->startQueryButton()->click();
  ASSERT_TRUE(WaitFor([&] { return !boxes.isEmpty(); }));
  ASSERT_TRUE(WaitFor([&] { return state.queries().OwedCount() == 0; }));
  const RowStatus first = state.queries().Status(0);
  ASSERT_NE(first, RowStatus::None);
  answer = false;
  window->startQueryButton()->click();
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[1], QString::fromUtf8("温馨提示：|重新查询将清除已有的2个结果，确定吗？"));
  EXPECT_EQ(state.queries().Status(0), first);
  EXPECT_TRUE(window->startQueryButton()->isEnabled());
}

}  // namespace
}  // namespace cheyu
