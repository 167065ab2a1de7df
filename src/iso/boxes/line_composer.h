// One line of a long listing composed in a fixed buffer, without a heap
// block per line: the line sources of tables with millions of entries.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <string_view>

#include "output/line_buffer.h"

namespace tav {

// Composes one display line in a fixed buffer. The numbers come out exactly
// as FormatEntryNumber and FormatCount64 write them, without a heap block
// per line: tables of a million entries are listed in full.
class LineComposer {
 public:
  explicit LineComposer(char separator) : separator_(separator) {}

  LineComposer& text(std::string_view s) {
    const std::size_t k = std::min(s.size(), buf_.size() - n_);
    std::memcpy(buf_.data() + n_, s.data(), k);
    n_ += k;
    return *this;
  }
  // "#%-4d: " of i + 1.
  LineComposer& entryNumber(std::uint32_t i) {
    put('#');
    const std::size_t start = n_;
    decimal(std::uint64_t{i} + 1, '\0');
    while (n_ - start < 4) put(' ');
    return text(": ");
  }
  // Grouped decimal, then " (0X%08X)"; a value past 32 bits takes the
  // hexadecimal digits it needs.
  LineComposer& count(std::uint64_t v) {
    decimal(v, separator_);
    text(" (0X");
    int digits = 8;
    while (digits < 16 && (v >> (4 * digits)) != 0) ++digits;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
      put("0123456789ABCDEF"[(v >> shift) & 0xF]);
    put(')');
    return *this;
  }
  // A signed value: "-512 (0XFFFFFE00)", the field's bits in hexadecimal
  // (hexDigits of them: 8 for a 32-bit field).
  LineComposer& signedCount(std::int64_t v, int hexDigits = 8) {
    if (v < 0) put('-');
    const std::uint64_t magnitude =
        v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    decimal(magnitude, separator_);
    text(" (0X");
    const auto bits = static_cast<std::uint64_t>(v);
    for (int shift = 4 * (hexDigits - 1); shift >= 0; shift -= 4)
      put("0123456789ABCDEF"[(bits >> shift) & 0xF]);
    put(')');
    return *this;
  }
  // "0X%08X".
  LineComposer& hex32(std::uint32_t v) { return hex(v, 8); }
  // "0X" and `digits` hexadecimal digits.
  LineComposer& hex(std::uint64_t v, int digits) {
    text("0X");
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
      put("0123456789ABCDEF"[(v >> shift) & 0xF]);
    return *this;
  }
  // A small decimal number, ungrouped.
  LineComposer& number(std::uint64_t v) {
    decimal(v, '\0');
    return *this;
  }
  std::size_t size() const { return n_; }
  const char* data() const { return buf_.data(); }

 private:
  void put(char c) {
    if (n_ < buf_.size()) buf_[n_++] = c;
  }
  void decimal(std::uint64_t v, char separator) {
    std::array<char, 32> rev{};
    std::size_t k = 0;
    int digits = 0;
    do {
      if (digits > 0 && digits % 3 == 0 && separator != '\0') rev[k++] = separator;
      rev[k++] = static_cast<char>('0' + v % 10);
      v /= 10;
      ++digits;
    } while (v != 0);
    while (k > 0) put(rev[--k]);
  }

  LineSource::LineChars buf_{};
  std::size_t n_ = 0;
  char separator_;
};

// The fields of a sample flags word (movie fragments, sample tables),
// after its hexadecimal value.
inline void ComposeSampleFlags(LineComposer& line, std::uint32_t f) {
  line.hex32(f)
      .text(" (leading ").number(f >> 26 & 3)
      .text(", depends ").number(f >> 24 & 3)
      .text(", depended ").number(f >> 22 & 3)
      .text(", redundancy ").number(f >> 20 & 3)
      .text(", padding ").number(f >> 17 & 7)
      .text(", non-sync ").number(f >> 16 & 1)
      .text(", priority ").number(f & 0xFFFF)
      .text(")");
}

// The fields of a sample dependency byte, after its hexadecimal value.
inline void ComposeDependencies(LineComposer& line, std::uint32_t b) {
  line.hex(b, 2)
      .text(" (leading ").number(b >> 6 & 3)
      .text(", depends ").number(b >> 4 & 3)
      .text(", depended ").number(b >> 2 & 3)
      .text(", redundancy ").number(b & 3)
      .text(")");
}

}  // namespace tav
