#include "avi/samples.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "avi/movi_scan.h"
#include "avi/stream_clock.h"
#include "avi/tables.h"
#include "base/bytes.h"
#include "base/file_access.h"
#include "core/document.h"

namespace tav {
namespace {

// The entries a cursor reads from the file at a time.
constexpr std::uint32_t kBlockEntries = 4096;

// AVIIF_KEYFRAME in an idx1 entry's flags; in a standard index entry's
// size, bit 31 marks a frame that is no key frame.
constexpr std::uint32_t kIdx1KeyFrame = 0x10;
constexpr std::uint32_t kStandardDelta = 0x80000000u;

// One list of index entries the stream's samples come from: an idx1 chunk
// (16-byte entries of every stream; this stream's picked by their id), a
// standard index chunk (entries of this stream only), or the chunks a scan
// of the movi lists found (records of every stream, held in memory).
struct IndexPart {
  FileOffset entriesAt = 0;  // the first entry's file offset
  std::uint64_t entries = 0;
  std::uint32_t stride = 16;
  FileOffset base = 0;    // what the entries' offsets count from
  bool standard = false;  // a standard index: offsets name the data, not the header
  const ScannedChunk* scanned = nullptr;  // the scan's records, in place of the file
};

// Where a cursor stands: the part and entry it reads next, the samples
// before it, and their bytes (the times of a stream of fixed-size samples
// count bytes).
struct Place {
  std::size_t part = 0;
  std::uint64_t entry = 0;
  std::uint64_t index = 0;
  StreamClock clock;  // the time of the next sample
};

class AviStreamSamples final : public TrackSamples {
 public:
  AviStreamSamples(const Document& doc, std::int32_t stream) : path_(doc.file.fullName) {
    const AviState& avi = *doc.avi;
    const StrhRecord& r = avi.strh[static_cast<std::size_t>(stream)];
    trackId = static_cast<std::uint32_t>(stream);
    kind = r.fccType == FourCC("vids")   ? TrackKind::kVideo
           : r.fccType == FourCC("auds") ? TrackKind::kAudio
                                         : TrackKind::kOther;
    if (r.dwRate != 0 && r.dwScale != 0) {
      timescale = r.dwRate;
      timeUnit = r.dwScale;
    }
    clock_ = StreamClock(r);
    // The two digits of the stream's chunk ids.
    digits_ = static_cast<std::uint32_t>('0' + stream / 10 % 10) << 24 |
              static_cast<std::uint32_t>('0' + stream % 10) << 16;
    handle_ = OpenFileHandle(path_);
    fileSize_ = doc.file.fileSize;
    if (!StandardParts(doc, stream)) Idx1Parts(doc);
    Count();
  }
  // A stream of a file without an index: the chunks a scan found.
  AviStreamSamples(const Document& doc, std::int32_t stream, std::shared_ptr<const MoviScan> scan)
      : AviStreamSamples(doc, stream) {
    if (indexed() || !scan || scan->chunks.empty()) return;
    parts_.clear();
    scan_ = std::move(scan);
    IndexPart part;
    part.scanned = scan_->chunks.data();
    part.entries = scan_->chunks.size();
    part.stride = sizeof(ScannedChunk);
    parts_.push_back(part);
    checkpoints_.clear();
    checkpointTimes_.clear();
    Count();
  }
  // Whether an index gave any entry.
  bool indexed() const {
    return std::any_of(parts_.begin(), parts_.end(), [](const IndexPart& p) { return p.entries > 0; });
  }

  std::uint64_t count() const override { return count_; }
  std::unique_ptr<SampleCursor> From(std::uint64_t n) const override;

  // Reads entries [from, from + n) of a part (n at most kBlockEntries);
  // the view holds the whole entries read.
  ByteView ReadEntries(const IndexPart& part, std::uint64_t from, std::uint64_t n,
                       ScratchBuffer& block) const {
    n = std::min(n, part.entries - std::min(part.entries, from));
    if (n == 0) return {};
    if (part.scanned)
      return ByteView({reinterpret_cast<const std::uint8_t*>(part.scanned + from),
                       static_cast<std::size_t>(n * part.stride)});
    const ByteView v = ReadView(handle_, block, static_cast<std::uint32_t>(n * part.stride),
                                part.entriesAt + from * part.stride);
    return v.view(0, v.size() / part.stride * part.stride);
  }
  // Room for a block of the widest entries.
  static ScratchBuffer Block() { return ScratchBuffer(kBlockEntries * 64); }

