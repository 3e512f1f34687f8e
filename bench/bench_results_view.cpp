// 超级列表框3 at a million rows as the user looks at it: switching the 显示/排序 view (goal at
// most 1 s each), and a query run answering rows while a filtered, plate-sorted view is shown
// (goal: the window's event loop never blocked longer than one frame, 16 ms; each refresh of
// the view is timed too), in turn with the same run under the unmapped list. The argument is the
// number of runs of each (3).
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench_timing.h"
#include "gui/lists/column_fit.h"
#include "gui/lists/query_table_model.h"
#include "gui/lists/query_view_model.h"
#include "lists/result_kind.h"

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
  // Connected before the table is: a refresh is timed from before the table's handling of its
  // first signal to after its handling of the last.
  std::vector<qint64> refreshes;
  QElapsedTimer inRefresh;
  QObject::connect(&view, &QAbstractItemModel::layoutAboutToBeChanged, &app,
                   [&] { inRefresh.start(); });
  // The list as the window shows it: fixed rows, no row header, columns that fit.
  QTableView table;
  model.Show(&table);
  table.setModel(&view);
  KeepColumnsFitting(&table, kNoteColumn);
  table.resize(400, 600);
  table.show();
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
  // block is the longest gap between ticks of a 1 ms timer; each refresh of the view is timed
  // from its layout signals, the table's own handling of them included.
  QObject::connect(&view, &QAbstractItemModel::layoutChanged, &app,
                   [&] { refreshes.push_back(inRefresh.nsecsElapsed()); });
  auto run = [&](const ViewChoice& choice) {
    list.ResetCellColours();
    list.ResetStatuses();
    for (std::size_t i = 0; i < kRows; i += 3) list.SetStatus(i, RowStatus::Available);
    model.Sync();
    view.SetChoice({ViewOrder::Id, false, {}});  // a full build even when the choice is the same
    view.SetChoice(choice);
    QApplication::processEvents();
    refreshes.clear();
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
      longestGap = std::max(longestGap, sinceTick.restart());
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
      qint64 longestMs;
      std::size_t answered;
      int shown;
    } result{longestGap, answered.load(), view.rowCount()};
    return result;
  };

  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const ViewChoice filtered{ViewOrder::Plate, false, ResultKind::NotQueried};
  std::vector<double> plainMs, viewedMs, allRefreshes;
  for (int round = 0; round < rounds; ++round) {
    const auto plain = run({});
    plainMs.push_back(static_cast<double>(plain.longestMs));
    std::printf(
        "run %d, every row in list order: %zu rows answered in 3 s, longest block %lld ms\n",
        round + 1, plain.answered, static_cast<long long>(plain.longestMs));
    const auto viewed = run(filtered);
    viewedMs.push_back(static_cast<double>(viewed.longestMs));
    std::vector<qint64> sorted = refreshes;
    std::sort(sorted.begin(), sorted.end());
    for (qint64 ns : sorted) allRefreshes.push_back(ns / 1e6);
    std::printf(
        "run %d, only 未查询 by plate: %zu rows answered in 3 s, %d rows shown, longest block "
        "%lld ms; %zu refreshes, median %.2f ms, longest %.2f ms\n",
        round + 1, viewed.answered, viewed.shown, static_cast<long long>(viewed.longestMs),
        sorted.size(), sorted.empty() ? 0.0 : sorted[sorted.size() / 2] / 1e6,
        sorted.empty() ? 0.0 : sorted.back() / 1e6);
  }
  auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  const double viewedWorst = worst(viewedMs);
  std::printf(
      "longest block over %d runs each: with the view median %.0f ms, worst %.0f ms (goal 16 ms); "
      "without median %.0f ms, worst %.0f ms; refresh median %.2f ms, longest %.2f ms  %s\n",
      rounds, bench::Median(viewedMs), viewedWorst, bench::Median(plainMs), worst(plainMs),
      bench::Median(allRefreshes), allRefreshes.empty() ? 0.0 : worst(allRefreshes),
      viewedWorst <= 16 ? "ok" : "OVER 16 ms");
  return 0;
}
