// The hex dump of a byte range into FILEInfo, and Read Memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/file_span.h"
#include "output/line_buffer.h"

namespace tav {

class Document;

inline constexpr std::uint32_t kMaxDumpSize = 0x40000;  // 262,144 bytes per dump

inline constexpr std::string_view kDumpHeaderLine =
    "          00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ; 0123456789ABCDEF";
inline constexpr std::string_view kDumpRuleLine =
    "--------------------------------------------------------- ; ----------------";

// Where the bytes of a dump stand in its lines: two lines of heading, then
// 16 bytes a line from the line of the first byte's 16-byte row.
struct DumpLayout {
  FileOffset start = 0;
  std::uint64_t count = 0;  // bytes dumped
  int addressDigits = 8;

  struct Cell {
    std::size_t line;
    int hexColumn;   // the first of the byte's two hexadecimal digits
    int charColumn;  // its character after " ; "
  };
  // The cell of byte b of the file; none for a byte outside the dump.
  std::optional<Cell> CellOf(FileOffset b) const;
  // The byte whose digits or character stand at (line, column); none elsewhere.
  std::optional<FileOffset> ByteAt(std::size_t line, int column) const;
};

// Dumps up to kMaxDumpSize bytes at offset into FILEInfo; the status bar
// says what was read or why the range was cut. The file is opened again by
// name and closed before returning.
void HexDump(Document& doc, FileOffset offset, std::uint64_t count);

// Header, rule and data lines for data[0, n), which starts at file offset
// start. Addresses take eight digits, more where the dump reaches past
// 0xFFFFFFFF (the same width on every line of one dump).
void AppendDumpLines(LineBuffer& lines, std::span<const std::uint8_t> data, FileOffset start);
// The digits of a dump's addresses: 8, more where the dump of n bytes from
// start reaches past 0xFFFFFFFF.
int DumpAddressDigits(FileOffset start, std::uint64_t n);
// One data line: lead empty slots, then data[first, first + k), then empty
// slots up to 16; the address in addressDigits digits.
std::string FormatDumpLine(std::span<const std::uint8_t> data, FileOffset lineAddress,
                           std::size_t first, int k, int lead, int addressDigits = 8);

// The offset edit takes up to 16 hexadecimal digits: any offset of a file
// of any size.
inline constexpr int kOffsetEditDigits = 16;

// "0x" + text as a 64-bit hexadecimal number (leading zeros and blanks
// aside); nothing for any other text or a larger value.
std::optional<std::uint64_t> ParseHexEdit(std::string_view text);
// The toolkit's message for a text that is not a number.
std::string InvalidNumberMessage(std::string_view text);

// The Read Memory button: dumps the range of the two edits. Returns the
// error message when an edit does not hold a hexadecimal number (no dump).
std::optional<std::string> RunReadMemory(Document& doc);

}  // namespace tav
