#include "iso/samples/iso_samples.h"

#include <algorithm>
#include <limits>
#include <span>

#include "base/bytes.h"
#include "core/document.h"
#include "core/timeline.h"
#include "iso/boxes/fragments.h"
#include "iso/boxes/sample_entries.h"
#include "iso/boxes/sample_extras.h"
#include "iso/iso.h"
#include "iso/walk/tables.h"

namespace tav {
namespace {

constexpr std::uint64_t kNone = ~std::uint64_t{0};

std::uint64_t SatAdd(std::uint64_t a, std::uint64_t b) {
  return b > kNone - a ? kNone : a + b;
}

std::uint64_t SatMul(std::uint64_t a, std::uint64_t b) {
  return a != 0 && b > kNone / a ? kNone : a * b;
}

// Times are held below a quarter of the 64-bit range: hostile tables add
// up to more, and sums of held times and 32-bit offsets cannot overflow.
constexpr std::int64_t kTimeLimit = std::numeric_limits<std::int64_t>::max() / 4;

std::int64_t Held(std::uint64_t v) {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(v, kTimeLimit));
}

// A time plus a duration, held.
std::int64_t After(std::int64_t t, std::uint64_t d) {
  return std::min(t + Held(d), kTimeLimit);
}

// One edit of the edit list that presents media: the media from
// `mediaTime` for `duration` (media timescale; open: to the end) shown from
// `movieStart` on the movie timeline (in the media timescale too).
struct Edit {
  std::int64_t mediaTime = 0;
  std::uint64_t duration = 0;
  std::int64_t movieStart = 0;
  bool open = false;
  bool dwell = false;  // rate 0: the sample at mediaTime is held
};

// The dependency fields of a sample flags word (a fragment's).
void TakeSampleFlags(std::uint32_t flags, Sample& s) {
  s.key = (flags & kSampleIsNonSync) == 0;
  s.dependencies = true;
  s.dependsOn = flags >> 24 & 3;
  s.isDependedOn = flags >> 22 & 3;
  s.hasRedundancy = flags >> 20 & 3;
}

// Where a cursor stands in the sample table: the next sample's index, its
// place in each table's runs, and where its bytes start.
struct TableState {
  std::uint64_t index = 0;
  std::size_t sttsRun = 0;
  std::uint64_t sttsUsed = 0;
  std::int64_t dts = 0;
  std::size_t cttsRun = 0;
  std::uint64_t cttsUsed = 0;
  std::size_t stscRun = 0;
  std::uint64_t chunk = 0;         // the chunk of the last sample placed
  std::uint64_t chunkSamples = 0;  // the samples of that chunk
  std::uint64_t inChunk = 0;       // of them placed
  bool placed = false;             // a chunk has been entered
  FileOffset next = 0;             // where the next sample of the chunk starts
  std::size_t stssAt = 0;
};

// A movie fragment run of the track: the first sample it holds (an index
// in the track) and that sample's decode time.
struct Run {
  std::uint32_t row = 0;  // in trunTable
  std::uint64_t first = 0;
  std::uint64_t samples = 0;
  std::int64_t dts = 0;
  FileOffset entriesAt = 0;  // the first entry's file offset
  FileOffset headerAt = 0;   // the run's version, flags and count
};

class IsoTrackSamples final : public TrackSamples {
 public:
  IsoTrackSamples(const Document& doc, const IsoTrack& track) : doc_(doc), t_(doc.iso->tables) {
    trackId = track.trackId;
    kind = KindOf(track);
    timescale = track.timescale;
    Gather(track);
    MakeEdits(track);
    MakeRuns();
  }

  std::uint64_t count() const override { return tableCount_ + fragmentCount_; }
  std::unique_ptr<SampleCursor> From(std::uint64_t n) const override;
  TrackTimeline Measure() const override;
  std::unique_ptr<ChunkCursor> Chunks() const override;
  std::size_t CheckpointBytes() const override {
    return TrackSamples::CheckpointBytes() + checkpoints_.capacity() * sizeof(TableState);
  }
  const TableState& CheckpointBefore(std::uint64_t n) const {
    static const TableState kStart{};
    if (n < kCheckpointStride) return kStart;
    EnsureCheckpoints();
    return checkpoints_[static_cast<std::size_t>(n / kCheckpointStride)];
  }

  // ---- The sample table ----
  bool StepTable(TableState& st, Sample& s) const;
  void SkipTable(TableState& st, std::uint64_t k) const;
  void EnterChunk(TableState& st) const;
  std::uint64_t SizesOf(std::uint64_t first, std::uint64_t n, std::uint64_t inChunk) const;
  // ---- The fragments ----
  void FragmentSample(const Run& run, std::uint64_t e, FileOffset at, std::int64_t dts,
                      Sample& s) const;
  std::uint64_t EntryValue(const TrunRecord& r, std::uint64_t e, std::uint32_t field,
                           std::uint32_t fallback) const;

