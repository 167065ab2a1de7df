/*
 * Parses the arguments and dispatches to help, version, --diff, --samples, a batch, or a single
 * file. A single file streams its report straight to `out`. A batch goes through RunBatch with two
 * lambdas: a render lambda that turns any std::exception into a failure report so the walk
 * continues, and a write lambda that prints, counts and updates the progress line. Both paths take
 * their exit status from BatchTally.
 */
#include "cli/inspect.h"

#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/batch.h"
#include "cli/diff.h"
#include "cli/options.h"
#include "cli/path_walk.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "cli/samples.h"
#include "core/document.h"
#include "core/headless.h"

namespace tav {
namespace {

// One FILE as given: no header, --node and --read allowed.
int InspectOneFile(const Options& o, std::ostream& out, std::ostream& err) {
  HeadlessToolkit ui;
  Document doc(ui);
  doc.descriptionLines.keepFields(o.fields);
  const std::string& path = o.paths.front();
  // Selected nodes, --all or --read need more than the default panes; LoadForReport is told so
  // through `selects`.
  const bool selects = o.all || !o.nodes.empty() || o.read;
  LoadedPanes load = LoadForReport(doc, ui, path, selects);

  ReportRequest request;
  request.form = o.form;
  request.keys = o.keys;
  request.read = o.read;
  request.check = o.check;
  request.fields = o.fields;
  request.gop = o.gop || o.all;
  request.nodes = o.nodes;
  if (o.all)
    for (int i = 0; i < ui.TreeNodeCount(); ++i) request.nodes.push_back(i);
  // Every requested index is checked before any output is written, so a bad --node leaves stdout
  // empty and returns 2.
  for (int n : request.nodes) {
    if (n >= ui.TreeNodeCount()) {
      err << "tavrelin-inspect: node " << n << " does not exist (the tree has "
          << ui.TreeNodeCount() << " nodes)\n";
      return 2;
    }
  }
  const FileReport report = StreamReport(doc, ui, path, load, request, out);
  out.flush();
  // The report's messages go to err only after out has been flushed.
  err << report.err;
  BatchTally tally;
  tally.Count(report);
  return tally.ExitStatus();
}

FileReport RenderBatchItem(const Options& o, Document& doc, HeadlessToolkit& ui,
                           const BatchItem& item) {
  doc.descriptionLines.keepFields(o.fields);
  // A batch item loads the extra panes only for --all; --node and --read are not used here.
  LoadedPanes load = LoadForReport(doc, ui, item.path, o.all);
  ReportRequest request;
  request.form = o.form;
  request.keys = o.keys;
  request.header = true;
  request.check = o.check;
  request.fields = o.fields;
  request.gop = o.gop || o.all;
  if (o.all)
    for (int i = 0; i < ui.TreeNodeCount(); ++i) request.nodes.push_back(i);
  // An error from the walk itself takes precedence over the reason the file could not be opened.
  if (item.error)
    request.error = item.error;
  else if (!load.opened)
    request.error = OpenFailureReason(item.path);
  return RenderReport(doc, ui, item.path, load, request);
}

FileReport FailedItemReport(const Options& o, const BatchItem& item, const std::string& error) {
  FileReport r;
  // JSON Lines gets one object holding the error, with "file" only when that key was requested.
  // Text gets the usual header on out and the message on err.
  if (o.form == OutputForm::JsonLines) {
    nlohmann::ordered_json j;
    if (o.keys.has(JsonKey::File)) j["file"] = item.path;
    j["error"] = error;
    r.out = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
  } else {
    r.out = "=== file: " + item.path + " ===\n";
    r.err = item.path + ": " + error + '\n';
  }
  return r;
}

int InspectBatch(const Options& o, std::ostream& out, std::ostream& err,
                 const TerminalStreams& terminal) {
  const RenderItem render = [&o](Document& doc, HeadlessToolkit& ui, const BatchItem& item) {
    try {
      return RenderBatchItem(o, doc, ui, item);
    } catch (const std::exception& e) {
      // A load that failed in a way the core does not expect (no memory for
      // a table): the file gets its line, the batch goes on.
      return FailedItemReport(o, item, std::string("not loaded: ") + e.what());
    }
  };

  std::unique_ptr<ProgressLine> progress;
  // The progress line is shown only when err is a terminal.
  if (terminal.err) progress = std::make_unique<ProgressLine>(err, o.paths, o.recursive);

  BatchTally tally;
  const WriteReport write = [&](FileReport& report) {
    // The progress line is cleared before stdout output only when stdout shares the terminal.
    // Before anything is written to err it is always cleared.
    if (progress && terminal.out) progress->Clear();
    // Text: a blank line between one file's panes and the next file's header.
    if (o.form == OutputForm::Text && tally.files > 0) out << '\n';
    // Each file's output in one write where it fits the stream's buffer, so
    // that a reader of the pipe gets whole lines as soon as they are ready.
    out << report.out << std::flush;
    if (!report.err.empty()) {
      if (progress) progress->Clear();
      err << report.err;
    }
    tally.Count(report);
    if (progress) progress->Update(tally.files);
  };

  PathWalker walker(o.paths, o.recursive);
  // --jobs 0 (or unset) uses every core available to the process.
  RunBatch(walker, o.jobs > 0 ? o.jobs : AvailableCores(), render, write);
  progress.reset();
  out.flush();
  return tally.ExitStatus();
}

}  // namespace

int RunInspect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const TerminalStreams& terminal) {
  Options o;
  // ParseArgs returns a description of the first problem, or nothing when the arguments are
  // usable.
  if (auto problem = ParseArgs(args, o)) {
    err << "tavrelin-inspect: " << *problem << '\n' << kUsage;
    return 2;
  }
  if (o.help) {
    out << kHelp;
    return 0;
  }
  if (o.version) {
    out << "tavrelin-inspect " << TAVRELIN_VERSION << '\n';
    return 0;
  }
  if (o.diff) return WriteDiff(o, out, err);
  if (o.samples) return WriteSamples(o.paths.front(), o.track, out, err);
  return o.batch() ? InspectBatch(o, out, err, terminal) : InspectOneFile(o, out, err);
}

}  // namespace tav
