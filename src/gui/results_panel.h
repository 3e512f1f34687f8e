#pragma once
// What the "查号" and "号码过滤" tabs show of the results beside their own controls: the counts
// per result, the progress line of the current run, the 显示 and 排序 selectors with the header
// clicks of 超级列表框3, the table export the menu item "导出为表格(CSV)" asks for and the edit box
// "号码规律". The numbers and texts come from the core; this panel only paints them.
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "app/clock.h"
#include "app/run_progress.h"
#include "lists/list_observer.h"

class QComboBox;
class QLabel;
class QProgressBar;

namespace cheyu {

class MainWindow;
class QtListControls;
class QueryViewModel;

class ResultsPanel : public QObject, public ListObserver {
  Q_OBJECT

 public:
  static constexpr int kPaintMs = 300;

  // Call after ListMenus has put the query model into 超级列表框3.
  explicit ResultsPanel(MainWindow& window);
  ~ResultsPanel() override;

  QueryViewModel* viewModel() const { return viewModel_; }
  // Picks the file of the table export; nothing when cancelled. Tests put their own in.
  using FileChooser = std::function<std::optional<QString>()>;
  void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

  // Paints the counts and the progress line now.
  void Paint();
  void ExportTable();

 private:
  void ListChanged(const ListChange& change) override;  // any thread
  void HeaderClicked(int column);
  void ApplySelectors();

  MainWindow& window_;
  SystemClock clock_;
  RunProgress progress_;
  QueryViewModel* viewModel_ = nullptr;
  QLabel* counts_ = nullptr;
  QLabel* progressText_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QComboBox* show_ = nullptr;
  QComboBox* order_ = nullptr;
  bool descending_ = false;
  QTimer paint_;
  std::atomic<bool> listChanged_{true};
  std::shared_ptr<QtListControls> controls_;
  FileChooser chooseFile_;
};

}  // namespace cheyu
