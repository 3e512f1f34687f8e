#pragma once
// What the "查号" tab shows of the results beside its own controls: the counts per result, the
// progress line of the current run, the 显示 and 排序 selectors with the header clicks of
// 超级列表框3 and the table export the menu item "导出为表格(CSV)" asks for. The numbers and texts
// come from the core; this panel only paints them.
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "text/text.h"

#include "app/results/run_progress.h"
#include "app/time/clock.h"
#include "lists/list_port.h"
#include "lists/result_tally.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QTableView;

namespace cheyu {

class AppState;
class QtMessagePort;
class QueryTableModel;
class QueryViewModel;

class ResultsPanel : public QObject, public ListPort {
  Q_OBJECT

 public:
  static constexpr int kPaintMs = 300;

  struct Widgets {
    QTableView* list;           // 超级列表框3
    QLabel* counts;             // 透明标签_结果统计
    QProgressBar* progressBar;  // 进度条_查询
    QLabel* progressText;       // 透明标签_进度
    QComboBox* show;            // 组合框_显示
    QComboBox* order;           // 组合框_排序
    QWidget* owner;             // of the file dialog and the boxes
  };
  // Shows `source`, the list's own model, through a view of it in `widgets.list`.
  ResultsPanel(const Widgets& widgets, QueryTableModel* source, AppState& state);
  ~ResultsPanel() override;

  QueryViewModel* viewModel() const { return viewModel_; }
  // Picks the file of the table export; nothing when cancelled. Tests put their own in.
  using FileChooser = std::function<std::optional<QString>()>;
  void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

  // Paints the counts and the progress line now.
  void Paint();
  void ExportTable();
  // The shortlist changed: a view of 收藏 is built again.
  void StarsChanged();
  // The numbers' history changed: 今日新增 and 已消失 are made again.
  void HistoryChanged();

 private:
  void ScoresPublished();
  void ListChanged(const ListChange& change) override;  // any thread
  void HeaderClicked(int column);
  void ApplySelectors();

  Widgets widgets_;
  AppState& state_;
  SystemClock clock_;
  RunProgress progress_;
  QueryViewModel* viewModel_ = nullptr;
  bool descending_ = false;
  QTimer paint_;
  std::atomic<bool> listChanged_{true};
  ResultTally tally_;    // the counts, kept from the rows that changed
  ResultCounts counts_;  // of the list when it last changed
  QString countsShown_;
  std::shared_ptr<QtMessagePort> messages_;
  FileChooser chooseFile_;
  std::shared_ptr<const std::vector<std::uint8_t>> scores_;      // 靓号分 as last published
  std::unique_ptr<const std::unordered_set<Text>> shownPlates_;  // of the shown choice
};

}  // namespace cheyu
