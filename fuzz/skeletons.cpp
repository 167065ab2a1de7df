/*
 * Wraps arbitrary content in a well-formed ISO or AVI file. The selector, reduced modulo kCount,
 * picks how deep the content sits, and nested helpers build each enclosing box, list or chunk
 * around it with the test builders, which size every container to its children. Movie supplies the
 * ftyp and a moov with mvhd for the ISO skeletons, and Hdrl supplies the header list for the AVI
 * ones. The indexed AVI skeletons build their header list once with base 0, only to measure it,
 * since its size does not depend on base. They then build it again at the offset where the content
 * will land, so the super index slots point into it.
 */
#include "skeletons.h"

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
using test::List;
using test::Riff;

const Bytes& Ftyp() {
  // Built once and shared by every ISO skeleton.
  static const Bytes ftyp = test::Ftyp("isom", 0x200, {"isom", "mp41"});
  return ftyp;
}

Bytes Movie(const Bytes& children) {
  return Concat({Ftyp(), Box("moov", Concat({test::Mvhd(1000, 5000, 2), children}))});
}

// A video track down to its minf, holding the given children.
Bytes TrackDownToMinf(const Bytes& minfChildren) {
  return Box("trak", {test::Tkhd({.width = 176 << 16, .height = 144 << 16}),
                      Box("mdia", {test::Mdhd(1000, 5000), test::Hdlr("vide", "Video"),
                                   Box("minf", minfChildren)})});
}

Bytes InStbl(const Bytes& stblChildren) {
  return Movie(TrackDownToMinf(Box("stbl", stblChildren)));
}

Bytes InStsd(const Bytes& entries) {
  Bytes p;
  // The entry count written is 16, whatever the number of entries in content.
  test::PutU32BE(p, 16);
  p.insert(p.end(), entries.begin(), entries.end());
  return InStbl(test::FullBox("stsd", 0, 0, p));
}

Bytes AudioLayout() {
  Bytes p = test::AudioEntry("mp4a", 2, 44100);
  // Drops the 8-byte box header, size and type, so the body can be rewrapped with content appended
  // and a new size.
  return Bytes(p.begin() + 8, p.end());
}

Bytes VisualLayout() {
  Bytes p = test::VisualEntry("avc1", 176, 144, "fuzz");
  return Bytes(p.begin() + 8, p.end());
}

Bytes Hdrl(const Bytes& strlChildren) {
  // The strl list goes in as a LIST chunk whose payload starts with the strl type, so the content
  // can follow it as raw bytes.
  return List("hdrl", {test::Avih({.width = 176, .height = 144}), Chunk("LIST", [&] {
                         Bytes p;
                         test::PutText(p, "strl");
                         p.insert(p.end(), strlChildren.begin(), strlChildren.end());
                         return p;
                       }())});
}

Bytes VideoStream() {
  return Concat({test::Strh({}), test::StrfVideo(176, 144, "XVID")});
}

// A header list whose video stream has a super index with slots at base +
// kIndexedMoviSlots. Its size does not depend on base.
Bytes IndexedHdrl(std::uint64_t base) {
  std::vector<test::IndxSlot> slots;
  for (std::uint32_t s : kIndexedMoviSlots) slots.push_back({base + s, 0x20, 25});
  return Hdrl(Concat(
      {VideoStream(), test::Indx(4, static_cast<std::uint32_t>(slots.size()), "00dc", slots)}));
}

// The super index points into movi's content, which starts after the RIFF
// header (12), the header list and movi's own 12 bytes.
Bytes IndexedMovi(const Bytes& content) {
  // 12 bytes of RIFF header, then the header list, then movi's LIST id, size and type; a slot
  // value s becomes contentAt + s.
  const std::uint64_t contentAt = 12 + IndexedHdrl(0).size() + 12;
  return Riff("AVI ", {IndexedHdrl(contentAt),
                       Chunk("LIST", Concat({Bytes{'m', 'o', 'v', 'i'}, content}))});
}

