#include "core/diff.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <future>
#include <thread>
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

// ---- Siblings matched by type ----

namespace {

// Myers' greedy walk over the edit graph of a and b, keeping each round's
// furthest points for the way back. False when the differences pass
// maxEdits or the steps pass a budget linear in the lengths.
bool MatchByEdits(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b, int first,
                  int maxEdits, std::vector<MatchStep>& steps) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  const int most = std::min(maxEdits, n + m);
  const int mid = most + 1;
  std::vector<int> v(static_cast<std::size_t>(2 * most + 3), 0);
  // Round d keeps the furthest x of each diagonal k = -d..d, from d * d on.
  std::vector<int> trace;
  std::uint64_t work = 0;
  const std::uint64_t budget = 32 * (std::uint64_t(n) + std::uint64_t(m)) + (1u << 16);
  int found = -1;
  for (int d = 0; d <= most && found < 0; ++d) {
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && v[mid + k - 1] < v[mid + k + 1])) ? v[mid + k + 1]
                                                                       : v[mid + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && a[x] == b[y]) {
        ++x;
        ++y;
      }
      work += static_cast<std::uint64_t>(x - v[mid + k]) + 1;
      v[mid + k] = x;
      if (x >= n && y >= m) found = d;
    }
    for (int k = -d; k <= d; ++k) trace.push_back(v[mid + k]);
    if (work > budget) return false;
  }
  if (found < 0) return false;

  // Back from (n, m): each round gives one element of one side alone, then
  // the run of pairs before it.
  std::vector<MatchStep> back;
  int x = n, y = m;
  for (int d = found; d > 0; --d) {
    const int k = x - y;
    const int* prev = trace.data() + static_cast<std::ptrdiff_t>(d - 1) * (d - 1);
    const auto at = [&](int kk) { return prev[kk + d - 1]; };
    const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
    const int prevK = down ? k + 1 : k - 1;
    const int prevX = at(prevK);
    const int prevY = prevX - prevK;
    // The snake of this round starts one step past the previous point.
    const int snakeX = down ? prevX : prevX + 1;
    while (x > snakeX) {
      back.push_back({first + x - 1, first + y - 1});
      --x;
      --y;
    }
    if (down)
      back.push_back({-1, first + y - 1});
    else
      back.push_back({first + x - 1, -1});
    x = prevX;
    y = prevY;
  }
  while (x > 0 && y > 0) {
    back.push_back({first + x - 1, first + y - 1});
    --x;
    --y;
  }
  steps.insert(steps.end(), back.rbegin(), back.rend());
  return true;
}

// The i-th element of a kind in a paired with the i-th of that kind in b,
// in a's order; b's unpaired elements where they fall.
void MatchInOrderByType(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                        int first, std::vector<MatchStep>& steps) {
  std::unordered_map<std::uint64_t, std::vector<int>> ofKind;
  for (int j = 0; j < static_cast<int>(b.size()); ++j) ofKind[b[j]].push_back(j);
  std::unordered_map<std::uint64_t, std::size_t> taken;
  std::vector<char> pairedB(b.size(), 0);
  std::vector<int> partner(a.size(), -1);
  for (int i = 0; i < static_cast<int>(a.size()); ++i) {
    const auto it = ofKind.find(a[i]);
    if (it == ofKind.end()) continue;
    std::size_t& next = taken[a[i]];
    if (next < it->second.size()) {
      partner[i] = it->second[next++];
      pairedB[partner[i]] = 1;
    }
  }
  int nextB = 0;
  const auto unpairedBUpTo = [&](int end) {
    for (; nextB < end; ++nextB)
      if (!pairedB[nextB]) steps.push_back({-1, first + nextB});
  };
  for (int i = 0; i < static_cast<int>(a.size()); ++i) {
    if (partner[i] < 0) {
      steps.push_back({first + i, -1});
      continue;
    }
    unpairedBUpTo(partner[i]);
    steps.push_back({first + i, first + partner[i]});
  }
  unpairedBUpTo(static_cast<int>(b.size()));
}

