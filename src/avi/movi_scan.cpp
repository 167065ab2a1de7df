#include "avi/movi_scan.h"

#include <algorithm>

#include "avi/tables.h"
#include "base/bytes.h"
#include "base/file_access.h"
#include "core/document.h"

namespace tav {
namespace {

constexpr std::uint32_t kList = FourCC("LIST");
constexpr std::uint32_t kRec = FourCC("rec ");
constexpr std::uint32_t kJunk = FourCC("JUNK");

// A page of headers: the headers of small chunks come from one read, a
// large chunk costs one read of its header's page.
constexpr std::uint32_t kBlock = 4096;
// How often progress is told and the cancel flag polled, in bytes walked.
constexpr std::uint64_t kProgressStep = std::uint64_t{1} << 20;

bool Printable(std::uint32_t c) {
  return c >= 0x20 && c <= 0x7E;
}
bool Digit(std::uint32_t c) {
  return c >= '0' && c <= '9';
}

bool PrintableId(std::uint32_t id) {
  return Printable(id >> 24) && Printable(id >> 16 & 0xFF) && Printable(id >> 8 & 0xFF) &&
         Printable(id & 0xFF);
}

// What a resynchronising scan takes for a chunk header: a chunk of one of
// the streams (two digits below `streams`, a known suffix), that stream's
// index chunk, JUNK or a LIST, whose size keeps it inside the list.
bool PlausibleHeader(std::uint32_t id, std::uint32_t size, std::uint64_t room,
                     std::int32_t streams) {
  if (size > room) return false;
  if (id == kList || id == kJunk) return true;
  const std::uint32_t a = id >> 24, b = id >> 16 & 0xFF, c = id >> 8 & 0xFF, d = id & 0xFF;
  if (a == 'i' && b == 'x') {
    if (!Digit(c) || !Digit(d)) return false;
    return static_cast<std::int32_t>((c - '0') * 10 + (d - '0')) < streams;
  }
  if (!Digit(a) || !Digit(b)) return false;
  if (static_cast<std::int32_t>((a - '0') * 10 + (b - '0')) >= streams) return false;
  const std::uint32_t suffix = id & 0xFFFF;
  return suffix == ('d' << 8 | 'c') || suffix == ('d' << 8 | 'b') || suffix == ('w' << 8 | 'b') ||
         suffix == ('t' << 8 | 'x') || suffix == ('p' << 8 | 'c');
}

// Headers of one list's bytes [.., end), read a page at a time.
class PageReader {
 public:
  PageReader(const FileHandle& handle, std::uint64_t end) : handle_(handle), end_(end) {}

  // The n bytes at `at` (at + n <= end); empty when the file holds them not.
  ByteView At(std::uint64_t at, std::uint32_t n) {
    if (!Holds(at, n)) {
      const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlock, end_ - at));
      const ByteView got = ReadView(handle_, block_, count, at);
      start_ = at;
      length_ = got.size();
      ++reads_;
      if (!Holds(at, n)) return {};
    }
    return ByteView(std::span(block_.data() + (at - start_), n));
  }
  std::uint64_t reads() const { return reads_; }

 private:
  bool Holds(std::uint64_t at, std::uint64_t n) const {
    return at >= start_ && at - start_ + n <= length_;
  }
  const FileHandle& handle_;
  std::uint64_t end_;
  ScratchBuffer block_{kBlock};
  std::uint64_t start_ = 0;
  std::size_t length_ = 0;
  std::uint64_t reads_ = 0;
};

std::uint32_t UpperTag(std::uint32_t tag) {
  std::uint32_t upper = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    std::uint32_t c = tag >> shift & 0xFF;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    upper = upper << 8 | c;
  }
  return upper;
}

