/*
 * Counts, orders and renders the problems of a load, and maps lines of the info pane back to them.
 * AppendProblemsBlock writes a heading with a count per severity, then at most kShownProblems
 * lines built by ProblemLine. It records in doc.problemsFirstInfoLine where the first problem line
 * sits. ProblemAtInfoLine inverts that by indexing items by position, so the list must already be
 * in its final order (SortProblems) when the block is appended.
 */
#include "core/problems.h"

#include <algorithm>

#include "core/document.h"
#include "output/format.h"

namespace tav {

std::size_t ProblemList::faults() const {
  return static_cast<std::size_t>(std::count_if(
      items.begin(), items.end(), [](const Problem& p) { return p.severity != Severity::kInfo; }));
}

void SortProblems(ProblemList& problems) {
  std::stable_sort(problems.items.begin(), problems.items.end(),
                   [](const Problem& a, const Problem& b) { return a.offset < b.offset; });
}

// Walks parent links upward, putting each label in front, so tkhd under trak under moov gives
// "moov/trak/tkhd"; the root (0) adds no label, and a node of 0 or -1 gives an empty path.
std::string NodePathText(const Document& doc, int node) {
  std::string path;
  // Parents come before their children, so the chain ends; the bound
  // keeps a damaged tree from looping.
  for (int n = node, steps = 0; n > 0 && steps < 64; n = doc.tree.parent(n), ++steps)
    path = path.empty() ? doc.tree.label(n) : doc.tree.label(n) + "/" + path;
  return path;
}

std::string ProblemLine(const Document& doc, const Problem& p) {
  std::string line = SeverityName(p.severity);
  line += " 0x" + FormatHexPlain(p.offset);
  // A problem with no node (-1) or on the root (0) shows only severity, offset and text.
  if (p.node > 0) line += " " + NodePathText(doc, p.node);
  return line + ": " + p.text;
}

void AppendProblemsBlock(Document& doc) {
  // Reset first, so that with no problems no pane line maps to a problem.
  doc.problemsFirstInfoLine = -1;
  const auto& items = doc.problems.items;
  if (items.empty()) return;
  std::size_t errors = 0, notes = 0;
  for (const Problem& p : items) {
    errors += p.severity == Severity::kError;
    notes += p.severity == Severity::kInfo;
  }
  // Whatever is neither error nor note is a warning: 5 items with 2 errors and 1 note give
  // "[Problems] 2 errors, 2 warnings, 1 note"; errors and warnings are always named, notes only
  // when there are some.
  const std::size_t warnings = items.size() - errors - notes;
  std::string heading = "[Problems] " + FormatGrouped(errors) + (errors == 1 ? " error, " : " errors, ") +
                        FormatGrouped(warnings) + (warnings == 1 ? " warning" : " warnings");
  if (notes > 0) heading += ", " + FormatGrouped(notes) + (notes == 1 ? " note" : " notes");
  AppendInfoLine(doc, "");
  AppendInfoLine(doc, heading);
  // The count after the heading, taken as the pane index the next appended line will get.
  doc.problemsFirstInfoLine = doc.ui.InfoLineCount();
  const std::size_t shown = std::min(items.size(), kShownProblems);
  for (std::size_t i = 0; i < shown; ++i) {
    // Notes are facts, not faults: grey.
    HighlightNextInfoLine(doc, items[i].severity == Severity::kInfo ? kGrey : kRed);
    AppendInfoLine(doc, ProblemLine(doc, items[i]));
  }
  if (items.size() > shown) {
    const std::size_t rest = items.size() - shown;
    // The overflow line falls at problemsFirstInfoLine + kShownProblems, which ProblemAtInfoLine
    // turns away through its i >= kShownProblems test.
    HighlightNextInfoLine(doc, kRed);
    AppendInfoLine(doc, "... and " + FormatGrouped(rest) +
                            (rest == 1 ? " more problem" : " more problems"));
  }
}

const Problem* ProblemAtInfoLine(const Document& doc, int line) {
  if (doc.problemsFirstInfoLine < 0 || line < doc.problemsFirstInfoLine) return nullptr;
  const auto i = static_cast<std::size_t>(line - doc.problemsFirstInfoLine);
  // Turns away both the lines past a short list and the overflow count line.
  if (i >= doc.problems.items.size() || i >= kShownProblems) return nullptr;
  return &doc.problems.items[i];
}

int ProblemNodeAtInfoLine(const Document& doc, int line) {
  const Problem* p = ProblemAtInfoLine(doc, line);
  return p ? p->node : -1;
}

}  // namespace tav
