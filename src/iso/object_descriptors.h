// Object descriptor boxes: the initial object descriptor (iods) and the
// track lists of mpod track references. Also the MPEG-4 expandable length.
#pragma once

#include <cstdint>

#include "core/bytes.h"
#include "core/registry.h"
#include "iso/walk.h"

namespace tav {

class Document;

// One MPEG-4 expandable size field: each byte's top bit says that another
// byte follows, at most four bytes.
struct DescriptorLength {
  std::uint32_t value = 0;  // the decoded length
  std::uint32_t bytes = 0;  // bytes the field took (1 to 4)
  std::uint32_t raw = 0;    // those bytes as one big-endian number
};
DescriptorLength ReadDescriptorLength(const ByteView& bytes, std::uint64_t pos);

// Status 1 decoded, 0 not an initial object descriptor, -1 the payload read failed.
int ParseIods(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseMpod(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);

void ShowIods(Document& doc, const IsoNodeEntry& node);
void ShowMpod(Document& doc, const IsoNodeEntry& node);

}  // namespace tav
