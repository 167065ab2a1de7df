// Handler, media-information headers and data references.
#include <gtest/gtest.h>

#include "core/document.h"
#include "iso/boxes/media_info.h"
#include "iso/walk/tables.h"
#include "support/inspect.h"
#include "support/iso_builders.h"

namespace tav {
namespace {

using test::Box;
using test::Bytes;
using test::FullBox;
using Lines = std::vector<std::string>;

using test::BoxLines;

// A file whose movie holds one media box with the given children; returns
// the session with the file opened. Node 3 is the first child of mdia.
struct MediaFile {
  // Wraps the children in moov/trak/mdia and writes them to a temporary file. The file member is
  // declared first, so it exists before the body opens it. Nodes are numbered depth-first from the
  // file at 0, which makes mdia's first child node 4.
  explicit MediaFile(std::initializer_list<Bytes> mdiaChildren)
      : file(Box("moov", {Box("trak", {Box("mdia", test::Concat(mdiaChildren))})})) {
    s.Open(file.path());
  }
  test::TempFile file;
  test::Session s;
};

// Known handler types read as a name plus the code. A printable but unknown code is shown as text,
// and a non-printable one as hex.
TEST(HandlerTypeName, KnownAndUnknownTypes) {
  EXPECT_EQ(HandlerTypeName(FourCC("vide")), "Visual Media (vide)");
  EXPECT_EQ(HandlerTypeName(FourCC("soun")), "Audio Media (soun)");
  EXPECT_EQ(HandlerTypeName(FourCC("mp7b")), "MPEG-7 binary XML (mp7b)");
  EXPECT_EQ(HandlerTypeName(FourCC("text")), "UnKnown Type (text)");
  EXPECT_EQ(HandlerTypeName(0x01020304), "UnKnown Type (0X01020304)");
}

TEST(Hdlr, ShowsTypeAndName) {
  // The name's terminating zero is not part of the shown string.
  MediaFile f({test::Hdlr("soun", std::string_view("SoundHandler\0", 13))});
  EXPECT_EQ(BoxLines(f.s, 4), (Lines{
                                  "version  : 0 (0X00)",
                                  "flags    : 0 (0X000000)",
                                  "Type          : 0 (0X00000000)",
                                  "Sub Type      : Audio Media (soun)",
                                  "Manufacturer  : 0 (0X00000000)",
                                  "Component Flags      : 0 (0X00000000)",
                                  "Component Flags Mask : 0 (0X00000000)",
                                  "Name          : \"SoundHandler\"",
                              }));
}

// An empty name leaves a 32-byte box: 8 header, 4 version and flags, 20 fixed bytes. Each case's
// expected line is the last line of hdlr.
TEST(Hdlr, NameForms) {
  struct Case {
    const char* what;
    std::string name;  // the bytes after the fixed fields
    const char* shown;
  } cases[] = {
      {"no name (32-byte box)", "", "Name          : \"\""},
      {"a single zero byte", std::string(1, '\0'), "Name          : \"\""},
      {"no terminating zero", "VideoHandler", "Name          : \"VideoHandler\""},
      {"cut at the first zero", std::string("Core\0Media", 10), "Name          : \"Core\""},
      {"UTF-8 as it is", "비디오", "Name          : \"비디오\""},
      {"CP949 bytes", "\xBA\xF1\xB5\xF0\xBF\xC0", "Name          : \"비디오\""},
      {"bytes that are no text", "A\xFF\xFF", "Name          : \"A\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    MediaFile f({test::Hdlr("vide", c.name)});
    EXPECT_EQ(BoxLines(f.s, 4).back(), c.shown) << c.what;
  }
}

TEST(MediaHeaders, VideoSoundAndHintLines) {
  Bytes vmhd;
  for (std::uint32_t v : {0x40u, 1u, 2u, 3u}) test::PutU16BE(vmhd, v);
  Bytes smhd;
  test::PutU16BE(smhd, 0xFF00);  // balance -1.0, shown unsigned
  test::PutU16BE(smhd, 0);
  Bytes hmhd;
  test::PutU16BE(hmhd, 1400);
  test::PutU16BE(hmhd, 700);
  test::PutU32BE(hmhd, 64000);
  test::PutU32BE(hmhd, 32000);
  test::PutU32BE(hmhd, 9);
  MediaFile f({Box("minf", {FullBox("vmhd", 0, 1, vmhd), FullBox("smhd", 0, 0, smhd),
                            FullBox("hmhd", 0, 0, hmhd)})});
  // vmhd is node 5, under moov 1, trak 2, mdia 3 and minf 4; smhd is node 6 and hmhd is node 7.
  EXPECT_EQ(BoxLines(f.s, 5), (Lines{
                                  "version  : 0 (0X00)",
                                  "flags    : 1 (0X000001)",
                                  "Graphic Mode  : 64 (0X0040)",
                                  "   Color #1   : 1 (0X0001)",
                                  "   Color #2   : 2 (0X0002)",
                                  "   Color #3   : 3 (0X0003)",
                              }));
  EXPECT_EQ(BoxLines(f.s, 6), (Lines{
                                  "version  : 0 (0X00)",
                                  "flags    : 0 (0X000000)",
                                  "Blance        : 65,280 (0XFF00)",
                                  "Reserved      : 0 (0X0000)",
                              }));
  EXPECT_EQ(BoxLines(f.s, 7), (Lines{
                                  "version  : 0 (0X00)",
                                  "flags    : 0 (0X000000)",
                                  "Max  Packet delivery unint: 1,400 (0X0578)",
                                  "Avg. Packet delivery unint: 700 (0X02BC)",
                                  "Max  Bit Rate : 64,000 (0X0000FA00)",
                                  "Avg. Bit Rate:  32,000 (0X00007D00)",
                                  "Reserved      : 9 (0X00000009)",
                              }));
}

TEST(MediaHeaders, TwoHintTracksShowTheirOwnRecords) {
  // Builds an hmhd whose first word holds both 16-bit PDU sizes as 0. The max bit rate follows,
  // then eight zero bytes for the average rate and reserved.
  auto hintTrack = [](std::uint32_t maxBitrate) {
    Bytes hmhd;
    test::PutU32BE(hmhd, 0);
    test::PutU32BE(hmhd, maxBitrate);
    test::PutZeros(hmhd, 8);
    return Box("trak", {Box("mdia", {Box("minf", {FullBox("hmhd", 0, 0, hmhd)})})});
  };
  test::TempFile file(Box("moov", {hintTrack(1000), hintTrack(2000)}));
  test::Session s;
  s.Open(file.path());
  // The first track spans nodes 2-5, so the second track's hmhd is node 9.
  ASSERT_EQ(s.ui.tree[9].label, "hmhd");
  EXPECT_EQ(LookupBoxNode(s.doc, 9).tableIndex, 1);
  EXPECT_EQ(BoxLines(s, 5)[4], "Max  Bit Rate : 1,000 (0X000003E8)");
  EXPECT_EQ(BoxLines(s, 9)[4], "Max  Bit Rate : 2,000 (0X000007D0)");
}

TEST(Dref, EntriesAreWalkedToTheEndOfTheBoxWhateverTheCount) {
  // The count says 2; the box holds a url entry, a urn entry and user data.
  Bytes entries;
  test::PutU32BE(entries, 2);
  // Flag 1 marks the url entry as self-contained, so it carries no location string.
  const Bytes url = FullBox("url ", 0, 1, {});
  const Bytes urn = FullBox("urn ", 0, 0, Bytes{'n', 0});
  const Bytes udta = Box("udta", {test::UdtaString("titl", "Ref")});
  for (const Bytes* e : {&url, &urn, &udta}) entries.insert(entries.end(), e->begin(), e->end());
  MediaFile f({Box("minf", {Box("dinf", {FullBox("dref", 0, 0, entries)})})});
  // All three children and udta's titl appear even though the count says 2.
  EXPECT_EQ(f.s.TreeText(),
            "sample.bin\n  moov\n    trak\n      mdia\n        minf\n          dinf\n"
            "            dref\n              url \n              urn \n              udta\n"
            "                titl\n");
  // dref is node 6. The url entry is node 7, urn node 8, udta node 9 and titl node 10.
  EXPECT_EQ(BoxLines(f.s, 6), (Lines{"version  : 0 (0X00)", "flags    : 0 (0X000000)",
                                     "entry-count   : 2 (0X00000002)"}));
  EXPECT_EQ(BoxLines(f.s, 7), (Lines{"version  : 0 (0X00)", "flags    : 1 (0X000001)"}));
  // The urn node carries the url table's count and shows no fields.
  EXPECT_EQ(LookupBoxNode(f.s.doc, 8).tableIndex, 1);
  // The urn node takes index 1 of the url table rather than a table of its own, and it lists
  // nothing.
  EXPECT_TRUE(BoxLines(f.s, 8).empty());
  EXPECT_EQ(BoxLines(f.s, 10).back(), "Annotation    : \"Ref\"");
}

}  // namespace
}  // namespace tav
