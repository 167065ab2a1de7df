// Real files from a real muxer (tests/data/iso, see its README), end to end
// through tavrelin-inspect --json --all. They guard the tree against the box
// layout ffprobe reports, and the header boxes' lines against the values
// ffprobe reports for the streams.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "base/bytes.h"
#include "support/run_inspect.h"

namespace tav {
namespace {

using Json = nlohmann::json;
using Lines = std::vector<std::string>;

// Runs the inspector over a file in the test data's iso directory and returns its JSON: the tree
// of nodes and, for each node, what selecting it shows.
Json InspectAll(const std::string& name) {
  return test::InspectAll(test::DataPath("iso/" + name));
}
using test::BoxLines;

// One box as the file lays it out, matched to a tree node by its offset, so no two expected boxes
// may share an offset.
struct ExpectedBox {
  std::uint32_t offset;
  std::uint32_t size;
  const char* type;
  std::int64_t parentOffset;  // -1 for a top-level box
};

// Every node must be one of the expected boxes under the expected parent,
// and every expected box must be in the tree. Nodes below a sample
// description are left to the sample-entry tests.
void ExpectTree(const Json& j, const std::vector<ExpectedBox>& boxes) {
  // Keyed by offset; a node whose offset is missing here fails the test at once.
  std::map<std::uint32_t, ExpectedBox> byOffset;
  for (const auto& b : boxes) byOffset.emplace(b.offset, b);
  const Json& tree = j["tree"];
  // Counts matches per offset so the last loop can require each expected box exactly once,
  // catching boxes the tree lists twice or leaves out.
  std::map<std::uint32_t, int> seen;
  // Marks nodes inside a sample description. It is filled in tree order, so it relies on a
  // parent's index being lower than its child's.
  std::vector<bool> belowStsd(tree.size(), false);
  // Node 0 is the root, which has no box of its own.
  for (std::size_t i = 1; i < tree.size(); ++i) {
    const Json& node = tree[i];
    const int parent = node["parent"];
    // Parent 0 is the root, so a top-level node is never marked; otherwise the mark passes down
    // from the parent, or starts at a parent whose type is stsd.
    belowStsd[i] = parent > 0 && (belowStsd[static_cast<std::size_t>(parent)] ||
                                  tree[parent]["type"] == FourCC("stsd"));
    if (belowStsd[i]) continue;
    const std::uint32_t offset = node["offset"];
    const auto it = byOffset.find(offset);
    ASSERT_NE(it, byOffset.end()) << "unexpected node " << node.dump();
    const ExpectedBox& b = it->second;
    EXPECT_EQ(node["size"], b.size) << b.type;
    EXPECT_EQ(node["label"], b.type);
    // A node whose parent is the root must be expected at top level, -1; any other node must name
    // its parent's offset.
    EXPECT_EQ(parent == 0 ? -1 : tree[parent]["offset"].get<std::int64_t>(), b.parentOffset)
        << b.type << " at " << b.offset;
    ++seen[offset];
  }
  for (const auto& b : boxes) EXPECT_EQ(seen[b.offset], 1) << b.type << " at " << b.offset;
}

// The nine matrix lines shared by mvhd and tkhd: 0x00010000 on entries 0 and 4, 0x40000000 on
// entry 8 and zero elsewhere, the unity matrix in 16.16 and 2.30 fixed point.
Lines MatrixLines() {
  Lines out;
  for (int i = 0; i < 9; ++i)
    out.push_back("   Matrix[" + std::to_string(i) + "]: " +
                  (i == 0 || i == 4 ? "65,536 (0X00010000)"
                   : i == 8         ? "1,073,741,824 (0X40000000)"
                                    : "0 (0X00000000)"));
  return out;
}

// The file size, 5359, is moov's offset 3889 plus its size 1470, so moov is the last top-level
// box, and mdat at 40 with 3849 bytes ends exactly where moov starts.
TEST(IsoFiles, H264AacMp4) {
  const Json j = InspectAll("h264_aac.mp4");
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j["formatFlags"], 1);
  EXPECT_EQ(j["fileSize"], 5359);
  // From ffprobe's box trace; the url entries lie 16 bytes into their dref.
  ExpectTree(j, {
                    {0, 32, "ftyp", -1},       {32, 8, "free", -1},       {40, 3849, "mdat", -1},
                    {3889, 1470, "moov", -1},  {3897, 108, "mvhd", 3889}, {4005, 24, "iods", 3889},
                    {4029, 607, "trak", 3889}, {4037, 92, "tkhd", 4029},  {4129, 36, "edts", 4029},
                    {4137, 28, "elst", 4129},
                    {4165, 471, "mdia", 4029}, {4173, 32, "mdhd", 4165},  {4205, 45, "hdlr", 4165},
                    {4250, 386, "minf", 4165}, {4258, 20, "vmhd", 4250},  {4278, 36, "dinf", 4250},
                    {4286, 28, "dref", 4278},  {4302, 12, "url ", 4286},  {4314, 322, "stbl", 4250},
                    {4322, 182, "stsd", 4314}, {4504, 24, "stts", 4314},  {4528, 20, "stss", 4314},
                    {4548, 28, "stsc", 4314},  {4576, 32, "stsz", 4314},  {4608, 28, "stco", 4314},
                    {4636, 597, "trak", 3889}, {4644, 92, "tkhd", 4636},  {4736, 36, "edts", 4636},
                    {4744, 28, "elst", 4736},
                    {4772, 461, "mdia", 4636}, {4780, 32, "mdhd", 4772},  {4812, 45, "hdlr", 4772},
                    {4857, 376, "minf", 4772}, {4865, 16, "smhd", 4857},  {4881, 36, "dinf", 4857},
                    {4889, 28, "dref", 4881},  {4905, 12, "url ", 4889},  {4917, 316, "stbl", 4857},
                    {4925, 126, "stsd", 4917}, {5051, 32, "stts", 4917},  {5083, 28, "stsc", 4917},
                    {5111, 36, "stsz", 4917},  {5147, 32, "stco", 4917},  {5179, 26, "sgpd", 4917},
                    {5205, 28, "sbgp", 4917},  {5233, 126, "udta", 3889}, {5241, 118, "meta", 5233},
                    // The metadata: its handler, the item list, title and encoder.
                    {5253, 33, "hdlr", 5241},  {5286, 73, "ilst", 5241},  {5294, 28, "\xC2\xA9nam", 5286},
                    {5302, 20, "data", 5294},  {5322, 37, "\xC2\xA9too", 5286},  {5330, 29, "data", 5322},
                });

