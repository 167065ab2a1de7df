// The ISO box table: one row per box type the program knows, keyed by the
// type of the container it sits in. A row names what the walk does with
// the box (its node, record and nested walk) and its display. Adding a box
// type is its decoder and display plus one row here.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "iso/display.h"
#include "iso/walk.h"

namespace tav {

// The parent type of the boxes at the top of the file.
inline constexpr std::uint32_t kFileLevel = 0;

struct BoxRow {
  std::uint32_t parent;  // the container's type, kFileLevel at the top
  std::uint32_t type;
  ChildAction walk;  // none: a plain node (or the container's own fallback)
  IsoDisplay show;   // none: the header lines only
};

class BoxTable {
 public:
  explicit BoxTable(std::span<const BoxRow> rows);
  // The row of a type inside a container of type parent; none when no row names it.
  const BoxRow* Find(std::uint32_t parent, std::uint32_t type) const;
  // Adds a row, or replaces the row of the same parent and type.
  void Add(const BoxRow& row);

 private:
  std::vector<BoxRow> rows_;  // sorted by (parent, type)
};

// The program's own rows; every document starts with these.
std::shared_ptr<const BoxTable> DefaultBoxTable();

// The visual and the audio sample entries that boxes ride along in (colour,
// pixel aspect, bit rate, ...), the encrypted ones (encv, enca) included.
bool IsVisualEntryType(std::uint32_t type);
bool IsAudioEntryType(std::uint32_t type);

}  // namespace tav
