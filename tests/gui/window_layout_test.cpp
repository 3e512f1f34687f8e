// The main window at its least size: every control of every tab keeps the room it needs to show
// its text and take input, the lists still show rows, and the longest counts and progress lines
// and the instruction texts are readable whole.
#include "gui/window/window_layout.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <string>
#include <vector>

#include "app/results/run_progress.h"
#include "gui/base/qt_text.h"
#include "gui/eventually.h"
#include "gui/window_fixture.h"
#include "lists/result_kind.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

QString Describe(const QWidget* w) {
  return w->objectName() + " (" + QString::fromLatin1(w->metaObject()->className()) + ")";
}

// The part of `w` that its ancestors up to `top` leave visible, in `w`'s coordinates.
QRect VisiblePart(const QWidget* w, const QWidget* top) {
  QRect visible = w->rect();
  for (const QWidget* p = w->parentWidget(); p && visible.isValid(); p = p->parentWidget()) {
    QRect parentRect(w->mapFrom(p, QPoint(0, 0)), p->size());
    visible &= parentRect;
    if (p == top) break;
  }
  return visible;
}

class WindowLayoutTest : public test::WindowFixture {
 protected:
  void SetUp() override {
    test::WindowFixture::SetUp();
    window->noticePanel()->hide();
    // Enough rows that the list would scroll, with plates as long as a new-energy one.
    std::vector<Text> plates;
    for (int i = 0; i < 40; ++i) plates.push_back("粤B"_gbk + std::to_string(100000 + i));
    state.queries().Append(plates, "2026-03-07", RowNumbering::OneBased);
    for (int i = 0; i < 20; ++i) {
      const Text block = "粤B"_gbk + std::to_string(100 + i);
      state.segments().Append(block + "00 ~ " + block + "99", "2026-03-07 09:00");
    }
    // The pictures show the rows and the first log lines.
    ASSERT_EVENTUALLY_EQ(window->queryList()->model()->rowCount(), 40);
    ASSERT_EVENTUALLY_EQ(window->segmentList()->model()->rowCount(), 20);
    ASSERT_EVENTUALLY(!window->logBox()->toPlainText().isEmpty());
    // A current row: its plate, the widest kind, is drawn under the list.
    window->queryList()->setCurrentIndex(window->queryList()->model()->index(0, 1));
  }

  // Every visible control of the window with `tab` current: its size hint fits (for the ones that
  // lay out their text: buttons, captions, selectors, edit boxes), and nothing is cut by its
  // ancestors.
  void ExpectUsable(int tab) {
    window->tabs()->setCurrentIndex(tab);
    Flush();
    for (QWidget* w : window->findChildren<QWidget*>()) {
      // Qt's own parts of a control (scroll bars, a combo box's edit) are the control's business.
      if (!w->isVisibleTo(window.get()) || w->objectName().isEmpty() ||
          w->objectName().startsWith(QLatin1String("qt_"))) {
        continue;
      }
      const QRect visible = VisiblePart(w, window.get());
      EXPECT_EQ(visible, w->rect())
          << "tab " << tab << ": " << Describe(w).toStdString() << " is cut";
      const bool fixedText = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->wordWrap());
      const QSize hint = w->sizeHint();
      if (fixedText) {
        EXPECT_GE(w->width(), hint.width()) << "tab " << tab << ": " << Describe(w).toStdString();
      }
      if (qobject_cast<QLineEdit*>(w) || fixedText) {
        EXPECT_GE(w->height(), hint.height()) << "tab " << tab << ": " << Describe(w).toStdString();
      }
      if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap()) {
        // A wrapped text needs the height its lines take at the label's width.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()))
            << "tab " << tab << ": " << Describe(w).toStdString() << " shows part of its text";
      }
    }
  }

  // Lays the window out without running its timers (the results panel repaints its lines).
  static void Flush() {
    for (int i = 0; i < 5; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }

  // The counts and the progress line as long as a run over a million rows makes them.
  void ShowLongestLines() {
    ResultCounts many;
    for (auto& n : many.of) n = 1000000;
    // A run waiting for a service says why in the counts line.
    RunSnapshot paused;
    paused.exists = true;
    paused.total = 1000000;
    paused.remaining = 400000;
    paused.paused = true;
    paused.pauseReason = Gbk("令牌服务返回HTTP错误403");
    paused.retryAt = "23:59:59";
    window->findChild<QLabel*>(Ui("透明标签_结果统计"))
        ->setText(ToQString(CountsLine(many, paused)));
    RunSnapshot run;
    run.exists = true;
    run.active = true;
    run.total = 1000000;
    run.remaining = 400000;
    window->findChild<QLabel*>(Ui("透明标签_进度"))->setText(ToQString(ProgressText(run, 360000)));
  }

  // Rows of `view` shown whole.
  static int RowsShown(const QTableView* view) {
    return view->viewport()->height() / view->verticalHeader()->defaultSectionSize();
  }

  void SavePicture(const QString& name) {
    QString folder = qEnvironmentVariable("CHEYU_ARTIFACTS");
    if (folder.isEmpty()) return;
    Flush();
    window->grab().save(QDir(folder).filePath(name));
  }
};

TEST_F(WindowLayoutTest, EveryControlOfEveryTabIsUsableAtTheLeastSize) {
  ASSERT_NE(window->findChild<QLabel*>(Ui("透明标签_结果统计")), nullptr);
  ASSERT_NE(window->findChild<QLabel*>(Ui("透明标签_进度")), nullptr);
  for (int tab : {0, 1, 2}) {
    window->tabs()->setCurrentIndex(tab);
    SavePicture(QString("window_open_tab%1.png").arg(tab));
  }
  window->resize(100, 100);
  ASSERT_EVENTUALLY(window->size() == window->minimumSize());
  ShowLongestLines();
  for (int tab : {0, 1, 2}) {
    ExpectUsable(tab);
    SavePicture(QString("window_least_tab%1.png").arg(tab));
  }

  // With those lines the lists still show several rows.
  EXPECT_GE(RowsShown(window->queryList()), 8);
  EXPECT_GE(RowsShown(window->segmentList()), 8);
  auto* bar = window->findChild<QProgressBar*>(Ui("进度条_查询"));
  ASSERT_NE(bar, nullptr);
  EXPECT_GE(bar->width(), 60);
}

}  // namespace
}  // namespace cheyu
