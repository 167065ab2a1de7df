/*
 * Opens both files and hands them to CompareFiles, whose callback writes each node difference as
 * soon as it is found, either as one text block or as one element of the JSON "nodes" array. The
 * track differences come back only when CompareFiles returns, so they are written after all nodes
 * and before the summary. In JSON form the enclosing object is written by hand around one compact
 * dump per item, so node lines can be streamed out while the comparison is still running. The exit
 * status follows diff(1), from the tree tally and the track states.
 */
#include "cli/diff.h"

#include <nlohmann/json.hpp>
#include <string>

#include "cli/report.h"
#include "core/diff.h"
#include "output/format.h"

namespace tav {
namespace {

using Json = nlohmann::ordered_json;

// A display line on one line of the terminal: the dates' second line
// joined to the first, control characters escaped.
std::string OneLine(std::string_view line) {
  std::string joined;
  joined.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Only a newline followed by at least three spaces counts as a continuation. i += 3 lands on
    // the third space, the while loop skips the rest of the indent, and the loop's ++i steps past
    // it, so "x\n     y" becomes "x y". Any other newline is kept and left to Visible.
    if (line[i] == '\n' && line.substr(i + 1, 3) == "   ") {
      joined += ' ';
      i += 3;
      while (i + 1 < line.size() && line[i + 1] == ' ') ++i;
      continue;
    }
    joined += line[i];
  }
  return Visible(joined);
}

std::string Grouped(std::uint64_t v) {
  return std::string(FormatGrouped(v));
}

Json ValueJson(const FieldValue& v) {
  switch (v.kind) {
    case FieldValue::Kind::kUnsigned:
      return v.u;
    case FieldValue::Kind::kSigned:
      return v.s;
    case FieldValue::Kind::kReal:
      return v.real;
    case FieldValue::Kind::kText:
      return v.text;
    case FieldValue::Kind::kBool:
      return v.u != 0;
    case FieldValue::Kind::kBytes: {
      // Each byte becomes two lowercase hex digits, high nibble first, so bytes 0x0A 0xFF give
      // "0aff". They are wrapped as {"bytes": ...} so a reader can tell them from a text value.
      static constexpr char kDigits[] = "0123456789abcdef";
      std::string hex;
      for (const char c : v.text) {
        const auto b = static_cast<unsigned char>(c);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0xF];
      }
      return Json{{"bytes", hex}};
    }
    // kNone, and any kind not listed above, comes out as JSON null.
    case FieldValue::Kind::kNone:
      break;
  }
  return nullptr;
}

// A field's value as --fields gives it: typed, else its text; null where
// the side has no such line or the file lacks its bytes.
Json FieldJson(bool present, const TypedField& f) {
  if (!present) return nullptr;
  // A typed value takes precedence. Otherwise the displayed text is used, except that an empty
  // text or the kMissingValue placeholder becomes null rather than a string.
  if (!f.value.empty()) return ValueJson(f.value);
  if (f.shownValue.empty() || f.shownValue == kMissingValue) return nullptr;
  return f.shownValue;
}

Json NodeJson(const NodeDiff& d) {
  Json j;
  // A negative node index means the node is absent on that side, so its path is written as null.
  j["pathA"] = d.nodeA >= 0 ? Json(d.pathA) : Json(nullptr);
  j["pathB"] = d.nodeB >= 0 ? Json(d.pathB) : Json(nullptr);
  j["state"] = NodeStateName(d.state);
  j["label"] = d.label;
  Json fields = Json::array();
  for (const FieldDiff& f : d.fields) {
    Json field = {{"label", f.label}, {"a", FieldJson(f.inA, f.a)}, {"b", FieldJson(f.inB, f.b)}};
    if (!f.context.empty()) field["context"] = f.context;
    fields.push_back(std::move(field));
  }
  j["fields"] = std::move(fields);
  if (d.moreFields) j["moreFields"] = d.moreFields;
  // Offset, size and nested count appear only for one-sided nodes, taken from the span of the side
  // that has the node.
  if (d.state == NodeState::kOnlyA || d.state == NodeState::kOnlyB) {
    const FileSpan& s = d.state == NodeState::kOnlyA ? d.spanA : d.spanB;
    j["offset"] = s.offset;
    j["size"] = s.size;
    j["inside"] = d.inside;
  }
  return j;
}

Json SampleJson(const Sample& s) {
  return {{"index", s.index},       {"size", s.size}, {"dts", s.dts},      {"cts", s.cts},
          {"duration", s.duration}, {"key", s.key},   {"offset", s.offset}};
}

