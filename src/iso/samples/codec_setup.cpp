// The codec of each track's first sample entry and the payload of its
// decoder configuration box, for the frame kinds (core/frame_kinds.h).
// Encrypted tracks give none.
#include <algorithm>

#include "base/bytes.h"
#include "base/file_access.h"
#include "core/document.h"
#include "iso/samples/iso_samples.h"
#include "iso/walk/tables.h"

namespace tav {
namespace {

// A decoder configuration is a few hundred bytes; one larger than this is
// no configuration the frame readers need whole.
constexpr std::uint64_t kLargestConfig = 1 << 16;

std::string TypeText(std::uint32_t type) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(type >> (8 * (3 - i)));
  return s;
}

// The configuration box of the first sample entry: the first avcC, hvcC or
// av1C among the boxes that follow the sample description, within it.
std::int64_t ConfigBox(const Document& doc, const IsoTrack& track, std::uint32_t want) {
  if (track.boxes.stsd < 0) return -1;
  const auto& reg = doc.registry.iso;
  const auto stsd = static_cast<std::size_t>(track.boxes.stsd);
  if (stsd >= reg.size()) return -1;
  const FileOffset end = AddOffset(reg[stsd].offset, reg[stsd].size);
  for (std::size_t i = stsd + 1; i < reg.size() && reg[i].offset < end; ++i)
    if (reg[i].type == want) return static_cast<std::int64_t>(i);
  return -1;
}

}  // namespace

CodecSetup IsoCodecSetup(const Document& doc, std::size_t trackIndex) {
  CodecSetup setup;
  if (!doc.iso || trackIndex >= doc.iso->tracks.size()) return setup;
  const IsoTrack& track = doc.iso->tracks[trackIndex];
  // An encrypted entry's samples hold the headers of its codec in the
  // clear only in part (the scheme decides which bytes): not read.
  if (track.originalFormat != 0) return setup;
  setup.codec = VideoCodecOf(TypeText(track.entryType));
  // mp4v carries whatever its descriptor's object type names: MPEG-4
  // Visual (0x20), JPEG (0x6C), MPEG-1 and MPEG-2 video (not read here).
  if (setup.codec == VideoCodec::kMpeg4 && track.media.streamObjectType != 0 &&
      track.media.streamObjectType != 0x20)
    setup.codec = track.media.streamObjectType == 0x6C ? VideoCodec::kMjpeg : VideoCodec::kNone;
  std::uint32_t configType = 0;
  switch (setup.codec) {
    case VideoCodec::kH264:
      configType = FourCC("avcC");
      setup.lengthPrefixed = true;
      break;
    case VideoCodec::kHevc:
      configType = FourCC("hvcC");
      setup.lengthPrefixed = true;
      break;
    case VideoCodec::kAv1:
      configType = FourCC("av1C");
      break;
    default:
      return setup;
  }
  const std::int64_t box = ConfigBox(doc, track, configType);
  if (box < 0) return setup;
  const IsoNodeEntry& e = doc.registry.iso[static_cast<std::size_t>(box)];
  if (e.size < e.headerSize || e.size - e.headerSize > kLargestConfig) return setup;
  const auto payload = static_cast<std::uint32_t>(e.size - e.headerSize);
  FileHandle handle = OpenFileHandle(LoadedFileName(doc));
  if (!handle.valid()) return setup;
  ScratchBuffer scratch(std::max<std::uint32_t>(payload, 1));
  const ByteView v = ReadView(handle, scratch, payload, AddOffset(e.offset, e.headerSize));
  setup.config.assign(v.bytes().begin(), v.bytes().end());
  return setup;
}

}  // namespace tav
