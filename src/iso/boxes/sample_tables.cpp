#include "iso/boxes/sample_tables.h"

#include "base/bytes.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// Big-endian 32-bit words as numbers, four at a time where the processor
// has 128-bit registers: the bytes of each 16-bit half swapped, then the
// halves.
#if defined(__SSE2__)
inline __m128i SwapWords4(__m128i v) {
  v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
}
#endif

// n big-endian 32-bit words from p as numbers, into to.
void SwapWords(const std::uint8_t* p, std::uint32_t* to, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), SwapWords4(v));
  }
#endif
  for (; i < n; ++i) to[i] = LoadBe32(p + i * 4);
}

// As SwapWords, returning the sum of the numbers.
std::uint64_t SwapWordsAndAdd(const std::uint8_t* p, std::uint32_t* to, std::size_t n) {
  std::size_t i = 0;
  std::uint64_t total = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i sum = zero;  // two 64-bit sums
  for (; i + 4 <= n; i += 4) {
    const __m128i v =
        SwapWords4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 4)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
    sum = _mm_add_epi64(sum, _mm_add_epi64(_mm_unpacklo_epi32(v, zero),
                                           _mm_unpackhi_epi32(v, zero)));
  }
  alignas(16) std::uint64_t lanes[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum);
  total = lanes[0] + lanes[1];
#endif
  for (; i < n; ++i) total += to[i] = LoadBe32(p + i * 4);
  return total;
}

// Reads a table of single 32-bit entries into its column, handing each
// block of kWordBlock numbers to note(values, count, index) while the
// block is still in the cache.
constexpr std::size_t kWordBlock = 2048;

template <typename Note>
void ReadWords(const TablePayload& payload, std::uint64_t first, std::size_t n,
               LargeVector<std::uint32_t>& column, Note&& note) {
  column.resize(n);
  const std::size_t got =
      payload.ForEachRun(first, n, 4, [&](std::span<const std::uint8_t> run, std::size_t i) {
        const std::size_t count = run.size() / 4;
        for (std::size_t k = 0; k < count; k += kWordBlock) {
          const std::size_t m = std::min(kWordBlock, count - k);
          std::uint32_t* to = column.data() + i + k;
          SwapWords(run.data() + k * 4, to, m);
          note(static_cast<const std::uint32_t*>(to), m, i + k);
        }
      });
  if (got < n) column.resize(got);
}