// The video of a compression tag (case aside): the tags ffmpeg's and the
// common VfW decoders take for each.
ScanVideo VideoOf(std::uint32_t tag) {
  struct Row {
    std::uint32_t tag;
    ScanVideo video;
  };
  static constexpr Row kRows[] = {
      {FourCC("FMP4"), ScanVideo::kMpeg4}, {FourCC("DIVX"), ScanVideo::kMpeg4},
      {FourCC("DX50"), ScanVideo::kMpeg4}, {FourCC("XVID"), ScanVideo::kMpeg4},
      {FourCC("MP4S"), ScanVideo::kMpeg4}, {FourCC("M4S2"), ScanVideo::kMpeg4},
      {FourCC("MP4V"), ScanVideo::kMpeg4}, {FourCC("UMP4"), ScanVideo::kMpeg4},
      {FourCC("3IV2"), ScanVideo::kMpeg4}, {FourCC("SMP4"), ScanVideo::kMpeg4},
      {FourCC("RMP4"), ScanVideo::kMpeg4}, {FourCC("DM4V"), ScanVideo::kMpeg4},
      {FourCC("BLZ0"), ScanVideo::kMpeg4}, {FourCC("DIVF"), ScanVideo::kMpeg4},
      {FourCC("XVIX"), ScanVideo::kMpeg4}, {FourCC("DXGM"), ScanVideo::kMpeg4},
      {FourCC("FFDS"), ScanVideo::kMpeg4}, {FourCC("FVFW"), ScanVideo::kMpeg4},
      {FourCC("HDX4"), ScanVideo::kMpeg4}, {FourCC("H264"), ScanVideo::kH264},
      {FourCC("X264"), ScanVideo::kH264},  {FourCC("AVC1"), ScanVideo::kH264},
      {FourCC("DAVC"), ScanVideo::kH264},  {FourCC("VSSH"), ScanVideo::kH264},
      {FourCC("VP80"), ScanVideo::kVp8},   {FourCC("VP90"), ScanVideo::kVp9},
  };
  const std::uint32_t upper = UpperTag(tag);
  for (const Row& r : kRows)
    if (r.tag == upper) return r.video;
  return ScanVideo::kOther;
}

// Whether a chunk's first bytes leave it a key frame. MPEG-4: the first
// VOP (00 00 01 B6) is an I-VOP (its next byte's top two bits 0). H.264:
// the first slice's NAL (after 00 00 01) is an IDR slice (type 5), not
// another (type 1). VP8: bit 0 of the frame tag is 0. VP9: the
// uncompressed header (frame marker, profile, a reserved bit in profile
// 3) shows no existing frame and has frame type 0. Bytes that say
// nothing: a key frame.
bool KeyFrame(ScanVideo video, const ByteView& v) {
  if (v.empty()) return true;
  switch (video) {
    case ScanVideo::kOther:
      return true;
    case ScanVideo::kMpeg4:
    case ScanVideo::kH264: {
      std::uint32_t state = ~0u;
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (video == ScanVideo::kMpeg4 && state == 0x1B6) return (v.u8(i) & 0xC0) == 0;
        if (video == ScanVideo::kH264 && (state & 0xFFFFFF) == 1) {
          const std::uint32_t type = v.u8(i) & 0x1F;
          if (type == 5) return true;
          if (type == 1) return false;
        }
        state = state << 8 | v.u8(i);
      }
      return true;
    }
    case ScanVideo::kVp8:
      return (v.u8(0) & 1) == 0;
    case ScanVideo::kVp9: {
      const std::uint32_t b = v.u8(0);
      if ((b >> 6) != 2) return true;  // no frame marker
      const std::uint32_t profile = (b >> 5 & 1) | (b >> 4 & 1) << 1;
      const int next = profile == 3 ? 2 : 3;  // the bit after the profile (and reserved) bits
      if (b >> next & 1) return false;         // show_existing_frame
      return (b >> (next - 1) & 1) == 0;       // frame_type 0: a key frame
    }
  }
  return true;
}

}  // namespace

std::string_view ScanStopText(ScanStop stop) {
  switch (stop) {
    case ScanStop::kNone:
      return "";
    case ScanStop::kCancelled:
      return "cancelled";
    case ScanStop::kPastList:
      return "a chunk runs past the end of the movi list";
    case ScanStop::kTruncated:
      return "a chunk header is cut short by the end of the movi list";
    case ScanStop::kDamaged:
      return "bytes that are no chunk header";
    case ScanStop::kReadFailed:
      return "the file could not be read";
    case ScanStop::kTooMany:
      return "too many chunks";
  }
  return "";
}

MoviScanRequest MoviScanOf(const Document& doc) {
  MoviScanRequest r;
  r.path = doc.file.fullName;
  r.fileSize = doc.file.fileSize;
  if (!doc.avi) return r;
  r.streams = std::max(doc.avi->streamCount, 0);
  for (std::int32_t st = 0; st < r.streams; ++st) {
    const StrhRecord& h = StrhAt(*doc.avi, st);
    r.video.push_back(h.fccType == FourCC("vids") ? VideoOf(h.videoFormat.biCompression)
                                                  : ScanVideo::kOther);
  }
  const auto& reg = doc.registry.avi;
  for (const AviNodeEntry& m : reg) {
    if (m.type != kList || m.listType != FourCC("movi")) continue;
    // The list's bytes after its type, cut to every container and the file.
    std::uint64_t end = std::min<std::uint64_t>(AddOffset(m.offset, std::uint64_t{m.size} + 8),
                                                doc.file.fileSize);
    for (int up = m.parent; up > 0 && static_cast<std::size_t>(up - 1) < reg.size();) {
      const AviNodeEntry& c = reg[static_cast<std::size_t>(up - 1)];
      end = std::min<std::uint64_t>(end, AddOffset(c.offset, std::uint64_t{c.size} + 8));
      up = c.parent;
    }
    const std::uint64_t start = AddOffset(m.offset, 12);
    if (end > start) r.movis.push_back({start, end - start, 0});
  }
  return r;
}

