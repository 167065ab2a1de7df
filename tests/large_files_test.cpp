// Files of 2 GiB and more, made sparse (nothing written but the headers):
// every offset reads the byte it names, sizes keep their 32-bit rules, and
// no position or offset wraps back into the start of the file.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "avi/tables.h"
#include "core/hexdump.h"
#include "iso/tables.h"
#include "output/format.h"
#include "support/inspect.h"
#include "support/iso_builders.h"
#include "support/iso_entries.h"
#include "support/riff_builders.h"

namespace tav {
namespace {

using test::Box;
using test::Bytes;
using test::Concat;

// Box header of a given 32-bit size, for boxes whose payload is not written.
Bytes BoxHeader(std::string_view type, std::uint32_t size) {
  Bytes b;
  test::PutU32BE(b, size);
  test::PutText(b, type);
  return b;
}

Bytes LargeBoxHeader(std::string_view type, std::uint64_t size) {
  Bytes b;
  test::PutU32BE(b, 1);
  test::PutText(b, type);
  test::PutU64BE(b, size);
  return b;
}

Bytes ChunkHeader(std::string_view id, std::uint32_t size, std::string_view type = {}) {
  Bytes b;
  test::PutText(b, id);
  test::PutU32LE(b, size);
  test::PutText(b, type);
  return b;
}

// "00 01 .." of the first n bytes.
std::string HexBytes(const Bytes& b, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += (i ? " " : "") + FormatHex8(b[i]).substr(2);
  return out;
}

std::string Dump(test::Session& s, std::uint32_t offset, std::uint32_t count) {
  s.ui.SetOffsetEditText(FormatHexPlain(offset));
  s.ui.SetSizeEditText(FormatHexPlain(count));
  EXPECT_FALSE(Button1Click(s.doc).has_value());
  return s.ui.info.size() > 2 ? s.ui.info[2].text : "";
}

TEST(LargeFiles, IsoMovieAfterMediaDataPastTwoGiB) {
  constexpr std::uint64_t kMoovAt = 0xA0000000;  // 2.5 GiB
  const Bytes ftyp = test::Ftyp("isom", 0x200, {"isom", "mp41"});
  const Bytes stbl = Box("stbl", {test::CountedTable("stco", 2, {0x80000000u, 0x9FFFFFF0u})});
  const Bytes moov =
      Box("moov", {test::Mvhd(600, 1234, 2),
                   Box("trak", {test::Tkhd({.trackId = 1}),
                                Box("mdia", {test::Mdhd(600, 1234), test::Hdlr("vide", "Video"),
                                             Box("minf", {stbl})})})});
  // After the movie: a 64-bit size that fits 32 bits, then one that does not,
  // with a box right after its header that a walk keeping only the low half
  // (0x10) would find next.
  const Bytes free64 = Concat({LargeBoxHeader("free", 24), Bytes(8, 0)});
  const Bytes tail = Concat({free64, LargeBoxHeader("mdat", 0x100000010ull), Box("skip", {})});
  const std::uint64_t freeAt = kMoovAt + moov.size();
  const std::uint64_t lastAt = freeAt + free64.size();
  test::SparseFile file(lastAt + 16 + 8,
                        {{0, Concat({ftyp, BoxHeader("mdat", kMoovAt - ftyp.size())})},
                         {kMoovAt, Concat({moov, tail})}});
  test::Session s;
  s.Open(file.path());
  ASSERT_EQ(s.doc.file.formatFlags, 1u);
  EXPECT_EQ(s.TreeText(),
            "sparse.bin\n  ftyp\n  mdat\n  moov\n    mvhd\n    trak\n      tkhd\n      mdia\n"
            "        mdhd\n        hdlr\n        minf\n          stbl\n            stco\n"
            "  free\n  mdat\n");
  struct {
    int node;
    std::uint64_t offset;
    std::uint32_t size;
  } nodes[] = {
      {2, ftyp.size(), static_cast<std::uint32_t>(kMoovAt - ftyp.size())},
      {3, kMoovAt, static_cast<std::uint32_t>(moov.size())},
      {4, kMoovAt + 8, 108},
      {13, freeAt, 24},
      {14, lastAt, 0xFFFFFFFF},  // past 32 bits: the largest size there is
  };
  for (const auto& n : nodes) {
    const IsoNodeEntry e = LookupBoxNode(s.doc, n.node);
    EXPECT_EQ(e.offset, n.offset) << n.node;
    EXPECT_EQ(e.size, n.size) << n.node;
  }
  const IsoTables& t = s.doc.iso->tables;
  EXPECT_EQ(t.mvhd.timescale, 600u);
  EXPECT_EQ(t.mvhd.duration, 1234u);
  EXPECT_EQ(t.stcoTable.At(0).chunkOffsets, (std::vector<std::uint32_t>{0x80000000u, 0x9FFFFFF0u}));
  // The movie header's node dumps its own bytes, at their own address.
  s.Select(4);
  ASSERT_GT(s.ui.info.size(), 2u);
  EXPECT_EQ(s.ui.info[2].text.substr(0, 57),
            "A0000000:" + std::string(24, ' ') + " 00 00 00 6C 6D 76 68 64");
  EXPECT_EQ(Dump(s, 0x9FFFFFF8, 0x10), "9FFFFFF0:" + std::string(24, ' ') +
                                           " 00 00 00 00 00 00 00 00 ; " + std::string(8, ' ') +
                                           "........");
  ASSERT_GT(s.ui.info.size(), 3u);
  EXPECT_EQ(s.ui.info[3].text.substr(0, 33), "A0000000: " + HexBytes(moov, 8));
}

TEST(LargeFiles, AviWithOpenDmlIndexesPastTwoGiB) {
  constexpr std::uint32_t kAvixAt = 0x80000000;
  constexpr std::uint32_t kFirstIndex = 0x40000000;   // in the AVI movi list
  constexpr std::uint32_t kSecondIndex = 0x90000000;  // in the AVIX movi list
  constexpr std::uint32_t kEnd = 0xA0000000;
  // A third slot past 4 GiB whose low half names the first index chunk
  // again: it must not become a second node.
  const Bytes hdrl = test::List(
      "hdrl",
      {test::Avih({}), test::List("strl", {test::Strh({}), test::StrfVideo(320, 240, "XVID"),
                                           test::Indx(4, 3, "00dc",
                                                      {{kSecondIndex, 32, 50},
                                                       {0x100000000ull + kFirstIndex, 24, 25},
                                                       {kFirstIndex, 24, 25}})})});
  const std::uint32_t moviAt = 12 + static_cast<std::uint32_t>(hdrl.size());
  const Bytes head = Concat({ChunkHeader("RIFF", kAvixAt - 8, "AVI "), hdrl,
                             ChunkHeader("LIST", kAvixAt - moviAt - 8, "movi")});
  const Bytes avix = Concat({ChunkHeader("RIFF", kEnd - kAvixAt - 8, "AVIX"),
                             ChunkHeader("LIST", kEnd - kAvixAt - 20, "movi")});
  // A JUNK chunk whose size would carry a 32-bit position round to 0x10.
  test::SparseFile file(std::uint64_t{kEnd} + 24, {{0, head},
                                                   {kFirstIndex, ChunkHeader("ix00", 24)},
                                                   {kAvixAt, avix},
                                                   {kSecondIndex, ChunkHeader("ix00", 32)},
                                                   {kEnd, ChunkHeader("JUNK", 0x60000008)}});
  test::Session s;
  s.Open(file.path());
  ASSERT_EQ(s.doc.file.formatFlags, 4u);
  EXPECT_EQ(s.TreeText(),
            "sparse.bin\n  RIFF AVI \n    LIST hdrl\n      avih\n      LIST strl\n        strh\n"
            "        strf\n        indx\n    LIST movi\n      ix00\n  RIFF AVIX\n    LIST movi\n"
            "      ix00\n  JUNK\n");
  struct {
    int node;
    std::uint32_t offset;
    std::uint32_t size;
  } nodes[] = {
      {8, moviAt, kAvixAt - moviAt - 8},
      {9, kFirstIndex, 24},
      {10, kAvixAt, kEnd - kAvixAt - 8},
      {11, kAvixAt + 12, kEnd - kAvixAt - 20},
      {12, kSecondIndex, 32},
      {13, kEnd, 0x60000008},
  };
  for (const auto& n : nodes) {
    const AviNodeEntry e = LookupChunkNode(s.doc, n.node);
    EXPECT_EQ(e.offset, n.offset) << n.node;
    EXPECT_EQ(e.size, n.size) << n.node;
  }
  const AviState& avi = *s.doc.avi;
  EXPECT_EQ(avi.file.riffAviSize, kAvixAt - 8);
  EXPECT_EQ(avi.file.riffAvixSize, kEnd - kAvixAt - 8);
  ASSERT_EQ(avi.indx.size(), 1u);
  ASSERT_EQ(avi.indx[0].entries.size(), 3u);
  EXPECT_EQ(avi.indx[0].entries[1].qwOffset, 0x100000000ull + kFirstIndex);
  // Selecting the index chunk in the AVIX list dumps its own header.
  s.Select(12);
  ASSERT_GT(s.ui.info.size(), 2u);
  EXPECT_EQ(s.ui.info[2].text.substr(0, 33), "90000000: 69 78 30 30 20 00 00 00");
}

TEST(LargeFiles, ReadMemoryNearFourGiB) {
  Bytes high;
  for (std::uint8_t i = 1; i <= 16; ++i) high.push_back(i);
  // 8 GiB - 1: the size's low 32 bits are 0xFFFFFFFF. The same offset in
  // the upper 4 GiB holds other bytes, so a read that kept only part of
  // the position would show them.
  test::SparseFile file(0x1FFFFFFFFull, {{0xFFFFFFF0ull, high}, {0x1FFFFFFF0ull, Bytes(15, 0xEE)}});
  test::Session s;
  s.Open(file.path());
  EXPECT_EQ(s.doc.file.fileSize, 0xFFFFFFFFu);
  EXPECT_EQ(Dump(s, 0xFFFFFFF0, 0x20),
            "FFFFFFF0: 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F    ; "
            "...............");
  EXPECT_EQ(s.ui.status,
            "Offset+Size is out of FileSize. (0XFFFFFFF0+0X00000020 > 0XFFFFFFFF). Size is "
            "Changed(0X00000020) -> (0X0000000F)");

  // Just past 4 GiB the size's low half is small: the offset lies past it.
  test::SparseFile past(0x100000010ull, {{0xFFFFFFF0ull, high}});
  test::Session t;
  t.Open(past.path());
  EXPECT_EQ(t.doc.file.fileSize, 0x10u);
  EXPECT_EQ(Dump(t, 0xFFFFFFF0, 0x20), "");
  EXPECT_EQ(t.ui.status, "Offset is out of FileSize. (0XFFFFFFF0>0X00000010)");
}

}  // namespace
}  // namespace tav
