// The loaded file's tree as an item model: one index per node, its internal
// id the node's absolute index. Nothing is copied: every call reads the
// NodeTree, which stays unchanged while the model shows it. Column 0 is the
// label; column 1 the node's offset and size, which a view may leave out.
#pragma once

#include <QAbstractItemModel>
#include <functional>
#include <string>

#include "core/node_tree.h"

namespace tav {

class NodeTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  using QAbstractItemModel::QAbstractItemModel;

  // Shows `tree` (nullptr: no nodes) with a model reset. The tree must not
  // change until the next call; nodes it gains meanwhile are not shown.
  void setTree(const NodeTree* tree);

  // The node's absolute index; -1 for an invalid index.
  static int nodeOf(const QModelIndex& index);
  // The index of a node; invalid for a node that is not shown.
  QModelIndex indexOf(int node) const;

  // The tree, node by node: out-of-range nodes have no parent (-1), no
  // children and an empty label.
  int nodeCount() const { return count_; }
  bool hasNode(int node) const { return node >= 0 && node < count_; }
  int parentNode(int node) const;
  int depth(int node) const;
  int childCount(int node) const;
  int child(int node, int row) const;
  int row(int node) const;
  std::string label(int node) const;
  // The node's type as a number (NodeTree::kind); 0 for the root.
  std::uint64_t kind(int node) const;

  // The text of column 1 for a node (its offset and size), made when read.
  void setDetails(std::function<std::string(int node)> details) { details_ = std::move(details); }

  // A node with a problem: its label is red.
  bool marked(int node) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const NodeTree* tree_ = nullptr;
  int count_ = 0;
  std::function<std::string(int)> details_;
};

}  // namespace tav
