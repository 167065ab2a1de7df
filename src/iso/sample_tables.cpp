#include "iso/sample_tables.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "core/document.h"
#include "iso/display.h"
#include "output/format.h"
#include "output/locale.h"

namespace tav {
namespace {

// Entries of `width` bytes from payload offset `first` that the payload
// really holds, at most `count`.
std::size_t EntriesPresent(const ByteView& v, std::uint64_t first, std::uint32_t count,
                           std::uint32_t width) {
  const std::uint64_t room = v.size() > first ? (v.size() - first) / width : 0;
  return static_cast<std::size_t>(room < count ? room : count);
}

// One column of u32 values: entry i at first + i * stride + column * 4,
// for n entries that the payload holds (EntriesPresent): they are taken
// from the span of the n whole entries, without a check per byte.
void ReadColumn(const ByteView& v, std::uint64_t first, std::size_t n, std::uint32_t stride,
                std::uint32_t column, SampleColumn& out) {
  out.assign(n, 0);
  if (n == 0) return;  // an empty span has no data pointer to step from
  const std::span<const std::uint8_t> entries = v.sub(first, std::uint64_t{stride} * n);
  if (entries.size() < std::uint64_t{stride} * n) return;  // not reached: n entries are present
  const std::uint8_t* p = entries.data() + std::size_t{column} * 4;
  for (std::size_t i = 0; i < n; ++i, p += stride)
    out[i] =
        std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Composes one display line in a fixed buffer. The numbers come out exactly
// as FormatEntryNumber and FormatCount32 write them, without a heap block
// per line: tables of a million entries are listed in full.
class LineComposer {
 public:
  LineComposer() : separator_(CurrentLocale().thousandsSeparator) {}

  LineComposer& text(std::string_view s) {
    for (char c : s) put(c);
    return *this;
  }
  // "#%-4d: " of i + 1.
  LineComposer& entryNumber(std::uint32_t i) {
    put('#');
    const std::size_t start = n_;
    decimal(std::uint64_t{i} + 1, '\0');
    while (n_ - start < 4) put(' ');
    return text(": ");
  }
  // Grouped decimal, then " (0X%08X)".
  LineComposer& count32(std::uint32_t v) {
    decimal(v, separator_);
    text(" (0X");
    for (int shift = 28; shift >= 0; shift -= 4) put("0123456789ABCDEF"[(v >> shift) & 0xF]);
    put(')');
    return *this;
  }
  void appendTo(Document& doc) {
    AppendDescriptionLine(doc, std::string_view(buf_.data(), n_));
    n_ = 0;
  }

 private:
  void put(char c) {
    if (n_ < buf_.size()) buf_[n_++] = c;
  }
  void decimal(std::uint64_t v, char separator) {
    std::array<char, 32> rev{};
    std::size_t k = 0;
    int digits = 0;
    do {
      if (digits > 0 && digits % 3 == 0 && separator != '\0') rev[k++] = separator;
      rev[k++] = static_cast<char>('0' + v % 10);
      v /= 10;
      ++digits;
    } while (v != 0);
    while (k > 0) put(rev[--k]);
  }

  std::array<char, 128> buf_{};
  std::size_t n_ = 0;
  char separator_;
};

// Room for `lines` more lines of about `chars` characters each, so that a
// long listing grows its buffers once.
void ReserveLines(Document& doc, std::size_t lines, std::size_t chars) {
  LineBuffer& out = doc.descriptionLines;
  out.reserve(out.size() + lines, out.charCount() + lines * chars);
}

// One "label #n   : value" line per element.
void ListColumn(Document& doc, std::string_view label, std::span<const std::uint32_t> values) {
  ReserveLines(doc, values.size(), label.size() + 30);
  LineComposer line;
  for (std::size_t i = 0; i < values.size(); ++i) {
    line.text(label).entryNumber(static_cast<std::uint32_t>(i)).count32(values[i]).appendTo(doc);
  }
}

}  // namespace

bool IsVideoEntryType(std::uint32_t entryType) {
  return entryType == FourCC("mp4v") || entryType == FourCC("s263") || entryType == FourCC("avc1");
}

// payload: version/flags, sample size u32, sample count u32, then when the
// sample size is 0 one u32 size per sample.
void DecodeStsz(const ByteView& payload, std::uint32_t entryType, StszRecord& rec,
                MediaSummary& summary) {
  rec.versionFlags = MakeVersionFlags(payload.u32be(0));
  rec.sampleSize = payload.u32be(4);
  rec.sampleCount = payload.u32be(8);
  if (rec.sampleSize == 0) {
    ReadColumn(payload, 12, EntriesPresent(payload, 12, rec.sampleCount, 4), 4, 0, rec.sizes);
    std::uint32_t total = 0;
    for (std::uint32_t s : rec.sizes) total += s;
    rec.totalSize = total;
  } else {
    // Every sample has the one size; no per-sample array is needed.
    rec.sizes.clear();
    rec.totalSize = rec.sampleSize * rec.sampleCount;
  }
  if (IsVideoEntryType(entryType)) {
    summary.videoSampleCount = rec.sampleCount;
    summary.videoTotalSize = rec.totalSize;
  }
}

// payload: version/flags, entry count, then (sample count, sample delta) pairs.
void DecodeStts(const ByteView& payload, SttsRecord& rec) {
  rec.versionFlags = MakeVersionFlags(payload.u32be(0));
  rec.entryCount = payload.u32be(4);
  const std::size_t n = EntriesPresent(payload, 8, rec.entryCount, 8);
  ReadColumn(payload, 8, n, 8, 0, rec.sampleCounts);
  ReadColumn(payload, 8, n, 8, 1, rec.sampleDeltas);
}

// payload: version/flags, entry count, then (first chunk, samples per chunk,
// sample description index) triples.
void DecodeStsc(const ByteView& payload, StscRecord& rec) {
  rec.versionFlags = MakeVersionFlags(payload.u32be(0));
  rec.entryCount = payload.u32be(4);
  const std::size_t n = EntriesPresent(payload, 8, rec.entryCount, 12);
  ReadColumn(payload, 8, n, 12, 0, rec.firstChunks);
  ReadColumn(payload, 8, n, 12, 1, rec.samplesPerChunk);
  ReadColumn(payload, 8, n, 12, 2, rec.sampleDescriptionIndexes);
}

// payload: version/flags, entry count, then one u32 chunk offset per entry.
void DecodeStco(const ByteView& payload, StcoRecord& rec) {
  rec.versionFlags = MakeVersionFlags(payload.u32be(0));
  rec.entryCount = payload.u32be(4);
  ReadColumn(payload, 8, EntriesPresent(payload, 8, rec.entryCount, 4), 4, 0, rec.chunkOffsets);
}

// payload: version/flags, entry count, then one u32 sample number per entry.
void DecodeStss(const ByteView& payload, std::uint32_t entryType, StssRecord& rec,
                MediaSummary& summary) {
  rec.versionFlags = MakeVersionFlags(payload.u32be(0));
  rec.entryCount = payload.u32be(4);
  if (IsVideoEntryType(entryType)) summary.syncSampleCount = rec.entryCount;
  ReadColumn(payload, 8, EntriesPresent(payload, 8, rec.entryCount, 4), 4, 0, rec.sampleNumbers);
}

void ShowStszRecord(Document& doc, const StszRecord& rec) {
  ShowVersionFlags(doc, rec.versionFlags);
  AppendDescriptionParts(doc, "Sample Size  : ", FormatCount32(rec.sampleSize));
  AppendDescriptionParts(doc, "Sample Count : ", FormatCount32(rec.sampleCount));
  if (rec.sampleSize == 0) ListColumn(doc, "   Sample ", rec.sizes);
}

void ShowStcoRecord(Document& doc, const StcoRecord& rec) {
  ShowVersionFlags(doc, rec.versionFlags);
  AppendDescriptionParts(doc, "Entry Count : ", FormatCount32(rec.entryCount));
  ListColumn(doc, "   Chunk ", rec.chunkOffsets);
}

void ShowStssRecord(Document& doc, const StssRecord& rec) {
  ShowVersionFlags(doc, rec.versionFlags);
  AppendDescriptionParts(doc, "Entry Count : ", FormatCount32(rec.entryCount));
  ListColumn(doc, "   Sample ", rec.sampleNumbers);
}

void ShowSttsRecord(Document& doc, const SttsRecord& rec) {
  ShowVersionFlags(doc, rec.versionFlags);
  AppendDescriptionParts(doc, "Entry Count : ", FormatCount32(rec.entryCount));
  const std::size_t n = std::min(rec.sampleCounts.size(), rec.sampleDeltas.size());
  ReserveLines(doc, 3 * n, 28);
  LineComposer line;
  for (std::size_t i = 0; i < n; ++i) {
    line.text("Entry ").entryNumber(static_cast<std::uint32_t>(i)).appendTo(doc);
    line.text("   Sample   : ").count32(rec.sampleCounts[i]).appendTo(doc);
    line.text("   Duration : ").count32(rec.sampleDeltas[i]).appendTo(doc);
  }
}

void ShowStscRecord(Document& doc, const StscRecord& rec) {
  ShowVersionFlags(doc, rec.versionFlags);
  AppendDescriptionParts(doc, "Entry Count : ", FormatCount32(rec.entryCount));
  const std::size_t n = std::min(
      {rec.firstChunks.size(), rec.samplesPerChunk.size(), rec.sampleDescriptionIndexes.size()});
  ReserveLines(doc, 4 * n, 36);
  LineComposer line;
  for (std::size_t i = 0; i < n; ++i) {
    line.text("Entry ").entryNumber(static_cast<std::uint32_t>(i)).appendTo(doc);
    line.text("   first-chunk      : ").count32(rec.firstChunks[i]).appendTo(doc);
    line.text("   sample-per-chunk : ").count32(rec.samplesPerChunk[i]).appendTo(doc);
    line.text("   sample-desc-index: ").count32(rec.sampleDescriptionIndexes[i]).appendTo(doc);
  }
}

}  // namespace tav
