// Movie fragments: the movie extends box (mvex with mehd, trex, leva), the
// movie fragment box (moof with mfhd and its track fragments: tfhd, tfdt,
// trun), and the totals of each track's fragment samples, gathered in one
// pass over each run while the file is walked.
//
// A file of 100,000 fragments holds 600,000 boxes: every record here is a
// few words. The entries of the track runs are kept in one shared pool of
// 32-bit values, each run holding where its values start; the listing of a
// run is a line source over a copy of its values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/large_block.h"
#include "iso/walk/record_table.h"
#include "output/field.h"
#include "iso/walk/table_payload.h"

namespace tav {

class Document;
struct BoxHeader;
struct IsoState;
struct IsoNodeEntry;

// ---- Movie extends ----

struct MehdRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint64_t fragmentDuration = 0;  // u32 in version 0
};

struct TrexRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint32_t trackId = 0;
  std::uint32_t descriptionIndex = 0;
  std::uint32_t duration = 0;
  std::uint32_t size = 0;
  std::uint32_t flags = 0;
};

// One level of a level assignment box.
struct LevaLevel {
  std::uint32_t trackId = 0;
  std::uint8_t paddingAndType = 0;  // padding_flag in bit 7, assignment_type in bits 0-6
  std::uint32_t groupingType = 0;   // type 0 and 1; the sub-track ID for type 4
  std::uint32_t parameter = 0;      // type 1
  std::uint32_t at = 0;             // the level's payload position
};

struct LevaRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint8_t levelCount = 0;
  std::vector<LevaLevel> levels;  // the levels the payload holds
};

// ---- Movie fragments ----

struct MfhdRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint32_t sequenceNumber = 0;
};

// The optional fields of a track fragment header, by their flags.
inline constexpr std::uint32_t kTfhdBaseDataOffset = 0x000001;
inline constexpr std::uint32_t kTfhdDescriptionIndex = 0x000002;
inline constexpr std::uint32_t kTfhdDefaultDuration = 0x000008;
inline constexpr std::uint32_t kTfhdDefaultSize = 0x000010;
inline constexpr std::uint32_t kTfhdDefaultFlags = 0x000020;
inline constexpr std::uint32_t kTfhdDurationIsEmpty = 0x010000;
inline constexpr std::uint32_t kTfhdDefaultBaseIsMoof = 0x020000;

struct TfhdRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint32_t trackId = 0;
  std::uint64_t baseDataOffset = 0;
  std::uint32_t descriptionIndex = 0;
  std::uint32_t duration = 0;
  std::uint32_t size = 0;
  std::uint32_t flags = 0;
};

struct TfdtRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint64_t baseMediaDecodeTime = 0;  // u32 in version 0
};

// The optional fields of a track run, by their flags.
inline constexpr std::uint32_t kTrunDataOffset = 0x000001;
inline constexpr std::uint32_t kTrunFirstSampleFlags = 0x000004;
inline constexpr std::uint32_t kTrunDuration = 0x000100;
inline constexpr std::uint32_t kTrunSize = 0x000200;
inline constexpr std::uint32_t kTrunFlags = 0x000400;
inline constexpr std::uint32_t kTrunCompositionOffset = 0x000800;

// The sample flags bit that marks a sample that is no sync sample.
inline constexpr std::uint32_t kSampleIsNonSync = 0x00010000;

struct TrunRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint32_t sampleCount = 0;
  std::int32_t dataOffset = 0;
  std::uint32_t firstSampleFlags = 0;
  // The entries the payload holds, and where their values start in the
  // pool (one value per field of each entry).
  std::uint32_t entries = 0;
  std::uint64_t valuesAt = 0;
  // Where the run's data lies: its first byte as the base data offset and
  // the data offset place it (wrapped positions are kept as they add up),
  // and the bytes of its samples.
  std::uint64_t dataStart = 0;
  std::uint64_t dataBytes = 0;
  // What the run's samples take from their track fragment, for the sample
  // model: the track (0 without a tfhd), the defaults of tfhd or trex, the
  // decode time of the first sample (when a tfdt gave the fragment's) and
  // the movie fragment (0-based).
  std::uint32_t trackId = 0;
  std::uint32_t defaultDuration = 0, defaultSize = 0, defaultFlags = 0;
  bool timed = false;
  bool firstInTraf = false;  // the first run of its track fragment
  std::uint64_t decodeStart = 0;
  std::uint32_t moof = 0;
};

