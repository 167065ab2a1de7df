/*
 * Shows a NodeTreeModel as a tree by row arithmetic rather than per-item records. Nodes are
 * numbered depth first, so each collapsed or filtered-out subtree is one contiguous run of node
 * numbers. relayout stores those runs in hidden_, in ascending order, each with the count of nodes
 * hidden before it. nodeAtRow and rowOfNode map between rows and nodes by binary search over
 * hidden_; scrolling, selection, keys, mouse handling and painting all work in rows of the one
 * height rowHeight_. Expansion is one bit per node in expanded_, cleared by reset, and a shown_
 * vector as long as the node count overrides it as a filter; every change to expansion, filter,
 * style or font goes through relayout.
 */
#include "ui/node_tree_view.h"

#include <QApplication>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "ui/node_tree_model.h"

namespace tav {

// Lays out the sample line in the option's font on each call, so fallback faces taller than the
// font itself raise the row. The row is at least the line's height, rounded up, plus 2 pixels. An
// invalid line leaves the base hint.
QSize NodeItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // The height of a line of Latin, Hangul and Han as laid out: the faces
  // that draw it, fallbacks included.
  QTextLayout layout(QStringLiteral("Ag\u00C5\uAC00\uD55C\u6F22"), option.font);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  if (line.isValid())
    size.setHeight(std::max(size.height(), static_cast<int>(std::ceil(line.height())) + 2));
  return size;
}

NodeTreeView::NodeTreeView(QWidget* parent) : QAbstractItemView(parent) {
  setItemDelegate(new NodeItemDelegate(this));
  // As a QTreeView starts.
  setSelectionBehavior(SelectRows);
  setSelectionMode(SingleSelection);
  setHorizontalScrollMode(ScrollPerPixel);
  // indent_ is the style's branch indentation; changeEvent reads it again on each StyleChange.
  indent_ = style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
}

void NodeTreeView::setModel(QAbstractItemModel* model) {
  QAbstractItemView::setModel(model);
  // nodes_ is null for any other model type, and nodeCount() then reports 0.
  nodes_ = qobject_cast<NodeTreeModel*>(model);
  reset();
}

// Filters without touching expansion. A vector exactly as long as the node count filters; any
// other size, an empty one included, returns the view to expansion.
void NodeTreeView::setShownNodes(std::vector<bool> shown) {
  shown_ = std::move(shown);
  relayout();
}

void NodeTreeView::reset() {
  // Runs on every model reset as well as from setModel. It drops the filter and gives expanded_
  // one cleared bit per node, so a new tree shows only its root row. It then measures the widths
  // again.
  QAbstractItemView::reset();
  shown_.clear();
  expanded_.assign(static_cast<std::size_t>(nodeCount()), false);
  hoverNode_ = -1;
  pressedNode_ = -1;
  relayout();
  updateContentWidths();
}

int NodeTreeView::nodeCount() const {
  return nodes_ ? nodes_->nodeCount() : 0;
}

int NodeTreeView::currentNode() const {
  return NodeTreeModel::nodeOf(currentIndex());
}

void NodeTreeView::setDetailsShown(bool shown) {
  if (shown == detailsShown_) return;
  detailsShown_ = shown;
  updateContentWidths();
}

// Without details, column 0 is at least as wide as the viewport. With details, column 1 takes what
// the labels leave, but never less than detailsWidth_. A 500-pixel pane, 300-pixel labels and
// 120-pixel details make column 1 200 wide; in a 380-pixel pane it stays 120 and the view scrolls
// 40 pixels sideways.
int NodeTreeView::columnWidth(int column) const {
  const int pane = viewport()->width();
  if (column == 0) return detailsShown_ ? labelsWidth_ : std::max(labelsWidth_, pane);
  if (column == 1 && detailsShown_) return std::max(detailsWidth_, pane - labelsWidth_);
  return 0;
}

int NodeTreeView::horizontalOffset() const {
  return horizontalScrollBar()->value();
}

bool NodeTreeView::hasChildren(int node) const {
  return nodes_ && nodes_->childCount(node) > 0;
}

bool NodeTreeView::expandedBit(int node) const {
  return node >= 0 && static_cast<std::size_t>(node) < expanded_.size() &&
         expanded_[static_cast<std::size_t>(node)];
}

// Returns one past the subtree's last node, so [node, subtreeEnd(node)) is the whole subtree. Take
// a root 0 whose children are 1 and 4, where 1 has children 2 and 3: the walk goes from 0 to 4 and
// returns 5. A child of -1 ends the walk early. nodes_ must be set.
int NodeTreeView::subtreeEnd(int node) const {
  // Nodes are numbered depth first: the last node of a subtree is reached
  // by following last children.
  int last = node;
  for (int count; (count = nodes_->childCount(last)) > 0;) {
    const int child = nodes_->child(last, count - 1);
    if (child < 0) break;
    last = child;
  }
  return last + 1;
}

// ---- Rows ----

