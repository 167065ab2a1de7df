// The node registry: one entry per box or chunk node of the tree.
//
// Entry n stands for the tree node with absolute index n + 1 (the root has
// no entry): the index is the node's number. The walks keep this true by
// adding nodes in depth-first order, each as the last child of its parent.
// Each entry keeps its node's whole span (offset, size and header size):
// nothing that shows, dumps or checks a node guesses its header.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/file_span.h"
#include "base/large_block.h"
#include "base/segmented_array.h"

namespace tav {

inline constexpr int kRegistryCapacity = 1024;

// A file of 700,000 boxes keeps 700,000 of these: 32 bytes each.
struct IsoNodeEntry {
  FileOffset offset = 0;   // file offset of the box header
  std::uint64_t size = 0;  // the whole box, header included (the 64-bit size where used)
  std::uint32_t type = 0;
  std::int32_t tableIndex = 0;
  std::int32_t parent = 0;  // the tree node of its container (0: the root)
  std::uint8_t headerSize = 0;  // 8, or 16 in the 64-bit size form
  // What the box's parser saw (a ParseStatus of the ISO walk; 0: decoded,
  // or not parsed at all).
  std::uint8_t outcome = 0;

  constexpr FileSpan span() const { return {offset, size, headerSize}; }
};
static_assert(sizeof(IsoNodeEntry) == 32);

struct AviNodeEntry {
  FileOffset offset = 0;   // file offset of the chunk header
  std::uint32_t size = 0;  // the size field: the payload only, header excluded
  std::uint32_t type = 0;  // "RIFF", "LIST" or the chunk id
  std::uint32_t listType = 0;  // the form or list type of a RIFF or LIST node, else 0
  std::int32_t tableIndex = 0;
  std::int32_t parent = 0;
  // 8: id and size; 12 for a RIFF or LIST node, whose form or list type
  // opens its payload.
  std::uint8_t headerSize = 0;

  // The chunk with its header.
  constexpr FileSpan span() const { return {offset, std::uint64_t{size} + 8, headerSize}; }
};

struct NodeRegistry {
  // ISO files may hold many thousands of boxes (fragmented files): the ISO
  // variant grows by segments, in large blocks (2 MiB pages) once it is
  // large, and never copies its entries. The AVI
  // variant holds at most kRegistryCapacity entries.
  SegmentedArray<IsoNodeEntry> iso;
  std::vector<AviNodeEntry> avi;
  int currentNode = -1;  // node added last, or the root (0) after ResetView
  std::uint64_t dropped = 0;  // AVI nodes not added: the registry was full
};

}  // namespace tav
