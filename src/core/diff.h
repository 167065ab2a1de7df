// Two files compared by their structure: the trees matched container by
// container, each matched pair of nodes compared by the fields its display
// shows, and the tracks matched by ID and kind, compared by their facts and
// sample by sample. Without the toolkit: the command line's --diff writes
// what this finds.
//
// The children of two matched nodes are matched by their sequence of types
// (a longest common subsequence, Myers' O(ND) walk), so a box inserted
// early leaves the later ones matched. The walk is bounded: where the
// sequences differ by more than kMaxEdits (or the walk's steps pass a
// budget linear in their lengths), children are matched in order type by
// type instead, so no pair of files costs quadratic time or memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/file_span.h"
#include "core/document.h"
#include "core/headless.h"
#include "core/samples.h"
#include "core/track_info.h"
#include "output/field.h"
#include "output/line_buffer.h"

namespace tav {

// A toolkit for one side of a comparison: it keeps the description lines a
// display hands it as they are (sources and typed values included), and
// nothing else of the panes.
class CompareToolkit : public HeadlessToolkit {
 public:
  void DescriptionClear() override { lines.clear(); }
  void DescriptionSetLines(LineBuffer& shown) override {
    lines.clear();
    lines.swap(shown);
  }
  LineBuffer lines;
};

// One of the two files: its document over its own toolkit.
struct ComparedFile {
  CompareToolkit ui;
  Document doc{ui};
  std::string path;
};

// Loads `path` into `side` for a comparison: the typed values kept, no
// dumps. Returns how the open went.
OpenOutcome OpenCompared(ComparedFile& side, const std::string& path);

struct DiffOptions {
  bool offsets = false;  // compare where each node lies and its size (--diff-offsets)
  bool bytes = false;    // compare the samples' bytes (--diff-bytes)
  // Fields left out, by label ("Creation Time") or name ("creationTime"),
  // letter case aside.
  std::vector<std::string> ignore;
  // The changed fields listed per node; the rest are counted.
  std::size_t fieldCap = 20;
};

// The labels of the times at which a file, a track or a media was made or
// changed (mvhd, tkhd, mdhd; the AVI recording date): --ignore-times.
std::span<const char* const> TimeLabels();

// ---- Siblings matched by type ----

// One step of the match of two sequences: a pair (both set), or an element
// of one alone (the other -1). In the order of the sequences.
struct MatchStep {
  int a = -1;
  int b = -1;
};

struct SiblingMatch {
  std::vector<MatchStep> steps;
  bool inOrderByType = false;  // the bounded walk gave up: matched type by type
};

inline constexpr int kMaxEdits = 1024;

// Matches a and b (node kinds) by a longest common subsequence, bounded as
// the header says; then the elements left alone on both sides are paired
// kind by kind, in order (a box moved among its siblings).
SiblingMatch MatchSiblings(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                           int maxEdits = kMaxEdits);

// ---- Nodes ----

enum class NodeState : std::uint8_t { kChanged, kMoved, kOnlyA, kOnlyB };
const char* NodeStateName(NodeState state);  // "changed", "moved", "onlyA", "onlyB"

// A field that differs: the line of each side (empty where that side has
// no such line), its label, and the typed values.
struct FieldDiff {
  std::string label;
  bool inA = false, inB = false;
  std::string lineA, lineB;  // the lines as displayed
  TypedField a, b;           // their typed fields
  // For an indented line (a field of a table's entry), the heading above
  // it that names the entry ("Sample #18"); empty otherwise.
  std::string context;
};

struct NodeDiff {
  NodeState state = NodeState::kChanged;
  int nodeA = -1, nodeB = -1;     // tree nodes; -1 on the side that lacks it
  std::string pathA, pathB;       // "moov[0]/trak[1]/tkhd[0]"; empty on the side that lacks it
  std::string label;              // the node's label
  FileSpan spanA, spanB;          // the node's bytes in each file
  std::uint64_t inside = 0;       // a node of one side: the nodes inside it
  std::vector<FieldDiff> fields;  // the first DiffOptions::fieldCap that differ
  std::uint64_t moreFields = 0;   // those that differ past them
};

struct TreeTally {
  std::uint64_t compared = 0;  // pairs of nodes compared
  std::uint64_t changed = 0, moved = 0, onlyA = 0, onlyB = 0;
  std::uint64_t fallbacks = 0;  // containers whose children were matched type by type
  bool any() const { return changed + moved + onlyA + onlyB > 0; }
};

// Compares the trees below the roots; each node that differs goes to
// `sink` as it is found, in the order of the files (a node before the
// nodes inside it).
TreeTally CompareTrees(ComparedFile& a, ComparedFile& b, const DiffOptions& options,
                       const std::function<void(const NodeDiff&)>& sink);

// ---- Tracks ----

enum class TrackState : std::uint8_t { kSame, kChanged, kOnlyA, kOnlyB };
const char* TrackStateName(TrackState state);  // "same", "changed", "onlyA", "onlyB"

// A fact of a track's record that differs ("samples", "bytes", "codec").
struct FactDiff {
  std::string label;
  FieldValue a, b;
};

struct TrackDiff {
  std::uint32_t id = 0;
  TrackKind kind = TrackKind::kOther;
  TrackState state = TrackState::kSame;
  std::vector<FactDiff> facts;
  std::uint64_t samplesA = 0, samplesB = 0;
  std::uint64_t samplesDiffering = 0;
  std::optional<std::uint64_t> firstDifference;
  // At the first difference: each side's sample (none past its last) and
  // the values that differ ("size", "dts", "cts", "duration", "key",
  // "offset", "bytes").
  std::optional<Sample> firstA, firstB;
  std::vector<std::string> firstValues;
  // With DiffOptions::bytes: the sample whose bytes were not compared, nor
  // those after it, because the track's samples had read twice the larger
  // file (samples that overlap); none when every sample's were.
  std::optional<std::uint64_t> bytesStoppedAt;
};

// Matches the tracks by ID and kind (in A's order, then B's own) and
// compares each pair.
std::vector<TrackDiff> CompareTracks(ComparedFile& a, ComparedFile& b, const DiffOptions& options);

// The whole comparison: the trees compared in this thread (nodes to
// `sink` as they are found) while the tracks' samples are stepped through
// on the other cores.
struct FileDiff {
  TreeTally tally;
  std::vector<TrackDiff> tracks;
};
FileDiff CompareFiles(ComparedFile& a, ComparedFile& b, const DiffOptions& options,
                      const std::function<void(const NodeDiff&)>& sink);

// The last line of a comparison: "12 boxes changed, 2 only in A, track 1:
// 3 of 250,000 samples differ, first at sample 1,204"; "no differences".
std::string DiffSummary(const TreeTally& tally, const std::vector<TrackDiff>& tracks, bool chunks);

}  // namespace tav
