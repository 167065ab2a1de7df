#include "cli/report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string_view>

#include "core/frame_kinds.h"
#include "core/gop.h"
#include "core/hexdump.h"
#include "core/samples.h"
#include "output/format.h"

namespace tav {
namespace {

using Json = nlohmann::ordered_json;

// Writes one JSON value a piece at a time, exactly as nlohmann's dump writes
// the whole value (two blanks of indent, or compact): a report of a million
// nodes or selections is written as it is made, never held as a whole.
class JsonWriter {
 public:
  JsonWriter(std::ostream& out, bool pretty) : out_(out), pretty_(pretty) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Key(std::string_view key) {
    Separate();
    out_ << Json(key).dump() << (pretty_ ? ": " : ":");
    afterKey_ = true;
  }
  void Value(const Json& v) {
    Place();
    // Text from files is already UTF-8 or U+FFFD; replace guards the rest.
    std::string text = v.dump(pretty_ ? 2 : -1, ' ', false, Json::error_handler_t::replace);
    if (pretty_ && !open_.empty() && text.find('\n') != std::string::npos) {
      // The value's own lines stand at its depth: written line by line (a
      // replace per line would move the rest of a large value each time).
      const std::string indent(2 * open_.size(), ' ');
      std::size_t from = 0;
      for (std::size_t at = text.find('\n'); at != std::string::npos;
           from = at + 1, at = text.find('\n', from)) {
        out_.write(text.data() + from, static_cast<std::streamsize>(at + 1 - from));
        out_ << indent;
      }
      out_.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
      return;
    }
    out_ << text;
  }
  template <typename T>
  void Member(std::string_view key, const T& v) {
    Key(key);
    Value(Json(v));
  }

 private:
  // Before a member or an element: the comma after the previous one, then
  // the line break and indent of the pretty form.
  void Separate() {
    if (open_.empty()) return;
    if (open_.back()) out_ << ',';
    open_.back() = true;
    if (pretty_) out_ << '\n' << std::string(2 * open_.size(), ' ');
  }
  // A value after its key, or an element of an array.
  void Place() {
    if (!afterKey_) Separate();
    afterKey_ = false;
  }
  void Open(char bracket) {
    Place();
    out_ << bracket;
    open_.push_back(false);
  }
  void Close(char bracket) {
    const bool any = open_.back();
    open_.pop_back();
    if (any && pretty_) out_ << '\n' << std::string(2 * open_.size(), ' ');
    out_ << bracket;
  }

  std::ostream& out_;
  bool pretty_;
  std::vector<bool> open_;  // per open bracket: has it a member yet
  bool afterKey_ = false;
};

}  // namespace

std::string Visible(std::string_view s, bool layoutBreaks) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0xC2 && i + 1 < s.size()) {
      const auto next = static_cast<unsigned char>(s[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        out += Printf("\\u%04X", next);
        ++i;
        continue;
      }
    }
    if (c >= 0x20 && c != 0x7F) {
      out += static_cast<char>(c);
    } else if (c == '\n' && layoutBreaks && s.substr(i + 1, 3) == "   ") {
      out += '\n';
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += Printf("\\x%02X", c);
    }
  }
  return out;
}

namespace {

void WriteInfoText(std::ostream& out, const std::vector<InfoLine>& info) {
  for (const auto& l : info) out << Visible(l.text) << '\n';
}

void WriteInfoJson(JsonWriter& w, const std::vector<InfoLine>& info) {
  w.BeginArray();
  for (const auto& l : info) {
    w.BeginObject();
    w.Member("text", l.text);
    w.Member("red", l.red);
    w.EndObject();
  }
  w.EndArray();
}

// Lines kept (a vector) or made when read (a selection's pane: a listing of
// millions of entries is written a line at a time, never held).
template <typename Lines>
void WriteLinesJson(JsonWriter& w, const Lines& lines) {
  w.BeginArray();
  for (const auto& l : lines) w.Value(Json(l));
  w.EndArray();
}

// Bytes as lower-case hexadecimal digits, two per byte.
std::string HexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}

