// Builders for movie fragments: trex in the movie extends box, moof with
// its track fragments (tfhd, tfdt, trun), each optional field by its flags.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "support/builders.h"

namespace tav::test {

inline Bytes Trex(std::uint32_t trackId, std::uint32_t duration, std::uint32_t size,
                  std::uint32_t flags, std::uint32_t descriptionIndex = 1) {
  Bytes p;
  PutU32BE(p, trackId);
  PutU32BE(p, descriptionIndex);
  PutU32BE(p, duration);
  PutU32BE(p, size);
  PutU32BE(p, flags);
  return FullBox("trex", 0, 0, p);
}

// A track fragment header: each field given is written and its flag set.
struct TfhdFields {
  std::uint32_t trackId = 1;
  std::optional<std::uint64_t> baseDataOffset;
  std::optional<std::uint32_t> descriptionIndex;
  std::optional<std::uint32_t> duration;
  std::optional<std::uint32_t> size;
  std::optional<std::uint32_t> flags;
  std::uint32_t extraFlags = 0;  // duration-is-empty, default-base-is-moof
};

inline Bytes Tfhd(const TfhdFields& f) {
  Bytes p;
  std::uint32_t flags = f.extraFlags;
  PutU32BE(p, f.trackId);
  if (f.baseDataOffset) {
    flags |= 0x01;
    PutU64BE(p, *f.baseDataOffset);
  }
  const auto put = [&](const std::optional<std::uint32_t>& v, std::uint32_t bit) {
    if (!v) return;
    flags |= bit;
    PutU32BE(p, *v);
  };
  put(f.descriptionIndex, 0x02);
  put(f.duration, 0x08);
  put(f.size, 0x10);
  put(f.flags, 0x20);
  return FullBox("tfhd", 0, flags, p);
}

inline Bytes Tfdt(std::uint64_t time, std::uint8_t version = 1) {
  Bytes p;
  if (version == 1) {
    PutU64BE(p, time);
  } else {
    PutU32BE(p, static_cast<std::uint32_t>(time));
  }
  return FullBox("tfdt", version, 0, p);
}

// One entry of a run: the fields its flags name.
struct TrunEntry {
  std::uint32_t duration = 0, size = 0, flags = 0, compositionOffset = 0;
};

// A track run; sampleCount defaults to the entries given.
struct TrunFields {
  std::uint8_t version = 0;
  std::uint32_t flags = 0;  // which entry fields are written (0x100 .. 0x800)
  std::optional<std::int32_t> dataOffset;
  std::optional<std::uint32_t> firstSampleFlags;
  std::vector<TrunEntry> entries;
  std::optional<std::uint32_t> sampleCount;
};

inline Bytes Trun(const TrunFields& f) {
  Bytes p;
  std::uint32_t flags = f.flags;
  if (f.dataOffset) flags |= 0x01;
  if (f.firstSampleFlags) flags |= 0x04;
  PutU32BE(p, f.sampleCount ? *f.sampleCount : static_cast<std::uint32_t>(f.entries.size()));
  if (f.dataOffset) PutU32BE(p, static_cast<std::uint32_t>(*f.dataOffset));
  if (f.firstSampleFlags) PutU32BE(p, *f.firstSampleFlags);
  for (const TrunEntry& e : f.entries) {
    if (flags & 0x100) PutU32BE(p, e.duration);
    if (flags & 0x200) PutU32BE(p, e.size);
    if (flags & 0x400) PutU32BE(p, e.flags);
    if (flags & 0x800) PutU32BE(p, e.compositionOffset);
  }
  return FullBox("trun", f.version, flags, p);
}

inline Bytes Mfhd(std::uint32_t sequence) {
  Bytes p;
  PutU32BE(p, sequence);
  return FullBox("mfhd", 0, 0, p);
}

// The sample flags of a sync sample and of one that depends on others.
inline constexpr std::uint32_t kSyncFlags = 0x02000000;
inline constexpr std::uint32_t kNonSyncFlags = 0x01010000;

}  // namespace tav::test
