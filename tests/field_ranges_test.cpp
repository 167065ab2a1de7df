// Every line that shows a value read from the file names the bytes it was
// decoded from: the range lies inside the node, and changing those bytes
// changes the line (or the node: a changed box type or list id makes it
// another node; a changed index entry may drop out of the key frames). Checked on every node of the muxer-made files, up to 64
// ranged lines a node.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "core/document.h"
#include "support/codec_boxes.h"
#include "support/builders.h"
#include "support/iso_builders.h"
#include "support/iso_entries.h"
#include "support/riff_builders.h"
#include "support/range_coverage.h"

namespace tav {
namespace {

test::Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return test::Bytes(std::istreambuf_iterator<char>(in), {});
}

// Checks one file: every range inside its node, and every ranged line
// (up to 64 a node) changed by inverting its bytes.
void CheckRanges(const std::string& path, const std::string& name) {
  test::Session s;
  s.Open(path);
  std::map<std::string, test::RangeCoverage> byType;
  test::AddRangeCoverage(s, byType);
  for (const auto& [type, c] : byType) EXPECT_EQ(c.outside, 0u) << name << " " << type;

  // Each ranged line with its bytes inverted: the line shows another value.
  const test::Bytes original = ReadBytes(path);
  std::size_t checked = 0;
  for (int n = 1; n < s.ui.TreeNodeCount(); ++n) {
    s.Select(n);
    const auto lines = s.ui.description;
    const auto ranges = s.ui.descriptionRanges;
    const ByteRange node = test::NodeBytes(s, n);
    std::size_t inNode = 0;
    for (std::size_t i = 0; i < ranges.size() && inNode < 64; ++i) {
      const ByteRange r = ranges[i];
      if (r.empty()) continue;
      ++inNode;
      // The heading of a table entry ("Entry #2   : ") names its whole
      // entry but shows no value of it.
      if (lines[i].ends_with(": ")) continue;
      test::Bytes changed = original;
      for (std::uint64_t b = r.offset; b < r.offset + r.size; ++b) changed[b] ^= 0xFF;
      test::TempFile file(changed, name);
      test::Session t;
      t.Open(file.path());
      t.Select(n);
      const bool differs = t.ui.description.size() != lines.size() ||
                           t.ui.description[i] != lines[i] || n >= t.ui.TreeNodeCount() ||
                           test::NodeBytes(t, n) != node;
      EXPECT_TRUE(differs) << name << " node " << n << " line " << i << ": " << lines[i];
      ++checked;
    }
  }
  EXPECT_GT(checked, 0u) << name;
}

TEST(FieldRanges, EveryRangeHoldsTheBytesOfItsValue) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(TAVRELIN_TEST_DATA)) {
    if (!e.is_regular_file() || e.path().extension() == ".md") continue;
    CheckRanges(e.path().string(), e.path().filename().string());
  }
}

