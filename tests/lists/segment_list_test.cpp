#include "lists/segment_list.h"

#include <gtest/gtest.h>

namespace cheyu {
namespace {

TEST(SegmentListTest, RowsTicksAndClear) {
  SegmentList list;
  list.Append("A1B300 ~ A1B399", "2020-05-01");
  list.Append(std::vector<SegmentRow>{{"A1C300 ~ A1C399", "2020-05-02", true}});
  EXPECT_EQ(list.Size(), 2u);
  EXPECT_EQ(list.CellText(1, 0), "A1C300 ~ A1C399");
  EXPECT_EQ(list.CellText(1, 1), "2020-05-02");
  EXPECT_FALSE(list.Checked(1));  // appended rows are unticked
  list.SetChecked(0, true);
  list.InvertTicks();
  EXPECT_TRUE(!list.Checked(0) && list.Checked(1));
  list.InvertTicks();
  EXPECT_TRUE(list.Checked(0) && !list.Checked(1));
  list.TickAll();
  EXPECT_TRUE(list.Checked(0) && list.Checked(1));
  list.Clear();
  EXPECT_EQ(list.Size(), 0u);
  EXPECT_FALSE(list.Row(0));
}

}  // namespace
}  // namespace cheyu