// For tables of several columns, or of 64-bit ones: entry(p, i) is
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
  // A line shows its field's label, its entry's number and its value: two
  // listings of one layout read alike where the entries' values are equal.
  std::size_t sameLines(std::size_t i, const LineSource& other, std::size_t j,
                        std::size_t n) const override {
    const auto* o = dynamic_cast<const TableLines*>(&other);
    if (o == nullptr || i != j || !SameLayout(*o) || i >= size() || i >= o->size()) return 0;
    n = std::min({n, size() - i, o->size() - i});
    const std::size_t perEntry = fields_.size();
    std::size_t k = 0;
    if (i % perEntry == 0) {
      // Whole entries first, a column at a time: the first entry in which
      // any column differs.
      const std::size_t first = i / perEntry;
      std::size_t differs = std::min((i + n + perEntry - 1) / perEntry, entries_);
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        const Value* x = columns_[c].data();
        const Value* y = o->columns_[c].data();
        differs = static_cast<std::size_t>(
            std::mismatch(x + first, x + differs, y + first).first - x);
      }
      k = std::min(n, (differs - first) * perEntry);
    }
    for (; k < n; ++k) {
      const std::size_t line = i + k;
      const TableField& f = fields_[line % perEntry];
      if (f.column < 0) continue;
      const auto c = static_cast<std::size_t>(f.column);
      if (columns_[c][line / perEntry] != o->columns_[c][line / perEntry]) break;
    }
    return k;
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

  bool SameLayout(const TableLines& o) const {
    if (fields_.size() != o.fields_.size() || separator_ != o.separator_ ||
        columns_.size() != o.columns_.size())
      return false;
    for (std::size_t k = 0; k < fields_.size(); ++k)
      if (fields_[k].label != o.fields_[k].label ||
          fields_[k].entryNumber != o.fields_[k].entryNumber ||
          fields_[k].column != o.fields_[k].column)
        return false;
    return true;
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
ParseStatus DecodeStsz(const TablePayload& payload, std::uint32_t entryType, StszRecord& rec,
                       MediaSummary& summary) {
  const ByteView& head = payload.head();
  rec.versionFlags = MakeVersionFlags(head.u32be(0));
  rec.sampleSize = head.u32be(4);
  rec.sampleCount = head.u32be(8);
  if (rec.sampleSize == 0) {
    // At most 2^32 sizes below 2^32: the sum fits.
    const std::size_t n = payload.EntriesPresent(12, rec.sampleCount, 4);
    std::uint64_t total = 0;
    rec.sizes.resize(n);
    const std::size_t got =
        payload.ForEachRun(12, n, 4, [&](std::span<const std::uint8_t> run, std::size_t i) {
          total += SwapWordsAndAdd(run.data(), rec.sizes.data() + i, run.size() / 4);
        });
    if (got < n) rec.sizes.resize(got);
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
  const std::uint64_t listed = rec.sampleSize == 0 ? rec.sampleCount : 0;
  return EntriesOutcome(payload.size(), 12, listed, 4,
                        rec.sampleSize == 0 ? rec.sizes.size() : 0);
}

namespace {

// The sums of a run of stts entries, in 128 bits as a high and a low word.
struct DurationSum {
  std::uint64_t samples = 0;
  std::uint64_t high = 0, low = 0;  // the products' high and low 32 bits, added up
};

// n (sample count, sample delta) pairs from p into the two columns, adding
// up the counts and the products. Four entries at a time where the
// processor has 128-bit registers: the words swapped, the counts and deltas
// taken apart, the products' two halves added apart (a run of fewer than
// 2^32 entries cannot carry out of them).
DurationSum SwapTimeToSample(const std::uint8_t* p, std::uint32_t* counts,
                             std::uint32_t* deltas, std::size_t n) {
  DurationSum sum;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i lowHalves = _mm_set_epi32(0, -1, 0, -1);
  __m128i samples = zero, high = zero, low = zero;
  for (; i + 4 <= n; i += 4) {
    const __m128i a = SwapWords4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 8)));
    const __m128i b =
        SwapWords4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 8 + 16)));
    const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
    const __m128i c = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i d = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(counts + i), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(deltas + i), d);
    samples = _mm_add_epi64(samples, _mm_add_epi64(_mm_unpacklo_epi32(c, zero),
                                                   _mm_unpackhi_epi32(c, zero)));
    // Each 64-bit lane of a holds a count and its delta: their product.
    const __m128i pa = _mm_mul_epu32(a, _mm_srli_epi64(a, 32));
    const __m128i pb = _mm_mul_epu32(b, _mm_srli_epi64(b, 32));
    low = _mm_add_epi64(low, _mm_add_epi64(_mm_and_si128(pa, lowHalves),
                                           _mm_and_si128(pb, lowHalves)));
    high = _mm_add_epi64(high, _mm_add_epi64(_mm_srli_epi64(pa, 32), _mm_srli_epi64(pb, 32)));
  }
  alignas(16) std::uint64_t lanes[6];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), samples);
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 2), high);
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 4), low);
  sum = {lanes[0] + lanes[1], lanes[2] + lanes[3], lanes[4] + lanes[5]};
#endif
  for (; i < n; ++i) {
    const std::uint32_t c = LoadBe32(p + i * 8), d = LoadBe32(p + i * 8 + 4);
    counts[i] = c;
    deltas[i] = d;
    sum.samples += c;
    const std::uint64_t span = std::uint64_t{c} * d;
    sum.high += span >> 32;
    sum.low += span & 0xFFFFFFFFu;
  }
  return sum;
}

}  // namespace

