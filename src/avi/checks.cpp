// The integrity checks of an AVI file: the chunk structure, the fixed
// headers, the frame counts against the indexes, and the indexes against
// the chunks they point at. One function per check and one row in kChecks;
// docs/checks.md lists every sentence.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "avi/avi.h"
#include "avi/chunks.h"
#include "avi/parsers.h"
#include "avi/stream_clock.h"
#include "core/timeline.h"
#include "avi/tables.h"
#include "base/bytes.h"
#include "core/document.h"
#include "output/format.h"

namespace tav {
namespace {

constexpr std::uint32_t kRiff = FourCC("RIFF");
constexpr std::uint32_t kList = FourCC("LIST");
constexpr std::uint32_t kJunk = FourCC("JUNK");
constexpr std::uint32_t kVids = FourCC("vids");

using Entries = std::vector<AviNodeEntry>;

std::string N(std::uint64_t v) {
  return FormatGrouped(v);
}

int NodeOf(std::size_t i) {
  return static_cast<int>(i) + 1;
}

// The label the tree gives the node: "idx1", "LIST movi", "RIFF AVI ".
std::string Label(const AviNodeEntry& e) {
  std::string s = FormatFourCC(e.type);
  if (e.listType != 0) s += " " + FormatFourCC(e.listType);
  return s;
}

const AviNodeEntry* ParentOf(const Entries& reg, const AviNodeEntry& e) {
  if (e.parent <= 0 || static_cast<std::size_t>(e.parent) > reg.size()) return nullptr;
  return &reg[static_cast<std::size_t>(e.parent) - 1];
}

// The end of a chunk: its header, its payload (no pad byte).
FileOffset ChunkEnd(const AviNodeEntry& e) {
  return AddOffset(e.offset, 8 + std::uint64_t{e.size});
}

// The bytes of a chunk's payload inside its container and the file.
std::uint64_t PayloadPresent(const Document& doc, const AviNodeEntry& e) {
  const AviNodeEntry* p = ParentOf(doc.registry.avi, e);
  FileOffset limit = p ? ChunkEnd(*p) : doc.file.fileSize;
  limit = std::min<FileOffset>(limit, doc.file.fileSize);
  const FileOffset payload = AddOffset(e.offset, 8);
  if (payload >= limit) return 0;
  return std::min<std::uint64_t>(e.size, limit - payload);
}

// ---- Structure ----

// Chunks running past their list or the end of the file.
void CheckChunkExtents(Document& doc, ProblemList& out) {
  const Entries& reg = doc.registry.avi;
  const std::uint64_t fileSize = doc.file.fileSize;
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const AviNodeEntry& e = reg[i];
    // A list the walk does not enter is a leaf of size 0 at its type field.
    if (e.size == 0) continue;
    const AviNodeEntry* p = ParentOf(reg, e);
    const FileOffset end = ChunkEnd(e);
    const std::uint64_t whole = 8 + std::uint64_t{e.size};
    if (p && end > ChunkEnd(*p) && ChunkEnd(*p) <= fileSize) {
      const FileOffset parentEnd = ChunkEnd(*p);
      const std::uint64_t inside = e.offset < parentEnd ? parentEnd - e.offset : 0;
      out.Error(NodeOf(i), e.offset,
                Label(e) + " runs past the end of its " + Label(*p) + ": " + N(inside) + " of " +
                    N(whole) + " bytes inside it");
    } else if (end > fileSize) {
      const std::uint64_t present = e.offset < fileSize ? fileSize - e.offset : 0;
      if (e.type == kRiff)
        out.Error(NodeOf(i), e.offset,
                  Label(e) + " says " + N(e.size) + " bytes, the file holds " +
                      N(present > 8 ? present - 8 : 0) + " after its header");
      else
        out.Error(NodeOf(i), e.offset,
                  Label(e) + " runs past the end of the file: " + N(present) + " of " +
                      N(whole) + " bytes present");
    }
  }
}

bool IsFourCCChar(std::uint32_t c) {
  return c >= 0x20 && c < 0x7F;
}

bool LooksLikeId(std::uint32_t id) {
  return IsFourCCChar(id >> 24) && IsFourCCChar(id >> 16 & 0xFF) && IsFourCCChar(id >> 8 & 0xFF) &&
         IsFourCCChar(id & 0xFF);
}

// The last top-level RIFF node before a file position; -1 for none.
int RiffBefore(const Entries& reg, FileOffset at) {
  int node = -1;
  for (std::size_t i = 0; i < reg.size(); ++i)
    if (reg[i].parent == 0 && reg[i].type == kRiff && reg[i].offset < at) node = NodeOf(i);
  return node;
}

// After the last RIFF chunk (as the walk saw the top level): chunks outside
// every RIFF chunk or bytes that are no chunk, where its size said the RIFF
// chunk ends.
void CheckTopLevel(Document& doc, ProblemList& out) {
  const AviState& avi = *doc.avi;
  const Entries& reg = doc.registry.avi;
  const std::uint64_t fileSize = doc.file.fileSize;
  if (avi.strayBytes < fileSize) {
    const FileOffset at = avi.strayBytes;
    const int riff = RiffBefore(reg, at);
    if (riff > 0) {
      const AviNodeEntry& r = reg[static_cast<std::size_t>(riff) - 1];
      const std::string sizes = "its size says " + N(r.size) + " bytes, the file holds " +
                                N(fileSize - r.offset - 8) + " after its header";
      if (avi.strayId != 0)
        out.Error(riff, at,
                  "a " + FormatFourCC(avi.strayId) + " chunk at " + N(at) + " after " + Label(r) +
                      " lies outside every RIFF chunk: " + sizes);
      else
        out.Error(riff, at,
                  "the " + N(fileSize - at) + " bytes after " + Label(r) + " (from " + N(at) +
                      ") are no chunk: " + sizes);
    }
    return;
  }
  if (avi.topLevelEnd < fileSize) {
    const std::uint64_t left = fileSize - avi.topLevelEnd;
    out.Warning(RiffBefore(reg, avi.topLevelEnd), avi.topLevelEnd,
                "the last " + N(left) + (left == 1 ? " byte of the file is" : " bytes of the file are") +
                    " no chunk (a chunk header needs 8 bytes)");
  }
}

// Lists too deep to walk, and the end of the tree's room.
void CheckWalkLimits(Document& doc, ProblemList& out) {
  const AviState& avi = *doc.avi;
  if (avi.deepLists > 0) {
    const AviNodeEntry e = LookupChunkNode(doc, avi.deepListNode);
    out.Error(avi.deepListNode > 0 ? avi.deepListNode : -1, e.offset,
              "a list is nested more than 32 deep: its chunks are not shown" +
                  (avi.deepLists > 1 ? " (" + N(avi.deepLists) + " lists)" : std::string()));
  }
  if (doc.registry.dropped > 0) {
    const Entries& reg = doc.registry.avi;
    out.Warning(-1, reg.empty() ? 0 : reg.back().offset,
                "the tree holds at most " + N(kRegistryCapacity) + " nodes: " +
                    N(doc.registry.dropped) + " more chunks are not shown");
  }
}

// ---- Fixed headers cut short ----

void CheckFixedChunks(Document& doc, ProblemList& out) {
  const Entries& reg = doc.registry.avi;
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const AviNodeEntry& e = reg[i];
    if (e.listType != 0) continue;
    const AviNodeEntry* p = ParentOf(reg, e);
    const ChunkRow* row = p ? FindChunkRow(ContainerOf(*p), e.type) : nullptr;
    if (!row) continue;
    const std::uint64_t present = PayloadPresent(doc, e);
    const ChunkNeed need = NeededPayload(doc, e, *row, present);
    if (need.bytes == 0 || present >= need.bytes) continue;
    out.Error(NodeOf(i), e.offset,
              Label(e) + " is cut short: " + N(8 + present) + " of " + N(8 + need.bytes) +
                  " bytes present, the " + (need.entries ? "entries" : "fields") +
                  " after them are missing");
  }
  // Standard-index chunks: their header, then the entries in use.
  for (const IxHeader& ix : doc.avi->ixHeaders) {
    const AviNodeEntry e = LookupChunkNode(doc, ix.node);
    const std::uint64_t present = PayloadPresent(doc, e);
    const std::uint64_t needed = 24 + std::uint64_t{ix.entriesInUse} * 4 * ix.longsPerEntry;
    if (present >= needed) continue;
    out.Error(ix.node, ix.offset,
              FormatFourCC(ix.id) + " is cut short: " + N(8 + present) + " of " + N(8 + needed) +
                  " bytes present, the entries after them are missing");
  }
  // idx1: whole 16-byte entries.
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const AviNodeEntry& e = reg[i];
    if (e.type != FourCC("idx1") || e.listType != 0 || e.size % 16 == 0) continue;
    out.Error(NodeOf(i), e.offset,
              "idx1 ends in " + N(e.size % 16) + " bytes that are no whole entry (16 bytes each)");
  }
}

