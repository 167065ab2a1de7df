// Movie, track and media headers.
#include "iso/headers.h"

#include "core/document.h"
#include "iso/display.h"
#include "output/format.h"
#include "output/locale.h"

namespace tav {
namespace {

// Seconds from 1904-01-01 to 1970-01-01.
constexpr std::int64_t kSeconds1904To1970 = 2082844800;

// The label and FormatDate1904 both end in "\n   ", so the date text and then the raw seconds each
// start an indented line.
void ShowDateLine(Document& doc, const char* label, std::uint32_t seconds) {
  AppendDescriptionParts(doc, label, FormatDate1904(seconds), FormatCount32(seconds));
}

void ShowTimes(Document& doc, std::uint32_t creation, std::uint32_t modification) {
  ShowDateLine(doc, "Creation Time : \n   ", creation);
  ShowDateLine(doc, "Modification Time: \n   ", modification);
}

}  // namespace

// Widening to int64 before subtracting keeps dates before 1970 negative instead of wrapping:
// 2082844800 seconds gives 0, the Unix epoch, and 0 seconds gives -2082844800.
std::string FormatDate1904(std::uint32_t seconds) {
  return FormatDateTime(std::int64_t{seconds} - kSeconds1904To1970) + "\n   ";
}

// Reads the walk's current entry at call time, not the record being shown, so a display sees
// whatever size the walk last left there.
std::uint32_t TrackWidth(const Document& doc) {
  return doc.iso->currentEntry.width;
}
std::uint32_t TrackHeight(const Document& doc) {
  return doc.iso->currentEntry.height;
}

std::string FormatVideoWidth(const Document& doc, std::uint32_t value) {
  // For value 0x01400000 and a track width of 320 this prints "Video Width (320): 320
  // (0X01400000>>16)"; %#010X pads to ten characters including the 0X prefix.
  return Printf("Video Width (%d): %-u (%#010X>>16)", static_cast<int>(TrackWidth(doc)),
                static_cast<unsigned>(value >> 16), static_cast<unsigned>(value));
}

std::string FormatVideoHeight(const Document& doc, std::uint32_t value) {
  return Printf("Video Height(%d): %-u (%#010X>>16)", static_cast<int>(TrackHeight(doc)),
                static_cast<unsigned>(value >> 16), static_cast<unsigned>(value));
}

// payload: version/flags, creation u32, modification u32, timescale u32,
// duration u32, rate 16.16, volume 8.8 u16, 10 reserved bytes, matrix 9 x u32,
// preview time, preview duration, poster time, selection time, selection
// duration, current time, next track ID (u32 each). Version 1 is read with
// this layout too.
int ParseMvhd(Document& doc, std::uint32_t offset, std::uint32_t size, std::uint32_t headerSize) {
  const ByteView p = ReadPayload(doc, offset, size, headerSize);
  // An empty view means the read failed, giving status -1.
  if (p.empty()) return -1;
  // mvhd has a single record rather than a table row, so each mvhd parsed overwrites the one
  // before it.
  MvhdRecord& r = Iso(doc).tables.mvhd;
  r.versionFlags = MakeVersionFlags(p.u32be(0));
  r.creationTime = p.u32be(4);
  r.modificationTime = p.u32be(8);
  r.timescale = p.u32be(12);
  r.duration = p.u32be(16);
  r.rate = p.u32be(20);
  r.volume = p.u16be(24);
  // Offsets count from the payload start, after the 4-byte version/flags: reserved bytes at 26 to
  // 35, the matrix at 36 to 71, then seven u32 from 72 to 99.
  for (std::size_t i = 0; i < r.reserved.size(); ++i) r.reserved[i] = p.u8(26 + i);
  for (std::size_t i = 0; i < r.matrix.size(); ++i) r.matrix[i] = p.u32be(36 + 4 * i);
  r.previewTime = p.u32be(72);
  r.previewDuration = p.u32be(76);
  r.posterTime = p.u32be(80);
  r.selectionTime = p.u32be(84);
  r.selectionDuration = p.u32be(88);
  r.currentTime = p.u32be(92);
  r.nextTrackId = p.u32be(96);
  return 1;
}

// payload: version/flags, creation u32, modification u32, track ID u32,
// reserved u32, duration u32, reserved 2 x u32, layer u16, alternate group
// u16, volume 8.8 u16, reserved u16, matrix 9 x u32, width 16.16, height 16.16
int ParseTkhd(Document& doc, std::uint32_t offset, std::uint32_t size, std::uint32_t headerSize) {
  const ByteView p = ReadPayload(doc, offset, size, headerSize);
  if (p.empty()) return -1;
  IsoState& iso = Iso(doc);
  // Fills the table's current row; ShowTkhd later finds it again through the node's tableIndex.
  TkhdRecord& r = iso.tables.tkhdTable.Current();
  r.versionFlags = MakeVersionFlags(p.u32be(0));
  // The 64-bit times of version 1 are not decoded.
  if (VersionOf(r.versionFlags) == 1) return 0;
  r.creationTime = p.u32be(4);
  r.modificationTime = p.u32be(8);
  r.trackId = p.u32be(12);
  r.reserved0 = p.u32be(16);
  r.duration = p.u32be(20);
  // Two reserved u32 at 24 and 28 come before layer at 32; width and height at 76 and 80 are 16.16
  // fixed point.
  r.reserved1 = {p.u32be(24), p.u32be(28)};
  r.layer = p.u16be(32);
  r.alternateGroup = p.u16be(34);
  r.volume = p.u16be(36);
  r.reserved2 = p.u16be(38);
  for (std::size_t i = 0; i < r.matrix.size(); ++i) r.matrix[i] = p.u32be(40 + 4 * i);
  r.width = p.u32be(76);
  r.height = p.u32be(80);

  // Track-level values are copied into currentEntry, the per-track state that TrackWidth and
  // TrackHeight read and that ParseMdhd later updates.
  CurrentEntryInfo& track = iso.currentEntry;
  track.trackId = r.trackId;
  track.duration = r.duration;
  track.volume = r.volume;
  // The first track with a width sets the size; sample entries may refine it.
  if (track.width == 0) {
    // Shifting drops the fraction, so 0x01400000 becomes 320. A result of 0 leaves the check open
    // for the next tkhd.
    track.width = r.width >> 16;
    track.height = r.height >> 16;
  }
  return 1;
}

// payload: version/flags, creation u32, modification u32, timescale u32,
// duration u32, language u16 (pad bit, three 5-bit letters), quality u16
int ParseMdhd(Document& doc, std::uint32_t offset, std::uint32_t size, std::uint32_t headerSize) {
  const ByteView p = ReadPayload(doc, offset, size, headerSize);
  if (p.empty()) return -1;
  IsoState& iso = Iso(doc);
  // Same row scheme as tkhd: Current() here, At(node.tableIndex) in ShowMdhd.
  MdhdRecord& r = iso.tables.mdhdTable.Current();
  r.versionFlags = MakeVersionFlags(p.u32be(0));
  // Version 1 sets only versionFlags and returns 0, leaving currentEntry's duration as tkhd set
  // it.
  if (VersionOf(r.versionFlags) == 1) return 0;
  r.creationTime = p.u32be(4);
  r.modificationTime = p.u32be(8);
  r.timescale = p.u32be(12);
  r.duration = p.u32be(16);
  // The u16 splits into a pad bit and three 5-bit letter codes, which ShowLanguageLetters later
  // shows.
  r.language = PackedLanguage::FromField(p.u16be(20));
  r.quality = p.u16be(22);
  // From here on the track's duration is in the media's own timescale.
  iso.currentEntry.timescale = r.timescale;
  iso.currentEntry.duration = r.duration;
  return 1;
}

// The node is unused because there is only the one mvhd record.
void ShowMvhd(Document& doc, const IsoNodeEntry&) {
  const MvhdRecord& r = Iso(doc).tables.mvhd;
  ShowVersionFlags(doc, r.versionFlags);
  ShowTimes(doc, r.creationTime, r.modificationTime);
  AppendDescriptionParts(doc, "Timescale     : ", FormatCount32(r.timescale));
  AppendDescriptionParts(doc, "Duration Time : ", FormatCount32(r.duration));
  AppendDescriptionParts(doc, "Playback speed: ", FormatCount32(r.rate));
  AppendDescriptionParts(doc, "Volume        : ", FormatCount16(r.volume));
  for (std::size_t i = 0; i < r.reserved.size(); ++i)
    AppendDescriptionParts(doc, "   Reserved", FormatIndex(static_cast<std::int32_t>(i)),
                           FormatCount8(r.reserved[i]));
  for (std::size_t i = 0; i < r.matrix.size(); ++i)
    AppendDescriptionParts(doc, "   Matrix", FormatIndex(static_cast<std::int32_t>(i)),
                           FormatCount32(r.matrix[i]));
  AppendDescriptionParts(doc, "Preview Time  : ", FormatCount32(r.previewTime));
  AppendDescriptionParts(doc, "Preview Duration : ", FormatCount32(r.previewDuration));
  AppendDescriptionParts(doc, "Still Poster  : ", FormatCount32(r.posterTime));
  AppendDescriptionParts(doc, "Preview Time  : ", FormatCount32(r.selectionTime));
  AppendDescriptionParts(doc, "Preview Duration : ", FormatCount32(r.selectionDuration));
  AppendDescriptionParts(doc, "Current Time  : ", FormatCount32(r.currentTime));
  AppendDescriptionParts(doc, "Next Track ID : ", FormatCount32(r.nextTrackId));
}

void ShowTkhd(Document& doc, const IsoNodeEntry& node) {
  // tableIndex selects the row this node's parse filled, so each of several tracks shows its own
  // header.
  const TkhdRecord& r = Iso(doc).tables.tkhdTable.At(node.tableIndex);
  ShowVersionFlags(doc, r.versionFlags);
  ShowTimes(doc, r.creationTime, r.modificationTime);
  AppendDescriptionParts(doc, "Track ID      : ", FormatCount32(r.trackId));
  AppendDescriptionParts(doc, "Reserved      : ", FormatCount32(r.reserved0));
  AppendDescriptionParts(doc, "Duration      : ", FormatCount32(r.duration));
  for (std::size_t i = 0; i < r.reserved1.size(); ++i)
    AppendDescriptionParts(doc, "   Reserved", FormatIndex(static_cast<std::int32_t>(i)),
                           FormatCount8(r.reserved1[i]));
  AppendDescriptionParts(doc, "Video Layer   : ", FormatCount16(r.layer));
  AppendDescriptionParts(doc, "Alternate     : ", FormatCount16(r.alternateGroup));
  AppendDescriptionParts(doc, "Audio volume  : ", FormatCount16(r.volume));
  AppendDescriptionParts(doc, "Reserved      : ", FormatCount16(r.reserved2));
  for (std::size_t i = 0; i < r.matrix.size(); ++i)
    AppendDescriptionParts(doc, "   Matrix", FormatIndex(static_cast<std::int32_t>(i)),
                           FormatCount32(r.matrix[i]));
  // These lines put the walk's current track size beside this box's own 16.16 values.
  AppendDescriptionLine(doc, FormatVideoWidth(doc, r.width));
  AppendDescriptionLine(doc, FormatVideoHeight(doc, r.height));
}

void ShowMdhd(Document& doc, const IsoNodeEntry& node) {
  const MdhdRecord& r = Iso(doc).tables.mdhdTable.At(node.tableIndex);
  ShowVersionFlags(doc, r.versionFlags);
  ShowTimes(doc, r.creationTime, r.modificationTime);
  AppendDescriptionParts(doc, "Timescale     : ", FormatCount32(r.timescale));
  AppendDescriptionParts(doc, "Duration Time : ", FormatCount32(r.duration));
  // The pad bit, then the three letter codes as raw 5-bit fields.
  AppendDescriptionParts(doc, "Pad           : ", FormatCount8(r.language.pad()));
  ShowLanguageLetters(doc, r.language);
  AppendDescriptionParts(doc, "Quality       : ", FormatCount16(r.quality));
}

}  // namespace tav
