// tavrelin: the desktop viewer. A file named on the command line is opened
// at start, as file managers expect.
#include <QApplication>
#include <QIcon>

#include "ui/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // takes its own options out of argv
  QApplication::setApplicationName("Tavrelin");
  QApplication::setApplicationVersion(tav::kVersionText);
  QApplication::setWindowIcon(QIcon(":/tavrelin.svg"));
  QGuiApplication::setDesktopFileName("tavrelin");

  tav::MainWindow window;
  window.show();
  if (argc > 1) tav::OpenFile(window.document(), argv[1]);
  return QApplication::exec();
}
