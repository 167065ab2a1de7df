// The chunks of the movi lists found by walking their headers, for a file
// whose index is missing: the chunk list an index would give, made from the
// file itself. The scan reads headers only (blocks of the file, never a
// read per byte), stays inside each movi list and the file, reports its
// progress and can be cancelled, so that a front end can run it on a
// worker thread. No toolkit, no document: a request made from the loaded
// file on the main thread is all it needs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_span.h"

namespace tav {

class Document;

// One chunk the scan met: its header's offset, what the scan saw of it,
// its size field and its id (16 bytes a chunk). An entered "LIST rec " is
// kept too, id "rec ", size its size field.
struct ScannedChunk {
  std::uint64_t offset : 56 = 0;
  std::uint64_t flags : 8 = 0;  // kScannedNotKey
  std::uint32_t size = 0;
  std::uint32_t id = 0;
};
// A video chunk whose first bytes say it is no key frame (ScanVideo).
// (Chunk headers say nothing of key frames; every other chunk is taken
// for one, as a player that finds them without an index takes it.)
inline constexpr std::uint8_t kScannedNotKey = 1;
static_assert(sizeof(ScannedChunk) == 16);

// Where a scan stopped, when not at the end of every movi list.
enum class ScanStop : std::uint8_t {
  kNone,        // every movi list walked to its end
  kCancelled,   // the progress callback or the cancel flag said so
  kPastList,    // a chunk's size runs past its movi list (the chunk is kept, cut there)
  kTruncated,   // a header cut short by the end of the list or the file
  kDamaged,     // bytes that are no chunk header (an id of unprintable bytes)
  kReadFailed,  // the file could not be read
  kTooMany,     // kMaxScannedChunks met
};

struct MoviScan {
  std::vector<ScannedChunk> chunks;  // in file order, over every movi list
  ScanStop stop = ScanStop::kNone;
  FileOffset stoppedAt = 0;  // where the scan stopped (kNone: 0)
  // Bytes skipped by resynchronising (headers searched for after damage).
  std::uint64_t skipped = 0;
};

// What a scan reads: the file, its movi lists' payloads (after the list
// type, cut to their RIFF part and the file), and the streams avih and the
// stream lists announce (a resynchronising scan takes only chunk ids of
// those streams).
// The video whose chunks' first bytes say whether they are key frames:
// MPEG-4 part 2 (the first VOP's coding type), H.264 in start codes (the
// first slice's NAL type: IDR or not), VP8 and VP9 (the frame header's
// key-frame bit).
enum class ScanVideo : std::uint8_t { kOther, kMpeg4, kH264, kVp8, kVp9 };

struct MoviScanRequest {
  std::string path;
  std::uint64_t fileSize = 0;
  std::vector<FileSpan> movis;  // offset: first byte after the list type; size: bytes
  std::int32_t streams = 0;
  // Per stream, its video by the format's compression tag: the first 256
  // bytes of each chunk (1,024 for H.264) are read for the key frames (they
  // mostly lie in the header's page).
  std::vector<ScanVideo> video;
  // After bytes that are no chunk header, search on for the next plausible
  // header (an id of a stream below `streams` with a known suffix, an
  // index or JUNK chunk, or a LIST; a size inside the list) instead of
  // stopping.
  bool resync = false;
};

// The scan keeps at most this many chunks (256 MiB of records).
inline constexpr std::size_t kMaxScannedChunks = std::size_t{1} << 24;

// Called now and then with the bytes walked and the bytes to walk (over
// every movi list); returning false cancels the scan.
using ScanProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Why a scan stopped, in words ("" for kNone).
std::string_view ScanStopText(ScanStop stop);

// The request for the loaded AVI file (on the thread that owns the document).
MoviScanRequest MoviScanOf(const Document& doc);
// Whether the loaded file is an AVI whose samples only a scan can give (no
// stream has index entries) and no scan has been kept yet.
bool MoviScanWanted(const Document& doc);
// Keeps a scan's result for the samples and the movi display to read.
void KeepMoviScan(Document& doc, std::shared_ptr<const MoviScan> scan);

// Walks the movi lists' chunk headers. Safe on any thread: it opens the
// file itself and touches nothing else. `cancel` (optional) is polled as
// often as `progress` is called.
MoviScan ScanMovi(const MoviScanRequest& request, const ScanProgress& progress = {},
                  const std::atomic<bool>* cancel = nullptr);

}  // namespace tav