void NodeTreeView::relayout() {
  // Rebuilds hidden_ and rows_ from scratch. A filtered-out node hides itself and its subtree, [n,
  // end). A collapsed node with children stays as a row and hides [n + 1, end). The scan then
  // jumps to end, so nested hidden nodes add no range, and the ranges stay disjoint and ascending
  // as the binary searches need. While filtering, expansion is ignored. Example: nodes 0 to 5 with
  // node 1 collapsed over 2 and 3 give the one range {2, 4, 0} and 4 rows.
  hidden_.clear();
  const int count = nodeCount();
  int hiddenTotal = 0;
  const bool filter = shown_.size() == static_cast<std::size_t>(count);
  for (int n = 0; n < count;) {
    if (filter && !shown_[static_cast<std::size_t>(n)]) {
      // Not shown, nor any node under it (a shown node's ancestors are shown).
      const int end = subtreeEnd(n);
      hidden_.push_back({n, end, hiddenTotal});
      hiddenTotal += end - n;
      n = end;
    } else if (!filter && !expanded_[static_cast<std::size_t>(n)] && hasChildren(n)) {
      const int end = subtreeEnd(n);
      hidden_.push_back({n + 1, end, hiddenTotal});
      hiddenTotal += end - n - 1;
      n = end;
    } else {
      ++n;
    }
  }
  rows_ = count - hiddenTotal;
  updateRowHeight();
  updateGeometries();
  viewport()->update();
}

// Maps a row to its node. With hidden ranges {2, 4, 0} and {6, 9, 2}, the rows show nodes 0, 1, 4,
// 5, 9 and so on. Row 3 comes before the second range's row 4 and gives 3 + 0 + 2 = 5; row 4 gives
// 4 + 2 + 3 = 9. Rows before every range are their own node numbers.
int NodeTreeView::nodeAtRow(int row) const {
  if (row < 0 || row >= rows_) return -1;
  // The first row after range k is row first - hiddenBefore: take the last
  // range that starts at or before the row.
  const auto after = std::upper_bound(
      hidden_.begin(), hidden_.end(), row,
      [](int r, const HiddenRange& range) { return r < range.first - range.hiddenBefore; });
  if (after == hidden_.begin()) return row;
  const HiddenRange& range = *(after - 1);
  return row + range.hiddenBefore + (range.end - range.first);
}

// Maps a node to its row, or -1 for a node inside a hidden range. With the ranges above, node 7
// has no row and node 9 gives 9 - 2 - 3 = 4.
int NodeTreeView::rowOfNode(int node) const {
  if (!nodes_ || !nodes_->hasNode(node)) return -1;
  const auto after =
      std::upper_bound(hidden_.begin(), hidden_.end(), node,
                       [](int n, const HiddenRange& range) { return n < range.first; });
  if (after == hidden_.begin()) return node;
  const HiddenRange& range = *(after - 1);
  if (node < range.end) return -1;
  return node - range.hiddenBefore - (range.end - range.first);
}

// ---- Expansion ----

bool NodeTreeView::isExpanded(const QModelIndex& index) const {
  // Leaves read as not expanded whatever their bit, and so do invalid indexes.
  const int node = NodeTreeModel::nodeOf(index);
  return hasChildren(node) && expandedBit(node);
}

void NodeTreeView::setExpanded(const QModelIndex& index, bool expanded) {
  const int node = NodeTreeModel::nodeOf(index);
  // Leaves and unchanged bits return without a relayout. While a filter is set, the new bit is
  // kept but changes no rows until the filter is removed.
  if (!hasChildren(node) || expandedBit(node) == expanded) return;
  expanded_[static_cast<std::size_t>(node)] = expanded;
  relayout();
}

void NodeTreeView::expandAll() {
  // Sets the bit of every node, leaves included; every reader of the bit also checks for children,
  // so leaves ignore it.
  expanded_.assign(expanded_.size(), true);
  relayout();
}

void NodeTreeView::expandRecursively(const QModelIndex& index) {
  const int node = NodeTreeModel::nodeOf(index);
  if (!nodes_ || !nodes_->hasNode(node)) return;
  // Depth-first numbering makes the subtree the contiguous run [node, subtreeEnd(node)), so one
  // fill covers the node and all its descendants.
  std::fill(expanded_.begin() + node, expanded_.begin() + subtreeEnd(node), true);
  relayout();
}

void NodeTreeView::collapseRecursively(const QModelIndex& index) {
  const int node = NodeTreeModel::nodeOf(index);
  if (!nodes_ || !nodes_->hasNode(node)) return;
  std::fill(expanded_.begin() + node, expanded_.begin() + subtreeEnd(node), false);
  // The current node goes to the collapsed node when it was hidden under it.
  const int current = currentNode();
  relayout();
  // subtreeEnd depends only on the tree, so calling it after relayout gives the same run as the
  // fill above.
  if (current > node && current < subtreeEnd(node)) setCurrentIndex(index);
}

std::vector<int> NodeTreeView::collapsedNodes() const {
  // Lists the nodes with children whose bit is clear, in ascending order. The filter does not
  // change the result.
  std::vector<int> nodes;
  for (int n = 0; n < nodeCount(); ++n)
    if (!expandedBit(n) && hasChildren(n)) nodes.push_back(n);
  return nodes;
}

