#include "ui/dump_find.h"

#include <limits>

namespace tav {
namespace {

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  return -1;
}

// A pattern longer than this is text: it would span more rows than a find
// should read per place.
constexpr std::size_t kMaxPatternBytes = 4096;

}  // namespace

std::optional<std::vector<int>> ParseBytePattern(const QString& text) {
  std::vector<int> bytes;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    if (text[i] == u' ') {
      ++i;
      continue;
    }
    if (text[i] == u'?') {
      // "?" or "??": one byte of any value.
      i += i + 1 < n && text[i + 1] == u'?' ? 2 : 1;
      bytes.push_back(-1);
    } else {
      const int high = HexValue(text[i]);
      const int low = i + 1 < n ? HexValue(text[i + 1]) : -1;
      if (high < 0 || low < 0) return std::nullopt;
      bytes.push_back(high << 4 | low);
      i += 2;
    }
    if (bytes.size() > kMaxPatternBytes) return std::nullopt;
  }
  // Question marks alone would match everywhere.
  bool any = false;
  for (const int b : bytes) any = any || b >= 0;
  if (!any) return std::nullopt;
  return bytes;
}

DumpRow ReadDumpRow(const QString& line) {
  DumpRow row;
  // "0000ABC0: 4F 00 ... ; O." : an address of hexadecimal digits, a colon,
  // then 16 slots of three characters (a blank and two digits, or blanks).
  const qsizetype colon = line.indexOf(u':');
  if (colon < 1 || colon > 16) return row;
  for (qsizetype i = 0; i < colon; ++i)
    if (HexValue(line[i]) < 0) return row;
  for (int c = 0; c < 16; ++c) {
    const qsizetype at = colon + 1 + 3 * c;
    if (at + 2 >= line.size() || line[at] != u' ') break;
    const int high = HexValue(line[at + 1]);
    const int low = HexValue(line[at + 2]);
    if (high < 0 || low < 0) continue;  // an empty slot before the first byte or after the last
    row.bytes[static_cast<std::size_t>(row.count)] = static_cast<std::uint8_t>(high << 4 | low);
    row.columns[static_cast<std::size_t>(row.count)] = static_cast<int>(at + 1);
    ++row.count;
  }
  return row;
}

ByteSearch::ByteSearch(const LineView& view, qsizetype firstLine, std::vector<int> pattern)
    : view_(view), firstLine_(firstLine), pattern_(std::move(pattern)) {}

std::optional<ByteMatch> ByteSearch::matchAt(qsizetype line, const DumpRow& first, int cell) const {
  const DumpRow* row = &first;
  DumpRow next;
  qsizetype at = line;
  int c = cell;
  for (std::size_t k = 0;; ++k) {
    const int want = pattern_[k];
    if (want >= 0 && row->bytes[static_cast<std::size_t>(c)] != want) return std::nullopt;
    if (k + 1 == pattern_.size())
      return ByteMatch{{line, first.columns[static_cast<std::size_t>(cell)]},
                       {at, row->columns[static_cast<std::size_t>(c)] + 2}};
    if (++c == row->count) {
      // On into the next row; a line that is no row ends the bytes.
      if (++at >= view_.lineCount()) return std::nullopt;
      next = ReadDumpRow(view_.lineText(at));
      if (next.count == 0) return std::nullopt;
      row = &next;
      c = 0;
    }
  }
}

std::optional<ByteMatch> ByteSearch::next(qsizetype line, qsizetype from) const {
  if (line < firstLine_ || line >= view_.lineCount()) return std::nullopt;
  const DumpRow row = ReadDumpRow(view_.lineText(line));
  for (int c = 0; c < row.count; ++c) {
    if (row.columns[static_cast<std::size_t>(c)] < from) continue;
    if (auto m = matchAt(line, row, c)) return m;
  }
  return std::nullopt;
}

std::optional<ByteMatch> ByteSearch::previous(qsizetype line, qsizetype before) const {
  if (line < firstLine_ || line >= view_.lineCount()) return std::nullopt;
  const DumpRow row = ReadDumpRow(view_.lineText(line));
  for (int c = row.count - 1; c >= 0; --c) {
    if (row.columns[static_cast<std::size_t>(c)] >= before) continue;
    if (auto m = matchAt(line, row, c)) return m;
  }
  return std::nullopt;
}

qsizetype ByteSearch::count(qsizetype line, qsizetype before) const {
  if (line < firstLine_ || line >= view_.lineCount()) return 0;
  const DumpRow row = ReadDumpRow(view_.lineText(line));
  qsizetype n = 0;
  for (int c = 0; c < row.count; ++c)
    if (row.columns[static_cast<std::size_t>(c)] < before && matchAt(line, row, c)) ++n;
  return n;
}

}  // namespace tav
