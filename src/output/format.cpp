/*
 * Formats numbers, bit strings, four-character codes and entry numbers into the text lines show,
 * most of them as Shown so the typed value travels with the text. Hexadecimal comes from Hex, with
 * a "0X" prefix and a minimum digit count; grouped decimal from GroupedDigits, using the current
 * locale's thousands separator; Count joins the two. Printf covers any other format.
 */
#include "output/format.h"

#include <array>
#include <cstdarg>
#include <cstdio>

#include "output/locale.h"

namespace tav {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// "0X" and at least `digits` upper-case hexadecimal digits.
std::string Hex(std::uint64_t v, int digits) {
  std::array<char, 2 + 16> buf{};
  int n = 0;
  std::array<char, 16> rev{};
  // Digits are collected lowest first, so zero still yields one digit, and padding zeros go on the
  // high end before the reversal: Hex(0x1F, 4) -> "0X001F".
  do {
    rev[n++] = kHexDigits[v & 0xF];
    v >>= 4;
  } while (v != 0);
  while (n < digits) rev[n++] = '0';
  buf[0] = '0';
  buf[1] = 'X';
  for (int i = 0; i < n; ++i) buf[2 + i] = rev[n - 1 - i];
  return std::string(buf.data(), 2 + n);
}

// Writes v in decimal with the thousands separator into the end of buf;
// returns the first character written.
char* GroupedDigits(std::uint64_t v, char* end) {
  const char sep = CurrentLocale().thousandsSeparator;
  char* p = end;
  int digits = 0;
  do {
    // Digits are written backwards from end, with a separator before every third one: 90000 with
    // ',' gives "90,000". A NUL separator means no grouping.
    if (digits > 0 && digits % 3 == 0 && sep != '\0') *--p = sep;
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
    ++digits;
  } while (v != 0);
  return p;
}

// Grouped decimal of v, then " (0X" and `digits` hexadecimal digits of h, then ")".
std::string Count(std::uint64_t v, std::uint64_t h, int digits) {
  char buf[64];
  // The decimal part grows down from the middle of buf (at most 20 digits and 6 separators) and
  // the hex part up from it (at most 21 characters), so both fit in 64.
  char* end = buf + 32;
  char* p = GroupedDigits(v, end);
  char* q = end;
  *q++ = ' ';
  *q++ = '(';
  *q++ = '0';
  *q++ = 'X';
  // n becomes the hex digit count of h, at least 1 and at least digits: Count(90000, 90000, 8) ->
  // "90,000 (0X00015F90)".
  int n = 1;
  while (n < 16 && (h >> (4 * n)) != 0) ++n;
  if (n < digits) n = digits;
  for (int i = n - 1; i >= 0; --i) *q++ = kHexDigits[(h >> (4 * i)) & 0xF];
  *q++ = ')';
  return std::string(p, static_cast<std::size_t>(q - p));
}

}  // namespace

Shown FormatHex8(std::uint8_t v) {
  return {Hex(v, 2), FieldValue::Unsigned(v)};
}
Shown FormatHex16(std::uint32_t v) {
  return {Hex(v & 0xFFFF, 4), FieldValue::Unsigned(v & 0xFFFF)};
}
Shown FormatHex24(std::uint32_t v) {
  return {Hex(v, 6), FieldValue::Unsigned(v)};
}
Shown FormatHex32(std::uint32_t v) {
  return {Hex(v, 8), FieldValue::Unsigned(v)};
}
Shown FormatHex64(std::uint64_t v) {
  return {Hex(v, 16), FieldValue::Unsigned(v)};
}

Shown FormatHexFit(std::uint32_t v) {
  // The width follows the highest non-zero byte: 0x1234 -> "0X1234", 0 -> "0X00".
  if (v & 0xFF000000u) return FormatHex32(v);
  if (v & 0x00FF0000u) return FormatHex24(v);
  if (v & 0x0000FF00u) return FormatHex16(v);
  return FormatHex8(static_cast<std::uint8_t>(v));
}

Shown FormatHexWide(std::uint64_t v) {
  return {Hex(v, 8), FieldValue::Unsigned(v)};
}

std::string FormatHexPlain(std::uint64_t v) {
  return Hex(v, 1).substr(2);
}

Shown FormatGrouped(std::uint64_t v) {
  char buf[32];
  char* p = GroupedDigits(v, buf + sizeof buf);
  return {std::string(p, static_cast<std::size_t>(buf + sizeof buf - p)), FieldValue::Unsigned(v)};
}

