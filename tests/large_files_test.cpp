// Files past 4 GiB, made sparse (nothing written but the headers): every
// offset names its own byte, 64-bit sizes are followed, and no position or
// offset wraps back into the start of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "avi/tables.h"
#include "core/hexdump.h"
#include "iso/walk/tables.h"
#include "output/format.h"
#include "support/inspect.h"
#include "support/iso_builders.h"
#include "support/iso_entries.h"
#include "support/riff_builders.h"
#include "support/run_inspect.h"

namespace tav {
namespace {

using test::Box;
using test::Bytes;
using test::Concat;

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

std::string Dump(test::Session& s, std::uint64_t offset, std::uint32_t count) {
  s.ui.SetOffsetEditText(FormatHexPlain(offset));
  s.ui.SetSizeEditText(FormatHexPlain(count));
  EXPECT_FALSE(RunReadMemory(s.doc).has_value());
  return s.ui.info.size() > 2 ? s.ui.info[2].text : "";
}

// A camera file of 5 GiB: a 64-bit media data box, then the movie with a
// co64 table pointing past 4 GiB, then a box whose 64-bit size claims
// nearly 2^64 bytes.
TEST(LargeFiles, IsoMovieAfterAFiveGiBMediaData) {
  constexpr std::uint64_t kMdatSize = 0x140000000;  // 5 GiB
  const Bytes ftyp = test::Ftyp("isom", 0x200, {"isom", "mp41"});
  const Bytes stbl = Box("stbl", {test::Co64Table({0x20ull, 0x100000000ull, 0x13FFFFFF0ull})});
  const Bytes moov =
      Box("moov", {test::Mvhd(600, 1234, 2),
                   Box("trak", {test::Tkhd({.trackId = 1}),
                                Box("mdia", {test::Mdhd(600, 1234), test::Hdlr("vide", "Video"),
                                             Box("minf", {stbl})})})});
  const Bytes free = Box("free", Bytes(8, 0));
  const std::uint64_t moovAt = ftyp.size() + kMdatSize;
  const std::uint64_t freeAt = moovAt + moov.size();
  const std::uint64_t hugeAt = freeAt + free.size();
  test::SparseFile file(
      hugeAt + 24, {{0, Concat({ftyp, LargeBoxHeader("mdat", kMdatSize)})},
                    {moovAt, Concat({moov, free, LargeBoxHeader("skip", ~std::uint64_t{0})})}});
  test::Session s;
  s.Open(file.path());
  ASSERT_EQ(s.doc.file.formatFlags, 1u);
  EXPECT_EQ(s.doc.file.fileSize, hugeAt + 24);
  EXPECT_EQ(s.TreeText(),
            "sparse.bin\n  ftyp\n  mdat\n  moov\n    mvhd\n    trak\n      tkhd\n      mdia\n"
            "        mdhd\n        hdlr\n        minf\n          stbl\n            co64\n"
            "  free\n  skip\n");
  const struct {
    int node;
    std::uint64_t offset, size;
  } nodes[] = {
      {2, ftyp.size(), kMdatSize},
      {3, moovAt, moov.size()},
      {4, moovAt + 8, 108},
      {13, freeAt, free.size()},
      {14, hugeAt, ~std::uint64_t{0}},
  };
  for (const auto& n : nodes) {
    const IsoNodeEntry e = LookupBoxNode(s.doc, n.node);
    EXPECT_EQ(e.offset, n.offset) << n.node;
    EXPECT_EQ(e.size, n.size) << n.node;
  }
  const IsoTables& t = s.doc.iso->tables;
  EXPECT_EQ(t.mvhdTable.At(0).duration, 1234u);
  EXPECT_EQ(t.co64Table.At(0).chunkOffsets,
            (std::vector<std::uint64_t>{0x20ull, 0x100000000ull, 0x13FFFFFF0ull}));

  // The movie header's node: its offset in full, its bytes at their own
  // address, the dump's columns widened by the ninth address digit.
  s.Select(4);
  EXPECT_EQ(s.ui.description[0], "Start offset : 5,368,709,152 (0X140000020)");
  ASSERT_GT(s.ui.info.size(), 2u);
  EXPECT_EQ(s.ui.info[0].text, " " + std::string(kDumpHeaderLine));
  EXPECT_EQ(s.ui.info[1].text, "-" + std::string(kDumpRuleLine));
  EXPECT_EQ(s.ui.info[2].text.substr(0, 34), "140000020: 00 00 00 6C 6D 76 68 64");
  EXPECT_EQ(s.ui.offsetEdit, "140000020");
  s.Select(12);
  EXPECT_EQ(s.ui.description.back(), "   Chunk #3   : 5,368,709,104 (0X13FFFFFF0)");
  // The box that claims 2^64 - 1 bytes shows that size and dumps what there is.
  s.Select(14);
  EXPECT_EQ(s.ui.description[1], "Box Size : 18,446,744,073,709,551,615 (0XFFFFFFFFFFFFFFFF)");
  EXPECT_EQ(s.ui.sizeEdit, "18");

  // Read Memory past 4 GiB returns the file's own bytes: the last of the
  // media data, then the movie box's header.
  EXPECT_EQ(Dump(s, 0x140000010, 0x10).substr(0, 58),
            "140000010: 00 00 00 00 00 00 00 00 " + HexBytes(moov, 8));
  EXPECT_EQ(s.ui.status, "Memory Read Range (0X140000010 ~ 0X140000020)");
}

// An OpenDML capture of 6.25 GiB: RIFF AVI, then two AVIX parts, the second
// starting past 4 GiB, with index chunks in each part named by the super
// index with their whole 64-bit offsets.
TEST(LargeFiles, OpenDmlAviPastFourGiB) {
  constexpr std::uint64_t kAvix1At = 0x40000000;
  constexpr std::uint64_t kAvix2At = 0x140000000;
  constexpr std::uint64_t kEnd = 0x190000000;
  constexpr std::uint64_t kIndex0 = 0x20000000;    // in the AVI movi list
  constexpr std::uint64_t kIndex1 = 0x100000010;   // in the first AVIX part, past 4 GiB
  constexpr std::uint64_t kIndex2 = 0x180000000;   // in the second AVIX part
  // Besides the three: an offset whose low half names the first index chunk,
  // and two no file can hold.
  const Bytes hdrl = test::List(
      "hdrl", {test::Avih({}),
               test::List("strl", {test::Strh({}), test::StrfVideo(320, 240, "XVID"),
                                   test::Indx(4, 6, "00dc",
                                              {{kIndex2, 32, 50},
                                               {0x100000000ull + kIndex0, 24, 25},
                                               {kIndex0, 24, 25},
                                               {0x7FFFFFFFFFFFFFF8ull, 1, 1},
                                               {~std::uint64_t{0} - 7, 1, 1},
                                               {kIndex1, 24, 25}})})});
  const std::uint64_t moviAt = 12 + hdrl.size();
  const Bytes head =
      Concat({ChunkHeader("RIFF", static_cast<std::uint32_t>(kAvix1At - 8), "AVI "), hdrl,
              ChunkHeader("LIST", static_cast<std::uint32_t>(kAvix1At - moviAt - 8), "movi")});
  const auto avix = [](std::uint64_t at, std::uint64_t end) {
    return Concat({ChunkHeader("RIFF", static_cast<std::uint32_t>(end - at - 8), "AVIX"),
                   ChunkHeader("LIST", static_cast<std::uint32_t>(end - at - 20), "movi")});
  };
  test::SparseFile file(kEnd, {{0, head},
                               {kIndex0, ChunkHeader("ix00", 24)},
                               {kAvix1At, avix(kAvix1At, kAvix2At)},
                               {kIndex1, ChunkHeader("ix00", 24)},
                               {kAvix2At, avix(kAvix2At, kEnd)},
                               {kIndex2, ChunkHeader("ix00", 32)}});
  test::Session s;
  s.Open(file.path());
  ASSERT_EQ(s.doc.file.formatFlags, 4u);
  EXPECT_EQ(s.TreeText(),
            "sparse.bin\n  RIFF AVI \n    LIST hdrl\n      avih\n      LIST strl\n        strh\n"
            "        strf\n        indx\n    LIST movi\n      ix00\n  RIFF AVIX\n    LIST movi\n"
            "      ix00\n  RIFF AVIX\n    LIST movi\n      ix00\n");
  const struct {
    int node;
    std::uint64_t offset;
    std::uint32_t size;
  } nodes[] = {
      {9, kIndex0, 24},
      {10, kAvix1At, 0xFFFFFFF8},
      {12, kIndex1, 24},
      {13, kAvix2At, static_cast<std::uint32_t>(kEnd - kAvix2At - 8)},
      {14, kAvix2At + 12, static_cast<std::uint32_t>(kEnd - kAvix2At - 20)},
      {15, kIndex2, 32},
  };
  for (const auto& n : nodes) {
    const AviNodeEntry e = LookupChunkNode(s.doc, n.node);
    EXPECT_EQ(e.offset, n.offset) << n.node;
    EXPECT_EQ(e.size, n.size) << n.node;
  }
  const AviState& avi = *s.doc.avi;
  EXPECT_EQ(avi.file.riffAvixSize, std::uint64_t{0xFFFFFFF8} + (kEnd - kAvix2At - 8));
  ASSERT_EQ(avi.indx[0].entries.size(), 6u);

  // The index chunk past 4 GiB dumps its own header at its own address.
  s.Select(12);
  EXPECT_EQ(s.ui.description[0], "Start offset : 4,294,967,312 (0X100000010)");
  ASSERT_GT(s.ui.info.size(), 2u);
  EXPECT_EQ(s.ui.info[2].text.substr(0, 34), "100000010: 69 78 30 30 18 00 00 00");
  // The super index lists every offset whole.
  s.Select(7);
  const auto& d = s.ui.description;
  EXPECT_NE(std::find(d.begin(), d.end(), "    Offset   :  0X0000000180000000"), d.end());
  EXPECT_NE(std::find(d.begin(), d.end(), "    Offset   :  0X7FFFFFFFFFFFFFF8"), d.end());
  // The summary counts every byte of the file and of the AVIX parts.
  s.Select(0);
  const auto& info = s.ui.info;
  EXPECT_NE(std::find_if(info.begin(), info.end(),
                         [](const InfoLine& l) {
                           return l.text == "  실제 파일의 크기   : 6,710,886,400 바이트 ";
                         }),
            info.end());
}

TEST(LargeFiles, ReadMemoryAcrossAndPastFourGiB) {
  Bytes high;
  for (std::uint8_t i = 1; i <= 16; ++i) high.push_back(i);
  // 8 GiB - 1: a 32-bit size would read 0xFFFFFFFF.
  test::SparseFile file(0x1FFFFFFFFull,
                        {{0xFFFFFFF0ull, high}, {0x1FFFFFFF0ull, Bytes(15, 0xEE)}});
  test::Session s;
  s.Open(file.path());
  EXPECT_EQ(s.doc.file.fileSize, 0x1FFFFFFFFull);
  // A dump across 4 GiB: one address width for all its lines.
  EXPECT_EQ(Dump(s, 0xFFFFFFF0, 0x20),
            "0FFFFFFF0: 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 ; ................");
  EXPECT_EQ(s.ui.info[3].text.substr(0, 13), "100000000: 00");
  EXPECT_EQ(s.ui.status, "Memory Read Range (0XFFFFFFF0 ~ 0X100000010)");
  EXPECT_EQ(Dump(s, 0x1FFFFFFF0, 0x20),
            "1FFFFFFF0: EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE    ; ...............");
  EXPECT_EQ(s.ui.status,
            "Offset+Size is out of FileSize. (0X1FFFFFFF0+0X00000020 > 0X1FFFFFFFF). Size is "
            "Changed(0X00000020) -> (0X0000000F)");
  // Offsets no file reaches, up to the largest the edit takes.
  for (const std::uint64_t at : {std::uint64_t{0x200000000}, std::uint64_t{0x7FFFFFFFFFFFFFF0},
                                 ~std::uint64_t{0}}) {
    EXPECT_EQ(Dump(s, at, 0x20), "");
    EXPECT_EQ(s.ui.status, "Offset is out of FileSize. (" + FormatHexWide(at) + ">0X1FFFFFFFF)");
  }
}

// The command line gives the same values whole: the file size, node offsets
// and sizes past 32 bits, and Read Memory with 16-digit numbers.
TEST(LargeFiles, CommandLineCarriesExact64BitValues) {
  constexpr std::uint64_t kMdatSize = 0x140000000;
  const Bytes ftyp = test::Ftyp("isom", 0x200, {"isom"});
  const Bytes moov = Box("moov", {test::Mvhd(600, 1234, 2)});
  test::SparseFile file(ftyp.size() + kMdatSize + moov.size(),
                        {{0, Concat({ftyp, LargeBoxHeader("mdat", kMdatSize)})},
                         {ftyp.size() + kMdatSize, moov}});
  const auto r = test::RunInspectBinary("--json --read 0000000140000000 FFFFFFFFFFFFFFFF " +
                                        test::QuoteArg(file.path()));
  ASSERT_EQ(r.status, 0);
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["fileSize"].get<std::uint64_t>(), ftyp.size() + kMdatSize + moov.size());
  EXPECT_EQ(j["tree"][2]["size"].get<std::uint64_t>(), kMdatSize);
  EXPECT_EQ(j["tree"][3]["offset"].get<std::uint64_t>(), ftyp.size() + kMdatSize);
  const auto& read = j["selections"][0];
  EXPECT_EQ(read["status"],
            "Offset+Size is out of FileSize. (0X140000000+0XFFFFFFFFFFFFFFFF > 0X140000088). "
            "Size is Changed(0XFFFFFFFFFFFFFFFF) -> (0X00000088)");
  EXPECT_EQ(read["info"][2]["text"].get<std::string>().substr(0, 34),
            "140000000: 00 00 00 00 00 00 00 00");
}

}  // namespace
}  // namespace tav