MoviScan ScanMovi(const MoviScanRequest& request, const ScanProgress& progress,
                  const std::atomic<bool>* cancel) {
  MoviScan out;
  FileHandle handle = OpenFileHandle(request.path);
  std::uint64_t total = 0, before = 0;
  for (const FileSpan& m : request.movis) total += m.size;
  const auto stop = [&](ScanStop why, std::uint64_t at) {
    out.stop = why;
    out.stoppedAt = at;
    return out;
  };
  if (!handle.valid()) return stop(ScanStop::kReadFailed, 0);
  std::uint64_t told = 0;
  bool started = false;
  // False when the scan is to end here. Told at the start, every
  // kProgressStep bytes and at the end.
  const auto carryOn = [&](std::uint64_t done) {
    if (started && done - told < kProgressStep && done != total) return true;
    started = true;
    told = done;
    if (cancel && cancel->load(std::memory_order_relaxed)) return false;
    return !progress || progress(done, total);
  };
  for (const FileSpan& m : request.movis) {
    const std::uint64_t start = m.offset;
    const std::uint64_t end = std::min<std::uint64_t>(m.end(), request.fileSize);
    PageReader reader(handle, end);
    for (std::uint64_t pos = start; pos < end;) {
      if (!carryOn(before + (pos - start))) return stop(ScanStop::kCancelled, pos);
      if (end - pos < 8) return stop(ScanStop::kTruncated, pos);
      const ByteView h = reader.At(pos, 8);
      if (h.size() < 8) return stop(ScanStop::kReadFailed, pos);
      const std::uint32_t id = h.fourcc(0);
      const std::uint32_t size = h.u32le(4);
      const std::uint64_t room = end - pos - 8;
      // Zero bytes (a recording's pre-allocated space): passed over.
      if (id == 0 && size == 0) {
        pos += 8;
        continue;
      }
      if (!PrintableId(id) || (request.resync && !PlausibleHeader(id, size, room, request.streams))) {
        if (!request.resync) return stop(ScanStop::kDamaged, pos);
        // Search on, byte by byte through the pages, for a header to trust.
        std::uint64_t p = pos + 1;
        for (; p + 8 <= end; ++p) {
          if ((p - pos) % kProgressStep == 0 && !carryOn(before + (p - start)))
            return stop(ScanStop::kCancelled, p);
          const ByteView c = reader.At(p, 8);
          if (c.size() < 8) return stop(ScanStop::kReadFailed, p);
          if (PlausibleHeader(c.fourcc(0), c.u32le(4), end - p - 8, request.streams)) break;
        }
        out.skipped += p - pos;
        pos = p;
        continue;
      }
      if (out.chunks.size() >= kMaxScannedChunks) return stop(ScanStop::kTooMany, pos);
      if (id == kList) {
        if (room < 4) return stop(ScanStop::kTruncated, pos);
        const ByteView t = reader.At(pos + 8, 4);
        if (t.size() < 4) return stop(ScanStop::kReadFailed, pos);
        if (t.fourcc(0) == kRec && size >= 4) {
          // A "rec " list groups chunks: its own, entered.
          out.chunks.push_back({pos, 0, size, kRec});
          pos += 12;
          continue;
        }
      }
      ScannedChunk chunk{pos, 0, size, id};
      // Video whose first bytes say whether the chunk is a key frame.
      const std::uint32_t a = id >> 24, b = id >> 16 & 0xFF;
      if (Digit(a) && Digit(b) && (id & 0xFFFF) != ('p' << 8 | 'c')) {
        const auto st = static_cast<std::size_t>((a - '0') * 10 + (b - '0'));
        const ScanVideo video = st < request.video.size() ? request.video[st] : ScanVideo::kOther;
        if (video != ScanVideo::kOther) {
          const std::uint64_t want = video == ScanVideo::kH264 ? 1024 : 256;
          const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>({size, room, want}));
          if (!KeyFrame(video, reader.At(pos + 8, n))) chunk.flags = kScannedNotKey;
        }
      }
      out.chunks.push_back(chunk);
      if (size > room) return stop(ScanStop::kPastList, pos);
      // An odd size is followed by a pad byte (counted from the chunk, so
      // that a chunk found at an odd offset after damage keeps its own).
      pos += 8 + std::uint64_t{size} + (size & 1);
    }
    before += m.size;
  }
  carryOn(total);
  return out;
}

}  // namespace tav
