// The window as the core's toolkit: the tree, the two panes, the offset and
// size edits, the status bar, the caption and the cursor, as the document
// drives them.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>

#include "ui/line_view.h"
#include "ui/main_window.h"
#include "ui/node_tree_model.h"
#include "ui/node_tree_view.h"
#include "ui/window_helpers.h"

namespace tav {

// ---- Toolkit: tree ----

void MainWindow::TreeClear() {
  // The sample tracks and a scan read the document that is about to load anew.
  stopScan();
  clearSamplesDock();
  const QSignalBlocker blocker(treeView_);
  treeModel_->setTree(nullptr);
}

void MainWindow::TreeSetNodes(const NodeTree& tree) {
  const QSignalBlocker blocker(treeView_);
  treeModel_->setTree(&tree);
}

void MainWindow::TreeExpandAll() {
  treeView_->expandAll();
}

int MainWindow::TreeNodeCount() const {
  return treeModel_->nodeCount();
}

void MainWindow::TreeSelect(int absoluteIndex) {
  // The core runs the selection handling itself after selecting.
  const QSignalBlocker blocker(treeView_);
  const QModelIndex index = treeModel_->indexOf(absoluteIndex);
  treeView_->setCurrentIndex(index);
  if (index.isValid()) treeView_->scrollTo(index);
}

int MainWindow::TreeSelectedIndex() const {
  return treeView_->currentNode();
}

std::string MainWindow::TreeNodeText(int absoluteIndex) const {
  return treeModel_->label(absoluteIndex);
}

// ---- Toolkit: panes, edits, status ----

void MainWindow::DescriptionClear() {
  descriptionPane_->clear();
}

void MainWindow::DescriptionSetLines(LineBuffer& lines) {
  descriptionPane_->takeLines(lines);
}

void MainWindow::InfoClear() {
  infoPane_->clear();
}

void MainWindow::InfoSetLines(LineBuffer& lines) {
  infoPane_->takeLines(lines);
}

void MainWindow::InfoAppendLine(std::string_view line) {
  infoPane_->appendLine(
      line, insertionColour_ == defaultInsertionColour_ ? QColor() : ToQColor(insertionColour_));
}

int MainWindow::InfoLineCount() const {
  return static_cast<int>(infoPane_->lineCount());
}

Colour MainWindow::InfoInsertionColour() const {
  return insertionColour_;
}

void MainWindow::SetInfoInsertionColour(Colour colour) {
  insertionColour_ = colour;
}

std::string MainWindow::OffsetEditText() const {
  return offsetEdit_->text().toStdString();
}

void MainWindow::SetOffsetEditText(std::string_view text) {
  offsetEdit_->setText(FromUtf8(text));
}

std::string MainWindow::SizeEditText() const {
  return sizeEdit_->text().toStdString();
}

void MainWindow::SetSizeEditText(std::string_view text) {
  sizeEdit_->setText(FromUtf8(text));
}

void MainWindow::SetStatusText(std::string_view text) {
  statusPanel_->setText(FromUtf8(text));
  statusBar()->clearMessage();  // a hint shown at the moment must not hide it
}

QString MainWindow::StatusText() const {
  return statusPanel_->text();
}

void MainWindow::SetCaption(std::string_view text) {
  setWindowTitle(FromUtf8(text));
}

void MainWindow::SetReloadEnabled(bool enabled) {
  reloadAction_->setEnabled(enabled);
  reloadButton_->setEnabled(enabled);
  for (QAction* action : {findAction_, findNextAction_, findPreviousAction_, goToOffsetAction_,
                            dumpWholeFileAction_, findInFileAction_})
    action->setEnabled(enabled);
}

CursorShape MainWindow::Cursor() const {
  return waitCursor_ ? CursorShape::Wait : CursorShape::Default;
}

void MainWindow::SetCursor(CursorShape shape) {
  const bool wait = shape == CursorShape::Wait;
  if (wait == waitCursor_) return;
  waitCursor_ = wait;
  if (wait) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace tav
