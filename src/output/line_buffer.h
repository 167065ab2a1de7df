// An ordered list of text lines kept in one block of characters.
//
// Sample tables describe themselves in millions of lines, so lines are not
// separate strings: appending costs a copy into one growing buffer, and a
// pane can take the whole list at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/large_block.h"

namespace tav {

class LineBuffer {
 public:
  void clear() {
    text_.clear();
    ends_.clear();
  }
  void reserve(std::size_t lines, std::size_t chars) {
    ends_.reserve(lines);
    text_.reserve(chars);
  }
  void append(std::string_view line) {
    text_.append(line);
    ends_.push_back(text_.size());
  }
  // Appends the concatenation of the parts as one line.
  template <typename... Parts>
  void appendParts(const Parts&... parts) {
    (text_.append(std::string_view(parts)), ...);
    ends_.push_back(text_.size());
  }

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }
  // The lines joined with line feeds (no trailing one).
  std::string joined() const;
  std::vector<std::string> toVector() const;
  // Characters of all lines, without separators.
  std::size_t charCount() const { return text_.size(); }

 private:
  // Large blocks (core/large_block.h): a listing of a million lines fills
  // tens of megabytes.
  std::basic_string<char, std::char_traits<char>, LargeBlockAllocator<char>> text_;
  LargeVector<std::size_t> ends_;
};

}  // namespace tav
