// ISO detection, the top-level walk, the container walks and the table
// indexes their nodes carry.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/document.h"
#include "iso/walk/boxes.h"
#include "iso/walk/tables.h"
#include "output/format.h"
#include "support/inspect.h"
#include "support/iso_builders.h"
#include "support/riff_builders.h"

namespace tav {
namespace {

using test::Box;
using test::Box64;
using test::BoxWithSize;
using test::Bytes;
using test::Concat;

// The tree below the root, one node a line, indented by depth.
std::string TreeBelowRoot(const test::Session& s) {
  const std::string all = s.TreeText();
  return all.substr(all.find('\n') + 1);
}

// A box in the 64-bit size form with a 64-bit size of our choosing.
Bytes LargeBoxWithSize(std::string_view type, std::uint64_t size, const Bytes& payload) {
  Bytes b;
  test::PutU32BE(b, 1);
  test::PutText(b, type);
  test::PutU64BE(b, size);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

const Bytes kFtyp = test::Ftyp("isom", 0x200, {"isom", "mp41"});
const Bytes kMoov = Box("moov", {test::Mvhd(1000, 5000, 2)});
const Bytes kMdat = Box("mdat", Bytes(20, 0xAB));
const Bytes kFree = Box("free", Bytes{});

TEST(IsoDetection, OutcomesAndTopLevelTree) {
  struct Case {
    const char* name;
    Bytes content;
    std::uint32_t formatFlags;
    std::string tree;
  } cases[] = {
      {"empty file", {}, 0, ""},
      // A box of size 0 runs to the end of the file: the last top-level box.
      {"a file-type box of size 0 runs to the end", BoxWithSize("ftyp", 0, Bytes(16, 0)), 2,
       "  ftyp\n"},
      {"movie after media data; boxes after the movie are walked",
       Concat({kFtyp, kMdat, kMoov, kFree}), 1, "  ftyp\n  mdat\n  moov\n    mvhd\n  free\n"},
      {"movie without media data", Concat({kFtyp, kMoov}), 1, "  ftyp\n  moov\n    mvhd\n"},
      {"last box of size 0 after the movie", Concat({kFtyp, kMoov, BoxWithSize("mdat", 0, kMdat)}),
       1, "  ftyp\n  moov\n    mvhd\n  mdat\n"},
      // A recorder that crashed leaves the media data and no movie box: its
      // boxes are shown, and the summary says the movie box is missing.
      {"no movie, media data to the end", Concat({kFtyp, kMdat, BoxWithSize("free", 0, {})}), 2,
       "  ftyp\n  mdat\n  free\n"},
      {"no movie, a size of 5 ends the walk", Concat({kFtyp, kMdat, BoxWithSize("free", 5, {})}),
       2, "  ftyp\n  mdat\n"},
      {"no movie", Concat({kFtyp, kMdat}), 2, "  ftyp\n  mdat\n"},
      {"no movie, the movie box inside the media data",
       Concat({kFtyp, BoxWithSize("mdat", 8 + kMdat.size() + kMoov.size(), Concat({kMdat, kMoov}))}),
       2, "  ftyp\n  mdat\n"},
      {"a file-type box alone", kFtyp, 2, "  ftyp\n"},
      {"a first box of no known type is not ISO", Concat({Box("abcd", Bytes(4, 0)), kMoov}), 0, ""},
      // Segments: any box of the top level may come first.
      {"a media segment opening with a movie fragment", Concat({Box("moof", {}), kMdat}), 2,
       "  moof\n  mdat\n"},
      {"a segment opening with an event message", Concat({Box("emsg", Bytes(4, 0)), Box("moof", {}), kMdat}),
       2, "  emsg\n  moof\n  mdat\n"},
      {"a segment opening with a producer reference time", Concat({Box("prft", Bytes(4, 0)), Box("moof", {})}),
       2, "  prft\n  moof\n"},
      {"an index segment: segment indexes alone", Concat({Box("sidx", Bytes(4, 0)), Box("sidx", Bytes(4, 0))}),
       2, "  sidx\n  sidx\n"},
      {"padding, then fragments", Concat({kFree, Box("moof", {}), kMdat}), 2,
       "  free\n  moof\n  mdat\n"},
      {"padding alone is not ISO", Concat({kFree, Box("skip", Bytes(4, 0))}), 0, ""},
      {"padding and a box of no known type are not ISO", Concat({kFree, Box("abcd", Bytes(4, 0))}),
       0, ""},
      {"a box of no known type before the movie is stepped over",
       Concat({kFtyp, Box("abcd", Bytes(4, 0)), kMoov}), 1, "  ftyp\n  abcd\n  moov\n    mvhd\n"},
      {"unknown top-level type is a plain node", Concat({kMoov, Box("abcd", Bytes(4, 0))}), 1,
       "  moov\n    mvhd\n  abcd\n"},
      {"64-bit media data is stepped over with its 64-bit size",
       Concat({kFtyp, Box64("mdat", Bytes(40, 0)), kMoov}), 1,
       "  ftyp\n  mdat\n  moov\n    mvhd\n"},
      // The free box right after the 16-byte header is what a walk that
      // kept only the low 32 bits of the size (0x10) would find next.
      {"64-bit size past 32 bits: the box is added and the walk ends",
       Concat({kFtyp, kMoov, LargeBoxWithSize("mdat", 0x100000010ull, kFree)}), 1,
       "  ftyp\n  moov\n    mvhd\n  mdat\n"},
      {"64-bit size below 16 is no box", Concat({kMoov, LargeBoxWithSize("free", 12, {}), kFree}),
       1, "  moov\n    mvhd\n"},
  };
  for (const auto& c : cases) {
    test::TempFile file(c.content, "clip.mp4");
    test::Session s;
    s.Open(file.path());
    EXPECT_EQ(s.doc.file.formatFlags, c.formatFlags) << c.name;
    EXPECT_EQ(TreeBelowRoot(s), c.tree) << c.name;
  }
}

// The RIFF size of an AVI file can spell "moov" (0x766F6F6D is a size of
// about 1.9 GiB): read as a box header that is a movie box at offset 0.
TEST(IsoDetection, ARiffHeaderIsNeverReadAsBoxes) {
  Bytes avi = test::Riff("AVI ", {test::List("hdrl", {test::Chunk("avih", test::Avih({}))})});
  std::copy_n("moov", 4, avi.begin() + 4);
  test::TempFile file(avi, "clip.avi");
  test::Session s;
  s.Open(file.path());
  EXPECT_EQ(s.doc.file.formatFlags, kFormatAvi);
  EXPECT_EQ(TreeBelowRoot(s).substr(0, 11), "  RIFF AVI ");
}

// Boxes that keep no row leave gaps in a table's indexes: every other
// index still finds its own row, a gap and an index past the count the
// empty record.
TEST(RecordTable, GapsLeaveEachRowItsIndex) {
  RecordTable<MdhdRecord> table;
  // 'r': a box with a row (its timescale is its index), '-': none.
  const std::string layout = "r--r-rr---r";
  for (std::size_t i = 0; i < layout.size(); ++i) {
    table.Open({i, 8, 0}).timescale = static_cast<std::uint32_t>(100 + i);
    if (layout[i] == 'r')
      table.Advance();
    else
      table.AdvanceWithoutRow();
  }
  EXPECT_EQ(table.count, layout.size());
  EXPECT_EQ(table.rows.size(), 5u);
  for (std::size_t i = 0; i <= layout.size(); ++i) {
    const bool row = i < layout.size() && layout[i] == 'r';
    EXPECT_EQ(table.At(static_cast<std::int32_t>(i)).timescale, row ? 100 + i : 0) << i;
  }
  EXPECT_EQ(table.At(-1).timescale, 0u);
}

TEST(IsoWalk, NodesCarryTheRealOffsetsAndSizesOf64BitBoxes) {
  // moov and mvhd both in the 64-bit form: children start after 16 bytes.
  const Bytes mvhd = test::Mvhd(600, 1200, 7);
  Bytes mvhd64 = LargeBoxWithSize("mvhd", mvhd.size() + 8, Bytes(mvhd.begin() + 8, mvhd.end()));
  const Bytes content = Concat({kFtyp, Box64("mdat", Bytes(3, 1)), Box64("moov", mvhd64)});
  test::TempFile file(content);
  test::Session s;
  s.Open(file.path());
  ASSERT_EQ(TreeBelowRoot(s), "  ftyp\n  mdat\n  moov\n    mvhd\n");
  const std::uint32_t mdatAt = static_cast<std::uint32_t>(kFtyp.size());
  const IsoNodeEntry mdat = LookupBoxNode(s.doc, 2);
  EXPECT_EQ(mdat.offset, mdatAt);
  EXPECT_EQ(mdat.size, 19u);
  const IsoNodeEntry moov = LookupBoxNode(s.doc, 3);
  EXPECT_EQ(moov.offset, mdatAt + 19);
  EXPECT_EQ(moov.size, 16 + mvhd64.size());
  const IsoNodeEntry node = LookupBoxNode(s.doc, 4);
  EXPECT_EQ(node.offset, moov.offset + 16);
  EXPECT_EQ(node.size, mvhd64.size());
  EXPECT_EQ(s.doc.iso->tables.mvhdTable.At(0).timescale, 600u);
  EXPECT_EQ(s.doc.iso->tables.mvhdTable.At(0).nextTrackId, 7u);
}

TEST(IsoWalk, APositionPast32BitsEndsTheWalkWithoutRevisiting) {
  // moov claims nearly 4 GiB; its free child claims enough to carry the next
  // position past 0xFFFFFFFF, which 32-bit arithmetic would wrap to offset 32.
  const Bytes moov = BoxWithSize("moov", 0xFFFFFFF0, BoxWithSize("free", 0xFFFFFF00, {}));
  test::TempFile file(Concat({kFtyp, moov}));
  test::Session s;
  s.Open(file.path());
  EXPECT_EQ(s.doc.file.formatFlags, 1u);
  EXPECT_EQ(TreeBelowRoot(s), "  ftyp\n  moov\n    free\n");
}

TEST(IsoWalk, HeadersThatAreNoBoxEndOnlyTheirContainer) {
  // A bad child ends its track's walk; the next track is walked all the same.
  for (std::uint32_t badSize : {0u, 2u, 7u}) {
    const Bytes trak1 = Box("trak", {test::Tkhd({.trackId = 1}), BoxWithSize("edts", badSize, {}),
                                     Box("mdia", Bytes{})});
    const Bytes trak2 = Box("trak", {test::Tkhd({.trackId = 2})});
    test::TempFile file(Box("moov", {trak1, trak2}));
    test::Session s;
    s.Open(file.path());
    EXPECT_EQ(TreeBelowRoot(s), "  moov\n    trak\n      tkhd\n    trak\n      tkhd\n") << badSize;
    EXPECT_EQ(s.doc.iso->tables.tkhdTable.count, 2u);
    EXPECT_EQ(s.doc.iso->tables.tkhdTable.At(1).trackId, 2u);
  }
}

TEST(IsoWalk, AChildRunningPastItsContainerIsAddedAndDecodedFromTheBytesInsideIt) {
  // trak claims 40 bytes, its tkhd 92. The node keeps the declared 92; the
  // fields inside the track are decoded and those past its end read as 0,
  // as if the box had been cut there. Where the top-level walk goes on (tkhd
  // payload byte 24) a zero size makes a last box running to the end.
  Bytes tkhd = test::Tkhd({.trackId = 5, .duration = 777, .width = 176 << 16});
  std::fill_n(tkhd.begin() + 8 + 24, 4, 0);
  test::TempFile file(BoxWithSize("moov", 48, BoxWithSize("trak", 40, tkhd)));
  test::Session s;
  s.Open(file.path());
  EXPECT_EQ(TreeBelowRoot(s), "  moov\n    trak\n      tkhd\n  0X00000033\n");
  EXPECT_EQ(LookupBoxNode(s.doc, 3).size, tkhd.size());
  EXPECT_EQ(LookupBoxNode(s.doc, 4).size, 16 + tkhd.size() - 48);
  const TkhdRecord& rec = s.doc.iso->tables.tkhdTable.At(0);
  EXPECT_EQ(rec.trackId, 5u);     // payload bytes 12 to 15
  EXPECT_EQ(rec.duration, 777u);  // bytes 20 to 23, the last inside the track
  EXPECT_EQ(rec.width, 0u);       // bytes 76 to 79, past it
}

TEST(IsoWalk, TableIndexesOfTwoTracksAndNestedUserData) {
  auto track = [](std::uint32_t id, std::string_view handler, const Bytes& header,
                  std::string_view title) {
    return Box("trak",
               {test::Tkhd({.trackId = id}),
                Box("mdia", {test::Mdhd(1000, 100 * id), test::Hdlr(handler, "H"),
                             Box("minf", {header, Box("dinf", {test::FullBox("dref", 0, 0, {})}),
                                          Box("stbl", Bytes{})})}),
                Box("udta", {test::UdtaString("titl", title)})});
  };
  const Bytes moov = Box("moov", {test::Mvhd(1000, 200, 3),
                                  track(1, "vide", test::FullBox("vmhd", 0, 1, Bytes(8, 0)), "One"),
                                  track(2, "soun", test::FullBox("smhd", 0, 0, Bytes(4, 0)), "Two"),
                                  Box("udta", {test::UdtaString("titl", "Movie")})});
  test::TempFile file(moov);
  test::Session s;
  s.Open(file.path());
  ASSERT_EQ(TreeBelowRoot(s),
            "  moov\n    mvhd\n"
            "    trak\n      tkhd\n      mdia\n        mdhd\n        hdlr\n        minf\n"
            "          vmhd\n          dinf\n            dref\n          stbl\n"
            "      udta\n        titl\n"
            "    trak\n      tkhd\n      mdia\n        mdhd\n        hdlr\n        minf\n"
            "          smhd\n          dinf\n            dref\n          stbl\n"
            "      udta\n        titl\n"
            "    udta\n      titl\n");
  // Table index of every node, in tree order.
  std::vector<std::int32_t> indexes;
  for (int n = 1; n <= s.doc.file.nodeCount; ++n)
    indexes.push_back(LookupBoxNode(s.doc, n).tableIndex);
  const std::vector<std::int32_t> expected = {
      0, 0,                                // moov mvhd
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // first track
      1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1,  // second track (smhd is the first smhd, dinf 0)
      2, 2,                                // the movie's user data
  };
  EXPECT_EQ(indexes, expected);
  const IsoTables& t = s.doc.iso->tables;
  EXPECT_EQ(t.trakCount, 2u);
  EXPECT_EQ(t.stblCount, 2u);
  EXPECT_EQ(t.udtaTable.count, 3u);
  EXPECT_EQ(t.mdhdTable.count, 2u);
  EXPECT_EQ(t.hdlrTable.count, 2u);
  EXPECT_EQ(t.drefTable.count, 2u);
}

TEST(IsoWalk, TablesGrowPastTenRecords) {
  Bytes traks;
  for (std::uint32_t id = 1; id <= 12; ++id) {
    const Bytes t = Box("trak", {test::Tkhd({.trackId = id})});
    traks.insert(traks.end(), t.begin(), t.end());
  }
  test::TempFile file(Box("moov", traks));
  test::Session s;
  s.Open(file.path());
  const int last = 25;  // moov, then trak and tkhd for each track
  ASSERT_EQ(s.ui.tree[last].label, "tkhd");
  EXPECT_EQ(LookupBoxNode(s.doc, last).tableIndex, 11);
  s.Select(last);
  EXPECT_EQ(s.ui.description[8], "Track ID      : 12 (0X0000000C)");
}

TEST(IsoWalk, TrackReferencesAndHintHeaders) {
  Bytes mpod;
  test::PutU32BE(mpod, 1);
  test::PutU32BE(mpod, 2);
  Bytes hmhd;
  test::PutU16BE(hmhd, 1400);
  test::PutU16BE(hmhd, 700);
  test::PutU32BE(hmhd, 64000);
  test::PutU32BE(hmhd, 32000);
  test::PutU32BE(hmhd, 0);
  const Bytes trak = Box("trak", {test::Tkhd({.trackId = 3}),
                                  Box("tref", {Box("mpod", mpod), Box("hint", Bytes{0, 0, 0, 1})}),
                                  Box("mdia", {Box("minf", {test::FullBox("hint", 0, 0, hmhd)})})});
  test::TempFile file(Box("moov", {trak}));
  test::Session s;
  s.Open(file.path());
  ASSERT_EQ(TreeBelowRoot(s),
            "  moov\n    trak\n      tkhd\n      tref\n        mpod\n        hint\n"
            "      mdia\n        minf\n          hint\n");
  // In tref, hint is a reference (its track IDs); inside minf, a hint media header.
  EXPECT_EQ(LookupBoxNode(s.doc, 6).tableIndex, 0);
  EXPECT_EQ(s.doc.iso->tables.hmhdTable.count, 1u);
  EXPECT_EQ(s.doc.iso->tables.hmhdTable.At(0).maxBitrate, 64000u);
  // A box type means what its container says: the hint media header shows its fields.
  s.Select(9);
  ASSERT_EQ(s.ui.description.size(), 11u);
  EXPECT_EQ(s.ui.description[8], "Max  Bit Rate : 64,000 (0X0000FA00)");
  s.Select(6);
  ASSERT_EQ(s.ui.description.size(), 5u);  // the reference: the track it names
  EXPECT_EQ(s.ui.description[4], "track_ID      : 1 (0X00000001)");
  s.Select(5);
  EXPECT_EQ(s.ui.description, (std::vector<std::string>{
                                  "Start offset : 116 (0X00000074)", "Box Size : 16 (0X00000010)",
                                  "Box Type : mpod (0X6D706F64)", std::string(40, '-'),
                                  "   Track ID : 1 (0X00000001)", "   Track ID : 2 (0X00000002)"}));
}

// A box type the program does not know, added with one row: its decoder
// fills a record and its display shows it in the containers the row names
// and nowhere else, and the checks measure it against the row's fixed
// layout.
int lastTestValue = 0;
ParseStatus ParseTestBox(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  lastTestValue = static_cast<int>(p.u32be(0));
  return ParseStatus::kDone;
}
void ShowTestBox(Document& doc, const IsoNodeEntry&) {
  AppendDescriptionParts(doc, "Test value : ",
                         FormatCount32(static_cast<std::uint32_t>(lastTestValue)));
}

TEST(IsoWalk, EveryVersionedOrCountedLayoutReadsItsRecord) {
  EXPECT_TRUE(EveryLayoutNamesItsReader());
}

TEST(IsoWalk, ANewBoxIsOneRow) {
  auto boxes = std::make_shared<BoxTable>(*DefaultBoxTable());
  // Found in moov and in trak; 8 bytes of fields after the header.
  boxes->Add({FourCC("tstb"), In<FourCC("moov"), FourCC("trak")>(), ParsedChild<ParseTestBox>,
              ShowTestBox, {16}});
  // In moov the fields are whole; in trak one byte is missing; in mdia no
  // row names the box.
  test::TempFile file(
      Box("moov", {test::Mvhd(1000, 5000, 2), Box("tstb", Bytes{0, 0, 1, 0, 0, 0, 0, 0}),
                   Box("trak", {Box("tstb", Bytes{0, 0, 2, 0, 0, 0, 0}),
                                Box("mdia", {Box("tstb", Bytes{0, 0, 3, 0})})})}));
  test::Session s;
  s.doc.iso->boxes = boxes;
  s.Open(file.path());
  ASSERT_EQ(TreeBelowRoot(s),
            "  moov\n    mvhd\n    tstb\n    trak\n      tstb\n      mdia\n        tstb\n");
  EXPECT_EQ(lastTestValue, 512);  // the one inside mdia was not decoded
  s.Select(3);
  EXPECT_EQ(s.ui.description.back(), "Test value : 512 (0X00000200)");
  s.Select(7);
  EXPECT_EQ(s.ui.description.size(), 4u);
  // The one cut short in trak is the only problem: the checks read the row.
  ASSERT_EQ(s.doc.problems.size(), 1u);
  const Problem& p = s.doc.problems.items[0];
  EXPECT_EQ(p.text, "tstb is cut short: 15 of 16 bytes present, the fields after them are missing");
  EXPECT_EQ(p.node, 5);
  EXPECT_EQ(p.offset, 8 + 108 + 16 + 8);
  // Another document keeps the program's own rows.
  test::Session other;
  other.Open(file.path());
  other.Select(3);
  EXPECT_EQ(other.ui.description.size(), 4u);
  EXPECT_EQ(other.doc.problems.size(), 0u);
}

}  // namespace
}  // namespace tav