// The elements left alone on both sides, paired kind by kind in order: a
// box moved among its siblings (the movie box before the media data in one
// file, after it in the other) is one box, not one of each side. The pair
// takes A's place in the steps.
void PairMovedSiblings(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                       std::vector<MatchStep>& steps) {
  std::unordered_map<std::uint64_t, std::vector<int>> aloneB;
  for (const MatchStep& s : steps)
    if (s.a < 0) aloneB[b[s.b]].push_back(s.b);
  if (aloneB.empty()) return;
  std::unordered_map<std::uint64_t, std::size_t> taken;
  std::vector<char> pairedB(b.size(), 0);
  bool any = false;
  for (MatchStep& s : steps) {
    if (s.b >= 0) continue;
    const auto it = aloneB.find(a[s.a]);
    if (it == aloneB.end()) continue;
    std::size_t& next = taken[a[s.a]];
    if (next == it->second.size()) continue;
    s.b = it->second[next++];
    pairedB[s.b] = 1;
    any = true;
  }
  if (!any) return;
  std::erase_if(steps, [&](const MatchStep& s) { return s.a < 0 && pairedB[s.b]; });
}

}  // namespace

SiblingMatch MatchSiblings(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                           int maxEdits) {
  SiblingMatch match;
  const std::size_t n = a.size(), m = b.size();
  // The common start and end cost a step each: a run of 100,000 fragments
  // that matches one to one never reaches the walk.
  std::size_t head = 0;
  while (head < n && head < m && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail]) ++tail;
  match.steps.reserve(std::max(n, m));
  for (std::size_t i = 0; i < head; ++i)
    match.steps.push_back({static_cast<int>(i), static_cast<int>(i)});
  const auto midA = a.subspan(head, n - head - tail);
  const auto midB = b.subspan(head, m - head - tail);
  if (!midA.empty() || !midB.empty()) {
    const std::size_t before = match.steps.size();
    if (midA.empty() || midB.empty() ||
        !MatchByEdits(midA, midB, static_cast<int>(head), maxEdits, match.steps)) {
      match.steps.resize(before);
      match.inOrderByType = !midA.empty() && !midB.empty();
      MatchInOrderByType(midA, midB, static_cast<int>(head), match.steps);
    }
  }
  for (std::size_t i = 0; i < tail; ++i)
    match.steps.push_back({static_cast<int>(n - tail + i), static_cast<int>(m - tail + i)});
  PairMovedSiblings(a, b, match.steps);
  return match;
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

// ---- Tracks ----

const char* TrackStateName(TrackState state) {
  switch (state) {
    case TrackState::kSame:
      return "same";
    case TrackState::kChanged:
      return "changed";
    case TrackState::kOnlyA:
      return "onlyA";
    case TrackState::kOnlyB:
      return "onlyB";
  }
  return "same";
}

