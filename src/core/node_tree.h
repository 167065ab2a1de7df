// The tree of the loaded file, read from the node registry after the walk:
// node 0 is the root (the file's bare name), node n + 1 is registry entry n.
// The walks only fill the registry; a window shows this tree through a
// model that asks for the nodes it paints, and a headless front end copies
// it out. Nodes are named by their depth-first index, as everywhere else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/large_block.h"
#include "core/registry.h"

namespace tav {

class NodeTree {
 public:
  // The root alone (no entries), or the root and every entry of the registry.
  void Build(const NodeRegistry& registry, std::string rootLabel);

  int size() const { return static_cast<int>(parents_.size()); }
  // -1 for the root and for a node that is not in the tree.
  int parent(int n) const { return valid(n) ? parents_[static_cast<std::size_t>(n)] : -1; }
  int depth(int n) const { return valid(n) ? depths_[static_cast<std::size_t>(n)] : 0; }
  int childCount(int n) const;
  // The row-th child of n; -1 when there is none.
  int child(int n, int row) const;
  // The position of n among its parent's children (0 for the root).
  int row(int n) const;
  // The box type ("moov"), the chunk id ("strh") or the chunk id and list
  // type ("LIST movi"); the bare name for the root.
  std::string label(int n) const;
  // The same text appended to `out`: a printed tree of a million nodes.
  void AppendLabel(int n, std::string& out) const;
  // The type and list type of n's entry as one number (type in the upper
  // half), so that nodes of one type compare without text; 0 for the root.
  std::uint64_t kind(int n) const;
  // Nodes with a problem (core/problems.h): the tree shows their labels in red.
  void Mark(int n);
  bool marked(int n) const {
    return valid(n) && static_cast<std::size_t>(n) < marked_.size() &&
           marked_[static_cast<std::size_t>(n)];
  }

 private:
  bool valid(int n) const { return n >= 0 && n < size(); }
  void IndexChildren() const;

  const NodeRegistry* registry_ = nullptr;
  std::string rootLabel_;
  LargeVector<std::int32_t> parents_;
  LargeVector<std::int32_t> depths_;
  // Children of n: children_[childStart_[n]] up to children_[childStart_[n + 1]],
  // in depth-first (ascending) order; made when first asked for (IndexChildren).
  mutable LargeVector<std::int32_t> childStart_;
  mutable LargeVector<std::int32_t> children_;
  std::vector<bool> marked_;  // empty until a node is marked
};

}  // namespace tav
