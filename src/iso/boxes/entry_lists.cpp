/*
 * Turns one box's pooled fixed-size entries into lines that are composed only when asked for.
 * PoolEntries and KeepPayload append a box's bytes to the shared pool during the walk and return a
 * PooledEntries that locates them. When the node is shown, ListEntries and ListFourCCs check that
 * record against the pool, copy the bytes into an EntryLines or FourCCLines source, and append it
 * to the document's description lines. ColumnValue, ColumnFieldValue and ComposeColumn read a
 * column out of an entry's bytes; the listing line and the typed field use the same value.
 */
#include "iso/boxes/entry_lists.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/document.h"
#include "iso/boxes/line_composer.h"
#include "output/format.h"
#include "output/locale.h"

namespace tav {
namespace {

// The listing of one box's entries, made when read: per entry a heading,
// then one line per column. The source keeps its own copy of the bytes.
class EntryLines final : public LineSource {
 public:
  // ListEntries builds this only with at least one entry and a nonzero stride, so entries_ - 1 is
  // the last entry. That entry's heading carries the largest number.
  EntryLines(std::string_view heading, std::vector<EntryColumn> columns,
             std::span<const std::uint8_t> bytes, std::uint32_t entries, std::uint32_t stride,
             FileOffset first)
      : heading_(heading),
        columns_(std::move(columns)),
        bytes_(bytes.begin(), bytes.end()),
        entries_(entries),
        stride_(stride),
        first_(first),
        separator_(CurrentLocale().thousandsSeparator) {
    // Each line widens with its value: the widest value of each column
    // (the smallest too, for signed ones) gives its longest line.
    maxLength_ = Compose(0, entries_ - 1).size();
    // A column's line length follows its value, so only the largest and smallest values need
    // composing. The smallest matters for signed columns, where a negative value gets a minus
    // sign.
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      std::size_t widest = 0, narrowest = 0;
      std::uint64_t high = 0, low = ~std::uint64_t{0};
      for (std::size_t e = 0; e < entries_; ++e) {
        const std::uint64_t v = ColumnValue(bytes_.data() + e * stride_, columns_[k]);
        // With >= and <=, ties go to the later entry; either entry gives the same line length.
        if (v >= high) high = v, widest = e;
        if (v <= low) low = v, narrowest = e;
      }
      maxLength_ = std::max({maxLength_, Compose(k + 1, widest).size(),
                             Compose(k + 1, narrowest).size()});
    }
  }

  // Each entry takes one heading line plus one line per column. For example, 3 columns and 2
  // entries give 8 lines.
  std::size_t size() const override { return std::size_t{entries_} * (columns_.size() + 1); }
  std::size_t line(std::size_t i, LineChars& out) const override {
    const LineComposer line = Compose(i % (columns_.size() + 1), i / (columns_.size() + 1));
    std::copy_n(line.data(), line.size(), out.begin());
    return line.size();
  }
  std::size_t maxLength() const override { return maxLength_; }
  TypedField field(std::size_t i, std::string_view text, std::size_t index) const override {
    const std::size_t entry = i / (columns_.size() + 1);
    const std::size_t k = i % (columns_.size() + 1);
    // An entry's heading stands for its number.
    if (k == 0) return FieldOfListedLine(text, index, FieldValue::Unsigned(entry + 1));
    return FieldOfListedLine(text, index, ColumnFieldValue(bytes_.data() + entry * stride_,
                                                           columns_[k - 1]));
  }
  ByteRange range(std::size_t i) const override {
    const std::size_t entry = i / (columns_.size() + 1);
    const std::size_t k = i % (columns_.size() + 1);
    // The entry offset is computed in 64 bits, so a large entry count times the stride cannot
    // wrap.
    const std::uint64_t start = std::uint64_t{stride_} * entry;
    // A heading spans its whole entry, while a column spans only its own bytes. For example, with
    // stride 12, entry 3 and a column at 4 of width 4, the column covers bytes 40 to 43 past
    // first_.
    if (k == 0) return {AddOffset(first_, start), stride_};
    const EntryColumn& c = columns_[k - 1];
    return {AddOffset(first_, start + c.at), c.width};
  }

 private:
  LineComposer Compose(std::size_t k, std::size_t entry) const {
    LineComposer line(separator_);
    if (k == 0) {
      line.text(heading_).entryNumber(static_cast<std::uint32_t>(entry));
      return line;
    }
    const EntryColumn& c = columns_[k - 1];
    line.text(c.label);
    ComposeColumn(line, c, ColumnValue(bytes_.data() + entry * stride_, c));
    return line;
  }

