// The scores behind the 靓号分 order follow the list: appended rows, a rebuilt list and a new
// 我的数字 are scored again, and the view shows the best first.
#include "candidates/row_scores.h"

#include <gtest/gtest.h>

#include "candidates/plate_score.h"
#include "lists/query_view.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

TEST(RowScores, FollowTheListAndOrderTheView) {
  QueryList list;
  std::atomic<int> published{0};
  RowScores scores(list, [&] { ++published; });
  list.Append(std::vector<Text>{Gbk("京AB3401"), Gbk("京A88888"), Gbk("京AB1122")}, "2024-03-07",
              RowNumbering::OneBased);
  list.Append(std::vector<Text>{Gbk("京AB0818"), Gbk("京A88888")}, "2024-03-08",
              RowNumbering::OneBased);
  auto expect = [&](const char* what, const std::vector<Text>& mine) {
    scores.WaitUntilScored();
    std::shared_ptr<const RowScores::Scores> s = scores.Published();
    ASSERT_EQ(s->size(), list.Size()) << what;
    for (std::size_t r = 0; r < list.Size(); ++r) {
      EXPECT_EQ((*s)[r], ScoreOnly(list.Plate(r), mine)) << what << " row " << r;
    }
  };
  expect("appended", {});
  scores.SetMyNumbers(Gbk("0818"));
  expect("我的数字", {Gbk("0818")});
  list.RemoveDuplicates();
  expect("去除重复", {Gbk("0818")});
  EXPECT_GE(published.load(), 2);

  QueryView view;
  std::shared_ptr<const RowScores::Scores> s = scores.Published();
  view.Build(list, {ViewOrder::Score, false, {}}, false, {*s});
  std::vector<Text> shown;
  for (std::size_t i = 0; i < view.Size(); ++i) shown.push_back(list.Plate(view.RealRow(i)));
  // 100 twice (two release dates), 70 (尾号8 and 我的数字), 55 (AABB), 25 (含4).
  EXPECT_EQ(shown, (std::vector<Text>{Gbk("京A88888"), Gbk("京A88888"), Gbk("京AB0818"),
                                      Gbk("京AB1122"), Gbk("京AB3401")}));
}

}  // namespace
}  // namespace cheyu