namespace {

bool SameValue(const FieldValue& x, const FieldValue& y) {
  if (x.kind != y.kind) return false;
  switch (x.kind) {
    case FieldValue::Kind::kUnsigned:
    case FieldValue::Kind::kBool:
      return x.u == y.u;
    case FieldValue::Kind::kSigned:
      return x.s == y.s;
    case FieldValue::Kind::kReal:
      return x.real == y.real;
    case FieldValue::Kind::kText:
    case FieldValue::Kind::kBytes:
      return x.text == y.text;
    case FieldValue::Kind::kNone:
      return true;
  }
  return true;
}

// The facts of a track's record, as the JSON's tracks give them.
std::vector<std::pair<const char*, FieldValue>> FactsOf(const TrackInfo& t) {
  using V = FieldValue;
  return {{"codec", V::Text(t.codec)},
          {"codecName", V::Text(t.codecName)},
          {"profile", V::Text(t.profile)},
          {"level", V::Text(t.level)},
          {"width", V::Unsigned(t.width)},
          {"height", V::Unsigned(t.height)},
          {"sampleRate", V::Unsigned(t.sampleRate)},
          {"channels", V::Unsigned(t.channels)},
          {"samples", V::Unsigned(t.samples)},
          {"syncSamples", V::Unsigned(t.syncSamples)},
          {"bytes", V::Unsigned(t.bytes)},
          {"duration", V::Real(t.duration)},
          {"fragmented", V::Bool(t.fragmented)}};
}

// A file's bytes read for the samples' comparison, a block at a time.
class SampleBytes {
 public:
  static constexpr std::uint32_t kBlock = 1 << 20;
  explicit SampleBytes(const std::string& path)
      : handle_(OpenFileHandle(path)), scratch_(kBlock), size_(QueryFileSize(handle_)) {}
  ~SampleBytes() { CloseFileHandle(handle_); }
  SampleBytes(const SampleBytes&) = delete;
  SampleBytes& operator=(const SampleBytes&) = delete;
  std::uint64_t size() const { return size_; }
  ByteView Read(FileOffset at, std::uint64_t count) {
    if (!handle_.valid()) return {};
    return ReadView(handle_, scratch_,
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kBlock)), at);
  }

 private:
  FileHandle handle_;
  ScratchBuffer scratch_;
  std::uint64_t size_;
};

// Whether two samples of one size hold the same bytes, compared a block at
// a time; a read that ends early (a size past the end of the file) ends
// the comparison there, each side's bytes as far as the file has them.
bool SameBytes(SampleBytes& ra, const Sample& sa, SampleBytes& rb, const Sample& sb) {
  for (std::uint64_t done = 0; done < sa.size;) {
    const ByteView x = ra.Read(AddOffset(sa.offset, done), sa.size - done);
    const ByteView y = rb.Read(AddOffset(sb.offset, done), sb.size - done);
    if (x.size() != y.size()) return false;
    if (x.empty()) return true;
    if (!std::equal(x.bytes().begin(), x.bytes().end(), y.bytes().begin())) return false;
    done += x.size();
  }
  return true;
}

// The values of two samples that differ.
void DifferingValues(const Sample& x, const Sample& y, const DiffOptions& options,
                     std::vector<std::string>& out) {
  if (x.size != y.size) out.emplace_back("size");
  if (x.dts != y.dts) out.emplace_back("dts");
  if (x.cts != y.cts) out.emplace_back("cts");
  if (x.duration != y.duration) out.emplace_back("duration");
  if (x.key != y.key) out.emplace_back("key");
  if (options.offsets && x.offset != y.offset) out.emplace_back("offset");
}

void CompareSamples(const TrackSamples& ta, const TrackSamples& tb, const DiffOptions& options,
                    SampleBytes* ra, SampleBytes* rb, TrackDiff& d) {
  auto ca = ta.From(0);
  auto cb = tb.From(0);
  Sample sa, sb;
  std::vector<std::string> values;
  std::uint64_t bytesRead = 0;
  for (std::uint64_t i = 0;; ++i) {
    const bool hasA = ca->Next(sa);
    const bool hasB = cb->Next(sb);
    if (!hasA && !hasB) break;
    if (hasA) ++d.samplesA;
    if (hasB) ++d.samplesB;
    values.clear();
    if (hasA && hasB) {
      DifferingValues(sa, sb, options, values);
      if (values.empty() && ra && rb && sa.size > 0 && !d.bytesStoppedAt) {
        // Samples that overlap could read the files again and again: a
        // track reads each file's bytes twice over at most.
        const std::uint64_t budget = 2 * std::max(ra->size(), rb->size()) + (64u << 20);
        const auto inFile = [](const Sample& x, std::uint64_t fileSize) {
          return x.offset >= fileSize ? 0 : std::min(x.size, fileSize - x.offset);
        };
        const std::uint64_t cost = std::max(inFile(sa, ra->size()), inFile(sb, rb->size()));
        if (bytesRead + cost > budget)
          d.bytesStoppedAt = i;
        else if (bytesRead += cost; !SameBytes(*ra, sa, *rb, sb))
          values.emplace_back("bytes");
      }
      if (values.empty()) continue;
    }
    ++d.samplesDiffering;
    if (!d.firstDifference) {
      d.firstDifference = i;
      if (hasA) d.firstA = sa;
      if (hasB) d.firstB = sb;
      d.firstValues = values;
    }
  }
}

}  // namespace

