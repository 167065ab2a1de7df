/*
 * Keeps in plain members what a window would show, so the core can drive it without a screen. The
 * tree holds only a pointer to the document's node tree and reads each node's parent, depth and
 * label on demand. The description pane takes the caller's line buffer whole, and its ranges view
 * shares those lines. The info pane copies each line as a string.
 */
#include "core/headless.h"

namespace tav {

HeadlessNode HeadlessTree::operator[](std::size_t i) const {
  if (i >= size()) return {};
  const int n = static_cast<int>(i);
  return {nodes_->parent(n), nodes_->depth(n), nodes_->label(n)};
}

void HeadlessToolkit::TreeClear() {
  // Dropping the pointer makes the tree's size 0, so later selections and node texts fall back to
  // -1 and empty.
  tree.Set(nullptr);
  selected = -1;
  expanded = false;
}

void HeadlessToolkit::TreeSetNodes(const NodeTree& nodes) {
  tree.Set(&nodes);
}

void HeadlessToolkit::TreeSelect(int absoluteIndex) {
  // An index outside the tree selects nothing: on a 3-node tree, 5 or -2 both leave -1.
  selected =
      absoluteIndex >= 0 && absoluteIndex < static_cast<int>(tree.size()) ? absoluteIndex : -1;
}

std::string HeadlessToolkit::TreeNodeText(int absoluteIndex) const {
  if (absoluteIndex < 0 || absoluteIndex >= static_cast<int>(tree.size())) return {};
  return tree[static_cast<std::size_t>(absoluteIndex)].label;
}

HeadlessLines::HeadlessLines(LineBuffer& lines) {
  auto taken = std::make_shared<LineBuffer>();
  // The swap moves the lines out instead of copying them and leaves the caller's buffer empty; the
  // shared pointer lets copies, such as the ranges view, read the same lines.
  taken->swap(lines);
  lines_ = std::move(taken);
}

void HeadlessToolkit::DescriptionSetLines(LineBuffer& lines) {
  descriptionFields = lines.fields();  // before the lines are taken
  description = HeadlessLines(lines);
  // The ranges view is built from the already taken lines, so it shares them with the description
  // instead of reading the emptied buffer.
  descriptionRanges = HeadlessRanges(description);
  descriptionValueLines = description.valueLineCount();
  lines.clear();
}

void HeadlessToolkit::InfoSetLines(LineBuffer& lines) {
  info.clear();
  info.reserve(lines.size());
  // Lines set in bulk are never red; only InfoAppendLine takes the insertion colour.
  for (std::size_t i = 0; i < lines.size(); ++i) info.push_back({std::string(lines[i]), false});
  lines.clear();
}

void HeadlessToolkit::InfoAppendLine(std::string_view line) {
  info.push_back({std::string(line), insertionColour == kRed});
}

}  // namespace tav
