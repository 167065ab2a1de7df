// Detection, the top-level walk, the file-type box and the container walks
// from the movie box down to the sample tables.
#include "iso/walk/walk.h"

#include "iso/walk/boxes.h"

#include <algorithm>
#include <array>

#include "core/document.h"
#include "iso/boxes/codec_entries.h"
#include "iso/walk/display.h"
#include "iso/boxes/headers.h"
#include "iso/iso.h"
#include "iso/boxes/media_info.h"
#include "iso/boxes/object_descriptors.h"
#include "iso/boxes/stbl.h"
#include "iso/boxes/user_data.h"
#include "output/format.h"

namespace tav {

// ---- Headers and payloads ----

// header: size u32, type u32, then a 64-bit size when the size field is 1
HeaderRead ReadBoxHeader(Document& doc, FileOffset position) {
  HeaderRead h;
  const ByteView v = doc.Read(kLargeBoxHeaderSize, position);
  if (v.empty()) return h;
  h.box.offset = position;
  h.box.type = v.fourcc(4);
  const std::uint32_t size = v.u32be(0);
  if (size == 1) {
    // Some muxers write every media data box this way, small or not.
    const std::uint64_t large = v.u64be(8);
    h.box.headerSize = kLargeBoxHeaderSize;
    h.box.size = large;
    h.status = large < kLargeBoxHeaderSize ? HeaderStatus::kEnd : HeaderStatus::kBox;
    return h;
  }
  // Size 0 runs to the end of the file (the walk decides where that is
  // allowed); 2 to 7 cannot hold a header.
  h.box.size = size;
  h.status = size == 0                ? HeaderStatus::kToEnd
             : size < kBoxHeaderSize ? HeaderStatus::kEnd
                                     : HeaderStatus::kBox;
  return h;
}

ByteView ReadPayload(Document& doc, const FileSpan& box) {
  if (box.size < box.headerSize) return {};
  const std::uint64_t length = box.payloadSize();
  if (length > doc.scratch.capacity()) return {};
  return doc.Read(static_cast<std::uint32_t>(length), box.payloadOffset());
}

TablePayload::TablePayload(Document& doc, const FileSpan& box) {
  if (box.size < box.headerSize) return;
  const std::uint64_t length = box.payloadSize();
  if (length <= doc.scratch.capacity()) {
    whole_ = doc.Read(static_cast<std::uint32_t>(length), box.payloadOffset());
    head_ = whole_;
    size_ = whole_.size();
    return;
  }
  const ByteView head = doc.Read(kHeadSize, box.payloadOffset());
  if (head.size() < kHeadSize) return;
  std::copy_n(head.bytes().begin(), kHeadSize, headBytes_.begin());
  head_ = ByteView(headBytes_);
  doc_ = &doc;
  at_ = box.payloadOffset();
  size_ = length;
}

// ---- Child tables ----

void PlainChild(Document& doc, const BoxHeader& child, int parent) {
  AddBoxNode(doc, child.span(), child.type, 0, parent);
}

void PlainContainer(Document& doc, const BoxHeader& child, int parent) {
  AddBoxNode(doc, child.span(), child.type, 0, parent);
  WalkChildren(doc, child.inside(), child.headerSize, child.type);
}

namespace {

// A box of the track being walked that the checks read (registry entry
// `entry`): the first of each type whose row names a slot of the track's
// boxes (its media header, sample description and sample tables); a data
// reference without the self-contained flag (flags bit 0: a url from its
// record, any other entry from its flags) names another file.
void NoteTrackBox(Document& doc, std::uint32_t parentType, const BoxRow* row,
                  const BoxHeader& child, std::int32_t entry) {
  IsoState& iso = Iso(doc);
  IsoTrackBoxes& b = CurrentTrack(iso).boxes;
  if (row && row->trackBox) {
    std::int32_t& slot = b.*(row->trackBox);
    if (slot < 0) slot = entry;
    return;
  }
  if (parentType != FourCC("dref")) return;
  std::uint32_t flags = 0;
  if (child.type == FourCC("url ")) {
    flags = FlagsOf(iso.tables.urlTable.At(doc.registry.iso[entry].tableIndex).versionFlags);
  } else if (child.size >= child.headerSize + 4u) {
    const ByteView word = doc.Read(4, AddOffset(child.offset, child.headerSize));
    flags = word.size() == 4 ? word.u32be(0) & 0xFFFFFF : 0;
  }
  if ((flags & 1) == 0) b.external = true;
}

}  // namespace

// ---- Reading ahead along the top level ----

namespace {

// A file with this many boxes at the top level is read ahead along them: a
// fragmented movie, 100,000 moof and mdat pairs and more.
constexpr std::uint32_t kPrefetchAfterBoxes = 64;

// The top-level boxes whose headers lie wholly in a block read at `at`, one
// after the other; the next block is read where the first header outside it
// starts, as many bytes as the block's first box and the next header took
// (a moof and the header of its mdat), with room to spare.
ChainStep TopLevelStep(FileOffset at, const ByteView& block, std::uint64_t end) {
  FileOffset position = at;
  std::uint64_t firstSize = 0;
  while (position < end) {
    const std::uint64_t in = position - at;
    if (!block.has(in, kLargeBoxHeaderSize)) break;
    const std::uint32_t size32 = block.u32be(in);
    const std::uint64_t size = size32 == 1 ? block.u64be(in + 8) : size32;
    if (size < (size32 == 1 ? kLargeBoxHeaderSize : kBoxHeaderSize)) return {};
    if (position == at) firstSize = size;
    if (size >= end - position) return {};
    position += size;
  }
  if (position == at || position >= end) return {};
  constexpr std::uint64_t kRoom = 2 * kLargeBoxHeaderSize + 64;
  const std::uint64_t want = firstSize + kRoom <= ChainPrefetcher::kBlockSize
                                 ? (firstSize + kRoom + 255) / 256 * 256
                                 : ChainPrefetcher::kBlockSize;
  return {position, static_cast<std::uint32_t>(want), false};
}

void StartTopLevelPrefetch(Document& doc, FileOffset position, std::uint64_t end) {
  if (!doc.prefetchTopLevel) return;
  doc.prefetch.Start(doc.file.handle.fd(), position, ChainPrefetcher::kBlockSize,
                     [end](FileOffset at, ByteView block) { return TopLevelStep(at, block, end); });
  if (doc.prefetch.running()) doc.readAhead.Follow(&doc.prefetch);
}

void StopPrefetch(Document& doc) {
  doc.readAhead.Follow(nullptr);
  doc.prefetch.Stop();
}

}  // namespace

ParseStatus WalkChildren(Document& doc, const FileSpan& box, std::uint64_t first,
                 std::uint32_t parentType, ChildAction fallback, std::uint32_t maxChildren) {
  const int parent = doc.registry.currentNode;
  const BoxTable& boxes = *Iso(doc).boxes;
  const std::uint64_t size = box.size;
  std::uint64_t relative = first;
  for (std::uint32_t visited = 0; relative < size && visited < maxChildren; ++visited) {
    // relative < size, and the box's own end was a position it could be
    // read from, so the sum names a real position.
    const FileOffset position = AddOffset(box.offset, relative);
    if (parentType == kFileLevel && visited == kPrefetchAfterBoxes)
      StartTopLevelPrefetch(doc, position, AddOffset(box.offset, size));
    HeaderRead h = ReadBoxHeader(doc, position);
    if (h.status == HeaderStatus::kReadFailed) return ParseStatus::kReadFailed;
    if (h.status == HeaderStatus::kToEnd && parentType == kFileLevel) {
      h.box.size = size - relative;  // what recorders leave: the last box, to the end
    } else if (h.status != HeaderStatus::kBox) {
      Iso(doc).walkStops.push_back({position, h.box.size, size - relative, h.box.type, parent,
                                    h.box.headerSize == kLargeBoxHeaderSize});
      return ParseStatus::kStopped;
    }
    // A child running past its container is added with its declared size,
    // but only the bytes inside the container are decoded or walked: each
    // byte is then visited by at most one walk per nesting level, and no
    // overflowing child can drag its parsers over its container's siblings.
    BoxHeader child = h.box;
    child.extent = std::min<std::uint64_t>(child.size, size - relative);
    const BoxRow* row = boxes.Find(parentType, h.box.type);
    const std::int32_t entry = doc.file.nodeCount;
    (row && row->walk ? row->walk : fallback)(doc, child, parent);
    if (Iso(doc).currentTrack >= 0 && doc.file.nodeCount > entry)
      NoteTrackBox(doc, parentType, row, child, entry);
    // A 64-bit size may claim nearly 2^64 bytes: stepping past the
    // container ends the loop; nothing wraps back into it.
    if (h.box.size >= size - relative) break;
    relative += h.box.size;
  }
  return ParseStatus::kDone;
}

// ---- Detection and the top-level walk ----

namespace {

// The box types that stand at the top of an ISO file: the file-type and
// segment-type boxes, the movie and its fragments, the boxes of segments
// (index, event messages, producer reference time), the random access box,
// and the boxes that old QuickTime files and recorders that write the media
// first put there. A file whose boxes are of these types from its first
// byte on is read as ISO, whatever the first one is: a media segment opens
// with moof, sidx, styp, emsg or prft, a recorder's file with free.
bool IsTopLevelType(std::uint32_t type) {
  switch (type) {
    case FourCC("ftyp"):
    case FourCC("styp"):
    case FourCC("moov"):
    case FourCC("mdat"):
    case FourCC("free"):
    case FourCC("skip"):
    case FourCC("wide"):
    case FourCC("pdin"):
    case FourCC("uuid"):
    case FourCC("sidx"):
    case FourCC("ssix"):
    case FourCC("moof"):
    case FourCC("emsg"):
    case FourCC("prft"):
    case FourCC("mfra"):
    case FourCC("meta"):
    case FourCC("pnot"):
      return true;
    default:
      return false;
  }
}

// The boxes that make a file without a movie box a segment: a media
// segment's fragments, an index segment's indexes, a segment's type.
bool IsSegmentType(std::uint32_t type) {
  return type == FourCC("moof") || type == FourCC("sidx") || type == FourCC("ssix") ||
         type == FourCC("styp") || type == FourCC("emsg") || type == FourCC("prft");
}

// Boxes that only an ISO file has: padding and uuid boxes alone prove nothing.
bool IsTellingType(std::uint32_t type) {
  return type != FourCC("free") && type != FourCC("skip") && type != FourCC("wide") &&
         type != FourCC("uuid");
}

// A RIFF header ("RIFF", its size, its form type) is never read as boxes:
// its size bytes may spell any box type, "moov" included.
bool IsRiffHeader(Document& doc, std::uint64_t fileSize) {
  if (fileSize < 12) return false;
  const ByteView v = doc.Read(12, 0);
  if (!v.has(0, 12) || v.fourcc(0) != FourCC("RIFF")) return false;
  for (std::size_t i = 8; i < 12; ++i)
    if (v.u8(i) < 0x20 || v.u8(i) > 0x7E) return false;
  return true;
}

}  // namespace

// An ISO file is a chain of top-level boxes from its first byte on, the
// first of a known type (the chain ends at a size that is no size or at a
// box that runs to or past the end of the file; boxes of other types after
// the first are stepped over, as recorders' own boxes are). It is a
// movie when a movie box lies in the chain; without one, it is a file of
// boxes all the same (a recorder that stopped before writing its movie box,
// a segment) when the chain holds a box that only an ISO file has.
std::uint8_t DetectIso(Document& doc, std::uint64_t fileSize) {
  if (IsRiffHeader(doc, fileSize)) return 0;
  std::uint8_t flags = 0;
  bool telling = false, segment = false;
  std::uint64_t position = 0;
  while (position < fileSize) {
    const HeaderRead h = ReadBoxHeader(doc, position);
    if (h.status == HeaderStatus::kReadFailed || h.status == HeaderStatus::kEnd) break;
    const std::uint32_t type = h.box.type;
    if (position == 0 && !IsTopLevelType(type)) return 0;
    telling = telling || (IsTopLevelType(type) && IsTellingType(type));
    segment = segment || IsSegmentType(type);
    if (type == FourCC("mdat")) flags |= kFormatMdatOnly;
    if (type == FourCC("moov")) flags |= kFormatIso;
    // Size 0 is the last box; a size past the end of the file ends the
    // scan (and cannot wrap).
    if (h.status == HeaderStatus::kToEnd || h.box.size >= fileSize - position) break;
    position += h.box.size;
    // Both seen: the media data need not be scanned any further.
    if (flags == (kFormatIso | kFormatMdatOnly)) break;
  }
  Iso(doc).segment = segment && !(flags & kFormatIso);
  if (flags & kFormatIso) return kFormatIso;
  return telling ? kFormatMdatOnly : 0;
}

void FtypChild(Document& doc, const BoxHeader& child, int parent) {
  RecordChild<&IsoTables::ftypTable, ParseFtyp>(doc, child, parent);
}

void MdatChild(Document& doc, const BoxHeader& child, int parent) {
  AddBoxNode(doc, child.span(), child.type, 0, parent);
  Iso(doc).walkFlags |= kFormatMdatOnly;
}

void MoovChild(Document& doc, const BoxHeader& child, int parent) {
  AddBoxNode(doc, child.span(), child.type, 0, parent);
  WalkChildren(doc, child.inside(), child.headerSize, child.type);
  Iso(doc).walkFlags |= kFormatIso;
}

// A track: its node carries the trak count; a track record is opened for
// the walk, and the boxes inside record what they say into it.
void TrakChild(Document& doc, const BoxHeader& child, int parent) {
  IsoState& iso = Iso(doc);
  const auto index = static_cast<std::int32_t>(iso.tables.trakCount);
  iso.tracks.push_back({});
  iso.tracks.back().trak = index;
  iso.tracks.back().boxes.trak = doc.file.nodeCount;
  AddBoxNode(doc, child.span(), child.type, index, parent);
  iso.currentTrack = static_cast<std::int32_t>(iso.tracks.size() - 1);
  WalkChildren(doc, child.inside(), child.headerSize, child.type);
  iso.currentTrack = -1;
  ++iso.tables.trakCount;
}

void MvhdChild(Document& doc, const BoxHeader& child, int parent) {
  RecordChild<&IsoTables::mvhdTable, ParseMvhd>(doc, child, parent);
}

std::uint8_t WalkIsoFile(Document& doc, std::uint64_t fileSize) {
  Iso(doc).walkFlags = 0;
  struct PrefetchGuard {
    Document& doc;
    ~PrefetchGuard() { StopPrefetch(doc); }
  } guard{doc};
  WalkChildren(doc, {0, fileSize, 0}, 0, kFileLevel);
  return Iso(doc).walkFlags;
}

std::uint8_t ParseIsoFile(Document& doc, std::uint64_t fileSize) {
  const std::uint8_t flags = DetectIso(doc, fileSize);
  if (flags != 0) {
    WalkIsoFile(doc, fileSize);
    NoteStreamHeaders(doc);
  }
  FinishIsoTracks(Iso(doc));
  return flags;
}

// ---- File type ----

// payload: major brand, major version u16, minor version u16, then
// compatible brands to the end of the box
ParseStatus ParseFtyp(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  IsoTables& t = Iso(doc).tables;
  FtypRecord& ftyp = t.ftypTable.Current();
  ftyp.majorBrand = p.fourcc(0);
  ftyp.majorVersion = p.u16be(4);
  ftyp.minorVersion = p.u16be(6);
  const TablePayload payload(p);
  ftyp.compatibleBrands = PoolEntries(payload, 8, p.size() / 4, 4, t.listedEntries);
  return ParseStatus::kDone;
}

void ShowFtyp(Document& doc, const IsoNodeEntry& node) {
  const IsoTables& t = Iso(doc).tables;
  const FtypRecord& ftyp = t.ftypTable.At(node.tableIndex);
  FieldCursor fields(doc);
  fields.Field(4, "Major brand : ", FormatFourCCHex(ftyp.majorBrand))
      .Field(2, "Major version : ", FormatCount16(ftyp.majorVersion))
      .Field(2, "Minor version : ", FormatCount16(ftyp.minorVersion));
  AppendDescriptionLine(doc, "Compatible brand : ");
  ListFourCCs(doc, "   ", "compatibleBrand", t.listedEntries, ftyp.compatibleBrands);
}

}  // namespace tav
