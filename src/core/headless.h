// A toolkit without a window: it keeps what a window would show.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/node_tree.h"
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

// The tree as a window shows it: the document's node tree, last set by
// TreeSetNodes, read node by node as a window's model asks for the nodes it
// paints (a file of a million boxes is not copied out).
class HeadlessTree {
 public:
  class Iterator {
   public:
    using value_type = HeadlessNode;
    using difference_type = std::ptrdiff_t;
    Iterator(const HeadlessTree* tree, std::size_t at) : tree_(tree), at_(at) {}
    HeadlessNode operator*() const { return (*tree_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator& o) const { return at_ == o.at_; }

   private:
    const HeadlessTree* tree_;
    std::size_t at_;
  };

  void Set(const NodeTree* nodes) { nodes_ = nodes; }
  std::size_t size() const { return nodes_ ? static_cast<std::size_t>(nodes_->size()) : 0; }
  bool empty() const { return size() == 0; }
  // Node i; an empty node past the end.
  HeadlessNode operator[](std::size_t i) const;
  HeadlessNode back() const { return (*this)[size() - 1]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }
  const NodeTree* nodes() const { return nodes_; }

 private:
  const NodeTree* nodes_ = nullptr;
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
    descriptionFields.clear();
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

  HeadlessTree tree;
  int selected = -1;
  bool expanded = false;
  std::vector<std::string> description;
  // Per description line, the bytes its value was decoded from (empty: none).
  std::vector<ByteRange> descriptionRanges;
  std::size_t descriptionValueLines = 0;  // lines that show a value (LineBuffer::valueLineCount)
  // The value lines' typed fields, when the buffer keeps them (LineBuffer::keepFields).
  std::vector<TypedField> descriptionFields;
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
