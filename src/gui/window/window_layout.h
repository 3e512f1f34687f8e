#pragma once
// The main window's layout: the tabs and the log side by side with a splitter the user can
// move, and the least window size at which every control still works.
class QMainWindow;
class QSplitter;
class QWidget;

namespace cheyu {

// `left` and `right` in a splitter, first split `leftShare`:`rightShare`; neither collapses.
QSplitter* SideBySide(QWidget* left, QWidget* right, int leftShare, int rightShare);

// Keeps `window` from shrinking below the size at which the lists still show rows, the browser
// a page, and the notice panel fits.
void KeepUsableSize(QMainWindow& window);

}  // namespace cheyu
