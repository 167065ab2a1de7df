// Writes the synthetic seed files of the fuzz targets, built with the test
// builders: for every skeleton a few contents that reach each box and chunk
// the walks know, as whole files (fuzz_document) and as skeleton selector
// plus content (fuzz_nested).
//   fuzz_seeds DOCUMENT_DIR NESTED_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "skeletons.h"
#include "support/codec_boxes.h"
#include "support/iso_builders.h"
#include "support/iso_entries.h"
#include "support/iso_fragments.h"
#include "support/riff_builders.h"

namespace tav::fuzz {
namespace {

using test::Box;
using test::Bytes;
using test::Chunk;
using test::Concat;
using test::FullBox;
using test::List;

// AAC LC, 44100 Hz, stereo, then the SBR sync extension.
Bytes AudioSpecificConfig() {
  test::BitWriter w;
  // Put takes a value and a bit width, 37 bits in all; the 11-bit field after the three zero bits
  // of the base config starts the sync extension.
  w.Put(2, 5).Put(4, 4).Put(2, 4).Put(0, 3).Put(0x2B7, 11).Put(5, 5).Put(1, 1).Put(3, 4);
  return w.bytes();
}

Bytes AudioEsds() {
  const Bytes p = test::EsdsPayload(0x40, AudioSpecificConfig());
  // The first four bytes of the built payload are dropped, and FullBox writes version 0 and flags
  // 0 in their place.
  return FullBox("esds", 0, 0, Bytes(p.begin() + 4, p.end()));
}

Bytes VideoEsds() {
  // Object type 0x20 here against 0x40 in the audio esds, with a short byte run as the
  // decoder-specific info.
  const Bytes p = test::EsdsPayload(0x20, Bytes{0, 0, 1, 0xB0, 1, 0, 0, 1, 0xB5, 9});
  return FullBox("esds", 0, 0, Bytes(p.begin() + 4, p.end()));
}

// An audio specific config with the escape object type (31, then 6 bits:
// type 42), 48 kHz stereo, padded to a decoder-specific info of 200 bytes,
// whose length takes two bytes of the descriptor's length field.
Bytes EscapeEsds() {
  test::BitWriter w;
  // Put(31, 5) is the escape, and the 6-bit value 10 gives type 32 + 10 = 42; the two 4-bit fields
  // after it are the frequency index and the channel configuration.
  w.Put(31, 5).Put(10, 6).Put(3, 4).Put(2, 4);
  Bytes asc = w.bytes();
  // Past 127 bytes the descriptor length needs a second byte, because each length byte carries
  // only 7 bits.
  asc.resize(200, 0);
  const Bytes p = test::EsdsPayload(0x40, asc);
  return FullBox("esds", 0, 0, Bytes(p.begin() + 4, p.end()));
}

// avcC with two sequence and two picture parameter sets.
Bytes TwoSetAvcC() {
  return Box("avcC", Bytes{1, 0x64, 0, 0x1F, 0xFF, 0xE2, 0, 3, 0x67, 0x64, 0x00, 0, 1, 0x27,
                           2, 0, 2, 0x68, 0xEE, 0, 1, 0x28});
}

Bytes Iods() {
  // The leading descriptor bytes are fixed; the loop appends one 6-byte descriptor per track.
  Bytes p = {0x10, 0x80, 0x80, 0x80, 0x10, 0x00, 0x4F, 0xFF, 0xFF, 0x29, 0x15, 0xFF};
  for (std::uint32_t track : {1u, 2u}) {
    // Each appended descriptor is tag 0x0E, length 4, then the 32-bit track id, for tracks 1 and
    // 2.
    test::PutU8(p, 0x0E);
    test::PutU8(p, 4);
    test::PutU32BE(p, track);
  }
  return FullBox("iods", 0, 0, p);
}

Bytes UserData() {
  // auth holds four bytes with an embedded zero, so its length is passed explicitly; cprt is the
  // only string given a language code.
  return Box("udta", {test::UdtaString("titl", "Title"),
                      test::UdtaString("auth", std::string_view("\xFE\xFF\0A", 4)),
                      test::UdtaString("cprt", "\xC2\xA9 2020", "kor"),
                      test::UdtaString("gnre", "genre"), test::UdtaString("albm", "album")});
}

Bytes Dinf() {
  // The dref payload is its entry count, 2, followed by the two entries.
  Bytes dref;
  test::PutU32BE(dref, 2);
  // url carries flags 1 and no location; urn carries a zero-terminated name.
  const Bytes url = FullBox("url ", 0, 1, {});
  const Bytes urn = FullBox("urn ", 0, 0, Bytes{'u', 'r', 'n', 0});
  dref.insert(dref.end(), url.begin(), url.end());
  dref.insert(dref.end(), urn.begin(), urn.end());
  return Box("dinf", {FullBox("dref", 0, 0, dref)});
}

Bytes SampleTables() {
  // Both stsz forms appear, per-sample sizes and then a constant 512 for 3 samples, beside
  // one-entry stts, stsc and stss tables, a two-entry stco, and empty co64 and stz2, so each
  // table's parser gets input even where a real track would carry only one form.
  return Concat({test::Stsz(0, 3, {100, 200, 300}), test::Stsz(512, 3),
                 test::CountedTable("stts", 1, {3, 1000}), test::CountedTable("stsc", 1, {1, 3, 1}),
                 test::CountedTable("stco", 2, {0x1000, 0x2000}),
                 test::CountedTable("stss", 1, {1}), test::CountedTable("co64", 0, {}),
                 test::CountedTable("stz2", 0, {})});
}

Bytes AudioEntries() {
  // Four entries, matching the entry count Track writes: a plain mp4a, an mp4a with its esds
  // inside wave and a trailing 1, and samr and sevc with their own configuration boxes.
  return Concat({test::AudioEntry("mp4a", 2, 44100, AudioEsds()),
                 test::AudioEntry("mp4a", 2, 48000, Box("wave", {AudioEsds()}), 1),
                 test::AudioEntry("samr", 1, 8000, test::Damr(0x81FF, 1)),
                 test::AudioEntry("sevc", 1, 8000, test::Devc(1))});
}

Bytes VisualEntries() {
  const Bytes sps = {0x67, 0x42, 0xC0, 0x1E, 0xD9};
  const Bytes pps = {0x68, 0xCE, 0x3C, 0x80};
  // mp4s is built by hand from six reserved zero bytes and data reference index 1, then the esds,
  // with none of the visual fields.
  Bytes mp4s;
  test::PutZeros(mp4s, 6);
  test::PutU16BE(mp4s, 1);
  const Bytes esds = VideoEsds();
  mp4s.insert(mp4s.end(), esds.begin(), esds.end());
  // Four entries again, the count Track writes into stsd.
  return Concat({test::VisualEntry("mp4v", 176, 144, "mpeg4", VideoEsds()),
                 test::VisualEntry("avc1", 320, 240, "x264", test::AvcC(sps, pps)),
                 test::VisualEntry("s263", 176, 144, "h263", test::D263(10, 0)),
                 Box("mp4s", mp4s)});
}

Bytes Track(std::string_view handler, const Bytes& entries) {
  Bytes stsd;
  // The entry count is fixed at 4, the number of entries that VisualEntries and AudioEntries each
  // produce.
  test::PutU32BE(stsd, 4);
  stsd.insert(stsd.end(), entries.begin(), entries.end());
  const Bytes stbl = Box("stbl", Concat({FullBox("stsd", 0, 0, stsd), SampleTables()}));
  // Only the vide handler gets a video media header with flags 1; every other handler gets a sound
  // media header.
  const Bytes header =
      handler == "vide" ? FullBox("vmhd", 0, 1, Bytes(8, 0)) : FullBox("smhd", 0, 0, Bytes(4, 0));
  // Width and height are 16.16 fixed point, so 176 << 16 is 176.0; udta appears inside minf and
  // again at the end of the trak, and tref holds two references.
  return Box("trak", {test::Tkhd({.width = 176 << 16, .height = 144 << 16}),
                      Box("tref", {Box("mpod", Bytes{0, 0, 0, 1}), Box("hint", Bytes{0, 0, 0, 2})}),
                      Box("mdia", {test::Mdhd(1000, 5000, "eng"), test::Hdlr(handler, "Handler"),
                                   Box("minf", {header, Dinf(), stbl, UserData()})}),
                      UserData()});
}

// A standard index chunk of the OpenDML layout: header, then 8-byte entries.
Bytes StandardIndex(std::string_view id) {
  Bytes p;
  // longsPerEntry 2: each entry is two 32-bit words, an offset and then a size.
  test::PutU16LE(p, 2);
  test::PutU8(p, 0);
  test::PutU8(p, 1);  // AVI_INDEX_OF_CHUNKS
  // Two entries in use, under chunk id 00dc whatever id this index chunk itself carries, with a
  // base offset of 0x1000.
  test::PutU32LE(p, 2);
  test::PutText(p, "00dc");
  test::PutU64LE(p, 0x1000);
  test::PutU32LE(p, 0);
  for (std::uint32_t i = 0; i < 2; ++i) {
    // Offsets 8 and 0x108 from the base; the size word sets bit 31 over a size of 16, the bit
    // OpenDML uses to mark a frame that is not a key frame.
    test::PutU32LE(p, 0x100 * i + 8);
    test::PutU32LE(p, 0x80000010);
  }
  return Chunk(id, p);
}

// The entries of today's codecs with their configuration boxes, and the
// boxes that ride along in visual and audio entries.
Bytes RidingVisualBoxes() {
  namespace cb = test::codec;
  // All the riding boxes go into one run; sv3d nests svhd and a proj box that holds prhd with both
  // equi and cbmp.
  return Concat({Box("colr", cb::ColrNclx()), Box("colr", cb::ColrProf()), Box("pasp", cb::Pasp()),
                 Box("clap", cb::Clap()), Box("btrt", cb::Btrt()), Box("fiel", cb::Fiel()),
                 Box("mdcv", cb::Mdcv()), Box("clli", cb::Clli()), Box("st3d", cb::St3d()),
                 Box("sv3d", {Box("svhd", cb::Svhd()),
                              Box("proj", {Box("prhd", cb::Prhd()), Box("equi", cb::Equi()),
                                           Box("cbmp", cb::Cbmp())})})});
}

Bytes TodayVisualEntries() {
  namespace cb = test::codec;
  // Each entry pairs a codec's sample entry with its configuration box; hvc1 also carries every
  // riding box, dvh1 pairs hvcC with dvcC, and jpeg carries only fiel.
  return Concat({test::VisualEntry("hvc1", 64, 48, "x265", Concat({Box("hvcC", cb::HvcC()), RidingVisualBoxes()})),
                 test::VisualEntry("dvh1", 64, 48, "", Concat({Box("hvcC", cb::HvcC()), Box("dvcC", cb::Dovi())})),
                 test::VisualEntry("av01", 64, 48, "", Box("av1C", cb::Av1CLongSize())),
                 test::VisualEntry("vp09", 64, 48, "", Box("vpcC", cb::VpcCVersion0())),
                 test::VisualEntry("avc3", 64, 48, "", TwoSetAvcC()),
                 test::VisualEntry("jpeg", 32, 24, "", Box("fiel", cb::Fiel()))});
}

Bytes TodayAudioEntries() {
  namespace cb = test::codec;
  // alac nests its configuration in wave with a trailing 1, and the last two entries carry no
  // configuration box at all.
  return Concat({test::AudioEntry("Opus", 2, 48000, Concat({Box("dOps", cb::DOpsFamily1()), Box("btrt", cb::Btrt())})),
                 test::AudioEntry("ac-3", 2, 48000, Box("dac3", cb::Dac3())),
                 test::AudioEntry("ec-3", 2, 48000, Box("dec3", cb::Dec3())),
                 test::AudioEntry("fLaC", 2, 44100, Box("dfLa", cb::DfLa())),
                 test::AudioEntry("alac", 2, 44100, Box("wave", {Box("alac", cb::Alac())}), 1),
                 test::AudioEntry("ipcm", 2, 44100, Concat({Box("pcmC", cb::PcmC()), Box("chnl", cb::ChnlSpeakers())})),
                 test::AudioEntry("lpcm", 2, 1, Box("chnl", cb::ChnlVersion1()), 2),
                 test::AudioEntry("sowt", 1, 8000), test::AudioEntry(".mp3", 1, 8000, {}, 1)});
}

// One seed: the skeleton that wraps it and the content placed inside that skeleton.
struct Seed {
  Skeleton skeleton;
  Bytes content;
};

Bytes Words(std::initializer_list<std::uint32_t> words) {
  // Each word goes out big-endian, four bytes apiece.
  Bytes b;
  for (std::uint32_t w : words) test::PutU32BE(b, w);
  return b;
}

// A run with every optional field, one with none, and the tables a track
// fragment may carry beside them.
Bytes TrafContent() {
  // Flags 0xF00 ask for duration, size, flags and composition offset in every entry; with version
  // 1 the offset 0xFFFFFFF0 reads as signed, that is -16.
  const Bytes full = test::Trun({.version = 1, .flags = 0xF00, .dataOffset = 8,
                                 .firstSampleFlags = 0x02000000,
                                 .entries = {{40, 10, 0x01010000, 0xFFFFFFF0}, {40, 12, 0, 8}}});
  // The second run has three samples and no optional fields; saiz with flags 1 carries an aux info
  // type and parameter, then default size 0, a count of 2 and sizes 8 and 8; saio version 1 has
  // one 64-bit offset, words 0 and 64 giving 64.
  return Concat({test::Tfdt(1000), full, test::Trun({.sampleCount = 3}),
                 FullBox("sdtp", 0, 0, Bytes{0x20, 0x10}), FullBox("sbgp", 1, 0, Words({0x726F6C6C, 0, 1, 2, 1})),
                 FullBox("sgpd", 1, 0, Concat({Words({0x726F6C6C, 2, 1}), Bytes{0xFF, 0xFF}})),
                 FullBox("saiz", 0, 1, Concat({Words({0x63656E63, 0}), Bytes{0}, Words({2}), Bytes{8, 8}})),
                 FullBox("saio", 1, 0, Words({1, 0, 64})),
                 FullBox("senc", 0, 2, Concat({Words({1, 1, 2}), Bytes{0, 1, 0, 4}, Words({6})}))});
}

// The top-level boxes of segments and random access.
Bytes SegmentBoxes() {
  // sidx version 0: reference id 1, timescale 1000, earliest time 0 and first offset 0, then 16
  // reserved bits and a reference count of 1.
  Bytes sidx = Words({1, 1000, 0, 0});
  test::PutU16BE(sidx, 0);
  test::PutU16BE(sidx, 1);
  // The one reference has a type bit of 0 and size 0x100, that is 256, a duration of 2000, and a
  // last word whose top bit marks a start at a stream access point.
  sidx = Concat({sidx, Words({0x00000100, 2000, 0x90000000})});
  Bytes emsg;
  // Scheme and value are each zero-terminated, so the eight bytes are passed with their length;
  // timescale 1000, time delta 1, duration 2 and id 3 follow.
  test::PutText(emsg, std::string_view("urn:a\0b\0", 8));
  emsg = Concat({emsg, Words({1000, 1, 2, 3})});
  // The moof's run has flags 0x200 (sample size present) and one sample of 30 bytes, matching the
  // 30-byte mdat after it; prft version 1 holds the 64-bit values 5 and 6.
  return Concat({Box("styp", Words({0x6D736468, 0, 0x6D736468})), FullBox("sidx", 0, 0, sidx),
                 FullBox("ssix", 0, 0, Words({1, 1, 0x01000010})), FullBox("emsg", 0, 0, emsg),
                 FullBox("prft", 1, 0, Words({1, 0, 5, 0, 6})),
                 Box("moof", {test::Mfhd(1), FullBox("pssh", 0, 0, Concat({Bytes(16, 0xAA), Words({0})})),
                              Box("traf", {test::Tfhd({.trackId = 1, .baseDataOffset = 0,
                                                       .descriptionIndex = 1, .duration = 10,
                                                       .size = 20, .flags = 0}),
                                           test::Trun({.flags = 0x200, .entries = {{0, 30, 0, 0}}})})}),
                 Box("mdat", Bytes(30, 1)),
                 Box("mfra", {FullBox("tfra", 1, 0x3F, Concat({Words({1, 0x15, 1, 0, 0, 0, 100}), Bytes{1, 0, 1, 0, 1}})),
                              FullBox("mfro", 0, 0, Words({16}))})});
}


std::vector<Seed> Seeds() {
  // A video stream with a one-slot super index at 0x2000, reused by several of the AVI seeds
  // below.
  const Bytes strl = Concat({test::Strh({}), test::StrfVideo(176, 144, "XVID"),
                             Chunk("strn", Bytes{'v', 'i', 'd', 'e', 'o', 0}),
                             test::Indx(4, 1, "00dc", {{0x2000, 0x40, 25}})});
  // The audio handler is four zero bytes, passed with a length because of the embedded zeros.
  const Bytes audioStrl =
      Concat({test::Strh({.type = "auds", .handler = std::string_view("\0\0\0\0", 4)}),
              test::StrfAudio(0x55, 2, 44100, 16000)});
  // idx1 lists a 00dc, a 01wb, another 00dc and an all-zero ix00 entry.
  const Bytes idx1 = test::Idx1(
      {{"00dc", 0x10, 4, 100}, {"01wb", 0, 108, 50}, {"00dc", 0, 162, 80}, {"ix00", 0, 0, 0}});
  const Bytes info = List("INFO", {Chunk("ISFT", Bytes{'f', 'u', 'z', 'z', 0})});
  const Bytes odml = List("odml", {Chunk("dmlh", Bytes(248, 0))});
  const Bytes movi = List("movi", {Chunk("00dc", Bytes(100, 0x11)), Chunk("01wb", Bytes(50, 2))});
  // Each content is wrapped by the skeleton named beside it; main writes every seed both as a
  // whole file and as selector plus content.
  return {
      {Skeleton::kMoov, Concat({Iods(), Track("vide", VisualEntries()), UserData()})},
      {Skeleton::kMoov, Track("soun", AudioEntries())},
      {Skeleton::kTrak, Concat({Box("tref", {Box("mpod", Bytes{0, 0, 0, 1})}), UserData()})},
      {Skeleton::kMinf,
       Concat({FullBox("hmhd", 0, 0, Bytes(16, 1)), Box("hint", Bytes(20, 0)), Dinf()})},
      {Skeleton::kStbl, SampleTables()},
      {Skeleton::kStsd, VisualEntries()},
      {Skeleton::kStsd, Concat({AudioEntries(), UserData()})},
      {Skeleton::kMp4a, Concat({AudioEsds(), Box("wave", {AudioEsds()})})},
      {Skeleton::kMp4a, EscapeEsds()},
      {Skeleton::kAvc1, test::AvcC(Bytes{0x67, 0x64, 0, 0x1F}, Bytes{0x68, 0xEB})},
      {Skeleton::kAvc1, TwoSetAvcC()},
      {Skeleton::kAvc1, RidingVisualBoxes()},
      {Skeleton::kStsd, TodayVisualEntries()},
      {Skeleton::kStsd, TodayAudioEntries()},
      {Skeleton::kMp4a, Concat({Box("btrt", test::codec::Btrt()), Box("chnl", test::codec::ChnlLayout())})},
      {Skeleton::kTopLevel,
       Concat({test::Box64("mdat", Bytes(24, 0)), Box("free", {}), UserData()})},
      // The last box of size 0 runs to the end of the file.
      {Skeleton::kTopLevel, Concat({Box("udta", {}), test::BoxWithSize("mdat", 0, Bytes(40, 7))})},
      {Skeleton::kRiffAvi, Concat({List("hdrl", {test::Avih({.streams = 2}), List("strl", {strl}),
                                                 List("strl", {audioStrl}), odml}),
                                   info, movi, idx1, Chunk("JUNK", Bytes(6, 0))})},
      // Zero bytes where chunks were to go: runs of empty chunks.
      {Skeleton::kRiffAvi, Concat({List("hdrl", {test::Avih({})}), Bytes(512, 0), idx1})},
      {Skeleton::kStrl, Concat({strl, Bytes(64, 0), Chunk("strn", Bytes{'x', 0})})},
      {Skeleton::kStrl, strl},
      {Skeleton::kStrl, audioStrl},
      // WAVE_FORMAT_EXTENSIBLE: cbSize 22, valid bits, channel mask, PCM GUID.
      {Skeleton::kStrl,
       Concat({test::Strh({.type = "auds"}),
               Chunk("strf", Bytes{0xFE, 0xFF, 6,    0,    0x80, 0xBB, 0,    0,    0,    0x2F,
                                   0x0D, 0,    0x12, 0,    0x18, 0,    0x16, 0,    0x18, 0,
                                   0x3F, 0,    0,    0,    1,    0,    0,    0,    0,    0,
                                   0x10, 0,    0x80, 0,    0,    0xAA, 0,    0x38, 0x9B, 0x71})})},
      {Skeleton::kIndexedMovi,
       Concat({StandardIndex("ix00"), Chunk("00dc", Bytes(8, 0x22)), StandardIndex("ix01")})},
      // No index: the movi list's chunks come from a scan of their headers
      // ("rec " lists entered, a header cut short at the end).
      {Skeleton::kRiffAvi,
       Concat({List("hdrl", {test::Avih({.streams = 2}), List("strl", {strl}),
                             List("strl", {audioStrl})}),
               List("movi", {List("rec ", {Chunk("00dc", Bytes(12, 0x11)),
                                           Chunk("01wb", Bytes(6, 2))}),
                             Chunk("JUNK", Bytes(4, 0)), Chunk("00dc", Bytes(3, 0x33)),
                             Bytes{'0', '1', 'w', 'b', 9}})})},
      {Skeleton::kRiffAvix,
       Concat({List("movi", {StandardIndex("ix00"), Chunk("00dc", Bytes(9, 1))}),
               Chunk("JUNK", Bytes(4, 0))})},
      {Skeleton::kFragments, SegmentBoxes()},
      {Skeleton::kTraf, TrafContent()},
      {Skeleton::kIlstItem, Box("data", Concat({Words({1, 0}), Bytes{'t', 'i', 't', 'l', 'e'}}))},
      {Skeleton::kIlstItem, Concat({FullBox("mean", 0, 0, Bytes{'c', 'o', 'm'}),
                                    FullBox("name", 0, 0, Bytes{'k'}),
                                    Box("data", Concat({Words({0, 0}), Bytes{0, 0, 0, 3, 0, 9, 0, 0}}))})},
      {Skeleton::kSinf, Concat({Box("frma", Words({0x61766331})),
                                FullBox("schm", 0, 0, Words({0x63656E63, 0x00010000})),
                                Box("schi", {FullBox("tenc", 1, 0, Concat({Bytes{0, 0x19, 1, 0}, Bytes(16, 7), Bytes{4, 1, 2, 3, 4}}))})})},
  };
}

bool Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // The result is the stream's state after the single write.
  return static_cast<bool>(out);
}

}  // namespace
}  // namespace tav::fuzz

int main(int argc, char** argv) {
  using namespace tav::fuzz;
  // Exit code 2 for a wrong argument count, 1 when a seed cannot be written, 0 otherwise.
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DOCUMENT_DIR NESTED_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path documentDir = argv[1];
  const std::filesystem::path nestedDir = argv[2];
  std::filesystem::create_directories(documentDir);
  std::filesystem::create_directories(nestedDir);
  int n = 0;
  for (const Seed& seed : Seeds()) {
    // Skeleton values lie below kCount, so BuildSkeleton's modulo maps each of these selectors to
    // its own skeleton.
    const auto selector = static_cast<std::uint8_t>(seed.skeleton);
    // The nested seed is the selector byte followed by the content, the form fuzz_nested reads;
    // the document seed is the file fuzz_nested would build from it.
    tav::test::Bytes nested{selector};
    nested.insert(nested.end(), seed.content.begin(), seed.content.end());
    // Both directories get the same name for a seed, seed-0, seed-1 and so on in list order.
    const std::string name = "seed-" + std::to_string(n++);
    if (!Write(documentDir / name, BuildSkeleton(selector, seed.content)) ||
        !Write(nestedDir / name, nested)) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