  const Json& tree = j["tree"];
  const Json& sel = j["selections"];
  // One selection is recorded for each node, root included, so both arrays index alike.
  ASSERT_EQ(sel.size(), tree.size());
  EXPECT_TRUE(sel[0]["description"].empty());  // the root shows the summary only
  // Each box puts its offset in the edit as uppercase hexadecimal without leading zeros, so moov
  // at 3889 gives F31. Its fourth description line is the 40-dash separator after start offset,
  // size and type.
  for (std::size_t n = 1; n < tree.size(); ++n) {
    const std::uint32_t offset = tree[n]["offset"];
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", offset);
    EXPECT_EQ(sel[n]["offsetEdit"], hex);
    EXPECT_EQ(sel[n]["description"][3], std::string(40, '-'));
  }
  // Finds the nth node with a label, counting from 1 in tree order; nth drops only on a match, and
  // -1 means no such node.
  auto node = [&](const char* label, int nth = 1) {
    for (std::size_t n = 1; n < tree.size(); ++n)
      if (tree[n]["label"] == label && --nth == 0) return static_cast<int>(n);
    return -1;
  };

  // mdat shows only its three header lines and the separator, so its media bytes are not listed.
  EXPECT_EQ(sel[node("mdat")]["description"],
            Json({"Start offset : 40 (0X00000028)", "Box Size : 3,849 (0X00000F09)",
                  "Box Type : mdat (0X6D646174)", std::string(40, '-')}));
  // BoxLines gives the lines after that separator, here the brands in file order.
  EXPECT_EQ(BoxLines(j, node("ftyp")),
            (Lines{"Major brand : isom (0X69736F6D)", "Major version : 0 (0X0000)",
                   "Minor version : 512 (0X0200)", "Compatible brand : ", "   isom (0X69736F6D)",
                   "   iso2 (0X69736F32)", "   avc1 (0X61766331)", "   mp41 (0X6D703431)"}));

