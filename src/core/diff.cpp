// Opening the two sides and comparing their trees node by node.
#include "core/diff.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/node_info.h"
#include "output/format.h"

namespace tav {

OpenOutcome OpenCompared(ComparedFile& side, const std::string& path) {
  side.path = path;
  side.doc.descriptionLines.keepFields(true);
  side.doc.nodeDumps = false;
  return OpenFile(side.doc, path);
}

std::span<const char* const> TimeLabels() {
  // mvhd, tkhd and mdhd show both times under these labels; IDIT is the
  // AVI's recording date.
  static constexpr const char* kLabels[] = {"Creation Time", "Modification Time", "Recording Date"};
  return kLabels;
}

// ---- Nodes ----

const char* NodeStateName(NodeState state) {
  switch (state) {
    case NodeState::kChanged:
      return "changed";
    case NodeState::kMoved:
      return "moved";
    case NodeState::kOnlyA:
      return "onlyA";
    case NodeState::kOnlyB:
      return "onlyB";
  }
  return "changed";
}

namespace {

bool SameLetters(std::string_view x, std::string_view y) {
  return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(p) == lower(q);
         });
}

bool Ignored(const DiffOptions& options, const TypedField& f) {
  for (const std::string& name : options.ignore)
    if (SameLetters(name, f.label) || SameLetters(name, f.name)) return true;
  return false;
}

// The node's own lines end at the rule after its header (offset, size,
// type: where it lies, not what it holds).
std::size_t HeaderEnd(const LineBuffer& lines) {
  for (std::size_t i = 0; i < std::min<std::size_t>(lines.storedCount(), 8); ++i) {
    const std::string_view l = lines.stored(i);
    if (l.size() >= 8 && l.find_first_not_of('-') == std::string_view::npos) return i + 1;
  }
  return 0;
}

// A line without a label (the names of a flags word's bits) belongs to the
// field above it.
void TakeLabelFromAbove(const LineBuffer& lines, std::size_t i, std::size_t start, TypedField& f) {
  for (std::size_t up = i; up > start && i - up < 32 && f.label.empty(); --up) {
    const TypedField above = lines.field(up - 1);
    if (!above.label.empty()) {
      f.label = above.label;
      f.name = above.name;
    }
  }
}

// The entry an indented line belongs to: the nearest line above it that
// is not indented (a table entry's heading), a few lines up at most.
std::string EntryHeading(const LineBuffer& lines, std::size_t i, std::size_t start,
                         std::string_view line) {
  if (line.empty() || line.front() != ' ') return {};
  for (std::size_t up = i; up > start && i - up < 16; --up) {
    const std::string_view above = lines[up - 1];
    if (above.empty() || above.front() == ' ') continue;
    // A heading shows no value ("Sample #18", "Entry #7"); a field above
    // the entries ("Entry Count : 99") is no heading of them.
    const std::size_t colon = above.find(':');
    if (colon != std::string_view::npos &&
        above.find_first_not_of(' ', colon + 1) != std::string_view::npos)
      return {};
    std::string heading(above.substr(0, colon));
    while (!heading.empty() && heading.back() == ' ') heading.pop_back();
    return heading;
  }
  return {};
}

// The node's display in `side`, its lines kept by the side's toolkit.
const LineBuffer& ShowNodeOf(ComparedFile& side, int n) {
  side.ui.TreeSelect(n);
  ShowSelectedNode(side.doc);
  return side.ui.lines;
}

