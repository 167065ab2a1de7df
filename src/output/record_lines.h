// Lines of a list of records made on demand: each record gives the same
// number of lines, written by a function of the record and the line's place
// within it. For listings whose length follows the file (an index of a
// million key frames): they cost a copy of the records, not their text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "base/large_block.h"
#include "output/line_buffer.h"

namespace tav {

template <typename Record>
class RecordLines final : public LineSource {
 public:
  // The line's text, with the value it shows where it has a typed one.
  using Writer = Shown (*)(const Record& record, std::size_t field);
  // The file bytes a line of a record shows.
  using Ranger = ByteRange (*)(const Record& record, std::size_t field);

  // widest: a record whose lines are as long as each line of a record can
  // be here (lines longer than kMaxLine are cut).
  RecordLines(LargeVector<Record> records, std::size_t linesPerRecord, Writer write,
              const Record& widest, Ranger range = nullptr)
      : records_(std::move(records)),
        linesPerRecord_(linesPerRecord == 0 ? 1 : linesPerRecord),
        write_(write),
        range_(range) {
    for (std::size_t field = 0; field < linesPerRecord_; ++field)
      maxLength_ = std::max(maxLength_, std::min(write_(widest, field).size(), kMaxLine));
  }

  std::size_t size() const override { return records_.size() * linesPerRecord_; }
  std::size_t line(std::size_t i, LineChars& out) const override {
    const std::string text = write_(records_[i / linesPerRecord_], i % linesPerRecord_);
    const std::size_t n = std::min(text.size(), out.size());
    std::copy_n(text.data(), n, out.begin());
    return n;
  }
  std::size_t maxLength() const override { return maxLength_; }
  ByteRange range(std::size_t i) const override {
    return range_ ? range_(records_[i / linesPerRecord_], i % linesPerRecord_) : ByteRange{};
  }
  TypedField field(std::size_t i, std::string_view text, std::size_t index) const override {
    return FieldOfListedLine(text, index,
                             write_(records_[i / linesPerRecord_], i % linesPerRecord_).value);
  }

 private:
  LargeVector<Record> records_;
  std::size_t linesPerRecord_;
  Writer write_;
  Ranger range_;
  std::size_t maxLength_ = 0;
};

// Appends the records' lines to `lines`; nothing when there are none.
template <typename Record>
void AppendRecordLines(LineBuffer& lines, LargeVector<Record> records, std::size_t linesPerRecord,
                       typename RecordLines<Record>::Writer write, const Record& widest,
                       typename RecordLines<Record>::Ranger range = nullptr) {
  if (records.empty()) return;
  lines.appendSource(std::make_shared<RecordLines<Record>>(std::move(records), linesPerRecord,
                                                           write, widest, range));
}

}  // namespace tav