// ---- Counts and indexes ----

// The first video stream, or -1.
std::int32_t VideoStream(const AviState& avi) {
  for (std::size_t s = 0; s < avi.strh.size(); ++s)
    if (avi.strh[s].fccType == kVids) return static_cast<std::int32_t>(s);
  return -1;
}

int FirstNode(const Document& doc, std::uint32_t type, std::int32_t tableIndex = -1) {
  const Entries& reg = doc.registry.avi;
  for (std::size_t i = 0; i < reg.size(); ++i)
    if (reg[i].type == type && reg[i].listType == 0 &&
        (tableIndex < 0 || reg[i].tableIndex == tableIndex))
      return NodeOf(i);
  return -1;
}

// avih's total frames against the video index and the video stream's
// length. In an OpenDML file avih counts the first part only (and muxers
// differ by a frame there): the stream's length is compared with the
// entries of its standard indexes instead.
void CheckFrameCounts(Document& doc, ProblemList& out) {
  const AviState& avi = *doc.avi;
  const int avih = FirstNode(doc, FourCC("avih"));
  const std::int32_t video = VideoStream(avi);
  if (avih < 0 || video < 0) return;
  const AviNodeEntry a = LookupChunkNode(doc, avih);
  if (PayloadPresent(doc, a) < 56) return;  // cut short: reported
  const std::uint32_t total = AvihAt(avi, a.tableIndex).dwTotalFrames;
  const StrhRecord& v = avi.strh[static_cast<std::size_t>(video)];
  const int strh = FirstNode(doc, FourCC("strh"), video);
  const FileOffset strhAt = strh > 0 ? LookupChunkNode(doc, strh).offset : 0;
  if (avi.file.riffAvixSize > 0) {
    const auto ixId = static_cast<std::uint32_t>('i' << 24 | 'x' << 16 |
                                                 ('0' + video / 10 % 10) << 8 | ('0' + video % 10));
    std::uint64_t indexed = 0;
    std::size_t chunks = 0;
    for (const IxHeader& ix : avi.ixHeaders)
      if (ix.id == ixId) {
        indexed += ix.entriesInUse;
        ++chunks;
      }
    const bool whole = doc.registry.dropped == 0 && video < static_cast<std::int32_t>(avi.indx.size()) &&
                       chunks == avi.indx[static_cast<std::size_t>(video)].entries.size();
    if (strh > 0 && chunks > 0 && whole && indexed != v.dwLength)
      out.Warning(strh, strhAt,
                  "strh of the video stream gives a length of " + N(v.dwLength) +
                      " frames, its index chunks list " + N(indexed));
    return;
  }
  if (!avi.idx1.empty() && v.indexEntries != total)
    out.Warning(avih, a.offset,
                "avih gives " + N(total) + " total frames, idx1 lists " + N(v.indexEntries) +
                    " chunks of the video stream");
  if (strh > 0 && v.dwLength != total)
    out.Warning(strh, strhAt,
                "strh of the video stream gives a length of " + N(v.dwLength) + " frames, avih gives " +
                    N(total));
}