// The boxes and chunks that the muxer-made files do not hold, built.
TEST(FieldRanges, BuiltBoxesAndChunks) {
  using test::Box;
  using test::Chunk;
  using test::List;
  const test::Bytes esdsPayload = test::EsdsPayload(0x20, {0, 0, 1, 0xB0, 1});
  const test::Bytes esds =
      test::FullBox("esds", 0, 0, test::Bytes(esdsPayload.begin() + 4, esdsPayload.end()));
  test::Bytes mp4s(6, 0);
  test::PutU16BE(mp4s, 1);
  mp4s.insert(mp4s.end(), esds.begin(), esds.end());
  test::Bytes co64 = {0, 0, 0, 0, 0, 0, 0, 2};
  test::PutU64BE(co64, 0x123456789);
  test::PutU64BE(co64, 0x223456789);
  const test::Bytes stbl = Box(
      "stbl", {test::Stsd(3, {test::AudioEntry("samr", 1, 8000, test::Damr(0x81FF, 1)),
                              test::AudioEntry("sevc", 1, 8000, test::Devc(1)), Box("mp4s", mp4s)}),
               Box("co64", co64)});
  const test::Bytes iso = Box(
      "moov", {Box("trak", {Box("tref", {Box("mpod", test::Bytes{0, 0, 0, 1, 0, 0, 0, 2})}),
                            Box("mdia", {Box("minf", {test::FullBox("hmhd", 0, 0, test::Bytes(
                                                                       {0, 1, 0, 2, 0, 0, 0, 3, 0,
                                                                        0, 0, 4, 0, 0, 0, 5})),
                                                      stbl})})})});
  const test::Bytes idx1 = test::Idx1({{"00dc", 0x10, 4, 100}, {"01wb", 0, 108, 50}});
  const test::Bytes avi = test::Riff(
      "AVI ", {List("hdrl", {test::Avih({.streams = 1}),
                             List("strl", {test::Strh({}), test::StrfVideo(176, 144, "XVID"),
                                           Chunk("strn", test::Bytes{'v', 'i', 'd', 0}),
                                           test::Indx(4, 1, "00dc", {{0x2000, 0x40, 25}})}),
                             List("odml", {Chunk("dmlh", test::Bytes(248, 1))})}),
               List("INFO", {Chunk("ISFT", test::Bytes{'f', 'u', 'z', 'z', 0})}),
               List("movi", {Chunk("00dc", test::Bytes(100, 0x11))}), idx1});
  // The entries of today's codecs with every configuration box and the
  // boxes riding along (an ICC profile and padding show their length only).
  namespace cb = test::codec;
  test::Bytes lpcm = test::AudioEntry("lpcm", 3, 1, Box("chnl", cb::ChnlVersion1()), 2);
  const test::Bytes v2 = {0, 0, 0, 72, 0x40, 0xE7, 0x70, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  std::copy(v2.begin(), v2.end(), lpcm.begin() + 8 + 28);
  const test::Bytes codecs = Box(
      "moov",
      {Box("trak",
           {Box("mdia",
                {Box("minf",
                     {Box("stbl",
                          {test::Stsd(
                              10,
                              {test::VisualEntry(
                                   "hvc1", 64, 48, "",
                                   cb::Join({Box("hvcC", cb::HvcC()), Box("colr", cb::ColrNclx()),
                                             Box("pasp", cb::Pasp()), Box("clap", cb::Clap()),
                                             Box("btrt", cb::Btrt()), Box("fiel", cb::Fiel()),
                                             Box("mdcv", cb::Mdcv()), Box("clli", cb::Clli()),
                                             Box("st3d", cb::St3d()),
                                             Box("sv3d", {Box("svhd", cb::Svhd()),
                                                          Box("proj", {Box("prhd", cb::Prhd()),
                                                                       Box("equi", cb::Equi()),
                                                                       Box("cbmp", cb::Cbmp())})})})),
                               test::VisualEntry("dvh1", 64, 48, "",
                                                 cb::Join({Box("hvcC", cb::HvcC()),
                                                           Box("dvcC", cb::Dovi())})),
                               test::VisualEntry("av01", 64, 48, "", Box("av1C", cb::Av1C())),
                               test::VisualEntry("vp09", 64, 48, "", Box("vpcC", cb::VpcCVersion0())),
                               test::AudioEntry("Opus", 6, 48000, Box("dOps", cb::DOpsFamily1())),
                               test::AudioEntry("ac-3", 6, 48000, Box("dac3", cb::Dac3())),
                               test::AudioEntry("ec-3", 6, 48000, Box("dec3", cb::Dec3())),
                               test::AudioEntry("alac", 2, 44100, Box("alac", cb::Alac())),
                               test::AudioEntry("ipcm", 2, 44100,
                                                cb::Join({Box("pcmC", cb::PcmC()),
                                                          Box("chnl", cb::ChnlSpeakers())})),
                               lpcm})})})})})});
  for (const auto& [name, content] :
       {std::pair<std::string, test::Bytes>{"built.mp4", iso}, {"built.avi", avi},
        {"codecs.mp4", codecs}}) {
    test::TempFile file(content, name);
    CheckRanges(file.path(), name);
  }
}

}  // namespace
}  // namespace tav