Json FieldValueJson(const TypedField& f) {
  switch (f.value.kind) {
    case FieldValue::Kind::kUnsigned:
      return f.value.u;
    case FieldValue::Kind::kSigned:
      return f.value.s;
    case FieldValue::Kind::kReal:
      return f.value.real;
    case FieldValue::Kind::kText:
      return f.value.text;
    case FieldValue::Kind::kBool:
      return f.value.u != 0;
    case FieldValue::Kind::kBytes: {
      Json bytes = Json::object();
      bytes["bytes"] = HexOf(f.value.text);
      return bytes;
    }
    case FieldValue::Kind::kNone:
      break;
  }
  // A line whose value has no typed form gives its text; a field the file
  // does not hold gives none.
  if (f.shownValue.empty() || f.shownValue == kMissingValue) return nullptr;
  return f.shownValue;
}

// The typed fields of a selection, one per value line (the contract's "fields").
void WriteFieldsJson(JsonWriter& w, const std::vector<TypedField>& fields,
                     const HeadlessRanges& ranges) {
  Json out = Json::array();
  for (const TypedField& f : fields) {
    Json j = Json::object();
    j["line"] = f.line;
    j["name"] = f.name;
    j["label"] = f.label;
    j["value"] = FieldValueJson(f);
    j["unit"] = f.unit.empty() ? Json(nullptr) : Json(std::string(f.unit));
    const ByteRange r = f.line < ranges.size() ? ranges[f.line] : ByteRange{};
    j["range"] = r.empty() ? Json(nullptr) : Json::array({r.offset, r.size});
    out.push_back(std::move(j));
  }
  w.Value(out);
}

// One per description line: [offset, size] of the bytes its value was
// decoded from, or null.
void WriteRangesJson(JsonWriter& w, const HeadlessRanges& ranges, std::size_t lines) {
  w.BeginArray();
  for (std::size_t i = 0; i < lines; ++i) {
    const ByteRange r = i < ranges.size() ? ranges[i] : ByteRange{};
    w.Value(r.empty() ? Json(nullptr) : Json::array({r.offset, r.size}));
  }
  w.EndArray();
}

void WriteTreeJson(JsonWriter& w, const Document& doc, const HeadlessToolkit& ui) {
  const bool useAvi = doc.registry.iso.empty() && !doc.registry.avi.empty();
  w.BeginArray();
  for (std::size_t i = 0; i < ui.tree.size(); ++i) {
    const auto& node = ui.tree[i];
    Json j = {{"index", i}, {"parent", node.parent}, {"depth", node.depth}, {"label", node.label}};
    if (i > 0) {
      if (useAvi && i <= doc.registry.avi.size()) {
        const auto& e = doc.registry.avi[i - 1];
        j["offset"] = e.offset;
        j["size"] = e.size;
        j["type"] = e.type;
        j["listType"] = e.listType;
        j["tableIndex"] = e.tableIndex;
      } else if (!useAvi && i <= doc.registry.iso.size()) {
        const auto& e = doc.registry.iso[i - 1];
        j["offset"] = e.offset;
        j["size"] = e.size;
        j["type"] = e.type;
        j["listType"] = 0;
        j["tableIndex"] = e.tableIndex;
      }
    }
    w.Value(j);
  }
  w.EndArray();
}

// A video track's groups of pictures, read from every sample's frame header.
Json GopJson(const Document& doc, const TrackSamples& track, std::size_t k) {
  FrameKinds kinds(doc, k);
  const GopStats st = MeasureGops(track, kinds).stats;
  Json frames = Json::object();
  for (std::size_t i = 1; i <= kFrameKindCount; ++i) {
    const std::size_t kind = i % kFrameKindCount;  // "unknown" last
    if (st.frames[kind] != 0)
      frames[std::string(FrameKindName(static_cast<FrameKind>(kind)))] = st.frames[kind];
  }
  return {{"frames", frames},
          {"min", st.minLength},
          {"mean", st.meanLength},
          {"max", st.maxLength},
          {"closed", st.closed},
          {"keyInterval", st.keyInterval},
          {"pattern", st.pattern},
          {"bitrateMean", st.bitrateMean},
          {"bitratePeak", st.bitratePeak},
          {"frameRate", st.frameRate},
          {"variableFrameRate", st.variableFrameRate}};
}

