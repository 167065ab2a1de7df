// Find in the dump by bytes: a text of hexadecimal byte pairs ("48 00 00",
// "480000", "48 ? 00" or "48??00", a question mark for any byte) is looked
// for in the bytes the dump's rows show, a match running on from one row to
// the next; never in the addresses or the characters column.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ui/line_view.h"

namespace tav {

// The bytes of a pattern, -1 for "any byte"; nothing when the text is not a
// sequence of whole hexadecimal pairs and question marks (then it is looked
// for as text).
std::optional<std::vector<int>> ParseBytePattern(const QString& text);

// The bytes one dump row shows, read back from its text, and the column of
// each byte's first digit. A line that is no dump row shows none.
struct DumpRow {
  int count = 0;
  std::array<std::uint8_t, 16> bytes{};
  std::array<int, 16> columns{};
};
DumpRow ReadDumpRow(const QString& line);

// A match: from the first digit of its first byte to just after the second
// digit of its last.
struct ByteMatch {
  TextPos at;
  TextPos end;
};

class ByteSearch {
 public:
  // Looks in view's lines from firstLine on.
  ByteSearch(const LineView& view, qsizetype firstLine, std::vector<int> pattern);

  // The first match starting on `line` at or after column `from`.
  std::optional<ByteMatch> next(qsizetype line, qsizetype from) const;
  // The last match starting on `line` before column `before`.
  std::optional<ByteMatch> previous(qsizetype line, qsizetype before) const;
  // The matches starting on `line` before column `before`.
  qsizetype count(qsizetype line, qsizetype before) const;

 private:
  // The match starting at byte `cell` of `row` (line `line`), if any.
  std::optional<ByteMatch> matchAt(qsizetype line, const DumpRow& row, int cell) const;

  const LineView& view_;
  qsizetype firstLine_;
  std::vector<int> pattern_;
};

}  // namespace tav
