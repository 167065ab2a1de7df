/*
 * Lays bytes out as a hex dump: two heading lines, then per line an address, 16 three-character
 * byte slots, " ; " and the printable characters. DumpLayout converts between a byte and its line
 * and columns in that layout. HexDump clamps the asked range to the file and to kMaxDumpSize,
 * reads it through its own handle, shows the lines in the info pane and records the layout in
 * doc.dump. RunReadMemory parses the offset and size edits before calling it.
 */
#include "core/hexdump.h"

#include <algorithm>

#include "core/document.h"
#include "output/format.h"

namespace tav {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

std::string FormatDumpLine(std::span<const std::uint8_t> data, FileOffset lineAddress,
                           std::size_t first, int k, int lead, int addressDigits) {
  // Address and ':' (at most 17 characters), 48 of slots, " ; ", then up
  // to 16 characters.
  char buf[17 + 48 + 3 + 16];
  char* p = buf;
  // The clamp keeps the address within the 16 digits that buf allows for.
  addressDigits = std::clamp(addressDigits, 1, 16);
  for (int shift = 4 * (addressDigits - 1); shift >= 0; shift -= 4)
    *p++ = kHexDigits[(lineAddress >> shift) & 0xF];
  *p++ = ':';
  char chars[16];
  int nchars = 0;
  // Bytes before the start on the first line get blank slots in both columns, so later bytes stay
  // under their column.
  for (int i = 0; i < lead; ++i) {
    *p++ = ' ';
    *p++ = ' ';
    *p++ = ' ';
    chars[nchars++] = ' ';
  }
  for (int i = 0; i < k; ++i) {
    const std::uint8_t b = data[first + static_cast<std::size_t>(i)];
    *p++ = ' ';
    *p++ = kHexDigits[b >> 4];
    *p++ = kHexDigits[b & 0xF];
    chars[nchars++] = b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.';
  }
  // Only the hex slots are padded out to 48 columns; the character column ends after its last
  // byte.
  for (int i = lead + k; i < 16; ++i) {
    *p++ = ' ';
    *p++ = ' ';
    *p++ = ' ';
  }
  *p++ = ' ';
  *p++ = ';';
  *p++ = ' ';
  for (int i = 0; i < nchars; ++i) *p++ = chars[i];
  return std::string(buf, static_cast<std::size_t>(p - buf));
}

// The widest address is the last line's; below 4 GiB it is eight digits.
int DumpAddressDigits(FileOffset start, std::uint64_t n) {
  const FileOffset lastLine = AddOffset(start, n > 0 ? n - 1 : 0) & ~FileOffset{0xF};
  int digits = 8;
  while (digits < 16 && (lastLine >> (4 * digits)) != 0) ++digits;
  return digits;
}

namespace {

constexpr std::size_t kDumpHeadingLines = 2;

}  // namespace

std::optional<DumpLayout::Cell> DumpLayout::CellOf(FileOffset b) const {
  if (b < start || b - start >= count) return std::nullopt;
  // Rows count from the first line's aligned address, since that line may start mid-row: start
  // 0x13 and byte 0x25 give row (0x20 - 0x10) / 16 = 1.
  const std::size_t row = static_cast<std::size_t>(((b & ~FileOffset{0xF}) - (start & ~FileOffset{0xF})) / 16);
  const int c = static_cast<int>(b & 0xF);
  // The hex column skips the address, ':' and the slot's leading space; the character column
  // follows the 48 slot columns and " ; ".
  return Cell{kDumpHeadingLines + row, addressDigits + 1 + 3 * c + 1,
              addressDigits + 1 + 48 + 3 + c};
}

std::optional<FileOffset> DumpLayout::ByteAt(std::size_t line, int column) const {
  if (line < kDumpHeadingLines || count == 0) return std::nullopt;
  const int hexStart = addressDigits + 1, charStart = addressDigits + 1 + 48 + 3;
  int c = -1;
  // Each of a slot's three columns, its leading space included, maps to the same byte.
  if (column >= hexStart && column < hexStart + 48) c = (column - hexStart) / 3;
  if (column >= charStart && column < charStart + 16) c = column - charStart;
  if (c < 0) return std::nullopt;
  const FileOffset b = (start & ~FileOffset{0xF}) + 16 * (line - kDumpHeadingLines) +
                       static_cast<FileOffset>(c);
  // Blank lead or trailing slots fall outside start..start+count and so hold no byte.
  if (b < start || b - start >= count) return std::nullopt;
  return b;
}

void AppendDumpLines(LineBuffer& lines, std::span<const std::uint8_t> data, FileOffset start) {
  const std::size_t n = data.size();
  const int digits = DumpAddressDigits(start, n);
  // Addresses wider than 8 digits push every column right, so the headings get that many extra
  // spaces or dashes.
  const std::size_t pad = static_cast<std::size_t>(digits - 8);
  // 76 characters per line is 8 address digits, ':', 48 slot columns, " ; " and 16 characters.
  lines.reserve(lines.size() + 2 + n / 16 + 2, lines.charCount() + (n / 16 + 4) * (76 + pad));
  if (pad == 0) {
    lines.append(kDumpHeaderLine);
    lines.append(kDumpRuleLine);
  } else {
    lines.append(std::string(pad, ' ') + std::string(kDumpHeaderLine));
    lines.append(std::string(pad, '-') + std::string(kDumpRuleLine));
  }
  std::size_t pos = 0;
  while (pos < n) {
    const FileOffset at = AddOffset(start, pos);
    const FileOffset lineAddress = at & ~FileOffset{0xF};
    // At 0x1003 the line address is 0x1000, lead is 3 and k is at most 13.
    const int lead = static_cast<int>(at - lineAddress);
    const int k =
        static_cast<int>(std::min<std::size_t>(16 - static_cast<std::size_t>(lead), n - pos));
    lines.append(FormatDumpLine(data, lineAddress, pos, k, lead, digits));
    pos += static_cast<std::size_t>(k);
  }
}

void HexDump(Document& doc, FileOffset offset, std::uint64_t count) {
  if (!doc.nodeDumps) return;
  FileHandle handle = OpenFileHandle(LoadedFileName(doc));
  if (!handle.valid()) {
    doc.ui.SetStatusText("Error");
    return;
  }
  const std::uint64_t fileSize = doc.file.fileSize;
  std::uint64_t n = 0;
  std::string status;
  // An offset equal to the file size passes this test and yields n of 0 in a later branch.
  if (offset > fileSize) {
    n = 0;
    status = "Offset is out of FileSize. (" + FormatHexWide(offset) + ">" +
             FormatHexWide(fileSize) + ")";
  } else if (count > fileSize - offset) {
    n = std::min<std::uint64_t>(fileSize - offset, kMaxDumpSize);
    status = "Offset+Size is out of FileSize. (" + FormatHexWide(offset) + "+" +
             FormatHexWide(count) + " > " + FormatHexWide(fileSize) + ")" + ". Size is Changed(" +
             FormatHexWide(count) + ") -> (" + FormatHexWide(n) + ")";
  } else if (count > kMaxDumpSize) {
    n = kMaxDumpSize;
    status = "Memory Read Size limited (" + FormatHex32(kMaxDumpSize) + "). Size is changed (" +
             FormatHexWide(count) + ") -> (" + FormatHex32(kMaxDumpSize) + ")";
  } else {
    n = count;
    // offset + count cannot pass the file size here, so it cannot wrap.
    status = "Memory Read Range (" + FormatHexWide(offset) + " ~ " + FormatHexWide(offset + count) +
             ")";
  }
  doc.ui.SetStatusText(status);
  doc.ui.InfoClear();
  doc.ui.SetSizeEditText(FormatHexPlain(n));
  doc.descriptionLines.clear();
  ByteView bytes = ReadView(handle, doc.scratch, static_cast<std::uint32_t>(n), offset);
  if (!bytes.empty()) AppendDumpLines(doc.descriptionLines, bytes.bytes(), offset);
  // The read may return fewer than n bytes; the layout records what was read, so CellOf and ByteAt
  // match the lines shown.
  doc.dump = {offset, bytes.size(), DumpAddressDigits(offset, bytes.size())};
  // The dump is built in the description buffer but handed to the info pane.
  doc.ui.InfoSetLines(doc.descriptionLines);
}

std::optional<std::uint64_t> ParseHexEdit(std::string_view text) {
  // Surrounding blanks are allowed, as in the toolkit's own conversion.
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    // Leading zeros never trip this test, as v stays 0; only a value needing more than 16 digits
    // does.
    if (v >> 60 != 0) return std::nullopt;  // a seventeenth significant digit
    v = v << 4 | static_cast<std::uint64_t>(d);
  }
  return v;
}

std::string InvalidNumberMessage(std::string_view text) {
  return "'0x" + std::string(text) + "' is not a valid integer value";
}

std::optional<std::string> RunReadMemory(Document& doc) {
  const std::string offsetText = doc.ui.OffsetEditText();
  const std::string sizeText = doc.ui.SizeEditText();
  const auto offset = ParseHexEdit(offsetText);
  // The offset is checked first, so a bad offset reports only its own text.
  if (!offset) return InvalidNumberMessage(offsetText);
  const auto count = ParseHexEdit(sizeText);
  if (!count) return InvalidNumberMessage(sizeText);
  HexDump(doc, *offset, *count);
  return std::nullopt;
}

}  // namespace tav