  std::uint64_t tableCount_ = 0;
  std::uint64_t fragmentCount_ = 0;
  std::vector<Run> runs_;
  std::vector<TableState> checkpoints_;

 private:
  void Gather(const IsoTrack& track);
  void MakeEdits(const IsoTrack& track);
  void MakeRuns();
  void MakeCheckpoints() override;
  // The table part's time facts, added up run by run.
  void MeasureTable(TrackTimeline& t, std::int64_t& minCts, std::int64_t& maxEnd) const;
  // The presented span of composition times [from, to) after the edit list.
  bool PresentSpan(std::int64_t from, std::int64_t to, std::int64_t& start, std::int64_t& end) const;
  void Present(Sample& s) const;
  FileOffset PayloadOf(std::int32_t node) const {
    return node >= 0 ? doc_.registry.iso[static_cast<std::size_t>(node)].span().payloadOffset() : 0;
  }
  FileOffset ChunkOffset(std::uint64_t c) const {
    return stco_ ? FileOffset{stco_->chunkOffsets[static_cast<std::size_t>(c)]}
                 : co64_->chunkOffsets[static_cast<std::size_t>(c)];
  }

  friend class IsoCursor;
  friend class IsoChunks;

  const Document& doc_;
  const IsoTables& t_;
  // The sample table's columns and where their entries lie in the file.
  const SttsRecord* stts_ = nullptr;
  const StscRecord* stsc_ = nullptr;
  const StcoRecord* stco_ = nullptr;
  const Co64Record* co64_ = nullptr;
  const StszRecord* stsz_ = nullptr;
  const StssRecord* stss_ = nullptr;
  std::span<const std::uint8_t> ctts_, sdtp_, stz2_;
  std::uint32_t stz2Bits_ = 0;
  // Sound whose stsz counts frames (QuickTime, sample size 1): the bytes of
  // its samples come from the sound description.
  const SoundLayout* sound_ = nullptr;
  bool framed_ = false;
  std::uint64_t chunkCount_ = 0;
  FileOffset sttsAt_ = 0, cttsAt_ = 0, stscAt_ = 0, chunkAt_ = 0, stszAt_ = 0, stssAt_ = 0,
             sdtpAt_ = 0;
  std::uint32_t chunkWidth_ = 4;
  std::vector<Edit> edits_;
  bool hasEdits_ = false;
};

void IsoTrackSamples::Gather(const IsoTrack& track) {
  const IsoTrackBoxes& b = track.boxes;
  const auto& reg = doc_.registry.iso;
  const auto row = [&](std::int32_t node) { return reg[static_cast<std::size_t>(node)].tableIndex; };
  if (b.stts >= 0) {
    stts_ = &t_.sttsTable.At(row(b.stts));
    sttsAt_ = PayloadOf(b.stts) + 8;
  }
  if (b.stsc >= 0) {
    stsc_ = &t_.stscTable.At(row(b.stsc));
    stscAt_ = PayloadOf(b.stsc) + 8;
  }
  if (b.stco >= 0) {
    stco_ = &t_.stcoTable.At(row(b.stco));
    chunkCount_ = stco_->chunkOffsets.size();
    chunkAt_ = PayloadOf(b.stco) + 8;
  } else if (b.co64 >= 0) {
    co64_ = &t_.co64Table.At(row(b.co64));
    chunkCount_ = co64_->chunkOffsets.size();
    chunkAt_ = PayloadOf(b.co64) + 8;
    chunkWidth_ = 8;
  }
  if (b.stss >= 0) {
    stss_ = &t_.stssTable.At(row(b.stss));
    stssAt_ = PayloadOf(b.stss) + 8;
  }
  const auto listed = [&](std::int32_t node) -> const ListedRecord& {
    return t_.listedTable.At(row(node));
  };
  if (b.ctts >= 0) {
    ctts_ = KeptBytes(t_.listedEntries, listed(b.ctts).entries);
    cttsAt_ = PayloadOf(b.ctts) + 8;
  }
  if (b.sdtp >= 0) {
    sdtp_ = KeptBytes(t_.listedEntries, listed(b.sdtp).entries);
    sdtpAt_ = PayloadOf(b.sdtp) + 4;
  }
  std::uint64_t sizes = 0;  // the samples whose size is known
  if (b.stsz >= 0) {
    stsz_ = &t_.stszTable.At(row(b.stsz));
    stszAt_ = PayloadOf(b.stsz);
    sizes = stsz_->sampleSize != 0 ? stsz_->sampleCount : stsz_->sizes.size();
    sound_ = &track.sound;
    framed_ = stsz_->sampleSize != 0 &&
              ConstantSizeBytes(track.sound, stsz_->sampleSize, 1) != stsz_->sampleSize;
  } else if (b.stz2 >= 0) {
    const ListedRecord& r = listed(b.stz2);
    stz2Bits_ = static_cast<std::uint32_t>(r.head[0]);
    if (stz2Bits_ == 4 || stz2Bits_ == 8 || stz2Bits_ == 16) {
      stz2_ = KeptBytes(t_.listedEntries, r.entries);
      stszAt_ = PayloadOf(b.stz2) + 12;
      sizes = std::min<std::uint64_t>(r.head[1], stz2_.size() * 8 / stz2Bits_);
    }
  }
  // The samples the chunks place: no more than stsc and stco give room for.
  std::uint64_t placed = 0;
  if (stsc_ && chunkCount_ > 0) {
    const auto& firsts = stsc_->firstChunks;
    for (std::size_t r = 0; r < firsts.size(); ++r) {
      const std::uint64_t from = std::max<std::uint64_t>(firsts[r], 1);
      const std::uint64_t to =
          r + 1 < firsts.size() ? std::min<std::uint64_t>(firsts[r + 1], chunkCount_ + 1)
                                : chunkCount_ + 1;
      if (to > from) placed = SatAdd(placed, SatMul(to - from, stsc_->samplesPerChunk[r]));
    }
  }
  tableCount_ = std::min(sizes, placed);
}

void IsoTrackSamples::MakeEdits(const IsoTrack& track) {
  if (track.boxes.elst < 0) return;
  const ListedRecord& r =
      t_.listedTable.At(doc_.registry.iso[static_cast<std::size_t>(track.boxes.elst)].tableIndex);
  const std::span<const std::uint8_t> bytes = KeptBytes(t_.listedEntries, r.entries);
  const bool wide = VersionOf(r.versionFlags) == 1;
  const std::uint32_t stride = wide ? 20 : 12;
  if (r.entries.entries == 0 || r.entries.stride != stride) return;
  hasEdits_ = true;
  // Segment durations are in the movie's timescale.
  const std::uint32_t movieScale =
      t_.mvhdTable.count > 0 ? t_.mvhdTable.At(0).timescale : 0;
  std::int64_t at = 0;
  for (std::size_t k = 0; k + stride <= bytes.size(); k += stride) {
    const std::uint8_t* p = bytes.data() + k;
    const std::uint64_t segment = LoadBe(p, wide ? 8 : 4);
    const std::int64_t mediaTime =
        std::clamp<std::int64_t>(wide ? static_cast<std::int64_t>(LoadBe(p + 8, 8))
                                      : static_cast<std::int32_t>(LoadBe(p + 4, 4)),
                                 -kTimeLimit, kTimeLimit);
    const std::int16_t rate = static_cast<std::int16_t>(LoadBe(p + (wide ? 16 : 8), 2));
    // In the media timescale, rounded down; without a movie timescale as given.
    std::uint64_t duration = segment;
    if (movieScale != 0 && timescale != 0)
      duration = SatAdd(SatMul(segment / movieScale, timescale),
                        segment % movieScale * timescale / movieScale);
    duration = std::min<std::uint64_t>(duration, std::numeric_limits<std::int64_t>::max() / 4);
    if (mediaTime < 0) {  // an empty edit: the movie shows nothing of this track
      at = After(at, duration);
      continue;
    }
    edits_.push_back({mediaTime, duration, at, segment == 0, rate == 0});
    at = After(at, duration);
  }
}

void IsoTrackSamples::MakeRuns() {
  const auto& reg = doc_.registry.iso;
  const std::uint64_t fileSize = doc_.file.fileSize;
  std::uint64_t first = tableCount_;
  // A fragment without tfdt goes on where the track's samples so far end.
  std::int64_t end = 0;
  if (stts_ && tableCount_ > 0) {
    end = static_cast<std::int64_t>(std::min<std::uint64_t>(
        stts_->durationTotal, std::numeric_limits<std::int64_t>::max() / 4));
  }
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const IsoNodeEntry& e = reg[i];
    if (e.type != FourCC("trun")) continue;
    const TrunRecord& r = t_.trunTable.At(e.tableIndex);
    if (r.trackId != trackId || r.trackId == 0) continue;
    const std::uint32_t flags = FlagsOf(r.versionFlags);
    std::uint64_t samples = r.entries;
    if (TrunEntryWidth(flags) == 0) {
      // Every sample takes the defaults: as many as the file could hold.
      const std::uint64_t room = r.defaultSize != 0 ? fileSize / r.defaultSize + 1 : 1u << 20;
      samples = std::min<std::uint64_t>(r.sampleCount, room);
    }
    Run run;
    run.row = static_cast<std::uint32_t>(e.tableIndex);
    run.first = first;
    run.samples = samples;
    run.dts = r.timed ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                            r.decodeStart, std::numeric_limits<std::int64_t>::max() / 4))
                      : end;
    run.headerAt = e.span().payloadOffset();
    run.entriesAt = run.headerAt + TrunEntriesAt(flags);
    // The run's end: its samples' durations added up.
    std::uint64_t duration = 0;
    if (flags & kTrunDuration) {
      for (std::uint64_t k = 0; k < samples; ++k)
        duration += EntryValue(r, k, kTrunDuration, r.defaultDuration);
    } else {
      duration = SatMul(samples, r.defaultDuration);
    }
    end = run.dts + static_cast<std::int64_t>(
                        std::min<std::uint64_t>(duration, std::numeric_limits<std::int64_t>::max() / 4));
    first = SatAdd(first, samples);
    runs_.push_back(run);
  }
  fragmentCount_ = first - tableCount_;
}

