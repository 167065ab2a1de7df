// The dump pane over any span: a node larger than the dump made at once
// (kMaxDumpSize) is dumped whole, its rows read as they come into view;
// View > Dump Whole File (Ctrl+Shift+E) shows every byte of the file with
// the selected node's bytes marked. Either way every byte of the node
// selects its line, and the caret line's bytes are marked.
#include <QAction>
#include <cstdio>

#include "core/file_dump.h"
#include "core/node_info.h"
#include "output/format.h"
#include "ui/byte_marks.h"
#include "ui/line_view.h"
#include "ui/main_window.h"
#include "ui/node_tree_view.h"

namespace tav {
namespace {

// "256 KiB", "1.2 GiB": a size for a sentence.
std::string ReadableSize(std::uint64_t bytes) {
  const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB"};
  double v = static_cast<double>(bytes);
  int unit = 0;
  while (v >= 1024 && unit < 5) {
    v /= 1024;
    ++unit;
  }
  if (unit == 0) return FormatGrouped(bytes) + " bytes";
  char text[32];
  std::snprintf(text, sizeof text, v < 10 && v != static_cast<int>(v) ? "%.1f %s" : "%.0f %s", v,
                units[unit]);
  return text;
}

}  // namespace

void MainWindow::displayNode() {
  Place previous = here();
  previous.node = shownNode_;
  showNode(*doc_);
  extendNodeDump();
  shownNode_ = treeView_->currentNode();
  nodeShown(previous);
  followTrackOfNode();
}

void MainWindow::extendNodeDump() {
  const int node = treeView_->currentNode();
  if (!loaded_ || node <= 0) return;
  const FileSpan span = NodeBytes(*doc_, node);
  const DumpLayout shown = doc_->dump;
  // Only a node's own dump, cut at its largest size.
  if (shown.count == 0 || shown.start != span.offset || shown.count >= span.size) return;
  LineBuffer lines;
  const DumpLayout whole = AppendFileDump(lines, LoadedFileName(*doc_), span.offset, span.size);
  if (whole.count <= shown.count) return;  // the file shrank: keep what was read
  infoPane_->takeLines(lines);
  doc_->dump = whole;
  SetStatusText("Showing the first " + ReadableSize(shown.count) + " of " +
                ReadableSize(whole.count) +
                " at once: scroll on for the rest, or press Ctrl+Shift+E for the whole file");
}

void MainWindow::DumpWholeFile() {
  if (!loaded_) return;
  const int node = std::max(0, treeView_->currentNode());
  const FileSpan span = NodeBytes(*doc_, node);
  LineBuffer lines;
  const DumpLayout whole = AppendFileDump(lines, LoadedFileName(*doc_), 0, doc_->file.fileSize);
  infoPane_->takeLines(lines);
  doc_->dump = whole;
  // The caret line's bytes when a field is chosen, else the node's.
  const TextPos caret = descriptionPane_->caret();
  if (descriptionPane_->caretLineMarked() && !descriptionPane_->lineRange(caret.line).empty()) {
    MarkBytesOfLine(*descriptionPane_, *infoPane_, whole, caret.line);
  } else if (node > 0) {
    MarkBytes(*infoPane_, whole, {span.offset, span.size});
  }
  if (const auto cell = whole.CellOf(span.offset))
    infoPane_->setTopLine(static_cast<qsizetype>(cell->line));
  SetStatusText("The whole file, " + ReadableSize(whole.count) + ", read as it scrolls");
}

}  // namespace tav
