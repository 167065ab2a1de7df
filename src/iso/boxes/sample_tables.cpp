#include "iso/boxes/sample_tables.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/document.h"
#include "iso/boxes/codec_records.h"
#include "iso/walk/display.h"
#include "iso/boxes/line_composer.h"
#include "iso/boxes/sample_entry_types.h"
#include "output/format.h"
#include "output/locale.h"

namespace tav {
namespace {

// Columns of an entry table: column k of entry i is the value at byte
// first + i * stride + k * width of the column's values (4 bytes, 8 for a
// 64-bit column), for the n entries the payload holds (EntriesPresent).
// Each run of whole entries is taken without a check per byte; a large
// table is read a piece at a time. A read that delivers less leaves the
// columns at the entries it delivered.
inline std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

template <typename Column>
void FillColumn(std::span<const std::uint8_t> run, std::size_t index, std::uint32_t stride,
                std::uint32_t column, Column& out) {
  auto* to = out.data() + index;
  const std::size_t n = run.size() / stride;
  const std::uint8_t* p = run.data() + std::size_t{column} * 4;
  if constexpr (sizeof(*to) == 8) {
    // 64-bit entries (co64): the column's eight bytes.
    for (std::size_t i = 0; i < n; ++i, p += stride) to[i] = std::uint64_t{Be32(p)} << 32 | Be32(p + 4);
  } else {
    for (std::size_t i = 0; i < n; ++i, p += stride) to[i] = Be32(p);
  }
}

// As ReadColumns, for tables whose checks need totals: entry(p, i) is
// called for each entry in the pass that reads it, with p its bytes and i
// its number, and stores its columns itself (they are sized first).
template <typename Entry, typename... Columns>
void ReadEntries(const TablePayload& payload, std::uint64_t first, std::size_t n,
                 std::uint32_t stride, Entry&& entry, Columns&... columns) {
  (columns.resize(n), ...);
  const std::size_t got =
      payload.ForEachRun(first, n, stride, [&](std::span<const std::uint8_t> run, std::size_t i) {
        const std::uint8_t* p = run.data();
        for (std::size_t k = 0, count = run.size() / stride; k < count; ++k, p += stride)
          entry(p, i + k);
      });
  if (got < n) (columns.resize(got), ...);
}

template <typename... Columns>
void ReadColumns(const TablePayload& payload, std::uint64_t first, std::size_t n,
                 std::uint32_t stride, Columns&... columns) {
  // resize leaves the numbers unset (core/large_block.h): each column is
  // written once, not zeroed first.
  (columns.resize(n), ...);
  const std::size_t got =
      payload.ForEachRun(first, n, stride, [&](std::span<const std::uint8_t> run, std::size_t i) {
        std::uint32_t column = 0;
        (FillColumn(run, i, stride, column++, columns), ...);
      });
  if (got < n) (columns.resize(got), ...);
}

// One line of a table listing: a label, then optionally the entry number,
// then optionally the entry's value in one column. The line shows the bytes
// [at, at + width) of its entry; a width of 0 stands for the whole entry.
struct TableField {
  std::string_view label;  // static text
  bool entryNumber;
  int column;  // index into the listed columns, or -1 for none
  std::uint32_t at = 0;
  std::uint32_t width = 0;
};

// Where a table's entries lie in the file: the first one's offset and the
// width of each.
struct EntryPlace {
  FileOffset first = 0;
  std::uint32_t stride = 0;
};

// The listing of a decoded table, made when read: for each entry, one line
// per field. The source keeps its own copy of the columns.
template <typename Value>
class TableLines final : public LineSource {
 public:
  using Column = LargeVector<Value>;

  TableLines(std::vector<TableField> fields,
             std::initializer_list<std::span<const Value>> columns, std::size_t entries,
             EntryPlace place)
      : fields_(std::move(fields)),
        entries_(entries),
        place_(place),
        separator_(CurrentLocale().thousandsSeparator) {
    for (std::span<const Value> c : columns)
      columns_.emplace_back(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(entries));
    for (const TableField& f : fields_) maxLength_ = std::max(maxLength_, LongestLine(f));
  }

