// A toolkit without a window: it keeps what a window would show.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "output/line_buffer.h"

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

// A pane's lines as a window keeps them: the line buffer it was handed,
// whose listings make their lines when read, so that selecting a table of
// millions of entries costs what its values cost, not a string per line.
// Copies share the lines; a later selection does not change them.
class HeadlessLines {
 public:
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string;
    Iterator() = default;
    Iterator(const HeadlessLines* lines, std::size_t at) : lines_(lines), at_(at) {}
    std::string operator*() const { return (*lines_)[at_]; }
    std::string operator[](difference_type n) const { return *(*this + n); }
    Iterator& operator++() { return *this += 1; }
    Iterator operator++(int) {
      Iterator was = *this;
      ++*this;
      return was;
    }
    Iterator& operator--() { return *this -= 1; }
    Iterator operator--(int) {
      Iterator was = *this;
      --*this;
      return was;
    }
    Iterator& operator+=(difference_type n) {
      at_ = static_cast<std::size_t>(static_cast<difference_type>(at_) + n);
      return *this;
    }
    Iterator& operator-=(difference_type n) { return *this += -n; }
    friend Iterator operator+(Iterator i, difference_type n) { return i += n; }
    friend Iterator operator+(difference_type n, Iterator i) { return i += n; }
    friend Iterator operator-(Iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

   private:
    const HeadlessLines* lines_ = nullptr;
    std::size_t at_ = 0;
  };
  using value_type = std::string;
  using iterator = Iterator;
  using const_iterator = Iterator;
  using size_type = std::size_t;

  HeadlessLines() = default;
  // Takes the buffer's lines, leaving it empty.
  explicit HeadlessLines(LineBuffer& lines);

  std::size_t size() const { return lines_ ? lines_->size() : 0; }
  bool empty() const { return size() == 0; }
  std::string operator[](std::size_t i) const { return std::string((*lines_)[i]); }
  std::string front() const { return (*this)[0]; }
  std::string back() const { return (*this)[size() - 1]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }
  // The bytes line i shows; empty for a line that shows none.
  ByteRange range(std::size_t i) const { return lines_ ? lines_->range(i) : ByteRange{}; }
  std::size_t valueLineCount() const { return lines_ ? lines_->valueLineCount() : 0; }

  // Every line made: for a pane of a few lines (the summary a report keeps).
  operator std::vector<std::string>() const { return {begin(), end()}; }
  friend bool operator==(const HeadlessLines& a, const std::vector<std::string>& b) {
    return a.size() == b.size() && std::equal(b.begin(), b.end(), a.begin());
  }

 private:
  std::shared_ptr<const LineBuffer> lines_;
};

// Per line of a pane, the bytes its value was decoded from (empty: none).
class HeadlessRanges {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ByteRange;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = ByteRange;
    Iterator() = default;
    Iterator(const HeadlessLines* lines, std::size_t at) : lines_(lines), at_(at) {}
    ByteRange operator*() const { return lines_->range(at_); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator was = *this;
      ++at_;
      return was;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }

   private:
    const HeadlessLines* lines_ = nullptr;
    std::size_t at_ = 0;
  };

  HeadlessRanges() = default;
  explicit HeadlessRanges(HeadlessLines lines) : lines_(std::move(lines)) {}
  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  ByteRange operator[](std::size_t i) const { return lines_.range(i); }
  Iterator begin() const { return {&lines_, 0}; }
  Iterator end() const { return {&lines_, lines_.size()}; }

 private:
  HeadlessLines lines_;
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
    description = {};
    descriptionRanges = {};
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
  HeadlessLines description;
  // Per description line, the bytes its value was decoded from (empty: none).
  HeadlessRanges descriptionRanges;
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