// The super index points into the AVIX chunk, 12 bytes into its content:
// where a movi list put first there has its own content.
Bytes RiffAvix(const Bytes& content) {
  const auto riffAvi = [](std::uint64_t base) {
    return Riff("AVI ", {IndexedHdrl(base), List("movi", {})});
  };
  // riffAvi's size does not depend on base either; past it come the 12 bytes of the AVIX chunk
  // header and 12 more, where a leading movi list's content starts.
  const std::uint64_t contentAt = riffAvi(0).size() + 12 + 12;
  return Concat({riffAvi(contentAt), Chunk("RIFF", Concat({Bytes{'A', 'V', 'I', 'X'}, content}))});
}

// A movie of one empty video track and its trex, then the given boxes.
Bytes FragmentedMovie(const Bytes& after) {
  // The trak's stbl is empty, and the trex for track 1 holds defaults for its fragments.
  const Bytes trak = Box("trak", {test::Tkhd({.trackId = 1}),
                                  Box("mdia", {test::Mdhd(1000, 0), test::Hdlr("vide", "Video"),
                                               Box("minf", {Box("stbl", {})})})});
  return Concat({Ftyp(), Box("moov", {test::Mvhd(1000, 0, 2), trak,
                                      Box("mvex", {test::Trex(1, 40, 100, 0x01010000)})}),
                 after});
}

}  // namespace

Bytes BuildSkeleton(std::uint8_t selector, const Bytes& content) {
  // Selectors at or above kCount wrap around, so every byte value picks a skeleton.
  switch (static_cast<Skeleton>(selector % static_cast<std::uint8_t>(Skeleton::kCount))) {
    case Skeleton::kMoov:
      return Movie(content);
    case Skeleton::kTrak:
      // The trak gets a default tkhd and nothing else before the content.
      return Movie(Box("trak", Concat({test::Tkhd({}), content})));
    case Skeleton::kMinf:
      return Movie(TrackDownToMinf(content));
    case Skeleton::kStbl:
      return InStbl(content);
    case Skeleton::kStsd:
      return InStsd(content);
    case Skeleton::kMp4a:
      return InStsd(Box("mp4a", Concat({AudioLayout(), content})));
    case Skeleton::kAvc1:
      return InStsd(Box("avc1", Concat({VisualLayout(), content})));
    case Skeleton::kTopLevel:
      // The content follows a complete movie at the top level.
      return Concat({Movie({}), content});
    case Skeleton::kRiffAvi:
      return Chunk("RIFF", Concat({Bytes{'A', 'V', 'I', ' '}, content}));
    case Skeleton::kStrl:
      return Riff("AVI ", {Hdrl(content)});
    case Skeleton::kIndexedMovi:
      return IndexedMovi(content);
    case Skeleton::kFragments:
      return FragmentedMovie(content);
    case Skeleton::kTraf:
      // 64 bytes of mdat after the moof give the runs in content data to point at.
      return FragmentedMovie(Concat(
          {Box("moof", {test::Mfhd(1), Box("traf", Concat({test::Tfhd({.trackId = 1}), content}))}),
           Box("mdat", Bytes(64, 0x5A))}));
    case Skeleton::kIlstItem:
      return Movie(Box("udta", {test::FullBox("meta", 0, 0,
                                              Concat({test::Hdlr("mdir", "Meta"),
                                                      Box("ilst", {Box("\xA9nam", content)})}))}));
    case Skeleton::kSinf: {
      Bytes p = test::VisualEntry("encv", 176, 144, "fuzz");
      return InStsd(Box("encv", Concat({Bytes(p.begin() + 8, p.end()), Box("sinf", content)})));
    }
    // kRiffAvix and kCount, which the modulo never yields, both leave the switch and reach the
    // AVIX skeleton.
    case Skeleton::kRiffAvix:
    case Skeleton::kCount:
      break;
  }
  return RiffAvix(content);
}

}  // namespace tav::fuzz
