// The shared value formatters: one table of inputs and the exact texts.
#include "output/format.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/bytes.h"
#include "output/locale.h"
#include "output/text.h"

namespace tav {
namespace {

// Each row pairs a label, printed when the row fails, with a deferred call and the exact text it
// must give; the std::function lets formatters with different parameters share one row type.
struct FormatCase {
  const char* name;
  std::function<std::string()> run;
  std::string expected;
};

// The rows fix the width rules: FormatHex16 keeps only the low 16 bits (0x12345 gives 0X2345),
// FormatHex24 pads to six digits but prints a wider value in full, and FormatHexFit takes the
// fewest of 2, 4, 6 or 8 digits that hold the value (0x12345 needs 6: 0X012345). FormatCount8 of
// 300 widens its hex to 0X12C. A FourCC with a byte outside the printable range, such as a line
// feed, 0x7F or 0x80, falls back to FormatHex32.
TEST(Format, Table) {
  // The date rows count seconds from 1970: 1262304000 is midnight, so the time is left out, and
  // adding 3723 seconds (1 h 2 min 3 s) shows 01:02:03; a negative count reaches back before 1970.
  const FormatCase cases[] = {
      {"Hex32", [] { return FormatHex32(0x1A); }, "0X0000001A"},
      {"Hex32 zero keeps prefix", [] { return FormatHex32(0); }, "0X00000000"},
      {"Hex8 zero", [] { return FormatHex8(0); }, "0X00"},
      {"Hex8", [] { return FormatHex8(0x0F); }, "0X0F"},
      {"Hex16 low bits", [] { return FormatHex16(0x12345); }, "0X2345"},
      {"Hex24", [] { return FormatHex24(0x1234); }, "0X001234"},
      {"Hex24 wide value", [] { return FormatHex24(0x12345678); }, "0X12345678"},
      {"Hex64", [] { return FormatHex64(0xABCDEF); }, "0X0000000000ABCDEF"},
      {"HexFit 0", [] { return FormatHexFit(0); }, "0X00"},
      {"HexFit 16", [] { return FormatHexFit(0x1234); }, "0X1234"},
      {"HexFit 24", [] { return FormatHexFit(0x12345); }, "0X012345"},
      {"HexFit 32", [] { return FormatHexFit(0x1000000); }, "0X01000000"},
      {"HexPlain", [] { return FormatHexPlain(0x1A2B); }, "1A2B"},
      {"HexPlain 0", [] { return FormatHexPlain(0); }, "0"},
      {"FourCC", [] { return FormatFourCC(0x6D6F6F76); }, "moov"},
      {"FourCC 0xA9", [] { return FormatFourCC(0xA96E616D); }, "\xC2\xA9nam"},
      {"FourCC 0xA9 not first", [] { return FormatFourCC(0x61A96263); }, "a\xC2\xA9" "bc"},
      {"FourCC unprintable", [] { return FormatFourCC(1); }, "0X00000001"},
      {"FourCC trailing blank", [] { return FormatFourCC(0x75726C20); }, "url "},
      {"FourCC upper case kept", [] { return FormatFourCC(FourCC("AVI ")); }, "AVI "},
      {"FourCC dash", [] { return FormatFourCC(FourCC("ac-3")); }, "ac-3"},
      {"FourCC dot", [] { return FormatFourCC(FourCC(".mp3")); }, ".mp3"},
      {"FourCC punctuation", [] { return FormatFourCC(FourCC("~\"\\$")); }, "~\"\\$"},
      {"FourCC line feed", [] { return FormatFourCC(0x610A6263); }, "0X610A6263"},
      {"FourCC DEL", [] { return FormatFourCC(0x6162637F); }, "0X6162637F"},
      {"FourCC high byte", [] { return FormatFourCC(0x61626380); }, "0X61626380"},
      {"FourCCHex", [] { return FormatFourCCHex(0x6D6F6F76); }, "moov (0X6D6F6F76)"},
      {"Count32", [] { return FormatCount32(1234); }, "1,234 (0X000004D2)"},
      {"Count32 zero", [] { return FormatCount32(0); }, "0 (0X00000000)"},
      {"Count32 max", [] { return FormatCount32(0xFFFFFFFF); }, "4,294,967,295 (0XFFFFFFFF)"},
      {"Count24", [] { return FormatCount24(1234); }, "1,234 (0X0004D2)"},
      {"Count16 low bits", [] { return FormatCount16(0x12345); }, "9,029 (0X2345)"},
      {"Count8 wide value", [] { return FormatCount8(300); }, "300 (0X12C)"},
      {"Count8", [] { return FormatCount8(1); }, "1 (0X01)"},
      {"Grouped", [] { return FormatGrouped(1000000); }, "1,000,000"},
      {"Grouped 999", [] { return FormatGrouped(999); }, "999"},
      {"Bits", [] { return FormatBits(5, 4); }, "0101"},
      {"Bits none", [] { return FormatBits(5, 0); }, ""},
      {"BitField", [] { return FormatBitField(5, 4); }, "5 (0101 B)"},
      {"EntryNumber", [] { return FormatEntryNumber(0); }, "#1   : "},
      {"EntryNumber wide", [] { return FormatEntryNumber(12344); }, "#12345: "},
      {"Index", [] { return FormatIndex(3); }, "[3]: "},
      {"Date", [] { return FormatDateTime(1262304000 + 3723); }, "2010-01-01 01:02:03"},
      {"Date midnight leaves out time", [] { return FormatDateTime(1262304000); }, "2010-01-01"},
      {"Date before 1970", [] { return FormatDateTime(-2082844800); }, "1904-01-01"},
  };
  // Each lambda runs once, inside the loop, so a formatter that throws fails at its own row.
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

// LowerFourCC lowers each of the four bytes on its own, so mixed-case codes such as XVID compare
// equal to their lower-case form.
TEST(Format, LowerFourCC) {
  // In 0x80564944 only the three low bytes are lowered: 0x56, 0x49, 0x44 become 0x76, 0x69, 0x64,
  // and 0x80 is left as it is.
  EXPECT_EQ(LowerFourCC(FourCC("XVID")), FourCC("xvid"));
  // A byte from 0x80 up stays where it was; the others are still lowered.
  EXPECT_EQ(LowerFourCC(0x80564944), 0x80766964u);
}

// Input that is already valid UTF-8 is kept as it is; other input is read as CP949, and any byte
// that fits neither becomes U+FFFD (EF BF BD), one replacement for each bad byte.
TEST(Text, DecodeByteText) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xED\x95\x9C", "\xED\x95\x9C"},                  // UTF-8 kept
      {"\xC7\xD1\xB1\xDB", "\xED\x95\x9C\xEA\xB8\x80"},  // CP949 "한글"
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},                     // neither: U+FFFD
      {"\xC7", "\xEF\xBF\xBD"},  // cut lead byte
  };
  // The failure message streams the raw input, which may not be valid UTF-8.
  for (const auto& c : cases) EXPECT_EQ(DecodeByteText(c.in), c.out) << c.in;
}

// ByteView reads that run past the end return zero in place of the missing bytes and set a flag
// that stays set, so a parser can read a whole header and check once at the end.
TEST(Bytes, GettersPastTheEndYieldZero) {
  const std::uint8_t data[] = {0x12, 0x34, 0x56};
  ByteView v({data, 3});
  // Two bytes lie inside the three, so the flag is still clear afterwards.
  EXPECT_EQ(v.u16be(0), 0x1234);
  EXPECT_FALSE(v.ranShort());
  // Only three of the four bytes exist: the missing low byte reads as zero (0x12345600) and
  // ranShort becomes true.
  EXPECT_EQ(v.u32be(0), 0x12345600u);
  EXPECT_TRUE(v.ranShort());
  // An offset near 2^64 must not wrap round to the start of the data: the read gives 0.
  EXPECT_EQ(v.u32le(0xFFFFFFFFFFFFFFF0ull), 0u);
  // sub clamps its length to the bytes left: from offset 2 only one byte remains, and an offset
  // past the end gives an empty view.
  EXPECT_EQ(v.sub(2, 100).size(), 1u);
  EXPECT_TRUE(v.sub(4, 1).empty());
}

}  // namespace
}  // namespace tav
