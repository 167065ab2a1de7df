// Bounded bit reading for the headers of coded video: a reader over the
// bytes one read delivered that yields zeros past their end and remembers
// that it ran short, Exp-Golomb and LEB128 codes, and the removal of the
// emulation prevention bytes of H.264 and HEVC units.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tav {

class BitReader {
 public:
  BitReader() = default;
  explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // The next n bits (n at most 32), most significant first; zeros past the
  // end, which marks the reader short.
  std::uint32_t Bits(unsigned n) {
    std::uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i) v = v << 1 | Bit();
    return v;
  }
  std::uint32_t Bit() {
    if (pos_ >= bytes_.size() * 8) {
      short_ = true;
      return 0;
    }
    const std::uint32_t b = bytes_[pos_ >> 3] >> (7 - (pos_ & 7)) & 1;
    ++pos_;
    return b;
  }
  bool Flag() { return Bit() != 0; }
  void Skip(std::uint64_t n) {
    if (n > bytes_.size() * 8 - std::min<std::uint64_t>(pos_, bytes_.size() * 8)) {
      pos_ = bytes_.size() * 8;
      short_ = true;
      return;
    }
    pos_ += n;
  }
  // ue(v): an unsigned Exp-Golomb code. More than 31 leading zeros is no
  // value this reader gives; it marks the reader short.
  std::uint32_t Ue() {
    unsigned zeros = 0;
    while (Bit() == 0) {
      if (short_ || ++zeros > 31) {
        short_ = true;
        return 0;
      }
    }
    if (zeros == 0) return 0;
    return static_cast<std::uint32_t>((std::uint64_t{1} << zeros) - 1 + Bits(zeros));
  }
  std::int32_t Se() {
    const std::uint32_t k = Ue();
    return k & 1 ? static_cast<std::int32_t>((k + 1) / 2) : -static_cast<std::int32_t>(k / 2);
  }
  // leb128(): up to eight bytes of seven bits, least significant first.
  std::uint64_t Leb128() {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < 8; ++i) {
      const std::uint32_t b = Bits(8);
      v |= std::uint64_t{b & 0x7F} << (7 * i);
      if ((b & 0x80) == 0) break;
    }
    return v;
  }
  // uvlc(): the AV1 variable-length code.
  std::uint32_t Uvlc() {
    unsigned zeros = 0;
    while (Bit() == 0) {
      if (short_ || ++zeros >= 32) {
        short_ = true;
        return 0;
      }
    }
    return static_cast<std::uint32_t>((std::uint64_t{1} << zeros) - 1 + Bits(zeros));
  }

  bool ranShort() const { return short_; }
  std::uint64_t bitPos() const { return pos_; }
  std::size_t bytePos() const { return static_cast<std::size_t>((pos_ + 7) / 8); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t pos_ = 0;
  bool short_ = false;
};

// Copies `in` to `out` without its emulation prevention bytes (the 03 of
// every 00 00 03; an encoder writes one only before a byte of at most 03),
// as far as `out` holds; returns the bytes written.
inline std::size_t RemoveEmulationPrevention(std::span<const std::uint8_t> in,
                                             std::span<std::uint8_t> out) {
  std::size_t n = 0;
  unsigned zeros = 0;
  for (std::size_t i = 0; i < in.size() && n < out.size(); ++i) {
    const std::uint8_t b = in[i];
    if (zeros >= 2 && b == 3) {
      zeros = 0;
      continue;
    }
    zeros = b == 0 ? zeros + 1 : 0;
    out[n++] = b;
  }
  return n;
}

}  // namespace tav