// One object per track or stream, in file order; with `gop`, video tracks
// give their GOP statistics.
Json TracksJson(const Document& doc, const std::vector<TrackInfo>& tracks, bool gop) {
  auto arr = Json::array();
  std::vector<std::unique_ptr<TrackSamples>> samples;
  if (gop) samples = SampleTracks(doc);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const TrackInfo& t = tracks[i];
    arr.push_back({{"index", i},
                   {"id", t.id},
                   {"kind", TrackKindName(t.kind)},
                   {"codec", t.codec},
                   {"codecName", t.codecName},
                   {"profile", t.profile},
                   {"level", t.level},
                   {"width", t.width},
                   {"height", t.height},
                   {"sampleRate", t.sampleRate},
                   {"channels", t.channels},
                   {"samples", t.samples},
                   {"syncSamples", t.syncSamples},
                   {"bytes", t.bytes},
                   {"duration", t.duration},
                   {"fragmented", t.fragmented}});
    if (gop && t.kind == TrackKind::kVideo && i < samples.size())
      arr.back()["gop"] = GopJson(doc, *samples[i], i);
  }
  return arr;
}

// One object per problem, in file order.
Json ProblemsJson(const Document& doc) {
  auto arr = Json::array();
  for (const Problem& p : doc.problems.items)
    arr.push_back({{"severity", SeverityName(p.severity)},
                   {"node", p.node >= 0 ? Json(p.node) : Json(nullptr)},
                   {"offset", p.offset},
                   {"text", p.text}});
  return arr;
}

// "severity offset node: text" per problem; "-" for no node.
void WriteProblemsText(std::ostream& out, const Document& doc) {
  for (const Problem& p : doc.problems.items) {
    out << SeverityName(p.severity) << ' ' << p.offset << ' '
        << (p.node >= 0 ? std::to_string(p.node) : std::string("-")) << ": " << Visible(p.text)
        << '\n';
  }
}

// The selections in the request's order, each written as soon as it is
// made: only the panes of the latest one are held.
template <typename Write>
void RunSelections(Document& doc, HeadlessToolkit& ui, const ReportRequest& request,
                   Write&& write) {
  for (int n : request.nodes) {
    ui.TreeSelect(n);
    ShowSelectedNode(doc);
    write(std::optional<int>(n), std::optional<std::string>());
  }
  if (request.read) {
    ui.SetOffsetEditText(request.read->first);
    ui.SetSizeEditText(request.read->second);
    const std::optional<std::string> error = RunReadMemory(doc);
    write(std::optional<int>(), error);
  }
}

// The file's object with the requested keys, in the order of JsonKey.
void WriteJson(std::ostream& out, bool pretty, Document& doc, HeadlessToolkit& ui,
               const std::string& path, const LoadedPanes& load, const ReportRequest& request) {
  const JsonKeys& keys = request.keys;
  JsonWriter w(out, pretty);
  w.BeginObject();
  if (keys.has(JsonKey::File)) w.Member("file", path);
  if (keys.has(JsonKey::Error) && request.error) w.Member("error", *request.error);
  if (keys.has(JsonKey::Caption)) w.Member("caption", ui.caption);
  if (keys.has(JsonKey::Status)) w.Member("status", load.status);
  if (keys.has(JsonKey::FormatFlags)) w.Member("formatFlags", doc.file.formatFlags);
  if (keys.has(JsonKey::FileSize)) w.Member("fileSize", doc.file.fileSize);
  if (keys.has(JsonKey::Tree)) {
    w.Key("tree");
    WriteTreeJson(w, doc, ui);
  }
  if (keys.has(JsonKey::Description)) {
    w.Key("description");
    WriteLinesJson(w, load.description);
  }
  if (keys.has(JsonKey::Info)) {
    w.Key("info");
    WriteInfoJson(w, load.info);
  }
  if (keys.has(JsonKey::Tracks)) {
    w.Key("tracks");
    w.Value(TracksJson(doc, ListTracks(doc), request.gop));
  }
  if (keys.has(JsonKey::Problems) && request.check) {
    w.Key("problems");
    w.Value(ProblemsJson(doc));
  }
  if (keys.has(JsonKey::Selections)) {
    w.Key("selections");
    w.BeginArray();
    RunSelections(doc, ui, request,
                  [&](std::optional<int> node, const std::optional<std::string>& error) {
                    w.BeginObject();
                    w.Key("node");
                    w.Value(node ? Json(*node) : Json(nullptr));
                    w.Key("description");
                    WriteLinesJson(w, ui.description);
                    w.Key("ranges");
                    WriteRangesJson(w, ui.descriptionRanges, ui.description.size());
                    if (request.fields) {
                      w.Key("fields");
                      WriteFieldsJson(w, ui.descriptionFields, ui.descriptionRanges);
                    }
                    w.Key("info");
                    WriteInfoJson(w, ui.info);
                    w.Member("status", ui.status);
                    w.Member("offsetEdit", ui.offsetEdit);
                    w.Member("sizeEdit", ui.sizeEdit);
                    if (error) w.Member("error", *error);
                    w.EndObject();
                  });
    w.EndArray();
  }
  w.EndObject();
  out << '\n';
}

