// Value formatters shared by every display, so that one value always looks
// the same wherever it is shown.
//
// Each returns the text with the value it stands for (output/field.h).
//
// Hexadecimal forms always carry the upper-case "0X" prefix and zero-filled
// digits, also for 0 (the width counts the prefix). Counts are grouped by
// thousands and followed by their hexadecimal form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "output/field.h"

namespace tav {

Shown FormatHex8(std::uint8_t v);    // "0X0F"
Shown FormatHex16(std::uint32_t v);  // low 16 bits, "0X1234"
Shown FormatHex24(std::uint32_t v);  // at least 6 digits
Shown FormatHex32(std::uint32_t v);  // "0X0000001A"
Shown FormatHex64(std::uint64_t v);  // 16 digits
// The narrowest of the four forms above that holds every non-zero byte of v.
Shown FormatHexFit(std::uint32_t v);
// "0X" and eight digits for a value that fits 32 bits, as FormatHex32; a
// larger file offset or size gets as many digits as it needs ("0X140000000").
Shown FormatHexWide(std::uint64_t v);
// Upper-case hexadecimal without prefix or leading zeros ("%X"), as in the edits.
std::string FormatHexPlain(std::uint64_t v);

// Decimal with the locale's thousands grouping, at least one digit ("###,##0").
Shown FormatGrouped(std::uint64_t v);

Shown FormatCount32(std::uint32_t v);  // "1,234 (0X000004D2)"
// As FormatCount32 up to 0xFFFFFFFF; larger values (file offsets, 64-bit
// sizes, times and durations) grow: "5,368,709,120 (0X140000000)".
Shown FormatCount64(std::uint64_t v);
Shown FormatCount24(std::uint32_t v);  // "1,234 (0X0004D2)"
Shown FormatCount16(std::uint32_t v);  // low 16 bits: "9,029 (0X2345)"
Shown FormatCount8(std::uint32_t v);   // "300 (0X12C)": the whole value
// A count held in some bits of a byte, with the whole byte: "1 (0XE1)".
Shown FormatCountInByte(std::uint32_t count, std::uint8_t byte);

// Bits n-1 down to 0 of v, most significant first ("0101").
std::string FormatBits(std::uint32_t v, int n);
// "5 (0101 B)"
Shown FormatBitField(std::int32_t v, int n);

// True when the byte cannot stand in a FourCC's text: anything but
// printable ASCII (0x20 to 0x7E).
bool FourCCByteUnprintable(std::uint8_t b);
// The four characters of a FourCC ("moov", "ac-3", ".mp3"); 0xA9 becomes
// the copyright sign in UTF-8 ("©nam"); any other byte outside printable
// ASCII gives FormatHex32(v) instead.
Shown FormatFourCC(std::uint32_t v);
// The same text appended to `out`.
void AppendFourCC(std::string& out, std::uint32_t v);
// "moov (0X6D6F6F76)"
Shown FormatFourCCHex(std::uint32_t v);
// Each byte lower-cased (A-Z only) in place.
std::uint32_t LowerFourCC(std::uint32_t v);

// "#%-4d: " of i + 1: "#1   : ", "#12345: "
std::string FormatEntryNumber(std::int32_t i);
// "[%d]: "
std::string FormatIndex(std::int32_t i);

// printf into a std::string.
std::string Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tav