namespace {

// The tracks of both files matched, their facts compared; the samples of
// each pair are left to StepPairs.
struct TrackPairs {
  std::vector<TrackDiff> out;
  std::vector<std::unique_ptr<TrackSamples>> samplesA, samplesB;
  struct Pair {
    std::size_t diff;  // into out
    const TrackSamples* a;
    const TrackSamples* b;
  };
  std::vector<Pair> pairs;
};

TrackPairs MatchTracks(ComparedFile& a, ComparedFile& b) {
  TrackPairs t;
  const std::vector<TrackInfo> infoA = ListTracks(a.doc), infoB = ListTracks(b.doc);
  t.samplesA = SampleTracks(a.doc);
  t.samplesB = SampleTracks(b.doc);
  std::vector<char> pairedB(infoB.size(), 0);
  const auto samplesOf = [](const auto& tracks, std::size_t i) -> const TrackSamples* {
    return i < tracks.size() ? tracks[i].get() : nullptr;
  };
  for (std::size_t i = 0; i < infoA.size(); ++i) {
    TrackDiff d;
    d.id = infoA[i].id;
    d.kind = infoA[i].kind;
    std::size_t j = 0;
    while (j < infoB.size() && (pairedB[j] || infoB[j].id != d.id || infoB[j].kind != d.kind)) ++j;
    if (j == infoB.size()) {
      d.state = TrackState::kOnlyA;
      d.samplesA = infoA[i].samples;
      t.out.push_back(std::move(d));
      continue;
    }
    pairedB[j] = 1;
    const auto factsA = FactsOf(infoA[i]), factsB = FactsOf(infoB[j]);
    for (std::size_t f = 0; f < factsA.size(); ++f)
      if (!SameValue(factsA[f].second, factsB[f].second))
        d.facts.push_back({factsA[f].first, factsA[f].second, factsB[f].second});
    const TrackSamples* sa = samplesOf(t.samplesA, i);
    const TrackSamples* sb = samplesOf(t.samplesB, j);
    if (sa && sb) t.pairs.push_back({t.out.size(), sa, sb});
    t.out.push_back(std::move(d));
  }
  for (std::size_t j = 0; j < infoB.size(); ++j) {
    if (pairedB[j]) continue;
    TrackDiff d;
    d.id = infoB[j].id;
    d.kind = infoB[j].kind;
    d.state = TrackState::kOnlyB;
    d.samplesB = infoB[j].samples;
    t.out.push_back(std::move(d));
  }
  return t;
}

// Steps through the samples of every pair, a pair at a time taken by each
// of `workers` threads (each with its own readers of the files' bytes).
// The cursors read the records of the load only: the trees' comparison may
// show nodes meanwhile.
void StepPairs(TrackPairs& t, const std::string& pathA, const std::string& pathB,
               const DiffOptions& options, unsigned workers) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    std::unique_ptr<SampleBytes> bytesA, bytesB;
    if (options.bytes) {
      bytesA = std::make_unique<SampleBytes>(pathA);
      bytesB = std::make_unique<SampleBytes>(pathB);
    }
    for (std::size_t k = next++; k < t.pairs.size(); k = next++) {
      const TrackPairs::Pair& p = t.pairs[k];
      CompareSamples(*p.a, *p.b, options, bytesA.get(), bytesB.get(), t.out[p.diff]);
    }
  };
  workers = std::max(1u, std::min<unsigned>(workers, static_cast<unsigned>(t.pairs.size())));
  std::vector<std::future<void>> running;
  for (unsigned w = 1; w < workers; ++w) running.push_back(std::async(std::launch::async, work));
  work();
  for (auto& r : running) r.get();
}

