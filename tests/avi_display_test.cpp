// The displays of AVI nodes: header lines, edits, and each chunk's own lines.
#include <gtest/gtest.h>

#include <algorithm>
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
using test::Concat;
using test::List;
using test::Riff;
using Lines = std::vector<std::string>;

// The 40-dash rule separates a node's header lines from its own lines. Own() cuts the description
// at the first rule it finds.
const std::string kRule(40, '-');

// Appends a NUL, so text chunks hold a terminated string. The expected display lines show the text
// without the NUL, and the IDIT line without its trailing newline.
Bytes Text(std::string_view s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

// A file with every chunk that has a display of its own.
Bytes SampleFile() {
  // The video stream list holds a header of 1500 frames, a 320x240 format, four zero bytes of
  // strd, a name, and a three-entry indx of 4-byte entries, one entry all zero.
  const Bytes video =
      List("strl", {test::Strh({.length = 1500}), test::StrfVideo(320, 240, "XVID"),
                    Chunk("strd", Bytes(4, 0)), Chunk("strn", Text("Video")),
                    test::Indx(4, 3, "00dc", {{0x1000, 0x200, 750}, {0}, {0x2000, 0x300, 750}})});
  // The audio header's quality of 10000 is the top of the accepted range. The subtitle header uses
  // 10001, one past it, which the strh test expects to be reported as invalid.
  const Bytes audio =
      List("strl", {test::Strh({.type = "auds", .handler = "mp3 ", .quality = 10000}),
                    test::StrfAudio(0x55, 2, 44100, 16000)});
  // An 8-byte all-zero strf for the subtitle stream. Its display has only the title and the rule.
  const Bytes subtitle =
      List("strl", {test::Strh({.type = "txts", .handler = "sub ", .quality = 10001}),
                    Chunk("strf", Bytes(8, 0))});
  // The dmlh body is a 32-bit total of 1500 frames followed by 244 zero bytes.
  Bytes dmlh;
  test::PutU32LE(dmlh, 1500);
  test::PutZeros(dmlh, 244);
  // Flags 0x910 expand to three flag names in the avih display. The hdrl list also carries IDIT,
  // ISMP and JUNK beside its lists.
  const Bytes hdrl = List(
      "hdrl",
      {test::Avih({.flags = 0x910, .totalFrames = 1500, .streams = 3, .width = 320, .height = 240}),
       video, audio, subtitle, List("odml", {Chunk("dmlh", dmlh)}),
       Chunk("IDIT", Text("SUN JAN 01 00:00:00 2006\n")), Chunk("ISMP", Text("00:00:01:12")),
       Chunk("JUNK", Bytes(12, 0))});
  // Each idx1 entry holds an ID, flags, offset and length. In the movi expectations each place is
  // 0X380 plus the entry's offset: 4 gives 0X384, 28 gives 0X39C, 44 gives 0X3AC and 68 gives
  // 0X3C4. Flags 0x10 and 0x12 are listed as key and 0x00 as not key.
  return Riff("AVI ", {hdrl, List("INFO", {Chunk("ISFT", Text("Lavf59.27.100"))}),
                       List("movi", {Chunk("00dc", Bytes(16, 0))}),
                       test::Idx1({{"00dc", 0x10, 4, 16},
                                   {"01wb", 0x10, 28, 8},
                                   {"00dc", 0x00, 44, 16},
                                   {"00dc", 0x12, 68, 16}})});
}

// Each test gets a fresh sample file and session.
class AviDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    // file_ is created in SetUp rather than at construction, so it exists only once the fixture is
    // being set up.
    file_ = std::make_unique<test::TempFile>(SampleFile(), "sample.avi");
    s_.Open(file_->path());
    // ASSERT stops the test if the opened document's format flags are not 4.
    ASSERT_EQ(s_.doc.file.formatFlags, 4u);
  }
  // The lines after the header lines and the rule of the n-th node with this label.
  Lines Own(const std::string& label, int occurrence = 0) {
    // Searching from one past the previous hit reaches the occurrence-th node with this label. The
    // result must be above 0, since node 0 is the root.
    int node = -1;
    for (int i = 0; i <= occurrence; ++i) node = s_.FindNode(label, node + 1);
    EXPECT_GT(node, 0) << label;
    s_.Select(node);
    const auto& d = s_.ui.description;
    // Only the lines after the first rule are returned. A description with no rule gives an empty
    // list.
    const auto rule = std::find(d.begin(), d.end(), kRule);
    return rule == d.end() ? Lines{} : Lines(rule + 1, d.end());
  }
  test::Session s_;
  std::unique_ptr<test::TempFile> file_;
};