Json TrackJson(const TrackDiff& t) {
  Json j;
  j["id"] = t.id;
  j["kind"] = TrackKindName(t.kind);
  j["state"] = TrackStateName(t.state);
  Json facts = Json::array();
  for (const FactDiff& f : t.facts)
    facts.push_back({{"label", f.label}, {"a", ValueJson(f.a)}, {"b", ValueJson(f.b)}});
  j["facts"] = std::move(facts);
  j["samplesA"] = t.samplesA;
  j["samplesB"] = t.samplesB;
  j["samplesDiffering"] = t.samplesDiffering;
  j["firstDifference"] = t.firstDifference ? Json(*t.firstDifference) : Json(nullptr);
  if (t.bytesStoppedAt) j["bytesStoppedAt"] = *t.bytesStoppedAt;
  // firstValues and the two sample records are written only when a first differing sample exists.
  // A side with no sample at that index gets null.
  if (t.firstDifference) {
    j["firstValues"] = t.firstValues;
    j["firstA"] = t.firstA ? SampleJson(*t.firstA) : Json(nullptr);
    j["firstB"] = t.firstB ? SampleJson(*t.firstB) : Json(nullptr);
  }
  return j;
}

std::string Dump(const Json& j) {
  // Compact on one line (indent -1). Invalid UTF-8 in paths or labels is replaced rather than
  // making dump throw.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// "a | b" where the paths differ (a node inserted before it on one side).
std::string BlockHeading(const NodeDiff& d) {
  // A's path is used when A has the node, else B's. When both have it under different paths, B's
  // path is appended after " | ". Any state other than the first three prints as "only in B".
  std::string path = d.nodeA >= 0 ? d.pathA : d.pathB;
  if (d.nodeA >= 0 && d.nodeB >= 0 && d.pathA != d.pathB) path += " | " + d.pathB;
  const char* state = d.state == NodeState::kChanged ? "changed"
                      : d.state == NodeState::kMoved ? "moved"
                      : d.state == NodeState::kOnlyA ? "only in A"
                                                     : "only in B";
  return Visible(path) + ": " + state;
}

void WriteNodeText(std::ostream& out, const NodeDiff& d, bool& first) {
  // `first` is shared with WriteTrackText, so a blank line separates every block after the first,
  // whether it is a node or a track.
  out << (first ? "" : "\n") << BlockHeading(d) << '\n';
  first = false;
  if (d.state == NodeState::kOnlyA || d.state == NodeState::kOnlyB) {
    const FileSpan& s = d.state == NodeState::kOnlyA ? d.spanA : d.spanB;
    out << (d.state == NodeState::kOnlyA ? "- " : "+ ") << Visible(d.label) << ": "
        << Grouped(s.size) << " bytes at " << Grouped(s.offset);
    if (d.inside)
      out << ", " << Grouped(d.inside) << (d.inside == 1 ? " node" : " nodes") << " inside";
    out << '\n';
    return;
  }
  // The context starts empty, so the first field with a context prints its heading. Consecutive
  // fields with the same context share one heading.
  std::string_view context;
  for (const FieldDiff& f : d.fields) {
    // A table entry's heading once before the lines of its fields.
    if (!f.context.empty() && f.context != context) out << "  " << Visible(f.context) << '\n';
    context = f.context;
    if (f.inA) out << "- " << OneLine(f.lineA) << '\n';
    if (f.inB) out << "+ " << OneLine(f.lineB) << '\n';
  }
  // moreFields counts the changed fields that were not listed individually.
  if (d.moreFields)
    out << "  ... and " << Grouped(d.moreFields) << " more changed "
        << (d.moreFields == 1 ? "field" : "fields") << '\n';
}

std::string SampleText(const Sample& s) {
  // Sizes, index, duration and offset are digit-grouped; dts and cts are printed as plain numbers.
  std::string t = "sample " + Grouped(s.index) + ": size " + Grouped(s.size) + ", dts " +
                  std::to_string(s.dts) + ", cts " + std::to_string(s.cts) + ", duration " +
                  Grouped(s.duration) + (s.key ? ", key" : "") + ", at " + Grouped(s.offset);
  return t;
}

// Reals use six significant digits and bools use true/false. Every other kind prints its text,
// escaped.
std::string FactText(const FieldValue& v) {
  switch (v.kind) {
    case FieldValue::Kind::kUnsigned:
      return Grouped(v.u);
    case FieldValue::Kind::kReal:
      return Printf("%.6g", v.real);
    case FieldValue::Kind::kBool:
      return v.u ? "true" : "false";
    default:
      return Visible(v.text);
  }
}

void WriteTrackText(std::ostream& out, const TrackDiff& t, bool& first) {
  // Identical tracks are skipped unless the byte comparison stopped early; such a track is then
  // printed as "same as far as compared".
  if (t.state == TrackState::kSame && !t.bytesStoppedAt) return;
  out << (first ? "" : "\n") << "track " << t.id << " (" << TrackKindName(t.kind) << "): "
      << (t.state == TrackState::kOnlyA   ? "only in A"
          : t.state == TrackState::kOnlyB ? "only in B"
          : t.state == TrackState::kSame  ? "same as far as compared"
                                          : "changed")
      << '\n';
  first = false;
  if (t.state == TrackState::kOnlyA || t.state == TrackState::kOnlyB) {
    out << (t.state == TrackState::kOnlyA ? "- " : "+ ")
        << Grouped(t.state == TrackState::kOnlyA ? t.samplesA : t.samplesB) << " samples\n";
    return;
  }
  for (const FactDiff& f : t.facts) {
    out << "- " << f.label << " : " << FactText(f.a) << '\n';
    out << "+ " << f.label << " : " << FactText(f.b) << '\n';
  }
  if (t.firstDifference) {
    // The count is taken out of the larger of the two sample counts, e.g. 3 differing of 1,200 and
    // 1,150 samples prints "3 of 1,200 samples differ".
    out << "  " << Grouped(t.samplesDiffering) << " of "
        << Grouped(std::max(t.samplesA, t.samplesB))
        << (std::max(t.samplesA, t.samplesB) == 1 ? " sample " : " samples ")
        << (t.samplesDiffering == 1 ? "differs" : "differ") << ", first at sample "
        << Grouped(*t.firstDifference);
    if (!t.firstValues.empty()) {
      out << " (";
      for (std::size_t i = 0; i < t.firstValues.size(); ++i)
        out << (i ? ", " : "") << t.firstValues[i];
      out << ')';
    }
    out << '\n';
    // If a side has no sample at the first differing index, that side prints "no sample N"
    // instead.
    out << "- " << (t.firstA ? SampleText(*t.firstA) : "no sample " + Grouped(*t.firstDifference))
        << '\n';
    out << "+ " << (t.firstB ? SampleText(*t.firstB) : "no sample " + Grouped(*t.firstDifference))
        << '\n';
  }
  if (t.bytesStoppedAt)
    out << "  bytes compared up to sample " << Grouped(*t.bytesStoppedAt)
        << ": the samples had read each file twice over\n";
}

bool OpenSide(ComparedFile& side, const std::string& path, std::ostream& err) {
  const OpenOutcome opened = OpenCompared(side, path);
  if (!opened.opened) {
    err << "tavrelin-inspect: " << Visible(path) << ": " << opened.reason << '\n';
    return false;
  }
  // formatFlags of zero means the file opened but was recognised as neither format. This is
  // reported like an open failure.
  if (side.doc.file.formatFlags == 0) {
    err << "tavrelin-inspect: " << Visible(path) << ": neither an MP4/3GP nor an AVI file\n";
    return false;
  }
  return true;
}

}  // namespace

