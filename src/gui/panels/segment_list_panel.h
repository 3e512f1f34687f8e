#pragma once
// 超级列表框1, the segment list the harvest fills: its model and its popup menu "菜单2" (built
// from its table in segment_list_panel.cpp).
#include <QObject>

class QMenu;
class QTableView;

namespace cheyu {

class AppState;
class SegmentTableModel;

class SegmentListPanel : public QObject {
  Q_OBJECT

 public:
  // `owner` owns the menu.
  SegmentListPanel(QTableView* list, QWidget* owner, AppState& state);

  SegmentTableModel* segmentModel() const { return model_; }
  QMenu* menu() const { return menu_; }

  void TickAll();
  void InvertTicks();

 private:
  AppState& state_;
  SegmentTableModel* model_;
  QMenu* menu_;
};

}  // namespace cheyu
