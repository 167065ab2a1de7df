#include "sample_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "support/builders.h"
#include "support/iso_fragments.h"
#include "support/iso_builders.h"
#include "support/iso_entries.h"
#include "support/riff_builders.h"

namespace tav::bench {
namespace {

using test::Bytes;

// A file written as a few pieces at their offsets; everything between them
// stays a hole.
class SparseWriter {
 public:
  explicit SparseWriter(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {}
  SparseWriter(const SparseWriter&) = delete;
  SparseWriter& operator=(const SparseWriter&) = delete;
  ~SparseWriter() {
    if (fd_ >= 0) ::close(fd_);
  }
  void Put(std::uint64_t offset, const Bytes& bytes) {
    std::size_t done = 0;
    while (ok() && done < bytes.size()) {
      const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
      if (n <= 0) failed_ = true;
      done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
  }
  bool Finish(std::uint64_t size) {
    if (ok() && ::ftruncate(fd_, static_cast<off_t>(size)) != 0) failed_ = true;
    if (fd_ >= 0 && ::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    return !failed_;
  }

 private:
  bool ok() const { return fd_ >= 0 && !failed_; }
  int fd_;
  bool failed_ = fd_ < 0;
};

void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// ---- MP4 ----

constexpr std::uint32_t kVideoPerChunk = 5;      // 0.2 s at 25 frames per second
constexpr std::uint32_t kAudioRate = 48000;      // AAC frames of 1024 samples
constexpr std::uint32_t kMovieTimescale = 1000;  // mvhd and tkhd durations in ms
constexpr std::uint32_t kVideoTimescale = 12800;
constexpr std::uint32_t kFrameDelta = 512;  // 1/25 s at 12800

// avcC of a 1280x720 High-profile stream as an encoder writes it: one
// SPS, one PPS and the chroma format fields.
const Bytes kAvcC = {0x01, 0x64, 0x00, 0x1F, 0xFF, 0xE1, 0x00, 0x1A, 0x67, 0x64, 0x00, 0x1F,
                     0xAC, 0xD9, 0x40, 0x50, 0x05, 0xBB, 0x01, 0x10, 0x00, 0x00, 0x03, 0x00,
                     0x10, 0x00, 0x00, 0x03, 0x03, 0x20, 0xF1, 0x83, 0x19, 0x60, 0x01, 0x00,
                     0x06, 0x68, 0xEB, 0xE3, 0xCB, 0x22, 0xC0, 0xFD, 0xF8, 0xF8, 0x00};
// AudioSpecificConfig: AAC LC, 48 kHz, two channels.
const Bytes kAacConfig = {0x11, 0x90};

// Audio frames that belong to the first `chunks` video chunks (0.2 s each).
std::uint32_t AudioFramesBefore(std::uint64_t chunks) {
  return static_cast<std::uint32_t>(chunks * kVideoPerChunk * 40 * kAudioRate / 1000 / 1024);
}

std::uint32_t VideoSampleSize(std::uint32_t i) {
  return i % 25 == 0 ? 20000 + i * 37 % 5000 : 1000 + i * 7919 % 2000;
}

std::uint32_t AudioSampleSize(std::uint32_t j) {
  return 300 + j * 31 % 120;
}

// A full box of u32 fields: the given header values, then the entries.
Bytes U32Box(std::string_view type, std::initializer_list<std::uint32_t> header,
             const std::vector<std::uint32_t>& entries) {
  Bytes p;
  p.reserve(4 * (header.size() + entries.size()));
  for (std::uint32_t v : header) test::PutU32BE(p, v);
  for (std::uint32_t v : entries) test::PutU32BE(p, v);
  return test::FullBox(type, 0, 0, p);
}

// stsc from the sample count of each chunk: one entry wherever it changes.
Bytes StscFor(const std::vector<std::uint32_t>& perChunk) {
  std::vector<std::uint32_t> triples;
  for (std::size_t k = 0; k < perChunk.size(); ++k) {
    if (k > 0 && perChunk[k] == perChunk[k - 1]) continue;
    triples.insert(triples.end(), {static_cast<std::uint32_t>(k + 1), perChunk[k], 1});
  }
  return U32Box("stsc", {static_cast<std::uint32_t>(triples.size() / 3)}, triples);
}

struct TrackTables {
  std::vector<std::uint32_t> sizes;
  std::vector<std::uint32_t> perChunk;
  std::vector<std::uint64_t> chunkOffsets;
};

// stco, or co64 where the media data reach past 4 GiB.
Bytes ChunkOffsetBox(const TrackTables& t, bool co64) {
  Bytes p;
  test::PutU32BE(p, static_cast<std::uint32_t>(t.chunkOffsets.size()));
  for (std::uint64_t v : t.chunkOffsets) {
    if (co64) {
      test::PutU64BE(p, v);
    } else {
      test::PutU32BE(p, static_cast<std::uint32_t>(v));
    }
  }
  return test::FullBox(co64 ? "co64" : "stco", 0, 0, p);
}

Bytes Dinf() {
  Bytes dref;
  test::PutU32BE(dref, 1);
  Append(dref, test::FullBox("url ", 0, 1, {}));
  return test::Box("dinf", {test::FullBox("dref", 0, 0, dref)});
}

Bytes Trak(const test::TkhdFields& tkhd, std::uint32_t timescale, std::uint32_t duration,
           std::string_view handler, std::string_view handlerName, const Bytes& mediaHeader,
           const Bytes& stbl) {
  return test::Box(
      "trak", {test::Tkhd(tkhd),
               test::Box("mdia", {test::Mdhd(timescale, duration), test::Hdlr(handler, handlerName),
                                  test::Box("minf", {mediaHeader, Dinf(), stbl})})});
}

Bytes VideoStbl(const TrackTables& t, const std::vector<std::uint32_t>& stts,
                const std::vector<std::uint32_t>& sync, bool co64) {
  const Bytes entry = test::VisualEntry("avc1", 1280, 720, "", test::Box("avcC", kAvcC));
  return test::Box(
      "stbl",
      {test::Stsd(1, {entry}), U32Box("stts", {static_cast<std::uint32_t>(stts.size() / 2)}, stts),
       U32Box("stss", {static_cast<std::uint32_t>(sync.size())}, sync), StscFor(t.perChunk),
       U32Box("stsz", {0, static_cast<std::uint32_t>(t.sizes.size())}, t.sizes),
       ChunkOffsetBox(t, co64)});
}

Bytes AudioStbl(const TrackTables& t, bool co64) {
  const Bytes esds = test::Box("esds", test::EsdsPayload(0x40, kAacConfig));
  const Bytes entry = test::AudioEntry("mp4a", 2, kAudioRate, esds);
  const auto frames = static_cast<std::uint32_t>(t.sizes.size());
  return test::Box("stbl", {test::Stsd(1, {entry}), U32Box("stts", {1}, {frames, 1024}),
                            StscFor(t.perChunk), U32Box("stsz", {0, frames}, t.sizes),
                            ChunkOffsetBox(t, co64)});
}

// ---- AVI ----

constexpr std::uint32_t kEntriesPerIndexChunk = 10000;
constexpr std::uint32_t kAudioChunkBytes = 640;  // 40 ms of 8 kHz 16-bit mono PCM
constexpr std::uint32_t kSuperIndexSlots = 32;
// Bytes at the start of the first movi written as whole chunks.
constexpr std::uint64_t kWrittenMoviBytes = 8 << 20;

// One part (RIFF) of the AVI: where its movi list is and where each of its
// chunks lies.
struct AviPart {
  std::uint64_t moviList = 0;  // the "LIST" header of movi
  std::uint64_t payloadBytes = 0;
  std::uint32_t videoBytes = 0;              // payload of each video chunk
  std::vector<std::uint64_t> segmentStarts;  // each segment: ix00, ix01, frames
  std::vector<std::uint32_t> segmentFrames;
  std::uint64_t pairBytes = 0;  // one video chunk and one audio chunk

  std::uint64_t IndexChunkBytes(std::size_t s) const { return 32 + 8ull * segmentFrames[s]; }
  std::uint64_t FirstFrame(std::size_t s) const {
    return segmentStarts[s] + 2 * IndexChunkBytes(s);
  }
};

// Lays out a movi payload of about `bytes` that starts at payloadStart.
AviPart LayOutPart(std::uint64_t moviList, std::uint64_t bytes, std::uint32_t frames) {
  AviPart part;
  part.moviList = moviList;
  std::uint64_t indexBytes = 0;
  for (std::uint32_t done = 0; done < frames; done += kEntriesPerIndexChunk) {
    part.segmentFrames.push_back(std::min(kEntriesPerIndexChunk, frames - done));
    indexBytes += 2 * part.IndexChunkBytes(part.segmentFrames.size() - 1);
  }
  part.pairBytes = (bytes > indexBytes ? (bytes - indexBytes) / frames : 0) & ~std::uint64_t{1};
  const std::uint64_t audioChunk = 8 + kAudioChunkBytes;
  part.videoBytes = part.pairBytes > audioChunk + 16
                        ? static_cast<std::uint32_t>(part.pairBytes - audioChunk - 8)
                        : 8;
  part.pairBytes = 8 + std::uint64_t{part.videoBytes} + audioChunk;
  std::uint64_t at = moviList + 12;
  for (std::size_t s = 0; s < part.segmentFrames.size(); ++s) {
    part.segmentStarts.push_back(at);
    at += 2 * part.IndexChunkBytes(s) + part.segmentFrames[s] * part.pairBytes;
  }
  part.payloadBytes = at - (moviList + 12);
  return part;
}

// A standard-index chunk of one segment and stream: offsets are relative
// to the movi list and point at the chunk data.
Bytes IndexChunk(const AviPart& part, std::size_t s, bool video) {
  const std::uint32_t n = part.segmentFrames[s];
  Bytes p;
  p.reserve(24 + 8 * n);
  test::PutU16LE(p, 2);
  test::PutU8(p, 0);
  test::PutU8(p, 1);  // AVI_INDEX_OF_CHUNKS
  test::PutU32LE(p, n);
  test::PutText(p, video ? "00dc" : "01wb");
  test::PutU64LE(p, part.moviList);
  test::PutU32LE(p, 0);
  const std::uint64_t first = part.FirstFrame(s) + (video ? 0 : 8 + part.videoBytes);
  for (std::uint32_t j = 0; j < n; ++j) {
    test::PutU32LE(p, static_cast<std::uint32_t>(first + j * part.pairBytes + 8 - part.moviList));
    test::PutU32LE(p, video ? part.videoBytes : kAudioChunkBytes);
  }
  return test::Chunk(video ? "ix00" : "ix01", p);
}

// Slots of each super index: every index chunk of every part, and room to spare.
std::size_t SlotCount(const AviSampleLayout& layout) {
  const std::size_t perPart =
      (layout.framesPerPart + kEntriesPerIndexChunk - 1) / kEntriesPerIndexChunk;
  return std::max<std::size_t>(kSuperIndexSlots, (1 + std::size_t{layout.avixParts}) * perPart);
}

std::vector<test::IndxSlot> SuperIndexSlots(const std::vector<AviPart>& parts, bool video,
                                            std::size_t slotCount) {
  std::vector<test::IndxSlot> slots;
  for (const AviPart& part : parts) {
    for (std::size_t s = 0; s < part.segmentFrames.size(); ++s) {
      const std::uint64_t at = part.segmentStarts[s] + (video ? 0 : part.IndexChunkBytes(s));
      const std::uint32_t frames = part.segmentFrames[s];
      slots.push_back({at, static_cast<std::uint32_t>(part.IndexChunkBytes(s)),
                       video ? frames : frames * kAudioChunkBytes / 2});
    }
  }
  while (slots.size() < slotCount) slots.push_back({0});
  return slots;
}

Bytes Hdrl(const AviSampleLayout& layout, const std::vector<AviPart>& parts) {
  const std::uint32_t total = (1 + layout.avixParts) * layout.framesPerPart;
  std::uint32_t used = 0;
  for (const AviPart& part : parts) used += static_cast<std::uint32_t>(part.segmentFrames.size());
  Bytes dmlh;
  test::PutU32LE(dmlh, total);
  test::PutZeros(dmlh, 244);
  test::StrhFields video{
      .type = "vids", .handler = "MJPG", .scale = 1, .rate = 25, .length = total};
  test::StrhFields audio{.type = "auds",
                         .handler = std::string_view("\0\0\0\0", 4),
                         .scale = 1,
                         .rate = 8000,
                         .length = total * kAudioChunkBytes / 2,
                         .quality = -1};
  return test::List(
      "hdrl",
      {test::Avih({.microSecPerFrame = 40000,
                   .flags = 0x910,
                   .totalFrames = layout.framesPerPart,
                   .streams = 2,
                   .width = 1280,
                   .height = 720}),
       test::List("strl",
                  {test::Strh(video), test::StrfVideo(1280, 720, "MJPG"),
                   test::Indx(4, used, "00dc", SuperIndexSlots(parts, true, SlotCount(layout)))}),
       test::List("strl",
                  {test::Strh(audio), test::StrfAudio(1, 1, 8000, 16000),
                   test::Indx(4, used, "01wb", SuperIndexSlots(parts, false, SlotCount(layout)))}),
       test::List("odml", {test::Chunk("dmlh", dmlh)})});
}

// The start of the first segment of a part as a muxer writes it: the two
// index chunks, then whole video and audio chunks (payloads of zeros) up to
// `bytes`. The other programs compared probe the first megabytes of movi and
// resynchronise byte by byte where a chunk header is missing; with real
// headers there they take their ordinary path.
Bytes SegmentStart(const AviPart& part, std::uint64_t bytes) {
  Bytes out = IndexChunk(part, 0, true);
  Append(out, IndexChunk(part, 0, false));
  for (std::uint32_t j = 0; j < part.segmentFrames[0] && out.size() + part.pairBytes <= bytes;
       ++j) {
    test::PutText(out, "00dc");
    test::PutU32LE(out, part.videoBytes);
    test::PutZeros(out, part.videoBytes);
    test::PutText(out, "01wb");
    test::PutU32LE(out, kAudioChunkBytes);
    test::PutZeros(out, kAudioChunkBytes);
  }
  return out;
}

Bytes Idx1(const AviPart& part) {
  const std::uint64_t moviType = part.moviList + 8;  // offsets count from the list type
  Bytes p;
  std::uint32_t frames = 0;
  for (std::uint32_t n : part.segmentFrames) frames += n;
  p.reserve(32ull * frames);
  for (std::size_t s = 0; s < part.segmentFrames.size(); ++s) {
    for (std::uint32_t j = 0; j < part.segmentFrames[s]; ++j) {
      const std::uint64_t video = part.FirstFrame(s) + j * part.pairBytes;
      const std::uint64_t audio = video + 8 + part.videoBytes;
      test::PutText(p, "00dc");
      test::PutU32LE(p, 0x10);
      test::PutU32LE(p, static_cast<std::uint32_t>(video - moviType));
      test::PutU32LE(p, part.videoBytes);
      test::PutText(p, "01wb");
      test::PutU32LE(p, 0x10);
      test::PutU32LE(p, static_cast<std::uint32_t>(audio - moviType));
      test::PutU32LE(p, kAudioChunkBytes);
    }
  }
  return test::Chunk("idx1", p);
}

Bytes ListHeader(std::string_view id, std::uint64_t size, std::string_view type) {
  Bytes b;
  test::PutText(b, id);
  test::PutU32LE(b, static_cast<std::uint32_t>(size));
  test::PutText(b, type);
  return b;
}

}  // namespace

namespace {

// The movie box of the sample MP4 for media data whose payload starts at
// payloadAt; the chunks follow one another, `gap` bytes apart.
Bytes IsoMovie(const IsoSampleLayout& layout, std::uint64_t payloadAt, std::uint64_t gap,
               std::uint64_t* mediaEnd) {
  const std::uint32_t n = layout.videoSamples;
  const std::uint32_t chunks = (n + kVideoPerChunk - 1) / kVideoPerChunk;
  // Chunks of 0.2 s, video then audio, from the start of the media data.
  TrackTables video, audio;
  std::uint64_t at = payloadAt;
  for (std::uint32_t k = 0; k < chunks; ++k) {
    const std::uint32_t first = k * kVideoPerChunk;
    const std::uint32_t count = std::min(kVideoPerChunk, n - first);
    video.chunkOffsets.push_back(at);
    video.perChunk.push_back(count);
    for (std::uint32_t i = first; i < first + count; ++i) {
      video.sizes.push_back(VideoSampleSize(i));
      at += video.sizes.back();
    }
    const std::uint32_t a0 = AudioFramesBefore(k), a1 = AudioFramesBefore(k + 1);
    audio.chunkOffsets.push_back(at);
    audio.perChunk.push_back(a1 - a0);
    for (std::uint32_t j = a0; j < a1; ++j) {
      audio.sizes.push_back(AudioSampleSize(j));
      at += audio.sizes.back();
    }
    at += gap;
  }
  *mediaEnd = at;

  std::vector<std::uint32_t> stts, sync;
  std::uint32_t videoDuration = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t delta = layout.variableFrameRate ? kFrameDelta - 1 + i % 3 : kFrameDelta;
    videoDuration += delta;
    if (layout.variableFrameRate) stts.insert(stts.end(), {1, delta});
    if (i % 25 == 0) sync.push_back(i + 1);
  }
  if (!layout.variableFrameRate) stts = {n, kFrameDelta};
  const auto audioFrames = static_cast<std::uint32_t>(audio.sizes.size());
  const std::uint32_t audioDuration = audioFrames * 1024;
  const auto movieMs =
      static_cast<std::uint32_t>(std::uint64_t{videoDuration} * kMovieTimescale / kVideoTimescale);

  Bytes vmhd, smhd;
  test::PutZeros(vmhd, 8);
  test::PutZeros(smhd, 4);
  const Bytes videoTrak =
      Trak({.trackId = 1, .duration = movieMs, .width = 1280u << 16, .height = 720u << 16},
           kVideoTimescale, videoDuration, "vide", std::string_view("VideoHandler\0", 13),
           test::FullBox("vmhd", 0, 1, vmhd), VideoStbl(video, stts, sync, layout.co64));
  const Bytes audioTrak = Trak({.trackId = 2, .duration = movieMs, .volume = 0x100}, kAudioRate,
                               audioDuration, "soun", std::string_view("SoundHandler\0", 13),
                               test::FullBox("smhd", 0, 0, smhd), AudioStbl(audio, layout.co64));
  return test::Box("moov", {test::Mvhd(kMovieTimescale, movieMs, 3), videoTrak, audioTrak});
}

// An mdat header for a box of `size` bytes: the 64-bit form past 4 GiB.
Bytes MdatHeader(std::uint64_t size) {
  Bytes h;
  if (size > 0xFFFFFFFFu) {
    test::PutU32BE(h, 1);
    test::PutText(h, "mdat");
    test::PutU64BE(h, size + 8);
  } else {
    test::PutU32BE(h, static_cast<std::uint32_t>(size));
    test::PutText(h, "mdat");
  }
  return h;
}

}  // namespace

bool WriteIsoSample(const std::filesystem::path& path, const IsoSampleLayout& layout) {
  const Bytes ftyp = test::Ftyp("isom", 512, {"isom", "iso2", "avc1", "mp41"});
  // The samples alone decide how large the media data are, unless the
  // layout asks for more: then the chunks are spread over it.
  std::uint64_t samplesEnd = 0;
  const std::uint64_t sampleBytes = [&] {
    IsoMovie(layout, 0, 0, &samplesEnd);
    return samplesEnd;
  }();
  const std::uint32_t chunks = (layout.videoSamples + kVideoPerChunk - 1) / kVideoPerChunk;
  const std::uint64_t mdatPayload = std::max(sampleBytes, layout.mediaDataBytes);
  const std::uint64_t gap = (mdatPayload - sampleBytes) / chunks;
  const Bytes mdatHeader = MdatHeader(8 + mdatPayload);
  if (!layout.co64 && ftyp.size() + mdatHeader.size() + mdatPayload > 0xFFFFFFFFu)
    return false;  // stco holds 32-bit offsets

  // The movie's size does not depend on the offsets it holds.
  const std::uint64_t moovSize = IsoMovie(layout, 0, gap, &samplesEnd).size();
  const std::uint64_t mdat = layout.movieFirst ? ftyp.size() + moovSize : ftyp.size();
  const std::uint64_t payloadAt = mdat + mdatHeader.size();
  const std::uint64_t moov = layout.movieFirst ? ftyp.size() : payloadAt + mdatPayload;
  const Bytes moovBox = IsoMovie(layout, payloadAt, gap, &samplesEnd);

  SparseWriter out(path);
  out.Put(0, ftyp);
  out.Put(mdat, mdatHeader);
  out.Put(moov, moovBox);
  return out.Finish(std::max(moov + moovBox.size(), payloadAt + mdatPayload));
}

bool WriteAviSample(const std::filesystem::path& path, const AviSampleLayout& layout) {
  const Bytes info =
      test::List("INFO", {test::Chunk("ISFT", {'t', 'a', 'v', 'r', 'e', 'l', 'i', 'n', 0})});
  // The header's size does not depend on the offsets it holds: lay out the
  // parts behind a header with empty slots, then write the real one.
  const std::uint64_t headerBytes = 12 + Hdrl(layout, {}).size() + info.size();
  std::vector<AviPart> parts;
  parts.push_back(LayOutPart(headerBytes, layout.aviMoviBytes, layout.framesPerPart));
  const Bytes idx1 = Idx1(parts[0]);
  const std::uint64_t idx1At = parts[0].moviList + 12 + parts[0].payloadBytes;
  // Each AVIX part right after the one before; a RIFF size is 32 bits, so a
  // part stays under 4 GiB, but the file as a whole has no such limit.
  std::vector<std::uint64_t> avixAt;
  std::uint64_t end = idx1At + idx1.size();
  for (std::uint32_t k = 0; k < layout.avixParts; ++k) {
    avixAt.push_back(end);
    parts.push_back(LayOutPart(end + 12, layout.avixMoviBytes, layout.framesPerPart));
    end = parts.back().moviList + 12 + parts.back().payloadBytes;
    if (end - avixAt.back() - 8 > 0xFFFFFFFFu) return false;
  }
  if (avixAt.empty() || avixAt[0] - 8 > 0xFFFFFFFFu) return false;
  const Bytes hdrl = Hdrl(layout, parts);

  SparseWriter out(path);
  Bytes head = ListHeader("RIFF", avixAt[0] - 8, "AVI ");
  Append(head, hdrl);
  Append(head, info);
  Append(head, ListHeader("LIST", 4 + parts[0].payloadBytes, "movi"));
  out.Put(0, head);
  out.Put(idx1At, idx1);
  for (std::uint32_t k = 0; k < layout.avixParts; ++k) {
    const std::uint64_t partEnd = k + 1 < avixAt.size() ? avixAt[k + 1] : end;
    Bytes avixHead = ListHeader("RIFF", partEnd - avixAt[k] - 8, "AVIX");
    Append(avixHead, ListHeader("LIST", 4 + parts[k + 1].payloadBytes, "movi"));
    out.Put(avixAt[k], avixHead);
  }
  for (const AviPart& part : parts) {
    for (std::size_t s = 0; s < part.segmentFrames.size(); ++s) {
      if (&part == &parts[0] && s == 0) {
        out.Put(part.segmentStarts[0], SegmentStart(part, kWrittenMoviBytes));
        continue;
      }
      out.Put(part.segmentStarts[s], IndexChunk(part, s, true));
      out.Put(part.segmentStarts[s] + part.IndexChunkBytes(s), IndexChunk(part, s, false));
    }
  }
  return out.Finish(end);
}

// The fragmented MP4: a movie box with an empty video and audio track and
// their trex, then moof/mdat pairs: each fragment one traf of the video
// track (tfhd with the moof as its base, tfdt, a trun of sizes with the
// first sample's flags) and one mdat (a hole) of its samples.
bool WriteFragmentedSample(const std::filesystem::path& path, std::uint32_t fragments) {
  constexpr std::uint32_t kPerFragment = 10;
  Bytes vmhd, smhd;
  test::PutZeros(vmhd, 8);
  test::PutZeros(smhd, 4);
  const TrackTables empty;
  const Bytes videoTrak =
      Trak({.trackId = 1, .duration = 0, .width = 1280u << 16, .height = 720u << 16},
           kVideoTimescale, 0, "vide", std::string_view("VideoHandler\0", 13),
           test::FullBox("vmhd", 0, 1, vmhd), VideoStbl(empty, {}, {}, false));
  const Bytes audioTrak = Trak({.trackId = 2, .duration = 0, .volume = 0x100}, kAudioRate, 0,
                               "soun", std::string_view("SoundHandler\0", 13),
                               test::FullBox("smhd", 0, 0, smhd), AudioStbl(empty, false));
  const Bytes mvex = test::Box("mvex", {test::Trex(1, kFrameDelta, 0, 0x01010000),
                                        test::Trex(2, 1024, 0, 0x02000000)});
  SparseWriter out(path);
  std::uint64_t at = 0;
  const auto put = [&](const Bytes& b) {
    out.Put(at, b);
    at += b.size();
  };
  put(test::Ftyp("iso6", 512, {"iso6", "mp41"}));
  put(test::Box("moov", {test::Mvhd(kMovieTimescale, 0, 3), videoTrak, audioTrak, mvex}));
  std::uint32_t sample = 0;
  for (std::uint32_t k = 0; k < fragments; ++k) {
    test::TrunFields trun{.flags = 0x200, .dataOffset = 0, .firstSampleFlags = 0x02000000};
    std::uint64_t bytes = 0;
    for (std::uint32_t i = 0; i < kPerFragment; ++i, ++sample) {
      trun.entries.push_back({0, VideoSampleSize(sample), 0, 0});
      bytes += VideoSampleSize(sample);
    }
    const auto moofOf = [&](std::int32_t dataOffset) {
      trun.dataOffset = dataOffset;
      return test::Box(
          "moof", {test::Mfhd(k + 1),
                   test::Box("traf", {test::Tfhd({.trackId = 1, .extraFlags = 0x020000}),
                                      test::Tfdt(std::uint64_t{k} * kPerFragment * kFrameDelta),
                                      test::Trun(trun)})});
    };
    const std::size_t moofSize = moofOf(0).size();
    put(moofOf(static_cast<std::int32_t>(moofSize + 8)));
    put(MdatHeader(8 + bytes));
    at += bytes;
  }
  return out.Finish(at);
}

std::vector<SampleFile> SampleSet() {
  return {
      {"mp4-250k.mp4",
       "MP4, 250,000 H.264 samples (stts with one entry per sample) and 468,750 AAC samples"},
      {"avi-1.25g.avi", "AVI + AVIX, 1.25 GiB: idx1 of 200,000 entries, 40 ix## chunks"},
      {"avi-3.75g.avi", "the same AVI with its movi lists 3 times as large (3.75 GiB)"},
      {"mp4-frag-100k.mp4",
       "fragmented MP4, 100,000 moof/mdat pairs of 10 H.264 samples each (700,000 boxes)"},
  };
}

bool WriteSampleSet(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const auto names = SampleSet();
  return WriteIsoSample(dir / names[0].name) &&
         WriteAviSample(dir / names[1].name,
                        {.aviMoviBytes = 512ull << 20, .avixMoviBytes = 768ull << 20}) &&
         WriteAviSample(dir / names[2].name,
                        {.aviMoviBytes = 1000ull << 20, .avixMoviBytes = 2840ull << 20}) &&
         WriteFragmentedSample(dir / names[3].name, 100000);
}

std::vector<SampleFile> LargeSampleSet() {
  return {
      {"avi-odml-1g.avi", "AVI + 99 AVIX parts, 1 GiB: 200 ix## chunks, 1,000,000 frames"},
      {"avi-odml-100g.avi", "the same layout with movi lists of 1 GiB: 100 GiB"},
      {"mp4-co64-start.mp4", "MP4, 250,000 H.264 samples, co64, the movie before the media data"},
      {"mp4-co64-20g.mp4", "the same movie after 20 GiB of media data (64-bit mdat)"},
  };
}

bool WriteLargeSampleSet(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const auto names = LargeSampleSet();
  const AviSampleLayout odml{.framesPerPart = 10000, .avixParts = 99};
  AviSampleLayout small = odml, large = odml;
  small.aviMoviBytes = small.avixMoviBytes = 10ull << 20;
  large.aviMoviBytes = large.avixMoviBytes = 1ull << 30;
  return WriteAviSample(dir / names[0].name, small) &&
         WriteAviSample(dir / names[1].name, large) &&
         WriteIsoSample(dir / names[2].name, {.co64 = true, .movieFirst = true}) &&
         WriteIsoSample(dir / names[3].name, {.co64 = true, .mediaDataBytes = 20ull << 30});
}

std::vector<SampleFile> CliSampleSet() {
  return {
      {"boxes-1m.mp4", "MP4, a movie box of 1,000,000 empty boxes (8 MB)"},
      {"ix-overlap.avi", "AVI, 272 KiB: 1,000 ix## chunks of nearly 4 GiB each, 256 KiB dumps"},
      {"stts-5m.mp4", "MP4, one track whose stts holds 5,000,000 entries (40 MB): 15,000,000 lines"},
  };
}

bool WriteCliSampleSet(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const auto names = CliSampleSet();
  constexpr std::uint32_t kBoxes = 1000000;
  Bytes boxes = test::Ftyp("isom", 0x200, {"isom"});
  test::PutU32BE(boxes, 8 + 8 * kBoxes);
  test::PutText(boxes, "moov");
  for (std::uint32_t i = 0; i < kBoxes; ++i) {
    test::PutU32BE(boxes, 8);
    test::PutText(boxes, "free");
  }
  SparseWriter iso(dir / names[0].name);
  iso.Put(0, boxes);
  if (!iso.Finish(boxes.size())) return false;

  // movi holds the ix00 headers 272 bytes apart; the super index, written
  // first, names each of them.
  constexpr std::uint32_t kChunks = 1000, kStep = 272;
  const auto hdrlFor = [&](std::uint64_t moviPayload) {
    std::vector<test::IndxSlot> slots;
    for (std::uint32_t i = 0; i < kChunks; ++i) slots.push_back({moviPayload + i * kStep, 0, 1});
    return test::List("hdrl", {test::Avih({.streams = 1}),
                               test::List("strl", {test::Strh({}), test::StrfVideo(64, 64, "MJPG"),
                                                   test::Indx(4, kChunks, "00dc", slots)})});
  };
  const std::uint64_t moviPayload = 12 + hdrlFor(0).size() + 12;
  Bytes movi;
  for (std::uint32_t i = 0; i < kChunks; ++i) {
    Bytes ix = test::ChunkWithSize("ix00", 0xFFFFFFF0u, Bytes(kStep - 8, 0x11));
    movi.insert(movi.end(), ix.begin(), ix.end());
  }
  const Bytes avi = test::Riff("AVI ", {hdrlFor(moviPayload), test::List("movi", {movi})});
  SparseWriter riff(dir / names[1].name);
  riff.Put(0, avi);
  if (!riff.Finish(avi.size())) return false;

  // A track of 5,000,000 time-to-sample entries: the listing of its stts,
  // three lines an entry, is the largest pane.
  constexpr std::uint32_t kEntries = 5000000;
  Bytes stts;
  test::PutU32BE(stts, kEntries);
  for (std::uint32_t i = 0; i < kEntries; ++i) {
    test::PutU32BE(stts, 1 + i % 3);
    test::PutU32BE(stts, 1000);
  }
  const Bytes timed = test::Concat(
      {test::Ftyp("isom", 0x200, {"isom"}),
       test::Box("moov", {test::Mvhd(1000, 4, 2),
                          test::Box("trak", {test::Box("mdia", {test::Box("minf", {test::Box(
                                                 "stbl", {test::FullBox("stts", 0, 0, stts)})})})})})});
  SparseWriter table(dir / names[2].name);
  table.Put(0, timed);
  return table.Finish(timed.size());
}

}  // namespace tav::bench