  // Zero creation and modification times show as 1904-01-01, the start of the ISO time base; 300
  // at timescale 1000 is 0.3 seconds.
  Lines mvhd = {"version  : 0 (0X00)",
                "flags    : 0 (0X000000)",
                "Creation Time : \n   1904-01-01\n   0 (0X00000000)",
                "Modification Time: \n   1904-01-01\n   0 (0X00000000)",
                "Timescale     : 1,000 (0X000003E8)",
                "Duration Time : 300 (0X0000012C)",
                "Playback speed: 65,536 (0X00010000)",
                "Volume        : 256 (0X0100)"};
  // Ten reserved bytes, one line each, come between the volume and the matrix.
  for (int i = 0; i < 10; ++i) mvhd.push_back("   Reserved[" + std::to_string(i) + "]: 0 (0X00)");
  for (const auto& m : MatrixLines()) mvhd.push_back(m);
  // Six 32-bit fields follow the matrix, and two of the labels repeat exactly as the display
  // writes them.
  for (const char* label : {"Preview Time  : ", "Preview Duration : ", "Still Poster  : ",
                            "Preview Time  : ", "Preview Duration : ", "Current Time  : "})
    mvhd.push_back(std::string(label) + "0 (0X00000000)");
  // With two tracks, the next free track ID is 3.
  mvhd.push_back("Next Track ID : 3 (0X00000003)");
  EXPECT_EQ(BoxLines(j, node("mvhd")), mvhd);

  // Video: 64x48; the audio track shows the video size in its first parentheses.
  Lines tkhd = {"version  : 0 (0X00)",
                "flags    : 3 (0X000003)",
                "Creation Time : \n   1904-01-01\n   0 (0X00000000)",
                "Modification Time: \n   1904-01-01\n   0 (0X00000000)",
                "Track ID      : 1 (0X00000001)",
                "Reserved      : 0 (0X00000000)",
                "Duration      : 300 (0X0000012C)",
                "   Reserved[0]: 0 (0X00)",
                "   Reserved[1]: 0 (0X00)",
                "Video Layer   : 0 (0X0000)",
                "Alternate     : 0 (0X0000)",
                "Audio volume  : 0 (0X0000)",
                "Reserved      : 0 (0X0000)"};
  for (const auto& m : MatrixLines()) tkhd.push_back(m);
  // Width and height are 16.16 fixed point, and the raw field is shown shifted right by 16:
  // 0x00400000 >> 16 = 64.
  tkhd.push_back("Video Width (64): 64 (0X00400000>>16)");
  tkhd.push_back("Video Height(48): 48 (0X00300000>>16)");
  EXPECT_EQ(BoxLines(j, node("tkhd")), tkhd);
  // The audio tkhd is checked only on the lines where it differs from the video one.
  const Lines audio = BoxLines(j, node("tkhd", 2));
  EXPECT_EQ(audio[4], "Track ID      : 2 (0X00000002)");
  EXPECT_EQ(audio[10], "Alternate     : 1 (0X0001)");
  EXPECT_EQ(audio[11], "Audio volume  : 256 (0X0100)");
  // Index 22 follows 13 header lines and 9 matrix lines, so it is the first line after the matrix.
  EXPECT_EQ(audio[22], "Video Width (0): 0 (0X00000000>>16)");  // the audio track's own size

