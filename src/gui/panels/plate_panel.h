#pragma once
// The plate as a picture on the "查号" tab: 图片框_号牌预览 draws the current row of 超级列表框3 as
// it looks on the car, and 按钮_分享收藏 makes one picture of the starred plates (each with its
// result and note, the region and the day), saves it where the user says and copies it to the
// clipboard, to be pasted into a chat.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QPushButton;
class QTableView;

namespace cheyu {

class AppState;
class PlateView;

class PlatePanel : public QObject {
  Q_OBJECT

 public:
  struct Widgets {
    QTableView* list;    // 超级列表框3
    PlateView* preview;  // 图片框_号牌预览
    QPushButton* share;  // 按钮_分享收藏
    QComboBox* regions;  // 组合框1: the region on the picture
    QWidget* owner;      // of the save dialog and the boxes
  };
  PlatePanel(const Widgets& widgets, AppState& state);

  // Picks the picture's file, proposing a name; nothing when cancelled. The save dialog by
  // default; tests put their own in.
  using FileChooser = std::function<std::optional<QString>(const QString& proposed)>;
  void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

  // The current row (or its plate) changed: the preview follows.
  void Refresh();
  // 分享收藏.
  void Share();

 private:
  Widgets widgets_;
  AppState& state_;
  FileChooser chooseFile_;
  QString folder_;  // where the last picture was saved
};

}  // namespace cheyu
