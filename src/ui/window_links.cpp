// Following pointers: a description line whose value is a file position
// (a chunk offset, a base data offset, a moof offset) is a link; Ctrl+click
// or Enter on it shows the bytes it points at and selects their node. The
// nodes selected are remembered: Go Back and Go Forward (Alt+Left,
// Alt+Right, the mouse's back and forward buttons) walk them.
#include <QAction>
#include <QMouseEvent>

#include "core/node_info.h"
#include "ui/line_view.h"
#include "ui/main_window.h"
#include "ui/node_tree_view.h"

namespace tav {
namespace {

constexpr std::size_t kHistory = 100;

}  // namespace

std::optional<FileOffset> MainWindow::LinkTarget(qsizetype line) const {
  if (!loaded_ || line < 0) return std::nullopt;
  return LinkTargetOfLine(*doc_, treeView_->currentNode(), descriptionPane_->lines(),
                          static_cast<std::size_t>(line));
}

bool MainWindow::FollowLink(qsizetype line) {
  const auto target = LinkTarget(line);
  if (!target) return false;
  // The place left is remembered even where the target is in the same node.
  const Place from = here();
  walkingHistory_ = true;
  const bool shown = ShowByte(*target);
  walkingHistory_ = false;
  if (shown) remember(from);
  return shown;
}

void MainWindow::remember(const Place& from) {
  if (from.node < 0) return;
  back_.push_back(from);
  if (back_.size() > kHistory) back_.erase(back_.begin());
  forward_.clear();
  updateHistoryActions();
}

MainWindow::Place MainWindow::here() const {
  return {treeView_->currentNode(), descriptionPane_->caret().line, infoPane_->caret()};
}

void MainWindow::nodeShown(const Place& previous) {
  // A selection made by the user (the tree, a problem, Go to Offset) is a
  // step of the history; the history's own moves are not.
  if (walkingHistory_ || previous.node < 0 || previous.node == treeView_->currentNode()) return;
  remember(previous);
}

void MainWindow::GoBack(bool back) {
  auto& from = back ? back_ : forward_;
  auto& to = back ? forward_ : back_;
  if (from.empty()) return;
  const Place place = from.back();
  from.pop_back();
  to.push_back(here());
  walkingHistory_ = true;
  if (place.node != treeView_->currentNode()) {
    TreeSelect(place.node);
    displayNode();
  }
  walkingHistory_ = false;
  // The dump's caret first: it selects its byte's line, which the
  // description's caret then replaces with the line that was left.
  infoPane_->selectRange(place.dumpCaret, place.dumpCaret);
  descriptionPane_->placeCaret(place.line);
  updateHistoryActions();
}

void MainWindow::updateHistoryActions() {
  goBackAction_->setEnabled(!back_.empty());
  goForwardAction_->setEnabled(!forward_.empty());
}

void MainWindow::clearHistory() {
  back_.clear();
  forward_.clear();
  updateHistoryActions();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  // The mouse's back and forward buttons, anywhere a child passes them on.
  if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
    GoBack(event->button() == Qt::BackButton);
    event->accept();
    return;
  }
  QMainWindow::mousePressEvent(event);
}

}  // namespace tav
