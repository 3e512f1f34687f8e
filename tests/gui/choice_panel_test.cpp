// Choosing among the plates in the window: 常用规律 writes its rules into 号码规律, the line
// beside it counts what the filter would keep, 加入收藏 stars a row that 显示 收藏 then shows
// alone, and 排序 靓号分 puts the best plate first.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "candidates/live_count.h"
#include "gui/base/qt_text.h"
#include "gui/eventually.h"
#include "gui/panels/query_list_panel.h"
#include "gui/window_fixture.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

// Both tests work the real window through its widgets and menu actions, then compare what it shows
// with the shared state behind it. Plates are read back through the view's own model, so filtering
// and sorting count as the user sees them.
struct ChoiceTest : test::WindowFixture {
  // Actions are matched by object name. A name that matches none does nothing, so only the
  // caller's later expectations would reveal it.
  void Trigger(const char* item) {
    for (QAction* a : window->queryMenu()->actions()) {
      if (a->objectName() == QString::fromUtf8(item)) a->trigger();
    }
  }
  // A picture of the window at its least size into CHEYU_ARTIFACTS, when that is set.
  void SavePicture(int tab, const char* name) {
    const QString folder = qEnvironmentVariable("CHEYU_ARTIFACTS");
    if (folder.isEmpty()) return;
    window->resize(100, 100);
    window->tabs()->setCurrentIndex(tab);
    // Lets the new size and tab take effect in the layout before the picture is grabbed.
    QApplication::processEvents();
    window->grab().save(folder + "/" + name);
  }
  QStringList Shown() {
    QAbstractItemModel* m = window->queryList()->model();
    QStringList plates;
    for (int r = 0; r < m->rowCount(); ++r) plates << m->index(r, 1).data().toString();
    return plates;
  }
};

TEST_F(ChoiceTest, PresetsWriteTheirRuleAndTheLineCountsWhatIsKept) {
  state.segments().Append("A1B300 ~ A1B399", "2020-05-01");
  state.segments().Append("A88800 ~ A88899", "2020-05-01");
  state.segments().TickAll();
  // The click has to return with the dialog still open, because the next lines find it as a child
  // of the window and tick its box.
  window->presetsButton()->click();
  auto* dialog = window->findChild<QDialog*>(QString::fromUtf8("常用规律"));
  ASSERT_NE(dialog, nullptr);
  auto* tail8 = dialog->findChild<QCheckBox*>(QString::fromUtf8("尾号8"));
  ASSERT_NE(tail8, nullptr);
  tail8->setChecked(true);
  EXPECT_EQ(window->patternEdit()->text(), QString::fromUtf8("尾号8"));
  const FilterInputs inputs{ToText(window->findChild<QLineEdit*>("编辑框1")->text()),
                            ToText(window->findChild<QLineEdit*>("编辑框2")->text()),
                            {},
                            Gbk("尾号8")};
  // The expected line comes from the same function over the same inputs, so this checks the wiring
  // of the label and not the count itself.
  const QString want = ToQString(LiveCountLine(inputs, state.segments()));
  EXPECT_TRUE(want.startsWith(QString::fromUtf8("将保留")));
  EXPECT_EVENTUALLY(window->keptLabel()->text() == want);
  SavePicture(1, "choice_filter_tab.png");
  tail8->setChecked(false);
  EXPECT_EQ(window->patternEdit()->text(), QString());
  // 生日 stays off until 我的数字 holds a month and day.
  EXPECT_FALSE(dialog->findChild<QCheckBox*>(QString::fromUtf8("生日"))->isEnabled());
  dialog->close();
}

TEST_F(ChoiceTest, StarsShowAloneAndTheScoreOrdersTheList) {
  state.queries().Append(std::vector<Text>{Gbk("京AB3401"), Gbk("京A88888"), Gbk("京AB1122")},
                         "2024-03-07", RowNumbering::OneBased);
  ASSERT_EVENTUALLY_EQ(window->queryList()->model()->rowCount(), 3);
  // Rows count from 0, so 2 is 京AB1122, the last plate appended.
  window->queryListPanel()->SetMenuRow(2);
  Trigger("加入收藏");
  EXPECT_TRUE(state.shortlist().IsStarred(Gbk("京AB1122")));
  EXPECT_EQ(window->queryList()->model()->index(2, 3).data().toString(), QString::fromUtf8("★ 55"));
  auto* show = window->findChild<QComboBox*>(QString::fromUtf8("组合框_显示"));
  auto* order = window->findChild<QComboBox*>(QString::fromUtf8("组合框_排序"));
  show->setCurrentIndex(show->findText(QString::fromUtf8("收藏")));
  EXPECT_EQ(Shown(), QStringList{QString::fromUtf8("京AB1122")});
  // Entry 0 must lift the 收藏 filter, as the next check expects all three plates again.
  show->setCurrentIndex(0);
  order->setCurrentIndex(order->findText(QString::fromUtf8("靓号分")));
  // The plates were appended as 3401, 88888, 1122, so an unsorted list cannot pass.
  EXPECT_EVENTUALLY(Shown() ==
                    (QStringList{QString::fromUtf8("京A88888"), QString::fromUtf8("京AB1122"),
                                 QString::fromUtf8("京AB3401")}));
  SavePicture(2, "choice_query_tab.png");
  // The sorted view now has 京AB1122 at row 1 and 京AB3401 at row 2. The check below expects 京AB1122
  // to lose its star, so row 2 here means the order of appending, not the displayed one.
  window->queryListPanel()->SetMenuRow(2);
  Trigger("移出收藏");
  EXPECT_FALSE(state.shortlist().IsStarred(Gbk("京AB1122")));
}

}  // namespace
}  // namespace cheyu