// Offsets show in decimal and hex in the description but as bare hex in the edits. hdrl starts at
// 12, shown as "C". The avih size edit "40" is 0x40 = 64: 56 data bytes plus the 8-byte chunk
// header.
TEST_F(AviDisplay, HeaderLinesEditsAndDump) {
  s_.Select(s_.FindNode("LIST hdrl"));
  // The group size line is built from the registry record at index 1. The test compares against
  // its formatted size rather than a fixed number.
  const std::uint32_t hdrlSize = s_.doc.registry.avi[1].size;
  EXPECT_EQ(Lines(s_.ui.description.begin(), s_.ui.description.begin() + 5),
            (Lines{"Start offset : 12 (0X0000000C)", "Group ID     : LIST (0X4C495354)",
                   "Group Size   : " + FormatCount32(hdrlSize), "Type         : hdrl (0X6864726C)",
                   kRule}));
  EXPECT_EQ(s_.ui.offsetEdit, "C");
  s_.Select(s_.FindNode("avih"));
  EXPECT_EQ(Lines(s_.ui.description.begin(), s_.ui.description.begin() + 4),
            (Lines{"Start offset : 24 (0X00000018)", "Chunk ID     : avih (0X61766968)",
                   "Chunk Size   : 56 (0X00000038)", kRule}));
  EXPECT_EQ(s_.ui.offsetEdit, "18");
  EXPECT_EQ(s_.ui.sizeEdit, "40");
  ASSERT_GE(s_.ui.info.size(), 3u);
  // The dump starts with the chunk header, at offset 0x18.
  EXPECT_EQ(s_.ui.info[2].text.substr(0, 36), "00000010:" + std::string(24, ' ') + " 61");
  // The root shows the summary and leaves the middle pane empty.
  s_.Select(0);
  // Selecting the root clears the description. The info pane then opens with the summary title.
  EXPECT_TRUE(s_.ui.description.empty());
  EXPECT_EQ(s_.ui.info[0].text, "* AVI Header(AVIX) 정보");
}

// Each header list shows a bracketed title and a second rule. RIFF shows its data size from the
// file size, and ISFT only its tool line.
TEST_F(AviDisplay, HeaderChunks) {
  EXPECT_EQ(Own("RIFF AVI "),
            (Lines{"Data Size    : " + FormatGrouped(s_.doc.file.fileSize) + " Byte"}));
  EXPECT_EQ(Own("LIST hdrl"), (Lines{"[ Header LIST ]", kRule}));
  EXPECT_EQ(Own("LIST strl", 1), (Lines{"[ Stream Header LIST [1] ]", kRule}));
  EXPECT_EQ(Own("LIST odml"), (Lines{"[ Open DML List ]", kRule}));
  EXPECT_EQ(Own("LIST INFO"), (Lines{"[ INFO ]", kRule}));
  // The chunks as idx1 lists them: the movi list holds the first alone, the
  // others' made-up offsets name what the file has there, and the line says
  // what the entry gave.
  EXPECT_EQ(Own("LIST movi"),
            (Lines{"[ MOVI List ]", "- contain Video, Audio, Subtitle etc.", kRule,
                   "Chunks, as idx1 lists them",
                   "Chunk #1   : 00dc at 0X00000384, 16 bytes, stream 0, key, idx1 entry 1",
                   "Chunk #2   : idx1 at 0X0000039C, 64 bytes, key, idx1 entry 2 (01wb, 8 bytes)",
                   "Chunk #3   : 0X04000000 at 0X000003AC, 16 bytes, not key, idx1 entry 3 (00dc, "
                   "16 bytes)",
                   "Chunk #4   : 00dc at 0X000003C4, 0 bytes, stream 0, key, idx1 entry 4 (00dc, 16 "
                   "bytes)"}));
  EXPECT_EQ(Own("strd"), (Lines{"[ Additional Header Data Chunk ]", kRule}));
  EXPECT_EQ(Own("strn"), (Lines{"[ Stream Name Chunk ]", kRule, " stream name      : Video"}));
  EXPECT_EQ(Own("dmlh"), (Lines{"[ Open DML Extended AVI Header ]", kRule,
                                "TotalFrames       : 1,500 (0X000005DC)"}));
  EXPECT_EQ(Own("ISFT"), (Lines{"Tool Name    : Lavf59.27.100"}));
  // The chunks of hdrl beside its lists: each one a node, the text ones shown.
  EXPECT_EQ(Own("IDIT"), (Lines{"Recording Date : SUN JAN 01 00:00:00 2006"}));
  EXPECT_EQ(Own("ISMP"), (Lines{"SMPTE Time Code : 00:00:01:12"}));
  const int junk = s_.FindNode("JUNK");
  ASSERT_GT(junk, 0);
  // The JUNK node's parent is the hdrl list node, so the chunk sits under hdrl and not at the top
  // level.
  EXPECT_EQ(LookupChunkNode(s_.doc, LookupChunkNode(s_.doc, junk).parent).listType, FourCC("hdrl"));
  // The avih lines list every field in order. The flag names go on an indented line under the hex
  // flags.
  EXPECT_EQ(Own("avih"), (Lines{
                             "[ Main AVI Header ]",
                             kRule,
                             "MicorSecPerFrmae  : 40,000 (0X00009C40)",
                             "Max Transfer Rate : 0 (0X00000000)",
                             "Reserved          : 0 (0X00000000)",
                             "Flags             : 0X00000910",
                             "     AVI_HASINDEX, AVI_ISINTERLEAVED, AVI_TRUSTCKTYPE,",
                             "Total Frames      : 1,500 (0X000005DC)",
                             "Initial Frames    : 0 (0X00000000)",
                             "Streams           : 3 (0X00000003)",
                             "Buffer Size       : 0 (0X00000000)",
                             "Width             : 320 (0X00000140)",
                             "Height            : 240 (0X000000F0)",
                             "Reserved(Sacle)   : 0 (0X00000000)",
                             "Reserved(Rate )   : 0 (0X00000000)",
                             "Reserved(Start)   : 0 (0X00000000)",
                             "Reserved(Length)  : 0 (0X00000000)",
                         }));
}

