// File positions: one offset type and one span type for every node, read
// and dump, so that files past 4 GiB are named byte for byte.
#pragma once

#include <cstdint>
#include <limits>

namespace tav {

// An absolute byte position in the file. Files of any size: 64 bits.
using FileOffset = std::uint64_t;

inline constexpr FileOffset kMaxFileOffset = std::numeric_limits<FileOffset>::max();

// a + b, held at the largest offset instead of wrapping round to the
// start of the file.
constexpr FileOffset AddOffset(FileOffset a, std::uint64_t b) {
  return b > kMaxFileOffset - a ? kMaxFileOffset : a + b;
}

// A box or chunk as a walk found it: where its header starts, how many bytes
// it covers (header included) and how long its header is.
struct FileSpan {
  FileOffset offset = 0;
  std::uint64_t size = 0;
  std::uint32_t headerSize = 0;

  constexpr FileOffset end() const { return AddOffset(offset, size); }
  constexpr FileOffset payloadOffset() const { return AddOffset(offset, headerSize); }
  constexpr std::uint64_t payloadSize() const { return size > headerSize ? size - headerSize : 0; }
};

}  // namespace tav
