// Listings whose length follows the file, made when read: the entries of a
// standard index chunk (ix##) and the chunks of a movi list. A listing
// keeps where its entries lie (a few words per index chunk) and reads them
// from the file a block at a time when a line is asked for, so an index of
// millions of entries costs nothing until its lines are read; the chunks a
// scan found are held by the scan's result, shared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "avi/movi_scan.h"
#include "base/file_span.h"

namespace tav {

class Document;
class LineBuffer;

// A run of index entries in the file: an idx1 chunk's (16 bytes each) or a
// standard index chunk's (wLongsPerEntry words each).
struct ListedIndex {
  FileOffset entriesAt = 0;   // the first entry
  std::uint64_t entries = 0;  // entries whose bytes the chunk holds
  std::uint32_t stride = 16;
  bool standard = false;
  std::uint32_t indexId = 0;  // "idx1", "ix00", ...
  FileOffset base = 0;        // what the stored offsets count from
  std::uint32_t chunkId = 0;  // standard: the id of the chunks it lists
  bool fields = false;        // standard: an index of fields (a second offset per entry)
};

// One entry as a listing shows it.
struct ListedChunk {
  std::uint64_t entry = 0;  // its number in its index, or among the scanned chunks
  FileOffset entryAt = 0;   // the entry's bytes (a scanned chunk: its header)
  std::uint32_t entryBytes = 0;
  std::uint32_t indexId = 0;  // 0 for a scanned chunk
  std::uint32_t id = 0;
  std::uint32_t stored = 0;  // the offset as the entry holds it
  FileOffset header = 0;     // the chunk's header in the file
  std::uint32_t size = 0;    // payload bytes
  std::uint32_t word = 0;    // idx1: dwFlags; standard: the size word, key bit included
  std::uint32_t field2 = 0;  // an index of fields: the second field's offset
  bool key = false;
  // What the chunk header the entry names holds, when the file holds one.
  bool headerRead = false;
  std::uint32_t headerId = 0;
  std::uint32_t headerSize = 0;
};

// The entries of a standard index chunk, field by field: the entry, its
// offset (stored, and from qwBaseOffset), its size and its key-frame bit
// (and the second field's offset in an index of fields).
void AppendStandardIndexLines(LineBuffer& lines, const std::string& path,
                              const ListedIndex& index);

// The chunks of a movi list, one line each: from index entries, or from
// chunks a scan found ([first, first + count) of scan->chunks). Each line
// shows the id and size its chunk header holds, and names that header.
// `movi`: the list's bytes after its type (a line's range is its chunk
// header, when it lies there).
void AppendMoviChunkLines(LineBuffer& lines, const std::string& path,
                          std::vector<ListedIndex> indexes, FileSpan movi);
void AppendScannedChunkLines(LineBuffer& lines, std::shared_ptr<const MoviScan> scan,
                             std::size_t first, std::size_t count);

}  // namespace tav
