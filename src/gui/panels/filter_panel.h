#pragma once
// The inputs of tab "号码过滤": 编辑框1, 编辑框2 and 编辑框_号码规律 with 组合框1's region go to
// the core when 超级按钮_筛选号牌 is clicked; the filter worker writes back through QtFilterPort.
#include <QObject>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace cheyu {

class AppState;
class QtFilterPort;

class FilterPanel : public QObject {
  Q_OBJECT

 public:
  struct Widgets {
    QLineEdit* include;   // 编辑框1
    QLineEdit* exclude;   // 编辑框2
    QLineEdit* pattern;   // 编辑框_号码规律
    QComboBox* regions;   // 组合框1
    QPushButton* button;  // 超级按钮_筛选号牌
    QTabWidget* tabs;     // 选择夹2, shown at `queryTab` once the candidates are in
    int queryTab;
    QWidget* owner;  // of the boxes
  };
  FilterPanel(const Widgets& widgets, AppState& state);
  ~FilterPanel() override;

  // The click of 超级按钮_筛选号牌.
  void Filter();

 private:
  Widgets widgets_;
  AppState& state_;
  std::shared_ptr<QtFilterPort> port_;
};

}  // namespace cheyu
