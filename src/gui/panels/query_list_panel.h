#pragma once
// 超级列表框3, the query list: its model, its popup menu "菜单" (built from its table in
// query_list_panel.cpp), the number-file commands and 超级按钮_导出号牌. The items that start a
// query run or export the table only ask for it: the window hands the request to the query and
// results panels.
#include <QModelIndex>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "lists/number_file.h"
#include "query/run_selection.h"

class QMenu;
class QTableView;

namespace cheyu {

class AppState;
class QtMessagePort;
class QueryTableModel;

class QueryListPanel : public QObject {
  Q_OBJECT

 public:
  // Picks the file of an import (save false) or an export (save true); nothing when cancelled.
  using FileChooser = std::function<std::optional<QString>(bool save)>;

  struct Widgets {
    QTableView* list;              // 超级列表框3
    QPushButton* exportAvailable;  // 超级按钮_导出号牌
    QWidget* owner;                // of the menu and the boxes
  };
  QueryListPanel(const Widgets& widgets, AppState& state, FileChooser chooser);
  ~QueryListPanel() override;

  QueryTableModel* queryModel() const { return model_; }
  QMenu* menu() const { return menu_; }
  // The window's file dialog by default; tests put their own in.
  void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

  // The commands, as the menu and the button call them.
  void TickAll();
  void InvertTicks();
  void DeleteTicked();
  void DeleteAll();
  // The Delete key: the ticked rows, after a question (none ticked: a box says so).
  void DeleteKey();
  void RemoveDuplicates();
  void Import();
  void ExportFailed();
  void ExportTicked();
  void ExportAvailable();
  void QueryUnanswered();
  void ResumeQuery();
  void ExportTable();
  // 加入收藏, 移出收藏 and 备注… on the row the menu was opened on.
  void Star();
  void Unstar();
  void EditNote();
  // The row the menu acts on (tests; the real row, whatever the view's order).
  void SetMenuRow(std::optional<std::size_t> row) { menuRow_ = row; }

 signals:
  // "查询未得结果的号码" (RunKind::Unanswered) or "继续查询" (RunKind::Resume) was clicked.
  void queryRunRequested(RunKind kind);
  // "导出为表格(CSV)" was clicked.
  void tableExportRequested();
  // A plate was starred or unstarred, or its note changed.
  void starsChanged();

 private:
  void Export(ExportSelection selection);
  // The real row at a place of the list.
  void NoteDialog(std::size_t row);
  void StarsChanged();

  AppState& state_;
  QWidget* owner_;
  QueryTableModel* model_;
  QMenu* menu_;
  std::shared_ptr<QtMessagePort> messages_;
  FileChooser chooseFile_;
  QTableView* list_;
  std::optional<std::size_t> menuRow_;
};

}  // namespace cheyu