// The value of one field of entry e of a run (the default when the run's
// entries do not carry it).
std::uint64_t IsoTrackSamples::EntryValue(const TrunRecord& r, std::uint64_t e,
                                          std::uint32_t field, std::uint32_t fallback) const {
  const std::uint32_t flags = FlagsOf(r.versionFlags);
  if ((flags & field) == 0 || e >= r.entries) return fallback;
  std::uint32_t at = 0;
  for (std::uint32_t f : {kTrunDuration, kTrunSize, kTrunFlags, kTrunCompositionOffset}) {
    if (f == field) break;
    if (flags & f) ++at;
  }
  const std::uint32_t stride = TrunEntryWidth(flags) / 4;
  return t_.fragments.trunValues[r.valuesAt + e * stride + at];
}

// The bytes of samples [first, first + n) of the sample table, the first
// `inChunk` samples into its chunk.
std::uint64_t IsoTrackSamples::SizesOf(std::uint64_t first, std::uint64_t n,
                                       std::uint64_t inChunk) const {
  if (stsz_) {
    if (framed_)
      return ConstantSizeBytes(*sound_, stsz_->sampleSize, inChunk + n) -
             ConstantSizeBytes(*sound_, stsz_->sampleSize, inChunk);
    if (stsz_->sampleSize != 0) return std::uint64_t{stsz_->sampleSize} * n;
    std::uint64_t sum = 0;
    const auto& sizes = stsz_->sizes;
    for (std::uint64_t i = first; i < first + n; ++i) sum += sizes[static_cast<std::size_t>(i)];
    return sum;
  }
  std::uint64_t sum = 0;
  for (std::uint64_t i = first; i < first + n; ++i) {
    const std::uint64_t bit = i * stz2Bits_;
    const std::uint8_t* p = stz2_.data() + bit / 8;
    sum += stz2Bits_ == 4 ? (bit % 8 == 0 ? p[0] >> 4 : p[0] & 0x0F) : LoadBe(p, stz2Bits_ / 8);
  }
  return sum;
}

