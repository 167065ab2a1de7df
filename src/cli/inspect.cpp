#include "cli/inspect.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

#include "core/document.h"
#include "core/headless.h"
#include "core/hexdump.h"

namespace tav {
namespace {

constexpr const char* kUsage =
    "usage: tavrelin-inspect [--json] [--node N]... [--all] [--read OFFSET SIZE] FILE\n";

struct Step {
  std::optional<int> node;  // nothing for --read
  std::string offsetText, sizeText;
};

struct Options {
  bool json = false;
  bool all = false;
  std::vector<int> nodes;
  std::optional<std::pair<std::string, std::string>> read;
  std::string file;
};

struct Selection {
  std::optional<int> node;
  std::vector<std::string> description;
  std::vector<InfoLine> info;
  std::string status, offsetEdit, sizeEdit;
  std::optional<std::string> error;
};

std::optional<int> ParseIndex(const std::string& s) {
  int v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 0) return std::nullopt;
  return v;
}

std::optional<std::string> ParseArgs(const std::vector<std::string>& args, Options& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--json") {
      o.json = true;
    } else if (a == "--all") {
      o.all = true;
    } else if (a == "--node") {
      if (i + 1 >= args.size()) return "--node needs a node index";
      auto n = ParseIndex(args[++i]);
      if (!n) return "--node needs a node index, not '" + args[i] + "'";
      o.nodes.push_back(*n);
    } else if (a == "--read") {
      if (i + 2 >= args.size()) return "--read needs OFFSET and SIZE";
      o.read = std::make_pair(args[i + 1], args[i + 2]);
      i += 2;
    } else if (a == "-h" || a == "--help") {
      return "";
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      return "unknown option " + a;
    } else if (o.file.empty()) {
      o.file = a;
    } else {
      return "only one FILE can be given";
    }
  }
  if (o.file.empty()) return "no FILE given";
  return std::nullopt;
}

Selection Capture(const HeadlessToolkit& ui, std::optional<int> node) {
  return {node, ui.description, ui.info, ui.status, ui.offsetEdit, ui.sizeEdit, std::nullopt};
}

nlohmann::ordered_json InfoJson(const std::vector<InfoLine>& info) {
  auto arr = nlohmann::ordered_json::array();
  for (const auto& l : info) arr.push_back({{"text", l.text}, {"red", l.red}});
  return arr;
}

nlohmann::ordered_json TreeJson(const Document& doc, const HeadlessToolkit& ui) {
  auto arr = nlohmann::ordered_json::array();
  const bool useAvi = doc.registry.iso.empty() && !doc.registry.avi.empty();
  for (std::size_t i = 0; i < ui.tree.size(); ++i) {
    const auto& node = ui.tree[i];
    nlohmann::ordered_json j = {
        {"index", i}, {"parent", node.parent}, {"depth", node.depth}, {"label", node.label}};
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

void PrintInfoText(std::ostream& out, const std::vector<InfoLine>& info) {
  for (const auto& l : info) out << l.text << '\n';
}

}  // namespace

int RunInspect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  if (auto problem = ParseArgs(args, o)) {
    if (!problem->empty()) err << "tavrelin-inspect: " << *problem << '\n';
    err << kUsage;
    return problem->empty() ? 0 : 2;
  }

  HeadlessToolkit ui;
  Document doc(ui);
  OpenFile(doc, o.file);
  const bool opened = ui.status.rfind("File Open Fail!!! - ", 0) != 0;

  const auto loadDescription = ui.description;
  const auto loadInfo = ui.info;
  const auto loadStatus = ui.status;

  std::vector<int> nodes = o.nodes;
  if (o.all)
    for (int i = 0; i < ui.TreeNodeCount(); ++i) nodes.push_back(i);
  for (int n : nodes) {
    if (n >= ui.TreeNodeCount()) {
      err << "tavrelin-inspect: node " << n << " does not exist (the tree has "
          << ui.TreeNodeCount() << " nodes)\n";
      return 2;
    }
  }

  std::vector<Selection> selections;
  for (int n : nodes) {
    ui.TreeSelect(n);
    ShowSelectedNode(doc);
    selections.push_back(Capture(ui, n));
  }
  if (o.read) {
    ui.SetOffsetEditText(o.read->first);
    ui.SetSizeEditText(o.read->second);
    auto error = RunReadMemory(doc);
    selections.push_back(Capture(ui, std::nullopt));
    selections.back().error = error;
  }

  if (o.json) {
    nlohmann::ordered_json j;
    j["file"] = o.file;
    j["caption"] = ui.caption;
    j["status"] = loadStatus;
    j["formatFlags"] = doc.file.formatFlags;
    j["fileSize"] = doc.file.fileSize;
    j["tree"] = TreeJson(doc, ui);
    j["description"] = loadDescription;
    j["info"] = InfoJson(loadInfo);
    auto sel = nlohmann::ordered_json::array();
    for (const auto& s : selections) {
      nlohmann::ordered_json e;
      e["node"] = s.node ? nlohmann::ordered_json(*s.node) : nlohmann::ordered_json(nullptr);
      e["description"] = s.description;
      e["info"] = InfoJson(s.info);
      e["status"] = s.status;
      e["offsetEdit"] = s.offsetEdit;
      e["sizeEdit"] = s.sizeEdit;
      if (s.error) e["error"] = *s.error;
      sel.push_back(std::move(e));
    }
    j["selections"] = std::move(sel);
    // Text from files is already UTF-8 or U+FFFD; replace guards the rest.
    out << j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  } else {
    for (const auto& node : ui.tree)
      out << std::string(static_cast<std::size_t>(node.depth) * 2, ' ') << node.label << '\n';
    out << '\n';
    PrintInfoText(out, loadInfo);
    for (const auto& s : selections) {
      out << '\n';
      if (s.node)
        out << "=== node " << *s.node << ": " << ui.TreeNodeText(*s.node) << " ===\n";
      else
        out << "=== read memory ===\n";
      if (s.error) {
        out << "error: " << *s.error << '\n';
        continue;
      }
      for (const auto& l : s.description) out << l << '\n';
      out << "--- status: " << s.status << '\n';
      PrintInfoText(out, s.info);
    }
    if (!opened) err << ui.status << '\n';
  }
  return opened ? 0 : 1;
}

}  // namespace tav
