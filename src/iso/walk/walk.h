// Box headers, payload reads and the child-table walk that every ISO
// container walk is built on.
//
// A walk is one generic loop over a container's children plus a table of
// child types and actions; a type the table does not name becomes a plain
// node. The loop owns the hard parts of the format (zero sizes, the 64-bit
// size form, sizes too small to be a box, positions that would wrap,
// children running past their container), so the actions and parsers see
// well-formed headers only.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

#include "base/bytes.h"
#include "core/document.h"
#include "iso/walk/table_payload.h"
#include "iso/walk/tables.h"

namespace tav {

inline constexpr std::uint32_t kBoxHeaderSize = 8;
inline constexpr std::uint32_t kLargeBoxHeaderSize = 16;

// One box header as a walk read it.
struct BoxHeader {
  FileOffset offset = 0;
  // The whole box, header included: the 64-bit size when that form is used.
  std::uint64_t size = 0;
  std::uint32_t type = 0;
  std::uint32_t headerSize = kBoxHeaderSize;  // 16 in the 64-bit form
  // The bytes of the box that lie inside its container: what its parser
  // reads and its walk visits. The node keeps the declared size.
  std::uint64_t extent = 0;

  BoxRef ref() const { return {offset, size, type}; }
  // What its node keeps: the declared size, and the header.
  FileSpan span() const { return {offset, size, headerSize}; }
  // What the box's parser or walk is given: the bytes inside its container.
  FileSpan inside() const { return {offset, extent, headerSize}; }
};

enum class HeaderStatus {
  kBox,         // a box: act on it and go on after it
  kToEnd,       // size 0: a box running to the end of the file (top level only)
  kEnd,         // size 2 to 7, or a 64-bit size below 16: no box, stop
  kReadFailed,  // nothing could be read at the position
};

struct HeaderRead {
  HeaderStatus status = HeaderStatus::kReadFailed;
  BoxHeader box;
};

// Reads the header at a file position.
HeaderRead ReadBoxHeader(Document& doc, FileOffset position);

// The payload of a box, as one read delivered it. Empty (as after a failed
// read) when the box is shorter than its header or its payload is larger
// than the scratch buffer.
ByteView ReadPayload(Document& doc, const FileSpan& box);

// ---- Child walks ----

// What a walk does with one child; parent is the container's node.
using ChildAction = void (*)(Document& doc, const BoxHeader& child, int parent);

// The action for a type no row names: a node with table index 0.
void PlainChild(Document& doc, const BoxHeader& child, int parent);

// Visits the children of a box of type parentType, from position first
// (relative to the box's start) up to its size, under the node that is
// current on entry (the container's node). Each child gets the action of
// the row of its type whose containers include parentType (the box table,
// iso/boxes.h), a type no row names there the fallback action; the walk
// also ends after maxChildren children (the entry count of a sample
// description). Each child's extent is cut at the container's end. At the
// top level a box of size 0 runs to the end of the file and is the last
// one; below it, size 0 ends the walk like any size too small for a
// header. Returns kDone when every child was visited,
// kStopped when a header that is no box ended the walk, kReadFailed when a
// header read failed.
ParseStatus WalkChildren(Document& doc, const FileSpan& box, std::uint64_t first,
                 std::uint32_t parentType, ChildAction fallback = PlainChild,
                 std::uint32_t maxChildren = 0xFFFFFFFF);

// The parser or walk of one box: where it starts, the bytes of it that lie
// inside its container, and its header size, as the walk read them.
using BoxParser = ParseStatus (*)(Document& doc, const FileSpan& box);

inline IsoState& Iso(Document& doc) {
  return *doc.iso;
}

// Why a payload came back empty: the box has none (cut to its header), or
// the read failed.
inline ParseStatus EmptyPayload(const FileSpan& box) {
  return box.payloadSize() == 0 ? ParseStatus::kCutShort : ParseStatus::kReadFailed;
}

// A child that keeps a row in one of the tables: its node carries the
// table's count, the row holds its reference, the parser fills the row,
// and the count is advanced afterwards. A box cut to its header gives its
// row back where its table's type says so (kNoRowWithoutPayload).
template <auto Table, BoxParser Parse>
void RecordChild(Document& doc, const BoxHeader& child, int parent) {
  auto& table = Iso(doc).tables.*Table;
  const std::size_t node = doc.registry.iso.size();
  AddBoxNode(doc, child.span(), child.type, static_cast<std::int32_t>(table.count),
             parent);
  table.Open(child.ref());
  doc.registry.iso[node].outcome = static_cast<std::uint8_t>(Parse(doc, child.inside()));
  using Record = std::remove_cvref_t<decltype(table.Current())>;
  if (kNoRowWithoutPayload<Record> && child.extent <= child.headerSize)
    table.AdvanceWithoutRow();
  else
    table.Advance();
}

// A container child: its node carries the running count of its type, its
// children are walked by its own rows, and the count is advanced afterwards.
template <auto Count>
void ContainerChild(Document& doc, const BoxHeader& child, int parent) {
  AddBoxNode(doc, child.span(), child.type,
             static_cast<std::int32_t>(Iso(doc).tables.*Count), parent);
  WalkChildren(doc, child.inside(), child.headerSize, child.type);
  ++(Iso(doc).tables.*Count);
}

// A container with table index 0: its children walked by its own rows.
void PlainContainer(Document& doc, const BoxHeader& child, int parent);

// A child with table index 0 that is parsed or walked.
template <BoxParser Parse>
void ParsedChild(Document& doc, const BoxHeader& child, int parent) {
  AddBoxNode(doc, child.span(), child.type, 0, parent);
  Parse(doc, child.inside());
}

// The parser of a box whose whole payload decodes into the record at its
// table's count: Decode(payload, record).
template <auto Table, auto Decode>
ParseStatus DecodeInto(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  Decode(p, (Iso(doc).tables.*Table).Current());
  return ParseStatus::kDone;
}

// A box kept in a table and decoded by DecodeInto.
template <auto Table, auto Decode>
void TableChild(Document& doc, const BoxHeader& child, int parent) {
  RecordChild<Table, DecodeInto<Table, Decode>>(doc, child, parent);
}

// The same for a box of entries, decoded from a TablePayload: however
// large, its entries are read (a piece at a time past the scratch buffer).
// Decode returns what it saw.
template <auto Table, auto Decode>
ParseStatus DecodeEntriesInto(Document& doc, const FileSpan& box) {
  const TablePayload p(doc, box);
  if (p.empty()) return EmptyPayload(box);
  return Decode(p, (Iso(doc).tables.*Table).Current());
}

template <auto Table, auto Decode>
void EntryTableChild(Document& doc, const BoxHeader& child, int parent) {
  RecordChild<Table, DecodeEntriesInto<Table, Decode>>(doc, child, parent);
}

// ---- The walks ----

std::uint8_t DetectIso(Document& doc, std::uint64_t fileSize);
std::uint8_t WalkIsoFile(Document& doc, std::uint64_t fileSize);

// The walk's actions for the top of the file and the movie's containers.
void FtypChild(Document& doc, const BoxHeader& child, int parent);
void MdatChild(Document& doc, const BoxHeader& child, int parent);
void MoovChild(Document& doc, const BoxHeader& child, int parent);
void MvhdChild(Document& doc, const BoxHeader& child, int parent);
void TrakChild(Document& doc, const BoxHeader& child, int parent);

ParseStatus ParseFtyp(Document& doc, const FileSpan& box);
void ShowFtyp(Document& doc, const IsoNodeEntry& node);

}  // namespace tav
