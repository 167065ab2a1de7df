// The RIFF walk: which chunks become nodes, the bounds on malformed input,
// and what the header and index decoders store.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avi/tables.h"
#include "output/format.h"
#include "support/builders.h"
#include "support/inspect.h"
#include "support/riff_builders.h"

namespace tav {
namespace {

using test::Bytes;
using test::Chunk;
using test::ChunkWithSize;
using test::Concat;
using test::List;
using test::Riff;

// Opens `content` in s; the file stays until the result goes (hex dumps reopen it).
std::unique_ptr<test::TempFile> OpenBytes(test::Session& s, const Bytes& content) {
  auto file = std::make_unique<test::TempFile>(content, "clip.avi");
  s.Open(file->path());
  return file;
}

Bytes Payload(std::size_t n, std::uint8_t fill = 0) {
  return Bytes(n, fill);
}

TEST(AviWalk, JunkBeforeRiffThenAvixAndTrailingBytes) {
  const Bytes avi = Riff("AVI ", {List("hdrl", {test::Avih({})})});
  const Bytes avix = Riff("AVIX", {List("movi", {Chunk("00dc", Payload(4))})});
  test::Session s;
  auto f = OpenBytes(s, Concat({Chunk("JUNK", Payload(4)), avi, avix, Chunk("zzzz", Payload(8))}));
  EXPECT_EQ(s.doc.file.formatFlags, 4u);
  EXPECT_EQ(s.TreeText(),
            "clip.avi\n"
            "  JUNK\n"
            "  RIFF AVI \n"
            "    LIST hdrl\n"
            "      avih\n"
            "  RIFF AVIX\n"
            "    LIST movi\n");
  EXPECT_EQ(s.doc.avi->file.riffAviSize, avi.size() - 8);
  EXPECT_EQ(s.doc.avi->file.riffAvixSize, avix.size() - 8);
  EXPECT_TRUE(s.ui.description.empty());
}

TEST(AviWalk, FilesThatAreNotRiffOrNotAvi) {
  const struct {
    const char* what;
    Bytes content;
    const char* message;
    std::size_t nodes;
  } cases[] = {
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, "This is not RIFF Format!!!", 1},
      {"empty", Bytes{}, "This is not RIFF Format!!!", 1},
      {"JUNK alone", Chunk("JUNK", Payload(8)), "This is not RIFF Format!!!", 2},
      {"other chunk first", Concat({Chunk("abcd", Payload(4)), Riff("AVI ", {})}),
       "This is not RIFF Format!!!", 1},
      {"RIFF WAVE", Concat({Chunk("JUNK", Payload(2)), Riff("WAVE", {Chunk("fmt ", Payload(16))})}),
       "This is not AVI File!!!", 2},
  };
  for (const auto& c : cases) {
    test::Session s;
    auto f = OpenBytes(s, c.content);
    EXPECT_EQ(s.doc.file.formatFlags, 0u) << c.what;
    EXPECT_EQ(s.ui.description, std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(s.ui.tree.size(), c.nodes) << c.what;
    EXPECT_TRUE(s.ui.info.empty()) << c.what;
    s.Select(0);  // a file without format bits shows nothing new
    EXPECT_EQ(s.ui.description, std::vector<std::string>{c.message}) << c.what;
  }
}

TEST(AviWalk, OddSizesArePaddedAndEmptyUnknownChunksHidden) {
  // Inside the RIFF form: JUNK of 3 bytes (+1 pad), an unknown chunk of size
  // 0 (no node), an unknown chunk of 5 bytes (+1 pad), an empty JUNK (node).
  test::Session s;
  auto f = OpenBytes(s, Riff("AVI ", {Chunk("JUNK", Payload(3)), Chunk("zero", {}),
                                      Chunk("five", Payload(5)), Chunk("JUNK", {})}));
  ASSERT_EQ(s.doc.registry.avi.size(), 4u);
  const std::uint32_t offsets[] = {0, 12, 32, 46};
  const std::uint32_t sizes[] = {0, 3, 5, 0};
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(s.doc.registry.avi[i].offset, offsets[i]) << i;
    EXPECT_EQ(s.doc.registry.avi[i].size, sizes[i]) << i;
  }
  EXPECT_EQ(s.ui.tree[3].label, "five");
}

// A recording cut short leaves zero bytes where its chunks were to go: a
// run of empty chunks is one node, wherever it lies, and the walk steps
// over it as a whole (over a hole of the file without reading it).
TEST(AviWalk, RunsOfEmptyChunksAreOneNode) {
  const Bytes hdrl = List("hdrl", {test::Avih({})});
  const Bytes strl = List("strl", {test::Strh({}), Payload(800)});
  const Bytes avi = Riff("AVI ", {hdrl});
  struct Case {
    const char* what;
    std::uint64_t fileSize;  // 0: the content as it is; else a sparse file of this size
    Bytes content;
    std::string tree;
    std::uint64_t runAt, runBytes;
  } cases[] = {
      {"a hole of 5 GiB after the RIFF chunk", 5ull << 30, avi,
       "  RIFF AVI \n    LIST hdrl\n      avih\n  0X00000000\n", avi.size(),
       ((5ull << 30) - avi.size()) / 8 * 8},
      {"zeros inside the RIFF form", 0, Riff("AVI ", {hdrl, Payload(4096), Chunk("JUNK", {})}),
       "  RIFF AVI \n    LIST hdrl\n      avih\n    0X00000000\n    JUNK\n", 12 + hdrl.size(),
       4096},
      {"zeros in a stream list", 0, Riff("AVI ", {List("hdrl", {test::Avih({}), strl})}),
       "  RIFF AVI \n    LIST hdrl\n      avih\n      LIST strl\n        strh\n        0X00000000\n",
       12 + 12 + 64 + 12 + 64, 800},
  };
  for (const auto& c : cases) {
    test::Session s;
    std::unique_ptr<test::TempFile> file;
    std::unique_ptr<test::SparseFile> sparse;
    if (c.fileSize) {
      sparse = std::make_unique<test::SparseFile>(
          c.fileSize, std::vector<std::pair<std::uint64_t, Bytes>>{{0, c.content}});
      s.Open(sparse->path());
    } else {
      file = OpenBytes(s, c.content);
    }
    const std::string tree = s.TreeText();
    ASSERT_EQ(tree.substr(tree.find('\n') + 1), c.tree) << c.what;
    const int run = s.FindNode("0X00000000");
    EXPECT_EQ(LookupChunkNode(s.doc, run).offset, c.runAt) << c.what;
    s.Select(run);
    const auto& d = s.ui.description;
    ASSERT_GE(d.size(), 2u) << c.what;
    EXPECT_EQ(d[d.size() - 2], "Empty chunks : " + FormatCount64(c.runBytes / 8)) << c.what;
    EXPECT_EQ(d.back(), "Zero bytes   : " + FormatCount64(c.runBytes)) << c.what;
    EXPECT_EQ(s.ui.sizeEdit, FormatHexPlain(std::min<std::uint64_t>(c.runBytes, 0x40000)))
        << c.what;
  }
}

TEST(AviWalk, ListOfUnknownTypeIsALeafAtItsTypeField) {
  const Bytes hdrl = List("hdrl", {List("rec ", {Chunk("00dc", Payload(4))}), test::Avih({})});
  const Bytes file = Riff("AVI ", {hdrl, List("rec ", {})});
  test::Session s;
  auto f = OpenBytes(s, file);
  EXPECT_EQ(s.TreeText(),
            "clip.avi\n"
            "  RIFF AVI \n"
            "    LIST hdrl\n"
            "      rec \n"
            "      avih\n"
            "    rec \n");
  const AviNodeEntry leaf = s.doc.registry.avi[2];
  EXPECT_EQ(leaf.offset, 24u + 8u);  // the inner LIST's type field
  EXPECT_EQ(leaf.size, 0u);
  EXPECT_EQ(leaf.type, FourCC("rec "));
  EXPECT_EQ(leaf.listType, 0u);
  s.Select(3);
  EXPECT_EQ(s.ui.description, (std::vector<std::string>{
                                  "Start offset : 32 (0X00000020)",
                                  "Chunk ID     : rec  (0X72656320)",
                                  "Chunk Size   : 0 (0X00000000)",
                                  std::string(40, '-'),
                              }));
  EXPECT_EQ(s.ui.sizeEdit, "8");
  EXPECT_EQ(s.ui.offsetEdit, "20");
  ASSERT_EQ(s.ui.info.size(), 3u);  // header, rule, one line of 8 bytes
  EXPECT_EQ(s.ui.info[2].text.substr(0, 33), "00000020: 72 65 63 20 30 30 64 63");
}

// Two streams whose super indexes point into movi out of order; the movi
// node gets one child per "ix" chunk pointed to, in ascending offset order.
Bytes MoviFile(const std::vector<std::uint64_t>& stream0,
               const std::vector<std::uint64_t>& stream1) {
  auto slots = [](const std::vector<std::uint64_t>& offsets) {
    std::vector<test::IndxSlot> out;
    for (auto o : offsets) out.push_back({o, 24, 10});
    return out;
  };
  const Bytes hdrl = List(
      "hdrl",
      {test::Avih({}),
       List("strl", {test::Strh({}), test::Indx(4, static_cast<std::uint32_t>(stream0.size()),
                                                "00dc", slots(stream0))}),
       List("strl",
            {test::Strh({.type = "auds", .handler = "mp3 "}),
             test::Indx(4, static_cast<std::uint32_t>(stream1.size()), "01wb", slots(stream1))})});
  const Bytes movi = List(
      "movi", {Chunk("ix01", Payload(24)), Chunk("00dc", Payload(6)), Chunk("ix00", Payload(24)),
               Chunk("ix01", Payload(24)), Chunk("ix00", Payload(24))});
  return Riff("AVI ", {hdrl, movi, test::Idx1({})});
}

TEST(AviWalk, MoviChildrenComeFromSuperIndexOffsetsInAscendingOrder) {
  // First pass with placeholders to learn where the chunks land.
  const Bytes probe = MoviFile({1, 1, 1}, {1, 1, 1, 1, 1});
  const std::size_t movi = test::FindTag(probe, "movi");
  const std::uint64_t a = test::FindTag(probe, "ix01", movi);
  const std::uint64_t media = test::FindTag(probe, "00dc", movi);
  const std::uint64_t b = test::FindTag(probe, "ix00", movi);
  const std::uint64_t c = test::FindTag(probe, "ix01", b);
  const std::uint64_t d = test::FindTag(probe, "ix00", c);
  const std::uint64_t idx1 = test::FindTag(probe, "idx1", d);
  // Stream 1 also points at a media chunk, before movi, and past it; stream
  // 0 names d twice, and stream 1 names c, which is one node all the same.
  const Bytes file = MoviFile({d, b, d}, {c, media, 5, a, idx1});
  ASSERT_EQ(file.size(), probe.size());
  test::Session s;
  auto f = OpenBytes(s, file);
  const int moviNode = s.FindNode("LIST movi");
  ASSERT_GT(moviNode, 0);
  std::vector<std::uint32_t> children;
  for (std::size_t i = 0; i < s.ui.tree.size(); ++i)
    if (s.ui.tree[i].parent == moviNode) children.push_back(s.doc.registry.avi[i - 1].offset);
  EXPECT_EQ(children, (std::vector<std::uint32_t>{
                          static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
                          static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(d)}));
  EXPECT_EQ(s.ui.tree[moviNode + 1].label, "ix01");
  EXPECT_EQ(s.doc.registry.avi[moviNode].size, 24u);
  EXPECT_EQ(s.doc.avi->file.superIndexEntryTotal, 8u);
}

TEST(AviWalk, RegistryLimitStopsNodesNotTables) {
  Bytes junks;
  for (int i = 0; i < 1100; ++i) junks = Concat({junks, Chunk("JUNK", {})});
  test::Session s;
  auto f = OpenBytes(s, Riff("AVI ", {junks, test::Idx1({{"00dc", 0x10}, {"00dc", 0}})}));
  EXPECT_EQ(s.doc.file.nodeCount, 1024);
  EXPECT_EQ(s.ui.tree.size(), 1025u);
  EXPECT_EQ(s.doc.avi->file.videoEntryCount, 2u);
  EXPECT_EQ(s.doc.avi->file.keyFrameCount, 1u);
}

TEST(AviWalk, SizesThatRunPastTheirContainer) {
  const Bytes hdrl = List("hdrl", {test::Avih({.totalFrames = 7})});
  const struct {
    const char* what;
    Bytes content;
    const char* tree;
  } cases[] = {
      // A cut-off file: the RIFF size claims more than the file holds.
      {"truncated RIFF", ChunkWithSize("RIFF", 1000000, Concat({{'A', 'V', 'I', ' '}, hdrl})),
       "clip.avi\n  RIFF AVI \n    LIST hdrl\n      avih\n"},
      // A JUNK size that would carry the position past 0xFFFFFFFF ends the RIFF walk.
      {"huge child", Riff("AVI ", {ChunkWithSize("JUNK", 0xFFFFFFF0u, {}), hdrl}),
       "clip.avi\n  RIFF AVI \n    JUNK\n"},
      // A list too short to hold a header has no children.
      {"short list", Riff("AVI ", {ChunkWithSize("LIST", 4, {'h', 'd', 'r', 'l'}), hdrl}),
       "clip.avi\n  RIFF AVI \n    LIST hdrl\n    LIST hdrl\n      avih\n"},
      // A list whose size runs past the RIFF: its children are read up to the RIFF's end.
      {"list past RIFF",
       Concat({Riff("AVI ",
                    {ChunkWithSize("LIST", 500, Concat({{'h', 'd', 'r', 'l'}, test::Avih({})}))}),
               Chunk("JUNK", Payload(16))}),
       "clip.avi\n  RIFF AVI \n    LIST hdrl\n      avih\n  JUNK\n"},
  };
  for (const auto& c : cases) {
    test::Session s;
    auto f = OpenBytes(s, c.content);
    EXPECT_EQ(s.doc.file.formatFlags, 4u) << c.what;
    EXPECT_EQ(s.TreeText(), c.tree) << c.what;
  }
}

TEST(AviWalk, DeeplyNestedListsDoNotExhaustTheStack) {
  // LIST inside LIST, 12 bytes each, 100,000 deep.
  constexpr std::uint32_t kDepth = 100000;
  Bytes file;
  test::PutText(file, "RIFF");
  test::PutU32LE(file, 4 + 12 * kDepth);
  test::PutText(file, "AVI ");
  for (std::uint32_t i = 0; i < kDepth; ++i) {
    test::PutText(file, "LIST");
    test::PutU32LE(file, 4 + 12 * (kDepth - 1 - i));
    test::PutText(file, "hdrl");
  }
  test::Session s;
  auto f = OpenBytes(s, file);
  EXPECT_EQ(s.doc.file.formatFlags, 4u);
  // The RIFF node, a bounded number of list nodes, and a leaf where the walk stopped.
  ASSERT_LT(s.ui.tree.size(), 100u);
  EXPECT_EQ(s.ui.tree.back().label, "hdrl");
  EXPECT_EQ(s.ui.tree.back().depth, s.ui.tree[s.ui.tree.size() - 2].depth + 1);
}

TEST(AviWalk, EveryStreamKeepsItsOwnRecordsPastTen) {
  Bytes strls;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "stream " + std::to_string(i);
    Bytes text(name.begin(), name.end());
    text.push_back(0);
    strls = Concat({strls, List("strl", {test::Strh({.length = 100u + i}), Chunk("strn", text)})});
  }
  test::Session s;
  auto f = OpenBytes(s, Riff("AVI ", {List("hdrl", {test::Avih({}), strls})}));
  ASSERT_EQ(s.doc.avi->streamCount, 12);
  EXPECT_EQ(StrhAt(*s.doc.avi, 11).dwLength, 111u);
  EXPECT_EQ(StrhAt(*s.doc.avi, 11).name, "stream 11");
  EXPECT_EQ(StrhAt(*s.doc.avi, 3).name, "stream 3");
  // The strn node of the twelfth stream shows that stream's name.
  int strn = -1;
  for (int i = 0; i < 12; ++i) strn = s.FindNode("strn", strn + 1);
  ASSERT_GT(strn, 0);
  EXPECT_EQ(s.doc.registry.avi[strn - 1].tableIndex, 11);
  s.Select(strn);
  EXPECT_EQ(s.ui.description.back(), " stream name      : stream 11");
  s.Select(strn - 2);  // its LIST strl
  EXPECT_EQ(s.ui.description[5], "[ Stream Header LIST [11] ]");
}

