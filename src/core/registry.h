// The node registry: one entry per box or chunk node of the tree.
//
// Entry n stands for the tree node with absolute index n + 1 (the root has
// no entry). The walks keep this true by adding nodes in depth-first order,
// each as the last child of its parent.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/file_span.h"
#include "base/large_block.h"
#include "base/segmented_array.h"

namespace tav {

inline constexpr int kRegistryCapacity = 1024;

struct IsoNodeEntry {
  FileOffset offset = 0;   // file offset of the box header
  std::uint64_t size = 0;  // the whole box, header included (the 64-bit size where used)
  std::int32_t nodeNumber = 0;
  std::uint32_t type = 0;
  std::int32_t tableIndex = 0;
  std::int32_t parent = 0;  // the tree node of its container (0: the root)
};

struct AviNodeEntry {
  FileOffset offset = 0;   // file offset of the chunk header
  std::int32_t nodeNumber = 0;
  std::uint32_t size = 0;  // the size field: the payload only, header excluded
  std::uint32_t type = 0;  // "RIFF", "LIST" or the chunk id
  std::uint32_t listType = 0;  // the form or list type of a RIFF or LIST node, else 0
  std::int32_t tableIndex = 0;
  std::int32_t parent = 0;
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
