#pragma once
// The two lists of the main window: their models, the popup menus "菜单" and "菜单2", the filter
// button 超级按钮_筛选号牌 and the number-file commands. Owned by the main window. The items that
// start a query run or export the table only ask for it: the query and results panels answer.
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "lists/number_file.h"
#include "query/run_selection.h"

class QMenu;

namespace cheyu {

class MainWindow;
class QueryTableModel;
class SegmentTableModel;
class QtListControls;

class ListMenus : public QObject {
  Q_OBJECT

 public:
  explicit ListMenus(MainWindow& window);
  ~ListMenus() override;

  // The window's menus, made before the panels that answer their requests.
  static ListMenus* Of(MainWindow& window);

  SegmentTableModel* segmentModel() const { return segmentModel_; }
  QueryTableModel* queryModel() const { return queryModel_; }

  // Picks the file of an import (save false) or an export (save true); nothing when cancelled.
  // The main window's file dialog by default; tests put their own in.
  using FileChooser = std::function<std::optional<QString>(bool save)>;
  void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

  // One item of a popup menu: its text (UTF-8, also its object name) and the command it runs.
  struct MenuItem {
    const char* name;
    void (ListMenus::*command)();
  };

  // The commands, as the menus and buttons call them.
  void Filter();
  void TickAllQueries();
  void InvertQueryTicks();
  void DeleteTickedQueries();
  void DeleteAllQueries();
  void RemoveDuplicateQueries();
  void Import();
  void ExportFailed();
  void ExportTicked();
  void ExportAvailable();
  void QueryUnanswered();
  void ResumeQuery();
  void ExportTable();
  void TickAllSegments();
  void InvertSegmentTicks();

 signals:
  // "查询未得结果的号码" (RunKind::Unanswered) or "继续查询" (RunKind::Resume) was clicked.
  void queryRunRequested(RunKind kind);
  // "导出为表格(CSV)" was clicked.
  void tableExportRequested();

 private:
  std::optional<QString> ChooseWithDialog(bool save);
  void Export(ExportSelection selection);
  void AddMenuItems(QMenu* menu, std::span<const MenuItem> items);

  MainWindow& window_;
  SegmentTableModel* segmentModel_;
  QueryTableModel* queryModel_;
  std::shared_ptr<QtListControls> controls_;
  FileChooser chooseFile_;
};

// A chosen file name as a path.
std::filesystem::path ToPath(const QString& name);

}  // namespace cheyu
