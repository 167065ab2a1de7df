// The sample table walk.
#pragma once

#include <cstdint>

#include "iso/walk.h"

namespace tav {

class Document;

// Walks the children of one stbl box; the caller added its node.
int WalkStbl(Document& doc, std::uint32_t offset, std::uint32_t size,
             std::uint32_t headerSize = kBoxHeaderSize);

}  // namespace tav
