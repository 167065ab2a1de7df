// The settings kept between runs (QSettings, or an INI file the window is
// given): the window's geometry, the panes' widths, the offset and size
// column, the find options; and the ten recent files of the File menu.
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <algorithm>

#include "ui/find_bar.h"
#include "ui/line_view.h"
#include "ui/main_window.h"

namespace tav {
namespace {

constexpr int kRecentFiles = 10;

}  // namespace

// A settings file given to the window is read and written as INI; otherwise the application's
// default QSettings store is used. Each call builds a fresh object, so every read goes to the
// store again.
std::unique_ptr<QSettings> MainWindow::settings() const {
  if (!settingsFile_.isEmpty())
    return std::make_unique<QSettings>(settingsFile_, QSettings::IniFormat);
  return std::make_unique<QSettings>();
}

void MainWindow::restoreSettings() {
  const auto s = settings();
  const QByteArray geometry = s->value("window/geometry").toByteArray();
  if (geometry.isEmpty() || !restoreGeometry(geometry)) {
    // The first start: two thirds of the screen's free area, centred.
    const QRect area =
        (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // For example, a 1920x1040 free area gives 1280x693, raised to the window's minimum size where
    // that is larger and capped at the area.
    const QSize size = (area.size() * 2 / 3).expandedTo(minimumSize()).boundedTo(area.size());
    resize(size);
    move(area.center() - QPoint(size.width() / 2, size.height() / 2));
  }
  // A saved pane state that fails restoreLayout's checks (unreadable, not three sizes, a tree too
  // narrow) gives the default layout instead.
  if (!restoreLayout(s->value("window/panes").toByteArray())) ResetLayout();
  // Read after the layout because ResetLayout clears this flag; read before, a user's chosen tree
  // width would be forgotten.
  treeWidthChosen_ = s->value("window/treeWidthChosen", false).toBool();
  SetDetailsShown(s->value("view/offsetSizeColumn", false).toBool());
  findBar_->matchCaseBox->setChecked(s->value("find/matchCase", false).toBool());
  findBar_->wholeWordBox->setChecked(s->value("find/wholeWord", false).toBool());
  findBar_->bothPanesBox->setChecked(s->value("find/bothPanes", false).toBool());
}

void MainWindow::saveSettings() const {
  const auto s = settings();
  s->setValue("window/geometry", saveGeometry());
  s->setValue("window/panes", splitter_->saveState());
  s->setValue("window/treeWidthChosen", treeWidthChosen_);
  s->setValue("view/offsetSizeColumn", detailsAction_->isChecked());
  s->setValue("find/matchCase", findBar_->matchCaseBox->isChecked());
  s->setValue("find/wholeWord", findBar_->wholeWordBox->isChecked());
  s->setValue("find/bothPanes", findBar_->bothPanesBox->isChecked());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Saved on every close, so when windows share a store, the last one closed decides the shared
  // keys.
  saveSettings();
  QMainWindow::closeEvent(event);
}

QStringList MainWindow::RecentFiles() const {
  return settings()->value("recentFiles").toStringList();
}

void MainWindow::addRecentFile(const QString& path) {
  QStringList files = RecentFiles();
  // Removing first keeps the list free of duplicates and moves a reopened path to the front; the
  // loop below then keeps at most ten.
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > kRecentFiles) files.removeLast();
  settings()->setValue("recentFiles", files);
}

void MainWindow::fillRecentMenu() {
  // Read again each time: another window may have opened files since.
  recentMenu_->clear();
  const QStringList files = RecentFiles();
  for (int i = 0; i < files.size(); ++i) {
    const QString& path = files[i];
    QAction* action = recentMenu_->addAction(
        QString("&%1 %2").arg((i + 1) % 10).arg(QFileInfo(path).fileName().replace("&", "&&")));
    action->setStatusTip(path);
    action->setToolTip(path);
    action->setData(path);
    connect(action, &QAction::triggered, this,
            [this, path] { OpenFile(*doc_, QFile::encodeName(path).toStdString()); });
  }
  if (!files.isEmpty()) recentMenu_->addSeparator();
  QAction* clear = recentMenu_->addAction("&Clear Recent Files", this,
                                          [this] { settings()->remove("recentFiles"); });
  clear->setObjectName("ClearRecent1");
  clear->setEnabled(!files.isEmpty());
}

}  // namespace tav
