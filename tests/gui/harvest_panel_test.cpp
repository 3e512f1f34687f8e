// The harvest's writes into the window: at once on the window's thread (a button is disabled
// before the next click arrives), queued from a worker, the boxes with their titles.
#include "gui/ports/qt_harvest_port.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <thread>

#include "app/watch/watch_run.h"
#include "gui/base/message_boxes.h"
#include "gui/eventually.h"
#include "gui/ports/qt_shell_port.h"
#include "gui/window/main_window.h"
#include "gui/window_fixture.h"
#include "harvest/segment_harvest.h"
#include "harvest/site_interface.h"
#include "harvest/standin_site.h"
#include "support/recording_ports.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

struct HarvestPanelTest : test::WindowFixture {};

TEST_F(HarvestPanelTest, WindowThreadActsAtOnceWorkersAreQueued) {
  QtHarvestPort controls(window->harvestSegmentsButton(), window->harvestOverdueButton(),
                         window.get(), state.log());
  controls.SetStartable(HarvestKind::Segments, false);
  EXPECT_FALSE(window->harvestSegmentsButton()->isEnabled());
  EXPECT_TRUE(window->harvestOverdueButton()->isEnabled());

  std::thread worker([&] {
    controls.SetStartable(HarvestKind::Segments, true);
    controls.SetStartable(HarvestKind::Overdue, false);
    controls.WriteLog("号段获取完毕！请手动跳转筛选页面!"_gbk);
  });
  worker.join();
  EXPECT_FALSE(window->harvestSegmentsButton()->isEnabled());  // not yet: queued
  ASSERT_EVENTUALLY(window->harvestSegmentsButton()->isEnabled());
  EXPECT_FALSE(window->harvestOverdueButton()->isEnabled());
  EXPECT_NE(GbkToUtf8(state.log().Contents()).find("号段获取完毕！请手动跳转筛选页面!"),
            std::string::npos);

  controls.ShowMessage("当前采集网页操作有误"_gbk, "温馨提示:"_gbk, MessageIcon::Stop);
  EXPECT_EQ(boxes, QStringList{QString::fromUtf8("温馨提示:|当前采集网页操作有误")});
}

// Without a browser in tab 0 the harvest buttons do nothing.
TEST_F(HarvestPanelTest, NoBrowserNoHarvest) {
  ASSERT_EVENTUALLY_EQ(window->regionCombo()->count(), 53);  // the region fill
  window->harvestSegmentsButton()->click();
  window->harvestOverdueButton()->click();
  EXPECT_TRUE(window->harvestSegmentsButton()->isEnabled());
  EXPECT_TRUE(window->harvestOverdueButton()->isEnabled());
  EXPECT_TRUE(boxes.isEmpty());
}

// 同时采集号段: each run of 盯号 harvests the segments again. A tick the user set in 超级列表框1
// stays on a segment the site still offers with the same release time; the other rows, and the
// new ones, come unticked.
TEST_F(HarvestPanelTest, ARepeatHarvestKeepsTheTicksOfTheSegmentsStillOffered) {
  test::StandinSite site{{"--site-pages", "2", "--site-page-size", "5"}};
  test::TempDir data{"cheyu-repeat-harvest"};
  test::RecordingHarvestPort controls;
  WatchRunJob job;
  job.url = site.base() + site::kOverdueEndpoint;
  job.cookies = site.Session();
  job.authority = "320100000400";
  job.plateType = "02";
  job.segmentUrl = site.base() + site::kSegmentEndpoint;
  job.segmentSuffix = "&glbm=320100000400&hpzl=02&startTime=2024-01-01&endTime=2024-12-31";
  job.dataDirectory = data.utf8();
  SegmentList& list = state.segments();
  SegmentHarvestWorker(job.segmentUrl, job.cookies, job.segmentSuffix, list, controls);
  ASSERT_EQ(list.Size(), 10u);
  std::vector<SegmentRow> offered;
  for (std::size_t r = 0; r < list.Size(); ++r) offered.push_back(*list.Row(r));

  // The list before the run, as a session brings it back: five of the offered segments, one
  // more with another release time, and one the site no longer offers.
  std::vector<SegmentRow> before(offered.begin(), offered.begin() + 5);
  before.push_back({offered[5].segment, "2023-01-01 09:00:00", false});
  before.push_back({"Z9Z900 ~ Z9Z999", offered[6].releaseTime, false});
  list.Restore(before);
  QAbstractItemModel* model = window->segmentList()->model();
  ASSERT_EVENTUALLY_EQ(model->rowCount(), 7);
  for (int r : {1, 3, 5, 6}) {
    ASSERT_TRUE(model->setData(model->index(r, 0), Qt::Checked, Qt::CheckStateRole)) << r;
  }

  ASSERT_EQ(WatchRunWorker(state, job, controls, {}).outcome, WatchOutcome::Complete);
  ASSERT_EVENTUALLY_EQ(model->rowCount(), 10);
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(model->index(r, 0).data().toString().toStdString(), offered[r].segment) << r;
    EXPECT_EQ(model->index(r, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(),
              r == 1 || r == 3 ? Qt::Checked : Qt::Unchecked)
        << r;
  }
}

}  // namespace
}  // namespace cheyu