int WriteDiff(const Options& o, std::ostream& out, std::ostream& err) {
  ComparedFile a, b;
  // Short-circuit: B is not opened when A fails, so only A's error is reported and the status is
  // 2.
  if (!OpenSide(a, o.paths[0], err) || !OpenSide(b, o.paths[1], err)) return 2;
  DiffOptions options;
  options.offsets = o.diffOffsets;
  options.bytes = o.diffBytes;
  options.ignore = o.ignore;
  // --ignore-times adds every label from TimeLabels to the user's own ignore list.
  if (o.ignoreTimes)
    for (const char* label : TimeLabels()) options.ignore.emplace_back(label);
  // Chunk wording is used only when neither file has ISO boxes and at least one has AVI chunks.
  const bool chunks = a.doc.registry.iso.empty() && b.doc.registry.iso.empty() &&
                      !(a.doc.registry.avi.empty() && b.doc.registry.avi.empty());

  TreeTally tally;
  std::vector<TrackDiff> tracks;
  if (o.form == OutputForm::Json) {
    out << "{\n  \"a\": " << Dump(o.paths[0]) << ",\n  \"b\": " << Dump(o.paths[1])
        << ",\n  \"nodes\": [";
    // `any` picks the separator before each node and decides whether "]" closes on its own line.
    // With no nodes the array prints as "[]".
    bool any = false;
    FileDiff found = CompareFiles(a, b, options, [&](const NodeDiff& d) {
      out << (any ? ",\n    " : "\n    ") << Dump(NodeJson(d));
      any = true;
    });
    tally = found.tally;
    tracks = std::move(found.tracks);
    out << (any ? "\n  ]" : "]") << ",\n  \"tracks\": [";
    for (std::size_t i = 0; i < tracks.size(); ++i)
      out << (i ? ",\n    " : "\n    ") << Dump(TrackJson(tracks[i]));
    out << (tracks.empty() ? "]" : "\n  ]")
        << ",\n  \"summary\": " << Dump(DiffSummary(tally, tracks, chunks)) << "\n}\n";
  } else {
    bool first = true;
    FileDiff found =
        CompareFiles(a, b, options, [&](const NodeDiff& d) { WriteNodeText(out, d, first); });
    tally = found.tally;
    tracks = std::move(found.tracks);
    // Tracks are written only after all node blocks, continuing the same `first` flag.
    for (const TrackDiff& t : tracks) WriteTrackText(out, t, first);
    out << (first ? "" : "\n") << DiffSummary(tally, tracks, chunks) << '\n';
  }
  out.flush();
  bool differs = tally.any();
  // Any node difference in the tally, or any track not in the kSame state, makes the exit status
  // 1.
  for (const TrackDiff& t : tracks) differs = differs || t.state != TrackState::kSame;
  return differs ? 1 : 0;
}

}  // namespace tav
