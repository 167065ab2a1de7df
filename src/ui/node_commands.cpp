// The tree's node commands, in its context menu (and the next and previous
// node of a type in the Edit menu): the selected node's offset, size, type,
// path or bytes copied, its bytes saved to a file, the nodes under it
// expanded or collapsed.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QProgressDialog>
#include <QSaveFile>

#include "core/hexdump.h"
#include "core/node_info.h"
#include "output/format.h"
#include "ui/main_window.h"
#include "ui/node_tree_model.h"
#include "ui/node_tree_view.h"
#include "ui/window_helpers.h"

namespace tav {
namespace {

// A node's bytes copied as hexadecimal text: three characters a byte.
constexpr std::uint64_t kMaxHexCopy = 4u << 20;
// Saving more than this shows a progress dialog that can cancel.
constexpr std::uint64_t kProgressFrom = 32u << 20;

}  // namespace

// Sets each action's state from the current node. With no loaded file or no current row, every
// action is off. Type, path and next or previous of type are also off on the root, node 0. Copy as
// hex is off past kMaxHexCopy, 4 << 20 = 4,194,304 bytes, and its label then names that limit.
// Expand and collapse below need children.
void MainWindow::updateNodeActions() {
  const int node = treeView_->currentNode();
  const bool any = loaded_ && node >= 0;
  const FileSpan span = any ? NodeBytes(*doc_, node) : FileSpan{};
  for (QAction* action : {copyOffsetAction_, copySizeAction_, saveBytesAction_})
    action->setEnabled(any);
  for (QAction* action :
       {copyTypeAction_, copyPathAction_, nextOfTypeAction_, previousOfTypeAction_})
    action->setEnabled(any && node > 0);
  copyHexAction_->setEnabled(any && span.size <= kMaxHexCopy);
  copyHexAction_->setText(span.size <= kMaxHexCopy ? QString("Copy Bytes as &Hex")
                                                   : QString("Copy Bytes as &Hex (up to 4 MiB)"));
  const bool children = any && treeModel_->childCount(node) > 0;
  expandBelowAction_->setEnabled(children);
  collapseBelowAction_->setEnabled(children);
}

// Opens the context menu at a viewport position; a position off every row shows no menu.
void MainWindow::showTreeMenu(const QPoint& pos) {
  const QModelIndex index = treeView_->indexAt(pos);
  if (!index.isValid()) return;
  // The node under the pointer is the one the menu acts on: select it first.
  if (NodeTreeModel::nodeOf(index) != treeView_->currentNode()) treeView_->setCurrentIndex(index);
  // Enablement is refreshed after the selection change above, so every action reflects the node
  // under the pointer. exec then blocks until the menu closes.
  updateNodeActions();
  QMenu menu(this);
  menu.setObjectName("TreeMenu");
  menu.addActions({copyOffsetAction_, copySizeAction_, copyTypeAction_, copyPathAction_});
  menu.addSeparator();
  menu.addActions({copyHexAction_, saveBytesAction_});
  menu.addSeparator();
  menu.addActions({nextOfTypeAction_, previousOfTypeAction_});
  menu.addSeparator();
  menu.addActions({expandBelowAction_, collapseBelowAction_});
  menu.exec(treeView_->viewport()->mapToGlobal(pos));
}

// Moves to the node NextNodeOfType finds, forward or back. A result of 0 or below leaves the
// selection as it is. scrollTo runs first, so the target has a row and is in view when it becomes
// current.
void MainWindow::SelectNextOfType(bool forward) {
  const int node = NextNodeOfType(doc_->tree, treeView_->currentNode(), forward);
  if (node <= 0) return;
  const QModelIndex index = treeModel_->indexOf(node);
  treeView_->scrollTo(index);  // opens collapsed ancestors
  treeView_->setCurrentIndex(index);
}

// Copies one text for the current node: the offset or size in FormatHexWide's hex, the label for
// Type, or PathText of PathOf for Path. The root has no Type text, and an empty text leaves the
// clipboard as it was.
void MainWindow::CopyNodeText(NodeText what) {
  const int node = treeView_->currentNode();
  if (!loaded_ || node < 0) return;
  const FileSpan span = NodeBytes(*doc_, node);
  std::string text;
  switch (what) {
    case NodeText::Offset:
      text = FormatHexWide(span.offset);
      break;
    case NodeText::Size:
      text = FormatHexWide(span.size);
      break;
    case NodeText::Type:
      text = node > 0 ? doc_->tree.label(node) : std::string();
      break;
    case NodeText::Path:
      text = PathText(PathOf(doc_->tree, node));
      break;
  }
  if (!text.empty()) QApplication::clipboard()->setText(FromUtf8(text));
}

void MainWindow::CopyNodeBytesAsHex() {
  const int node = treeView_->currentNode();
  if (!loaded_ || node < 0) return;
  const FileSpan span = NodeBytes(*doc_, node);
  // This repeats the action's enablement, so a call from anywhere else still cannot build more
  // than the limit.
  if (span.size > kMaxHexCopy) return;
  std::string hex;
  std::uint64_t done = 0;
  // ReadFileSpan delivers the span chunk by chunk. Each chunk is appended together with the
  // running offset done, and returning true keeps the read going. On a read error the status bar
  // shows it and the clipboard keeps its text.
  const std::string error = ReadFileSpan(doc_->file.fullName, span, [&](auto bytes) {
    AppendHexBytes(hex, bytes, done);
    done += bytes.size();
    return true;
  });
  if (!error.empty()) {
    SetStatusText("Copy failed: " + error);
    return;
  }
  QApplication::clipboard()->setText(
      QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size())));
  SetStatusText("Copied " + FormatHexWide(span.size) + " bytes as hex");
}