// The next chunk that holds samples (the first, before any): its run of
// stsc, its samples, its offset; past the last chunk when none is left.
void IsoTrackSamples::EnterChunk(TableState& st) const {
  const auto& firsts = stsc_->firstChunks;
  for (;;) {
    if (st.placed) ++st.chunk;
    st.placed = true;
    if (st.chunk >= chunkCount_) return;
    while (st.stscRun + 1 < firsts.size() && firsts[st.stscRun + 1] <= st.chunk + 1) ++st.stscRun;
    st.chunkSamples = firsts[st.stscRun] <= st.chunk + 1 ? stsc_->samplesPerChunk[st.stscRun] : 0;
    st.inChunk = 0;
    st.next = ChunkOffset(st.chunk);
    if (st.chunkSamples > 0) return;
  }
}

// Where k steps of StepTable would leave `st`, run by run and chunk by
// chunk: the sizes are added up only inside the chunk the steps end in.
void IsoTrackSamples::SkipTable(TableState& st, std::uint64_t k) const {
  if (stts_) {
    const auto& counts = stts_->sampleCounts;
    for (std::uint64_t left = k; left > 0;) {
      while (st.sttsRun < counts.size() && st.sttsUsed >= counts[st.sttsRun]) {
        ++st.sttsRun;
        st.sttsUsed = 0;
      }
      if (st.sttsRun >= counts.size()) break;
      const std::uint64_t m = std::min<std::uint64_t>(left, counts[st.sttsRun] - st.sttsUsed);
      st.dts = After(st.dts, SatMul(m, stts_->sampleDeltas[st.sttsRun]));
      st.sttsUsed += m;
      left -= m;
    }
  }
  const std::size_t cttsRuns = ctts_.size() / 8;
  for (std::uint64_t left = k; left > 0;) {
    while (st.cttsRun < cttsRuns && st.cttsUsed >= LoadBe(ctts_.data() + 8 * st.cttsRun, 4)) {
      ++st.cttsRun;
      st.cttsUsed = 0;
    }
    if (st.cttsRun >= cttsRuns) break;
    const std::uint64_t m =
        std::min<std::uint64_t>(left, LoadBe(ctts_.data() + 8 * st.cttsRun, 4) - st.cttsUsed);
    st.cttsUsed += m;
    left -= m;
  }
  for (std::uint64_t left = k; left > 0;) {
    if (!st.placed || st.inChunk >= st.chunkSamples) {
      EnterChunk(st);
      if (st.chunk >= chunkCount_) break;
    }
    const std::uint64_t m = std::min<std::uint64_t>(left, st.chunkSamples - st.inChunk);
    // A chunk stepped through to its end is left for the next one's offset.
    if (m < st.chunkSamples - st.inChunk) st.next += SizesOf(st.index + (k - left), m, st.inChunk);
    st.inChunk += m;
    left -= m;
  }
  if (stss_) {
    const auto& numbers = stss_->sampleNumbers;
    while (st.stssAt < numbers.size() && numbers[st.stssAt] < st.index + k) ++st.stssAt;
  }
  st.index += k;
}