  std::size_t size() const override { return entries_ * fields_.size(); }
  std::size_t line(std::size_t i, LineChars& out) const override {
    const std::size_t entry = i / fields_.size();
    const TableField& f = fields_[i % fields_.size()];
    const Value value = f.column >= 0 ? columns_[static_cast<std::size_t>(f.column)][entry] : 0;
    const LineComposer line = Compose(f, entry, value);
    std::copy_n(line.data(), line.size(), out.begin());
    return line.size();
  }
  std::size_t maxLength() const override { return maxLength_; }
  TypedField field(std::size_t i, std::string_view text, std::size_t index) const override {
    const std::size_t entry = i / fields_.size();
    const TableField& f = fields_[i % fields_.size()];
    if (f.column < 0) return FieldOfListedLine(text, index, FieldValue::Unsigned(entry + 1));
    return FieldOfListedLine(
        text, index,
        FieldValue::Unsigned(columns_[static_cast<std::size_t>(f.column)][entry]));
  }
  ByteRange range(std::size_t i) const override {
    const std::size_t entry = i / fields_.size();
    const TableField& f = fields_[i % fields_.size()];
    const std::uint64_t start = std::uint64_t{place_.stride} * entry + f.at;
    return {AddOffset(place_.first, start), f.width ? f.width : place_.stride};
  }

 private:
  // Both numbers widen with their value: in each run of entry numbers of
  // one width, the largest value gives the longest line.
  std::size_t LongestLine(const TableField& f) const {
    if (f.column < 0) return Compose(f, entries_ - 1, 0).size();
    const Column& values = columns_[static_cast<std::size_t>(f.column)];
    if (!f.entryNumber)
      return Compose(f, 0, *std::max_element(values.begin(), values.end())).size();
    std::size_t longest = 0;
    // Entry e shows e + 1, padded to four digits: widths change at 10^k - 1.
    std::size_t begin = 0;
    for (std::size_t end = 9999; begin < entries_; end = end * 10 + 9) {
      const std::size_t stop = std::min(end, entries_);
      const Value largest =
          *std::max_element(values.begin() + static_cast<std::ptrdiff_t>(begin),
                            values.begin() + static_cast<std::ptrdiff_t>(stop));
      longest = std::max(longest, Compose(f, stop - 1, largest).size());
      begin = stop;
    }
    return longest;
  }

  LineComposer Compose(const TableField& f, std::size_t entry, Value value) const {
    LineComposer line(separator_);
    line.text(f.label);
    if (f.entryNumber) line.entryNumber(static_cast<std::uint32_t>(entry));
    if (f.column >= 0) line.count(value);
    return line;
  }

