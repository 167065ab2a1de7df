// Decoders of the AVI chunks the walk understands. Each reads its chunk's
// payload (never more than lies inside the chunk's container) and fills the
// AVI tables of the document.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/file_span.h"

namespace tav {

class Document;

// A chunk as its container's walk found it.
struct ChunkRef {
  FileOffset offset = 0;   // file offset of the 8-byte header
  std::uint32_t size = 0;  // the size field: payload bytes, without header and pad
  std::uint32_t id = 0;
  std::uint64_t room = 0;  // bytes after the header that still lie inside the container
  // For a run of empty chunks (8 zero bytes each: what a recording cut
  // short leaves in its pre-allocated space), the run's length in bytes;
  // 0 for one chunk.
  std::uint64_t emptyRun = 0;
  // The payload bytes that may be read: the size field, cut to the container.
  std::uint32_t payload() const {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, room));
  }
};

void ParseAvih(Document& doc, const ChunkRef& chunk);
void ParseStrh(Document& doc, const ChunkRef& chunk);
void ParseStrf(Document& doc, const ChunkRef& chunk);
void ParseStrn(Document& doc, const ChunkRef& chunk);
void ParseDmlh(Document& doc, const ChunkRef& chunk);
void ParseIsft(Document& doc, const ChunkRef& chunk);
void ParseHdrlText(Document& doc, const ChunkRef& chunk);
// The id and size of the chunk header at `at` (an entry of a "rec " list
// names the list's LIST header: its id is then "rec "); false when the file
// holds no header there.
bool ChunkHeaderAt(Document& doc, FileOffset at, std::uint32_t& id, std::uint32_t& size);
void ParseIdx1(Document& doc, const ChunkRef& chunk);
void ParseIndx(Document& doc, const ChunkRef& chunk);

}  // namespace tav
