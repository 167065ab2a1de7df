// Decoders of the header chunks: avih, strh, strf, strn, dmlh and ISFT.
#include <algorithm>

#include "avi/parsers.h"
#include "avi/tables.h"
#include "base/bytes.h"
#include "core/document.h"
#include "output/text.h"

namespace tav {
namespace {

constexpr std::uint32_t kVids = FourCC("vids");
constexpr std::uint32_t kAuds = FourCC("auds");

// Up to `want` bytes of the payload; fields past what was delivered read as 0.
ByteView ReadPayload(Document& doc, const ChunkRef& chunk, std::uint32_t want) {
  const std::uint32_t n = std::min({chunk.payload(), want, doc.scratch.capacity()});
  if (n == 0) return {};
  return doc.Read(n, chunk.offset + 8);
}

// A zero-terminated byte text filling the payload; empty when the read fails.
std::string ReadPayloadText(Document& doc, const ChunkRef& chunk) {
  const ByteView p = ReadPayload(doc, chunk, chunk.payload());
  const std::string_view bytes = p.text(0, p.size());
  return DecodeByteText(bytes.substr(0, bytes.find('\0')));
}

}  // namespace

// avih: dwMicroSecPerFrame, dwMaxBytesPerSec, dwPaddingGranularity, dwFlags,
// dwTotalFrames, dwInitialFrames, dwStreams, dwSuggestedBufferSize, dwWidth,
// dwHeight, dwReserved[4]; u32 each.
// Every chunk keeps a row, a chunk cut to its header an empty one.
void ParseAvih(Document& doc, const ChunkRef& chunk) {
  std::vector<AviMainHeader>& rows = doc.avi->avih;
  if (rows.size() >= kHeaderRecordLimit) return;
  AviMainHeader& h = rows.emplace_back();
  const ByteView p = ReadPayload(doc, chunk, 56);
  if (p.empty()) return;
  h.dwMicroSecPerFrame = p.u32le(0);
  h.dwMaxBytesPerSec = p.u32le(4);
  h.dwPaddingGranularity = p.u32le(8);
  h.dwFlags = p.u32le(12);
  h.dwTotalFrames = p.u32le(16);
  h.dwInitialFrames = p.u32le(20);
  h.dwStreams = p.u32le(24);
  h.dwSuggestedBufferSize = p.u32le(28);
  h.dwWidth = p.u32le(32);
  h.dwHeight = p.u32le(36);
  for (std::size_t i = 0; i < h.dwReserved.size(); ++i) h.dwReserved[i] = p.u32le(40 + 4 * i);
}

// strh: fccType, fccHandler, dwFlags, wPriority u16, wLanguage u16,
// dwInitialFrames, dwScale, dwRate, dwStart, dwLength, dwSuggestedBufferSize,
// dwQuality, dwSampleSize, then rcFrame (not kept).
void ParseStrh(Document& doc, const ChunkRef& chunk) {
  const ByteView p = ReadPayload(doc, chunk, 48);
  if (p.empty()) return;
  AviState& avi = *doc.avi;
  const std::uint32_t fccType = p.fourcc(0);
  if (fccType == kVids) {
    avi.file.videoRate = p.u32le(24);
    avi.file.videoScale = p.u32le(20);
  }
  StrhRecord* r = StrhForStream(avi, avi.streamCount);
  if (!r) return;
  r->fccType = fccType;
  r->fccHandler = p.fourcc(4);
  r->dwFlags = p.u32le(8);
  r->wPriority = p.u16le(12);
  r->wLanguage = p.u16le(14);
  r->dwInitialFrames = p.u32le(16);
  r->dwScale = p.u32le(20);
  r->dwRate = p.u32le(24);
  r->dwStart = p.u32le(28);
  r->dwLength = p.u32le(32);
  r->dwSuggestedBufferSize = p.u32le(36);
  r->dwQuality = static_cast<std::int32_t>(p.u32le(40));
  r->dwSampleSize = p.u32le(44);
}

// strf, by the stream's type. auds: WAVEFORMATEX (wFormatTag u16, nChannels
// u16, nSamplesPerSec, nAvgBytesPerSec, nBlockAlign u16, wBitsPerSample u16,
// cbSize u16; for tag 0xFFFE then wValidBitsPerSample u16, dwChannelMask,
// SubFormat GUID). vids: BITMAPINFOHEADER (biSize, biWidth, biHeight, biPlanes
// u16, biBitCount u16, biCompression, biSizeImage, biXPelsPerMeter,
// biYPelsPerMeter, biClrUsed, biClrImportant). Each stream keeps its own;
// the file's summary reads the last one of each kind.
void ParseStrf(Document& doc, const ChunkRef& chunk) {
  AviState& avi = *doc.avi;
  const std::uint32_t fccType = StrhAt(avi, avi.streamCount).fccType;
  if (fccType == kAuds) {
    const ByteView p = ReadPayload(doc, chunk, 40);
    if (p.empty()) return;
    WaveFormat& w = avi.file.audioFormat;
    w.wFormatTag = p.u16le(0);
    w.nChannels = p.u16le(2);
    w.nSamplesPerSec = p.u32le(4);
    w.nAvgBytesPerSec = p.u32le(8);
    w.nBlockAlign = p.u16le(12);
    w.wBitsPerSample = p.u16le(14);
    w.cbSize = p.u16le(16);
    w.validBits = p.u16le(18);
    w.channelMask = p.u32le(20);
    for (std::size_t i = 0; i < w.subFormat.size(); ++i) w.subFormat[i] = p.u8(24 + i);
    if (StrhRecord* r = StrhForStream(avi, avi.streamCount)) r->audioFormat = w;
  } else if (fccType == kVids) {
    const ByteView p = ReadPayload(doc, chunk, 40);
    if (p.empty()) return;
    BitmapInfoHeader& b = avi.file.videoFormat;
    b.biSize = p.u32le(0);
    b.biWidth = static_cast<std::int32_t>(p.u32le(4));
    b.biHeight = static_cast<std::int32_t>(p.u32le(8));
    b.biPlanes = p.u16le(12);
    b.biBitCount = p.u16le(14);
    b.biCompression = p.fourcc(16);
    b.biSizeImage = p.u32le(20);
    b.biXPelsPerMeter = static_cast<std::int32_t>(p.u32le(24));
    b.biYPelsPerMeter = static_cast<std::int32_t>(p.u32le(28));
    b.biClrUsed = p.u32le(32);
    b.biClrImportant = p.u32le(36);
    avi.file.aspectRatio =
        b.biHeight != 0 ? static_cast<float>(static_cast<double>(b.biWidth) / b.biHeight) : 0.0f;
    if (StrhRecord* r = StrhForStream(avi, avi.streamCount)) r->videoFormat = b;
  }
}

// strn: the stream's name, zero-terminated.
void ParseStrn(Document& doc, const ChunkRef& chunk) {
  std::string name = ReadPayloadText(doc, chunk);
  if (StrhRecord* r = StrhForStream(*doc.avi, doc.avi->streamCount)) r->name = std::move(name);
}

// dmlh: dwTotalFrames, then reserved bytes.
void ParseDmlh(Document& doc, const ChunkRef& chunk) {
  std::vector<std::uint32_t>& rows = doc.avi->dmlh;
  if (rows.size() >= kHeaderRecordLimit) return;
  const ByteView p = ReadPayload(doc, chunk, 4);
  rows.push_back(p.empty() ? 0 : p.u32le(0));
}

// ISFT: the name of the software that wrote the file, zero-terminated.
// IDIT, ISMP: text up to a zero byte; cameras end the date with a newline.
void ParseHdrlText(Document& doc, const ChunkRef& chunk) {
  std::vector<std::string>& rows = doc.avi->hdrlText;
  if (rows.size() >= kHeaderRecordLimit) return;
  std::string text = ReadPayloadText(doc, chunk);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  rows.push_back(std::move(text));
}

void ParseIsft(Document& doc, const ChunkRef& chunk) {
  std::vector<std::string>& rows = doc.avi->isft;
  if (rows.size() >= kHeaderRecordLimit) return;
  rows.push_back(ReadPayloadText(doc, chunk));
}

}  // namespace tav
