// Well-formed ISO and AVI files down to one container whose content is
// given: the frames of the nested fuzz target and of the seed files.
#pragma once

#include <cstdint>

#include "support/builders.h"

namespace tav::fuzz {

enum class Skeleton : std::uint8_t {
  kMoov,         // ftyp, moov { mvhd, CONTENT }
  kTrak,         // ... trak { tkhd, CONTENT }
  kMinf,         // ... mdia { mdhd, hdlr, minf { CONTENT } }
  kStbl,         // ... minf { stbl { CONTENT } }
  kStsd,         // ... stbl { stsd (16 entries announced) { CONTENT } }
  kMp4a,         // ... stsd { mp4a (audio layout) { CONTENT } }
  kAvc1,         // ... stsd { avc1 (visual layout) { CONTENT } }
  kTopLevel,     // ftyp, moov { mvhd }, CONTENT
  kRiffAvi,      // RIFF AVI { CONTENT }
  kStrl,         // RIFF AVI { LIST hdrl { avih, LIST strl { CONTENT } } }
  kIndexedMovi,  // RIFF AVI { hdrl with a super index into movi, LIST movi { CONTENT } }
  kRiffAvix,     // RIFF AVI { hdrl, movi }, RIFF AVIX { CONTENT }
  kFragments,    // ftyp, moov { mvhd, trak (track 1, empty tables), mvex { trex } }, CONTENT
  kTraf,         // ... moov with mvex, moof { mfhd, traf { tfhd (track 1), CONTENT } }, mdat
  kIlstItem,     // ftyp, moov { mvhd, udta { meta { hdlr, ilst { ©nam { CONTENT } } } } }
  kSinf,         // ... stsd { encv (visual layout) { sinf { CONTENT } } }
  kCount,
};

// The file of skeleton (selector modulo kCount) around content.
test::Bytes BuildSkeleton(std::uint8_t selector, const test::Bytes& content);

// Offsets from the start of the movi content that the super index of
// kIndexedMovi points to; for kRiffAvix, from 12 bytes into the content.
inline constexpr std::uint32_t kIndexedMoviSlots[] = {0, 32, 64, 128, 512};

}  // namespace tav::fuzz
