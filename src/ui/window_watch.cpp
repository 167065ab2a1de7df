// View > Watch File: while on, the file is looked at once a second, and a
// file that grew, shrank or was written anew (its size, time or identity
// changed) is reloaded as Reload does, keeping the selection.
#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

#include "ui/main_window.h"
#include "ui/window_helpers.h"

namespace tav {
namespace {

// What tells a change: size, modification time, the file's identity (a
// file renamed over the name is another file).
QString Stamp(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {};
  return QString("%1 %2 %3")
      .arg(info.size())
      .arg(info.lastModified().toMSecsSinceEpoch())
      .arg(info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch());
}

}  // namespace

void MainWindow::createWatch() {
  watchAction_ = MakeAction(this, "ViewWatchFile1", "&Watch File",
                            "Watch File|Reloads the file when it grows or is rewritten");
  watchAction_->setCheckable(true);
  watchTimer_ = new QTimer(this);
  watchTimer_->setInterval(1000);  // at most one reload a second
  connect(watchTimer_, &QTimer::timeout, this, &MainWindow::checkWatchedFile);
  connect(watchAction_, &QAction::toggled, this, &MainWindow::SetWatching);
  viewMenu_->addAction(watchAction_);
}

void MainWindow::SetWatching(bool on) {
  if (watchAction_->isChecked() != on) watchAction_->setChecked(on);
  if (!on) {
    watchTimer_->stop();
    return;
  }
  watchedStamp_ = loaded_ ? Stamp(FileName(doc_->file.fullName)) : QString();
  watchTimer_->start();
}

void MainWindow::checkWatchedFile() {
  if (!loaded_) return;
  const QString stamp = Stamp(FileName(doc_->file.fullName));
  if (stamp.isEmpty() || stamp == watchedStamp_) return;  // gone for a moment, or unchanged
  watchedStamp_ = stamp;
  ReloadFile();
}

}  // namespace tav