// idx1 entries point at a chunk header with their id and size. The first
// and the last kEndEntries entries of each idx1 are compared (two reads of
// the index, one of each chunk header): an index that counts its offsets
// from the wrong place, or names chunks a cut file lost, shows at its ends.
constexpr std::uint64_t kEndEntries = 4;

void CheckIdx1Offsets(Document& doc, ProblemList& out) {
  const Entries& reg = doc.registry.avi;
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const AviNodeEntry& idx1 = reg[i];
    if (idx1.type != FourCC("idx1") || idx1.listType != 0) continue;
    const std::uint64_t count = PayloadPresent(doc, idx1) / 16;
    if (count == 0) continue;
    struct Entry {
      std::uint64_t index;
      std::uint32_t id, offset, length;
    };
    std::vector<Entry> entries;
    const FileOffset first = AddOffset(idx1.offset, 8);
    const auto take = [&](std::uint64_t from, std::uint64_t n) {
      const ByteView v = doc.Read(static_cast<std::uint32_t>(16 * n), first + 16 * from);
      for (std::uint64_t k = 0; k < n && v.has(16 * k, 16); ++k)
        entries.push_back({from + k, v.fourcc(16 * k), v.u32le(16 * k + 8), v.u32le(16 * k + 12)});
    };
    const std::uint64_t head = std::min(count, kEndEntries);
    take(0, head);
    if (count > head) {
      const std::uint64_t tail = std::min(count - head, kEndEntries);
      take(count - tail, tail);
    }
    if (entries.empty()) continue;
    // Offsets from the movi list's type field, or from the start of the
    // file: the first entry decided when the index was read.
    const bool known = static_cast<std::size_t>(idx1.tableIndex) < doc.avi->idx1.size();
    const Idx1Record& record =
        known ? doc.avi->idx1[static_cast<std::size_t>(idx1.tableIndex)] : Idx1Record{};
    const bool absolute = record.absolute;
    const FileOffset base = absolute ? 0 : record.moviType;
    std::uint64_t bad = 0;
    const Entry* firstBad = nullptr;
    FileOffset badAt = 0;
    std::uint32_t foundId = 0, foundSize = 0;
    bool foundRead = false;
    for (const Entry& e : entries) {
      // Padding entries ("JUNK", "rec ") name no chunk of a stream.
      if (!IsFourCCChar(e.id >> 24) || !IsFourCCChar(e.id >> 16 & 0xFF)) continue;
      const FileOffset at = AddOffset(base, e.offset);
      std::uint32_t fid = 0, fsize = 0;
      const bool read = ChunkHeaderAt(doc, at, fid, fsize);
      if (read && fid == e.id && fsize == e.length) continue;
      if (bad++ == 0) {
        firstBad = &e;
        badAt = at;
        foundId = fid;
        foundSize = fsize;
        foundRead = read;
      }
    }
    if (bad == 0) continue;
    std::string text = "idx1 entry " + N(firstBad->index + 1) + " (" + FormatFourCC(firstBad->id) +
                       ", " + N(firstBad->length) + " bytes) points at " + N(badAt) + ", ";
    if (!foundRead)
      text += "past the end of the file";
    else if (LooksLikeId(foundId))
      text += "where the file has " + FormatFourCC(foundId) + ", " + N(foundSize) + " bytes";
    else
      text += "where the file has no chunk header";
    text += absolute ? " (offsets from the start of the file)" : " (offsets from the movi list)";
    if (bad > 1)
      text += "; " + N(bad - 1) + " more of the " + N(entries.size()) + " entries checked do too";
    out.Error(NodeOf(i), idx1.offset, text);
  }
}

