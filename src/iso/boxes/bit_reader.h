// A most-significant-bit-first reader over a run of bytes, for the bit
// fields of the audio specific configuration.
//
// Configurations may ask for more bits than their bytes hold; every bit past
// the end reads as 0, so a short or hostile configuration decodes to zeros
// instead of reading beyond its block.
#pragma once

#include <cstdint>
#include <span>

namespace tav {

class ConfigBitReader {
 public:
  explicit ConfigBitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // The next n bits (n from 1 to 32; other values give 0), most significant first.
  std::uint32_t ReadBits(int n) {
    if (n < 1 || n > 32) return 0;
    std::uint32_t v = 0;
    for (int left = n; left > 0;) {
      const std::uint64_t byte = bitPos_ >> 3;
      const int used = static_cast<int>(bitPos_ & 7);
      const int take = left < 8 - used ? left : 8 - used;
      const std::uint32_t b = byte < bytes_.size() ? bytes_[static_cast<std::size_t>(byte)] : 0;
      const std::uint32_t bits = (b >> (8 - used - take)) & ((1u << take) - 1);
      v = static_cast<std::uint32_t>((std::uint64_t{v} << take) | bits);
      bitPos_ += static_cast<std::uint64_t>(take);
      left -= take;
    }
    return v;
  }

  // Bits returned by ReadBits since the reader was made (the same count
  // whether or not they lay past the end).
  std::uint32_t BitsConsumed() const { return static_cast<std::uint32_t>(bitPos_); }

  // Skips to the next byte boundary counted from the first byte.
  void AlignToByte() { bitPos_ = (bitPos_ + 7) & ~std::uint64_t{7}; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t bitPos_ = 0;
};

}  // namespace tav