// payload: version/flags, entry count, then (sample count, sample delta) pairs.
// The totals for the checks in the pass that reads the entries.
ParseStatus DecodeStts(const TablePayload& payload, SttsRecord& rec) {
  rec.versionFlags = MakeVersionFlags(payload.head().u32be(0));
  rec.entryCount = payload.head().u32be(4);
  const std::size_t n = payload.EntriesPresent(8, rec.entryCount, 8);
  rec.sampleCounts.resize(n);
  rec.sampleDeltas.resize(n);
  std::uint64_t samples = 0, duration = 0;
  bool carried = false;
  const std::size_t got =
      payload.ForEachRun(8, n, 8, [&](std::span<const std::uint8_t> run, std::size_t i) {
        const DurationSum sum = SwapTimeToSample(run.data(), rec.sampleCounts.data() + i,
                                                 rec.sampleDeltas.data() + i, run.size() / 8);
        samples += sum.samples;
        // high * 2^32 + low, and then the total so far, within 64 bits.
        const std::uint64_t shifted = sum.high << 32;
        const std::uint64_t span = shifted + sum.low;
        carried = carried || (sum.high >> 32) != 0 || span < shifted;
        duration += span;
        carried = carried || duration < span;
      });
  if (got < n) {
    rec.sampleCounts.resize(got);
    rec.sampleDeltas.resize(got);
  }
  rec.sampleTotal = samples;
  rec.durationTotal = carried ? ~std::uint64_t{0} : duration;
  return EntriesOutcome(payload.size(), 8, rec.entryCount, 8, rec.sampleCounts.size());
}

// payload: version/flags, entry count, then (first chunk, samples per chunk,
// sample description index) triples.
ParseStatus DecodeStsc(const TablePayload& payload, StscRecord& rec) {
  rec.versionFlags = MakeVersionFlags(payload.head().u32be(0));
  rec.entryCount = payload.head().u32be(4);
  // For the checks: runs starting at chunk 1 and ascending, each placing its
  // samples in the chunks up to the next run's first; the description indexes.
  std::uint32_t previous = 0, previousCount = 0, low = ~0u, high = 0;
  std::uint64_t placed = 0, carries = 0;
  bool ascending = true;
  const std::size_t n = payload.EntriesPresent(8, rec.entryCount, 12);
  rec.firstChunks.resize(n);
  rec.samplesPerChunk.resize(n);
  rec.sampleDescriptionIndexes.resize(n);
  const std::size_t got =
      payload.ForEachRun(8, n, 12, [&](std::span<const std::uint8_t> run, std::size_t i) {
        // The notes in locals for the loop: the stores to the columns
        // cannot then be taken to change them.
        std::uint32_t* firsts = rec.firstChunks.data() + i;
        std::uint32_t* counts = rec.samplesPerChunk.data() + i;
        std::uint32_t* indexes = rec.sampleDescriptionIndexes.data() + i;
        std::uint32_t prev = previous, prevCount = previousCount, lo = low, hi = high;
        std::uint64_t sum = placed, carry = carries;
        bool up = ascending;
        const std::uint8_t* p = run.data();
        std::size_t k = 0;
        const std::size_t m = run.size() / 12;
        if (i == 0 && m > 0) {
          // The first run: it starts at chunk 1 and places nothing before it.
          const std::uint32_t first = LoadBe32(p), count = LoadBe32(p + 4), index = LoadBe32(p + 8);
          firsts[0] = first;
          counts[0] = count;
          indexes[0] = index;
          up = up && first == 1;
          prev = first;
          prevCount = count;
          lo = index < lo ? index : lo;
          hi = index > hi ? index : hi;
          k = 1;
          p += 12;
        }
        for (; k < m; ++k, p += 12) {
          const std::uint32_t first = LoadBe32(p), count = LoadBe32(p + 4), index = LoadBe32(p + 8);
          firsts[k] = first;
          counts[k] = count;
          indexes[k] = index;
          up = up && first > prev;
          const std::uint64_t placedRun = std::uint64_t{first - prev} * prevCount;
          sum += placedRun;
          carry += sum < placedRun;
          prev = first;
          prevCount = count;
          lo = index < lo ? index : lo;
          hi = index > hi ? index : hi;
        }
        previous = prev;
        previousCount = prevCount;
        low = lo;
        high = hi;
        placed = sum;
        carries = carry;
        ascending = up;
      });
  if (got < n) {
    rec.firstChunks.resize(got);
    rec.samplesPerChunk.resize(got);
    rec.sampleDescriptionIndexes.resize(got);
  }
  rec.ascending = ascending;
  rec.samplesBeforeLastRun = carries != 0 ? ~std::uint64_t{0} : placed;
  rec.lowestDescription = rec.firstChunks.empty() ? 0 : low;
  rec.highestDescription = high;
  return EntriesOutcome(payload.size(), 8, rec.entryCount, 12, rec.firstChunks.size());
}