// Super-index entries point at ix## chunks of their own stream, and the
// entries of each ix## chunk lie inside the file.
void CheckSuperIndexes(Document& doc, ProblemList& out) {
  const AviState& avi = *doc.avi;
  const std::uint64_t fileSize = doc.file.fileSize;
  // The index chunks the walk found, by offset.
  std::vector<const IxHeader*> found;
  for (const IxHeader& ix : avi.ixHeaders) found.push_back(&ix);
  std::sort(found.begin(), found.end(),
            [](const IxHeader* a, const IxHeader* b) { return a->offset < b->offset; });
  const bool complete = doc.registry.dropped == 0;
  const std::size_t streams = std::min<std::size_t>(avi.indx.size(), avi.strh.size());
  for (std::size_t s = 0; s < streams; ++s) {
    const IndxRecord& r = avi.indx[s];
    if (r.entries.empty()) continue;
    const int node = FirstNode(doc, FourCC("indx"), static_cast<std::int32_t>(s));
    const FileOffset at = node > 0 ? LookupChunkNode(doc, node).offset : 0;
    const auto ixId = static_cast<std::uint32_t>('i' << 24 | 'x' << 16 | ('0' + s / 10 % 10) << 8 |
                                                 ('0' + s % 10));
    std::uint64_t missing = 0, foreign = 0;
    std::size_t firstMissing = 0, firstForeign = 0;
    std::uint32_t foreignId = 0, foreignChunkId = 0;
    for (std::size_t k = 0; k < r.entries.size(); ++k) {
      const FileOffset target = r.entries[k].qwOffset;
      const auto it = std::lower_bound(found.begin(), found.end(), target,
                                       [](const IxHeader* h, FileOffset v) { return h->offset < v; });
      if (it == found.end() || (*it)->offset != target) {
        // Past the tree's room the walk added no node: nothing to say.
        if (complete && missing++ == 0) firstMissing = k;
        continue;
      }
      const IxHeader& ix = **it;
      if (ix.id != ixId || (r.dwChunkId != 0 && ix.chunkId != r.dwChunkId)) {
        if (foreign++ == 0) {
          firstForeign = k;
          foreignId = ix.id;
          foreignChunkId = ix.chunkId;
        }
      }
    }
    if (missing > 0)
      out.Error(node, at,
                "indx entry " + N(firstMissing + 1) + " of stream " + N(s) + " points at " +
                    N(r.entries[firstMissing].qwOffset) + ", where no index chunk is" +
                    (r.entries[firstMissing].qwOffset >= fileSize ? " (past the end of the file)"
                                                                  : std::string()) +
                    (missing > 1 ? "; " + N(missing - 1) + " more entries do too" : std::string()));
    if (foreign > 0)
      out.Error(node, at,
                "indx entry " + N(firstForeign + 1) + " of stream " + N(s) + " points at " +
                    FormatFourCC(foreignId) + " indexing " + FormatFourCC(foreignChunkId) +
                    ", not at " + FormatFourCC(ixId) + " indexing " + FormatFourCC(r.dwChunkId) +
                    (foreign > 1 ? "; " + N(foreign - 1) + " more entries do too" : std::string()));
  }
  // The entries of the index chunks lie inside the file: the first entry of
  // each (the walk read it), and the last entry of each stream's last chunk,
  // which holds the highest offsets (entries ascend).
  const auto report = [&](const IxHeader& ix, std::uint64_t k, std::uint32_t offset,
                          std::uint32_t size) {
    const std::uint64_t at = AddOffset(ix.baseOffset, offset);
    const std::uint64_t end = AddOffset(at, size & 0x7FFFFFFF);
    if (end <= fileSize) return false;
    out.Error(ix.node, ix.offset,
              FormatFourCC(ix.id) + " entry " + N(k + 1) + " points past the end of the file (" +
                  N(at) + " to " + N(end) + ", file size " + N(fileSize) + ")");
    return true;
  };
  std::vector<const IxHeader*> lastOfStream;
  for (const IxHeader& ix : avi.ixHeaders) {
    if (ix.entriesInUse == 0 || ix.longsPerEntry != 2) continue;
    if (ix.firstEntry && report(ix, 0, ix.firstOffset, ix.firstSize)) continue;
    auto it = std::find_if(lastOfStream.begin(), lastOfStream.end(),
                           [&](const IxHeader* h) { return h->id == ix.id; });
    if (it == lastOfStream.end())
      lastOfStream.push_back(&ix);
    else if ((*it)->baseOffset < ix.baseOffset)
      *it = &ix;
  }
  for (const IxHeader* ix : lastOfStream) {
    const AviNodeEntry e = LookupChunkNode(doc, ix->node);
    const std::uint64_t present = PayloadPresent(doc, e);
    const std::uint64_t inChunk = present > 24 ? (present - 24) / 8 : 0;
    const std::uint64_t last = std::min<std::uint64_t>(ix->entriesInUse, inChunk);
    if (last < 2) continue;
    const ByteView v = doc.Read(8, AddOffset(ix->offset, 32 + 8 * (last - 1)));
    if (v.size() == 8) report(*ix, last - 1, v.u32le(0), v.u32le(4));
  }
}