void SettleStates(TrackPairs& t) {
  for (const TrackPairs::Pair& p : t.pairs) {
    TrackDiff& d = t.out[p.diff];
    d.state = d.facts.empty() && d.samplesDiffering == 0 ? TrackState::kSame : TrackState::kChanged;
  }
  for (TrackDiff& d : t.out)
    if (d.state == TrackState::kSame && !d.facts.empty()) d.state = TrackState::kChanged;
}

unsigned Cores() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

}  // namespace

std::vector<TrackDiff> CompareTracks(ComparedFile& a, ComparedFile& b, const DiffOptions& options) {
  TrackPairs t = MatchTracks(a, b);
  StepPairs(t, a.path, b.path, options, Cores());
  SettleStates(t);
  return std::move(t.out);
}

FileDiff CompareFiles(ComparedFile& a, ComparedFile& b, const DiffOptions& options,
                      const std::function<void(const NodeDiff&)>& sink) {
  FileDiff out;
  TrackPairs t = MatchTracks(a, b);
  // The samples on other threads, a pair of tracks to each core, the trees
  // here: the trees are done first, and the cores share the longest tracks.
  const unsigned cores = Cores();
  std::future<void> samples;
  if (cores > 1 && !t.pairs.empty())
    samples = std::async(std::launch::async, [&] { StepPairs(t, a.path, b.path, options, cores); });
  else
    StepPairs(t, a.path, b.path, options, 1);
  try {
    out.tally = CompareTrees(a, b, options, sink);
  } catch (...) {
    if (samples.valid()) samples.wait();
    throw;
  }
  if (samples.valid()) samples.get();
  SettleStates(t);
  out.tracks = std::move(t.out);
  return out;
}

std::string DiffSummary(const TreeTally& tally, const std::vector<TrackDiff>& tracks, bool chunks) {
  std::vector<std::string> parts;
  const auto count = [](std::uint64_t n) { return std::string(FormatGrouped(n)); };
  if (tally.changed)
    parts.push_back(count(tally.changed) + " " +
                    (chunks ? (tally.changed == 1 ? "chunk" : "chunks")
                            : (tally.changed == 1 ? "box" : "boxes")) +
                    " changed");
  if (tally.moved) parts.push_back(count(tally.moved) + " moved");
  if (tally.onlyA) parts.push_back(count(tally.onlyA) + " only in A");
  if (tally.onlyB) parts.push_back(count(tally.onlyB) + " only in B");
  for (const TrackDiff& t : tracks) {
    const std::string name = "track " + std::to_string(t.id);
    if (t.state == TrackState::kOnlyA || t.state == TrackState::kOnlyB) {
      parts.push_back(name + (t.state == TrackState::kOnlyA ? " only in A" : " only in B"));
      continue;
    }
    if (t.state == TrackState::kSame) continue;
    std::string part = name + ": ";
    if (!t.facts.empty()) {
      for (std::size_t f = 0; f < t.facts.size(); ++f) part += (f ? ", " : "") + t.facts[f].label;
      part += t.facts.size() == 1 ? " differs" : " differ";
      if (t.samplesDiffering) part += "; ";
    }
    if (t.samplesDiffering) {
      part += count(t.samplesDiffering) + " of " + count(std::max(t.samplesA, t.samplesB)) +
              (std::max(t.samplesA, t.samplesB) == 1 ? " sample" : " samples") +
              (t.samplesDiffering == 1 ? " differs" : " differ") + ", first at sample " +
              count(*t.firstDifference);
    }
    parts.push_back(part);
  }
  if (parts.empty()) return "no differences";
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
  return out;
}

}  // namespace tav