// ---- Geometry ----

void NodeTreeView::updateRowHeight() {
  // One height for every row: the first row's, as QTreeView takes it.
  if (nodeCount() == 0 || !itemDelegate()) return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect.setWidth(-1);
  // An empty tree keeps the previous height. A negative hint becomes 0, which rowAt,
  // updateGeometries and paintEvent treat as having no usable rows.
  rowHeight_ = std::max(0, itemDelegate()->sizeHint(option, nodes_->indexOf(0)).height());
}

void NodeTreeView::updateContentWidths() {
  labelsWidth_ = 0;
  detailsWidth_ = 0;
  const int count = nodeCount();
  if (count > 0 && itemDelegate()) {
    // Labels of one type are one text: the deepest node of each type is
    // the widest of them. A million nodes are a few types.
    std::unordered_map<std::uint64_t, int> deepest;
    // Runs of one type (a million free boxes, the entries of a list) look
    // their type up once.
    std::uint64_t runKind = 0;
    int* runDeepest = nullptr;
    // The root, node 0, is left out here and measured on its own below.
    for (int n = 1; n < count; ++n) {
      const std::uint64_t kind = nodes_->kind(n);
      if (!runDeepest || kind != runKind) {
        runKind = kind;
        // The pointer into the map stays valid through later insertions, because
        // std::unordered_map does not move its elements when it rehashes. For kinds A, A, B, A the
        // loop looks up A, reuses it, looks up B, then looks up A again.
        runDeepest = &deepest.try_emplace(kind, n).first->second;
      }
      if (nodes_->depth(n) > nodes_->depth(*runDeepest)) *runDeepest = n;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const auto textWidth = [&](int node, int column) {
      const QModelIndex index = nodes_->indexOf(node);
      return itemDelegate()
          ->sizeHint(option, column == 0 ? index : index.siblingAtColumn(1))
          .width();
    };
    labelsWidth_ = indentFor(0) + textWidth(0, 0);
    // A label's width is its indentation, (depth + 1) × indent_, plus its text. labelsWidth_ is
    // the widest of the root and each type's deepest node.
    for (const auto& [kind, node] : deepest)
      labelsWidth_ = std::max(labelsWidth_, indentFor(node) + textWidth(node, 0));
    // The root spans the whole file: its size is the longest number.
    if (detailsShown_) detailsWidth_ = textWidth(0, 1);
  }
  updateGeometries();
  viewport()->update();
}

bool NodeTreeView::scrollsPerPixel() const {
  return verticalScrollMode() == ScrollPerPixel;
}

int NodeTreeView::verticalOffset() const {
  const int value = verticalScrollBar()->value();
  // The scroll bar counts pixels or rows depending on the mode; the value returned here is in
  // pixels.
  return scrollsPerPixel() ? value : value * rowHeight_;
}

int NodeTreeView::rowTop(int row) const {
  return row * rowHeight_ - verticalOffset();
}

// Maps a viewport y to a row, or -1 off the rows. In row mode a negative y is rounded down first:
// with 20-pixel rows, y = -1 becomes -20 and gives the row above the top one, where plain division
// would give the top row itself.
int NodeTreeView::rowAt(int y) const {
  if (rows_ == 0 || rowHeight_ <= 0) return -1;
  int row;
  if (scrollsPerPixel()) {
    row = (y + verticalScrollBar()->value()) / rowHeight_;
  } else {
    if (y < 0) y -= rowHeight_ - 1;
    row = verticalScrollBar()->value() + y / rowHeight_;
  }
  return row >= 0 && row < rows_ ? row : -1;
}

int NodeTreeView::indentFor(int node) const {
  // The root is decorated: a top-level row has one indentation too.
  return (nodes_->depth(node) + 1) * indent_;
}

bool NodeTreeView::columnAt(int x) const {
  // The one column fills the viewport, as a stretched last section does.
  return x >= 0 && x < viewport()->width();
}

void NodeTreeView::updateGeometries() {
  const QSize size = viewport()->size();
  // Counts the rows that fit whole in the viewport; with no row height, every row counts.
  int inView = rowHeight_ > 0 ? size.height() / rowHeight_ : rows_;
  QScrollBar* bar = verticalScrollBar();
  if (scrollsPerPixel()) {
    // The range is the content height less the viewport's. When the content fits, this is
    // negative, and QAbstractSlider raises the maximum to the minimum, 0. A single step divides
    // the viewport by the rows in view plus one: 500 pixels with 20-pixel rows gives 500 / 26 =
    // 19, and it is never below 2.
    bar->setRange(0, rowHeight_ * rows_ - size.height());
    bar->setPageStep(size.height());
    bar->setSingleStep(std::max(size.height() / (inView + 1), 2));
  } else {
    // With any rows, a page is at least one row, even in a viewport shorter than a row. 100 rows
    // with 25 in view scroll over 0 to 75.
    if (rows_ > 0) inView = std::max(1, inView);
    bar->setRange(0, rows_ - inView);
    bar->setPageStep(inView);
    bar->setSingleStep(1);
  }
  QScrollBar* across = horizontalScrollBar();
  across->setRange(0, std::max(0, columnWidth(0) + columnWidth(1) - size.width()));
  across->setPageStep(size.width());
  across->setSingleStep(std::max(1, indent_));
  QAbstractItemView::updateGeometries();
}

void NodeTreeView::scrollContentsBy(int dx, int dy) {
  // In row mode dy arrives in rows and is turned into pixels. A shift of a viewport height or more
  // repaints everything, because nothing on screen survives it.
  if (!scrollsPerPixel()) dy *= rowHeight_;
  if (std::abs(dy) >= viewport()->height()) {
    viewport()->update();
  } else {
    viewport()->scroll(dx, dy);
  }
}

// Hidden and unknown nodes get an empty rect. Column 0 starts after the indentation, so the branch
// area is not part of the item. Column 1 exists only while details are shown.
QRect NodeTreeView::visualRect(const QModelIndex& index) const {
  const int node = NodeTreeModel::nodeOf(index);
  const int row = rowOfNode(node);
  if (row < 0) return {};
  const int left = -horizontalOffset();
  if (index.column() == 1) {
    if (!detailsShown_) return {};
    return {left + columnWidth(0), rowTop(row), columnWidth(1), rowHeight_};
  }
  if (index.column() != 0) return {};
  const int indent = indentFor(node);
  return {left + indent, rowTop(row), columnWidth(0) - indent, rowHeight_};
}

QModelIndex NodeTreeView::indexAt(const QPoint& point) const {
  const int row = rowAt(point.y());
  if (row < 0 || !columnAt(point.x())) return {};
  // Any x inside the viewport hits the row's node, the branch area included.
  return nodes_->indexOf(nodeAtRow(row));
}

void NodeTreeView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  const int node = NodeTreeModel::nodeOf(index);
  if (!nodes_ || !nodes_->hasNode(node)) return;
  // Ancestors are opened only when no drag, edit or other state is in progress. A node that still
  // has no row, such as one filtered out, stops the scroll here.
  if (state() == NoState) {
    bool opened = false;
    for (int p = nodes_->parentNode(node); p >= 0; p = nodes_->parentNode(p)) {
      if (!expandedBit(p)) {
        expanded_[static_cast<std::size_t>(p)] = true;
        opened = true;
      }
    }
    if (opened) relayout();
  }
  int row = rowOfNode(node);
  if (row < 0) return;
  const QRect area = viewport()->rect();
  // Sideways as a QTreeView: the label column's start comes into view.
  const int cell = columnWidth(0);
  if (hint == PositionAtCenter) {
    // A label column wider than the viewport is centred: 800 pixels in 500 gives the value 150. A
    // narrower column gives a negative value, which the scroll bar clamps to 0.
    horizontalScrollBar()->setValue(-((area.width() - cell) / 2));
  } else if (horizontalOffset() > 0 || cell > area.width()) {
    horizontalScrollBar()->setValue(0);
  }
  QScrollBar* bar = verticalScrollBar();
  if (!scrollsPerPixel()) {
    // In row mode the value is the top row and the page step is the number of rows in view, so
    // rows [top, bottom) are visible.
    const int top = bar->value();
    const int bottom = top + bar->pageStep();
    if (hint == EnsureVisible && row >= top && row < bottom) return;
    if (hint == PositionAtTop || (hint == EnsureVisible && row < top)) {
      bar->setValue(row);
      return;
    }
    // At the bottom or the centre: the first row that leaves the item in view.
    int y = hint == PositionAtCenter ? area.height() / 2 + rowHeight_ - 1 : area.height();
    // Walks up from the target, taking off one row height per row, until the space runs out. With
    // a 100-pixel viewport, 20-pixel rows and PositionAtBottom for row 50, y runs 80, 60, 40, 20,
    // 0, -20, and the top row becomes 46, showing rows 46 to 50. A viewport no taller than a row
    // puts the row itself at the top. A walk past row 0 leaves -1, which setValue clamps to 0.
    if (y > rowHeight_) {
      while (row >= 0) {
        y -= rowHeight_;
        if (y < 0) {
          ++row;
          break;
        }
        --row;
      }
    }
    bar->setValue(row);
    return;
  }
  const QRect rect(0, rowTop(row), area.width(), rowHeight_);
  if (rect.isEmpty() || (hint == EnsureVisible && area.contains(rect))) return;
  // In pixel mode the row is taken as full width. A row taller than the viewport is aligned by its
  // top.
  const bool above =
      hint == EnsureVisible && (rect.top() < area.top() || area.height() < rect.height());
  const bool below =
      hint == EnsureVisible && rect.bottom() > area.bottom() && rect.height() < area.height();
  int value = bar->value();
  if (hint == PositionAtTop || above) {
    value += rect.top();
  } else if (hint == PositionAtBottom || below) {
    value += rect.bottom() - area.height();
  } else if (hint == PositionAtCenter) {
    // Centring example: a 20-pixel row at viewport y 300 in a 100-pixel viewport adds 300 - 40 =
    // 260, so the row lands at y 40.
    value += rect.top() - (area.height() - rect.height()) / 2;
  }
  bar->setValue(value);
}