  std::string_view heading_;
  std::vector<EntryColumn> columns_;
  LargeVector<std::uint8_t> bytes_;
  std::uint32_t entries_;
  std::uint32_t stride_;
  FileOffset first_;
  char separator_;
  std::size_t maxLength_ = 0;
};

// Four-byte values one a line: a label, then the value as a FourCC and in
// hexadecimal. The source keeps its own copy of the bytes.
class FourCCLines final : public LineSource {
 public:
  FourCCLines(std::string_view label, std::string_view name, std::span<const std::uint8_t> bytes,
              FileOffset first)
      : label_(label), name_(name), bytes_(bytes.begin(), bytes.end()), first_(first) {
    // The widest value is one shown in hexadecimal: a byte that is no letter,
    // digit or space makes the whole value so.
    maxLength_ = std::min(Compose(0x7F7F7F7F).size(), kMaxLine);
  }

  // Only whole four-byte values count; trailing bytes are dropped.
  std::size_t size() const override { return bytes_.size() / 4; }
  std::size_t line(std::size_t i, LineChars& out) const override {
    const std::string text = Compose(ValueAt(i));
    // The copy is clipped to the line buffer, so the result is consistent with the kMaxLine cap in
    // maxLength_.
    const std::size_t n = std::min(text.size(), out.size());
    std::copy_n(text.data(), n, out.begin());
    return n;
  }
  std::size_t maxLength() const override { return maxLength_; }
  ByteRange range(std::size_t i) const override { return {AddOffset(first_, 4 * i), 4}; }
  TypedField field(std::size_t i, std::string_view, std::size_t index) const override {
    TypedField f = MakeField(index, label_, FormatFourCC(ValueAt(i)).value);
    // When the label yields no field name, the caller's name_ is used instead.
    if (f.name.empty()) f.name = name_;
    return f;
  }

 private:
  std::string Compose(std::uint32_t v) const { return std::string(label_) + FormatFourCCHex(v); }
  std::uint32_t ValueAt(std::size_t i) const {
    const std::uint8_t* b = bytes_.data() + 4 * i;
    // Values are read big-endian, as they lie in the file.
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
  }

  std::string_view label_;
  std::string_view name_;
  LargeVector<std::uint8_t> bytes_;
  FileOffset first_;
  std::size_t maxLength_ = 0;
};

}  // namespace

PooledEntries PoolEntries(const TablePayload& payload, std::uint64_t first, std::uint64_t count,
                          std::uint32_t stride, EntryPool& pool) {
  PooledEntries out;
  // A box's entries are appended at the pool's current end, after those of earlier boxes.
  out.at = pool.size();
  out.stride = stride;
  out.first = static_cast<std::uint32_t>(first);
  // A zero stride yields a record with no entries, which ListEntries then ignores.
  if (stride == 0) return out;
  const std::size_t n = payload.EntriesPresent(first, count, stride);
  // Room is reserved for every entry the payload claims to hold.
  pool.resize(out.at + n * stride);
  const std::size_t got = payload.ForEachRun(
      first, n, stride, [&](std::span<const std::uint8_t> run, std::size_t index) {
        std::copy(run.begin(), run.end(), pool.begin() + static_cast<std::ptrdiff_t>(out.at + index * stride));
      });
  // The pool is shrunk back to the entries the runs actually delivered, so a short read leaves no
  // zero-filled tail.
  pool.resize(out.at + got * stride);
  out.entries = static_cast<std::uint32_t>(got);
  return out;
}

PooledEntries KeepPayload(const TablePayload& payload, std::uint64_t first, std::uint64_t cap,
                          EntryPool& pool) {
  // The byte count is 0 when first lies past the payload's end. Otherwise it is the rest of the
  // payload, capped. For example, a size of 100 with first 8 keeps 64 bytes under a cap of 64, or
  // 92 under a cap of 200.
  const std::uint64_t left = payload.size() > first ? payload.size() - first : 0;
  return PoolEntries(payload, first, std::min(left, cap), 1, pool);
}

std::span<const std::uint8_t> KeptBytes(const EntryPool& pool, const PooledEntries& e) {
  const std::uint64_t n = std::uint64_t{e.entries} * e.stride;
  // Comparing against pool.size() - e.at avoids overflow in e.at + n. A record beyond the pool's
  // current size yields an empty span.
  if (e.at > pool.size() || n > pool.size() - e.at) return {};
  return {pool.data() + e.at, static_cast<std::size_t>(n)};
}

