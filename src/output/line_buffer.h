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
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/file_span.h"
#include "base/large_block.h"
#include "output/field.h"

namespace tav {

// The bytes of the file a line's value was decoded from; size 0 for a line
// that shows none (rules, headings, values computed from several fields).
struct ByteRange {
  FileOffset offset = 0;
  std::uint64_t size = 0;
  bool empty() const { return size == 0; }
  bool operator==(const ByteRange&) const = default;
};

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
  // The bytes line i shows (a table's entry); none unless the source says.
  virtual ByteRange range(std::size_t) const { return {}; }
  // The typed field of line i, whose text is `text`; `index` is the line's
  // index in the buffer. Without a typed form: read from the text.
  virtual TypedField field(std::size_t /*i*/, std::string_view text, std::size_t index) const {
    return FieldOfLineText(text, index);
  }
  // How many of the n lines from line i on read as the lines of `other`
  // from line j on, as far as this source can tell without making them
  // (the same layout over values compared as numbers): the comparison of
  // two files passes over equal runs of a table of a million entries. 0
  // where it cannot tell.
  virtual std::size_t sameLines(std::size_t /*i*/, const LineSource& /*other*/, std::size_t /*j*/,
                                std::size_t /*n*/) const {
    return 0;
  }
};

class LineBuffer {
 public:
  void clear() {
    text_.clear();
    ends_.clear();
    ranges_.clear();
    valueLines_ = 0;
    runs_.clear();
    generated_ = 0;
    fields_.clear();
  }
  // Whether value lines keep their typed values (off: none are kept, and a
  // line costs its text only). The setting outlives clear() and swap().
  void keepFields(bool on) { keepFields_ = on; }
  bool keepsFields() const { return keepFields_; }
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
    ++valueLines_;
    if (keepFields_) keepField(parts...);
  }
  // A line appended whole (append) is a heading or a rule; one appended in
  // parts (appendParts, appendRanged) or by a source shows a value. The
  // count of those, for the share of value lines that carry a range.
  std::size_t valueLineCount() const { return valueLines_; }
  // Appends a line that shows the value of the bytes `range`.
  template <typename... Parts>
  void appendRanged(const ByteRange& range, const Parts&... parts) {
    appendParts(parts...);
    if (range.empty()) return;
    // Lines before the first ranged one keep no entry of their own.
    if (ranges_.size() < ends_.size() - 1) ranges_.resize(ends_.size() - 1, ByteRange{});
    ranges_.push_back(range);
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
  // The bytes line i shows; empty for a line that shows none.
  ByteRange range(std::size_t i) const;
  // How many of the n lines from line i on are known to read as the lines
  // of `other` from line j on without making them: both in sources that can
  // tell (LineSource::sameLines). Stored lines are not compared here.
  std::size_t sameLines(std::size_t i, const LineBuffer& other, std::size_t j, std::size_t n) const;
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
  ByteRange storedRange(std::size_t j) const { return j < ranges_.size() ? ranges_[j] : ByteRange{}; }
  std::size_t longestSourceLine() const;

  void swap(LineBuffer& other) noexcept;

  // The typed fields of the value lines, in line order (kept only while
  // keepsFields(); lines of sources are asked for theirs).
  std::vector<TypedField> fields() const;
  // The typed field of line i alone: a source's line as its source gives
  // it, a stored line with the value kept for it (its text alone when none
  // was kept).
  TypedField field(std::size_t i) const;

 private:
  struct Run {
    std::size_t first;         // line number of the run's first line
    std::size_t storedBefore;  // stored lines before it
    std::shared_ptr<const LineSource> source;
  };
  std::string_view lineAmongRuns(std::size_t i) const;
  // The run that holds line i as a line of its source (nullptr for a
  // stored line), and i's place in it.
  const Run* sourceRunOf(std::size_t i, std::size_t& within) const;

  // A stored value line's field: where its label ends in its text (npos:
  // a line of one part, whose label ends at its first colon) and the value
  // of its last part that carries one.
  struct KeptField {
    std::size_t stored;
    std::size_t labelEnd;
    FieldValue value;
  };
  template <typename First, typename... Rest>
  void keepField(const First& first, const Rest&... rest) {
    KeptField kept{ends_.size() - 1, std::string::npos, {}};
    if constexpr (sizeof...(Rest) > 0) kept.labelEnd = std::string_view(first).size();
    const auto take = [&kept](const auto& part) {
      if constexpr (std::is_base_of_v<Shown, std::decay_t<decltype(part)>>)
        if (!part.value.empty()) kept.value = part.value;
    };
    take(first);
    (take(rest), ...);
    fields_.push_back(std::move(kept));
  }
  TypedField storedField(std::size_t stored, std::size_t index) const;

  // Large blocks (core/large_block.h): a listing of a million lines fills
  // tens of megabytes.
  std::basic_string<char, std::char_traits<char>, LargeBlockAllocator<char>> text_;
  LargeVector<std::size_t> ends_;
  // Per stored line, its range; lines past the end of this have none.
  LargeVector<ByteRange> ranges_;
  std::vector<Run> runs_;
  std::size_t generated_ = 0;  // lines of all runs
  std::size_t valueLines_ = 0;
  std::vector<KeptField> fields_;
  bool keepFields_ = false;
  mutable LineSource::LineChars made_{};
};

}  // namespace tav
