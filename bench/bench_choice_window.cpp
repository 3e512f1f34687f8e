// 靓号分 in the window at a million rows: the main window with 1,000,000 rows in 超级列表框3,
// ordered by "靓号分" through 排序 and through its header, then 我的数字 typed so that every row
// is scored again and the order follows. Goals: 1,000,000 rows scored in at most 0.3 s, and the
// window's event loop never blocked longer than 50 ms. Last, the same under 显示 可用 (a third of
// the rows), the view after a run. A timer beats every millisecond; the
// longest gap between two beats is the longest block.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "app/settings/settings.h"
#include "app/state/app_state.h"
#include "app/time/clock.h"
#include "app/time/format_time.h"
#include "gui/base/qt_text.h"
#include "gui/ports/qt_shell_port.h"
#include "gui/window/main_window.h"
#include "text/encoding.h"

namespace {

using namespace cheyu;
using Steady = std::chrono::steady_clock;

double Ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs the event loop for `ms` with a 1 ms heartbeat, calling `step` once at its start from
// inside the loop; returns the longest gap between two beats (ms).
double LongestBlock(int ms, const std::function<void()>& step) {
  QElapsedTimer sinceBeat, total;
  qint64 longest = 0;
  QTimer beat;
  beat.setTimerType(Qt::PreciseTimer);
  beat.setInterval(1);
  QEventLoop loop;
  QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
    longest = std::max(longest, sinceBeat.nsecsElapsed());
    sinceBeat.restart();
    if (total.elapsed() >= ms) loop.quit();
  });
  QTimer::singleShot(20, &loop, step);
  total.start();
  sinceBeat.start();
  beat.start();
  loop.exec();
  return longest / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SystemClock clock;
  QtShellPort shell;
  AppState state(ReadSettings([](const char*) -> const char* { return nullptr; }), clock,
                 UserTimeLocale());
  MainWindow window(state, shell);
  window.resize(1100, 800);
  window.show();

  constexpr std::size_t kRows = 1000000;
  {
    std::vector<Text> plates;
    plates.reserve(kRows);
    const Text province = Gbk("京");
    // Plates in a scrambled order, with repeats, runs, 4s and letters, so that the scores spread.
    for (std::size_t i = 0; i < kRows; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "A%c%04zu", 'A' + static_cast<int>(i * 7919 % 26),
                    i * 104729 % 10000);
      plates.push_back(province + (i % 3 ? text : text + 1) + (i % 3 ? "" : "8"));
    }
    state.queries().Append(plates, "2024-05-01 09:00:00", RowNumbering::OneBased);
    // A run's answers: every third row 可用.
    for (std::size_t i = 0; i < kRows; i += 3) state.queries().SetStatus(i, RowStatus::Available);
  }
  QTableView* list = window.queryList();
  QAbstractItemModel* shown = list->model();
  while (shown->rowCount() < static_cast<int>(kRows)) QApplication::processEvents();
  state.rowScores().WaitUntilScored();
  QApplication::processEvents();

  // Each rebuild of the shown order, timed from the view's layout signals.
  std::vector<double> rebuilds;
  Steady::time_point rebuildStart, lastRebuilt;
  QObject::connect(shown, &QAbstractItemModel::layoutAboutToBeChanged,
                   [&] { rebuildStart = Steady::now(); });
  QObject::connect(shown, &QAbstractItemModel::layoutChanged, [&] {
    lastRebuilt = Steady::now();
    rebuilds.push_back(Ms(lastRebuilt - rebuildStart));
  });
  QObject::connect(shown, &QAbstractItemModel::modelAboutToBeReset,
                   [&] { rebuildStart = Steady::now(); });
  QObject::connect(shown, &QAbstractItemModel::modelReset, [&] {
    lastRebuilt = Steady::now();
    rebuilds.push_back(Ms(lastRebuilt - rebuildStart));
  });
  auto longestRebuild = [&] {
    const double ms = rebuilds.empty() ? 0 : *std::max_element(rebuilds.begin(), rebuilds.end());
    rebuilds.clear();
    return ms;
  };
  auto firstScore = [&] { return shown->index(0, 3).data().toString(); };
  double worst = 0;
  auto report = [&](const char* what, double block, double rebuild) {
    worst = std::max(worst, block);
    std::printf("%-52s longest block %7.1f ms, longest rebuild %7.1f ms  %s\n", what, block,
                rebuild, block <= 50 ? "ok" : "OVER 50 ms");
  };

  // 排序 "靓号分": the order is built at once from the scores published.
  QComboBox* order = window.orderCombo();
  double block = LongestBlock(1000, [&] { order->setCurrentIndex(order->findText(Ui("靓号分"))); });
  report("排序 靓号分, 1,000,000 rows", block, longestRebuild());
  std::printf("  first row now %s, score %s\n", qPrintable(shown->index(0, 1).data().toString()),
              qPrintable(firstScore()));

  // A click on the header's 靓号分 turns the order round.
  QHeaderView* header = list->horizontalHeader();
  block = LongestBlock(1000, [&] {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(3) + 10, header->height() / 2));
  });
  report("header 靓号分 (descending), 1,000,000 rows", block, longestRebuild());
  std::printf("  first row now %s, score %s\n", qPrintable(shown->index(0, 1).data().toString()),
              qPrintable(firstScore()));

  // 我的数字 at once: every row scored again on the scoring thread, the order rebuilt from the
  // newer scores. The scoring is timed from the edit to the publication.
  QLineEdit* mine = window.myNumbersEdit();
  Steady::time_point edited, scored;
  std::jthread waiter;
  block = LongestBlock(2000, [&] {
    edited = Steady::now();
    mine->setText("8888");
    waiter = std::jthread([&] {
      state.rowScores().WaitUntilScored();
      scored = Steady::now();
    });
  });
  waiter.join();
  const double scoring = Ms(scored - edited) / 1000;
  const double ordered = Ms(lastRebuilt - edited) / 1000;
  report("我的数字 8888: 1,000,000 rows scored again", block, longestRebuild());
  std::printf("  scored in %.3f s  %s; the order followed %.3f s after the edit\n", scoring,
              scoring <= 0.3 ? "ok" : "OVER 0.3 s", ordered);
  std::printf("  first row now %s, score %s\n", qPrintable(shown->index(0, 1).data().toString()),
              qPrintable(firstScore()));

  // 我的数字 typed key by key, 120 ms apart: each key scores every row again.
  Steady::time_point lastKey;
  block = LongestBlock(2500, [&] {
    mine->clear();
    for (int k = 1; k <= 4; ++k) {
      QTimer::singleShot(120 * k, [&, k] {
        lastKey = Steady::now();
        mine->setText(QString("0818").left(k));
      });
    }
  });
  state.rowScores().WaitUntilScored();
  report("我的数字 typed 0818 key by key", block, longestRebuild());
  std::printf("  the order followed %.3f s after the last key\n", Ms(lastRebuilt - lastKey) / 1000);

  // After a run: only the 可用 rows, in the 靓号分 order, and 我的数字 changed under them. Here
  // every row is read for its result.
  QComboBox* show = window.showCombo();
  // A switch of 显示 reads every row; its goal is that of every view switch (bench_results_view),
  // 1 s, so it stays out of the verdict.
  block = LongestBlock(1000, [&] { show->setCurrentIndex(show->findText(Ui("可用"))); });
  std::printf("%-52s longest block %7.1f ms, longest rebuild %7.1f ms  %s\n",
              "显示 可用 in the 靓号分 order (view switch)", block, longestRebuild(),
              block <= 1000 ? "ok (goal 1 s)" : "OVER 1 s");
  std::printf("  %d rows shown\n", shown->rowCount());
  block = LongestBlock(2000, [&] {
    edited = Steady::now();
    mine->setText("6688");
  });
  state.rowScores().WaitUntilScored();
  report("我的数字 6688 under 显示 可用", block, longestRebuild());
  std::printf("  the order followed %.3f s after the edit\n", Ms(lastRebuilt - edited) / 1000);

  std::printf("longest block overall %.1f ms (goal 50 ms)  %s; scoring %.3f s (goal 0.3 s)  %s\n",
              worst, worst <= 50 ? "ok" : "OVER 50 ms", scoring, scoring <= 0.3 ? "ok" : "OVER");
  return 0;
}