void IsoTrackSamples::MakeCheckpoints() {
  TableState st;
  for (std::uint64_t n = 0; n < tableCount_; n += kCheckpointStride) {
    checkpoints_.push_back(st);
    checkpointTimes_.push_back(st.dts);
    SkipTable(st, std::min<std::uint64_t>(kCheckpointStride, tableCount_ - n));
  }
  // The fragments' checkpoints go on at the same stride: the decode time of
  // every kCheckpointStride-th sample, added up through its run.
  std::uint64_t next = (tableCount_ + kCheckpointStride - 1) / kCheckpointStride * kCheckpointStride;
  for (const Run& run : runs_) {
    const std::uint64_t end = run.first + run.samples;
    if (next >= end) continue;
    const TrunRecord& r = t_.trunTable.At(static_cast<std::int32_t>(run.row));
    std::int64_t dts = run.dts;
    for (std::uint64_t k = run.first; next < end; next += kCheckpointStride) {
      for (; k < next; ++k)
        dts = After(dts, EntryValue(r, k - run.first, kTrunDuration, r.defaultDuration));
      checkpointTimes_.push_back(dts);
    }
  }
}

// The next sample of the sample table from `st`.
bool IsoTrackSamples::StepTable(TableState& st, Sample& s) const {
  if (st.index >= tableCount_) return false;
  s.Reset(st.index);
  // Decode time and duration: the stts run holding the sample.
  if (stts_) {
    const auto& counts = stts_->sampleCounts;
    while (st.sttsRun < counts.size() && st.sttsUsed >= counts[st.sttsRun]) {
      ++st.sttsRun;
      st.sttsUsed = 0;
    }
    s.dts = st.dts;
    if (st.sttsRun < counts.size()) {
      s.duration = stts_->sampleDeltas[st.sttsRun];
      s.AddSource(sttsAt_ + 8 * std::uint64_t{st.sttsRun}, 8);
      ++st.sttsUsed;
      st.dts = After(st.dts, s.duration);
    }
  }
  // Composition offset: the ctts run (signed, as players read both versions).
  s.cts = s.dts;
  if (!ctts_.empty()) {
    const std::size_t runs = ctts_.size() / 8;
    while (st.cttsRun < runs && st.cttsUsed >= LoadBe(ctts_.data() + 8 * st.cttsRun, 4)) {
      ++st.cttsRun;
      st.cttsUsed = 0;
    }
    if (st.cttsRun < runs) {
      s.cts = s.dts + static_cast<std::int32_t>(LoadBe(ctts_.data() + 8 * st.cttsRun + 4, 4));
      s.AddSource(cttsAt_ + 8 * std::uint64_t{st.cttsRun}, 8);
      ++st.cttsUsed;
    }
  }
  // Place: the chunk holding the sample, by the stsc runs.
  if (!st.placed || st.inChunk >= st.chunkSamples) EnterChunk(st);
  // Size.
  if (stsz_) {
    if (stsz_->sampleSize != 0) {
      // Sound counted in frames takes its bytes from the sound description.
      s.size = framed_ ? SizesOf(st.index, 1, st.inChunk) : stsz_->sampleSize;
      s.AddSource(stszAt_ + 4, 4);
    } else {
      s.size = stsz_->sizes[static_cast<std::size_t>(st.index)];
      s.AddSource(stszAt_ + 12 + 4 * st.index, 4);
    }
  } else if (!stz2_.empty()) {
    const std::uint64_t bit = st.index * stz2Bits_;
    const std::uint8_t* p = stz2_.data() + bit / 8;
    s.size = stz2Bits_ == 4 ? (bit % 8 == 0 ? p[0] >> 4 : p[0] & 0x0F)
                            : LoadBe(p, stz2Bits_ / 8);
    s.AddSource(stszAt_ + bit / 8, stz2Bits_ == 16 ? 2 : 1);
  }
  s.chunk = st.chunk;
  if (st.chunk < chunkCount_) {
    s.offset = st.next;
    s.AddSource(stscAt_ + 12 * std::uint64_t{st.stscRun}, 12);
    s.AddSource(chunkAt_ + chunkWidth_ * st.chunk, chunkWidth_);
    st.next += s.size;
    ++st.inChunk;
  }
  // Sync: listed in stss, or every sample without one.
  if (stss_) {
    const auto& numbers = stss_->sampleNumbers;
    while (st.stssAt < numbers.size() && numbers[st.stssAt] < st.index + 1) ++st.stssAt;
    s.key = st.stssAt < numbers.size() && numbers[st.stssAt] == st.index + 1;
    if (s.key) s.AddSource(stssAt_ + 4 * std::uint64_t{st.stssAt}, 4);
  } else {
    s.key = true;
  }
  if (st.index < sdtp_.size()) {
    const std::uint8_t d = sdtp_[static_cast<std::size_t>(st.index)];
    s.dependencies = true;
    s.dependsOn = d >> 4 & 3;
    s.isDependedOn = d >> 2 & 3;
    s.hasRedundancy = d & 3;
    s.AddSource(sdtpAt_ + st.index, 1);
  }
  Present(s);
  ++st.index;
  return true;
}

