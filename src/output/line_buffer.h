// An ordered list of text lines kept in one block of characters.
//
// Sample tables describe themselves in millions of lines, so lines are not
// separate strings: appending costs a copy into one growing buffer, and a
// pane can take the whole list at once. A run of lines can also be left to a
// LineSource, which writes each line only when it is read: the listing of a
// decoded table then costs nothing until someone looks at it, and a pane
// that paints forty lines of a million formats forty.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/large_block.h"

namespace tav {

// Lines made on demand. A source owns what it needs (a copy of the values
// it lists), so a buffer holding it stays valid whatever happens to the
// document it came from.
class LineSource {
 public:
  static constexpr std::size_t kMaxLine = 128;
  using LineChars = std::array<char, kMaxLine>;

  virtual ~LineSource() = default;
  virtual std::size_t size() const = 0;
  // Writes line i (i < size()) into out and returns its length.
  virtual std::size_t line(std::size_t i, LineChars& out) const = 0;
  // The length of the longest line, in bytes; every line is ASCII.
  virtual std::size_t maxLength() const = 0;
};

class LineBuffer {
 public:
  void clear() {
    text_.clear();
    ends_.clear();
    runs_.clear();
    generated_ = 0;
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
  // Appends the source's lines; they are made when read.
  void appendSource(std::shared_ptr<const LineSource> source);

  std::size_t size() const { return ends_.size() + generated_; }
  bool empty() const { return size() == 0; }
  // Line i. A line of a source is written into a buffer of this object: the
  // view stays valid until the next call of operator[] or a change.
  std::string_view operator[](std::size_t i) const {
    if (runs_.empty()) return stored(i);
    return lineAmongRuns(i);
  }
  // The lines joined with line feeds (no trailing one).
  std::string joined() const;
  std::vector<std::string> toVector() const;
  // Characters of the stored lines, without separators (lines of sources
  // are not stored).
  std::size_t charCount() const { return text_.size(); }

  // The stored lines alone, and the longest line of the sources: together
  // they bound the width of the text without making every line.
  std::size_t storedCount() const { return ends_.size(); }
  std::string_view stored(std::size_t j) const {
    const std::size_t begin = j == 0 ? 0 : ends_[j - 1];
    return std::string_view(text_).substr(begin, ends_[j] - begin);
  }
  std::size_t longestSourceLine() const;

  void swap(LineBuffer& other) noexcept;

 private:
  struct Run {
    std::size_t first;         // line number of the run's first line
    std::size_t storedBefore;  // stored lines before it
    std::shared_ptr<const LineSource> source;
  };
  std::string_view lineAmongRuns(std::size_t i) const;

  // Large blocks (core/large_block.h): a listing of a million lines fills
  // tens of megabytes.
  std::basic_string<char, std::char_traits<char>, LargeBlockAllocator<char>> text_;
  LargeVector<std::size_t> ends_;
  std::vector<Run> runs_;
  std::size_t generated_ = 0;  // lines of all runs
  mutable LineSource::LineChars made_{};
};

}  // namespace tav