// ---- Selection ----

void NodeTreeView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  // Selects column 0 of each row the rect covers. An edge off the rows is clamped to the first or
  // last row, so a drag below the last row selects down to it. A rect that misses the rows at both
  // edges, or has both sides outside the viewport, selects nothing and clears the selection only
  // when the command asks for it.
  if (!selectionModel() || rect.isNull() || rows_ == 0) return;
  const QRect r = rect.normalized();
  int top = rowAt(r.top());
  int bottom = rowAt(r.bottom());
  if (!columnAt(r.left()) && !columnAt(r.right())) top = bottom = -1;
  if (top < 0 && bottom < 0) {
    if (command & QItemSelectionModel::Clear) selectionModel()->clear();
    return;
  }
  if (top < 0) top = 0;
  if (bottom < 0) bottom = rows_ - 1;
  QItemSelection selection;
  for (int row = top; row <= bottom; ++row) {
    const QModelIndex index = nodes_->indexOf(nodeAtRow(row));
    selection.select(index, index);
  }
  selectionModel()->select(selection, command);
}

QRegion NodeTreeView::visualRegionForSelection(const QItemSelection& selection) const {
  // Whole rows, the branch area included.
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid()) continue;
    const QRect rect = visualRect(range.topLeft()) | visualRect(range.bottomRight());
    if (rect.isValid()) region += QRect(0, rect.top(), viewport()->width(), rect.height());
  }
  return region;
}

void NodeTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
  // Emits the node number, or -1 when the current index is cleared.
  emit currentNodeChanged(NodeTreeModel::nodeOf(current));
}

// ---- Keys ----

int NodeTreeView::pageUp(int row) const {
  // Gives the row one viewport height above this row's top, or row 0 when that lies above the
  // first row.
  const int above = rowAt(rowTop(row) - viewport()->height());
  return above < 0 ? 0 : above;
}

int NodeTreeView::pageDown(int row) const {
  // Likewise one viewport height below, or the last row when that lies past the end.
  const int below = rowAt(rowTop(row) + viewport()->height());
  return below < 0 ? rows_ - 1 : below;
}

QModelIndex NodeTreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
  if (rows_ == 0) return {};
  const QModelIndex current = currentIndex();
  // With no current index, any move lands on the first row. A current node without a row counts as
  // row 0.
  if (!current.isValid()) return nodes_->indexOf(nodeAtRow(0));
  const int node = NodeTreeModel::nodeOf(current);
  const int row = std::max(0, rowOfNode(node));
  const auto at = [&](int r) { return nodes_->indexOf(nodeAtRow(r)); };
  // Right-to-left layouts swap Left and Right.
  if (isRightToLeft()) {
    if (cursorAction == MoveRight) {
      cursorAction = MoveLeft;
    } else if (cursorAction == MoveLeft) {
      cursorAction = MoveRight;
    }
  }
  const bool intoChildren =
      style()->styleHint(QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren, nullptr, this);
  switch (cursorAction) {
    case MoveNext:
    case MoveDown:
      return at(std::min(row + 1, rows_ - 1));
    case MovePrevious:
    case MoveUp:
      return at(std::max(row - 1, 0));
    case MoveLeft:
      // Left collapses an expanded node; otherwise, where the style allows it, it moves to the
      // parent. After a collapse, current is returned so the cursor stays.
      if (isExpanded(current)) {
        collapse(current);
      } else if (intoChildren && nodes_->parentNode(node) >= 0) {
        return nodes_->indexOf(nodes_->parentNode(node));
      }
      break;
    case MoveRight:
      // Right expands a collapsed node with children. Otherwise it moves to the next row when that
      // row's parent is this node, which, with depth-first numbering, makes it the first child.
      if (hasChildren(node) && !isExpanded(current)) {
        expand(current);
      } else if (intoChildren &&
                 nodes_->parentNode(nodeAtRow(std::min(row + 1, rows_ - 1))) == node) {
        return at(row + 1);
      }
      break;
    case MovePageUp:
      return at(pageUp(row));
    case MovePageDown:
      return at(pageDown(row));
    case MoveHome:
      return at(0);
    case MoveEnd:
      return at(rows_ - 1);
  }
  return current;
}

void NodeTreeView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  if (current.isValid()) {
    // These keys act on the current row; the event then goes to the base class in every case.
    switch (event->key()) {
      case Qt::Key_Asterisk:
        expandRecursively(current);
        break;
      case Qt::Key_Plus:
        expand(current);
        break;
      case Qt::Key_Minus:
        collapse(current);
        break;
      default:
        break;
    }
  }
  QAbstractItemView::keyPressEvent(event);
}