// The tree, a node a line indented by its depth: written through one
// buffer, since a fragmented file has a million nodes.
void WriteTreeText(std::ostream& out, const HeadlessTree& tree) {
  const NodeTree* nodes = tree.nodes();
  if (nodes == nullptr) return;
  std::string text;
  text.reserve(std::size_t{1} << 16);
  for (int n = 0; n < nodes->size(); ++n) {
    text.append(static_cast<std::size_t>(nodes->depth(n)) * 2, ' ');
    // Labels are written in place; the rare one with a control character
    // (white space in a type, a file name) is written again, escaped.
    const std::size_t start = text.size();
    nodes->AppendLabel(n, text);
    const auto plain = [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u >= 0x20 && u < 0x7F;
    };
    if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), plain)) {
      const std::string label = text.substr(start);
      text.resize(start);
      text += Visible(label);
    }
    text += '\n';
    if (text.size() >= (std::size_t{1} << 16) - 256) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
    }
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void WriteText(std::ostream& out, Document& doc, HeadlessToolkit& ui, const LoadedPanes& load,
               const ReportRequest& request) {
  WriteTreeText(out, ui.tree);
  out << '\n';
  WriteInfoText(out, load.info);
  if (request.check) WriteProblemsText(out, doc);
  RunSelections(doc, ui, request,
                [&](std::optional<int> node, const std::optional<std::string>& error) {
                  out << '\n';
                  if (node)
                    out << "=== node " << *node << ": " << Visible(ui.TreeNodeText(*node))
                        << " ===\n";
                  else
                    out << "=== read memory ===\n";
                  if (error) {
                    out << "error: " << *error << '\n';
                    return;
                  }
                  for (const auto& l : ui.description) out << Visible(l, true) << '\n';
                  out << "--- status: " << Visible(ui.status) << '\n';
                  WriteInfoText(out, ui.info);
                });
}

}  // namespace

LoadedPanes LoadForReport(Document& doc, HeadlessToolkit& ui, const std::string& path,
                          bool keepPanes) {
  LoadedPanes load;
  load.opened = OpenFile(doc, path).opened;
  load.status = ui.status;
  if (keepPanes) {
    load.description = ui.description;
    load.info = ui.info;
  } else {
    load.description = std::move(ui.description);
    load.info = std::move(ui.info);
  }
  return load;
}

FileReport StreamReport(Document& doc, HeadlessToolkit& ui, const std::string& path,
                       const LoadedPanes& load, const ReportRequest& request, std::ostream& out) {
  FileReport report;
  report.opened = load.opened;
  if (request.check) report.problems = doc.problems.faults();
  switch (request.form) {
    case OutputForm::Json:
    case OutputForm::JsonLines:
      WriteJson(out, request.form == OutputForm::Json, doc, ui, path, load, request);
      break;
    case OutputForm::Text:
      if (request.header) out << "=== file: " << Visible(path) << " ===\n";
      WriteText(out, doc, ui, load, request);
      if (!load.opened) {
        report.err = Visible(ui.status);
        if (request.error) report.err += " (" + *request.error + ")";
        report.err += '\n';
      }
      break;
  }
  return report;
}

FileReport RenderReport(Document& doc, HeadlessToolkit& ui, const std::string& path,
                        const LoadedPanes& load, const ReportRequest& request) {
  std::ostringstream out;
  FileReport report = StreamReport(doc, ui, path, load, request, out);
  report.out = std::move(out).str();
  return report;
}

std::string OpenFailureReason(const std::string& path) {
  if (path.empty()) return "empty path";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return strerrordesc_np(errno);
  if (S_ISDIR(st.st_mode)) return "a folder (-r walks folders)";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return strerrordesc_np(errno);
  ::close(fd);
  return "could not be opened";
}

}  // namespace tav