// A video index that marks no key frame at all.
void CheckKeyFrames(Document& doc, ProblemList& out) {
  const AviState& avi = *doc.avi;
  const std::int32_t video = VideoStream(avi);
  if (video < 0 || avi.idx1.empty()) return;
  const StrhRecord& v = avi.strh[static_cast<std::size_t>(video)];
  if (v.indexEntries == 0 || v.indexKeyFrames != 0) return;
  const int node = FirstNode(doc, FourCC("idx1"));
  out.Warning(node, node > 0 ? LookupChunkNode(doc, node).offset : 0,
              "idx1 marks none of the " + N(v.indexEntries) +
                  " chunks of the video stream as a key frame");
}

// The checks, in the order they run. A check for a new chunk is one
// function above and one row here.
// The streams' times as the indexes give them, with what the load read:
// the idx1 entries (added up while they were read), else an OpenDML super
// index's durations. Audio against video where they start, the audio's
// length from its bytes against the video's frames (drift), and how far
// apart in time the two lie where they meet in the file (idx1 only: the
// standard indexes are read when the samples are asked for).
void CheckTimeline(Document& doc, ProblemList& out) {
  const AviState& avi = *doc.avi;
  const Entries& reg = doc.registry.avi;
  const auto streams = static_cast<std::size_t>(std::max(avi.streamCount, 0));
  std::vector<std::size_t> strl;  // each stream's strl list, in stream order
  for (std::size_t i = 0; i < reg.size(); ++i)
    if (reg[i].type == kList && reg[i].listType == FourCC("strl")) strl.push_back(i);
  // A stream's span on its timeline, from what its index says.
  const auto measure = [&](std::size_t s, TrackTimeline& t) {
    const StrhRecord& r = StrhAt(avi, static_cast<std::int32_t>(s));
    const StreamClock clock(r);
    std::uint64_t units = 0, first = 1;
    if (s < avi.idx1Times.size() && avi.idx1Times[s].indexed) {
      units = avi.idx1Times[s].end;
      first = avi.idx1Times[s].firstDuration;
    } else if (s < avi.indx.size() && !avi.indx[s].entries.empty()) {
      for (const IndxEntry& e : avi.indx[s].entries) units += e.dwDuration;
    } else {
      return false;
    }
    t.presented = true;
    t.start = clock.Seconds(r.dwStart);
    t.end = clock.Seconds(r.dwStart + units);
    t.firstDuration = clock.Seconds(first);
    return true;
  };
  int videoAt = -1, audioAt = -1;
  for (std::size_t s = 0; s < streams; ++s) {
    const std::uint32_t type = StrhAt(avi, static_cast<std::int32_t>(s)).fccType;
    const TrackKind kind = type == FourCC("vids")   ? TrackKind::kVideo
                           : type == FourCC("auds") ? TrackKind::kAudio
                                                    : TrackKind::kOther;
    if (kind == TrackKind::kVideo && videoAt < 0) videoAt = static_cast<int>(s);
    if (kind == TrackKind::kAudio && audioAt < 0) audioAt = static_cast<int>(s);
    TrackTimeline t;
    if (measure(s, t))
      doc.trackSpans.push_back({static_cast<std::uint32_t>(s), kind, t.start, t.end});
  }
  if (videoAt < 0 || audioAt < 0) return;
  TrackTimeline video, audio;
  if (!measure(static_cast<std::size_t>(videoAt), video) ||
      !measure(static_cast<std::size_t>(audioAt), audio))
    return;
  const auto a = static_cast<std::size_t>(audioAt);
  const int node = a < strl.size() ? NodeOf(strl[a]) : -1;
  const FileOffset at = a < strl.size() ? reg[strl[a]].offset : 0;
  CheckTracksMeet(video, audio, false, node, at, out);
  if (std::fabs(audio.end - video.end) > 0.1)
    out.Warning(node, at,
                "audio drifts from video: its bytes last " + FormatSeconds(audio.end - audio.start) +
                    ", the video's frames " + FormatSeconds(video.end - video.start) + " (" +
                    FormatSeconds(std::fabs(audio.end - video.end)) + " apart by the end)");
  const IndexInterleave& stored = avi.idx1Interleave;
  if (!stored.measured) return;
  Interleave interleave;
  interleave.measured = true;
  interleave.worst = stored.worst;
  interleave.at = AddOffset(stored.absolute ? 0 : stored.moviType, stored.at);
  // The movi list holding the worst place.
  int where = -1;
  for (std::size_t i = 0; i < reg.size(); ++i)
    if (reg[i].type == kList && reg[i].listType == FourCC("movi") && interleave.at >= reg[i].offset &&
        interleave.at - reg[i].offset < std::uint64_t{reg[i].size} + 8)
      where = NodeOf(i);
  CheckInterleave(interleave, where, out);
}

constexpr CheckRow kChecks[] = {
    {"chunk extents", CheckChunkExtents},
    {"after the last RIFF chunk", CheckTopLevel},
    {"walk limits", CheckWalkLimits},
    {"fixed headers cut short", CheckFixedChunks},
    {"frame counts", CheckFrameCounts},
    {"idx1 offsets", CheckIdx1Offsets},
    {"super indexes", CheckSuperIndexes},
    {"key frames", CheckKeyFrames},
    {"timeline", CheckTimeline},
};

}  // namespace

std::span<const CheckRow> AviChecks() {
  return kChecks;
}

}  // namespace tav