// Compares the displays of node na of a and nb of b field by field: line
// i of one with line i of the other after the headers, a listing of a
// million entries a line at a time (the lines of sources are made when
// read). Returns the count of fields that differ.
std::uint64_t CompareFields(ComparedFile& a, int na, ComparedFile& b, int nb,
                            const DiffOptions& options, NodeDiff& out) {
  const LineBuffer& la = ShowNodeOf(a, na);
  const LineBuffer& lb = ShowNodeOf(b, nb);
  const std::size_t ha = HeaderEnd(la), hb = HeaderEnd(lb);
  const std::size_t na_ = la.size() - std::min(ha, la.size());
  const std::size_t nb_ = lb.size() - std::min(hb, lb.size());
  std::uint64_t differing = 0;
  for (std::size_t i = 0; i < std::max(na_, nb_); ++i) {
    const bool inA = i < na_, inB = i < nb_;
    if (inA && inB) {
      // Runs of a listing that its source knows to be equal are passed over
      // unmade; the rest are compared as text.
      if (const std::size_t same = la.sameLines(ha + i, lb, hb + i, std::min(na_, nb_) - i)) {
        i += same - 1;
        continue;
      }
      if (la[ha + i] == lb[hb + i]) continue;
    }
    if (options.ignore.empty() && out.fields.size() >= options.fieldCap) {
      // Past the listed ones nothing but the count is kept: no field made.
      ++differing;
      ++out.moreFields;
      continue;
    }
    FieldDiff d;
    d.inA = inA;
    d.inB = inB;
    // The texts first: a source writes its line into one buffer, which
    // the fields reuse.
    if (inA) d.lineA = std::string(la[ha + i]);
    if (inB) d.lineB = std::string(lb[hb + i]);
    if (inA) {
      d.a = la.field(ha + i);
      TakeLabelFromAbove(la, ha + i, ha, d.a);
    }
    if (inB) {
      d.b = lb.field(hb + i);
      TakeLabelFromAbove(lb, hb + i, hb, d.b);
    }
    const TypedField& named = inA ? d.a : d.b;
    if (Ignored(options, named)) continue;
    d.context = inA ? EntryHeading(la, ha + i, ha, d.lineA) : EntryHeading(lb, hb + i, hb, d.lineB);
    ++differing;
    if (out.fields.size() < options.fieldCap) {
      d.label = named.label;
      out.fields.push_back(std::move(d));
    } else {
      ++out.moreFields;
    }
  }
  return differing;
}

FieldDiff PlaceField(std::string label, std::uint64_t a, std::uint64_t b) {
  FieldDiff d;
  d.label = label;
  d.inA = d.inB = true;
  d.lineA = label + " : " + std::string(FormatGrouped(a));
  d.lineB = label + " : " + std::string(FormatGrouped(b));
  d.a = MakeField(0, label, FieldValue::Unsigned(a));
  d.b = MakeField(0, label, FieldValue::Unsigned(b));
  return d;
}

// The nodes inside n: depth-first numbering puts them right after it.
std::uint64_t NodesInside(const NodeTree& tree, int n) {
  int last = n;
  for (int count = tree.childCount(last); count > 0; count = tree.childCount(last))
    last = tree.child(last, count - 1);
  return static_cast<std::uint64_t>(last - n);
}

std::vector<int> ChildrenOf(const NodeTree& tree, int n) {
  std::vector<int> out(static_cast<std::size_t>(std::max(0, tree.childCount(n))));
  for (std::size_t r = 0; r < out.size(); ++r) out[r] = tree.child(n, static_cast<int>(r));
  return out;
}

// Two matched containers whose children are being gone through.
struct Frame {
  int a = 0, b = 0;
  std::string pathA, pathB;
  FileOffset startA = 0, startB = 0;  // where each container starts
  std::vector<int> childrenA, childrenB;
  // Per child, the earlier children of its kind: the index of its path step.
  std::vector<int> indexA, indexB;
  SiblingMatch match;
  std::size_t next = 0;
};

// Per element, how many before it are of its kind.
std::vector<int> IndexesByKind(const std::vector<std::uint64_t>& kinds) {
  std::unordered_map<std::uint64_t, int> seen;
  std::vector<int> out(kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) out[i] = seen[kinds[i]]++;
  return out;
}

Frame OpenFrame(const ComparedFile& a, int na, const ComparedFile& b, int nb, std::string pathA,
                std::string pathB, TreeTally& tally) {
  Frame f;
  f.a = na;
  f.b = nb;
  f.pathA = std::move(pathA);
  f.pathB = std::move(pathB);
  f.startA = na > 0 ? NodeBytes(a.doc, na).offset : 0;
  f.startB = nb > 0 ? NodeBytes(b.doc, nb).offset : 0;
  f.childrenA = ChildrenOf(a.doc.tree, na);
  f.childrenB = ChildrenOf(b.doc.tree, nb);
  std::vector<std::uint64_t> kindsA(f.childrenA.size()), kindsB(f.childrenB.size());
  for (std::size_t i = 0; i < kindsA.size(); ++i) kindsA[i] = a.doc.tree.kind(f.childrenA[i]);
  for (std::size_t i = 0; i < kindsB.size(); ++i) kindsB[i] = b.doc.tree.kind(f.childrenB[i]);
  f.indexA = IndexesByKind(kindsA);
  f.indexB = IndexesByKind(kindsB);
  f.match = MatchSiblings(kindsA, kindsB);
  if (f.match.inOrderByType) ++tally.fallbacks;
  return f;
}

