// Moving about the file by position: Edit > Go to Offset (Ctrl+G) shows a
// byte and selects the innermost node holding it.
#include <QAction>
#include <QInputDialog>
#include <QLineEdit>

#include "core/hexdump.h"
#include "core/node_info.h"
#include "output/format.h"
#include "ui/byte_marks.h"
#include "ui/line_view.h"
#include "ui/main_window.h"
#include "ui/node_tree_view.h"
#include "ui/window_helpers.h"

namespace tav {

FileOffset MainWindow::currentByte() const {
  // The byte under the dump's caret, else the start of the selected node.
  const TextPos caret = infoPane_->caret();
  if (const auto b = doc_->dump.ByteAt(static_cast<std::size_t>(caret.line),
                                       static_cast<int>(caret.column)))
    return *b;
  return NodeBytes(*doc_, std::max(0, treeView_->currentNode())).offset;
}

bool MainWindow::ShowByte(FileOffset b) {
  const int node = InnermostNodeAt(*doc_, b);
  if (node < 0) return false;
  if (node != TreeSelectedIndex()) {
    TreeSelect(node);
    displayNode();
  }
  // The node's dump shows its first bytes; a byte past them is dumped
  // from its own row on.
  if (!doc_->dump.CellOf(b)) {
    const FileOffset row = b & ~FileOffset{0xF};
    HexDump(*doc_, row, std::min<std::uint64_t>(kMaxDumpSize, doc_->file.fileSize - row));
  }
  if (const auto cell = doc_->dump.CellOf(b)) {
    const TextPos at{static_cast<qsizetype>(cell->line), cell->hexColumn};
    infoPane_->selectRange(at, at);
  }
  const std::string path = PathText(PathOf(doc_->tree, node));
  SetStatusText("0x" + FormatHexPlain(b) + " in " + (node == 0 ? doc_->tree.label(0) : path));
  return true;
}

QString MainWindow::GoToOffset(const QString& text) {
  if (!loaded_) return "No file is open";
  const auto b = ParseGoToOffset(text.toStdString(), currentByte());
  if (!b) return "'" + text + "' is not an offset";
  if (*b >= doc_->file.fileSize)
    return QString("0x%1 is past the end of the file (size 0x%2)")
        .arg(FromUtf8(FormatHexPlain(*b)), FromUtf8(FormatHexPlain(doc_->file.fileSize)));
  ShowByte(*b);
  return {};
}

void MainWindow::GoToOffsetDialog() {
  if (!loaded_) return;
  QInputDialog dialog(this);
  dialog.setObjectName("GoToOffsetDialog");
  dialog.setWindowTitle("Go to Offset");
  dialog.setLabelText("Offset (0x1A2B or 6699 decimal; +/- from the caret's byte):");
  dialog.setTextValue(lastGoTo_);
  if (dialog.exec() != QDialog::Accepted) return;
  lastGoTo_ = dialog.textValue();
  const QString error = GoToOffset(lastGoTo_);
  if (!error.isEmpty()) SetStatusText(error.toStdString());
}

}  // namespace tav
