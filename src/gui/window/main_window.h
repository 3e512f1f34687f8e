#pragma once
// The main window: header strip, the three working tabs, the notice panel and the log.
#include <QMainWindow>
#include <QTimer>

#include "app/state/app_state.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace cheyu {

class BrowserView;
class ChoicePanel;
class FilterPanel;
class HarvestPanel;
class PlatePanel;
class PlateView;
class QtShellPort;
class QueryListPanel;
class QueryPanel;
class ResultsPanel;
class SegmentListPanel;
class WatchPanel;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(AppState& state, QtShellPort& controls, QWidget* parent = nullptr);
  ~MainWindow() override;

  AppState& state() { return state_; }

  // The tabs of 选择夹2, in their order.
  static constexpr int kRegionTab = 0;  // "号段采集"
  static constexpr int kFilterTab = 1;  // "号码过滤"
  static constexpr int kQueryTab = 2;   // "查号"
  // Where 分组框1 "公告：" stands in the window (it belongs to the page of tab 0).
  static constexpr int kNoticeLeft = 76;
  static constexpr int kNoticeTop = 220;
  static constexpr int kNoticeWidth = 328;
  static constexpr int kNoticeHeight = 264;

  // The controls, by the role they play (their object names are the control names).
  QTabWidget* tabs() const { return tabs_; }
  QComboBox* regionCombo() const { return regionCombo_; }
  QComboBox* lineCombo() const { return lineCombo_; }
  QPushButton* openRegionButton() const { return openRegionButton_; }
  QPushButton* harvestOverdueButton() const { return harvestOverdueButton_; }
  QPushButton* harvestSegmentsButton() const { return harvestSegmentsButton_; }
  QWidget* browserSlot() const { return browserSlot_; }
  QCheckBox* watchBox() const { return watchBox_; }
  QSpinBox* watchInterval() const { return watchInterval_; }
  QPushButton* stopWatchButton() const { return stopWatchButton_; }
  QLineEdit* includeEdit() const { return includeEdit_; }
  QLineEdit* excludeEdit() const { return excludeEdit_; }
  QLineEdit* patternEdit() const { return patternEdit_; }
  QLineEdit* myNumbersEdit() const { return myNumbersEdit_; }
  QPushButton* presetsButton() const { return presetsButton_; }
  QLabel* keptLabel() const { return keptLabel_; }
  QPushButton* filterButton() const { return filterButton_; }
  QTableView* segmentList() const { return segmentList_; }
  QPushButton* startQueryButton() const { return startQueryButton_; }
  QPushButton* stopQueryButton() const { return stopQueryButton_; }
  QPushButton* exportAvailableButton() const { return exportAvailableButton_; }
  QLabel* remainingLabel() const { return remainingLabel_; }
  QLabel* availableLabel() const { return availableLabel_; }
  QTableView* queryList() const { return queryList_; }
  QComboBox* showCombo() const { return showCombo_; }
  QComboBox* orderCombo() const { return orderCombo_; }
  PlateView* platePreview() const { return platePreview_; }
  QPushButton* shareButton() const { return shareButton_; }
  QGroupBox* noticePanel() const { return noticePanel_; }
  QLabel* noticeLabel() const { return noticeLabel_; }
  QPlainTextEdit* logBox() const { return logBox_; }
  QMenu* queryMenu() const;
  QMenu* segmentMenu() const;
  QFileDialog* fileDialog();
  QtShellPort& shellPort() { return shellPort_; }

  // The panels, each over the widgets it owns.
  FilterPanel* filterPanel() const { return filterPanel_; }
  ChoicePanel* choicePanel() const { return choicePanel_; }
  QueryListPanel* queryListPanel() const { return queryListPanel_; }
  ResultsPanel* resultsPanel() const { return resultsPanel_; }
  WatchPanel* watchPanel() const { return watchPanel_; }
  PlatePanel* platePanel() const { return platePanel_; }

  // Replaces the browser placeholder of tab 0 with the real view.
  void SetBrowserWidget(QWidget* browser);
  // The embedded browser 互联网浏览器1 in its place; 按钮1 opens the region's page in it.
  void SetBrowser(BrowserView* browser);
  BrowserView* browser() const { return browser_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildHeader();
  QWidget* BuildRegionTab();
  QWidget* BuildFilterTab();
  QWidget* BuildQueryTab();
  QWidget* BuildLogPanel();
  void BuildNoticePanel(QWidget* over);
  void PlaceNoticePanel();
  void BuildPanels();
  void TrimTick();
  void OpenRegionPage();

  AppState& state_;
  QtShellPort& shellPort_;
  QTimer trimTimer_;
  QTabWidget* tabs_ = nullptr;
  QComboBox* regionCombo_ = nullptr;
  QComboBox* lineCombo_ = nullptr;
  QPushButton* openRegionButton_ = nullptr;
  QPushButton* harvestOverdueButton_ = nullptr;
  QPushButton* harvestSegmentsButton_ = nullptr;
  QWidget* browserSlot_ = nullptr;
  QCheckBox* watchBox_ = nullptr;
  QSpinBox* watchInterval_ = nullptr;
  QCheckBox* watchSegmentsBox_ = nullptr;
  QLabel* watchNextLabel_ = nullptr;
  QPushButton* stopWatchButton_ = nullptr;
  BrowserView* browser_ = nullptr;
  QLineEdit* includeEdit_ = nullptr;
  QLineEdit* excludeEdit_ = nullptr;
  QLineEdit* patternEdit_ = nullptr;
  QLineEdit* myNumbersEdit_ = nullptr;
  QPushButton* presetsButton_ = nullptr;
  QLabel* keptLabel_ = nullptr;
  QPushButton* filterButton_ = nullptr;
  QTableView* segmentList_ = nullptr;
  QPushButton* startQueryButton_ = nullptr;
  QPushButton* stopQueryButton_ = nullptr;
  QPushButton* exportAvailableButton_ = nullptr;
  QLabel* remainingLabel_ = nullptr;
  QLabel* availableLabel_ = nullptr;
  QLabel* countsLabel_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QLabel* progressLabel_ = nullptr;
  QComboBox* showCombo_ = nullptr;
  QComboBox* orderCombo_ = nullptr;
  QTableView* queryList_ = nullptr;
  PlateView* platePreview_ = nullptr;
  QPushButton* shareButton_ = nullptr;
  QGroupBox* noticePanel_ = nullptr;
  QLabel* noticeLabel_ = nullptr;
  QPlainTextEdit* logBox_ = nullptr;
  QFileDialog* fileDialog_ = nullptr;
  HarvestPanel* harvestPanel_ = nullptr;
  FilterPanel* filterPanel_ = nullptr;
  ChoicePanel* choicePanel_ = nullptr;
  SegmentListPanel* segmentListPanel_ = nullptr;
  QueryListPanel* queryListPanel_ = nullptr;
  QueryPanel* queryPanel_ = nullptr;
  ResultsPanel* resultsPanel_ = nullptr;
  WatchPanel* watchPanel_ = nullptr;
  PlatePanel* platePanel_ = nullptr;
};

}  // namespace cheyu