void NodeTreeView::keyboardSearch(const QString& search) {
  if (rows_ == 0) return;
  const int current = currentNode();
  const bool timed = searchTime_.isValid();
  // Typed text builds up while keys arrive within QApplication::keyboardInputInterval of each
  // other. A longer pause, an empty search or the very first key starts a new text, searched from
  // the row after the current one. Typing 't' then 'k' in time searches "tk" from the current row
  // itself, so the current row still wins if it matches.
  const qint64 elapsed = timed ? searchTime_.restart() : 0;
  if (!timed) searchTime_.start();
  // A pause longer than the keyboard input interval starts a new search,
  // from the row after the current one.
  bool skipRow = false;
  if (search.isEmpty() || !timed || elapsed > QApplication::keyboardInputInterval()) {
    searchText_ = search;
    skipRow = current >= 0;
  } else {
    searchText_ += search;
  }
  // The same key typed again ("ttt") steps through the rows starting with it.
  const bool sameKey =
      searchText_.size() > 1 && searchText_.count(searchText_.back()) == searchText_.size();
  if (sameKey) skipRow = true;
  int start = current >= 0 ? rowOfNode(current) : 0;
  // Past the last row, the search starts again at row 0.
  if (skipRow) start = start + 1 < rows_ ? start + 1 : 0;
  if (start < 0) return;
  const QString text = sameKey ? searchText_.left(1) : searchText_;
  const auto matches = [&](int node) {
    const std::string label = nodes_->label(node);
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))
        .startsWith(text, Qt::CaseInsensitive);
  };
  // As QTreeView searches: each group of siblings shown gives its first
  // match, from its first row or, in the group of the start, from the start
  // round to it; the first of those at or below the start wins, else the
  // first above it.
  const int startNode = nodeAtRow(start);
  const int startParent = nodes_->parentNode(startNode);
  int bestAbove = -1;
  int bestBelow = -1;
  const auto searchGroup = [&](int parent) {
    // parent -1 stands for the top level, whose one node is the root. In the start's group the
    // order begins at the start and wraps, so five siblings from position 3 are tried 3, 4, 0, 1,
    // 2.
    const int count = parent < 0 ? 1 : nodes_->childCount(parent);
    const int from = parent == startParent ? nodes_->row(startNode) : 0;
    for (int i = 0; i < count; ++i) {
      const int r = (from + i) % count;
      const int node = parent < 0 ? 0 : nodes_->child(parent, r);
      if (!matches(node)) continue;
      const int row = rowOfNode(node);
      // A first match that has no row ends this group with no result.
      if (row < 0) return;
      // The start row itself counts as below.
      int& best = row < start ? bestAbove : bestBelow;
      best = best < 0 ? row : std::min(best, row);
      return;
    }
  };
  searchGroup(-1);
  const int count = nodeCount();
  std::size_t range = 0;
  // Walks every node, jumping over hidden ranges, and searches the children of each remaining node
  // that has children and has its bit set.
  for (int n = 0; n < count; ++n) {
    if (range < hidden_.size() && n == hidden_[range].first) {
      n = hidden_[range++].end - 1;
      continue;
    }
    if (expandedBit(n) && hasChildren(n)) searchGroup(n);
  }
  const int found = bestBelow >= 0 ? bestBelow : bestAbove;
  if (found >= 0) setCurrentIndex(nodes_->indexOf(nodeAtRow(found)));
}

// ---- Mouse ----

QRect NodeTreeView::decorationRect(int row) const {
  // Gives a row's disclosure area: the last indentation strip before the label, passed through the
  // style's SE_TreeViewDisclosureItem. Leaves get an empty rect, so no toggle happens there.
  const int node = nodeAtRow(row);
  if (!hasChildren(node)) return {};
  QStyleOption option;
  option.initFrom(this);
  option.rect =
      QRect(indentFor(node) - indent_ - horizontalOffset(), rowTop(row), indent_, rowHeight_);
  return style()->subElementRect(QStyle::SE_TreeViewDisclosureItem, &option, this);
}

int NodeTreeView::decorationRowAt(const QPoint& pos) const {
  if (!columnAt(pos.x())) return -1;
  const int row = rowAt(pos.y());
  return row >= 0 && decorationRect(row).contains(pos) ? row : -1;
}

// Returns whether the event at pos is spent. It returns true outside the viewport or while any
// state other than none or editing is on, and true after toggling a row's arrow. It returns false
// only when no arrow is under pos.
bool NodeTreeView::toggleAt(const QPoint& pos) {
  if ((state() != NoState && state() != EditingState) || !viewport()->rect().contains(pos))
    return true;
  const int row = decorationRowAt(pos);
  if (row < 0) return false;
  const QModelIndex index = nodes_->indexOf(nodeAtRow(row));
  setExpanded(index, !isExpanded(index));
  return true;
}

