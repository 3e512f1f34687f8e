#pragma once
// Choosing among the plates on tab "号码过滤": 编辑框_我的数字 (the user's own numbers, read by
// 靓号分 and the preset 生日), 按钮_常用规律 with its list of ticked presets that write their rules
// into 编辑框_号码规律, and 透明标签_将保留, the count of what the filter would keep while the
// user types.
#include <QObject>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cheyu {

class AppState;
class LiveCount;
class QueryTableModel;

class ChoicePanel : public QObject {
  Q_OBJECT

 public:
  struct Widgets {
    QLineEdit* include;    // 编辑框1
    QLineEdit* exclude;    // 编辑框2
    QLineEdit* pattern;    // 编辑框_号码规律
    QComboBox* regions;    // 组合框1
    QLineEdit* myNumbers;  // 编辑框_我的数字
    QPushButton* presets;  // 按钮_常用规律
    QLabel* keptLine;      // 透明标签_将保留
    QWidget* owner;        // of the presets' list
  };
  // `model` shows the 靓号分 that follow 我的数字.
  ChoicePanel(const Widgets& widgets, AppState& state, QueryTableModel* model);
  ~ChoicePanel() override;

  // Opens the presets' list (a dialog; tests find it by its name 常用规律).
  void ShowPresets();
  // The inputs changed: the line under 号码规律 is counted again.
  void Recount();

 private:
  void MyNumbersEdited();

  Widgets widgets_;
  AppState& state_;
  QueryTableModel* model_;
  std::unique_ptr<LiveCount> count_;
};

}  // namespace cheyu