  // ffprobe: time_base 1/10240, duration_ts 3072, language und.
  const Lines mdhdTail = {"Pad           : 0 (0X00)", "   Language0  : 21 (10101 B)",
                          "   Language1  : 14 (01110 B)", "   Language2  : 4 (00100 B)",
                          "Quality       : 0 (0X0000)"};
  // Language packs three 5-bit letters, each the letter's code minus 0x60, so 21, 14 and 4 give u,
  // n and d. 3072 at timescale 10240 is again 0.3 seconds.
  Lines mdhd = {"version  : 0 (0X00)",
                "flags    : 0 (0X000000)",
                "Creation Time : \n   1904-01-01\n   0 (0X00000000)",
                "Modification Time: \n   1904-01-01\n   0 (0X00000000)",
                "Timescale     : 10,240 (0X00002800)",
                "Duration Time : 3,072 (0X00000C00)"};
  mdhd.insert(mdhd.end(), mdhdTail.begin(), mdhdTail.end());
  EXPECT_EQ(BoxLines(j, node("mdhd")), mdhd);
  // ffprobe: time_base 1/8000. Its duration_ts of 2400 is after the edit
  // list; the media header holds 3,424 (bytes 00 00 0D 60).
  const Lines audioMdhd = BoxLines(j, node("mdhd", 2));
  // 3424 at 8000 is 0.428 seconds, longer than the video track's 0.3.
  EXPECT_EQ(audioMdhd[4], "Timescale     : 8,000 (0X00001F40)");
  EXPECT_EQ(audioMdhd[5], "Duration Time : 3,424 (0X00000D60)");

  const Lines hdlrHead = {"version  : 0 (0X00)", "flags    : 0 (0X000000)",
                          "Type          : 0 (0X00000000)"};
  // Builds an hdlr display from the shared first three lines, the fixed zero fields and one
  // track's subtype and name lines.
  auto hdlr = [&](const char* subType, const char* name) {
    Lines l = hdlrHead;
    for (const char* s :
         {subType, "Manufacturer  : 0 (0X00000000)", "Component Flags      : 0 (0X00000000)",
          "Component Flags Mask : 0 (0X00000000)", name})
      l.push_back(s);
    return l;
  };
  EXPECT_EQ(BoxLines(j, node("hdlr")),
            hdlr("Sub Type      : Visual Media (vide)", "Name          : \"VideoHandler\""));
  EXPECT_EQ(BoxLines(j, node("hdlr", 2)),
            hdlr("Sub Type      : Audio Media (soun)", "Name          : \"SoundHandler\""));

