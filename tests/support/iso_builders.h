// Builders for ISO boxes with fields: the header and metadata boxes that
// the ISO tests assemble into small files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/builders.h"

namespace tav::test {

// The ISO language field of three lower-case letters ("und" is 0x55C4).
inline std::uint32_t LanguageField(std::string_view letters) {
  std::uint32_t v = 0;
  for (char c : letters) v = v << 5 | static_cast<std::uint32_t>(c - 0x60);
  return v;
}

inline Bytes Ftyp(std::string_view major, std::uint32_t minor,
                  std::initializer_list<std::string_view> brands) {
  Bytes p;
  PutText(p, major);
  PutU32BE(p, minor);
  for (auto b : brands) PutText(p, b);
  return Box("ftyp", p);
}

// A version-0 movie header; every other field holds a recognisable value.
// Times and duration are u32 in version 0 and u64 in version 1.
inline void PutTime(Bytes& p, std::uint8_t version, std::uint64_t v) {
  if (version == 1) {
    PutU64BE(p, v);
  } else {
    PutU32BE(p, static_cast<std::uint32_t>(v));
  }
}

inline Bytes Mvhd(std::uint32_t timescale, std::uint64_t duration, std::uint32_t nextTrackId,
                  std::uint8_t version = 0) {
  Bytes p;
  PutTime(p, version, 0xC0000001);  // creation
  PutTime(p, version, 0xC0000002);  // modification
  PutU32BE(p, timescale);
  PutTime(p, version, duration);
  PutU32BE(p, 0x00010000);  // rate 1.0
  PutU16BE(p, 0x0100);      // volume 1.0
  for (int i = 0; i < 10; ++i) PutU8(p, i + 1);
  for (std::uint32_t m : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u}) PutU32BE(p, m);
  for (std::uint32_t v = 1; v <= 6; ++v) PutU32BE(p, v * 100);  // preview .. current time
  PutU32BE(p, nextTrackId);
  return FullBox("mvhd", version, 0, p);
}

struct TkhdFields {
  std::uint8_t version = 0;
  std::uint32_t flags = 3;
  std::uint32_t trackId = 1;
  std::uint64_t duration = 1000;
  std::uint64_t creation = 0;
  std::uint16_t volume = 0;
  std::uint32_t width = 0;  // 16.16
  std::uint32_t height = 0;
};

inline Bytes Tkhd(const TkhdFields& f) {
  Bytes p;
  PutTime(p, f.version, f.creation);
  PutTime(p, f.version, 0);  // modification
  PutU32BE(p, f.trackId);
  PutU32BE(p, 0x11);  // reserved
  PutTime(p, f.version, f.duration);
  PutU32BE(p, 0x22);  // reserved
  PutU32BE(p, 0x33);
  PutU16BE(p, 0);         // layer
  PutU16BE(p, 0);         // alternate group
  PutU16BE(p, f.volume);  // volume
  PutU16BE(p, 0x44);      // reserved
  for (std::uint32_t m : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u}) PutU32BE(p, m);
  PutU32BE(p, f.width);
  PutU32BE(p, f.height);
  return FullBox("tkhd", f.version, f.flags, p);
}

inline Bytes Mdhd(std::uint32_t timescale, std::uint64_t duration,
                  std::string_view language = "und", std::uint8_t version = 0) {
  Bytes p;
  PutTime(p, version, 0);
  PutTime(p, version, 0);
  PutU32BE(p, timescale);
  PutTime(p, version, duration);
  PutU16BE(p, LanguageField(language));
  PutU16BE(p, 0);
  return FullBox("mdhd", version, 0, p);
}

// A handler box; name holds the bytes after the fixed fields exactly as given.
inline Bytes Hdlr(std::string_view handlerType, std::string_view name) {
  Bytes p;
  PutU32BE(p, 0);
  PutText(p, handlerType);
  PutZeros(p, 12);
  PutText(p, name);
  return FullBox("hdlr", 0, 0, p);
}

// A 3GPP string item: version/flags, language, then the string bytes as given.
inline Bytes UdtaString(std::string_view type, std::string_view text,
                        std::string_view language = "und", std::uint32_t flags = 0) {
  Bytes p;
  PutU16BE(p, LanguageField(language));
  PutText(p, text);
  return FullBox(type, 0, flags, p);
}

// A track: tkhd, then mdia with mdhd, hdlr and minf holding the given children.
inline Bytes Track(const TkhdFields& tkhd, std::string_view handlerType,
                   std::initializer_list<Bytes> minfChildren) {
  return Box("trak", {Tkhd(tkhd), Box("mdia", {Mdhd(1000, tkhd.duration),
                                               Hdlr(handlerType, std::string_view("Handler\0", 8)),
                                               Box("minf", Concat(minfChildren))})});
}

}  // namespace tav::test
