// What the core asks of a window toolkit: the tree, the two panes, the two
// edits, the status bar, the caption, the Reload commands and the cursor.
//
// The core never includes a toolkit header. The Qt window implements this
// interface; HeadlessToolkit records the same calls for the command-line
// front end and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/node_tree.h"
#include "output/line_buffer.h"

namespace tav {

using Colour = std::uint32_t;  // 0xRRGGBB
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kRed = 0xFF0000;
inline constexpr Colour kGrey = 0x808080;

enum class CursorShape { Default, Wait };

// Tree nodes are named by their absolute index: their position in a
// depth-first traversal of the whole tree, root = 0. The walks add nodes in
// depth-first order, so the n-th node added has index n.
class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Tree (TreeView1)
  virtual void TreeClear() = 0;
  // Shows the nodes of the tree; the tree stays alive and unchanged until
  // the next TreeClear, so a view may read it on demand.
  virtual void TreeSetNodes(const NodeTree& tree) = 0;
  virtual void TreeExpandAll() = 0;
  virtual int TreeNodeCount() const = 0;
  // Selects without raising the toolkit's own selection events: the core
  // runs the selection handling itself where the flow asks for it.
  virtual void TreeSelect(int absoluteIndex) = 0;
  virtual int TreeSelectedIndex() const = 0;  // -1 when none
  virtual std::string TreeNodeText(int absoluteIndex) const = 0;

  // The middle pane (BOX_Description)
  virtual void DescriptionClear() = 0;
  // Both SetLines take the lines over: `lines` is left empty (it may get
  // the pane's previous storage back, so that a long listing reuses memory).
  virtual void DescriptionSetLines(LineBuffer& lines) = 0;

  // The right pane (FILEInfo)
  virtual void InfoClear() = 0;
  virtual void InfoSetLines(LineBuffer& lines) = 0;        // one update, default colour
  virtual void InfoAppendLine(std::string_view line) = 0;  // in the insertion colour
  virtual int InfoLineCount() const = 0;
  virtual Colour InfoInsertionColour() const = 0;
  virtual void SetInfoInsertionColour(Colour colour) = 0;

  // The hexadecimal edits (OffsetEdit, SizeEdit)
  virtual std::string OffsetEditText() const = 0;
  virtual void SetOffsetEditText(std::string_view text) = 0;
  virtual std::string SizeEditText() const = 0;
  virtual void SetSizeEditText(std::string_view text) = 0;

  virtual void SetStatusText(std::string_view text) = 0;
  virtual void SetCaption(std::string_view text) = 0;
  virtual void SetReloadEnabled(bool enabled) = 0;
  virtual CursorShape Cursor() const = 0;
  virtual void SetCursor(CursorShape shape) = 0;

  // The end of a LoadFile: the file was opened and walked, or it could not
  // be opened, for the system's reason. A window shows a failure beside
  // the status text; a front end that has nothing more to show keeps these.
  virtual void FileLoaded() {}
  virtual void FileOpenFailed(std::string_view /*reason*/) {}
};

}  // namespace tav