Shown FormatCount64(std::uint64_t v) {
  return {Count(v, v, 8), FieldValue::Unsigned(v)};
}
Shown FormatCount32(std::uint32_t v) {
  return {Count(v, v, 8), FieldValue::Unsigned(v)};
}
Shown FormatCount24(std::uint32_t v) {
  return {Count(v, v, 6), FieldValue::Unsigned(v)};
}
Shown FormatCount16(std::uint32_t v) {
  return {Count(v & 0xFFFF, v & 0xFFFF, 4), FieldValue::Unsigned(v & 0xFFFF)};
}
Shown FormatCount8(std::uint32_t v) {
  return {Count(v, v, 2), FieldValue::Unsigned(v)};
}

Shown FormatCountInByte(std::uint32_t count, std::uint8_t byte) {
  // The decimal text and the value are the count; only the hex part shows the whole byte it was
  // taken from.
  return {Count(count, byte, 2), FieldValue::Unsigned(count)};
}

std::string FormatBits(std::uint32_t v, int n) {
  std::string out;
  if (n <= 0) return out;
  if (n > 32) n = 32;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = n - 1; i >= 0; --i) out.push_back((v >> i) & 1 ? '1' : '0');
  return out;
}

Shown FormatBitField(std::int32_t v, int n) {
  // A negative v shows its two's complement in the low n bits and becomes a Signed value; 5 with n
  // = 4 gives "5 (0101 B)".
  return {std::to_string(v) + " (" + FormatBits(static_cast<std::uint32_t>(v), n) + " B)",
          v < 0 ? FieldValue::Signed(v) : FieldValue::Unsigned(static_cast<std::uint64_t>(v))};
}

bool FourCCByteUnprintable(std::uint8_t b) {
  return b < 0x20 || b > 0x7E;
}

void AppendFourCC(std::string& out, std::uint32_t v) {
  const std::size_t start = out.size();
  for (int i = 3; i >= 0; --i) {
    const std::uint8_t b = static_cast<std::uint8_t>(v >> (8 * i));
    // Any other byte outside printable ASCII discards what this call wrote (start marks where it
    // began) and shows the whole code as FormatHex32 instead.
    if (b == 0xA9) {
      out += "\xC2\xA9";  // the copyright sign of QuickTime's metadata items, in UTF-8
    } else if (FourCCByteUnprintable(b)) {
      out.resize(start);
      out += FormatHex32(v);
      return;
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
}

Shown FormatFourCC(std::uint32_t v) {
  std::string out;
  AppendFourCC(out, v);
  // The value is the shown text, even when it fell back to hexadecimal.
  FieldValue value = FieldValue::Text(out);
  return {std::move(out), std::move(value)};
}

Shown FormatFourCCHex(std::uint32_t v) {
  Shown type = FormatFourCC(v);
  return {type + " (" + Hex(v, 8) + ")", std::move(type.value)};
}

std::uint32_t LowerFourCC(std::uint32_t v) {
  std::uint32_t out = 0;
  for (int i = 3; i >= 0; --i) {
    std::uint32_t b = (v >> (8 * i)) & 0xFF;
    if (b >= 'A' && b <= 'Z') b += 'a' - 'A';
    out |= b << (8 * i);
  }
  return out;
}

std::string FormatEntryNumber(std::int32_t i) {
  // "#%-4d: " of i + 1, without the cost of printf: tables print millions of these.
  char buf[24];
  char digits[16];
  // i + 1 is taken in long long so the largest int32 does not wrap, and a negative number is
  // negated as unsigned.
  long long v = static_cast<long long>(i) + 1;
  const bool negative = v < 0;
  unsigned long long u =
      negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  char* p = buf;
  *p++ = '#';
  int width = n;
  if (negative) {
    *p++ = '-';
    ++width;
  }
  while (n > 0) *p++ = digits[--n];
  // The number and its sign are padded to four characters: 4 -> "#5   : ", -2 -> "#-1  : ".
  for (; width < 4; ++width) *p++ = ' ';
  *p++ = ':';
  *p++ = ' ';
  return std::string(buf, static_cast<std::size_t>(p - buf));
}

std::string FormatIndex(std::int32_t i) {
  return Printf("[%d]: ", i);
}

std::string Printf(const char* fmt, ...) {
  std::array<char, 256> small{};
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  // Most results fit the 256-byte buffer; a negative n is an encoding error and gives an empty
  // string.
  const int n = std::vsnprintf(small.data(), small.size(), fmt, args);
  va_end(args);
  std::string out;
  if (n < 0) {
    va_end(copy);
    return out;
  }
  if (static_cast<std::size_t>(n) < small.size()) {
    out.assign(small.data(), static_cast<std::size_t>(n));
  } else {
    // The first pass consumed args, so the second uses the copy; n + 1 leaves room for vsnprintf's
    // terminator, which is cut off afterwards.
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, copy);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(copy);
  return out;
}

}  // namespace tav
