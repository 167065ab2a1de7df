/*
 * Renders the headless tree as indented text and finds nodes by label for the tests.
 */
#include "support/inspect.h"

namespace tav::test {

std::string Session::TreeText() const {
  std::string out;
  for (const auto& n : ui.tree) {
    out.append(static_cast<std::size_t>(n.depth) * 2, ' ');
    out += n.label;
    out += '\n';
  }
  return out;
}

int Session::FindNode(const std::string& label, int from) const {
  // Linear scan from index from; a start past the end returns -1.
  for (int i = from; i < static_cast<int>(ui.tree.size()); ++i)
    if (ui.tree[i].label == label) return i;
  return -1;
}

}  // namespace tav::test
