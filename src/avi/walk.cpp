// The RIFF walk: one loop over the chunks of a container, and per container
// kind a table of the child ids it knows and what to do with each.
#include <algorithm>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "avi/avi.h"
#include "avi/chunks.h"
#include "avi/parsers.h"
#include "avi/tables.h"
#include "base/bytes.h"
#include "base/file_access.h"
#include "core/document.h"
#include "output/line_buffer.h"

namespace tav {
namespace {

constexpr std::uint32_t kRiff = FourCC("RIFF");
constexpr std::uint32_t kList = FourCC("LIST");
constexpr std::uint32_t kJunk = FourCC("JUNK");

// LIST inside LIST deeper than this is shown as a leaf and not walked, so
// that a file of nested lists cannot exhaust the stack.
constexpr int kMaxListDepth = 32;

// The span of a chunk whose size field is `size`: its 8 bytes of id and
// size, then its payload. A RIFF or LIST chunk's header is 12 bytes, its
// form or list type included.
FileSpan ChunkSpan(FileOffset offset, std::uint32_t size) {
  return {offset, 8 + std::uint64_t{size}, 8};
}
FileSpan ListSpan(FileOffset offset, std::uint32_t size) {
  return {offset, 8 + std::uint64_t{size}, 12};
}

// Chunk headers of one container, read a block at a time: the headers of
// the small chunks of a list come from one read, and a run of zero bytes
// is scanned a large block at a time, holes of the file skipped unread.
class HeaderReader {
 public:
  // end: where the container's bytes end (absolute).
  HeaderReader(Document& doc, std::uint64_t end) : doc_(doc), end_(end) {}

  // The 8-byte header at `at` (at + 8 <= end); empty when the read failed.
  ByteView Header(std::uint64_t at) {
    if (!Holds(at, 8) && !Fill(at, kHeaderBlock)) return {};
    if (!Holds(at, 8)) return {};
    return ByteView(std::span(block_->data() + (at - blockStart_), 8));
  }

  // From a zero header at `at`: the end of the run of whole 8-byte headers
  // that hold only zero bytes (not past the container).
  std::uint64_t ZeroRunEnd(std::uint64_t at) {
    std::uint64_t p = at;  // the bytes [at, p) are all zero
    while (p < end_) {
      const FileOffset data = NextDataOffset(doc_.file.handle, p);
      if (data > p) {
        p = std::min<std::uint64_t>(data, end_);
        continue;
      }
      if (!Holds(p, 1) && !Fill(p, kScanBlock)) break;
      const std::uint8_t* first = block_->data() + (p - blockStart_);
      const std::uint8_t* last = block_->data() + blockLength_;
      const std::uint8_t* nonZero = std::find_if(first, last, [](std::uint8_t b) { return b != 0; });
      p += static_cast<std::uint64_t>(nonZero - first);
      if (nonZero != last) break;
    }
    return at + (std::min(p, end_) - at) / 8 * 8;
  }

 private:
  static constexpr std::uint32_t kHeaderBlock = 4096;
  static constexpr std::uint32_t kScanBlock = 1u << 20;

  bool Holds(std::uint64_t at, std::uint64_t n) const {
    return at >= blockStart_ && at - blockStart_ + n <= blockLength_;
  }
  bool Fill(std::uint64_t at, std::uint32_t want) {
    // Headers need a page; the block of a zero scan is made only when one is needed.
    if (!block_ || block_->capacity() < want) block_ = std::make_unique<ScratchBuffer>(want);
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(want, end_ - at));
    const ByteView got = ReadView(doc_.file.handle, *block_, count, at);
    blockStart_ = at;
    blockLength_ = got.size();
    return !got.empty();
  }

