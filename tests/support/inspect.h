// Runs documents the way the window does, with a headless toolkit.
#pragma once

#include <string>

#include "core/document.h"
#include "core/headless.h"

namespace tav::test {

// A headless window with a document, ready to open files.
struct Session {
  HeadlessToolkit ui;
  Document doc{ui};

  void Open(const std::string& path) { OpenFile(doc, path); }
  // Selects tree node n as a click would.
  void Select(int n) {
    ui.TreeSelect(n);
    ShowSelectedNode(doc);
  }
  // The label of every node, depth-first, indented by two blanks per level.
  std::string TreeText() const;
  // Index of the first node whose label is `label` (-1 when none).
  int FindNode(const std::string& label, int from = 0) const;
};

}  // namespace tav::test
