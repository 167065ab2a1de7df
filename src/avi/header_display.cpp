// Displays of the RIFF form, the list banners and the header chunks.
#include <string>

#include "avi/code_tables.h"
#include "avi/display.h"
#include "avi/tables.h"
#include "base/bytes.h"
#include "core/document.h"
#include "output/format.h"

namespace tav {
namespace {

void Banner(Document& doc, std::string_view title) {
  AppendDescriptionLine(doc, title);
  AppendDescriptionLine(doc, kAviRule);
}

std::string StreamTypeWord(std::uint32_t fccType) {
  switch (fccType) {
    case FourCC("vids"):
      return "video (";
    case FourCC("auds"):
      return "audio (";
    case FourCC("txts"):
      return "subtitle (";
    default:
      return "UnKnown (";
  }
}

// dwQuality runs from 0 to 10000; -1 asks for the default quality.
std::string QualityText(std::int32_t dwQuality) {
  const auto q = static_cast<std::uint32_t>(dwQuality);
  if (q <= 10000) return FormatCount32(q);
  if (q == 0xFFFFFFFFu) return "deafult(" + std::to_string(dwQuality) + ")";
  return "Invalid Value(" + FormatHex32(q) + ")";
}

}  // namespace

void ShowRiff(Document& doc, std::int32_t) {
  AppendDescriptionParts(doc, "Data Size    : ", FormatGrouped(doc.avi->file.fileSize), " Byte");
}

void ShowHdrlBanner(Document& doc, std::int32_t) {
  Banner(doc, "[ Header LIST ]");
}

void ShowStrlBanner(Document& doc, std::int32_t stream) {
  Banner(doc, "[ Stream Header LIST [" + std::to_string(stream) + "] ]");
}

void ShowOdmlBanner(Document& doc, std::int32_t) {
  Banner(doc, "[ Open DML List ]");
}

void ShowInfoBanner(Document& doc, std::int32_t) {
  Banner(doc, "[ INFO ]");
}

void ShowMoviBanner(Document& doc, std::int32_t) {
  AppendDescriptionLine(doc, "[ MOVI List ]");
  Banner(doc, "- contain Video, Audio, Subtitle etc.");
}

void ShowStrdBanner(Document& doc, std::int32_t) {
  Banner(doc, "[ Additional Header Data Chunk ]");
}

void ShowAvih(Document& doc, std::int32_t) {
  const AviMainHeader& h = doc.avi->file.mainHeader;
  Banner(doc, "[ Main AVI Header ]");
  AppendDescriptionParts(doc, "MicorSecPerFrmae  : ", FormatCount32(h.dwMicroSecPerFrame));
  AppendDescriptionParts(doc, "Max Transfer Rate : ", FormatCount32(h.dwMaxBytesPerSec));
  AppendDescriptionParts(doc, "Reserved          : ", FormatCount32(h.dwPaddingGranularity));
  AppendDescriptionParts(doc, "Flags             : ", FormatHex32(h.dwFlags));
  AppendDescriptionParts(doc, "    ", AviFlagNames(h.dwFlags));
  AppendDescriptionParts(doc, "Total Frames      : ", FormatCount32(h.dwTotalFrames));
  AppendDescriptionParts(doc, "Initial Frames    : ", FormatCount32(h.dwInitialFrames));
  AppendDescriptionParts(doc, "Streams           : ", FormatCount32(h.dwStreams));
  AppendDescriptionParts(doc, "Buffer Size       : ", FormatCount32(h.dwSuggestedBufferSize));
  AppendDescriptionParts(doc, "Width             : ", FormatCount32(h.dwWidth));
  AppendDescriptionParts(doc, "Height            : ", FormatCount32(h.dwHeight));
  AppendDescriptionParts(doc, "Reserved(Sacle)   : ", FormatCount32(h.dwReserved[0]));
  AppendDescriptionParts(doc, "Reserved(Rate )   : ", FormatCount32(h.dwReserved[1]));
  AppendDescriptionParts(doc, "Reserved(Start)   : ", FormatCount32(h.dwReserved[2]));
  AppendDescriptionParts(doc, "Reserved(Length)  : ", FormatCount32(h.dwReserved[3]));
}

void ShowStrh(Document& doc, std::int32_t stream) {
  const StrhRecord& r = StrhAt(*doc.avi, stream);
  Banner(doc, "[ Stream Header Chunk ]");
  AppendDescriptionParts(doc, "Type             : ", StreamTypeWord(r.fccType),
                         FormatFourCC(r.fccType), ")");
  AppendDescriptionParts(doc, "Codec            : ", FormatFourCC(r.fccHandler));
  AppendDescriptionParts(doc, "Flags            : ", FormatCount32(r.dwFlags));
  AppendDescriptionParts(doc, "Priority         : ", FormatCount16(r.wPriority));
  AppendDescriptionParts(doc, "Language         : ", FormatCount16(r.wLanguage));
  AppendDescriptionParts(doc, "Initial Frames   : ", FormatCount32(r.dwInitialFrames));
  AppendDescriptionParts(doc, "Scale            : ", FormatCount32(r.dwScale));
  AppendDescriptionParts(doc, "Rate             : ", FormatCount32(r.dwRate));
  AppendDescriptionParts(doc, "Start of stream  : ", FormatCount32(r.dwStart));
  AppendDescriptionParts(doc, "Length           : ", FormatCount32(r.dwLength));
  AppendDescriptionParts(doc, "Buffer Size      : ", FormatCount32(r.dwSuggestedBufferSize));
  AppendDescriptionParts(doc, "Quality(-1~10000): ", QualityText(r.dwQuality));
  AppendDescriptionParts(doc, "Sample Size      : ", FormatCount32(r.dwSampleSize));
}

void ShowStrf(Document& doc, std::int32_t stream) {
  const StrhRecord& r = StrhAt(*doc.avi, stream);
  Banner(doc, "[ Stream Format Chunk ]");
  switch (r.fccType) {
    case FourCC("vids"): {
      const BitmapInfoHeader& b = r.videoFormat;
      AppendDescriptionParts(doc, "Size             : ", FormatCount32(b.biSize));
      AppendDescriptionParts(
          doc, "Width            : ", FormatCount32(static_cast<std::uint32_t>(b.biWidth)));
      AppendDescriptionParts(
          doc, "Height           : ", FormatCount32(static_cast<std::uint32_t>(b.biHeight)));
      AppendDescriptionParts(doc, "Number of Planes : ", FormatCount16(b.biPlanes));
      AppendDescriptionParts(doc, "Bits per pixel   : ", FormatCount16(b.biBitCount));
      AppendDescriptionParts(doc, "Compression Type : ", CompressionName(b.biCompression));
      AppendDescriptionParts(doc, "Size Image       : ", FormatCount32(b.biSizeImage));
      AppendDescriptionParts(
          doc, "X pixel/Meter    : ", FormatCount32(static_cast<std::uint32_t>(b.biXPelsPerMeter)));
      AppendDescriptionParts(
          doc, "Y pixel/Meter    : ", FormatCount32(static_cast<std::uint32_t>(b.biYPelsPerMeter)));
      AppendDescriptionParts(doc, "Color Used(0=ALL): ", FormatCount32(b.biClrUsed));
      AppendDescriptionParts(doc, "Color Indexes    : ", FormatCount32(b.biClrImportant));
      break;
    }
    case FourCC("auds"): {
      const WaveFormat& w = r.audioFormat;
      AppendDescriptionParts(doc, "FormatTag         : ", WaveFormatName(w.wFormatTag));
      AppendDescriptionParts(doc, "Channels          : ", FormatCount16(w.nChannels));
      AppendDescriptionParts(doc, "Sample Rate       : ", FormatCount32(w.nSamplesPerSec));
      AppendDescriptionParts(doc, "Avg.Transfer Rate : ", FormatCount32(w.nAvgBytesPerSec));
      AppendDescriptionParts(doc, "Block Alignent    : ", FormatCount16(w.nBlockAlign));
      AppendDescriptionParts(doc, "Bits Per Sample   : ", FormatCount16(w.wBitsPerSample));
      AppendDescriptionParts(doc, "Size              : ", FormatCount16(w.cbSize));
      break;
    }
    default:
      break;
  }
}

void ShowStrn(Document& doc, std::int32_t stream) {
  Banner(doc, "[ Stream Name Chunk ]");
  AppendDescriptionParts(doc, " stream name      : ", StrhAt(*doc.avi, stream).name);
}

void ShowDmlh(Document& doc, std::int32_t) {
  Banner(doc, "[ Open DML Extended AVI Header ]");
  AppendDescriptionParts(doc, "TotalFrames       : ", FormatCount32(doc.avi->dmlhTotalFrames));
}

void ShowIsft(Document& doc, std::int32_t) {
  AppendDescriptionParts(doc, "Tool Name    : ", doc.avi->file.softwareText);
}

}  // namespace tav
