// Runs documents the way the window does, with a headless toolkit.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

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

// The FILEInfo lines of the summary: those before the problems block that
// the integrity checks add after it (the built files of the summary tests
// hold made-up offsets and sizes).
inline std::vector<InfoLine> SummaryInfo(const Session& s) {
  const auto& info = s.ui.info;
  // The timeline block, then the problems block, each a blank line, its
  // heading and its lines, follow the summary.
  int first = s.doc.timelineFirstInfoLine >= 1 ? s.doc.timelineFirstInfoLine + 1
                                               : s.doc.problemsFirstInfoLine;
  const std::size_t end = first >= 2 ? static_cast<std::size_t>(first) - 2 : info.size();
  return {info.begin(), info.begin() + static_cast<std::ptrdiff_t>(std::min(end, info.size()))};
}

// Selects an ISO box node and returns its lines after the three header
// lines and the separator.
inline std::vector<std::string> BoxLines(Session& s, int node) {
  s.Select(node);
  if (s.ui.description.size() < 4) return {};
  return {s.ui.description.begin() + 4, s.ui.description.end()};
}

}  // namespace tav::test
