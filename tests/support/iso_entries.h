// Builders for sample entries, codec configuration and descriptor bytes,
// on top of the box builders.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "support/builders.h"

namespace tav::test {

// Writes bit fields most significant first; the last byte is zero-padded.
class BitWriter {
 public:
  BitWriter& Put(std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (bit_ % 8 == 0) bytes_.push_back(0);
      if ((v >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (bit_ % 8));
      ++bit_;
    }
    return *this;
  }
  BitWriter& Align() {
    bit_ = (bit_ + 7) / 8 * 8;
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  int bit_ = 0;
};

// A descriptor with a one-byte size field.
inline Bytes Descriptor(std::uint8_t tag, const Bytes& body) {
  Bytes b;
  PutU8(b, tag);
  PutU8(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// A DecoderConfigDescriptor body: objectTypeIndication, stream byte,
// buffer size, max and average bitrate, then nested descriptors.
inline Bytes DecoderConfig(std::uint8_t objectType, std::uint8_t streamByte,
                           std::uint32_t bufferSize, std::uint32_t maxBitrate,
                           std::uint32_t avgBitrate, const Bytes& nested = {}) {
  Bytes b;
  PutU8(b, objectType);
  PutU8(b, streamByte);
  PutU24BE(b, bufferSize);
  PutU32BE(b, maxBitrate);
  PutU32BE(b, avgBitrate);
  b.insert(b.end(), nested.begin(), nested.end());
  return b;
}

// An esds payload (version/flags 0): ES_Descriptor with ES_ID 1 and flags 0
// around the decoder configuration, then an SL descriptor with predefined 2.
inline Bytes EsdsPayload(std::uint8_t objectType, const Bytes& decoderSpecific,
                         bool withDecoderSpecific = true) {
  Bytes dsi = withDecoderSpecific ? Descriptor(5, decoderSpecific) : Bytes{};
  Bytes es;
  PutU16BE(es, 1);
  PutU8(es, 0);
  const Bytes config = Descriptor(
      4, DecoderConfig(objectType, objectType == 0x40 ? 0x15 : 0x11, 0x1800, 128000, 96000, dsi));
  es.insert(es.end(), config.begin(), config.end());
  const Bytes sl = Descriptor(6, Bytes{2});
  es.insert(es.end(), sl.begin(), sl.end());
  Bytes p;
  PutU32BE(p, 0);
  const Bytes d = Descriptor(3, es);
  p.insert(p.end(), d.begin(), d.end());
  return p;
}

// A visual sample entry: the 78-byte layout, then the children.
inline Bytes VisualEntry(std::string_view type, std::uint16_t width, std::uint16_t height,
                         std::string_view compressorName, const Bytes& children = {}) {
  Bytes p;
  PutZeros(p, 6);
  PutU16BE(p, 1);   // data reference index
  PutZeros(p, 16);  // pre-defined, reserved, pre-defined x3
  PutU16BE(p, width);
  PutU16BE(p, height);
  PutU32BE(p, 0x00480000);  // 72 dpi
  PutU32BE(p, 0x00480000);
  PutU32BE(p, 0);
  PutU16BE(p, 1);  // frame count
  Bytes name(32, 0);
  name[0] = static_cast<std::uint8_t>(compressorName.size());
  for (std::size_t i = 0; i < compressorName.size() && i < 31; ++i)
    name[1 + i] = static_cast<std::uint8_t>(compressorName[i]);
  p.insert(p.end(), name.begin(), name.end());
  PutU16BE(p, 24);      // depth
  PutU16BE(p, 0xFFFF);  // pre-defined
  p.insert(p.end(), children.begin(), children.end());
  return Box(type, p);
}

// An audio sample entry: the 28-byte layout, then the children.
// qtVersion > 0 writes a QuickTime sound entry of that version with its
// extra fields (16 bytes for version 1, 36 for version 2).
inline Bytes AudioEntry(std::string_view type, std::uint16_t channels, std::uint16_t rate,
                        const Bytes& children = {}, std::uint16_t qtVersion = 0) {
  Bytes p;
  PutZeros(p, 6);
  PutU16BE(p, 1);
  PutU16BE(p, qtVersion);
  PutZeros(p, 6);
  PutU16BE(p, channels);
  PutU16BE(p, 16);
  PutU16BE(p, 0);
  PutU16BE(p, 0);
  PutU16BE(p, rate);
  PutU16BE(p, 0);
  if (qtVersion == 1) PutZeros(p, 16);
  if (qtVersion == 2) PutZeros(p, 36);
  p.insert(p.end(), children.begin(), children.end());
  return Box(type, p);
}

// A sample description: version/flags 0, the entry count, the entries.
inline Bytes Stsd(std::uint32_t entryCount, std::initializer_list<Bytes> entries) {
  Bytes p;
  PutU32BE(p, entryCount);
  for (const Bytes& e : entries) p.insert(p.end(), e.begin(), e.end());
  return FullBox("stsd", 0, 0, p);
}

// stsz: sample size and count, then the sizes given.
inline Bytes Stsz(std::uint32_t sampleSize, std::uint32_t sampleCount,
                  std::initializer_list<std::uint32_t> sizes = {}) {
  Bytes p;
  PutU32BE(p, sampleSize);
  PutU32BE(p, sampleCount);
  for (std::uint32_t v : sizes) PutU32BE(p, v);
  return FullBox("stsz", 0, 0, p);
}

// stts, stsc, stco or stss: the entry count, then the u32 values given.
inline Bytes CountedTable(std::string_view type, std::uint32_t entryCount,
                          std::initializer_list<std::uint32_t> values) {
  Bytes p;
  PutU32BE(p, entryCount);
  for (std::uint32_t v : values) PutU32BE(p, v);
  return FullBox(type, 0, 0, p);
}

// co64: the count, then one 64-bit chunk offset per entry.
inline Bytes Co64Table(std::initializer_list<std::uint64_t> offsets) {
  Bytes p;
  PutU32BE(p, static_cast<std::uint32_t>(offsets.size()));
  for (std::uint64_t v : offsets) PutU64BE(p, v);
  return FullBox("co64", 0, 0, p);
}

// avcC with one SPS and one PPS, NAL length size 4.
inline Bytes AvcC(const Bytes& sps, const Bytes& pps) {
  Bytes p = {1, sps.size() > 1 ? sps[1] : std::uint8_t{0x42}, 0xC0, 0x1E, 0xFF, 0xE1};
  PutU16BE(p, static_cast<std::uint32_t>(sps.size()));
  p.insert(p.end(), sps.begin(), sps.end());
  PutU8(p, 1);
  PutU16BE(p, static_cast<std::uint32_t>(pps.size()));
  p.insert(p.end(), pps.begin(), pps.end());
  return Box("avcC", p);
}

inline Bytes Damr(std::uint16_t modeSet, std::uint8_t framesPerSample) {
  Bytes p;
  PutText(p, "FFMP");
  PutU8(p, 0);
  PutU16BE(p, modeSet);
  PutU8(p, 0);
  PutU8(p, framesPerSample);
  return Box("damr", p);
}

inline Bytes D263(std::uint8_t level, std::uint8_t profile) {
  Bytes p;
  PutText(p, "FFMP");
  PutU8(p, 0);
  PutU8(p, level);
  PutU8(p, profile);
  return Box("d263", p);
}

inline Bytes Devc(std::uint8_t framesPerSample) {
  Bytes p;
  PutText(p, "QCOM");
  PutU8(p, 1);
  PutU8(p, framesPerSample);
  return Box("devc", p);
}

}  // namespace tav::test
