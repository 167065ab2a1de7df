// The sample tables of an stbl box: sample sizes (stsz), decoding
// time-to-sample (stts), sample-to-chunk (stsc), chunk offsets (stco, and
// co64 with 64-bit offsets) and sync samples (stss).
//
// Each record keeps the box's count as read, and one array per column that
// holds the entries really present in the payload: a count that the payload
// cannot back costs nothing, and the listings stop where the entries do.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "base/large_block.h"
#include "iso/report/media_summary.h"
#include "iso/walk/record_table.h"
#include "iso/walk/table_payload.h"

namespace tav {

class Document;

// One column of a table: it can run to millions of entries.
using SampleColumn = LargeVector<std::uint32_t>;

struct StszRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint32_t sampleSize = 0;  // 0 when the sizes vary
  std::uint32_t sampleCount = 0;
  std::uint64_t totalSize = 0;
  SampleColumn sizes;           // per-sample sizes, only when sampleSize is 0
};

struct SttsRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint32_t entryCount = 0;
  SampleColumn sampleCounts;
  SampleColumn sampleDeltas;
  // Over the entries present: the samples they time, and their durations
  // added up (held at the largest value rather than wrapping).
  std::uint64_t sampleTotal = 0;
  std::uint64_t durationTotal = 0;
};

struct StscRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint32_t entryCount = 0;
  SampleColumn firstChunks;
  SampleColumn samplesPerChunk;
  SampleColumn sampleDescriptionIndexes;
  // Over the entries present, for the checks: whether the runs start at
  // chunk 1 and ascend, the samples placed before the last run's first
  // chunk (held at the largest value rather than wrapping), and the
  // smallest and largest sample description index.
  bool ascending = true;
  std::uint64_t samplesBeforeLastRun = 0;
  std::uint32_t lowestDescription = 0, highestDescription = 0;
};

struct StcoRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint32_t entryCount = 0;
  SampleColumn chunkOffsets;
  // The lowest and highest of the offsets present (0 and 0 for none).
  std::uint64_t lowest = 0, highest = 0;
};

// co64: stco with 64-bit offsets, for media data past 4 GiB.
struct Co64Record {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint32_t entryCount = 0;
  LargeVector<std::uint64_t> chunkOffsets;
  std::uint64_t lowest = 0, highest = 0;
};

struct StssRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint32_t entryCount = 0;
  SampleColumn sampleNumbers;
  // Over the entries present: whether the numbers ascend, and the smallest
  // and largest.
  bool ascending = true;
  std::uint32_t lowest = 0, highest = 0;
};

// Each decodes a whole box payload (after the box header), however large. Under a
// video sample entry (entryType) stsz and stss also give the summary the
// video sample count, total size and sync sample count.
ParseStatus DecodeStsz(const TablePayload& payload, std::uint32_t entryType, StszRecord& rec,
                       MediaSummary& summary);
ParseStatus DecodeStts(const TablePayload& payload, SttsRecord& rec);
ParseStatus DecodeStsc(const TablePayload& payload, StscRecord& rec);
ParseStatus DecodeStco(const TablePayload& payload, StcoRecord& rec);
ParseStatus DecodeCo64(const TablePayload& payload, Co64Record& rec);
ParseStatus DecodeStss(const TablePayload& payload, std::uint32_t entryType, StssRecord& rec,
                       MediaSummary& summary);

void ShowStszRecord(Document& doc, const StszRecord& rec);
void ShowSttsRecord(Document& doc, const SttsRecord& rec);
void ShowStscRecord(Document& doc, const StscRecord& rec);
void ShowStcoRecord(Document& doc, const StcoRecord& rec);
void ShowCo64Record(Document& doc, const Co64Record& rec);
void ShowStssRecord(Document& doc, const StssRecord& rec);

}  // namespace tav
