#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <thread>

#include "gui/eventually.h"
#include "gui/lists/query_table_model.h"
#include "gui/lists/segment_table_model.h"
#include "lists/shortlist.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

using Tester = QAbstractItemModelTester;

TEST(QueryTableModelTest, HeadersWidthsTextsAndColours) {
  QueryList list;
  QueryTableModel model(list);
  Tester tester(&model, Tester::FailureReportingMode::Fatal);
  QTableView view;
  model.Show(&view);
  EXPECT_EQ(model.rowCount(), 0);
  ASSERT_EQ(model.columnCount(), 4);
  const char* headers[] = {"Id", "号牌", "投放日期", "靓号分"};
  const int widths[] = {50, 125, 190, 70};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromUtf8(headers[c]));
    EXPECT_EQ(view.columnWidth(c), widths[c]);
  }

  list.Append(std::vector<Text>{Gbk("京A1B308"), Gbk("京A1B318")}, "2020-05-01",
              RowNumbering::OneBased);
  list.SetCellColour(1, 1, kColourBlack, kColourAvailable);
  model.Sync();
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.index(1, 0).data().toString(), "2");
  EXPECT_EQ(model.index(1, 1).data().toString(), QString::fromUtf8("京A1B318"));
  EXPECT_EQ(model.index(1, 2).data().toString(), "2020-05-01");
  EXPECT_EQ(model.index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 255, 0));
  EXPECT_EQ(model.index(1, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
  EXPECT_FALSE(model.index(0, 1).data(Qt::BackgroundRole).isValid());
  EXPECT_EQ(model.index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
  EXPECT_EQ(ToQColor(kColourOccupied), QColor(255, 0, 0));
  EXPECT_EQ(ToQColor(kColourOverdue), QColor(0, 0, 255));

  // The check box sits in column 0 and writes through to the store.
  EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
  ASSERT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(list.Checked(0));
  EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

  list.DeleteAll();
  model.Sync();
  EXPECT_EQ(model.rowCount(), 0);
}

// 靓号分: the score, ★ on a starred plate, and the reasons and note in its tooltip.
TEST(QueryTableModelTest, ScoreColumnShowsStarsReasonsAndNotes) {
  QueryList list;
  Shortlist starred;
  QueryTableModel model(list, nullptr, &starred);
  Tester tester(&model, Tester::FailureReportingMode::Fatal);
  list.Append(std::vector<Text>{Gbk("京AX4888"), Gbk("京AB0818")}, "2020-05-01",
              RowNumbering::OneBased);
  starred.Star(Gbk("京AX4888"));
  starred.SetNote(Gbk("京AX4888"), Gbk("给爸爸"));
  model.SetMyNumbers(Gbk("0818"));
  model.Sync();
  const struct {
    int row;
    const char* text;
    const char* tip;
  } cases[] = {
      {0, "★ 65", "豹子888 +30，尾号8 +10，含4 -15\n备注：给爸爸"},
      {1, "70", "尾号8 +10，我的数字0818 +20"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(model.index(c.row, 3).data().toString(), QString::fromUtf8(c.text));
    EXPECT_EQ(model.index(c.row, 3).data(Qt::ToolTipRole).toString(), QString::fromUtf8(c.tip));
  }
}

// Rows appended by a worker in many small batches reach the model in few, coalesced insertions.
TEST(QueryTableModelTest, WorkerAppendsAreCoalesced) {
  QueryList list;
  QueryTableModel model(list);
  Tester tester(&model, Tester::FailureReportingMode::Fatal);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  constexpr int kBatches = 2000;
  std::jthread worker([&] {
    for (int i = 0; i < kBatches; ++i) {
      list.Append(std::vector<Text>(50, "p"), "d", RowNumbering::OneBased);
      if (i % 100 == 0) list.SetStatus(i, RowStatus::Available);
    }
  });
  worker.join();
  ASSERT_EVENTUALLY_EQ(model.rowCount(), kBatches * 50);
  EXPECT_LT(inserted.count(), 10);
  EXPECT_EQ(model.index(kBatches * 50 - 1, 0).data().toString(), QString::number(kBatches * 50));
}

TEST(SegmentTableModelTest, HeadersAndTicks) {
  SegmentList list;
  SegmentTableModel model(list);
  Tester tester(&model, Tester::FailureReportingMode::Fatal);
  QTableView view;
  model.Show(&view);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
            QString::fromUtf8("号段"));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
            QString::fromUtf8("投放时间"));
  EXPECT_EQ(view.columnWidth(0), 200);
  EXPECT_EQ(view.columnWidth(1), 160);
  list.Append("A1B300 ~ A1B399", "2020-05-01");
  ASSERT_EVENTUALLY_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.index(0, 1).data().toString(), "2020-05-01");
  list.TickAll();
  ASSERT_EVENTUALLY_EQ(model.index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(),
                       Qt::Checked);
  list.Clear();
  ASSERT_EVENTUALLY_EQ(model.rowCount(), 0);
}

}  // namespace
}  // namespace cheyu
