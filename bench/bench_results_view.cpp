// 超级列表框3 at a million rows as the user looks at it: switching the 显示/排序 view (goal at
// most 1 s each), and a query run answering rows while a filtered, plate-sorted view is shown
// (goal: the window's event loop never blocked longer than one frame, 16 ms; each refresh of
// the view is timed too), in turn with the same run under the unmapped list. The argument is the
// number of runs of each (3). The counts line beside the list is painted as the window paints it.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench_timing.h"
#include "gui/base/qt_text.h"
#include "gui/lists/column_fit.h"
#include "gui/lists/query_table_model.h"
#include "gui/lists/query_view_model.h"
#include "gui/panels/results_panel.h"
#include "lists/result_kind.h"
#include "lists/result_tally.h"

int main(int argc, char** argv) {
  using namespace cheyu;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  constexpr std::size_t kRows = 1000000;
  QueryList list;
  {
    std::vector<Text> plates;
    plates.reserve(kRows);
    // Plates in a scrambled order, so that sorting has work to do.
    for (std::size_t i = 0; i < kRows; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "A%c%05zu", 'A' + static_cast<int>(i * 7919 % 26),
                    i * 104729 % 100000);
      plates.push_back(text);
    }
    for (std::size_t at = 0; at < kRows; at += 100000) {
      std::vector<Text> block(plates.begin() + static_cast<std::ptrdiff_t>(at),
                              plates.begin() + static_cast<std::ptrdiff_t>(at + 100000));
      list.Append(block, at % 200000 ? "2024-05-01 09:00:00" : "2024-06-01 09:00:00",
                  RowNumbering::OneBased);
    }
  }
  for (std::size_t i = 0; i < kRows; i += 3) list.SetStatus(i, RowStatus::Available);
  QueryTableModel model(list);
  QueryViewModel view(&model, list);
  // The list as the window shows it: fixed rows, no row header, columns that fit.
  QTableView table;
  model.Show(&table);
  table.setModel(&view);
  KeepColumnsFitting(&table, kNoteColumn);
  // The counts line beside it, painted as often as the results panel paints it.
  QLabel counts;
  ResultTally tally(list);
  QTimer paintCounts;
  paintCounts.setInterval(ResultsPanel::kPaintMs);
  QObject::connect(&paintCounts, &QTimer::timeout, &app,
                   [&] { counts.setText(ToQString(ResultCountsText(tally.Counts()))); });
  paintCounts.start();
  table.resize(400, 600);
  table.show();
  counts.show();
  QApplication::processEvents();

  bool allOk = true;
  const struct {
    const char* name;
    ViewChoice choice;
  } steps[] = {
      {"sort by plate", {ViewOrder::Plate, false, {}}},
      {"plate, descending", {ViewOrder::Plate, true, {}}},
      {"show only 可用 (plate order)", {ViewOrder::Plate, false, ResultKind::Available}},
      {"sort by Id", {ViewOrder::Id, false, {}}},
      {"sort by 投放日期", {ViewOrder::Note, false, {}}},
      {"sort by status", {ViewOrder::Status, false, {}}},
      {"show only 未查询", {ViewOrder::List, false, ResultKind::NotQueried}},
      {"show all in list order", {}},
  };
  for (const auto& step : steps) {
    QElapsedTimer t;
    t.start();
    view.SetChoice(step.choice);
    QApplication::processEvents();
    const double s = t.nsecsElapsed() / 1e9;
    allOk = allOk && s <= 1.0;
    std::printf("%-40s %8.3f s  %8d rows shown  %s\n", step.name, s, view.rowCount(),
                s <= 1.0 ? "ok" : "OVER 1 s");
  }

  // A run: two workers answer rows as fast as they can for three seconds (far more than the
  // service allows), each a pause every 32 rows. It runs with every row shown in list order,
  // which maps nothing (the anchor: what the table and the machine cost), and while only 未查询
  // rows are shown in plate order, the two in turn, a few times each. The window's longest
  // block is the longest gap between ticks of a 1 ms timer; a refresh of the view is timed as
  // the gap it fell in (reading the changed rows, the table's handling of the new layout).
  std::vector<qint64> refreshes;  // ns
  bool refreshed = false;
  QObject::connect(&view, &QAbstractItemModel::layoutChanged, &app, [&] { refreshed = true; });
  auto run = [&](const ViewChoice& choice) {
    list.ResetCellColours();
    list.ResetStatuses();
    for (std::size_t i = 0; i < kRows; i += 3) list.SetStatus(i, RowStatus::Available);
    model.Sync();
    view.SetChoice({ViewOrder::Id, false, {}});  // a full build even when the choice is the same
    view.SetChoice(choice);
    // The window painted the new run's counts as it began (a pass over every row, once).
    paintCounts.start();
    counts.setText(ToQString(ResultCountsText(tally.Counts())));
    QApplication::processEvents();
    refreshes.clear();
    refreshed = false;
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> answered{0};
    auto worker = [&](std::size_t first) {
      std::size_t done = 0;
      for (std::size_t r = first; !stop && r < kRows; r += 2) {
        list.SetCellColour(r, kPlateColumn, kColourBlack, kColourOccupied);
        list.SetStatus(r, r % 5 ? RowStatus::Occupied : RowStatus::Available);
        ++answered;
        if (++done % 32 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    };
    QElapsedTimer sinceTick, total;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
      const qint64 gap = sinceTick.nsecsElapsed();
      sinceTick.restart();
      longestGap = std::max(longestGap, gap);
      if (refreshed) refreshes.push_back(gap);
      refreshed = false;
      if (total.elapsed() >= 3000) app.quit();
    });
    total.start();
    sinceTick.start();
    tick.start();
    {
      std::jthread a(worker, 0), b(worker, 1);
      QApplication::exec();
      stop = true;
    }
    struct {
      double longestMs;
      std::size_t answered;
      int shown;
    } result{longestGap / 1e6, answered.load(), view.rowCount()};
    return result;
  };

  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const ViewChoice filtered{ViewOrder::Plate, false, ResultKind::NotQueried};
  std::vector<double> plainMs, viewedMs, allRefreshes;
  for (int round = 0; round < rounds; ++round) {
    const auto plain = run({});
    plainMs.push_back(plain.longestMs);
    std::printf(
        "run %d, every row in list order: %zu rows answered in 3 s, longest block %.1f ms\n",
        round + 1, plain.answered, plain.longestMs);
    const auto viewed = run(filtered);
    viewedMs.push_back(viewed.longestMs);
    std::vector<double> ms;
    for (qint64 ns : refreshes) ms.push_back(ns / 1e6);
    allRefreshes.insert(allRefreshes.end(), ms.begin(), ms.end());
    std::printf(
        "run %d, only 未查询 by plate: %zu rows answered in 3 s, %d rows shown, longest block "
        "%.1f ms; %zu refreshes, median %.1f ms, longest %.1f ms\n",
        round + 1, viewed.answered, viewed.shown, viewed.longestMs, ms.size(), bench::Median(ms),
        ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
  }
  auto worst = [](const std::vector<double>& v) {
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
  };
  const double viewedWorst = worst(viewedMs);
  std::printf(
      "longest block over %d runs each: with the view median %.1f ms, worst %.1f ms (goal 16 "
      "ms); without median %.1f ms, worst %.1f ms; refresh median %.1f ms, longest %.1f ms  %s\n",
      rounds, bench::Median(viewedMs), viewedWorst, bench::Median(plainMs), worst(plainMs),
      bench::Median(allRefreshes), worst(allRefreshes), viewedWorst <= 16 ? "ok" : "OVER 16 ms");
  return 0;
}
