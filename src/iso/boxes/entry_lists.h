// The listing of a box's entries of one layout: each entry a heading line,
// then one line per column, each naming the bytes it shows. The entries'
// bytes are kept as the walk read them, in one pool shared by the boxes
// (EntryPool); a listing is a line source over a copy of one box's bytes,
// made when read, so that a table of a million entries costs no strings.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/large_block.h"
#include "output/field.h"
#include "iso/walk/table_payload.h"

namespace tav {

class Document;
class LineComposer;

enum class ColumnKind : std::uint8_t {
  kUnsigned,      // grouped decimal and hexadecimal
  kSigned,        // the field's bits as a two's complement number
  kFourCC,        // four characters
  kSampleFlags,   // a sample flags word, field by field
  kDependencies,  // a sample dependency byte, field by field
  kHex,           // hexadecimal only
};

// One column of an entry: `width` bytes at `at` in the entry (1, 2, 3, 4
// or 8), optionally a bit field of them: `bits` bits from bit `shift`.
struct EntryColumn {
  std::string_view label;  // static text
  std::uint8_t at = 0;
  std::uint8_t width = 4;
  ColumnKind kind = ColumnKind::kUnsigned;
  std::uint8_t shift = 0;
  std::uint8_t bits = 0;  // 0: the whole field
};

// The entries of every box listed this way, one after the other.
using EntryPool = LargeVector<std::uint8_t>;

// Where one box's entries lie in the pool and in its payload.
struct PooledEntries {
  std::uint64_t at = 0;        // the first byte in the pool
  std::uint32_t entries = 0;   // the entries the payload holds
  std::uint32_t stride = 0;    // the bytes of one entry
  std::uint32_t first = 0;     // the payload position of the first entry
};

// Appends up to `count` entries of `stride` bytes from payload position
// `first` to the pool: as many as the payload holds, read a piece at a
// time past the scratch buffer.
PooledEntries PoolEntries(const TablePayload& payload, std::uint64_t first, std::uint64_t count,
                          std::uint32_t stride, EntryPool& pool);

// Keeps the payload's bytes from `first` on, at most `cap` of them, in the
// pool (entries of one byte): boxes whose fields vary in layout are shown
// from these bytes and their positions.
PooledEntries KeepPayload(const TablePayload& payload, std::uint64_t first, std::uint64_t cap,
                          EntryPool& pool);
// The kept bytes (empty when the pool no longer holds them).
std::span<const std::uint8_t> KeptBytes(const EntryPool& pool, const PooledEntries& e);

// The value of a column in an entry's bytes.
std::uint64_t ColumnValue(const std::uint8_t* entry, const EntryColumn& c);

// Lists the pooled entries of the node being shown: a heading per entry
// ("Entry #1   : ", `heading` instead of "Entry "), then each column.
void ListEntries(Document& doc, std::string_view heading, std::vector<EntryColumn> columns,
                 const EntryPool& pool, const PooledEntries& entries);

// Lists the pooled four-byte entries of the node being shown one a line,
// each as `label` then its FourCC and hexadecimal value, as far as the
// node's bytes hold them; `name` names their typed fields where the label
// gives no name.
void ListFourCCs(Document& doc, std::string_view label, std::string_view name,
                 const EntryPool& pool, const PooledEntries& entries);

// The value of a column in an entry's bytes, as a typed field gives it: a
// flags word or a bit field as its number, a FourCC as its characters.
FieldValue ColumnFieldValue(const std::uint8_t* entry, const EntryColumn& c);

// The text of a column's value, as a listing shows it.
void ComposeColumn(LineComposer& line, const EntryColumn& c, std::uint64_t value);

}  // namespace tav
