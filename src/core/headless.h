// A toolkit without a window: it keeps what a window would show.
#pragma once

#include <string>
#include <vector>

#include "core/toolkit.h"

namespace tav {

struct InfoLine {
  std::string text;
  bool red = false;
};

struct HeadlessNode {
  int parent = -1;
  int depth = 0;
  std::string label;
};

class HeadlessToolkit : public Toolkit {
 public:
  void TreeClear() override;
  void TreeSetNodes(const NodeTree& nodes) override;
  void TreeExpandAll() override { expanded = true; }
  int TreeNodeCount() const override { return static_cast<int>(tree.size()); }
  void TreeSelect(int absoluteIndex) override;
  int TreeSelectedIndex() const override { return selected; }
  std::string TreeNodeText(int absoluteIndex) const override;

  void DescriptionClear() override {
    description.clear();
    descriptionRanges.clear();
    descriptionValueLines = 0;
  }
  void DescriptionSetLines(LineBuffer& lines) override;

  void InfoClear() override { info.clear(); }
  void InfoSetLines(LineBuffer& lines) override;
  void InfoAppendLine(std::string_view line) override;
  int InfoLineCount() const override { return static_cast<int>(info.size()); }
  Colour InfoInsertionColour() const override { return insertionColour; }
  void SetInfoInsertionColour(Colour colour) override { insertionColour = colour; }

  std::string OffsetEditText() const override { return offsetEdit; }
  void SetOffsetEditText(std::string_view text) override { offsetEdit = text; }
  std::string SizeEditText() const override { return sizeEdit; }
  void SetSizeEditText(std::string_view text) override { sizeEdit = text; }

  void SetStatusText(std::string_view text) override { status = text; }
  void SetCaption(std::string_view text) override { caption = text; }
  void SetReloadEnabled(bool enabled) override { reloadEnabled = enabled; }
  CursorShape Cursor() const override { return cursor; }
  void SetCursor(CursorShape shape) override { cursor = shape; }

  std::vector<HeadlessNode> tree;
  int selected = -1;
  bool expanded = false;
  std::vector<std::string> description;
  // Per description line, the bytes its value was decoded from (empty: none).
  std::vector<ByteRange> descriptionRanges;
  std::size_t descriptionValueLines = 0;  // lines that show a value (LineBuffer::valueLineCount)
  std::vector<InfoLine> info;
  Colour insertionColour = kBlack;
  std::string offsetEdit = "0";
  std::string sizeEdit = "0";
  std::string status;
  std::string caption;
  bool reloadEnabled = false;
  CursorShape cursor = CursorShape::Default;
};

}  // namespace tav
