// One file through the open-file flow, and what tavrelin-inspect prints for
// it: the text, the JSON object or the JSON line.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "core/document.h"
#include "core/headless.h"

namespace tav {

// The panes right after the load, before any selection changes them.
struct LoadedPanes {
  bool opened = false;
  std::vector<std::string> description;
  std::vector<InfoLine> info;
  std::string status;
};

// Opens `path` in `doc`. With `keepPanes` the load's panes are copied, so
// that selections can follow; without, they are taken from the toolkit.
LoadedPanes LoadForReport(Document& doc, HeadlessToolkit& ui, const std::string& path,
                          bool keepPanes);

struct ReportRequest {
  OutputForm form = OutputForm::Text;
  JsonKeys keys = JsonKeys::All();
  std::vector<int> nodes;  // selected in this order; each must exist
  std::optional<std::pair<std::string, std::string>> read;
  bool check = false;                // list the problems (--check)
  bool fields = false;               // each selection's typed fields (--fields)
  bool gop = false;                  // video tracks' GOP statistics (--gop, --all)
  bool header = false;               // the batch's "=== file: PATH ===" line before the text
  std::optional<std::string> error;  // why the file could not be opened, for JSON Lines
};

struct FileReport {
  std::string out;  // for standard output (RenderReport only)
  std::string err;  // for standard error
  bool opened = false;
  // Problems the integrity checks listed in the file (with --check only).
  std::size_t problems = 0;
};

// Runs the requested selections on the loaded document and writes the
// report to `out` as they are made: each selection is written before the
// next is made, so that only the largest pane is ever held, not the sum of
// all of them. The report's `out` stays empty.
FileReport StreamReport(Document& doc, HeadlessToolkit& ui, const std::string& path,
                       const LoadedPanes& load, const ReportRequest& request, std::ostream& out);
// The same, with the output kept in the report's `out` (a batch's workers).
FileReport RenderReport(Document& doc, HeadlessToolkit& ui, const std::string& path,
                        const LoadedPanes& load, const ReportRequest& request);

// Control characters from a file reach a terminal as visible escapes: a
// C0 or C1 control or DEL becomes \xHH (\n, \r, \t by their names; C1
// controls, two bytes in UTF-8, as \u0080 to \u009F). In a description line,
// a line feed followed by three blanks is the layout of the values that
// continue on a second line (the dates) and stays a line break.
std::string Visible(std::string_view s, bool layoutBreaks = false);

// Why `path` cannot be opened as a file, asked of the system after the load failed.
std::string OpenFailureReason(const std::string& path);

}  // namespace tav
