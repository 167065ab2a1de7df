// Opening and reloading: the open dialogs, a window of its own per file, a
// dropped file, the end of a load (the recent files, the node commands) or
// its failure, Reload keeping what the user was looking at, Read Memory.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>

#include "core/node_info.h"
#include "ui/line_view.h"
#include "ui/main_window.h"
#include "ui/node_tree_model.h"
#include "ui/node_tree_view.h"
#include "ui/window_helpers.h"

namespace tav {

MainWindow* MainWindow::OpenInNewWindow(const std::string& file, const QString& settingsFile) {
  int shown = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<MainWindow*>(w) && w->isVisible()) ++shown;
  auto* window = new MainWindow(nullptr, settingsFile);
  window->setAttribute(Qt::WA_DeleteOnClose);
  if (shown > 0) window->move(window->pos() + QPoint(32, 32) * (shown % 8));
  window->show();
  if (!file.empty()) OpenFile(window->document(), file);
  return window;
}

void MainWindow::OpenChosenFile() {
  const QString name =
      QFileDialog::getOpenFileName(this, "Open", FileName(doc_->file.filePath), "All Files (*)");
  if (name.isEmpty()) return;
  OpenFile(*doc_, QFile::encodeName(name).toStdString());
}

void MainWindow::OpenChosenFileInNewWindow() {
  const QString name = QFileDialog::getOpenFileName(this, "Open in New Window",
                                                    FileName(doc_->file.filePath), "All Files (*)");
  if (name.isEmpty()) return;
  OpenInNewWindow(QFile::encodeName(name).toStdString(), settingsFile_);
}

void MainWindow::FileLoaded() {
  loaded_ = true;
  // The places of another file (or the file before a reload) are gone.
  shownNode_ = TreeSelectedIndex();
  clearHistory();
  readMemoryButton_->setEnabled(true);
  addRecentFile(QFileInfo(FileName(doc_->file.fullName)).absoluteFilePath());
  updateNodeActions();
  fillDocks();
  samplesFileLoaded();
  startScan();
  FilterTree(filterEdit_->text());  // a new tree: the filter again
  if (watchAction_->isChecked()) SetWatching(true);  // the file as loaded now
  fitTreeToLabels();
}

void MainWindow::FileOpenFailed(std::string_view reason) {
  loaded_ = false;
  readMemoryButton_->setEnabled(false);
  // The caption names no file that is not open; the middle pane says why.
  setWindowTitle(QString::fromUtf8(kCaptionPrefix) + QString::fromUtf8(kVersionText));
  const QColor red(Qt::red);
  descriptionPane_->clear();
  descriptionPane_->appendLine("Cannot open " + doc_->file.fullName, red);
  descriptionPane_->appendLine(reason, red);
  updateNodeActions();
  fillDocks();
}

void MainWindow::ReloadFile() {
  // What the user was looking at, by paths that survive a rewrite of the file.
  const bool keep = loaded_ && doc_->tree.size() > 0;
  NodePath selected;
  std::vector<NodePath> collapsed;
  QPoint treeScroll;
  QPoint descriptionScroll;
  QPoint infoScroll;
  if (keep) {
    selected = PathOf(doc_->tree, treeView_->currentNode());
    for (const int node : treeView_->collapsedNodes())
      collapsed.push_back(PathOf(doc_->tree, node));
    treeScroll = {treeView_->horizontalScrollBar()->value(),
                  treeView_->verticalScrollBar()->value()};
    descriptionScroll = descriptionPane_->scrollPosition();
    infoScroll = infoPane_->scrollPosition();
  }
  LoadFile(*doc_);
  if (!keep || !loaded_) return;
  const NodeTree& tree = doc_->tree;
  for (const NodePath& path : collapsed) {
    const int node = NodeAtPath(tree, path);
    // Only the node itself: where the path ends early, its parent stays open.
    if (node > 0 && PathOf(tree, node) == path) treeView_->collapse(treeModel_->indexOf(node));
  }
  if (const int node = NodeAtPath(tree, selected); node > 0) {
    TreeSelect(node);
    displayNode();
  }
  treeView_->horizontalScrollBar()->setValue(treeScroll.x());
  treeView_->verticalScrollBar()->setValue(treeScroll.y());
  descriptionPane_->setScrollPosition(descriptionScroll);
  infoPane_->setScrollPosition(infoScroll);
}

void MainWindow::TakeDroppedFile(const QMimeData& drop) {
  const QList<QUrl> urls = drop.urls();
  if (urls.size() != 1) return;
  doc_->openDialogName = QFile::encodeName(urls.front().toLocalFile()).toStdString();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  TakeDroppedFile(*event->mimeData());
  event->acceptProposedAction();
  LoadFile(*doc_);
}

void MainWindow::ReadMemoryClick() {
  if (!loaded_) return;
  // An empty edit is named, and takes the focus for typing.
  for (const auto& [edit, what] :
       {std::pair{offsetEdit_, "Offset"}, std::pair{sizeEdit_, "Size"}}) {
    if (edit->text().trimmed().isEmpty()) {
      SetStatusText(std::string(what) + " is empty: type a hexadecimal number");
      edit->setFocus();
      return;
    }
  }
  if (const auto message = RunReadMemory(*doc_)) ShowError(this, FromUtf8(*message));
}

}  // namespace tav