// The bytes of one entry of a run with these flags.
std::uint32_t TrunEntryWidth(std::uint32_t flags);
// Where the entries of a run with these flags start in its payload.
std::uint32_t TrunEntriesAt(std::uint32_t flags);

// What the fragments say of one track: its samples, sync samples, bytes and
// duration (held at the largest value rather than wrapping), and the end of
// its latest decode time (the track fragment's decode time plus its
// samples' durations) where a tfdt gives one.
struct FragmentTotals {
  std::uint32_t trackId = 0;
  std::uint32_t runs = 0;
  std::uint64_t samples = 0;
  std::uint64_t syncSamples = 0;
  std::uint64_t bytes = 0;
  std::uint64_t duration = 0;
  std::uint64_t decodeEnd = 0;
  bool timed = false;  // a tfdt gave a decode time
};

// The track fragment being walked: its header's defaults (or the trex's for
// its track), where its data goes on, its decode time.
struct TrafContext {
  FileOffset moof = 0;
  bool header = false;  // a tfhd was read
  std::uint32_t trackId = 0;  // its tfhd's
  std::int32_t totals = -1;  // the row of its track in FragmentState::totals
  std::uint32_t duration = 0, size = 0, flags = 0;  // the defaults
  std::uint64_t base = 0;     // the base data offset
  std::uint64_t dataEnd = 0;  // where a run without a data offset starts
  bool timed = false;
  std::uint64_t decodeTime = 0;
  std::uint64_t samplesDuration = 0;
  std::uint32_t runs = 0;  // track runs read so far
};

struct FragmentState {
  // Every value of every track run's entries, run after run.
  LargeVector<std::uint32_t> trunValues;
  std::vector<FragmentTotals> totals;  // in order of first appearance
  TrafContext traf;
  // Where the data of the moof being walked goes on: a track fragment
  // without a base data offset starts there.
  std::uint64_t moofDataEnd = 0;
};

// The durations of a run's samples added up: its entries' where they carry
// them, else its default's for each sample it counts.
std::uint64_t RunDuration(const FragmentState& f, const TrunRecord& r);

// The fragments' totals of a track; none when no fragment names it.
const FragmentTotals* FragmentTotalsOf(const IsoState& iso, std::uint32_t trackId);

// After the walk: each track's fragment totals join its summary values.
void AddFragmentTotals(IsoState& iso);

// Decoders (tests call them on payloads in memory).
void DecodeMehd(const ByteView& p, MehdRecord& rec);
void DecodeTrex(const ByteView& p, TrexRecord& rec);
void DecodeLeva(const ByteView& p, LevaRecord& rec);
void DecodeMfhd(const ByteView& p, MfhdRecord& rec);
void DecodeTfhd(const ByteView& p, TfhdRecord& rec);
void DecodeTfdt(const ByteView& p, TfdtRecord& rec);

// The walk's actions.
void MoofChild(Document& doc, const BoxHeader& child, int parent);
void TrafChild(Document& doc, const BoxHeader& child, int parent);
void TfhdChild(Document& doc, const BoxHeader& child, int parent);
void TfdtChild(Document& doc, const BoxHeader& child, int parent);
void TrunChild(Document& doc, const BoxHeader& child, int parent);

// Displays.
void ShowMehd(Document& doc, const IsoNodeEntry& node);
void ShowTrex(Document& doc, const IsoNodeEntry& node);
void ShowLeva(Document& doc, const IsoNodeEntry& node);
void ShowMfhd(Document& doc, const IsoNodeEntry& node);
void ShowTfhd(Document& doc, const IsoNodeEntry& node);
void ShowTfdt(Document& doc, const IsoNodeEntry& node);
void ShowTrun(Document& doc, const IsoNodeEntry& node);

// The text of a sample flags word: its fields one by one.
Shown SampleFlagsText(std::uint32_t flags);

}  // namespace tav