  std::vector<TableField> fields_;
  std::vector<Column> columns_;
  std::size_t entries_;
  EntryPlace place_;
  char separator_;
  std::size_t maxLength_ = 0;
};

// Lists `entries` entries of the columns, each entry as the fields say;
// the entries start at payload position `first`, `stride` bytes each.
template <typename Value>
void ListTable(Document& doc, std::vector<TableField> fields,
               std::initializer_list<std::span<const Value>> columns, std::size_t entries,
               std::uint64_t first, std::uint32_t stride) {
  if (entries == 0 || fields.empty()) return;
  const EntryPlace place{AddOffset(doc.fieldOrigin, first), stride};
  doc.descriptionLines.appendSource(
      std::make_shared<TableLines<Value>>(std::move(fields), columns, entries, place));
}

// One "label #n   : value" line per element, each element one entry.
template <typename Value>
void ListColumn(Document& doc, std::string_view label, std::span<const Value> values,
                std::uint64_t first) {
  ListTable<Value>(doc, {{label, true, 0}}, {values}, values.size(), first, sizeof(Value));
}

}  // namespace

// payload: version/flags, sample size u32, sample count u32, then when the
// sample size is 0 one u32 size per sample.
void DecodeStsz(const TablePayload& payload, std::uint32_t entryType, StszRecord& rec,
                MediaSummary& summary) {
  const ByteView& head = payload.head();
  rec.versionFlags = MakeVersionFlags(head.u32be(0));
  rec.sampleSize = head.u32be(4);
  rec.sampleCount = head.u32be(8);
  if (rec.sampleSize == 0) {
    ReadColumns(payload, 12, payload.EntriesPresent(12, rec.sampleCount, 4), 4, rec.sizes);
    std::uint64_t total = 0;
    for (std::uint32_t s : rec.sizes) total += s;
    rec.totalSize = total;
  } else {
    // Every sample has the one size; no per-sample array is needed.
    rec.sizes.clear();
    rec.totalSize = std::uint64_t{rec.sampleSize} * rec.sampleCount;
  }
  if (IsVisualEntry(entryType)) {
    summary.videoSampleCount = rec.sampleCount;
    summary.videoTotalSize = rec.totalSize;
  }
}

// payload: version/flags, entry count, then (sample count, sample delta) pairs.
// The totals for the checks in the pass that reads the entries.
void DecodeStts(const TablePayload& payload, SttsRecord& rec) {
  rec.versionFlags = MakeVersionFlags(payload.head().u32be(0));
  rec.entryCount = payload.head().u32be(4);
  std::uint64_t samples = 0, duration = 0, carries = 0;
  ReadEntries(
      payload, 8, payload.EntriesPresent(8, rec.entryCount, 8), 8,
      [&](const std::uint8_t* p, std::size_t i) {
        const std::uint32_t c = Be32(p), d = Be32(p + 4);
        rec.sampleCounts[i] = c;
        rec.sampleDeltas[i] = d;
        samples += c;
        const std::uint64_t span = std::uint64_t{c} * d;
        duration += span;
        carries += duration < span;
      },
      rec.sampleCounts, rec.sampleDeltas);
  rec.sampleTotal = samples;
  rec.durationTotal = carries != 0 ? ~std::uint64_t{0} : duration;
}

// payload: version/flags, entry count, then (first chunk, samples per chunk,
// sample description index) triples.
void DecodeStsc(const TablePayload& payload, StscRecord& rec) {
  rec.versionFlags = MakeVersionFlags(payload.head().u32be(0));
  rec.entryCount = payload.head().u32be(4);
  // For the checks: runs starting at chunk 1 and ascending, each placing its
  // samples in the chunks up to the next run's first; the description indexes.
  std::uint32_t previous = 0, previousCount = 0, low = ~0u, high = 0;
  std::uint64_t placed = 0, carries = 0;
  bool ascending = true;
  ReadEntries(
      payload, 8, payload.EntriesPresent(8, rec.entryCount, 12), 12,
      [&](const std::uint8_t* p, std::size_t i) {
        const std::uint32_t first = Be32(p), count = Be32(p + 4), index = Be32(p + 8);
        rec.firstChunks[i] = first;
        rec.samplesPerChunk[i] = count;
        rec.sampleDescriptionIndexes[i] = index;
        ascending = ascending && first > previous && (i > 0 || first == 1);
        if (i > 0) {
          const std::uint64_t run = std::uint64_t{first - previous} * previousCount;
          placed += run;
          carries += placed < run;
        }
        previous = first;
        previousCount = count;
        low = index < low ? index : low;
        high = index > high ? index : high;
      },
      rec.firstChunks, rec.samplesPerChunk, rec.sampleDescriptionIndexes);
  rec.ascending = ascending;
  rec.samplesBeforeLastRun = carries != 0 ? ~std::uint64_t{0} : placed;
  rec.lowestDescription = rec.firstChunks.empty() ? 0 : low;
  rec.highestDescription = high;
}

// payload: version/flags, entry count, then one u32 chunk offset per entry.
void DecodeStco(const TablePayload& payload, StcoRecord& rec) {
  rec.versionFlags = MakeVersionFlags(payload.head().u32be(0));
  rec.entryCount = payload.head().u32be(4);
  std::uint32_t low = ~0u, high = 0;
  ReadEntries(
      payload, 8, payload.EntriesPresent(8, rec.entryCount, 4), 4,
      [&](const std::uint8_t* p, std::size_t i) {
        const std::uint32_t x = Be32(p);
        rec.chunkOffsets[i] = x;
        low = x < low ? x : low;
        high = x > high ? x : high;
      },
      rec.chunkOffsets);
  rec.lowest = rec.chunkOffsets.empty() ? 0 : low;
  rec.highest = high;
}

// payload: version/flags, entry count, then one u64 chunk offset per entry.
void DecodeCo64(const TablePayload& payload, Co64Record& rec) {
  rec.versionFlags = MakeVersionFlags(payload.head().u32be(0));
  rec.entryCount = payload.head().u32be(4);
  std::uint64_t low = ~std::uint64_t{0}, high = 0;
  ReadEntries(
      payload, 8, payload.EntriesPresent(8, rec.entryCount, 8), 8,
      [&](const std::uint8_t* p, std::size_t i) {
        const std::uint64_t x = std::uint64_t{Be32(p)} << 32 | Be32(p + 4);
        rec.chunkOffsets[i] = x;
        low = x < low ? x : low;
        high = x > high ? x : high;
      },
      rec.chunkOffsets);
  rec.lowest = rec.chunkOffsets.empty() ? 0 : low;
  rec.highest = high;
}

// payload: version/flags, entry count, then one u32 sample number per entry.
void DecodeStss(const TablePayload& payload, std::uint32_t entryType, StssRecord& rec,
                MediaSummary& summary) {
  rec.versionFlags = MakeVersionFlags(payload.head().u32be(0));
  rec.entryCount = payload.head().u32be(4);
  if (IsVisualEntry(entryType)) summary.syncSampleCount = rec.entryCount;
  // For the checks: ascending numbers, the smallest and the largest.
  std::uint32_t previous = 0, low = ~0u, high = 0;
  bool ascending = true;
  ReadEntries(
      payload, 8, payload.EntriesPresent(8, rec.entryCount, 4), 4,
      [&](const std::uint8_t* p, std::size_t i) {
        const std::uint32_t x = Be32(p);
        rec.sampleNumbers[i] = x;
        ascending = ascending && (i == 0 || x > previous);
        previous = x;
        low = x < low ? x : low;
        high = x > high ? x : high;
      },
      rec.sampleNumbers);
  rec.ascending = ascending;
  rec.lowest = rec.sampleNumbers.empty() ? 0 : low;
  rec.highest = high;
}

void ShowStszRecord(Document& doc, const StszRecord& rec) {
  ShowVersionFlags(doc, rec.versionFlags);
  FieldCursor(doc, 4)
      .Field(4, "Sample Size  : ", FormatCount32(rec.sampleSize))
      .Field(4, "Sample Count : ", FormatCount32(rec.sampleCount));
  if (rec.sampleSize == 0) ListColumn<std::uint32_t>(doc, "   Sample ", rec.sizes, 12);
}

// The entry count of the tables below, after the full box word.
static void ShowEntryCount(Document& doc, std::uint32_t count) {
  AppendPayloadField(doc, 4, 4, "Entry Count : ", FormatCount32(count));
}

void ShowStcoRecord(Document& doc, const StcoRecord& rec) {
  ShowVersionFlags(doc, rec.versionFlags);
  ShowEntryCount(doc, rec.entryCount);
  ListColumn<std::uint32_t>(doc, "   Chunk ", rec.chunkOffsets, 8);
}

// Listed exactly as a 32-bit chunk offset table; offsets past 4 GiB show
// every hexadecimal digit they need.
void ShowCo64Record(Document& doc, const Co64Record& rec) {
  ShowVersionFlags(doc, rec.versionFlags);
  ShowEntryCount(doc, rec.entryCount);
  ListColumn<std::uint64_t>(doc, "   Chunk ", rec.chunkOffsets, 8);
}

void ShowStssRecord(Document& doc, const StssRecord& rec) {
  ShowVersionFlags(doc, rec.versionFlags);
  ShowEntryCount(doc, rec.entryCount);
  ListColumn<std::uint32_t>(doc, "   Sample ", rec.sampleNumbers, 8);
}

void ShowSttsRecord(Document& doc, const SttsRecord& rec) {
  ShowVersionFlags(doc, rec.versionFlags);
  ShowEntryCount(doc, rec.entryCount);
  const std::size_t n = std::min(rec.sampleCounts.size(), rec.sampleDeltas.size());
  ListTable<std::uint32_t>(doc,
                           {{"Entry ", true, -1},
                            {"   Sample   : ", false, 0, 0, 4},
                            {"   Duration : ", false, 1, 4, 4}},
                           {rec.sampleCounts, rec.sampleDeltas}, n, 8, 8);
}

void ShowStscRecord(Document& doc, const StscRecord& rec) {
  ShowVersionFlags(doc, rec.versionFlags);
  ShowEntryCount(doc, rec.entryCount);
  const std::size_t n = std::min(
      {rec.firstChunks.size(), rec.samplesPerChunk.size(), rec.sampleDescriptionIndexes.size()});
  ListTable<std::uint32_t>(doc,
                           {{"Entry ", true, -1},
                            {"   first-chunk      : ", false, 0, 0, 4},
                            {"   sample-per-chunk : ", false, 1, 4, 4},
                            {"   sample-desc-index: ", false, 2, 8, 4}},
                           {rec.firstChunks, rec.samplesPerChunk, rec.sampleDescriptionIndexes}, n,
                           8, 12);
}

}  // namespace tav