  Document& doc_;
  std::uint64_t end_;
  std::unique_ptr<ScratchBuffer> block_;
  std::uint64_t blockStart_ = 0;
  std::size_t blockLength_ = 0;
};

// Visits the chunks of a container whose payload is bytes [start, start +
// length) of the file, the first header at `first`. A header is read only
// where all its 8 bytes lie inside the container, so nothing past the
// container is read and a container shorter than 8 bytes has no children;
// positions only grow, so no position is visited twice. Two or more empty
// chunks in a row are visited as one run (ChunkRef::emptyRun), so that a
// walk takes time in proportion to the real chunks. visit returns false to
// end the walk. False when a header read failed or visit ended the walk.
template <typename Visit>
bool ForEachChunk(Document& doc, std::uint64_t start, std::uint64_t length, std::uint64_t first,
                  Visit&& visit) {
  HeaderReader reader(doc, start + length);
  for (std::uint64_t pos = first; pos + 8 <= length;) {
    const ByteView header = reader.Header(start + pos);
    if (header.size() < 8) return false;
    ChunkRef chunk{start + pos, header.u32le(4), header.fourcc(0), length - pos - 8};
    if (chunk.id == 0 && chunk.size == 0) {
      const std::uint64_t run = reader.ZeroRunEnd(start + pos) - (start + pos);
      if (run >= 16) {
        chunk.emptyRun = run;
        if (!visit(chunk)) return false;
        pos += run;
        continue;
      }
    }
    if (!visit(chunk)) return false;
    // 64-bit: a size near 0xFFFFFFFF carries the position past the container
    // (or past 4 GiB into the next RIFF chunk) instead of wrapping back. Odd
    // sizes are followed by a pad byte.
    pos += 8 + std::uint64_t{chunk.size};
    pos += pos & 1;
  }
  return true;
}

// A run of empty chunks: one node (id 0, size field 0) whose row holds the
// run's offset and length.
void AddEmptyRunNode(Document& doc, const ChunkRef& run, int parent) {
  AviState& avi = *doc.avi;
  if (doc.file.nodeCount >= kRegistryCapacity) return;
  AddChunkNode(doc, ChunkSpan(run.offset, 0), 0, static_cast<std::int32_t>(avi.emptyRuns.size()),
               parent);
  avi.emptyRuns.push_back({run.offset, run.emptyRun, 0});
}

void WalkList(Document& doc, const ChunkRef& list, int parent, int depth);

// The children of a RIFF or LIST chunk, after its form or list type.
void WalkChildren(Document& doc, const ContainerRules& rules, const ChunkRef& container, int node,
                  int depth) {
  ForEachChunk(
      doc, std::uint64_t{container.offset} + 8, container.payload(), 4, [&](const ChunkRef& chunk) {
        if (chunk.emptyRun) {
          AddEmptyRunNode(doc, chunk, node);
          return true;
        }
        if (chunk.id == kList) {
          WalkList(doc, chunk, node, depth + 1);
          return true;
        }
        const ChunkRow* rule = FindChunkRow(rules.id, chunk.id);
        const bool named = rule != nullptr;
        NodeKind kind = named ? rule->node : rules.otherNode;
        if (!named && rules.emptyOtherHidden && chunk.size == 0) kind = NodeKind::kNone;
        if (kind != NodeKind::kNone) {
          std::int32_t tableIndex = 0;
          if (kind == NodeKind::kStreamChunk) tableIndex = doc.avi->streamCount;
          if (kind == NodeKind::kIndexChunk)
            tableIndex = static_cast<std::int32_t>(doc.avi->idx1.size());
          if (kind == NodeKind::kHeaderChunk) tableIndex = HeaderRecordCount(*doc.avi, chunk.id);
          AddChunkNode(doc, ChunkSpan(chunk.offset, chunk.size), chunk.id, tableIndex, node);
        }
        if (named && rule->parse) rule->parse(doc, chunk);
        return true;
      });
}

// movi: its media chunks are not walked; its children are the standard-index
// chunks ("ix##") that the super indexes of the streams met so far point to,
// in ascending offset order. Each stream's offsets are sorted once, and a
// movi list takes from them only the offsets inside it; movi lists do not
// overlap, so all of them together read each offset at most once.
void WalkMovi(Document& doc, const ChunkRef& movi, int node) {
  AviState& avi = *doc.avi;
  if (doc.file.nodeCount >= kRegistryCapacity) return;  // nothing more could be shown
  const std::size_t streams =
      std::min(static_cast<std::size_t>(std::max(avi.streamCount, 0)), avi.indx.size());
  auto& sorted = avi.sortedIndexOffsets;
  while (sorted.size() < streams) {
    // qwOffset is used whole: an index chunk past 4 GiB (in an AVIX part)
    // is found at its own offset, never at its low 32 bits.
    std::vector<FileOffset> offsets;
    for (const IndxEntry& e : avi.indx[sorted.size()].entries) offsets.push_back(e.qwOffset);
    std::sort(offsets.begin(), offsets.end());
    sorted.push_back(std::move(offsets));
  }
  // base is the list-type field; an index chunk is read only where its
  // header lies inside the part of the list that is inside its RIFF chunk.
  const std::uint64_t base = std::uint64_t{movi.offset} + 8;
  const std::uint64_t readableEnd = base + movi.payload();
  std::vector<FileOffset> inside;
  for (std::size_t s = 0; s < streams; ++s) {
    for (auto it = std::lower_bound(sorted[s].begin(), sorted[s].end(), base);
         it != sorted[s].end() && *it <= readableEnd && readableEnd - *it >= 8; ++it)
      inside.push_back(*it);
  }
  // However often the indexes name a chunk, it is one node.
  std::sort(inside.begin(), inside.end());
  inside.erase(std::unique(inside.begin(), inside.end()), inside.end());
  for (const FileOffset at : inside) {
    if (doc.file.nodeCount >= kRegistryCapacity) break;
    // The index chunk's header fields come with the chunk header in one
    // read (as far as movi holds them), for the checks.
    const ByteView header =
        doc.Read(static_cast<std::uint32_t>(std::min<std::uint64_t>(40, readableEnd - at)), at);
    if (header.size() < 8) continue;
    const std::uint32_t id = header.fourcc(0);
    if ((id >> 16) == ('i' << 8 | 'x')) {
      AddChunkNode(doc, ChunkSpan(at, header.u32le(4)), id, 0, node);
      if (header.size() >= 32 && doc.registry.currentNode != node)
        avi.ixHeaders.push_back({at, doc.registry.currentNode, id, header.u32le(4),
                                 header.u16le(8), header.u8(10), header.u8(11), header.u32le(12),
                                 header.fourcc(16), header.u64le(20), header.size() >= 40,
                                 header.u32le(32), header.u32le(36), header.u32le(28)});
    }
  }
}

// One LIST chunk: a node by its list type, then the walk that type asks for.
void WalkList(Document& doc, const ChunkRef& list, int parent, int depth) {
  if (list.room < 4) return;
  const ByteView typeField = doc.Read(4, list.offset + 8);
  if (typeField.size() < 4) return;
  const std::uint32_t listType = typeField.fourcc(0);
  const ListRule* rule = FindListRule(listType);
  if (rule == nullptr || depth > kMaxListDepth) {
    // A list of another type ("rec ", ...) is one leaf named by its type,
    // placed at its type field; its children are not walked.
    doc.avi->listLeafNodes.push_back(doc.file.nodeCount);
    AddChunkNode(doc, ChunkSpan(list.offset + 8, 0), listType, 0, parent);
    if (rule != nullptr && doc.avi->deepLists++ == 0)
      doc.avi->deepListNode = doc.registry.currentNode;
    return;
  }
  AviState& avi = *doc.avi;
  const std::int32_t tableIndex = rule->walk == ListWalk::kStream ? avi.streamCount : 0;
  AddListNode(doc, ListSpan(list.offset, list.size), kList, listType, tableIndex, parent);
  const int node = doc.registry.currentNode;
  switch (rule->walk) {
    case ListWalk::kChildren:
      WalkChildren(doc, *rule->rules, list, node, depth);
      break;
    case ListWalk::kStream:
      WalkChildren(doc, *rule->rules, list, node, depth);
      ++avi.streamCount;
      break;
    case ListWalk::kMovi:
      WalkMovi(doc, list, node);
      break;
  }
}

// One RIFF chunk: form "AVI " or "AVIX", anything else is not an AVI file.
bool WalkRiffForm(Document& doc, const ChunkRef& riff, int parent) {
  if (riff.room < 4) return false;
  const ByteView formField = doc.Read(4, riff.offset + 8);
  if (formField.size() < 4) return false;
  const std::uint32_t form = formField.fourcc(0);
  if (form == FourCC("AVI ")) {
    doc.avi->file.riffAviSize = riff.size;
  } else if (form == FourCC("AVIX")) {
    // An OpenDML file of many GiB has one AVIX part per GiB or so: their
    // sizes add up to the extended data.
    doc.avi->file.riffAvixSize += riff.size;
  } else {
    return false;
  }
  AddListNode(doc, ListSpan(riff.offset, riff.size), kRiff, form, 0, parent);
  WalkChildren(doc, RiffFormRules(), riff, doc.registry.currentNode, 0);
  return true;
}

// Four printable characters, as every chunk id is.
bool IsChunkId(std::uint32_t id) {
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t c = id >> shift & 0xFF;
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// The walk's messages go straight into the middle pane.
void ShowWalkMessage(Document& doc, std::string_view message) {
  LineBuffer lines;
  lines.append(message);
  doc.ui.DescriptionSetLines(lines);
}

// The top level: JUNK chunks, then RIFF chunks; after the first RIFF chunk
// other chunks are skipped.
bool WalkRiffChunks(Document& doc, std::uint64_t fileSize) {
  const int root = doc.registry.currentNode;
  bool sawRiff = false;
  AviState& avi = *doc.avi;
  const bool walked = ForEachChunk(doc, 0, fileSize, 0, [&](const ChunkRef& chunk) {
    // Where the next chunk would start, for the checks.
    avi.topLevelEnd = chunk.emptyRun ? chunk.offset + chunk.emptyRun
                                     : chunk.offset + 8 + std::uint64_t{chunk.size};
    avi.topLevelEnd += avi.topLevelEnd & 1;
    if (sawRiff && chunk.id != kRiff && chunk.id != kJunk && avi.strayBytes == ~FileOffset{0}) {
      avi.strayBytes = chunk.offset;
      avi.strayId = IsChunkId(chunk.id) ? chunk.id : 0;
    }
    if (chunk.emptyRun && sawRiff) {
      AddEmptyRunNode(doc, chunk, root);
      return true;
    }
    if (chunk.id == kJunk) {
      AddChunkNode(doc, ChunkSpan(chunk.offset, chunk.size), chunk.id, 0, root);
      return true;
    }
    if (chunk.id == kRiff) {
      if (!WalkRiffForm(doc, chunk, root)) {
        ShowWalkMessage(doc, "This is not AVI File!!!");
        return false;
      }
      sawRiff = true;
      return true;
    }
    if (!sawRiff) {
      ShowWalkMessage(doc, "This is not RIFF Format!!!");
      return false;
    }
    return true;
  });
  if (!walked) return false;
  // A file that ends before any RIFF chunk (an empty file, JUNK alone) is not RIFF either.
  if (!sawRiff) ShowWalkMessage(doc, "This is not RIFF Format!!!");
  return sawRiff;
}

}  // namespace

FileSpan EmptyRunOf(const AviState& avi, const AviNodeEntry& entry) {
  if (entry.type != 0 || entry.listType != 0 || entry.size != 0 || entry.tableIndex < 0 ||
      static_cast<std::size_t>(entry.tableIndex) >= avi.emptyRuns.size())
    return {};
  const FileSpan& run = avi.emptyRuns[static_cast<std::size_t>(entry.tableIndex)];
  return run.offset == entry.offset ? run : FileSpan{};
}

std::uint32_t WalkAviFile(Document& doc, std::uint64_t fileSize) {
  AviState& avi = *doc.avi;
  avi = AviState{};
  avi.file.fileSize = fileSize;
  if (!WalkRiffChunks(doc, fileSize)) return 0;
  avi.file.frameRate =
      avi.file.videoScale != 0
          ? static_cast<float>(static_cast<double>(avi.file.videoRate) / avi.file.videoScale)
          : -1.0f;
  ShowAviSummary(doc, kFormatAvi);
  return kFormatAvi;
}

}  // namespace tav