  // Whether an entry is one of this stream's samples; if so, fills `s`.
  bool Take(const IndexPart& part, const std::uint8_t* e, std::uint64_t entry, Place& at,
            Sample& s) const {
    const ByteView v({e, part.stride});
    std::uint32_t size = 0;
    FileOffset offset = 0;
    bool key = false;
    if (part.scanned) {
      ScannedChunk c;
      std::memcpy(&c, e, sizeof c);
      if ((c.id & 0xFFFF0000u) != digits_) return false;
      const std::uint32_t type = c.id & 0xFFFF;
      if (type == ('p' << 8 | 'c')) return false;
      size = c.size;
      offset = AddOffset(c.offset, 8);
      key = (c.flags & kScannedNotKey) == 0;
    } else if (part.standard) {
      const std::uint32_t word = v.u32le(4);
      size = word & ~kStandardDelta;
      key = (word & kStandardDelta) == 0;
      offset = AddOffset(part.base, v.u32le(0));
    } else {
      const std::uint32_t id = v.fourcc(0);
      if ((id & 0xFFFF0000u) != digits_) return false;
      const std::uint32_t type = id & 0xFFFF;
      // Palette changes and index chunks carry no sample.
      if (type == ('p' << 8 | 'c') || (id >> 24) == 'i') return false;
      key = (v.u32le(4) & kIdx1KeyFrame) != 0;
      size = v.u32le(12);
      offset = AddOffset(AddOffset(part.base, v.u32le(8)), 8);  // past the chunk header
    }
    s.Reset(at.index);
    s.offset = offset;
    s.size = size;
    s.key = key;
    s.chunk = entry;
    s.dts = static_cast<std::int64_t>(at.clock.now());
    s.duration = at.clock.DurationOf(size);
    s.cts = s.pts = s.dts;
    if (part.scanned)
      s.AddSource(offset - 8, 8);  // the chunk header that named it
    else
      s.AddSource(part.entriesAt + entry * part.stride, part.stride);
    ++at.index;
    at.clock.Advance(size);
    return true;
  }

  std::vector<IndexPart> parts_;
  std::vector<Place> checkpoints_;

 private:
  bool StandardParts(const Document& doc, std::int32_t stream);
  void Idx1Parts(const Document& doc);
  void Count();

  std::string path_;
  FileHandle handle_;
  std::uint64_t fileSize_ = 0;
  std::uint32_t digits_ = 0;
  StreamClock clock_;
  std::uint64_t count_ = 0;
  std::shared_ptr<const MoviScan> scan_;  // held while parts_ point into it
};

// The standard index chunks the stream's super index names (indx, an index
// of indexes), each read from its header.
bool AviStreamSamples::StandardParts(const Document& doc, std::int32_t stream) {
  const AviState& avi = *doc.avi;
  if (static_cast<std::size_t>(stream) >= avi.indx.size()) return false;
  const IndxRecord& super = avi.indx[static_cast<std::size_t>(stream)];
  if (super.bIndexType != 0 || super.entries.empty()) return false;
  for (const IndxEntry& e : super.entries) {
    if (e.qwOffset == 0 || e.qwOffset >= fileSize_) continue;
    ScratchBuffer head(32);
    const ByteView v = ReadView(handle_, head, 32, e.qwOffset);
    if (v.size() < 32) continue;
    const std::uint32_t longs = v.u16le(8);
    // An index of chunks (type 1) with at least offset and size per entry.
    if (v.u8(11) != 1 || longs < 2 || longs > 16) continue;
    const std::uint64_t cb = v.u32le(4);
    const std::uint32_t stride = 4u * longs;
    const std::uint64_t room = cb > 24 ? (cb - 24) / stride : 0;
    const std::uint64_t inFile = (fileSize_ - std::min<std::uint64_t>(fileSize_, e.qwOffset + 32)) / stride;
    IndexPart part;
    part.entriesAt = e.qwOffset + 32;
    part.entries = std::min<std::uint64_t>({v.u32le(12), room, inFile});
    part.stride = stride;
    part.base = v.u64le(20);
    part.standard = true;
    parts_.push_back(part);
  }
  return !parts_.empty();
}

// Every idx1 chunk of the file, its offsets counted from the start of the
// file or from the movi list of its RIFF part.
void AviStreamSamples::Idx1Parts(const Document& doc) {
  const AviState& avi = *doc.avi;
  for (std::size_t k = 0; k < avi.idx1.size(); ++k) {
    const Idx1Record& r = avi.idx1[k];
    IndexPart part;
    part.entriesAt = r.payloadOffset;
    part.entries = r.entries;
    if (!r.absolute) part.base = r.moviType;
    parts_.push_back(part);
  }
}

// One pass over the entries: the samples, and a checkpoint every
// kCheckpointStride of them.
void AviStreamSamples::Count() {
  Place at;
  at.clock = clock_;
  ScratchBuffer block = Block();
  Sample s;
  for (at.part = 0; at.part < parts_.size(); ++at.part) {
    const IndexPart& part = parts_[at.part];
    for (std::uint64_t first = 0; first < part.entries; first += kBlockEntries) {
      const ByteView v = ReadEntries(part, first, kBlockEntries, block);
      const std::uint64_t got = v.size() / part.stride;
      for (std::uint64_t k = 0; k < got; ++k) {
        Place before = at;
        before.entry = first + k;
        if (!Take(part, v.bytes().data() + k * part.stride, first + k, at, s)) continue;
        if (before.index % kCheckpointStride == 0) {
          checkpoints_.push_back(before);
          checkpointTimes_.push_back(s.dts);
        }
      }
      if (got < std::min<std::uint64_t>(kBlockEntries, part.entries - first)) break;
    }
  }
  count_ = at.index;
}

class AviCursor final : public SampleCursor {
 public:
  AviCursor(const AviStreamSamples& stream, std::uint64_t n) : stream_(stream) {
    if (n >= stream.count()) {
      at_.part = stream.parts_.size();
      return;
    }
    at_ = stream.checkpoints_[static_cast<std::size_t>(n / TrackSamples::kCheckpointStride)];
    Sample skip;
    while (at_.index < n && Next(skip)) {
    }
  }

