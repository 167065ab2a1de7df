// Whatever a file claims, the walks stay bounded: nesting is as deep as the
// format's containers allow, every byte is walked at most once per nesting
// level, and nothing is allocated for entries the bytes do not hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "avi/tables.h"
#include "iso/walk/tables.h"
#include "support/inspect.h"
#include "support/iso_builders.h"
#include "support/iso_entries.h"
#include "support/iso_fragments.h"
#include "support/riff_builders.h"

namespace tav {
namespace {

using test::Box;
using test::BoxWithSize;
using test::Bytes;
using test::Concat;

std::unique_ptr<test::TempFile> OpenBytes(test::Session& s, const Bytes& content,
                                          std::string_view name = "clip.mp4") {
  auto file = std::make_unique<test::TempFile>(content, name);
  s.Open(file->path());
  return file;
}

int TreeDepth(const test::Session& s) {
  int depth = 0;
  for (const auto& node : s.ui.tree) depth = std::max(depth, node.depth);
  return depth;
}

// A movie box holding a chain of `depth` boxes, each the only child of the
// one before, their types taken in turn from `types`.
Bytes NestedChain(const std::vector<std::string_view>& types, std::uint32_t depth) {
  Bytes b;
  const std::uint32_t total = 8 * (depth + 1);
  test::PutU32BE(b, total);
  test::PutText(b, "moov");
  for (std::uint32_t i = 0; i < depth; ++i) {
    test::PutU32BE(b, total - 8 * (i + 1));
    test::PutText(b, types[i % types.size()]);
  }
  return b;
}

TEST(BoundedWalks, IsoNestingStopsAtTheDepthOfTheFormat) {
  // Every container the walks enter, nested in itself and in each other,
  // 20,000 boxes deep: the walks follow the format's own hierarchy (moov,
  // trak, mdia, minf, stbl, stsd, an entry, wave, esds) and nothing deeper.
  const std::vector<std::string_view> containers = {"moov", "trak", "mdia", "minf", "dinf", "dref",
                                                    "stbl", "stsd", "mp4a", "wave", "avc1", "mp4v",
                                                    "mp4s", "sevc", "udta", "tref", "edts"};
  std::vector<std::vector<std::string_view>> chains;
  for (auto type : containers) chains.push_back({type});
  chains.push_back(containers);
  chains.push_back({"trak", "mdia", "minf", "stbl", "stsd", "mp4a", "wave"});
  for (const auto& chain : chains) {
    test::Session s;
    const Bytes file = NestedChain(chain, 20000);
    auto f = OpenBytes(s, file);
    EXPECT_EQ(s.doc.file.formatFlags, 1u) << chain.front();
    EXPECT_LE(TreeDepth(s), 10) << chain.front();
    EXPECT_LE(s.doc.file.nodeCount, static_cast<std::int32_t>(file.size() / 8)) << chain.front();
  }
}

TEST(BoundedWalks, IsoChildrenRunningPastTheirContainerAreWalkedInsideIt) {
  // Tracks of 16 bytes, each holding only the header of a media box that
  // claims nearly 4 GiB. Walked as far as it claims, every media box would
  // take all the later tracks as its children: n * n / 2 nodes.
  constexpr int kTracks = 2000;
  Bytes tracks;
  for (int i = 0; i < kTracks; ++i)
    tracks = Concat({tracks, BoxWithSize("trak", 16, BoxWithSize("mdia", 0xFFFFFF00u, {}))});
  const Bytes file = Box("moov", tracks);
  test::Session s;
  auto f = OpenBytes(s, file);
  EXPECT_EQ(s.doc.file.nodeCount, 1 + 2 * kTracks);
  EXPECT_EQ(s.doc.iso->tables.mdiaCount, static_cast<std::uint32_t>(kTracks));
  // Each media box keeps the size it declares.
  const int mdia = s.FindNode("mdia");
  ASSERT_GT(mdia, 0);
  EXPECT_EQ(LookupBoxNode(s.doc, mdia).size, 0xFFFFFF00u);
}

TEST(BoundedWalks, IsoTablesRunningPastTheirContainerDecodeOnlyItsBytes) {
  // Sample size boxes, each the last child of its own sample table box and
  // claiming 2 GiB. Decoded as far as they claim, they would hold n * n / 2
  // sample sizes for a file of n boxes; inside their containers each holds one.
  constexpr int kTables = 1500;
  Bytes stsz;
  test::PutU32BE(stsz, 0);           // version/flags
  test::PutU32BE(stsz, 0);           // sample size: one size per sample follows
  test::PutU32BE(stsz, 0xFFFFFFFF);  // sample count
  test::PutU32BE(stsz, 7);
  Bytes stbls;
  for (int i = 0; i < kTables; ++i)
    stbls = Concat({stbls, Box("stbl", {BoxWithSize("stsz", 0x7FFFFFFF, stsz)})});
  const Bytes file = Box("moov", {Box("trak", {Box("mdia", {Box("minf", stbls)})})});
  test::Session s;
  auto f = OpenBytes(s, file);
  const auto& table = s.doc.iso->tables.stszTable;
  ASSERT_EQ(table.count, static_cast<std::uint32_t>(kTables));
  std::size_t sizes = 0;
  for (std::uint32_t i = 0; i < table.count; ++i)
    sizes += table.At(static_cast<std::int32_t>(i)).sizes.size();
  EXPECT_EQ(sizes, static_cast<std::size_t>(kTables));
  EXPECT_EQ(table.At(0).sampleCount, 0xFFFFFFFFu);
  EXPECT_EQ(table.At(0).sizes, std::vector<std::uint32_t>{7});
}

// Boxes cut to their header cost their nodes and no record: a thousand of
// each type in a row keep no row of their table, and the box after them
// keeps its own.
TEST(BoundedWalks, IsoBoxesCutToTheirHeaderKeepNoRow) {
  constexpr int kBoxes = 1000;
  const auto cut = [](std::string_view type) {
    Bytes b;
    for (int i = 0; i < kBoxes; ++i) b = Concat({b, Box(type, Bytes{})});
    return b;
  };
  Bytes stsd;
  test::PutU32BE(stsd, 0);
  test::PutU32BE(stsd, kBoxes + 1);
  stsd = Box("stsd", Concat({stsd, cut("avc1"), test::VisualEntry("avc1", 64, 48, "")}));
  const Bytes moov = Box(
      "moov",
      {cut("mvhd"), test::Mvhd(600, 0, 2),
       Box("trak", {cut("tkhd"), test::Tkhd({.trackId = 7}),
                    Box("mdia", {cut("mdhd"), cut("hdlr"),
                                 Box("minf", {Box("stbl", Concat({stsd, cut("ctts")}))})})})});
  const Bytes moof =
      Box("moof", {Box("traf", Concat({test::Tfhd({.trackId = 7}), cut("trun")}))});
  test::Session s;
  auto f = OpenBytes(s, Concat({cut("ftyp"), moov, moof}));
  const IsoTables& t = s.doc.iso->tables;
  struct Case {
    const char* type;
    std::uint32_t count;  // boxes met
    std::size_t rows;     // rows kept
  } cases[] = {
      {"ftyp", t.ftypTable.count, t.ftypTable.rows.size()},
      {"mvhd", t.mvhdTable.count, t.mvhdTable.rows.size()},
      {"tkhd", t.tkhdTable.count, t.tkhdTable.rows.size()},
      {"mdhd", t.mdhdTable.count, t.mdhdTable.rows.size()},
      {"hdlr", t.hdlrTable.count, t.hdlrTable.rows.size()},
      {"avc1", t.avc1Table.count, t.avc1Table.rows.size()},
      {"ctts", t.listedTable.count, t.listedTable.rows.size()},
      {"trun", t.trunTable.count, t.trunTable.rows.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Each type but these has one whole box after the cut ones.
    const std::string_view type = c.type;
    const bool oneWhole =
        type != "ftyp" && type != "mdhd" && type != "hdlr" && type != "ctts" && type != "trun";
    EXPECT_EQ(c.count, static_cast<std::uint32_t>(kBoxes + (oneWhole ? 1 : 0)));
    EXPECT_LE(c.rows, oneWhole ? 1u : 0u);
  }
  EXPECT_EQ(t.mvhdTable.At(kBoxes).timescale, 600u);
  EXPECT_EQ(t.tkhdTable.At(kBoxes).trackId, 7u);
  EXPECT_EQ(t.tkhdTable.At(kBoxes - 1).trackId, 0u);
  EXPECT_EQ(t.avc1Table.At(kBoxes).fields.width, 64u);
}

TEST(BoundedWalks, MoviListsTakeOnlyTheIndexOffsetsInsideThem) {
  // Two RIFF chunks with a movi list each; the super index points into both
  // and at a chunk outside any movi list.
  using test::Chunk;
  using test::List;
  const auto ix = [](std::uint8_t tag) { return Chunk("ix00", Bytes(24, tag)); };
  const auto build = [&](std::vector<test::IndxSlot> slots) {
    const Bytes hdrl = List(
        "hdrl", {test::Avih({}), List("strl", {test::Strh({}), test::Indx(4, 4, "00dc", slots)})});
    return Concat({test::Riff("AVI ", {hdrl, List("movi", {ix(1), ix(2)}), Chunk("JUNK", ix(9))}),
                   test::Riff("AVIX", {List("movi", {ix(3)})})});
  };
  const Bytes probe = build({{1}, {1}, {1}, {1}});
  const std::size_t first = test::FindTag(probe, "ix00", test::FindTag(probe, "movi"));
  const std::size_t second = first + 32;
  const std::size_t outside = test::FindTag(probe, "ix00", second + 8);
  const std::size_t avix = test::FindTag(probe, "ix00", test::FindTag(probe, "AVIX"));
  const Bytes file = build({{avix}, {outside}, {second}, {first}});
  ASSERT_EQ(file.size(), probe.size());
  test::Session s;
  auto f = OpenBytes(s, file, "clip.avi");
  EXPECT_EQ(s.TreeText(),
            "clip.avi\n  RIFF AVI \n    LIST hdrl\n      avih\n      LIST strl\n        strh\n"
            "        indx\n    LIST movi\n      ix00\n      ix00\n    JUNK\n  RIFF AVIX\n"
            "    LIST movi\n      ix00\n");
  const int moviX = s.FindNode("LIST movi", s.FindNode("RIFF AVIX"));
  EXPECT_EQ(LookupChunkNode(s.doc, moviX + 1).offset, avix);
}

}  // namespace
}  // namespace tav
