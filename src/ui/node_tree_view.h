// The tree pane: a view over a NodeTreeModel that lays out nothing ahead of
// time. Its rows are the nodes in depth-first order less the subtrees of
// collapsed nodes, which it keeps as a sorted list of hidden node ranges;
// expansion is one bit per node, and only the rows in view are painted. A
// million expanded nodes cost an eighth of a byte each, where a QTreeView
// keeps some forty bytes of layout for every expanded row.
//
// Otherwise it is a QTreeView without a header, rows of one height and
// the label column sized to the widest label (never cut short), scrolled
// sideways when it is wider than the pane; column 1 of the model (offset
// and size) is shown on demand, sized to its text: the same painting through the style and the item
// delegate, selection and current index, the decoration and double click that expand and collapse,
// arrow keys, Page Up/Down, Home/End, +, - and *, and type-to-jump over the rows shown.
#pragma once

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QStyledItemDelegate>
#include <vector>

namespace tav {

class NodeTreeModel;

// The tree's item delegate: rows tall enough for every glyph a label may
// take, also those a fallback face draws (the Hangul of a file name) when
// they stand taller than the font's own.
class NodeItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class NodeTreeView : public QAbstractItemView {
  Q_OBJECT

 public:
  explicit NodeTreeView(QWidget* parent = nullptr);

  // A NodeTreeModel; any other model shows nothing.
  void setModel(QAbstractItemModel* model) override;

  int currentNode() const;  // -1 when none

  // Column 1 (offset and size) beside the labels.
  void setDetailsShown(bool shown);
  bool detailsShown() const { return detailsShown_; }
  // The width of a column as painted: the label column at least as wide as
  // the pane when it is the only one.
  int columnWidth(int column) const;
  // The width the shown columns' texts need.
  int contentWidth() const { return labelsWidth_ + (detailsShown_ ? detailsWidth_ : 0); }

  // Expanding a leaf does nothing; a leaf is never expanded.
  bool isExpanded(const QModelIndex& index) const;
  void setExpanded(const QModelIndex& index, bool expanded);
  void expand(const QModelIndex& index) { setExpanded(index, true); }
  void collapse(const QModelIndex& index) { setExpanded(index, false); }
  void expandAll();
  // The node and every node below it.
  void expandRecursively(const QModelIndex& index);
  void collapseRecursively(const QModelIndex& index);
  // Shows only the nodes marked (by node; a node not shown hides its
  // subtree), every shown node as if expanded; an empty list shows all.
  void setShownNodes(std::vector<bool> shown);
  bool filtered() const { return !shown_.empty(); }

  // The nodes with children that are not expanded, in node order.
  std::vector<int> collapsedNodes() const;

  // The rows shown, top to bottom.
  int rowCount() const { return rows_; }
  int nodeAtRow(int row) const;   // -1 outside the rows
  int rowOfNode(int node) const;  // -1 for a node inside a collapsed subtree

  QRect visualRect(const QModelIndex& index) const override;
  // Expands the collapsed ancestors of the index first, as QTreeView does.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  // The first row at or after the current one (wrapping) whose label starts
  // with the text typed so far, case ignored; a key typed again moves on.
  void keyboardSearch(const QString& search) override;
  void reset() override;

 signals:
  void currentNodeChanged(int node);

 protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Nodes first up to (not including) end are not shown; hiddenBefore
  // counts the nodes hidden by the ranges before this one.
  struct HiddenRange {
    int first;
    int end;
    int hiddenBefore;
  };

  int nodeCount() const;
  bool hasChildren(int node) const;
  bool expandedBit(int node) const;
  // One past the last node of the node's subtree.
  int subtreeEnd(int node) const;
  // After a change of the expanded bits: the hidden ranges, the row count,
  // the scroll bars and a repaint.
  void relayout();
  void updateRowHeight();
  // The widths the column's texts need: the label column from the deepest
  // node of each type, the details column from the root's (widest) text.
  void updateContentWidths();

  bool scrollsPerPixel() const;
  int rowTop(int row) const;      // in viewport coordinates
  int rowAt(int y) const;         // -1 outside the rows
  int indentFor(int node) const;  // the width of the node's branch area
  bool columnAt(int x) const;
  QRect decorationRect(int row) const;  // empty for a row without children
  int decorationRowAt(const QPoint& pos) const;
  // Expands or collapses the node whose decoration is at pos; true when the
  // press is taken (also outside the viewport or in another state).
  bool toggleAt(const QPoint& pos);
  int pageUp(int row) const;
  int pageDown(int row) const;

  void drawRow(QPainter& painter, const QStyleOptionViewItem& option, int row, int node,
               int hoverBranch) const;
  void drawBranches(QPainter& painter, const QRect& rect, int row, int node, int hoverBranch) const;

  NodeTreeModel* nodes_ = nullptr;
  std::vector<bool> expanded_;  // by node
  std::vector<bool> shown_;     // by node while a filter is set
  std::vector<HiddenRange> hidden_;
  int rows_ = 0;
  int rowHeight_ = 0;
  int indent_ = 0;
  bool detailsShown_ = false;
  int labelsWidth_ = 0;
  int detailsWidth_ = 0;
  int hoverNode_ = -1;
  int hoverBranch_ = -1;
  // The node under the press that the item view handled; -1 when the press
  // expanded or collapsed instead, so that its release is no click.
  int pressedNode_ = -1;
  bool pressTaken_ = false;
  QString searchText_;
  QElapsedTimer searchTime_;
};

}  // namespace tav
