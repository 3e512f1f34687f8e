// The anchor of bench_start's usable time: a bare Qt WebEngine window, as plain as a window with
// an embedded browser gets (the same shared GL contexts as the program, no page loaded), shown
// with the title given as the argument.
#include <QApplication>
#include <QMainWindow>
#include <QWebEngineView>

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(argc > 1 ? QString::fromUtf8(argv[1]) : QString());
  window.setCentralWidget(new QWebEngineView(&window));
  window.show();
  return QApplication::exec();
}
