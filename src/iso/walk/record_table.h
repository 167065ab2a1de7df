// The box reference every ISO record starts with, the packed full-box
// word, and the growing table that holds the records of one box type.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/file_span.h"
#include "base/segmented_array.h"

namespace tav {

struct BoxRef {
  FileOffset offset = 0;
  std::uint64_t size = 0;
  std::uint32_t type = 0;
};

// What a box parser or walk reports. No caller stops on it: a failed or
// stopped child never stops its container, whose walk goes on. The walk
// keeps each parsed box's status in its node, for the checks to read.
enum class ParseStatus : std::uint8_t {
  kDone,        // decoded, or walked to the end
  kStopped,     // stopped early: a header that is no box, an unexpected tag
  kReadFailed,  // the payload could not be read
  kCutShort,    // fewer bytes than the fixed fields: what is there was decoded
  kBadCount,    // the count names more entries than the bytes hold: those present were decoded
  kOverLong,    // decoded whole, and bytes follow the last field or entry
};

// What a decoder of `fixed` bytes of fields, then `count` entries of
// `width` bytes, saw in a payload of `size` bytes of which it took `got`
// entries (fewer than the bytes hold only when a read of the file failed).
constexpr ParseStatus EntriesOutcome(std::uint64_t size, std::uint64_t fixed, std::uint64_t count,
                                     std::uint32_t width, std::uint64_t got) {
  if (size < fixed) return ParseStatus::kCutShort;
  const std::uint64_t room = (size - fixed) / width;
  if (room < count) return got < room ? ParseStatus::kReadFailed : ParseStatus::kBadCount;
  if (got < count) return ParseStatus::kReadFailed;
  // count <= room: count * width does not overflow.
  return size - fixed > count * width ? ParseStatus::kOverLong : ParseStatus::kDone;
}

// Whether a box's every field and entry was decoded.
constexpr bool DecodedWhole(ParseStatus s) {
  return s == ParseStatus::kDone || s == ParseStatus::kOverLong;
}

// A full box's version in the low 8 bits, its flags in the upper 24.
using VersionFlags = std::uint32_t;
constexpr VersionFlags MakeVersionFlags(std::uint32_t fileWord) {
  return fileWord >> 24 | (fileWord & 0xFFFFFF) << 8;
}
constexpr std::uint32_t VersionOf(VersionFlags vf) {
  return vf & 0xFF;
}
constexpr std::uint32_t FlagsOf(VersionFlags vf) {
  return vf >> 8;
}

// Whether a type is one of a list.
template <typename T, typename... List>
inline constexpr bool IsOneOf = (std::is_same_v<T, List> || ...);

// kNoRowWithoutPayload<Record> (iso/tables.h) says whether the boxes of a
// record type that are cut to their header (an empty payload, which decodes
// to nothing) keep no row: their nodes then name the shared empty record,
// and a file of a million such boxes costs its nodes only. It holds for the
// types whose rows are large and whose empty rows nothing but their
// displays reads.

// A table that grows with the file: rows are filled in file order, and the
// count is advanced only after the box's parser or nested walk returns, so
// that nested code sees the row of the box it works on. A node's table
// index is the count when its box was met; the boxes that keep no row
// leave gaps in the indexes, which the rows skip.
template <typename Record>
struct RecordTable {
  SegmentedArray<Record> rows;
  std::uint32_t count = 0;

  // A fresh row at the count, holding only the box's reference.
  Record& Open(const BoxRef& box) {
    Record& row = Current();
    row = Record{};
    row.box = box;
    return row;
  }
  // The row at the count: the record of the box being parsed.
  Record& Current() {
    const std::size_t at = std::size_t{count} - skipped_;
    if (rows.size() <= at) rows.resize(at + 1);
    return rows[at];
  }
  void Advance() { ++count; }
  // Advances past the box at the count without keeping its row.
  void AdvanceWithoutRow() {
    const std::size_t at = std::size_t{count} - skipped_;
    if (rows.size() > at) rows.resize(at);
    if (!gaps_.empty() && gaps_.back().end == count)
      ++gaps_.back().end;
    else
      gaps_.push_back({count, count + 1, skipped_});
    ++skipped_;
    ++count;
  }
  // The record a node's table index names; an empty record for an index
  // that names none or a box that kept no row.
  const Record& At(std::int32_t index) const {
    static const Record kEmpty{};
    if (index < 0 || static_cast<std::uint32_t>(index) >= count) return kEmpty;
    const auto i = static_cast<std::uint32_t>(index);
    std::size_t row = i;
    // The last gap that starts at or before the index.
    const auto after = std::upper_bound(gaps_.begin(), gaps_.end(), i,
                                        [](std::uint32_t n, const Gap& g) { return n < g.first; });
    if (after != gaps_.begin()) {
      const Gap& gap = *(after - 1);
      if (i < gap.end) return kEmpty;
      row = i - (gap.before + (gap.end - gap.first));
    }
    if (row >= rows.size()) return kEmpty;
    return rows[row];
  }
  // Releases the rows (and every heap block they own); the count stays.
  void Release() { rows.clear(); }

 private:
  // A run of indexes [first, end) without rows, and the indexes without
  // rows before it.
  struct Gap {
    std::uint32_t first;
    std::uint32_t end;
    std::uint32_t before;
  };
  std::vector<Gap> gaps_;
  std::uint32_t skipped_ = 0;
};

}  // namespace tav
