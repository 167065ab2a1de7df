#include "cli/report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "core/hexdump.h"

namespace tav {
namespace {

using Json = nlohmann::ordered_json;

struct Selection {
  std::optional<int> node;
  std::vector<std::string> description;
  std::vector<InfoLine> info;
  std::string status, offsetEdit, sizeEdit;
  std::optional<std::string> error;
};

Selection Capture(const HeadlessToolkit& ui, std::optional<int> node) {
  return {node, ui.description, ui.info, ui.status, ui.offsetEdit, ui.sizeEdit, std::nullopt};
}

Json InfoJson(const std::vector<InfoLine>& info) {
  auto arr = Json::array();
  for (const auto& l : info) arr.push_back({{"text", l.text}, {"red", l.red}});
  return arr;
}

Json TreeJson(const Document& doc, const HeadlessToolkit& ui) {
  auto arr = Json::array();
  const bool useAvi = doc.registry.iso.empty() && !doc.registry.avi.empty();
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
    arr.push_back(std::move(j));
  }
  return arr;
}

Json SelectionsJson(const std::vector<Selection>& selections) {
  auto sel = Json::array();
  for (const auto& s : selections) {
    Json e;
    e["node"] = s.node ? Json(*s.node) : Json(nullptr);
    e["description"] = s.description;
    e["info"] = InfoJson(s.info);
    e["status"] = s.status;
    e["offsetEdit"] = s.offsetEdit;
    e["sizeEdit"] = s.sizeEdit;
    if (s.error) e["error"] = *s.error;
    sel.push_back(std::move(e));
  }
  return sel;
}

// One object per track or stream, in file order.
Json TracksJson(const std::vector<TrackInfo>& tracks) {
  auto arr = Json::array();
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const TrackInfo& t = tracks[i];
    arr.push_back({{"index", i},
                   {"id", t.id},
                   {"kind", TrackKindName(t.kind)},
                   {"codec", t.codec},
                   {"codecName", t.codecName},
                   {"width", t.width},
                   {"height", t.height},
                   {"sampleRate", t.sampleRate},
                   {"channels", t.channels},
                   {"samples", t.samples},
                   {"syncSamples", t.syncSamples},
                   {"bytes", t.bytes},
                   {"duration", t.duration},
                   {"fragmented", t.fragmented}});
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
void AppendProblemsText(std::string& out, const Document& doc) {
  for (const Problem& p : doc.problems.items) {
    out += SeverityName(p.severity);
    out += ' ' + std::to_string(p.offset) + ' ';
    out += p.node >= 0 ? std::to_string(p.node) : std::string("-");
    out += ": " + p.text + '\n';
  }
}

// The file's object with the requested keys, in the order of JsonKey.
Json ReportJson(const Document& doc, const HeadlessToolkit& ui, const std::string& path,
                const LoadedPanes& load, const std::vector<Selection>& selections,
                const ReportRequest& request) {
  const JsonKeys& keys = request.keys;
  Json j = Json::object();
  if (keys.has(JsonKey::File)) j["file"] = path;
  if (keys.has(JsonKey::Error) && request.error) j["error"] = *request.error;
  if (keys.has(JsonKey::Caption)) j["caption"] = ui.caption;
  if (keys.has(JsonKey::Status)) j["status"] = load.status;
  if (keys.has(JsonKey::FormatFlags)) j["formatFlags"] = doc.file.formatFlags;
  if (keys.has(JsonKey::FileSize)) j["fileSize"] = doc.file.fileSize;
  if (keys.has(JsonKey::Tree)) j["tree"] = TreeJson(doc, ui);
  if (keys.has(JsonKey::Description)) j["description"] = load.description;
  if (keys.has(JsonKey::Info)) j["info"] = InfoJson(load.info);
  if (keys.has(JsonKey::Tracks)) j["tracks"] = TracksJson(ListTracks(doc));
  if (keys.has(JsonKey::Problems) && request.check) j["problems"] = ProblemsJson(doc);
  if (keys.has(JsonKey::Selections)) j["selections"] = SelectionsJson(selections);
  return j;
}

void AppendInfoText(std::string& out, const std::vector<InfoLine>& info) {
  for (const auto& l : info) {
    out += l.text;
    out += '\n';
  }
}

void AppendText(std::string& out, const Document& doc, const HeadlessToolkit& ui,
                const LoadedPanes& load, const std::vector<Selection>& selections, bool check) {
  for (const auto& node : ui.tree) {
    out.append(static_cast<std::size_t>(node.depth) * 2, ' ');
    out += node.label;
    out += '\n';
  }
  out += '\n';
  AppendInfoText(out, load.info);
  if (check) AppendProblemsText(out, doc);
  for (const auto& s : selections) {
    out += '\n';
    if (s.node)
      out += "=== node " + std::to_string(*s.node) + ": " + ui.TreeNodeText(*s.node) + " ===\n";
    else
      out += "=== read memory ===\n";
    if (s.error) {
      out += "error: " + *s.error + '\n';
      continue;
    }
    for (const auto& l : s.description) {
      out += l;
      out += '\n';
    }
    out += "--- status: " + s.status + '\n';
    AppendInfoText(out, s.info);
  }
}

}  // namespace

LoadedPanes LoadForReport(Document& doc, HeadlessToolkit& ui, const std::string& path,
                          bool keepPanes) {
  OpenFile(doc, path);
  LoadedPanes load;
  load.opened = ui.status.rfind("File Open Fail!!! - ", 0) != 0;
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

FileReport RenderReport(Document& doc, HeadlessToolkit& ui, const std::string& path,
                        LoadedPanes load, const ReportRequest& request) {
  std::vector<Selection> selections;
  for (int n : request.nodes) {
    ui.TreeSelect(n);
    ShowSelectedNode(doc);
    selections.push_back(Capture(ui, n));
  }
  if (request.read) {
    ui.SetOffsetEditText(request.read->first);
    ui.SetSizeEditText(request.read->second);
    auto error = RunReadMemory(doc);
    selections.push_back(Capture(ui, std::nullopt));
    selections.back().error = error;
  }

  FileReport report;
  report.opened = load.opened;
  if (request.check) report.problems = doc.problems.size();
  // Text from files is already UTF-8 or U+FFFD; replace guards the rest.
  constexpr auto kReplace = Json::error_handler_t::replace;
  switch (request.form) {
    case OutputForm::Json:
      report.out =
          ReportJson(doc, ui, path, load, selections, request).dump(2, ' ', false, kReplace);
      report.out += '\n';
      break;
    case OutputForm::JsonLines:
      report.out =
          ReportJson(doc, ui, path, load, selections, request).dump(-1, ' ', false, kReplace);
      report.out += '\n';
      break;
    case OutputForm::Text:
      if (request.header) report.out = "=== file: " + path + " ===\n";
      AppendText(report.out, doc, ui, load, selections, request.check);
      if (!load.opened) {
        report.err = ui.status;
        if (request.error) report.err += " (" + *request.error + ")";
        report.err += '\n';
      }
      break;
  }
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
