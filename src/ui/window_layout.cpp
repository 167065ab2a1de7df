// The panes' widths: the first start's, View > Reset Layout's, a restored
// layout checked, and the tree widened to its deepest label when a file is
// loaded (until the user sets the tree's width by its handle).
#include <QAction>
#include <QDataStream>
#include <QSettings>
#include <QStyle>
#include <algorithm>

#include "ui/line_view.h"
#include "ui/main_window.h"
#include "ui/node_tree_view.h"

namespace tav {

int MainWindow::treePreferredWidth() const {
  // The labels' width with the frame and the vertical scroll bar, never
  // less than the first start's width nor more than a third of the window.
  // (The scroll bar counted whether shown or not: it may not be laid out yet.)
  const int chrome = 2 * treeView_->frameWidth() +
                     treeView_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, treeView_);
  const int labels = treeView_->contentWidth() + chrome + 4;
  return std::clamp(labels, kTreeWidth, std::max(kTreeWidth, width() / 3));
}

void MainWindow::ResetLayout() {
  // The tree as its labels need, a whole dump line where the width allows
  // and the middle pane the rest; on a small screen the two text panes
  // share what is left, the middle one with room for its usual lines.
  const int total = width() - 2 * splitter_->handleWidth();
  const int tree = std::min(treePreferredWidth(), std::max(kTreeMinimum, total - 2 * kPaneMinimum));
  const int rest = std::max(2 * kPaneMinimum, total - tree);
  const int description = std::max({kPaneMinimum, std::min(kDescriptionWidth, rest / 2),
                                    rest - InfoPreferredWidth(*style(), *infoPane_)});
  splitter_->setSizes({tree, description, std::max(kPaneMinimum, rest - description)});
  splitter_->treeOwed = 0;
  treeWidthChosen_ = false;
}

bool MainWindow::restoreLayout(const QByteArray& state) {
  // A tree left a few pixels wide (a window once made very small) is not
  // kept: the layout starts again.
  // The state begins with a marker, a version and the sizes (the
  // splitter's sizes are not known until the window is laid out).
  QDataStream in(state);
  qint32 marker = 0, version = 0;
  QList<int> sizes;
  in >> marker >> version >> sizes;
  if (in.status() != QDataStream::Ok || sizes.size() != 3 || sizes[0] < kTreeMinimum) return false;
  if (!splitter_->restoreState(state)) return false;
  splitter_->treeOwed = 0;
  return true;
}

void MainWindow::fitTreeToLabels() {
  if (treeWidthChosen_ || !isVisible()) return;
  QList<int> sizes = splitter_->sizes();
  if (sizes.size() != 3) return;
  int grow = treePreferredWidth() - sizes[0];
  if (grow <= 0) return;
  // From the middle pane first, then the dump, each kept at its minimum.
  for (const int pane : {1, 2}) {
    const int take = std::clamp(sizes[pane] - kPaneMinimum, 0, grow);
    sizes[pane] -= take;
    sizes[0] += take;
    grow -= take;
  }
  splitter_->setSizes(sizes);
  splitter_->treeOwed = 0;
}

void MainWindow::treeHandleMoved() {
  // Only a drag of the handles moves them this way: the user's width.
  const QList<int> sizes = splitter_->sizes();
  if (sizes.isEmpty()) return;
  splitter_->treeOwed = 0;
  treeWidthChosen_ = true;
}

}  // namespace tav
