#pragma once
// Getting the user's attention from afar: a notification of the system tray (a box where the
// desktop has no tray), a sound and the window flashing in the task bar.
#include <QString>

class QWidget;

namespace cheyu {

void AlertUser(QWidget* window, const QString& title, const QString& text);

}  // namespace cheyu
