// What the integrity checks found in the loaded file: each problem names its
// severity, the tree node it is about, the file offset and one sentence.
//
// The checks run after every load, over the registry and the format's
// records (a format's check table: core/format.h). The root's summary lists
// the problems, the tree marks their nodes, tavrelin-inspect --check prints
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/file_span.h"

namespace tav {

class Document;

// Errors and warnings are faults; an info item is a fact worth knowing
// that is none (a movie box after the media data, what a damaged file
// still holds).
enum class Severity : std::uint8_t { kError, kWarning, kInfo };

inline const char* SeverityName(Severity s) {
  return s == Severity::kError ? "error" : s == Severity::kWarning ? "warning" : "info";
}

struct Problem {
  Severity severity = Severity::kError;
  int node = -1;  // the tree node (absolute index); -1 when no node is concerned
  FileOffset offset = 0;
  std::string text;
};

// The problems of one load, in the order the checks found them until
// SortProblems puts them in file order.
struct ProblemList {
  std::vector<Problem> items;

  void Add(Severity severity, int node, FileOffset offset, std::string text) {
    items.push_back({severity, node, offset, std::move(text)});
  }
  void Error(int node, FileOffset offset, std::string text) {
    Add(Severity::kError, node, offset, std::move(text));
  }
  void Warning(int node, FileOffset offset, std::string text) {
    Add(Severity::kWarning, node, offset, std::move(text));
  }
  void Info(int node, FileOffset offset, std::string text) {
    Add(Severity::kInfo, node, offset, std::move(text));
  }
  bool empty() const { return items.empty(); }
  std::size_t size() const { return items.size(); }
  // The errors and warnings: what --check's exit status counts.
  std::size_t faults() const;
};

// One check of a format: a function over the loaded document, and its name
// (docs/checks.md lists every check under it).
struct CheckRow {
  const char* name;
  void (*run)(Document& doc, ProblemList& out);
};

// At most this many problems are listed in the summary; a line counts the rest.
inline constexpr std::size_t kShownProblems = 100;

// Problems in file order (stable: problems at one offset keep the order
// their checks gave them).
void SortProblems(ProblemList& problems);

// The "Problems" block after the root's summary in FILEInfo: a heading, then
// one red line per problem, at most kShownProblems, then a count of the
// rest. Nothing when the file has no problem. Records the pane line of each
// problem line, so that a click on one can select its node.
void AppendProblemsBlock(Document& doc);

// The node of the problem shown on FILEInfo line `line` while the root is
// selected; -1 for any other line.
int ProblemNodeAtInfoLine(const Document& doc, int line);
// The problem shown on that line; nullptr for any other line.
const Problem* ProblemAtInfoLine(const Document& doc, int line);

// The text a problem line shows (and tavrelin-inspect --check prints):
// "error 0x1A2B moov/trak/tkhd: tkhd is cut short ...".
std::string ProblemLine(const Document& doc, const Problem& p);

// The path of a node, labels from the top of the file down ("moov/trak/tkhd").
std::string NodePathText(const Document& doc, int node);

}  // namespace tav