// Writes the node's span to fileName. Returns an empty string on success, otherwise the message to
// show. QSaveFile writes to a temporary file and replaces fileName only at commit, so
// cancelWriting leaves any existing file as it was after a failure or a cancel. Spans over
// kProgressFrom, 32 MiB, get a window-modal progress dialog on a 0 to 1000 scale that appears
// after 300 ms.
QString MainWindow::SaveNodeBytes(int node, const QString& fileName) {
  if (!loaded_ || node < 0) return "No file is loaded";
  const FileSpan span = NodeBytes(*doc_, node);
  QSaveFile out(fileName);
  if (!out.open(QIODevice::WriteOnly)) return out.errorString();
  std::unique_ptr<QProgressDialog> progress;
  if (span.size > kProgressFrom) {
    progress =
        std::make_unique<QProgressDialog>("Saving the node's bytes...", "Cancel", 0, 1000, this);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(300);
  }
  std::uint64_t done = 0;
  QString writeError;
  const std::string readError = ReadFileSpan(doc_->file.fullName, span, [&](auto bytes) {
    if (out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
      writeError = out.errorString();
      // Returning false from the callback stops the read. If ReadFileSpan reports an error, its
      // text replaces writeError.
      return false;
    }
    done += bytes.size();
    if (progress) {
      // The progress is in thousandths of the span: 16 MiB done of 64 MiB sets 16 × 1000 / 64 =
      // 250. span.size is over 32 MiB here, so the division is never by zero.
      progress->setValue(static_cast<int>(done * 1000 / span.size));
      if (progress->wasCanceled()) {
        writeError = "Cancelled";
        return false;
      }
    }
    return true;
  });
  if (!readError.empty()) writeError = FromUtf8(readError);
  if (!writeError.isEmpty()) {
    out.cancelWriting();
    return writeError;
  }
  if (!out.commit()) return out.errorString();
  return {};
}

// Asks for a target file and saves the current node's bytes there. The suggested name is the
// file's bare name; for any node but the root it then adds the label, with spaces made
// underscores, and the offset in wide hex; last comes .bin. A failure shows in the status bar and
// in an error dialog.
void MainWindow::SaveNodeBytesAs() {
  const int node = treeView_->currentNode();
  if (!loaded_ || node < 0) return;
  // clip.mp4 and its stsz at 0X1A2B: clip.mp4-stsz-0X00001A2B.bin
  const FileSpan span = NodeBytes(*doc_, node);
  QString suggested = FileName(doc_->file.bareName);
  if (node > 0)
    suggested += "-" + FromUtf8(doc_->tree.label(node)).replace(u' ', u'_') + "-" +
                 FromUtf8(FormatHexWide(span.offset));
  suggested += ".bin";
  const QString name = QFileDialog::getSaveFileName(
      this, "Save Bytes As", FileName(doc_->file.filePath) + suggested, "All Files (*)");
  if (name.isEmpty()) return;
  const QString error = SaveNodeBytes(node, name);
  if (!error.isEmpty()) {
    SetStatusText(("Save failed: " + error).toStdString());
    ShowError(this, "The bytes could not be saved to " + name + ":\n" + error);
    return;
  }
  SetStatusText("Saved " + FormatHexWide(span.size) + " bytes to " +
                QFile::encodeName(name).toStdString());
}

// Expands or collapses the current node and every node under it. With no current row, indexOf(-1)
// is invalid and nothing happens.
void MainWindow::SetExpandedBelow(bool expanded) {
  const QModelIndex index = treeModel_->indexOf(treeView_->currentNode());
  if (!index.isValid()) return;
  if (expanded) {
    treeView_->expandRecursively(index);
  } else {
    treeView_->collapseRecursively(index);
  }
}

}  // namespace tav