void IsoTrackSamples::FragmentSample(const Run& run, std::uint64_t e, FileOffset at,
                                     std::int64_t dts, Sample& s) const {
  const TrunRecord& r = t_.trunTable.At(static_cast<std::int32_t>(run.row));
  const std::uint32_t flags = FlagsOf(r.versionFlags);
  s.Reset(run.first + e);
  s.dts = dts;
  s.duration = EntryValue(r, e, kTrunDuration, r.defaultDuration);
  s.size = EntryValue(r, e, kTrunSize, r.defaultSize);
  std::uint32_t sampleFlags = static_cast<std::uint32_t>(EntryValue(r, e, kTrunFlags, r.defaultFlags));
  if (e == 0 && (flags & kTrunFirstSampleFlags)) sampleFlags = r.firstSampleFlags;
  TakeSampleFlags(sampleFlags, s);
  s.cts = dts + static_cast<std::int32_t>(EntryValue(r, e, kTrunCompositionOffset, 0));
  s.offset = at;
  s.chunk = static_cast<std::uint64_t>(&run - runs_.data());  // the run's number in the track
  s.fragment = r.moof;
  const std::uint32_t width = TrunEntryWidth(flags);
  if (width != 0 && e < r.entries)
    s.AddSource(run.entriesAt + e * width, width);
  else
    s.AddSource(run.headerAt, 8);
  Present(s);
}

// The presentation time after the edit list: the first edit that shows the
// sample's composition time places it.
void IsoTrackSamples::Present(Sample& s) const {
  s.pts = s.cts;
  s.presented = true;
  if (!hasEdits_) return;
  const std::uint64_t length = std::max<std::uint64_t>(s.duration, 1);
  for (const Edit& e : edits_) {
    bool shows;
    if (e.dwell)
      shows = s.cts <= e.mediaTime && s.cts + static_cast<std::int64_t>(length) > e.mediaTime;
    else
      shows = s.cts + static_cast<std::int64_t>(length) > e.mediaTime &&
              (e.open || s.cts < e.mediaTime + static_cast<std::int64_t>(e.duration));
    if (!shows) continue;
    s.pts = e.movieStart + (e.dwell ? 0 : s.cts - e.mediaTime);
    return;
  }
  s.presented = false;
  s.pts = 0;
}

bool IsoTrackSamples::PresentSpan(std::int64_t from, std::int64_t to, std::int64_t& start,
                                  std::int64_t& end) const {
  if (!hasEdits_) {
    start = from;
    end = to;
    return true;
  }
  bool any = false;
  for (const Edit& e : edits_) {
    const std::int64_t lo = std::max(from, e.mediaTime);
    const std::int64_t hi =
        e.open ? to : std::min(to, e.mediaTime + static_cast<std::int64_t>(e.duration));
    if (e.dwell ? (from > e.mediaTime || to <= e.mediaTime) : lo >= hi) continue;
    const std::int64_t a = e.movieStart + (e.dwell ? 0 : lo - e.mediaTime);
    const std::int64_t b = e.dwell ? e.movieStart + static_cast<std::int64_t>(e.duration)
                                   : e.movieStart + (hi - e.mediaTime);
    start = any ? std::min(start, a) : a;
    end = any ? std::max(end, b) : b;
    any = true;
  }
  return any;
}

