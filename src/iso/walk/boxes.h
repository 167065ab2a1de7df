// The ISO box table: one row per box type the program knows, naming the
// containers it may sit in, what the walk does with it (its node, record
// and nested walk), its display and its fixed layout (what the checks
// measure it against). A type that means different things in different
// containers keeps a row per meaning, each with its own containers. Adding
// a box type is its decoder and display plus one row here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "iso/walk/display.h"
#include "iso/boxes/sample_entry_types.h"
#include "iso/walk/walk.h"

namespace tav {

// The parent type of the boxes at the top of the file.
inline constexpr std::uint32_t kFileLevel = 0;

// The containers a box may sit in: the types listed, and every sample
// entry of the media named in `entries` that the riding boxes are read in
// (iso/sample_entry_types.h).
struct Parents {
  enum : std::uint8_t { kVisualEntries = 1, kAudioEntries = 2 };
  const std::uint32_t* types = nullptr;
  std::uint8_t count = 0;
  std::uint8_t entries = 0;

  constexpr bool Has(std::uint32_t parent) const {
    for (std::uint8_t i = 0; i < count; ++i)
      if (types[i] == parent) return true;
    if (entries == 0) return false;
    const SampleEntryType* e = FindSampleEntryType(parent);
    if (!e || !e->riders) return false;
    return ((entries & kVisualEntries) && e->media == EntryMedia::kVisual) ||
           ((entries & kAudioEntries) && e->media == EntryMedia::kAudio);
  }
};

template <std::uint32_t... Types>
inline constexpr std::uint32_t kParentTypes[] = {Types...};

// In<FourCC("moov"), FourCC("trak")>(): a box of those containers.
template <std::uint32_t... Types>
constexpr Parents In() {
  static_assert(sizeof...(Types) > 0 && sizeof...(Types) < 256);
  return {kParentTypes<Types...>, static_cast<std::uint8_t>(sizeof...(Types)), 0};
}
inline constexpr Parents kInVisualEntries{nullptr, 0, Parents::kVisualEntries};
inline constexpr Parents kInAudioEntries{nullptr, 0, Parents::kAudioEntries};
inline constexpr Parents kInEntries{nullptr, 0, Parents::kVisualEntries | Parents::kAudioEntries};

// The version and entry count of a box, from its record where the program
// keeps one (the decoder read them from the same bytes); unknown otherwise.
struct LayoutFields {
  std::uint32_t version = 0;
  std::uint64_t count = 0;
  bool known = false;
};
using LayoutFieldsFn = LayoutFields (*)(const Document& doc, const IsoNodeEntry& node);

// The bytes a box of a fixed layout needs: its header and fields (by
// version), plus entrySize bytes per entry of its count. The version and
// the count come from the box's record, through `fields`.
struct FixedLayout {
  std::uint32_t size0 = 0;  // version 0, an 8-byte header included; 0: no fixed layout
  std::uint32_t size1 = 0;  // version 1 (0: the same as version 0)
  std::uint32_t entrySize = 0;
  LayoutFieldsFn fields = nullptr;
};

struct BoxRow {
  std::uint32_t type;
  Parents parents;   // the containers; kFileLevel for the top of the file
  ChildAction walk;  // none: a plain node (or the container's own fallback)
  IsoDisplay show;   // none: the header lines only
  FixedLayout layout{};
  // Where the track being walked notes the first box of this row for the
  // checks (iso/tables.h); none for the boxes they do not read that way.
  std::int32_t IsoTrackBoxes::*trackBox = nullptr;
};

class BoxTable {
 public:
  // The program's own rows.
  BoxTable() = default;
  // The row of a type inside a container of type parent; none when no row names it.
  const BoxRow* Find(std::uint32_t parent, std::uint32_t type) const;
  // Adds a row; it comes before the program's own rows of its type and containers.
  void Add(const BoxRow& row);

 private:
  std::vector<BoxRow> added_;
};

// The program's own rows; every document starts with these.
std::shared_ptr<const BoxTable> DefaultBoxTable();

// The size check takes a versioned layout's version and a layout's entry
// count from the box's record: whether every such row names the record's
// reader.
bool EveryLayoutNamesItsReader();

// The fixed-layout readers of the record tables.
template <auto Table>
LayoutFields VersionFields(const Document& doc, const IsoNodeEntry& node) {
  return {VersionOf((doc.iso->tables.*Table).At(node.tableIndex).versionFlags), 0, true};
}

template <auto Table>
LayoutFields EntryFields(const Document& doc, const IsoNodeEntry& node) {
  const auto& r = (doc.iso->tables.*Table).At(node.tableIndex);
  return {VersionOf(r.versionFlags), r.entryCount, true};
}

}  // namespace tav