  EXPECT_EQ(BoxLines(j, node("vmhd")),
            (Lines{"version  : 0 (0X00)", "flags    : 1 (0X000001)", "Graphic Mode  : 0 (0X0000)",
                   "   Color #1   : 0 (0X0000)", "   Color #2   : 0 (0X0000)",
                   "   Color #3   : 0 (0X0000)"}));
  EXPECT_EQ(BoxLines(j, node("smhd")),
            (Lines{"version  : 0 (0X00)", "flags    : 0 (0X000000)", "Blance        : 0 (0X0000)",
                   "Reserved      : 0 (0X0000)"}));
  // One data reference entry, whose url box follows as a child node.
  EXPECT_EQ(BoxLines(j, node("dref")), (Lines{"version  : 0 (0X00)", "flags    : 0 (0X000000)",
                                              "entry-count   : 1 (0X00000001)"}));
  // The second url node in tree order is the one inside the audio track's dref.
  EXPECT_EQ(BoxLines(j, node("url ", 2)),
            (Lines{"version  : 0 (0X00)", "flags    : 1 (0X000001)"}));
  // ffmpeg's initial object descriptor: length 80 80 80 07, no ES_ID_Inc.
  EXPECT_EQ(BoxLines(j, node("iods")),
            (Lines{"version  : 0 (0X00)", "flags    : 0 (0X000000)", "IOD Type Tag  : 16 (0X10)",
                   "sizeOfInstance:2,155,905,031 (0X80808007)", "OD ID         : 79 (0X004F)",
                   "OD Profile Level      : 255 (0XFF)", "Scen Profile Level    : 255 (0XFF)",
                   "Audio Profile Level   : 254 (0XFE)", "Video Profile Level   : 254 (0XFE)",
                   "Graphics Profile Level: 255 (0XFF)"}));
}

// A 3GP file whose udta holds seven string items, each a full box with a packed language and a
// text.
TEST(IsoFiles, H263AacUserDataStrings3gp) {
  const Json j = InspectAll("h263_aac_udta.3gp");
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j["formatFlags"], 1);
  const Json& tree = j["tree"];
  int udta = -1;
  // The last udta in tree order is kept.
  for (std::size_t n = 1; n < tree.size(); ++n)
    if (tree[n]["label"] == "udta") udta = static_cast<int>(n);
  ASSERT_GT(udta, 0);
  // At 4240 with 176 bytes, udta ends at 4416, and its first item at 4248 starts right after its
  // 8-byte header.
  EXPECT_EQ(tree[udta]["offset"], 4240);
  EXPECT_EQ(tree[udta]["size"], 176);
  // The seven items in file order, with ffprobe's offsets and the strings
  // the command line gave; language eng (5, 14, 7).
  const struct {
    const char* type;
    std::uint32_t offset;
    const char* text;
  } items[] = {
      {"perf", 4248, "Performer"},     {"titl", 4272, "제목 Title"},  {"auth", 4299, "Tavrelin"},
      {"gnre", 4322, "Test"},          {"dscp", 4341, "Description"}, {"albm", 4367, "Album"},
      {"cprt", 4387, "(c) 2024 Café"},
  };
  // Items are taken as the nodes directly after udta, in order, which holds only when children
  // follow their parent directly in the tree.
  for (std::size_t i = 0; i < std::size(items); ++i) {
    const int n = udta + 1 + static_cast<int>(i);
    EXPECT_EQ(tree[n]["label"], items[i].type);
    EXPECT_EQ(tree[n]["offset"], items[i].offset);
    EXPECT_EQ(tree[n]["parent"], udta);
    // 5, 14 and 7 plus 0x60 give e, n and g; the annotations include UTF-8 text with Korean and an
    // accented letter, shown as written.
    EXPECT_EQ(BoxLines(j, n), (Lines{"version  : 0 (0X00)", "flags    : 0 (0X000000)",
                                     "Pad           : 0 (0X00)", "   Language0  : 5 (00101 B)",
                                     "   Language1  : 14 (01110 B)", "   Language2  : 7 (00111 B)",
                                     std::string("Annotation    : \"") + items[i].text + "\""}))
        << items[i].type;
  }
  // ffprobe: major_brand 3gp4, minor_version 512, compatible_brands 3gp4isomiso2;
  // video 176x144.
  EXPECT_EQ(BoxLines(j, 1),
            (Lines{"Major brand : 3gp4 (0X33677034)", "Major version : 0 (0X0000)",
                   "Minor version : 512 (0X0200)", "Compatible brand : ", "   3gp4 (0X33677034)",
                   "   isom (0X69736F6D)", "   iso2 (0X69736F32)"}));
  int tkhd = -1;
  // The loop stops at the first tkhd, the video track's, whose last line is its height: 144, or
  // 0x0090 in the upper 16 bits.
  for (std::size_t n = 1; n < tree.size() && tkhd < 0; ++n)
    if (tree[n]["label"] == "tkhd") tkhd = static_cast<int>(n);
  EXPECT_EQ(BoxLines(j, tkhd).back(), "Video Height(144): 144 (0X00900000>>16)");
}

}  // namespace
}  // namespace tav
