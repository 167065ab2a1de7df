#include "core/node_tree.h"

#include <algorithm>

#include "output/format.h"

namespace tav {

void NodeTree::Build(const NodeRegistry& registry, std::string rootLabel) {
  registry_ = &registry;
  rootLabel_ = std::move(rootLabel);
  marked_.clear();
  childStart_.clear();
  children_.clear();
  // One of the two variants is in use for a file; each entry names its parent.
  const bool avi = registry.iso.empty() && !registry.avi.empty();
  const std::size_t n = 1 + (avi ? registry.avi.size() : registry.iso.size());
  parents_.resize(n);
  depths_.resize(n);
  parents_[0] = -1;
  depths_[0] = 0;
  for (std::size_t i = 1; i < n; ++i) {
    std::int32_t p = avi ? registry.avi[i - 1].parent : registry.iso[i - 1].parent;
    // A parent always comes before its children; anything else hangs from the root.
    if (p < 0 || static_cast<std::size_t>(p) >= i) p = 0;
    parents_[i] = p;
    depths_[i] = depths_[static_cast<std::size_t>(p)] + 1;
  }
}

// The children of every node, made when first asked for: a window's model
// asks, a printed tree needs only parents and depths.
void NodeTree::IndexChildren() const {
  const std::size_t n = parents_.size();
  if (n == 0 || childStart_.size() == n + 1) return;
  childStart_.assign(n + 1, 0);
  for (std::size_t i = 1; i < n; ++i) ++childStart_[static_cast<std::size_t>(parents_[i]) + 1];
  for (std::size_t i = 1; i <= n; ++i) childStart_[i] += childStart_[i - 1];
  children_.resize(n - 1);
  // Each parent's start serves as its cursor while the children are placed,
  // then every start moves back one place.
  for (std::size_t i = 1; i < n; ++i)
    children_[static_cast<std::size_t>(childStart_[static_cast<std::size_t>(parents_[i])]++)] =
        static_cast<std::int32_t>(i);
  for (std::size_t i = n; i > 0; --i) childStart_[i] = childStart_[i - 1];
  childStart_[0] = 0;
}

int NodeTree::childCount(int n) const {
  if (!valid(n)) return 0;
  IndexChildren();
  return childStart_[static_cast<std::size_t>(n) + 1] - childStart_[static_cast<std::size_t>(n)];
}

int NodeTree::child(int n, int row) const {
  if (row < 0 || row >= childCount(n)) return -1;
  return children_[static_cast<std::size_t>(childStart_[static_cast<std::size_t>(n)] + row)];
}

int NodeTree::row(int n) const {
  const int p = parent(n);
  if (p < 0) return 0;
  IndexChildren();
  const auto first = children_.begin() + childStart_[static_cast<std::size_t>(p)];
  const auto last = children_.begin() + childStart_[static_cast<std::size_t>(p) + 1];
  return static_cast<int>(std::lower_bound(first, last, n) - first);
}

std::string NodeTree::label(int n) const {
  std::string out;
  AppendLabel(n, out);
  return out;
}

void NodeTree::AppendLabel(int n, std::string& out) const {
  if (n == 0) {
    out += rootLabel_;
    return;
  }
  if (!valid(n) || registry_ == nullptr) return;
  const auto i = static_cast<std::size_t>(n) - 1;
  if (i < registry_->avi.size() && registry_->iso.empty()) {
    const AviNodeEntry& e = registry_->avi[i];
    AppendFourCC(out, e.type);
    if (e.listType != 0) {
      out += ' ';
      AppendFourCC(out, e.listType);
    }
  } else if (i < registry_->iso.size()) {
    AppendFourCC(out, registry_->iso[i].type);
  }
}

std::uint64_t NodeTree::kind(int n) const {
  if (n == 0 || !valid(n) || registry_ == nullptr) return 0;
  const auto i = static_cast<std::size_t>(n) - 1;
  if (i < registry_->avi.size() && registry_->iso.empty()) {
    const AviNodeEntry& e = registry_->avi[i];
    return std::uint64_t{e.type} << 32 | e.listType;
  }
  if (i < registry_->iso.size()) return std::uint64_t{registry_->iso[i].type} << 32;
  return 0;
}

void NodeTree::Mark(int n) {
  if (!valid(n)) return;
  if (marked_.empty()) marked_.assign(parents_.size(), false);
  marked_[static_cast<std::size_t>(n)] = true;
}

}  // namespace tav
