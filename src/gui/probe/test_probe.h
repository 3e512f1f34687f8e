#pragma once
// A probe for whole-app tests, on only when CHEYU_TEST_PROBE_DIR is set: it writes "ready"
// once the main window shows, and runs commands a test writes into "<dir>/command":
//   dump NAME   -> NAME.json (every named widget) and NAME.png (the shown windows)
//   click NAME  -> clicks the button with that object name
//   press NAME  -> clicks it after this command is done, for a click that opens a dialog
//   answer-file PATH -> enters PATH into the file dialog shown and accepts it; answer-file.json
//                  then says whether one was shown ("answered") and the name it proposed
//   grab NAME FILE -> FILE (PNG) of the widget with that object name, as it paints itself
//   clipboard FILE -> FILE (PNG) of the image on the clipboard, none without one
//   menu TEXT   -> picks the popup menu item with that text (from the open popup first, which
//                  then closes as a pick closes it)
//   contextmenu NAME ROW -> right-clicks row ROW (as shown) of the list with that object name
//   choose NAME TEXT     -> selects the entry TEXT of the combo box with that object name
//   input NAME TEXT      -> types TEXT into the open input dialog of that name and presses OK
//   close       -> asks the main window to close, as its close button does
//   minimize    -> minimises the main window
// Each command file is removed when done; "<dir>/done" then holds the command.
#include <QDir>
#include <QObject>
#include <QTimer>
#include <functional>

namespace cheyu {

class TestProbe : public QObject {
  Q_OBJECT

 public:
  static void InstallFromEnvironment();

  using Handler = std::function<bool(const QString& verb, const QString& arg, QDir& dir)>;
  // Lets other parts of the GUI add commands (true when handled). Without the probe on, nothing
  // is kept: the program then holds no trace of it but this code.
  static void AddHandler(Handler handler);

 private:
  explicit TestProbe(const QString& dir);
  void Poll();
  void Dump(const QString& name);

  QDir dir_;
  QTimer timer_;
  bool ready_ = false;
};

}  // namespace cheyu
