// Decoders of the index chunks: the legacy idx1 index and the OpenDML super
// index (indx) of a stream.
#include <algorithm>
#include <cmath>
#include <array>

#include "avi/parsers.h"
#include "avi/stream_clock.h"
#include "avi/tables.h"
#include "base/bytes.h"
#include "core/document.h"

namespace tav {
namespace {

// Reads `count` records of `recordSize` bytes that start at file offset
// `at`, in pieces that fit the scratch buffer, tells piece(n) how many
// whole records a piece delivered, and hands each record to visit(record,
// index); visit returns false to stop. Stops at a read that delivers less
// than a whole piece.
template <typename Piece, typename Visit>
void ForEachRecord(Document& doc, std::uint64_t at, std::uint64_t count, std::uint32_t recordSize,
                   Piece&& piece, Visit&& visit) {
  const std::uint64_t perPiece = doc.scratch.capacity() / recordSize;
  for (std::uint64_t first = 0; first < count;) {
    const std::uint64_t n = std::min(perPiece, count - first);
    const ByteView bytes = doc.Read(static_cast<std::uint32_t>(n * recordSize),
                                    AddOffset(at, first * recordSize));
    const std::uint64_t got = bytes.size() / recordSize;
    piece(got);
    for (std::uint64_t k = 0; k < got; ++k)
      if (!visit(bytes.view(k * recordSize, recordSize), first + k)) return;
    if (got < n) return;
    first += n;
  }
}

template <typename List>
void Reserve(List& list, std::uint64_t more) {
  if (list.capacity() - list.size() >= more) return;
  list.reserve(
      std::max<std::size_t>(list.size() + static_cast<std::size_t>(more), 2 * list.capacity()));
}

bool IsDigit(std::uint32_t c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool ChunkHeaderAt(Document& doc, FileOffset at, std::uint32_t& id, std::uint32_t& size) {
  if (at >= doc.file.fileSize) return false;
  const ByteView h = doc.Read(12, at);
  id = h.fourcc(0);
  size = h.u32le(4);
  if (id == FourCC("LIST") && h.size() == 12 && h.fourcc(8) == FourCC("rec ")) id = FourCC("rec ");
  return h.size() >= 8;
}

// idx1: 16-byte entries of ckid, dwFlags, dwChunkOffset, dwChunkLength.
// Video entries ("##db", "##dc") are kept, with the key frames (flag bit
// 0x10) as video entry numbers; audio entries ("##wb") are counted. A second
// idx1 chunk adds its entries to the file's lists, and keeps its own counts
// and place in them for its node.
void ParseIdx1(Document& doc, const ChunkRef& chunk) {
  AviState& avi = *doc.avi;
  AviFileRecord& f = avi.file;
  // This chunk's own record; the file's counts go on over every idx1 chunk.
  const std::uint64_t start = std::uint64_t{chunk.offset} + 8;
  Idx1Record own{start, 0, false, 0, 0, 0, f.idx1VideoList.size(), f.idx1KeyList.size()};
  // The movi list before the index: the last one ahead of it.
  for (const AviNodeEntry& m : doc.registry.avi)
    if (m.type == FourCC("LIST") && m.listType == FourCC("movi") && m.offset < chunk.offset)
      own.moviType = AddOffset(m.offset, 8);
  Idx1Entry first{};
  // Each stream's counts, by the two digits of the id (streams met so far
  // only), added to its record at the end.
  struct StreamCounts {
    std::uint32_t entries = 0, keyFrames = 0;
    std::uint64_t bytes = 0;
  };
  std::array<StreamCounts, 100> streams{};
  const std::int32_t known = std::min<std::int32_t>(avi.streamCount, 100);
  // The streams' clocks: a second idx1 chunk goes on from the first's end.
  if (avi.idx1Times.size() < static_cast<std::size_t>(known))
    avi.idx1Times.resize(static_cast<std::size_t>(known));
  std::vector<StreamClock> clocks;
  for (std::int32_t s = 0; s < known; ++s)
    clocks.emplace_back(StrhAt(avi, s), avi.idx1Times[static_cast<std::size_t>(s)].end);
  // The first video and first audio stream, met in file order.
  std::int32_t videoStream = -1, audioStream = -1;
  for (std::int32_t s = 0; s < known; ++s) {
    const std::uint32_t type = StrhAt(avi, s).fccType;
    if (type == FourCC("vids") && videoStream < 0) videoStream = s;
    if (type == FourCC("auds") && audioStream < 0) audioStream = s;
  }
  IndexInterleave& interleave = avi.idx1Interleave;
  bool seenV = false, seenA = false, ordered = true;
  double timeV = 0, timeA = 0;
  std::uint32_t lastOffset[2] = {0, 0};
  // Room for every entry a piece delivered, so that a large index grows
  // its lists once instead of step by step; still at least doubling, so
  // that many small idx1 chunks cost no more than one large one.
  const auto reserve = [&](std::uint64_t got) {
    Reserve(f.idx1VideoList, got);
    Reserve(f.idx1KeyList, got);
  };
  ForEachRecord(doc, start, chunk.payload() / 16, 16, reserve,
                [&](const ByteView& e, std::uint64_t i) {
                  const std::uint32_t ckid = e.fourcc(0);
                  if (i == 0) first = {ckid, e.u32le(4), e.u32le(8), e.u32le(12), 0};
                  own.entries = i + 1;
                  if (!IsDigit(ckid >> 24) || !IsDigit(ckid >> 16 & 0xFF)) return true;
                  const std::uint32_t kind = ckid & 0xFFFF;
                  const auto stream =
                      static_cast<std::int32_t>((ckid >> 24) - '0') * 10 +
                      static_cast<std::int32_t>((ckid >> 16 & 0xFF) - '0');
                  const std::uint32_t flags = e.u32le(4);
                  const std::uint32_t length = e.u32le(12);
                  if (stream < known) {
                    StreamCounts& c = streams[static_cast<std::size_t>(stream)];
                    ++c.entries;
                    c.keyFrames += flags >> 4 & 1;
                    c.bytes += length;
                    // Palette changes and index chunks take no time.
                    if (kind != ('p' << 8 | 'c')) {
                      StreamClock& clock = clocks[static_cast<std::size_t>(stream)];
                      StreamTimes& times = avi.idx1Times[static_cast<std::size_t>(stream)];
                      if (!times.indexed) times.firstDuration = clock.DurationOf(length);
                      times.indexed = true;
                      const bool video = stream == videoStream;
                      if (video || stream == audioStream) {
                        const std::uint32_t at = e.u32le(8);
                        std::uint32_t& last = lastOffset[video ? 0 : 1];
                        ordered = ordered && at >= last;
                        last = at;
                        (video ? timeV : timeA) = clock.Seconds(clock.now());
                        (video ? seenV : seenA) = true;
                        if (seenV && seenA && std::fabs(timeV - timeA) > interleave.worst) {
                          interleave.worst = std::fabs(timeV - timeA);
                          interleave.at = at;
                        }
                      }
                      clock.Advance(length);
                      times.end = clock.now() - StrhAt(avi, stream).dwStart;
                    }
                  }
                  if (kind == ('d' << 8 | 'b') || kind == ('d' << 8 | 'c')) {
                    const Idx1Entry entry{ckid, flags, e.u32le(8), length,
                                          static_cast<std::uint32_t>(i)};
                    if (flags & 0x10) {
                      f.idx1KeyList.push_back(f.videoEntryCount);
                      ++f.keyFrameCount;
                      ++own.keyFrames;
                    }
                    f.idx1VideoList.push_back(entry);
                    ++f.videoEntryCount;
                    ++own.videoEntries;
                  } else if (kind == ('w' << 8 | 'b')) {
                    ++f.audioEntryCount;
                    ++own.audioEntries;
                  }
                  return true;
                });
  if (own.entries > 0) {
    std::uint32_t id = 0, size = 0;
    own.absolute = ChunkHeaderAt(doc, first.dwChunkOffset, id, size) && id == first.ckid &&
                   size == first.dwChunkLength;
  }
  if (seenV && seenA && ordered && !interleave.measured) {
    interleave.measured = true;
    interleave.absolute = own.absolute;
    interleave.moviType = own.moviType;
  } else if (!ordered) {
    interleave = {};
  }
  avi.idx1.push_back(own);
  for (std::int32_t s = 0; s < known; ++s) {
    const StreamCounts& c = streams[static_cast<std::size_t>(s)];
    if (c.entries == 0) continue;
    if (StrhRecord* r = StrhForStream(avi, s)) {
      r->indexEntries += c.entries;
      r->indexKeyFrames += c.keyFrames;
      r->indexBytes += c.bytes;
    }
  }
}

// indx, read from the chunk header on: id, size, wLongsPerEntry u16,
// bIndexSubType u8, bIndexType u8, nEntriesInUse, dwChunkId, dwReserved[3],
// then from byte 32 slots 16 bytes apart: qwOffset u64 (low half first),
// dwSize, dwDuration. Empty slots (offset 0) are passed over.
void ParseIndx(Document& doc, const ChunkRef& chunk) {
  AviState& avi = *doc.avi;
  const std::uint32_t chunkBytes = chunk.payload() + 8;  // inside the container, so no wrap
  const ByteView h = doc.Read(std::min<std::uint32_t>(chunkBytes, 32), chunk.offset);
  if (h.empty()) return;
  IndxRecord* r = IndxForStream(avi, avi.streamCount);
  const std::uint32_t inUse = h.u32le(12);
  avi.file.superIndexEntryTotal += inUse;
  if (!r) return;
  r->chunkId = h.fourcc(0);
  r->chunkSize = h.u32le(4);
  r->wLongsPerEntry = h.u16le(8);
  r->bIndexSubType = h.u8(10);
  r->bIndexType = h.u8(11);
  r->nEntriesInUse = inUse;
  r->dwChunkId = h.fourcc(16);
  for (std::size_t i = 0; i < r->dwReserved.size(); ++i) r->dwReserved[i] = h.u32le(20 + 4 * i);
  r->entries.clear();
  if (inUse == 0 || r->wLongsPerEntry == 0 || chunk.payload() < 24) return;
  // The slot count the header gives, cut to the slots that lie in the chunk:
  // the entry array is sized by what the chunk can hold.
  const std::uint64_t declared = (std::uint64_t{chunk.size} - 24) / (4 * r->wLongsPerEntry);
  const std::uint64_t slots = std::min<std::uint64_t>(declared, (chunk.payload() - 24) / 16);
  const std::uint64_t wanted = std::min<std::uint64_t>(inUse, slots);
  ForEachRecord(
      doc, std::uint64_t{chunk.offset} + 32, slots, 16, [](std::uint64_t) {},
      [&](const ByteView& s, std::uint64_t) {
        const std::uint64_t offset = s.u64le(0);
        if (offset == 0) return true;
        r->entries.push_back({offset, s.u32le(8), s.u32le(12)});
        return r->entries.size() < wanted;
      });
  r->entries.resize(static_cast<std::size_t>(wanted));
}

}  // namespace tav