void NodeTreeView::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  bool handled = false;
  // The style decides whether an arrow toggles on press or on release. A press on an arrow, or one
  // toggleAt already spent, never reaches the base class, so it changes neither the selection nor
  // the current row. pressedNode_ keeps the pressed node for the double-click check.
  if (style()->styleHint(QStyle::SH_ListViewExpand_SelectMouseType, nullptr, this) ==
      QEvent::MouseButtonPress)
    handled = toggleAt(pos);
  pressTaken_ = !handled && decorationRowAt(pos) < 0;
  pressedNode_ = pressTaken_ ? NodeTreeModel::nodeOf(indexAt(pos)) : -1;
  if (pressTaken_) QAbstractItemView::mousePressEvent(event);
}

void NodeTreeView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // The base class sees a release only when it saw the press and the release is away from any
  // arrow. Otherwise any drag state is ended, and the arrow toggles if the style toggles on
  // release.
  if (pressTaken_ && decorationRowAt(pos) < 0) {
    QAbstractItemView::mouseReleaseEvent(event);
  } else {
    if (state() == DragSelectingState || state() == DraggingState) setState(NoState);
    if (style()->styleHint(QStyle::SH_ListViewExpand_SelectMouseType, nullptr, this) ==
        QEvent::MouseButtonRelease)
      toggleAt(pos);
  }
  pressTaken_ = false;
}

void NodeTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // A double click on an arrow is left to the press and release handling. One on a different node
  // from the press is treated as a new press. Otherwise doubleClicked is emitted, then activated
  // unless the style activates on a single click, and the row toggles its expansion unless an
  // editor opened.
  if (state() != NoState || !viewport()->rect().contains(pos)) return;
  if (decorationRowAt(pos) >= 0) return;
  const int row = rowAt(pos.y());
  if (row < 0) return;
  // A persistent index follows model changes made by slots connected to doubleClicked or
  // activated, and becomes invalid if its row is removed.
  const QPersistentModelIndex index = indexAt(pos);
  if (pressedNode_ != NodeTreeModel::nodeOf(index)) {
    mousePressEvent(event);
    return;
  }
  emit doubleClicked(index);
  if (!index.isValid()) return;
  if (edit(index, DoubleClicked, event) || state() != NoState) return;
  if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this))
    emit activated(index);
  setExpanded(index, !isExpanded(index));
}

void NodeTreeView::mouseMoveEvent(QMouseEvent* event) {
  // Moves over an arrow are kept from the base class, so they start no drag selection.
  if (decorationRowAt(event->position().toPoint()) < 0) QAbstractItemView::mouseMoveEvent(event);
}

bool NodeTreeView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove: {
      const QPoint pos = static_cast<QHoverEvent*>(event)->position().toPoint();
      const int oldNode = hoverNode_;
      const int oldBranch = hoverBranch_;
      // Only the old and new hovered rows are repainted, and only when the hovered node or arrow
      // row changes. A node without a row is skipped.
      hoverNode_ = event->type() == QEvent::HoverLeave ? -1 : NodeTreeModel::nodeOf(indexAt(pos));
      hoverBranch_ = decorationRowAt(pos);
      if (oldNode != hoverNode_ || oldBranch != hoverBranch_) {
        for (const int node : {oldNode, hoverNode_}) {
          const int row = rowOfNode(node);
          if (row >= 0) viewport()->update(0, rowTop(row), viewport()->width(), rowHeight_);
        }
      }
      break;
    }
    default:
      break;
  }
  return QAbstractItemView::viewportEvent(event);
}

void NodeTreeView::changeEvent(QEvent* event) {
  QAbstractItemView::changeEvent(event);
  // indent_ is refreshed before the row height and widths are measured again, since both use it. A
  // font change alters the row height and the text widths.
  if (event->type() == QEvent::StyleChange)
    indent_ = style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
    relayout();
    updateContentWidths();
  }
}

// ---- Painting ----

void NodeTreeView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  // Paints each row from the one at the dirty rect's top down to its bottom. The arrow under the
  // pointer is found from the cursor's current position.
  if (rows_ == 0 || rowHeight_ <= 0 || !itemDelegate()) return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
  const int hoverBranch = decorationRowAt(cursor);
  const QRect area = event->rect();
  int first = rowAt(std::max(area.top(), 0));
  if (first < 0) return;
  for (int row = first; row < rows_ && rowTop(row) <= area.bottom(); ++row)
    drawRow(painter, option, row, nodeAtRow(row), hoverBranch);
}

