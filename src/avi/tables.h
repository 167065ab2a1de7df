// The AVI record tables of one file: what the RIFF walk decodes and what
// the AVI displays and the summary read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/file_span.h"
#include "base/large_block.h"
#include "core/registry.h"

namespace tav {

// One 16-byte entry of the legacy idx1 index, with its place in its idx1
// chunk: the entry lies at the chunk's payload offset + 16 x entryIndex
// (kept in 32 bits: the lists run to millions of entries).
struct Idx1Entry {
  std::uint32_t ckid = 0;
  std::uint32_t dwFlags = 0;
  std::uint32_t dwChunkOffset = 0;
  std::uint32_t dwChunkLength = 0;
  std::uint32_t entryIndex = 0;
};

// The avih payload in file order.
struct AviMainHeader {
  std::uint32_t dwMicroSecPerFrame = 0;
  std::uint32_t dwMaxBytesPerSec = 0;
  std::uint32_t dwPaddingGranularity = 0;
  std::uint32_t dwFlags = 0;
  std::uint32_t dwTotalFrames = 0;
  std::uint32_t dwInitialFrames = 0;
  std::uint32_t dwStreams = 0;
  std::uint32_t dwSuggestedBufferSize = 0;
  std::uint32_t dwWidth = 0;
  std::uint32_t dwHeight = 0;
  std::array<std::uint32_t, 4> dwReserved{};
};

// WAVEFORMATEX of an audio stream's strf.
struct WaveFormat {
  std::uint16_t wFormatTag = 0;
  std::uint16_t nChannels = 0;
  std::uint32_t nSamplesPerSec = 0;
  std::uint32_t nAvgBytesPerSec = 0;
  std::uint16_t nBlockAlign = 0;
  std::uint16_t wBitsPerSample = 0;
  std::uint16_t cbSize = 0;
  // WAVE_FORMAT_EXTENSIBLE (tag 0xFFFE) goes on after cbSize: valid bits per
  // sample (or samples per block), the speaker mask and the sub-format GUID.
  std::uint16_t validBits = 0;
  std::uint32_t channelMask = 0;
  std::array<std::uint8_t, 16> subFormat{};
};

// BITMAPINFOHEADER of a video stream's strf.
struct BitmapInfoHeader {
  std::uint32_t biSize = 0;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 0;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;  // held as a FourCC
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};

struct AviFileRecord {
  std::uint32_t riffAviSize = 0;   // the last RIFF "AVI " chunk's size field
  std::uint64_t riffAvixSize = 0;  // the size fields of every RIFF "AVIX" chunk, added up
  std::uint64_t fileSize = 0;
  // Set by the summary.
  std::int32_t durationSeconds = 0;
  std::int32_t totalKbps = 0;
  std::int32_t videoKbps = 0;
  std::int32_t audioKbps = 0;
  float frameRate = -1.0f;  // video dwRate / dwScale, -1 without a video stream
  // Counted over every idx1 chunk of the file.
  std::uint32_t keyFrameCount = 0;
  std::uint32_t videoEntryCount = 0;
  std::uint32_t audioEntryCount = 0;
  std::uint32_t videoRate = 0;   // of the last "vids" stream header
  std::uint32_t videoScale = 0;  // of the last "vids" stream header
  float aspectRatio = 0.0f;      // biWidth / biHeight of the video format
  WaveFormat audioFormat;        // of the last "auds" stream (each stream keeps its own)
  BitmapInfoHeader videoFormat;  // of the last "vids" stream
  std::uint32_t superIndexEntryTotal = 0;
  // Video entry numbers of the key frames, in index order.
  LargeVector<std::uint32_t> idx1KeyList;
  LargeVector<Idx1Entry> idx1VideoList;
};

struct StrhRecord {
  std::uint32_t fccType = 0;
  std::uint32_t fccHandler = 0;
  std::uint32_t dwFlags = 0;
  std::uint16_t wPriority = 0;
  std::uint16_t wLanguage = 0;
  std::uint32_t dwInitialFrames = 0;
  std::uint32_t dwScale = 0;
  std::uint32_t dwRate = 0;
  std::uint32_t dwStart = 0;
  std::uint32_t dwLength = 0;
  std::uint32_t dwSuggestedBufferSize = 0;
  std::int32_t dwQuality = 0;
  std::uint32_t dwSampleSize = 0;
  std::string name;  // the stream's strn text
  // The stream's strf, by its type.
  BitmapInfoHeader videoFormat;
  WaveFormat audioFormat;
  // What the idx1 index lists for this stream: entries, key frames and the
  // bytes of its chunks.
  std::uint32_t indexEntries = 0;
  std::uint32_t indexKeyFrames = 0;
  std::uint64_t indexBytes = 0;
};

// One entry of an OpenDML super index.
struct IndxEntry {
  std::uint64_t qwOffset = 0;
  std::uint32_t dwSize = 0;
  std::uint32_t dwDuration = 0;
};

struct IndxRecord {
  std::uint32_t chunkId = 0;
  std::uint32_t chunkSize = 0;
  std::uint32_t wLongsPerEntry = 0;
  std::uint8_t bIndexSubType = 0;
  std::uint8_t bIndexType = 0;
  std::uint32_t nEntriesInUse = 0;
  std::uint32_t dwChunkId = 0;
  std::array<std::uint32_t, 3> dwReserved{};
  // As many entries as the chunk can hold, at most nEntriesInUse; entries
  // that no slot filled stay zero.
  std::vector<IndxEntry> entries;
};

// One idx1 chunk: its own counts, and where its video entries and key
// frames start in the file's lists (idx1VideoList, idx1KeyList).
struct Idx1Record {
  FileOffset payloadOffset = 0;  // the first entry's file offset
  std::uint64_t entries = 0;     // the whole entries its payload holds
  // Whether its offsets count from the start of the file: its first entry
  // names a chunk header there with the entry's id and size. Otherwise they
  // count from the type field of the movi list of the same RIFF part.
  bool absolute = false;
  std::uint32_t audioEntries = 0;
  std::uint32_t videoEntries = 0;
  std::uint32_t keyFrames = 0;
  std::size_t videoBegin = 0;
  std::size_t keyBegin = 0;
  // The type field of the movi list its offsets count from when they are
  // not absolute: the last movi list ahead of it in the file (0: none).
  // The samples, the interleave measure and the checks all read this one.
  FileOffset moviType = 0;
};

// Stream records (strh, strn, indx) are kept for this many streams. Every
// stream list takes a tree node, so a stream past the registry's capacity
// could never be shown.
inline constexpr std::int32_t kStreamRecordLimit = 1024;

// The header of a standard-index chunk (ix##) the walk found, and its
// first and last entries' offsets and sizes, as far as present.
struct IxHeader {
  FileOffset offset = 0;  // the chunk header
  std::int32_t node = 0;
  std::uint32_t id = 0;
  std::uint32_t size = 0;
  std::uint16_t longsPerEntry = 0;
  std::uint8_t indexSubType = 0;
  std::uint8_t indexType = 0;
  std::uint32_t entriesInUse = 0;
  std::uint32_t chunkId = 0;
  std::uint64_t baseOffset = 0;
  // The first entry (offset from the base, size with the key-frame bit),
  // when the walk's read reached it.
  bool firstEntry = false;
  std::uint32_t firstOffset = 0;
  std::uint32_t firstSize = 0;
  std::uint32_t reserved = 0;  // dwReserved, after qwBaseOffset
};

// What the idx1 indexes say of the streams' times, added up in the pass
// that reads them: each stream's time after its last chunk (in units of
// dwScale / dwRate) and its first chunk's duration; the first video and
// first audio stream against each other in index order (file order), as
// far apart in time as they get where they meet.
struct StreamTimes {
  bool indexed = false;
  std::uint64_t end = 0;
  std::uint64_t firstDuration = 0;
};

struct IndexInterleave {
  bool measured = false;  // both streams met, in file order
  double worst = 0;       // seconds
  std::uint64_t at = 0;   // the entry's offset field where it is worst
  bool absolute = false;  // whether that offset counts from the start of the file
  FileOffset moviType = 0;  // else from here
};

struct MoviScan;  // avi/movi_scan.h

struct AviState {
  // Stream lists met so far; while a strl list is walked, its stream number.
  std::int32_t streamCount = 0;
  AviFileRecord file;
  // One record per stream number; they grow as stream lists are met.
  std::vector<StrhRecord> strh;
  std::vector<Idx1Record> idx1;  // one per idx1 chunk, in file order
  std::vector<IndxRecord> indx;
  // The header chunks, one record per chunk in file order (a node's table
  // index names its row): avih, dmlh (its dwTotalFrames) and the INFO
  // list's ISFT (its text). The summary reads the first of each.
  std::vector<AviMainHeader> avih;
  std::vector<std::uint32_t> dmlh;
  std::vector<std::string> isft;
  // The text chunks of hdrl: IDIT (the recording date cameras write) and
  // ISMP (an SMPTE time code), one row per chunk of either.
  std::vector<std::string> hdrlText;
  // Per stream, its super-index offsets in ascending order, made when a movi
  // list first needs them (a stream's index is final once its strl list ends).
  std::vector<std::vector<FileOffset>> sortedIndexOffsets;
  // Runs of empty chunks shown as one node each: offset and length in bytes.
  std::vector<FileSpan> emptyRuns;
  // The registry entries of lists of a type the walk does not enter: leaves
  // placed at their type field, with no size field of their own. Ascending.
  std::vector<std::int32_t> listLeafNodes;
  // What the walk passed over or found, for the checks: lists nested too
  // deep to be walked (the first one's node and their number), and the
  // headers of the standard-index chunks.
  std::int32_t deepListNode = 0;
  std::uint32_t deepLists = 0;
  std::vector<IxHeader> ixHeaders;
  // The streams' times by their idx1 entries, per stream number.
  std::vector<StreamTimes> idx1Times;
  IndexInterleave idx1Interleave;
  // The top level: where the walk of the file's chunks ended (past the last
  // chunk and its pad byte), and the first position after a RIFF chunk that
  // holds neither a RIFF nor a JUNK chunk (~0: none), with the id read there
  // (0 when it is no chunk id).
  std::uint64_t topLevelEnd = 0;
  FileOffset strayBytes = ~FileOffset{0};
  std::uint32_t strayId = 0;
  // The chunks a scan of the movi lists found (avi/movi_scan.h), once one
  // has run: a front end may run it on a worker thread and set it here;
  // the samples and the movi display of a file without an index read it.
  std::shared_ptr<const MoviScan> moviScan;
};

// The run of empty chunks a node stands for; none (size 0) for any other node.
FileSpan EmptyRunOf(const AviState& avi, const AviNodeEntry& entry);

// Header chunk records are kept for this many chunks of each type: more
// could never be shown, every one of them taking a tree node.
inline constexpr std::size_t kHeaderRecordLimit = kRegistryCapacity;

// The row the next chunk of type `id` (avih, dmlh, ISFT) takes.
std::int32_t HeaderRecordCount(const AviState& avi, std::uint32_t id);
// Row i of a header chunk type; an empty record for a row that is none.
const AviMainHeader& AvihAt(const AviState& avi, std::int32_t i);
std::uint32_t DmlhAt(const AviState& avi, std::int32_t i);
const std::string& IsftAt(const AviState& avi, std::int32_t i);
const std::string& HdrlTextAt(const AviState& avi, std::int32_t i);

// The record of stream s, or an empty record for a stream without one.
const StrhRecord& StrhAt(const AviState& avi, std::int32_t s);
const IndxRecord& IndxAt(const AviState& avi, std::int32_t s);
// The record of stream s for writing, the table grown to hold it; none for
// a stream number past kStreamRecordLimit.
StrhRecord* StrhForStream(AviState& avi, std::int32_t s);
IndxRecord* IndxForStream(AviState& avi, std::int32_t s);

}  // namespace tav
