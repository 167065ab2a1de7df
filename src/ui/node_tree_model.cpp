/*
 * Implements NodeTreeModel by reading the NodeTree pointer on every call instead of copying it.
 * Each index's internal id is the node's number in the tree. Every per-node accessor first checks
 * the number against count_, so a node out of range gives -1, 0 or an empty label. The root, node
 * 0, is the only top-level row; children and parents come from the tree, and column 1's text comes
 * from the details callback.
 */
#include "ui/node_tree_model.h"

#include <QColor>

namespace tav {

// The reset around the swap makes views drop every index of the old tree. count_ is taken once
// here, so nodes the tree gains later stay outside hasNode.
void NodeTreeModel::setTree(const NodeTree* tree) {
  beginResetModel();
  tree_ = tree;
  count_ = tree ? tree->size() : 0;
  endResetModel();
}

int NodeTreeModel::nodeOf(const QModelIndex& index) {
  return index.isValid() ? static_cast<int>(index.internalId()) : -1;
}

QModelIndex NodeTreeModel::indexOf(int node) const {
  return hasNode(node) ? createIndex(row(node), 0, static_cast<quintptr>(node)) : QModelIndex();
}

int NodeTreeModel::parentNode(int node) const {
  return hasNode(node) ? tree_->parent(node) : -1;
}

int NodeTreeModel::depth(int node) const {
  return hasNode(node) ? tree_->depth(node) : 0;
}

int NodeTreeModel::childCount(int node) const {
  return hasNode(node) ? tree_->childCount(node) : 0;
}

// The tree's answer is checked as well, so a child at or past count_ is reported as -1.
int NodeTreeModel::child(int node, int row) const {
  const int c = hasNode(node) ? tree_->child(node, row) : -1;
  return hasNode(c) ? c : -1;
}

int NodeTreeModel::row(int node) const {
  return hasNode(node) ? tree_->row(node) : 0;
}

bool NodeTreeModel::marked(int node) const {
  return hasNode(node) && tree_->marked(node);
}

std::string NodeTreeModel::label(int node) const {
  return hasNode(node) ? tree_->label(node) : std::string();
}

std::uint64_t NodeTreeModel::kind(int node) const {
  return hasNode(node) ? tree_->kind(node) : 0;
}

// Two columns, with children only under column 0. Without a parent, row 0 is the root when the
// tree has nodes; with a parent, row 2 is that parent's third child.
QModelIndex NodeTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column < 0 || column > 1 || row < 0 || (parent.isValid() && parent.column() != 0)) return {};
  // The root is the only top-level node.
  const int node =
      parent.isValid() ? child(nodeOf(parent), row) : (row == 0 && count_ > 0 ? 0 : -1);
  return node >= 0 ? createIndex(row, column, static_cast<quintptr>(node)) : QModelIndex();
}

QModelIndex NodeTreeModel::parent(const QModelIndex& child) const {
  // parentNode gives -1 for an invalid child index, and indexOf(-1) is the invalid index, which
  // stands for the top level.
  return indexOf(parentNode(nodeOf(child)));
}

int NodeTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return count_ > 0 ? 1 : 0;
  return parent.column() == 0 ? childCount(nodeOf(parent)) : 0;
}

int NodeTreeModel::columnCount(const QModelIndex&) const {
  return 2;
}

bool NodeTreeModel::hasChildren(const QModelIndex& parent) const {
  return rowCount(parent) > 0;
}

QVariant NodeTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // A node the integrity checks found a problem in has a red label.
  if (role == Qt::ForegroundRole && index.column() == 0)
    return marked(nodeOf(index)) ? QVariant(QColor(Qt::red)) : QVariant();
  if (role != Qt::DisplayRole) return {};
  // Column 1 is empty until setDetails supplies a callback. Either text is decoded as UTF-8.
  const std::string text =
      index.column() == 0 ? label(nodeOf(index)) : (details_ ? details_(nodeOf(index)) : "");
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Qt::ItemFlags NodeTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  // A leaf is never expanded: Left on it goes to its parent at once.
  if (childCount(nodeOf(index)) == 0) f |= Qt::ItemNeverHasChildren;
  return f;
}

}  // namespace tav
