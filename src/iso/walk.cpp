// Detection, the top-level walk, the file-type box and the container walks
// from the movie box down to the sample tables.
#include "iso/walk.h"

#include "iso/boxes.h"

#include <algorithm>
#include <array>

#include "core/document.h"
#include "iso/display.h"
#include "iso/headers.h"
#include "iso/iso.h"
#include "iso/media_info.h"
#include "iso/object_descriptors.h"
#include "iso/stbl.h"
#include "iso/user_data.h"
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
  // Size 0 (to the end of the file) is not followed; 2 to 7 cannot hold a header.
  h.box.size = size;
  h.status = size < kBoxHeaderSize ? HeaderStatus::kEnd : HeaderStatus::kBox;
  return h;
}

ByteView ReadPayload(Document& doc, const FileSpan& box) {
  if (box.size < box.headerSize) return {};
  const std::uint64_t length = box.payloadSize();
  if (length > doc.scratch.capacity()) return {};
  return doc.Read(static_cast<std::uint32_t>(length), box.payloadOffset());
}

// ---- Child tables ----

void PlainChild(Document& doc, const BoxHeader& child, int parent) {
  AddBoxNode(doc, child.offset, child.size, child.type, 0, parent);
}

void PlainContainer(Document& doc, const BoxHeader& child, int parent) {
  AddBoxNode(doc, child.offset, child.size, child.type, 0, parent);
  WalkChildren(doc, child.inside(), child.headerSize, child.type);
}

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
    const HeaderRead h = ReadBoxHeader(doc, position);
    if (h.status == HeaderStatus::kReadFailed) return ParseStatus::kReadFailed;
    if (h.status == HeaderStatus::kEnd) {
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
    (row && row->walk ? row->walk : fallback)(doc, child, parent);
    // A 64-bit size may claim nearly 2^64 bytes: stepping past the
    // container ends the loop; nothing wraps back into it.
    if (h.box.size >= size - relative) break;
    relative += h.box.size;
  }
  return ParseStatus::kDone;
}

// ---- Detection and the top-level walk ----

std::uint8_t DetectIso(Document& doc, std::uint64_t fileSize) {
  std::uint8_t flags = 0;
  std::uint64_t position = 0;
  while (position < fileSize) {
    const HeaderRead h = ReadBoxHeader(doc, position);
    if (h.status == HeaderStatus::kReadFailed) break;
    // The only exit that reports a media data box without a movie box.
    if (h.status == HeaderStatus::kEnd) return flags;
    if (h.box.type == FourCC("mdat")) flags |= kFormatMdatOnly;
    if (h.box.type == FourCC("moov")) flags |= kFormatIso;
    // A size past the end of the file ends the scan (and cannot wrap).
    if (h.box.size >= fileSize - position) break;
    position += h.box.size;
    // Both seen: the media data need not be scanned any further.
    if (flags == (kFormatIso | kFormatMdatOnly)) break;
  }
  return flags & kFormatIso;
}

void FtypChild(Document& doc, const BoxHeader& child, int parent) {
  AddBoxNode(doc, child.offset, child.size, child.type, 0, parent);
  Iso(doc).tables.ftyp.box = child.ref();
  ParseFtyp(doc, child.inside());
}

void MdatChild(Document& doc, const BoxHeader& child, int parent) {
  AddBoxNode(doc, child.offset, child.size, child.type, 0, parent);
  Iso(doc).walkFlags |= kFormatMdatOnly;
}

void MoovChild(Document& doc, const BoxHeader& child, int parent) {
  AddBoxNode(doc, child.offset, child.size, child.type, 0, parent);
  WalkChildren(doc, child.inside(), child.headerSize, child.type);
  Iso(doc).walkFlags |= kFormatIso;
}

// A track: its node carries the trak count; a track record is opened for
// the walk, and the boxes inside record what they say into it.
void TrakChild(Document& doc, const BoxHeader& child, int parent) {
  IsoState& iso = Iso(doc);
  const auto index = static_cast<std::int32_t>(iso.tables.trakCount);
  AddBoxNode(doc, child.offset, child.size, child.type, index, parent);
  iso.tracks.push_back({});
  iso.tracks.back().trak = index;
  iso.currentTrack = static_cast<std::int32_t>(iso.tracks.size() - 1);
  WalkChildren(doc, child.inside(), child.headerSize, child.type);
  iso.currentTrack = -1;
  ++iso.tables.trakCount;
}

void MvhdChild(Document& doc, const BoxHeader& child, int parent) {
  AddBoxNode(doc, child.offset, child.size, child.type, 0, parent);
  Iso(doc).tables.mvhd.box = child.ref();
  ParseMvhd(doc, child.inside());
}

std::uint8_t WalkIsoFile(Document& doc, std::uint64_t fileSize) {
  Iso(doc).walkFlags = 0;
  WalkChildren(doc, {0, fileSize, 0}, 0, kFileLevel);
  return Iso(doc).walkFlags;
}

std::uint8_t ParseIsoFile(Document& doc, std::uint64_t fileSize) {
  const std::uint8_t flags = DetectIso(doc, fileSize);
  if (flags & kFormatIso) WalkIsoFile(doc, fileSize);
  FinishIsoTracks(Iso(doc));
  return flags;
}

// ---- File type ----

// payload: major brand, major version u16, minor version u16, then
// compatible brands to the end of the box
ParseStatus ParseFtyp(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  FtypRecord& ftyp = Iso(doc).tables.ftyp;
  ftyp.majorBrand = p.fourcc(0);
  ftyp.majorVersion = p.u16be(4);
  ftyp.minorVersion = p.u16be(6);
  ftyp.compatibleBrands.clear();
  for (std::uint64_t pos = 8; p.has(pos, 4); pos += 4)
    ftyp.compatibleBrands.push_back(p.fourcc(pos));
  return ParseStatus::kDone;
}

void ShowFtyp(Document& doc, const IsoNodeEntry&) {
  const FtypRecord& ftyp = Iso(doc).tables.ftyp;
  AppendDescriptionParts(doc, "Major brand : ", FormatFourCCHex(ftyp.majorBrand));
  AppendDescriptionParts(doc, "Major version : ", FormatCount16(ftyp.majorVersion));
  AppendDescriptionParts(doc, "Minor version : ", FormatCount16(ftyp.minorVersion));
  AppendDescriptionLine(doc, "Compatible brand : ");
  for (std::uint32_t brand : ftyp.compatibleBrands)
    AppendDescriptionParts(doc, "   ", FormatFourCCHex(brand));
}

}  // namespace tav