// payload: version/flags, entry count, then one u32 chunk offset per entry.
ParseStatus DecodeStco(const TablePayload& payload, StcoRecord& rec) {
  rec.versionFlags = MakeVersionFlags(payload.head().u32be(0));
  rec.entryCount = payload.head().u32be(4);
  std::uint32_t low = ~0u, high = 0;
  ReadWords(payload, 8, payload.EntriesPresent(8, rec.entryCount, 4), rec.chunkOffsets,
            [&](const std::uint32_t* v, std::size_t m, std::size_t) {
              for (std::size_t k = 0; k < m; ++k) {
                low = std::min(low, v[k]);
                high = std::max(high, v[k]);
              }
            });
  rec.lowest = rec.chunkOffsets.empty() ? 0 : low;
  rec.highest = high;
  return EntriesOutcome(payload.size(), 8, rec.entryCount, 4, rec.chunkOffsets.size());
}

// payload: version/flags, entry count, then one u64 chunk offset per entry.
ParseStatus DecodeCo64(const TablePayload& payload, Co64Record& rec) {
  rec.versionFlags = MakeVersionFlags(payload.head().u32be(0));
  rec.entryCount = payload.head().u32be(4);
  std::uint64_t low = ~std::uint64_t{0}, high = 0;
  ReadEntries(
      payload, 8, payload.EntriesPresent(8, rec.entryCount, 8), 8,
      [&](const std::uint8_t* p, std::size_t i) {
        const std::uint64_t x = std::uint64_t{LoadBe32(p)} << 32 | LoadBe32(p + 4);
        rec.chunkOffsets[i] = x;
        low = x < low ? x : low;
        high = x > high ? x : high;
      },
      rec.chunkOffsets);
  rec.lowest = rec.chunkOffsets.empty() ? 0 : low;
  rec.highest = high;
  return EntriesOutcome(payload.size(), 8, rec.entryCount, 8, rec.chunkOffsets.size());
}

// payload: version/flags, entry count, then one u32 sample number per entry.
ParseStatus DecodeStss(const TablePayload& payload, std::uint32_t entryType, StssRecord& rec,
                       MediaSummary& summary) {
  rec.versionFlags = MakeVersionFlags(payload.head().u32be(0));
  rec.entryCount = payload.head().u32be(4);
  if (IsVisualEntry(entryType)) summary.syncSampleCount = rec.entryCount;
  // For the checks: ascending numbers, the smallest and the largest.
  std::uint32_t previous = 0, low = ~0u, high = 0;
  bool ascending = true;
  ReadWords(payload, 8, payload.EntriesPresent(8, rec.entryCount, 4), rec.sampleNumbers,
            [&](const std::uint32_t* v, std::size_t m, std::size_t i) {
              // Ascending: each number above the one before (the first has none).
              bool up = i == 0 || v[0] > previous;
              for (std::size_t k = 1; k < m; ++k) up &= v[k] > v[k - 1];
              ascending = ascending && up;
              previous = v[m - 1];
              for (std::size_t k = 0; k < m; ++k) {
                low = std::min(low, v[k]);
                high = std::max(high, v[k]);
              }
            });
  rec.ascending = ascending;
  rec.lowest = rec.sampleNumbers.empty() ? 0 : low;
  rec.highest = high;
  return EntriesOutcome(payload.size(), 8, rec.entryCount, 4, rec.sampleNumbers.size());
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