// idx1 entries by kind and flags, in two idx1 chunks; with the default
// scratch buffer and with one so small that the index is read in pieces.
TEST(AviWalk, Idx1KeyFramesByFlagBitAcrossTwoChunksAndPieces) {
  const Bytes first = test::Idx1({
      {"00dc", 0x10, 4, 100},   // key frame
      {"00dc", 0x12, 108, 50},  // key frame as some muxers write it
      {"00db", 0x00, 166, 50},
      {"01wb", 0x10, 224, 30},  // audio
      {"00dc", 0x02, 262, 40},
      {"00ix", 0x10, 0, 0},  // ignored
      {"00pc", 0x10, 0, 0},  // ignored
      {"ixdc", 0x10, 0, 0},  // no leading digits: ignored
      {"0adc", 0x10, 0, 0},  // one digit only: ignored
  });
  const Bytes second = test::Idx1({{"00dc", 0x00, 310, 8}, {"00dc", 0x10, 326, 8}});
  const Bytes file = Riff("AVI ", {List("hdrl", {test::Avih({})}), first, second});
  const std::size_t secondAt = test::FindTag(file, "idx1", test::FindTag(file, "idx1") + 4);
  for (const std::uint32_t scratch : {kScratchBufferSize, 48u}) {
    test::Session s;
    s.doc.scratch = ScratchBuffer(scratch);
    auto f = OpenBytes(s, file);
    const AviFileRecord& r = s.doc.avi->file;
    EXPECT_EQ(r.videoEntryCount, 6u) << scratch;
    EXPECT_EQ(r.audioEntryCount, 1u) << scratch;
    EXPECT_EQ(r.keyFrameCount, 3u) << scratch;
    EXPECT_EQ(r.idx1KeyList, (std::vector<std::uint32_t>{0, 1, 5})) << scratch;
    ASSERT_EQ(r.idx1VideoList.size(), 6u);
    EXPECT_EQ(r.idx1VideoList[1].dwFlags, 0x12u);
    EXPECT_EQ(r.idx1VideoList[3].dwChunkOffset, 262u);
    EXPECT_EQ(r.idx1VideoList[5].entryIndex, 1u);  // the second entry of the second idx1
    ASSERT_EQ(s.doc.avi->idx1.size(), 2u);
    EXPECT_EQ(s.doc.avi->idx1[1].payloadOffset, secondAt + 8);
    // Each idx1 node lists its own entries, numbered as the file's video entries.
    s.Select(s.FindNode("idx1"));
    const auto& d = s.ui.description;
    ASSERT_GT(d.size(), 13u);
    EXPECT_EQ(d[7], "   Audio Sample Count  : 1");
    EXPECT_EQ(d[9], "   Total Sample Count  : 4");
    EXPECT_EQ(d[10], "   KeySample Count     : 2");
    s.Select(s.FindNode("idx1", s.FindNode("idx1") + 1));
    EXPECT_EQ(d[7], "   Audio Sample Count  : 0");
    EXPECT_EQ(d[9], "   Total Sample Count  : 2");
    EXPECT_EQ(d[10], "   KeySample Count     : 1");
    EXPECT_EQ(d[13], "Sample #6   : (" +
                         FormatHex32(static_cast<std::uint32_t>(secondAt + 24)) + ")");
  }
}