void NodeTreeView::drawRow(QPainter& painter, const QStyleOptionViewItem& option, int row, int node,
                           int hoverBranch) const {
  const QModelIndex index = nodes_->indexOf(node);
  const int parent = nodes_->parentNode(node);
  const bool children = hasChildren(node);
  const bool moreSiblings = parent >= 0 && nodes_->row(node) < nodes_->childCount(parent) - 1;
  QStyleOptionViewItem opt = option;
  // Open, Children and Sibling describe the node to the style and the delegate; Sibling means a
  // later sibling follows it.
  opt.state |= (children && expandedBit(node) ? QStyle::State_Open : QStyle::State_None) |
               (children ? QStyle::State_Children : QStyle::State_None) |
               (moreSiblings ? QStyle::State_Sibling : QStyle::State_None);
  const int y = rowTop(row);
  const int height = rowHeight_;
  const int left = -horizontalOffset();
  const int width = columnWidth(0);
  // Selected rows are drawn whole, branch area included.
  opt.showDecorationSelected = true;
  opt.viewItemPosition =
      detailsShown_ ? QStyleOptionViewItem::Beginning : QStyleOptionViewItem::OnlyOne;
  if (selectionModel()->isSelected(index)) opt.state |= QStyle::State_Selected;
  if (hasFocus() && currentIndex() == index) opt.state |= QStyle::State_HasFocus;
  opt.state.setFlag(QStyle::State_MouseOver,
                    node == hoverNode_ && (option.showDecorationSelected || hoverBranch < 0));
  if (opt.state & QStyle::State_Enabled)
    opt.palette.setCurrentColorGroup((opt.state & QStyle::State_Active) ? QPalette::Active
                                                                        : QPalette::Inactive);

  const int indent = indentFor(node);
  const QRect branches(left, y, indent, height);
  // A branch area wider than column 0, as for a deep node in a narrow column, is clipped to the
  // column.
  const bool clip = branches.width() > width;
  if (clip) {
    painter.save();
    painter.setClipRect(QRect(left, y, width, height));
  }
  // The branch area's background (selection) in the style's manner, then the
  // item's background without the selection, which the delegate paints.
  opt.rect = branches;
  // The style decides whether the branch panel shows the selection. The flag is set back to true
  // afterwards, so the delegate paints the whole row as selected.
  opt.showDecorationSelected =
      style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &opt, this);
  style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
  const QStyle::State state = opt.state;
  opt.state &= ~QStyle::State_Selected;
  opt.rect.setRect(left + indent, y, width - indent, height);
  style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
  opt.state = state;
  opt.showDecorationSelected = true;
  // With an indentation of 0 there are no branch strips to draw.
  if (indent_ != 0) drawBranches(painter, branches, row, node, hoverBranch);
  if (clip) painter.restore();
  itemDelegate()->paint(&painter, opt, index);
  if (!detailsShown_) return;
  // The offset and size: selected with the row, the focus frame stays on the label.
  opt.viewItemPosition = QStyleOptionViewItem::End;
  opt.state &= ~QStyle::State_HasFocus;
  opt.rect.setRect(left + width, y, columnWidth(1), height);
  const QStyle::State detailsState = opt.state;
  opt.state &= ~QStyle::State_Selected;
  style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
  opt.state = detailsState;
  itemDelegate()->paint(&painter, opt, index.siblingAtColumn(1));
}

void NodeTreeView::drawBranches(QPainter& painter, const QRect& rect, int row, int node,
                                int hoverBranch) const {
  QStyleOptionViewItem opt;
  initViewItemOption(&opt);
  QStyle::State extra = QStyle::State_None;
  // All strips share the enabled, focus and selection states. Hover lights every strip when
  // decoration selection is on and the node is hovered, or when the pointer is on this row's
  // arrow.
  if (isEnabled()) extra |= QStyle::State_Enabled;
  if (hasFocus()) extra |= QStyle::State_Active;
  if (selectionModel()->isSelected(nodes_->indexOf(node))) extra |= QStyle::State_Selected;
  const bool hover = (opt.showDecorationSelected && node == hoverNode_) || row == hoverBranch;
  const QPoint brushOrigin = painter.brushOrigin();
  // With pixel scrolling the brush origin follows the vertical offset; the painter's own origin is
  // restored at the end.
  if (scrollsPerPixel()) painter.setBrushOrigin(QPoint(0, verticalOffset()));

  // The node's own branch (its expand arrow), then one per ancestor level,
  // marked when that ancestor has siblings below it.
  QRect primitive(rect.right() + 1 - indent_, rect.top(), indent_, rect.height());
  const int parent = nodes_->parentNode(node);
  const bool moreSiblings = parent >= 0 && nodes_->row(node) < nodes_->childCount(parent) - 1;
  const bool children = hasChildren(node);
  opt.rect = primitive;
  opt.state = QStyle::State_Item | extra |
              (moreSiblings ? QStyle::State_Sibling : QStyle::State_None) |
              (children ? QStyle::State_Children : QStyle::State_None) |
              (children && expandedBit(node) ? QStyle::State_Open : QStyle::State_None);
  opt.state.setFlag(QStyle::State_MouseOver, hover);
  style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, &painter, this);
  // Ancestor strips carry no Item or Children state, only Sibling when that ancestor has a later
  // sibling. The walk ends when parentNode gives -1.
  for (int ancestor = parent; ancestor >= 0; ancestor = nodes_->parentNode(ancestor)) {
    primitive.moveLeft(primitive.left() - indent_);
    opt.rect = primitive;
    opt.state = extra;
    const int above = nodes_->parentNode(ancestor);
    if (above >= 0 && nodes_->row(ancestor) < nodes_->childCount(above) - 1)
      opt.state |= QStyle::State_Sibling;
    opt.state.setFlag(QStyle::State_MouseOver, hover);
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, &painter, this);
  }
  painter.setBrushOrigin(brushOrigin);
}

}  // namespace tav