std::string StepPath(const std::string& parent, const NodeTree& tree, int n, int index) {
  std::string path = parent;
  if (!path.empty()) path += '/';
  tree.AppendLabel(n, path);
  path += '[' + std::to_string(index) + ']';
  return path;
}

}  // namespace

TreeTally CompareTrees(ComparedFile& a, ComparedFile& b, const DiffOptions& options,
                       const std::function<void(const NodeDiff&)>& sink) {
  TreeTally tally;
  std::vector<Frame> stack;
  stack.push_back(OpenFrame(a, 0, b, 0, {}, {}, tally));
  const NodeTree& ta = a.doc.tree;
  const NodeTree& tb = b.doc.tree;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.match.steps.size()) {
      stack.pop_back();
      continue;
    }
    const MatchStep step = top.match.steps[top.next++];
    NodeDiff d;
    if (step.a >= 0) {
      d.nodeA = top.childrenA[static_cast<std::size_t>(step.a)];
      d.pathA = StepPath(top.pathA, ta, d.nodeA, top.indexA[static_cast<std::size_t>(step.a)]);
      d.spanA = NodeBytes(a.doc, d.nodeA);
      d.label = ta.label(d.nodeA);
    }
    if (step.b >= 0) {
      d.nodeB = top.childrenB[static_cast<std::size_t>(step.b)];
      d.pathB = StepPath(top.pathB, tb, d.nodeB, top.indexB[static_cast<std::size_t>(step.b)]);
      d.spanB = NodeBytes(b.doc, d.nodeB);
      if (d.label.empty()) d.label = tb.label(d.nodeB);
    }
    if (step.b < 0 || step.a < 0) {
      // A node of one side alone stands for everything inside it.
      d.state = step.b < 0 ? NodeState::kOnlyA : NodeState::kOnlyB;
      d.inside = step.b < 0 ? NodesInside(ta, d.nodeA) : NodesInside(tb, d.nodeB);
      ++(step.b < 0 ? tally.onlyA : tally.onlyB);
      sink(d);
      continue;
    }
    ++tally.compared;
    const std::uint64_t fields = CompareFields(a, d.nodeA, b, d.nodeB, options, d);
    bool placed = false;
    if (options.offsets) {
      // A node moved where its container moved it is the container's move.
      const std::uint64_t inA = d.spanA.offset - top.startA, inB = d.spanB.offset - top.startB;
      std::vector<FieldDiff> place;
      if (inA != inB) place.push_back(PlaceField("offset", d.spanA.offset, d.spanB.offset));
      if (d.spanA.size != d.spanB.size)
        place.push_back(PlaceField("size", d.spanA.size, d.spanB.size));
      placed = !place.empty();
      d.fields.insert(d.fields.begin(), place.begin(), place.end());
      if (d.fields.size() > options.fieldCap) {
        d.moreFields += d.fields.size() - options.fieldCap;
        d.fields.resize(options.fieldCap);
      }
      if (placed && fields == 0)
        d.state = d.spanA.size == d.spanB.size ? NodeState::kMoved : NodeState::kChanged;
    }
    if (fields > 0 || placed) {
      ++(d.state == NodeState::kMoved ? tally.moved : tally.changed);
      sink(d);
    }
    if (ta.childCount(d.nodeA) > 0 || tb.childCount(d.nodeB) > 0) {
      std::string pathA = d.pathA, pathB = d.pathB;
      stack.push_back(OpenFrame(a, d.nodeA, b, d.nodeB, std::move(pathA), std::move(pathB), tally));
    }
  }
  return tally;
}

}  // namespace tav