TEST(AviWalk, SuperIndexEntriesAreSizedByTheChunk) {
  const struct {
    const char* what;
    Bytes indx;
    std::vector<std::uint64_t> offsets;  // entries kept
  } cases[] = {
      {"empty first slot", test::Indx(4, 1, "00dc", {{0}, {0x1234, 8, 1}}), {0x1234}},
      {"unfilled entries stay zero",
       test::Indx(4, 3, "00dc", {{0x10}, {0}, {0x20}, {0}}),
       {0x10, 0x20, 0}},
      {"count beyond the slots", test::Indx(4, 0xFFFFFFFF, "00dc", {{0x10}, {0x20}}), {0x10, 0x20}},
      {"no longs per entry", test::Indx(0, 2, "00dc", {{0x10}, {0x20}}), {}},
      {"64-bit offset", test::Indx(4, 1, "00dc", {{0x100000010ull}}), {0x100000010ull}},
  };
  for (const auto& c : cases) {
    for (const std::uint32_t scratch : {kScratchBufferSize, 40u}) {
      test::Session s;
      s.doc.scratch = ScratchBuffer(scratch);
      auto f = OpenBytes(s, Riff("AVI ", {List("hdrl", {List("strl", {test::Strh({}), c.indx})})}));
      std::vector<std::uint64_t> offsets;
      for (const IndxEntry& e : IndxAt(*s.doc.avi, 0).entries) offsets.push_back(e.qwOffset);
      EXPECT_EQ(offsets, c.offsets) << c.what << " " << scratch;
    }
  }
}

