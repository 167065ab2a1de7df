// tavrelin: the desktop viewer. Each file named on the command line opens
// in a window of its own, as file managers expect; --help and --version
// answer without opening a window (or needing a display).
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/command_line.h"
#include "ui/main_window.h"

namespace {

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

}  // namespace

int main(int argc, char** argv) {
  if (tav::AsksForHelpOrVersion(Arguments(argc, argv))) {
    const tav::CommandLine line = tav::ParseCommandLine(Arguments(argc, argv));
    std::fputs((line.help ? tav::UsageText() : tav::VersionText() + "\n").c_str(), stdout);
    return 0;
  }
  QApplication app(argc, argv);  // takes its own options out of argv
  QApplication::setOrganizationName("Tavrelin");
  QApplication::setApplicationName("Tavrelin");
  QApplication::setApplicationVersion(tav::kVersionText);
  QApplication::setWindowIcon(QIcon(":/tavrelin.svg"));
  QGuiApplication::setDesktopFileName("tavrelin");

  const tav::CommandLine line = tav::ParseCommandLine(Arguments(argc, argv));
  if (!line.error.empty()) {
    std::fprintf(stderr, "tavrelin: %s\nTry 'tavrelin --help' for more information.\n",
                 line.error.c_str());
    return 2;
  }
  if (line.files.empty()) {
    auto* window = new tav::MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
  }
  for (const std::string& file : line.files) tav::MainWindow::OpenInNewWindow(file);
  return QApplication::exec();
}