TEST_F(AviDisplay, StreamHeadersAndFormats) {
  // Quality -1 is shown as the default text and not as a number.
  EXPECT_EQ(Own("strh"), (Lines{
                             "[ Stream Header Chunk ]",
                             kRule,
                             "Type             : video (vids)",
                             "Codec            : XVID",
                             "Flags            : 0 (0X00000000)",
                             "Priority         : 0 (0X0000)",
                             "Language         : 0 (0X0000)",
                             "Initial Frames   : 0 (0X00000000)",
                             "Scale            : 1 (0X00000001)",
                             "Rate             : 25 (0X00000019)",
                             "Start of stream  : 0 (0X00000000)",
                             "Length           : 1,500 (0X000005DC)",
                             "Buffer Size      : 0 (0X00000000)",
                             "Quality(-1~10000): deafult(-1)",
                             "Sample Size      : 0 (0X00000000)",
                         }));
  // Own is called anew for each check. Index 2 is the type line and index 13 the quality line of
  // the second and third stream headers.
  EXPECT_EQ(Own("strh", 1)[2], "Type             : audio (auds)");
  EXPECT_EQ(Own("strh", 1)[13], "Quality(-1~10000): 10,000 (0X00002710)");
  EXPECT_EQ(Own("strh", 2)[2], "Type             : subtitle (txts)");
  EXPECT_EQ(Own("strh", 2)[13], "Quality(-1~10000): Invalid Value(0X00002711)");
  // Size Image 230,400 is 320 × 240 × 3 bytes at 24 bits per pixel.
  EXPECT_EQ(Own("strf"), (Lines{
                             "[ Stream Format Chunk ]",
                             kRule,
                             "Size             : 40 (0X00000028)",
                             "Width            : 320 (0X00000140)",
                             "Height           : 240 (0X000000F0)",
                             "Number of Planes : 1 (0X0001)",
                             "Bits per pixel   : 24 (0X0018)",
                             "Compression Type : XVID",
                             "Size Image       : 230,400 (0X00038400)",
                             "X pixel/Meter    : 0 (0X00000000)",
                             "Y pixel/Meter    : 0 (0X00000000)",
                             "Color Used(0=ALL): 0 (0X00000000)",
                             "Color Indexes    : 0 (0X00000000)",
                         }));
  // Block alignment 4 matches 2 channels of 16 bits.
  EXPECT_EQ(Own("strf", 1),
            (Lines{
                "[ Stream Format Chunk ]",
                kRule,
                "FormatTag         : MPEGLAYER3 (ISO/MPEG Layer3 Format Tag)(0X0055)",
                "Channels          : 2 (0X0002)",
                "Sample Rate       : 44,100 (0X0000AC44)",
                "Avg.Transfer Rate : 16,000 (0X00003E80)",
                "Block Alignent    : 4 (0X0004)",
                "Bits Per Sample   : 16 (0X0010)",
                "Size              : 0 (0X0000)",
            }));
  // The subtitle format has no field lines at all.
  EXPECT_EQ(Own("strf", 2), (Lines{"[ Stream Format Chunk ]", kRule}));
}