std::uint64_t ColumnValue(const std::uint8_t* entry, const EntryColumn& c) {
  std::uint64_t v = 0;
  // The column's bytes are accumulated most significant first. A bit field is then taken from
  // them. For example, the byte 0xB4 with shift 4 and bits 2 gives 0xB, masked to 3.
  for (std::uint32_t i = 0; i < c.width; ++i) v = v << 8 | entry[c.at + i];
  if (c.bits != 0) v = v >> c.shift & ((std::uint64_t{1} << c.bits) - 1);
  return v;
}

FieldValue ColumnFieldValue(const std::uint8_t* entry, const EntryColumn& c) {
  const std::uint64_t v = ColumnValue(entry, c);
  const int bits = c.bits != 0 ? c.bits : 8 * c.width;
  switch (c.kind) {
    case ColumnKind::kSigned: {
      const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
      // Flipping the sign bit and subtracting it sign-extends the value. This relies on
      // ColumnValue leaving the bits above the field at zero. For 8 bits, 0xFF gives -1 and 0x7F
      // gives 127.
      return FieldValue::Signed(static_cast<std::int64_t>((v ^ sign) - sign));
    }
    case ColumnKind::kFourCC:
      return FormatFourCC(static_cast<std::uint32_t>(v)).value;
    default:
      return FieldValue::Unsigned(v);
  }
}

void ComposeColumn(LineComposer& line, const EntryColumn& c, std::uint64_t v) {
  const int bits = c.bits != 0 ? c.bits : 8 * c.width;
  switch (c.kind) {
    case ColumnKind::kSigned: {
      // Sign-extended from the field's width.
      const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
      const auto s = static_cast<std::int64_t>((v ^ sign) - sign);
      // (bits + 3) / 4 is the number of hex digits the field's width needs; a 12-bit field gets 3.
      line.signedCount(s, (bits + 3) / 4);
      break;
    }
    case ColumnKind::kFourCC: {
      const std::string text = FormatFourCC(static_cast<std::uint32_t>(v));
      line.text(text);
      break;
    }
    case ColumnKind::kSampleFlags:
      ComposeSampleFlags(line, static_cast<std::uint32_t>(v));
      break;
    case ColumnKind::kDependencies:
      ComposeDependencies(line, static_cast<std::uint32_t>(v));
      break;
    case ColumnKind::kHex:
      line.hex(v, (bits + 3) / 4);
      break;
    default:
      line.count(v);
      break;
  }
}

void ListEntries(Document& doc, std::string_view heading, std::vector<EntryColumn> columns,
                 const EntryPool& pool, const PooledEntries& entries) {
  // An empty record, or one the pool no longer holds, adds no lines.
  if (entries.entries == 0 || entries.stride == 0) return;
  const std::uint64_t n = std::uint64_t{entries.entries} * entries.stride;
  if (entries.at > pool.size() || n > pool.size() - entries.at) return;
  const std::span<const std::uint8_t> bytes(pool.data() + entries.at, static_cast<std::size_t>(n));
  // The first entry's offset is the field origin plus the entry's payload position. Each line's
  // byte range is measured from there.
  doc.descriptionLines.appendSource(std::make_shared<EntryLines>(
      heading, std::move(columns), bytes, entries.entries, entries.stride,
      AddOffset(doc.fieldOrigin, entries.first)));
}

void ListFourCCs(Document& doc, std::string_view label, std::string_view name,
                 const EntryPool& pool, const PooledEntries& entries) {
  const std::span<const std::uint8_t> bytes = KeptBytes(pool, entries);
  if (entries.stride != 4 || bytes.empty()) return;
  // Only values whose bytes the node holds: a field past them shows none.
  const std::uint64_t present =
      std::min(doc.fieldPayloadSize, doc.fieldPresentSize) > entries.first
          ? (std::min(doc.fieldPayloadSize, doc.fieldPresentSize) - entries.first) / 4
          : 0;
  // Since n never exceeds the entry count, bytes.first(4 * n) stays within the kept bytes.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(entries.entries, present));
  if (n == 0) return;
  doc.descriptionLines.appendSource(std::make_shared<FourCCLines>(
      label, name, bytes.first(4 * n), AddOffset(doc.fieldOrigin, entries.first)));
}

}  // namespace tav