// The sample table's samples in segments where both the stts run and the
// ctts run stay the same: a segment of k samples from decode time d with
// delta x and offset o composes from d + o to d + o + k x.
void IsoTrackSamples::MeasureTable(TrackTimeline& t, std::int64_t& minCts,
                                   std::int64_t& maxEnd) const {
  const auto& counts = stts_->sampleCounts;
  const auto& deltas = stts_->sampleDeltas;
  const std::size_t sttsRuns = counts.size(), cttsRuns = ctts_.size() / 8;
  std::size_t si = 0, ci = 0;
  std::uint64_t sUsed = 0, cUsed = 0, index = 0, left = tableCount_;
  std::int64_t dts = 0;
  bool first = true;
  while (left > 0) {
    while (si < sttsRuns && sUsed >= counts[si]) {
      ++si;
      sUsed = 0;
    }
    while (ci < cttsRuns && cUsed >= LoadBe(ctts_.data() + 8 * ci, 4)) {
      ++ci;
      cUsed = 0;
    }
    std::uint64_t k = left;
    std::uint32_t delta = 0;
    if (si < sttsRuns) {
      k = std::min<std::uint64_t>(k, counts[si] - sUsed);
      delta = deltas[si];
    }
    std::int64_t offset = 0;
    if (ci < cttsRuns) {
      k = std::min<std::uint64_t>(k, LoadBe(ctts_.data() + 8 * ci, 4) - cUsed);
      offset = static_cast<std::int32_t>(LoadBe(ctts_.data() + 8 * ci + 4, 4));
    }
    const std::int64_t span = Held(SatMul(k, delta));
    if (first) {
      t.firstDuration = Seconds(delta);
      minCts = dts + offset;
      maxEnd = dts + offset + span;
      first = false;
    }
    minCts = std::min(minCts, dts + offset);
    maxEnd = std::max(maxEnd, dts + offset + span);
    if (delta == 0) {
      // Durations of 0; the track's last sample may have one.
      const bool last = fragmentCount_ == 0 && k == left;
      const std::uint64_t zeros = last ? k - 1 : k;
      if (zeros > 0) {
        const FileOffset at = si < sttsRuns ? sttsAt_ + 8 * std::uint64_t{si} : sttsAt_ - 8;
        t.zeroDuration.Note(index, at, 0);
        t.zeroDuration.count += zeros - 1;
      }
    }
    dts = std::min(dts + span, kTimeLimit);
    index += k;
    left -= k;
    if (si < sttsRuns) sUsed += k;
    if (ci < cttsRuns) cUsed += k;
  }
}

TrackTimeline IsoTrackSamples::Measure() const {
  if (tableCount_ == 0 || !stts_) return TrackSamples::Measure();
  TrackTimeline t;
  t.samples = count();
  std::int64_t minCts = 0, maxEnd = 0;
  MeasureTable(t, minCts, maxEnd);
  std::int64_t start = 0, end = 0;
  if (PresentSpan(minCts, maxEnd, start, end)) {
    t.presented = true;
    t.start = Seconds(start);
    t.end = Seconds(end);
  }
  t.minCts = minCts;
  if (minCts > 0) t.delay = Seconds(minCts);
  if (fragmentCount_ == 0) return t;
  // The fragments' samples one by one, after the table's.
  const TrackTimeline f = MeasureTrack(*this, tableCount_);
  t.fragmented = true;
  t.minCts = std::min(t.minCts, f.minCts);
  t.backwards = f.backwards;
  t.zeroDuration.count += f.zeroDuration.count;
  if (t.zeroDuration.count == f.zeroDuration.count) t.zeroDuration = f.zeroDuration;
  if (f.presented) {
    t.start = t.presented ? std::min(t.start, f.start) : f.start;
    t.end = t.presented ? std::max(t.end, f.end) : f.end;
    t.presented = true;
  }
  return t;
}

// The chunks of the sample table, their decode times stepped through the
// stts runs; then the fragments' runs, each a chunk.
class IsoChunks final : public ChunkCursor {
 public:
  explicit IsoChunks(const IsoTrackSamples& track) : track_(track), left_(track.tableCount_) {}

  bool Next(SampleChunk& chunk) override {
    const auto& firsts = track_.stsc_->firstChunks;
    while (c_ < track_.chunkCount_ && left_ > 0) {
      const std::uint64_t c = c_++;
      while (run_ + 1 < firsts.size() && firsts[run_ + 1] <= c + 1) ++run_;
      const std::uint64_t n =
          firsts[run_] <= c + 1 ? std::min<std::uint64_t>(track_.stsc_->samplesPerChunk[run_], left_)
                                : 0;
      if (n == 0) continue;
      chunk.offset = track_.ChunkOffset(c);
      chunk.firstDts = dts_;
      Advance(n - 1);
      chunk.lastDts = dts_;
      Advance(1);
      left_ -= n;
      return true;
    }
    if (track_.fragmentCount_ == 0) return false;
    if (!runs_) runs_ = std::make_unique<GroupedRuns>(track_.From(track_.tableCount_));
    return runs_->Next(chunk);
  }