// WAVE_FORMAT_EXTENSIBLE: the fields after cbSize, whole and cut short.
TEST(AviDisplayExtensible, SubFormatChannelMaskAndValidBits) {
  // Two 16-byte sub-formats. The first is shown with a wave format name and the second with a name
  // of its own. The all-0x11 bytes in the third case get no name.
  const test::Bytes pcm = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                           0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  const test::Bytes eac3 = {0xAF, 0x87, 0xFB, 0xA7, 0x02, 0x2D, 0xFB, 0x42,
                            0xA4, 0xD4, 0x05, 0xCD, 0x93, 0x84, 0x3B, 0xDD};
  const struct {
    test::Bytes guid;
    std::uint32_t mask;
    std::size_t keep;  // bytes of the 22 after cbSize the chunk holds
    Lines tail;
  } cases[] = {
      {pcm, 0x3F, 22,
       {"Valid Bits        : 20 (0X0014)", "Channel Mask      : 0X0000003F (FL FR FC LFE BL BR)",
        "Sub Format        : {00000001-0000-0010-8000-00AA00389B71} PCM (Microsoft Corporation)(0X0001)"}},
      {eac3, 0x60000, 22,
       {"Valid Bits        : 20 (0X0014)", "Channel Mask      : 0X00060000 (TBR other)",
        "Sub Format        : {A7FB87AF-2D02-42FB-A4D4-05CD93843BDD} DOLBY_DDPLUS (E-AC-3)"}},
      {test::Bytes(16, 0x11), 0, 22,
       {"Valid Bits        : 20 (0X0014)", "Channel Mask      : 0X00000000",
        "Sub Format        : {11111111-1111-1111-1111-111111111111}"}},
      // The chunk ends inside the mask: what it does not hold is missing.
      {pcm, 3, 4,
       {"Valid Bits        : 20 (0X0014)", "Channel Mask      : (missing)",
        "Sub Format        : (missing)"}},
  };
  // Each case builds an extensible strf by hand, writes it into a one-stream file and reads back
  // the last lines.
  for (const auto& c : cases) {
    test::Bytes strf = test::StrfAudio(0xFFFE, 6, 48000, 864000);
    // The 22 extra bytes are valid bits (2), channel mask (4) and the sub-format (16),
    // little-endian.
    test::Bytes extra;
    test::PutU16LE(extra, 20);
    test::PutU32LE(extra, c.mask);
    extra.insert(extra.end(), c.guid.begin(), c.guid.end());
    // keep cuts the extra bytes. With 4, only the valid bits and half of the mask remain, so both
    // the mask and the sub-format are reported missing.
    extra.resize(c.keep);
    // Byte 24 is 8 bytes of chunk header plus the 16-byte offset of cbSize. It is set to 22 even
    // when fewer bytes follow.
    strf[8 + 16] = 22;  // cbSize
    strf.insert(strf.end(), extra.begin(), extra.end());
    // The chunk grew, so its size field at bytes 4 to 7 is rewritten little-endian, without the
    // 8-byte header.
    const std::uint32_t size = static_cast<std::uint32_t>(strf.size() - 8);
    for (int i = 0; i < 4; ++i) strf[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    const Bytes file = Riff("AVI ", {List("hdrl", {test::Avih({.streams = 1}),
                                                   List("strl", {test::Strh({.type = "auds"}), strf})})});
    test::TempFile temp(file, "extensible.avi");
    test::Session s;
    s.Open(temp.path());
    s.Select(s.FindNode("strf", 0));
    const Lines& d = s.ui.description;
    ASSERT_GE(d.size(), 3u);
    // The last three lines are the extensible fields, with valid bits first.
    EXPECT_EQ(Lines(d.end() - 3, d.end()), c.tail);
    // The line before them shows cbSize as written, 22, even when the chunk holds fewer bytes.
    EXPECT_EQ(d[d.size() - 4], "Size              : 22 (0X0016)");
  }
}

// The audio count is 1 (the 01wb entry) and the video total is 3. Two video entries are key: flags
// 0x10 and 0x12 are, 0x00 is not. Sample numbers count video samples, so the fourth idx1 entry is
// sample #3. It sits at idx1 + 8 + 48, past the 8-byte header and three 16-byte entries.
TEST_F(AviDisplay, Indexes) {
  const Bytes bytes = SampleFile();
  // FindTag gives the byte position of the idx1 ID in the built file, from which the entry places
  // are computed.
  const std::size_t idx1 = test::FindTag(bytes, "idx1");
  EXPECT_EQ(Own("idx1"), (Lines{
                             "[ Index Box ]",
                             kRule,
                             "[Audio]",
                             "   Audio Sample Count  : 1",
                             "[Video]",
                             "   Total Sample Count  : 3",
                             "   KeySample Count     : 2",
                             kRule,
                             "Key Samples",
                             "Sample #1   : (" + FormatHex32(idx1 + 8) + ")",
                             "   CkID     : 00dc",
                             "   Flags    : 0X00000010",
                             "   Chunk Offset : 0X00000004",
                             "   Chunk Length : 16 (0X00000010)",
                             "Sample #3   : (" + FormatHex32(idx1 + 8 + 48) + ")",
                             "   CkID     : 00dc",
                             "   Flags    : 0X00000012",
                             "   Chunk Offset : 0X00000044",
                             "   Chunk Length : 16 (0X00000010)",
                         }));
  // The indx header fields come first and the entries follow after a second rule. Each offset is
  // printed as 64-bit hex.
  EXPECT_EQ(Own("indx"), (Lines{
                             "[ Base Index Box ]",
                             kRule,
                             "Size of eash Entry  : 4 (0X0004)",
                             "Sub   Type          : 0",
                             "Index Type          : AVI_INDEX_OF_INDEXES",
                             "Entries in Used     : 3 (0X00000003)",
                             "Chunk ID            : 00dc (0X30306463)",
                             "Resered [0]         : 0 (0X00000000)",
                             "Resered [1]         : 0 (0X00000000)",
                             "Resered [2]         : 0 (0X00000000)",
                             kRule,
                             "Index[0]: ",
                             "    Offset   :  0X0000000000001000",
                             "    Size     :  512 (0X00000200)",
                             "    Duration :  750 (0X000002EE)",
                             "Index[1]: ",
                             "    Offset   :  0X0000000000002000",
                             "    Size     :  768 (0X00000300)",
                             "    Duration :  750 (0X000002EE)",
                             "Index[2]: ",
                             "    Offset   :  0X0000000000000000",
                             "    Size     :  0 (0X00000000)",
                             "    Duration :  0 (0X00000000)",
                         }));
}

// Header chunks repeated in one file: each shows its own values, and the
// summary takes the first.
TEST(AviRepeatedHeaders, EachChunkShowsItsOwnRecord) {
  // The dmlh bodies hold only their 32-bit frame totals. The two avih chunks differ in frames and
  // size, so each display can be told apart.
  Bytes dmlh1, dmlh2;
  test::PutU32LE(dmlh1, 1500);
  test::PutU32LE(dmlh2, 9);
  const Bytes hdrl = List("hdrl", {test::Avih({.totalFrames = 1500, .width = 320, .height = 240}),
                                   test::Avih({.totalFrames = 7, .width = 64, .height = 48}),
                                   List("odml", {Chunk("dmlh", dmlh1), Chunk("dmlh", dmlh2)})});
  const Bytes info =
      List("INFO", {Chunk("ISFT", Text("First tool")), Chunk("ISFT", Text("Second"))});
  test::TempFile file(Riff("AVI ", {hdrl, info, List("movi", {})}), "repeated.avi");
  test::Session s;
  s.Open(file.path());
  // Each expected line only has to appear somewhere in that node's description.
  struct Case {
    const char* label;
    int occurrence;
    std::string expected;  // among its lines
  } cases[] = {
      {"avih", 0, "Total Frames      : 1,500 (0X000005DC)"},
      {"avih", 1, "Total Frames      : 7 (0X00000007)"},
      {"avih", 1, "Width             : 64 (0X00000040)"},
      {"dmlh", 0, "TotalFrames       : 1,500 (0X000005DC)"},
      {"dmlh", 1, "TotalFrames       : 9 (0X00000009)"},
      {"ISFT", 0, "Tool Name    : First tool"},
      {"ISFT", 1, "Tool Name    : Second"},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE names the label and occurrence in any failure inside this iteration.
    SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.occurrence));
    int node = -1;
    // Counts occurrences the same way as Own(): each search starts one past the previous hit.
    for (int i = 0; i <= c.occurrence; ++i) node = s.FindNode(c.label, node + 1);
    ASSERT_GT(node, 0);
    s.Select(node);
    const Lines& lines = s.ui.description;
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.expected), lines.end()) << c.expected;
  }
  // The summary is read from the root. Its tool line must show the first ISFT value, not the
  // second.
  s.Select(0);
  Lines summary;
  for (const auto& l : test::SummaryInfo(s)) summary.push_back(l.text);
  EXPECT_NE(std::find(summary.begin(), summary.end(), "  제작툴 : First tool"), summary.end());
}

}  // namespace
}  // namespace tav
