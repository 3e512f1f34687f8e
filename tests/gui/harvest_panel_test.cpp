// The harvest's writes into the window: at once on the window's thread (a button is disabled
// before the next click arrives), queued from a worker, the boxes with their titles.
#include "gui/ports/qt_harvest_port.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "gui/base/message_boxes.h"
#include "gui/eventually.h"
#include "gui/ports/qt_shell_port.h"
#include "gui/window/main_window.h"
#include "gui/window_fixture.h"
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

}  // namespace
}  // namespace cheyu