TEST(AviWalk, StreamFormatsAndFrameRate) {
  const Bytes strlVideo1 =
      List("strl", {test::Strh({.handler = "DIVX", .scale = 1001, .rate = 30000}),
                    test::StrfVideo(320, 240, "DIVX")});
  const Bytes strlVideo2 = List("strl", {test::Strh({.handler = "XVID", .scale = 1, .rate = 25}),
                                         test::StrfVideo(640, 360, "XVID")});
  // A strf before its strh stores nothing.
  const Bytes strlEarly =
      List("strl", {test::StrfVideo(1, 1, "MJPG"), test::Strh({.type = "txts"})});
  test::Session s;
  auto f = OpenBytes(s, Riff("AVI ", {List("hdrl", {strlVideo1, strlVideo2, strlEarly})}));
  const AviState& avi = *s.doc.avi;
  EXPECT_EQ(avi.file.videoRate, 25u);
  EXPECT_EQ(avi.file.frameRate, 25.0f);
  EXPECT_EQ(avi.file.videoFormat.biWidth, 640);
  EXPECT_FLOAT_EQ(avi.file.aspectRatio, 640.0f / 360.0f);
  EXPECT_EQ(StrhAt(avi, 0).fccHandler, FourCC("DIVX"));
  EXPECT_EQ(StrhAt(avi, 0).dwRate, 30000u);

  test::Session zero;
  auto g =
      OpenBytes(zero, Riff("AVI ", {List("hdrl", {List("strl", {test::Strh({.scale = 0})})})}));
  EXPECT_EQ(zero.doc.avi->file.frameRate, -1.0f);
}

TEST(AviWalk, OpeningAnotherFileLeavesNothingOfTheFirst) {
  test::Session s;
  auto f = OpenBytes(
      s, Riff("AVI ", {List("hdrl", {List("strl", {test::Strh({}), Chunk("strn", {'a', 0})})}),
                       test::Idx1({{"00dc", 0x10}})}));
  ASSERT_EQ(s.doc.avi->file.keyFrameCount, 1u);
  auto g = OpenBytes(s, Riff("AVI ", {}));
  EXPECT_EQ(s.doc.avi->streamCount, 0);
  EXPECT_TRUE(s.doc.avi->strh.empty());
  EXPECT_TRUE(s.doc.avi->file.idx1KeyList.empty());
  EXPECT_EQ(s.doc.avi->file.keyFrameCount, 0u);
  EXPECT_EQ(s.TreeText(), "clip.avi\n  RIFF AVI \n");
}

}  // namespace
}  // namespace tav
