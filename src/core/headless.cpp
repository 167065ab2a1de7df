#include "core/headless.h"

namespace tav {

void HeadlessToolkit::TreeClear() {
  tree.clear();
  selected = -1;
  expanded = false;
}

int HeadlessToolkit::TreeAddRoot(std::string_view text) {
  tree.push_back({-1, 0, std::string(text)});
  return static_cast<int>(tree.size()) - 1;
}

int HeadlessToolkit::TreeAddChild(int parent, std::string_view text) {
  const int depth =
      parent >= 0 && parent < static_cast<int>(tree.size()) ? tree[parent].depth + 1 : 0;
  tree.push_back({parent, depth, std::string(text)});
  return static_cast<int>(tree.size()) - 1;
}

void HeadlessToolkit::TreeSelect(int absoluteIndex) {
  selected =
      absoluteIndex >= 0 && absoluteIndex < static_cast<int>(tree.size()) ? absoluteIndex : -1;
}

std::string HeadlessToolkit::TreeNodeText(int absoluteIndex) const {
  if (absoluteIndex < 0 || absoluteIndex >= static_cast<int>(tree.size())) return {};
  return tree[absoluteIndex].label;
}

void HeadlessToolkit::DescriptionSetLines(LineBuffer& lines) {
  description = lines.toVector();
  lines.clear();
}

void HeadlessToolkit::InfoSetLines(LineBuffer& lines) {
  info.clear();
  info.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) info.push_back({std::string(lines[i]), false});
  lines.clear();
}

void HeadlessToolkit::InfoAppendLine(std::string_view line) {
  info.push_back({std::string(line), insertionColour == kRed});
}

}  // namespace tav
