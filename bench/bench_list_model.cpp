// The filter of 10 000 ticked segments (1 000 000 candidates) into a shown query list: how long
// until the view holds every row, and the longest time the window's event loop was blocked.
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <thread>

#include "candidates/candidate_generation.h"
#include "gui/lists/query_table_model.h"
#include "support/recording_ports.h"
#include "text/encoding.h"

int main(int argc, char** argv) {
  using namespace cheyu;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  SegmentList segments;
  std::vector<SegmentRow> rows;
  for (int i = 0; i < 10000; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%c%05d ~", 'A' + i / 1000, (i % 1000) * 100);
    rows.push_back({text, "2024-05-01 09:00:00", false});
  }
  segments.Append(rows);
  segments.TickAll();

  QueryList list;
  QueryTableModel model(list);
  QTableView view;
  model.Show(&view);
  view.resize(400, 600);
  view.show();
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

  // A 5 ms tick: the largest gap between ticks is the longest the window could not react.
  QElapsedTimer sinceTick, total;
  qint64 longestGap = 0;
  QTimer tick;
  tick.setInterval(5);
  QObject::connect(&tick, &QTimer::timeout, &app, [&] {
    longestGap = std::max(longestGap, sinceTick.restart());
    if (model.rowCount() == 1000000) app.quit();
  });
  test::RecordingFilterPort controls;
  total.start();
  sinceTick.start();
  tick.start();
  std::jthread worker([&] { FilterWorker({"", "", Gbk("北京-京A")}, segments, list, controls); });
  QApplication::exec();
  std::printf(
      "filter into the shown query list model: %.3f s for %d rows, %lld insertions, "
      "longest event-loop block %lld ms  %s\n",
      total.elapsed() / 1000.0, model.rowCount(), static_cast<long long>(inserted.count()),
      static_cast<long long>(longestGap),
      total.elapsed() <= 1000 && longestGap <= 100 ? "ok" : "OVER");
  return 0;
}
