/*
 * Links description lines to dump bytes. MarkBytes highlights in the info pane's dump the part of
 * a byte range that the dump shows, and MarkBytesOfLine does so for a description line's range.
 * InnermostLineHolding maps a byte back to the description line with the smallest range holding
 * it, and SelectLineOfByte selects that line for a caret in the dump.
 */
#include "ui/byte_marks.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace tav {

void MarkBytesOfLine(const LineView& description, LineView& info, const DumpLayout& dump,
                     qsizetype line) {
  MarkBytes(info, dump, description.lineRange(line), true);
}

void MarkBytes(LineView& info, const DumpLayout& dump, ByteRange r, bool reveal) {
  // A dump cut at its largest size marks what it shows of the bytes.
  const FileOffset from = std::max(r.offset, dump.start);
  // Clipped to the dump's window: offset 0x100 size 0x40 with a dump of 0x10 bytes from 0x120
  // gives 0x120 to 0x130.
  const FileOffset to = std::min(AddOffset(r.offset, r.size), AddOffset(dump.start, dump.count));
  // Nothing to mark: an empty range, an empty dump or no overlap clears the marks.
  if (r.empty() || dump.count == 0 || from >= to) {
    info.clearMarks();
    return;
  }
  const auto first = dump.CellOf(from), last = dump.CellOf(to - 1);
  // Marks are left as they were when a byte has no cell.
  if (!first || !last) return;
  // The painter asks for the spans of the rows in view; it keeps its own copy of the layout.
  info.setMarks(static_cast<qsizetype>(first->line), static_cast<qsizetype>(last->line),
                [dump, from, to](qsizetype row, std::vector<std::pair<int, int>>& spans) {
                  // The bytes of this line of 16 that lie in the range.
                  const FileOffset rowStart =
                      (dump.start & ~FileOffset{0xF}) + 16 * static_cast<FileOffset>(row - 2);
                  const FileOffset b0 = std::max(from, rowStart);
                  const FileOffset b1 = std::min(to, rowStart + 16);
                  // No byte of the range lies on this row.
                  if (b0 >= b1) return;
                  const auto c0 = dump.CellOf(b0), c1 = dump.CellOf(b1 - 1);
                  if (!c0 || !c1) return;
                  // The hex span ends two columns on to take the last byte's two digits; the
                  // character span takes one.
                  spans.push_back({c0->hexColumn, c1->hexColumn + 2});
                  spans.push_back({c0->charColumn, c1->charColumn + 1});
                });
  if (reveal) info.revealLine(static_cast<qsizetype>(first->line));
}

qsizetype InnermostLineHolding(const LineView& description, FileOffset b) {
  qsizetype best = -1;
  std::uint64_t bestSize = ~std::uint64_t{0};
  for (qsizetype i = 0; i < description.lineCount(); ++i) {
    const ByteRange r = description.lineRange(i);
    // Testing b - offset against size avoids adding offset and size; strictly smaller means ties
    // keep the earlier line.
    if (!r.empty() && b >= r.offset && b - r.offset < r.size && r.size < bestSize) {
      best = i;
      bestSize = r.size;
    }
  }
  return best;
}

void SelectLineOfByte(LineView& description, const LineView& info, const DumpLayout& dump,
                      TextPos caret) {
  // An existing selection in the dump leaves the description as it is.
  if (info.hasSelection()) return;
  const auto byte =
      dump.ByteAt(static_cast<std::size_t>(caret.line), static_cast<int>(caret.column));
  if (!byte) return;
  const qsizetype best = InnermostLineHolding(description, *byte);
  if (best < 0) return;
  // An empty range at the line's start.
  description.selectRange({best, 0}, {best, 0});
}

}  // namespace tav
