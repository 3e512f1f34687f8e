#pragma once
// The preview of one plate as it looks on the car, as large as the widget's height allows and
// at its left; without a plate, a frame with a line that says what it is for.
#include <QWidget>

#include "text/text.h"

namespace cheyu {

class PlateView : public QWidget {
  Q_OBJECT

 public:
  // The height a plate is drawn at: its characters are then about 36 pixels tall.
  static constexpr int kPlateHeight = 56;

  explicit PlateView(QWidget* parent = nullptr);

  // The plate shown (GBK); empty shows the frame.
  void SetPlate(const Text& plate);
  const Text& plate() const { return plate_; }
  // Where the plate is drawn, in the widget's pixels (empty without a plate).
  QRectF PlateArea() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Text plate_;
};

}  // namespace cheyu