  bool Next(Sample& s) override {
    const auto& parts = stream_.parts_;
    while (at_.part < parts.size()) {
      const IndexPart& part = parts[at_.part];
      while (at_.entry < part.entries) {
        if (at_.entry < blockFirst_ || at_.entry >= blockFirst_ + blockCount_ || blockPart_ != at_.part) {
          blockFirst_ = at_.entry;
          blockPart_ = at_.part;
          view_ = stream_.ReadEntries(part, at_.entry, kBlockEntries, block_);
          blockCount_ = view_.size() / part.stride;
          if (blockCount_ == 0) break;  // the file holds no more of them
        }
        const std::uint64_t entry = at_.entry++;
        if (stream_.Take(part, view_.bytes().data() + (entry - blockFirst_) * part.stride, entry, at_, s))
          return true;
      }
      ++at_.part;
      at_.entry = 0;
    }
    return false;
  }

 private:
  const AviStreamSamples& stream_;
  Place at_;
  ScratchBuffer block_ = AviStreamSamples::Block();
  ByteView view_;
  std::size_t blockPart_ = ~std::size_t{0};
  std::uint64_t blockFirst_ = 0, blockCount_ = 0;
};

std::unique_ptr<SampleCursor> AviStreamSamples::From(std::uint64_t n) const {
  return std::make_unique<AviCursor>(*this, n);
}

}  // namespace

bool MoviScanWanted(const Document& doc) {
  if (!doc.avi || doc.avi->moviScan) return false;
  const auto streams = std::min<std::size_t>(
      doc.avi->strh.size(), static_cast<std::size_t>(std::max(doc.avi->streamCount, 0)));
  if (streams == 0 || MoviScanOf(doc).movis.empty()) return false;
  for (std::size_t s = 0; s < streams; ++s)
    if (AviStreamSamples(doc, static_cast<std::int32_t>(s)).indexed()) return false;
  return true;
}

void KeepMoviScan(Document& doc, std::shared_ptr<const MoviScan> scan) {
  if (doc.avi) doc.avi->moviScan = std::move(scan);
}

std::vector<std::unique_ptr<TrackSamples>> AviSampleTracks(const Document& doc) {
  std::vector<std::unique_ptr<TrackSamples>> out;
  if (!doc.avi) return out;
  const auto streams = std::min<std::size_t>(
      doc.avi->strh.size(), static_cast<std::size_t>(std::max(doc.avi->streamCount, 0)));
  bool indexed = false;
  for (std::size_t s = 0; s < streams; ++s) {
    out.push_back(std::make_unique<AviStreamSamples>(doc, static_cast<std::int32_t>(s)));
    indexed = indexed || static_cast<const AviStreamSamples&>(*out.back()).indexed();
  }
  if (indexed || streams == 0) return out;
  // No stream has an index: the chunks of the movi lists, as a scan of
  // their headers finds them (the document's scan when one has run).
  std::shared_ptr<const MoviScan> scan = doc.avi->moviScan;
  if (!scan) scan = std::make_shared<const MoviScan>(ScanMovi(MoviScanOf(doc)));
  out.clear();
  for (std::size_t s = 0; s < streams; ++s)
    out.push_back(std::make_unique<AviStreamSamples>(doc, static_cast<std::int32_t>(s), scan));
  return out;
}

}  // namespace tav
