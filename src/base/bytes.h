// Bounded decoding of bytes delivered by one read.
//
// A ByteView knows how many bytes the read really delivered. Every getter
// past that end yields 0 and remembers that the view ran short, so a
// decoder never sees bytes that an earlier read left in the scratch buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tav {

// Big-endian values at p, for callers that have checked the bytes are there
// (a run of whole table entries).
inline std::uint32_t LoadBe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
// The value of `width` bytes (up to 8).
inline std::uint64_t LoadBe(const std::uint8_t* p, std::uint32_t width) {
  std::uint64_t v = 0;
  for (std::uint32_t i = 0; i < width; ++i) v = v << 8 | p[i];
  return v;
}

class ByteView {
 public:
  ByteView() = default;
  explicit ByteView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  bool ranShort() const { return short_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

  // Bytes [pos, pos + n) clipped to what is there.
  std::span<const std::uint8_t> sub(std::uint64_t pos, std::uint64_t n) const {
    if (pos >= bytes_.size()) return {};
    const std::uint64_t left = bytes_.size() - pos;
    return bytes_.subspan(static_cast<std::size_t>(pos),
                          static_cast<std::size_t>(n < left ? n : left));
  }
  ByteView view(std::uint64_t pos, std::uint64_t n) const { return ByteView(sub(pos, n)); }
  std::string_view text(std::uint64_t pos, std::uint64_t n) const {
    auto s = sub(pos, n);
    return {reinterpret_cast<const char*>(s.data()), s.size()};
  }
  bool has(std::uint64_t pos, std::uint64_t n) const {
    return pos <= bytes_.size() && n <= bytes_.size() - pos;
  }

  std::uint8_t u8(std::uint64_t pos) const {
    if (pos >= bytes_.size()) {
      short_ = true;
      return 0;
    }
    return bytes_[static_cast<std::size_t>(pos)];
  }
  // Big-endian (ISO base media).
  std::uint16_t u16be(std::uint64_t pos) const {
    return static_cast<std::uint16_t>(u8(pos) << 8 | u8(pos + 1));
  }
  std::uint32_t u24be(std::uint64_t pos) const {
    return std::uint32_t{u8(pos)} << 16 | std::uint32_t{u8(pos + 1)} << 8 | u8(pos + 2);
  }
  std::uint32_t u32be(std::uint64_t pos) const {
    return std::uint32_t{u16be(pos)} << 16 | u16be(pos + 2);
  }
  std::uint64_t u64be(std::uint64_t pos) const {
    return std::uint64_t{u32be(pos)} << 32 | u32be(pos + 4);
  }
  // Little-endian (RIFF).
  std::uint16_t u16le(std::uint64_t pos) const {
    return static_cast<std::uint16_t>(u8(pos) | u8(pos + 1) << 8);
  }
  std::uint32_t u32le(std::uint64_t pos) const {
    return u16le(pos) | std::uint32_t{u16le(pos + 2)} << 16;
  }
  std::uint64_t u64le(std::uint64_t pos) const {
    return u32le(pos) | std::uint64_t{u32le(pos + 4)} << 32;
  }
  // A FourCC is the big-endian value of its four bytes in file order, in both formats.
  std::uint32_t fourcc(std::uint64_t pos) const { return u32be(pos); }

 private:
  std::span<const std::uint8_t> bytes_;
  mutable bool short_ = false;
};

constexpr std::uint32_t FourCC(const char (&s)[5]) {
  return std::uint32_t{static_cast<unsigned char>(s[0])} << 24 |
         std::uint32_t{static_cast<unsigned char>(s[1])} << 16 |
         std::uint32_t{static_cast<unsigned char>(s[2])} << 8 |
         std::uint32_t{static_cast<unsigned char>(s[3])};
}

}  // namespace tav
