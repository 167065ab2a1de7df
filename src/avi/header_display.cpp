// Displays of the RIFF form, the list banners and the header chunks.
#include <string>

#include "avi/code_tables.h"
#include "avi/display.h"
#include "avi/tables.h"
#include "base/bytes.h"
#include "core/document.h"
#include "output/field.h"
#include "output/format.h"

namespace tav {
namespace {

// Appends the title, then a second rule of dashes under it. ShowAviNode has already appended its
// own rule after the header lines, so the banner starts a new section below that rule.
void Banner(Document& doc, std::string_view title) {
  AppendDescriptionLine(doc, title);
  AppendDescriptionLine(doc, kAviRule);
}

// Returns only the opening word and parenthesis. ShowStrh appends the FourCC and ")" to it, so a
// video stream reads "video (vids)". Any type other than vids, auds and txts falls to "UnKnown (".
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
Shown QualityText(std::int32_t dwQuality) {
  // Reinterpreting the value as unsigned lets one comparison reject every negative value. For
  // example, -1 becomes 0xFFFFFFFF and -5 becomes 0xFFFFFFFB, and both fail q <= 10000.
  const auto q = static_cast<std::uint32_t>(dwQuality);
  if (q <= 10000) return FormatCount32(q);
  // The field value stays signed, so a -1 in the file keeps its value of -1 rather than
  // 4294967295.
  const FieldValue value = FieldValue::Signed(dwQuality);
  if (q == 0xFFFFFFFFu) return {"deafult(" + std::to_string(dwQuality) + ")", value};
  return {"Invalid Value(" + FormatHex32(q) + ")", value};
}

}  // namespace

void ShowRiff(Document& doc, std::int32_t) {
  // Shows the file's size rather than the RIFF size field. The line is unranged, so no header
  // bytes are tied to it.
  AppendUnrangedLine(doc, "Data Size    : ", FormatGrouped(doc.avi->file.fileSize), " Byte");
}

void ShowHdrlBanner(Document& doc, std::int32_t) {
  Banner(doc, "[ Header LIST ]");
}

void ShowStrlBanner(Document& doc, std::int32_t stream) {
  // The stream number in brackets is the node's table index, so the first strl reads "[ Stream
  // Header LIST [0] ]".
  Banner(doc, "[ Stream Header LIST [" + std::to_string(stream) + "] ]");
}

void ShowOdmlBanner(Document& doc, std::int32_t) {
  Banner(doc, "[ Open DML List ]");
}

void ShowInfoBanner(Document& doc, std::int32_t) {
  Banner(doc, "[ INFO ]");
}

void ShowMoviBanner(Document& doc, std::int32_t) {
  // The title stands alone, and the description line takes the banner's rule. The chunk listing
  // from AppendMoviChunks follows that rule.
  AppendDescriptionLine(doc, "[ MOVI List ]");
  Banner(doc, "- contain Video, Audio, Subtitle etc.");
  AppendMoviChunks(doc);
}

void ShowStrdBanner(Document& doc, std::int32_t) {
  Banner(doc, "[ Additional Header Data Chunk ]");
}

void ShowAvih(Document& doc, std::int32_t row) {
  const AviMainHeader& h = AvihAt(*doc.avi, row);
  Banner(doc, "[ Main AVI Header ]");
  // The cursor walks the payload from offset 0 by each field's size, so the order here must match
  // the avih layout. The 14 fields of 4 bytes cover the 56 bytes that ParseAvih reads. Again shows
  // the flag names over the same 4 bytes as Flags.
  FieldCursor(doc)
      .Field(4, "MicorSecPerFrmae  : ", FormatCount32(h.dwMicroSecPerFrame))
      .Field(4, "Max Transfer Rate : ", FormatCount32(h.dwMaxBytesPerSec))
      .Field(4, "Reserved          : ", FormatCount32(h.dwPaddingGranularity))
      .Field(4, "Flags             : ", FormatHex32(h.dwFlags))
      .Again(4, "    ", Shown(AviFlagNames(h.dwFlags), FieldValue::Unsigned(h.dwFlags)))
      .Field(4, "Total Frames      : ", FormatCount32(h.dwTotalFrames))
      .Field(4, "Initial Frames    : ", FormatCount32(h.dwInitialFrames))
      .Field(4, "Streams           : ", FormatCount32(h.dwStreams))
      .Field(4, "Buffer Size       : ", FormatCount32(h.dwSuggestedBufferSize))
      .Field(4, "Width             : ", FormatCount32(h.dwWidth))
      .Field(4, "Height            : ", FormatCount32(h.dwHeight))
      .Field(4, "Reserved(Sacle)   : ", FormatCount32(h.dwReserved[0]))
      .Field(4, "Reserved(Rate )   : ", FormatCount32(h.dwReserved[1]))
      .Field(4, "Reserved(Start)   : ", FormatCount32(h.dwReserved[2]))
      .Field(4, "Reserved(Length)  : ", FormatCount32(h.dwReserved[3]));
}

void ShowStrh(Document& doc, std::int32_t stream) {
  const StrhRecord& r = StrhAt(*doc.avi, stream);
  Banner(doc, "[ Stream Header Chunk ]");
  // The field sizes 4+4+4+2+2 plus eight fields of 4 add up to the 48 bytes that ParseStrh reads.
  // rcFrame, which follows them, has no line.
  FieldCursor(doc)
      .Field(4, "Type             : ", StreamTypeWord(r.fccType), FormatFourCC(r.fccType), ")")
      .Field(4, "Codec            : ", FormatFourCC(r.fccHandler))
      .Field(4, "Flags            : ", FormatCount32(r.dwFlags))
      .Field(2, "Priority         : ", FormatCount16(r.wPriority))
      .Field(2, "Language         : ", FormatCount16(r.wLanguage))
      .Field(4, "Initial Frames   : ", FormatCount32(r.dwInitialFrames))
      .Field(4, "Scale            : ", FormatCount32(r.dwScale))
      .Field(4, "Rate             : ", FormatCount32(r.dwRate))
      .Field(4, "Start of stream  : ", FormatCount32(r.dwStart))
      .Field(4, "Length           : ", FormatCount32(r.dwLength))
      .Field(4, "Buffer Size      : ", FormatCount32(r.dwSuggestedBufferSize))
      .Field(4, "Quality(-1~10000): ", QualityText(r.dwQuality))
      .Field(4, "Sample Size      : ", FormatCount32(r.dwSampleSize));
}

void ShowStrf(Document& doc, std::int32_t stream) {
  const StrhRecord& r = StrhAt(*doc.avi, stream);
  Banner(doc, "[ Stream Format Chunk ]");
  // The stream header's type picks the layout. Any other type shows only the banner.
  switch (r.fccType) {
    case FourCC("vids"): {
      const BitmapInfoHeader& b = r.videoFormat;
      // Signed fields are cast to unsigned 32-bit, so a height of -480 shows as 4294966816. The
      // ten fields (4+4+4+2+2 plus six of 4) span the 40 bytes that ParseStrf reads.
      FieldCursor(doc)
          .Field(4, "Size             : ", FormatCount32(b.biSize))
          .Field(4, "Width            : ", FormatCount32(static_cast<std::uint32_t>(b.biWidth)))
          .Field(4, "Height           : ", FormatCount32(static_cast<std::uint32_t>(b.biHeight)))
          .Field(2, "Number of Planes : ", FormatCount16(b.biPlanes))
          .Field(2, "Bits per pixel   : ", FormatCount16(b.biBitCount))
          .Field(4, "Compression Type : ",
                 Shown(CompressionName(b.biCompression), FormatFourCC(b.biCompression).value))
          .Field(4, "Size Image       : ", FormatCount32(b.biSizeImage))
          .Field(4, "X pixel/Meter    : ",
                 FormatCount32(static_cast<std::uint32_t>(b.biXPelsPerMeter)))
          .Field(4, "Y pixel/Meter    : ",
                 FormatCount32(static_cast<std::uint32_t>(b.biYPelsPerMeter)))
          .Field(4, "Color Used(0=ALL): ", FormatCount32(b.biClrUsed))
          .Field(4, "Color Indexes    : ", FormatCount32(b.biClrImportant));
      break;
    }
    case FourCC("auds"): {
      const WaveFormat& w = r.audioFormat;
      // These six fields cover bytes 0 to 15 of WAVEFORMATEX. cbSize is appended separately at
      // offset 16.
      FieldCursor(doc)
          .Field(2, "FormatTag         : ",
                 Shown(WaveFormatName(w.wFormatTag), FieldValue::Unsigned(w.wFormatTag)))
          .Field(2, "Channels          : ", FormatCount16(w.nChannels))
          .Field(4, "Sample Rate       : ", FormatCount32(w.nSamplesPerSec))
          .Field(4, "Avg.Transfer Rate : ", FormatCount32(w.nAvgBytesPerSec))
          .Field(2, "Block Alignent    : ", FormatCount16(w.nBlockAlign))
          .Field(2, "Bits Per Sample   : ", FormatCount16(w.wBitsPerSample));
      // A PCM format of 16 bytes has no cbSize: its 0 is the format's own.
      AppendField(doc, PayloadRange(doc, 16, 2), "Size              : ", FormatCount16(w.cbSize));
      // Only the extensible tag 0xFFFE has these fields. The cursor starts at offset 18, after
      // cbSize, and its 2+4+16 bytes end at offset 40, the length ParseStrf read. A shorter
      // payload shows zeros here.
      if (w.wFormatTag == 0xFFFE)
        FieldCursor(doc, 18)
            .Field(2, "Valid Bits        : ", FormatCount16(w.validBits))
            .Field(4, "Channel Mask      : ",
                   Shown(ChannelMaskText(w.channelMask), FieldValue::Unsigned(w.channelMask)))
            .Field(16, "Sub Format        : ",
                   Shown(SubFormatText(w.subFormat),
                         FieldValue::Bytes(std::string(w.subFormat.begin(), w.subFormat.end()))));
      break;
    }
    default:
      break;
  }
}

void ShowStrn(Document& doc, std::int32_t stream) {
  Banner(doc, "[ Stream Name Chunk ]");
  // The name's range is the whole payload, using the size ShowAviNode stored in fieldPayloadSize.
  AppendPayloadField(doc, 0, doc.fieldPayloadSize, " stream name      : ",
                     StrhAt(*doc.avi, stream).name);
}

void ShowDmlh(Document& doc, std::int32_t row) {
  Banner(doc, "[ Open DML Extended AVI Header ]");
  // Only dwTotalFrames, the first 4 payload bytes, gets a line. The rest of the chunk is reserved.
  AppendPayloadField(doc, 0, 4, "TotalFrames       : ", FormatCount32(DmlhAt(*doc.avi, row)));
}

void ShowIdit(Document& doc, std::int32_t row) {
  // IDIT and ISMP share the hdrlText rows, and row is the node's table index. ParseHdrlText has
  // already stripped any trailing newline or carriage return from the text.
  AppendPayloadField(doc, 0, doc.fieldPayloadSize,
                     "Recording Date : ", TextValue(HdrlTextAt(*doc.avi, row)));
}

void ShowIsmp(Document& doc, std::int32_t row) {
  AppendPayloadField(doc, 0, doc.fieldPayloadSize,
                     "SMPTE Time Code : ", TextValue(HdrlTextAt(*doc.avi, row)));
}

void ShowIsft(Document& doc, std::int32_t row) {
  // The name ranges over the whole payload, even though the text stops at its first zero byte.
  AppendPayloadField(doc, 0, doc.fieldPayloadSize, "Tool Name    : ", IsftAt(*doc.avi, row));
}

}  // namespace tav