 private:
  // Samples of one run, as one chunk.
  class GroupedRuns {
   public:
    explicit GroupedRuns(std::unique_ptr<SampleCursor> samples) : samples_(std::move(samples)) {
      pending_ = samples_->Next(s_);
    }
    bool Next(SampleChunk& c) {
      if (!pending_) return false;
      c = {s_.offset, s_.dts, s_.dts};
      const std::uint64_t run = s_.chunk;
      while ((pending_ = samples_->Next(s_)) && s_.chunk == run) c.lastDts = s_.dts;
      return true;
    }

   private:
    std::unique_ptr<SampleCursor> samples_;
    Sample s_;
    bool pending_ = false;
  };

  // The decode time n samples on.
  void Advance(std::uint64_t n) {
    const auto& counts = track_.stts_->sampleCounts;
    const auto& deltas = track_.stts_->sampleDeltas;
    while (n > 0) {
      while (si_ < counts.size() && used_ >= counts[si_]) {
        ++si_;
        used_ = 0;
      }
      if (si_ >= counts.size()) return;
      const std::uint64_t k = std::min<std::uint64_t>(n, counts[si_] - used_);
      dts_ = std::min(dts_ + Held(SatMul(k, deltas[si_])), kTimeLimit);
      used_ += k;
      n -= k;
    }
  }

  const IsoTrackSamples& track_;
  std::uint64_t left_;
  std::uint64_t c_ = 0;
  std::size_t run_ = 0;
  std::size_t si_ = 0;
  std::uint64_t used_ = 0;
  std::int64_t dts_ = 0;
  std::unique_ptr<GroupedRuns> runs_;
};

std::unique_ptr<ChunkCursor> IsoTrackSamples::Chunks() const {
  if (tableCount_ == 0 || !stts_) return TrackSamples::Chunks();
  return std::make_unique<IsoChunks>(*this);
}

class IsoCursor final : public SampleCursor {
 public:
  IsoCursor(const IsoTrackSamples& track, std::uint64_t n) : track_(track) {
    if (n < track.tableCount_) {
      table_ = track.CheckpointBefore(n);
      Sample skip;
      while (table_.index < n && track.StepTable(table_, skip)) {
      }
      return;
    }
    inRuns_ = true;
    // The run holding sample n, then its entries before n.
    const auto& runs = track.runs_;
    const auto it = std::upper_bound(runs.begin(), runs.end(), n,
                                     [](std::uint64_t v, const Run& r) { return v < r.first; });
    run_ = it == runs.begin() ? runs.size() : static_cast<std::size_t>(it - runs.begin()) - 1;
    if (run_ >= runs.size() || n >= runs[run_].first + runs[run_].samples) {
      run_ = runs.size();
      return;
    }
    EnterRun();
    while (entry_ < n - runs[run_].first) Advance();
  }

  bool Next(Sample& s) override {
    const auto& runs = track_.runs_;
    if (!inRuns_) {
      if (track_.StepTable(table_, s)) return true;
      inRuns_ = true;
      run_ = 0;
      if (!runs.empty()) EnterRun();
    }
    while (run_ < runs.size() && entry_ >= runs[run_].samples) {
      ++run_;
      if (run_ < runs.size()) EnterRun();
    }
    if (run_ >= runs.size()) return false;
    track_.FragmentSample(runs[run_], entry_, at_, dts_, s);
    Advance();
    return true;
  }

 private:
  void EnterRun() {
    const Run& run = track_.runs_[run_];
    const TrunRecord& r = track_.t_.trunTable.At(static_cast<std::int32_t>(run.row));
    entry_ = 0;
    at_ = r.dataStart;
    dts_ = run.dts;
  }
  void Advance() {
    const Run& run = track_.runs_[run_];
    const TrunRecord& r = track_.t_.trunTable.At(static_cast<std::int32_t>(run.row));
    at_ += track_.EntryValue(r, entry_, kTrunSize, r.defaultSize);
    dts_ = After(dts_, track_.EntryValue(r, entry_, kTrunDuration, r.defaultDuration));
    ++entry_;
  }

  const IsoTrackSamples& track_;
  TableState table_;
  bool inRuns_ = false;  // past the sample table, in the fragments' runs
  std::size_t run_ = 0;
  std::uint64_t entry_ = 0;
  FileOffset at_ = 0;
  std::int64_t dts_ = 0;
};

std::unique_ptr<SampleCursor> IsoTrackSamples::From(std::uint64_t n) const {
  return std::make_unique<IsoCursor>(*this, n);
}

}  // namespace

std::vector<std::unique_ptr<TrackSamples>> IsoSampleTracks(const Document& doc) {
  std::vector<std::unique_ptr<TrackSamples>> out;
  if (!doc.iso) return out;
  for (const IsoTrack& track : doc.iso->tracks)
    out.push_back(std::make_unique<IsoTrackSamples>(doc, track));
  return out;
}

}  // namespace tav
