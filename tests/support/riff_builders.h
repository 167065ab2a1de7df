// Builders of AVI chunks: the header, format and index chunks that the AVI
// tests put together with Chunk/List/Riff. Header only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "support/builders.h"

namespace tav::test {

struct AvihFields {
  std::uint32_t microSecPerFrame = 40000;
  std::uint32_t flags = 0x910;
  std::uint32_t totalFrames = 0;
  std::uint32_t streams = 1;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct StrhFields {
  std::string_view type = "vids";
  std::string_view handler = "XVID";
  std::uint32_t scale = 1;
  std::uint32_t rate = 25;
  std::uint32_t length = 0;
  std::int32_t quality = -1;
  std::uint32_t sampleSize = 0;
};

struct Idx1Item {
  std::string_view ckid;
  std::uint32_t flags;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

struct IndxSlot {
  std::uint64_t offset;
  std::uint32_t size = 0;
  std::uint32_t duration = 0;
};

// avih with the given fields; the rest are zero.
inline Bytes Avih(const AvihFields& f) {
  Bytes p;
  PutU32LE(p, f.microSecPerFrame);
  PutU32LE(p, 0);  // max bytes per second
  PutU32LE(p, 0);  // padding granularity
  PutU32LE(p, f.flags);
  PutU32LE(p, f.totalFrames);
  PutU32LE(p, 0);  // initial frames
  PutU32LE(p, f.streams);
  PutU32LE(p, 0);  // suggested buffer size
  PutU32LE(p, f.width);
  PutU32LE(p, f.height);
  PutZeros(p, 16);
  return Chunk("avih", p);
}

inline Bytes Strh(const StrhFields& f) {
  Bytes p;
  PutText(p, f.type);
  PutText(p, f.handler);
  PutU32LE(p, 0);  // flags
  PutU16LE(p, 0);  // priority
  PutU16LE(p, 0);  // language
  PutU32LE(p, 0);  // initial frames
  PutU32LE(p, f.scale);
  PutU32LE(p, f.rate);
  PutU32LE(p, 0);  // start
  PutU32LE(p, f.length);
  PutU32LE(p, 0);  // suggested buffer size
  PutU32LE(p, static_cast<std::uint32_t>(f.quality));
  PutU32LE(p, f.sampleSize);
  PutZeros(p, 8);  // rcFrame
  return Chunk("strh", p);
}

// BITMAPINFOHEADER with the given size and compression FourCC.
inline Bytes StrfVideo(std::int32_t width, std::int32_t height, std::string_view compression) {
  Bytes p;
  PutU32LE(p, 40);
  PutU32LE(p, static_cast<std::uint32_t>(width));
  PutU32LE(p, static_cast<std::uint32_t>(height));
  PutU16LE(p, 1);   // planes
  PutU16LE(p, 24);  // bit count
  PutText(p, compression);
  PutU32LE(p, static_cast<std::uint32_t>(width * height * 3));
  PutZeros(p, 16);
  return Chunk("strf", p);
}

// WAVEFORMATEX.
inline Bytes StrfAudio(std::uint16_t tag, std::uint16_t channels, std::uint32_t sampleRate,
                       std::uint32_t avgBytesPerSec, std::uint16_t blockAlign = 0) {
  Bytes p;
  PutU16LE(p, tag);
  PutU16LE(p, channels);
  PutU32LE(p, sampleRate);
  PutU32LE(p, avgBytesPerSec);
  PutU16LE(p, blockAlign != 0 ? blockAlign : 2 * channels);
  PutU16LE(p, 16);            // bits per sample
  PutU16LE(p, 0);             // cbSize
  return Chunk("strf", p);
}

inline Bytes Idx1(const std::vector<Idx1Item>& items) {
  Bytes p;
  for (const auto& i : items) {
    PutText(p, i.ckid);
    PutU32LE(p, i.flags);
    PutU32LE(p, i.offset);
    PutU32LE(p, i.length);
  }
  return Chunk("idx1", p);
}

// An OpenDML super index: header fields, then the given slots (16 bytes each).
inline Bytes Indx(std::uint16_t longsPerEntry, std::uint32_t entriesInUse, std::string_view chunkId,
                  const std::vector<IndxSlot>& slotList) {
  Bytes p;
  PutU16LE(p, longsPerEntry);
  PutU8(p, 0);  // sub type
  PutU8(p, 0);  // AVI_INDEX_OF_INDEXES
  PutU32LE(p, entriesInUse);
  PutText(p, chunkId);
  PutZeros(p, 12);
  for (const auto& s : slotList) {
    PutU64LE(p, s.offset);
    PutU32LE(p, s.size);
    PutU32LE(p, s.duration);
  }
  return Chunk("indx", p);
}

// An OpenDML standard index (an index of chunks): offsets from `base` to
// each chunk's data, sizes with bit 31 set for a frame that is no key frame.
inline Bytes StandardIndex(std::string_view id, std::string_view chunkId, std::uint64_t base,
                           const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries) {
  Bytes p;
  PutU16LE(p, 2);  // longs per entry
  PutU8(p, 0);     // sub type
  PutU8(p, 1);     // AVI_INDEX_OF_CHUNKS
  PutU32LE(p, static_cast<std::uint32_t>(entries.size()));
  PutText(p, chunkId);
  PutU64LE(p, base);
  PutU32LE(p, 0);
  for (const auto& [offset, size] : entries) {
    PutU32LE(p, offset);
    PutU32LE(p, size);
  }
  return Chunk(id, p);
}

// Offset of the first occurrence of the four characters `tag` in b (from `from`).
inline std::size_t FindTag(const Bytes& b, std::string_view tag, std::size_t from = 0) {
  const auto it =
      std::search(b.begin() + static_cast<std::ptrdiff_t>(from), b.end(), tag.begin(), tag.end());
  if (it == b.end()) throw std::runtime_error("tag not found");
  return static_cast<std::size_t>(it - b.begin());
}

}  // namespace tav::test
