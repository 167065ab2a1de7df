// Movie, track and media headers.
#include "iso/boxes/headers.h"

#include <algorithm>

#include "core/document.h"
#include "iso/boxes/field_list.h"
#include "iso/walk/display.h"
#include "output/format.h"
#include "output/locale.h"

namespace tav {
namespace {

// Seconds from 1904-01-01 to 1970-01-01.
constexpr std::int64_t kSeconds1904To1970 = 2082844800;

// Version 1 of the three headers widens the two times and the duration to
// 64 bits: every field after the duration sits 12 bytes further on.
constexpr std::uint32_t kVersion1Shift = 12;

// Where the times, the word after them and the duration lie in the payload.
struct TimesLayout {
  std::uint32_t timeWidth;  // 4, or 8 in version 1
  std::uint32_t creationAt, modificationAt, betweenAt, durationAt;
  std::uint32_t shift;  // what the fields after the duration moved by
};

// betweenWords: the u32 words between modification time and duration.
TimesLayout LayoutOfTimes(VersionFlags vf, std::uint32_t betweenWords) {
  if (VersionOf(vf) == 1) return {8, 4, 12, 20, 20 + 4 * betweenWords, kVersion1Shift};
  return {4, 4, 8, 12, 12 + 4 * betweenWords, 0};
}

void ShowTimes(Document& doc, const TimesLayout& at, std::uint64_t creation,
               std::uint64_t modification) {
  AppendPayloadField(doc, at.creationAt, at.timeWidth, "Creation Time : \n   ",
                     FormatDate1904(creation), FormatCount64(creation));
  AppendPayloadField(doc, at.modificationAt, at.timeWidth, "Modification Time: \n   ",
                     FormatDate1904(modification), FormatCount64(modification));
}

// Runs of fields of one width from a payload position: reserved bytes, a matrix.
template <typename Values>
void ShowIndexedFields(Document& doc, const char* label, std::uint64_t at, std::uint32_t width,
                       const Values& values, Shown (*format)(std::uint32_t)) {
  for (std::size_t i = 0; i < values.size(); ++i)
    AppendPayloadField(doc, at + width * i, width, label,
                       FormatIndex(static_cast<std::int32_t>(i)), format(values[i]));
}

struct HeaderTimes {
  std::uint64_t creation = 0;
  std::uint64_t modification = 0;
  std::uint32_t between = 0;  // the u32 between modification time and duration
  std::uint64_t duration = 0;
  std::uint32_t shift = 0;  // where the fields after the duration moved to
};

// From payload byte 4: creation, modification, one u32 (timescale or track
// ID plus reserved), duration; u32 times in version 0, u64 in version 1.
// betweenWords is the number of u32 words between modification and duration.
HeaderTimes ReadHeaderTimes(const ByteView& p, VersionFlags vf, std::uint32_t betweenWords) {
  HeaderTimes t;
  if (VersionOf(vf) == 1) {
    t.creation = p.u64be(4);
    t.modification = p.u64be(12);
    t.between = p.u32be(20);
    t.duration = p.u64be(20 + 4 * betweenWords);
    t.shift = kVersion1Shift;
  } else {
    t.creation = p.u32be(4);
    t.modification = p.u32be(8);
    t.between = p.u32be(12);
    t.duration = p.u32be(12 + 4 * betweenWords);
  }
  return t;
}

}  // namespace

std::string FormatDate1904(std::uint64_t seconds) {
  // Times past 2^63 seconds (only hostile files hold them) stay at that.
  const auto since1904 =
      static_cast<std::int64_t>(std::min<std::uint64_t>(seconds, std::uint64_t{1} << 62));
  return FormatDateTime(since1904 - kSeconds1904To1970) + "\n   ";
}

const IsoTrack* TrackOfTkhd(const Document& doc, std::int32_t tkhdRow) {
  for (const IsoTrack& t : doc.iso->tracks)
    if (t.tkhd == tkhdRow) return &t;
  return nullptr;
}

// The raw 16.16 value always shows as "0X" and eight digits, also when it is 0.
// Their value is the 16.16 size in pixels.
Shown FormatVideoWidth(std::uint32_t trackWidth, std::uint32_t value) {
  return {Printf("Video Width (%d): %-u (", static_cast<int>(trackWidth),
                 static_cast<unsigned>(value >> 16)) +
              FormatHex32(value) + ">>16)",
          FieldValue::Real(value / 65536.0)};
}

Shown FormatVideoHeight(std::uint32_t trackHeight, std::uint32_t value) {
  return {Printf("Video Height(%d): %-u (", static_cast<int>(trackHeight),
                 static_cast<unsigned>(value >> 16)) +
              FormatHex32(value) + ">>16)",
          FieldValue::Real(value / 65536.0)};
}

// payload: version/flags, creation u32, modification u32, timescale u32,
// duration u32, rate 16.16, volume 8.8 u16, 10 reserved bytes, matrix 9 x u32,
// preview time, preview duration, poster time, selection time, selection
// duration, current time, next track ID (u32 each). Version 1: creation,
// modification and duration are u64.
ParseStatus ParseMvhd(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  MvhdRecord& r = Iso(doc).tables.mvhdTable.Current();
  r.versionFlags = MakeVersionFlags(p.u32be(0));
  const HeaderTimes t = ReadHeaderTimes(p, r.versionFlags, 1);
  r.creationTime = t.creation;
  r.modificationTime = t.modification;
  r.timescale = t.between;
  r.duration = t.duration;
  const std::uint32_t at = t.shift;
  r.rate = p.u32be(at + 20);
  r.volume = p.u16be(at + 24);
  for (std::size_t i = 0; i < r.reserved.size(); ++i) r.reserved[i] = p.u8(at + 26 + i);
  for (std::size_t i = 0; i < r.matrix.size(); ++i) r.matrix[i] = p.u32be(at + 36 + 4 * i);
  r.previewTime = p.u32be(at + 72);
  r.previewDuration = p.u32be(at + 76);
  r.posterTime = p.u32be(at + 80);
  r.selectionTime = p.u32be(at + 84);
  r.selectionDuration = p.u32be(at + 88);
  r.currentTime = p.u32be(at + 92);
  r.nextTrackId = p.u32be(at + 96);
  return ParseStatus::kDone;
}

// payload: version/flags, creation u32, modification u32, track ID u32,
// reserved u32, duration u32, reserved 2 x u32, layer u16, alternate group
// u16, volume 8.8 u16, reserved u16, matrix 9 x u32, width 16.16, height
// 16.16. Version 1: creation, modification and duration are u64.
ParseStatus ParseTkhd(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  IsoState& iso = Iso(doc);
  TkhdRecord& r = iso.tables.tkhdTable.Current();
  IsoTrack& current = CurrentTrack(iso);
  if (current.tkhd < 0) current.tkhd = static_cast<std::int32_t>(iso.tables.tkhdTable.count);
  r.versionFlags = MakeVersionFlags(p.u32be(0));
  const HeaderTimes t = ReadHeaderTimes(p, r.versionFlags, 2);
  r.creationTime = t.creation;
  r.modificationTime = t.modification;
  r.trackId = t.between;
  r.reserved0 = p.u32be(16 + (t.shift == 0 ? 0 : 8));
  r.duration = t.duration;
  const std::uint32_t at = t.shift;
  r.reserved1 = {p.u32be(at + 24), p.u32be(at + 28)};
  r.layer = p.u16be(at + 32);
  r.alternateGroup = p.u16be(at + 34);
  r.volume = p.u16be(at + 36);
  r.reserved2 = p.u16be(at + 38);
  for (std::size_t i = 0; i < r.matrix.size(); ++i) r.matrix[i] = p.u32be(at + 40 + 4 * i);
  r.width = p.u32be(at + 76);
  r.height = p.u32be(at + 80);

  CurrentEntryInfo& entry = iso.currentEntry;
  entry.trackId = r.trackId;
  entry.duration = r.duration;
  entry.volume = r.volume;
  // The track header sets the track's size; its visual entries may refine it.
  if (current.tkhd == static_cast<std::int32_t>(iso.tables.tkhdTable.count)) {
    current.trackId = r.trackId;
    current.width = r.width >> 16;
    current.height = r.height >> 16;
  }
  return ParseStatus::kDone;
}

// payload: version/flags, creation u32, modification u32, timescale u32,
// duration u32, language u16 (pad bit, three 5-bit letters), quality u16.
// Version 1: creation, modification and duration are u64.
ParseStatus ParseMdhd(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  IsoState& iso = Iso(doc);
  MdhdRecord& r = iso.tables.mdhdTable.Current();
  r.versionFlags = MakeVersionFlags(p.u32be(0));
  const HeaderTimes t = ReadHeaderTimes(p, r.versionFlags, 1);
  r.creationTime = t.creation;
  r.modificationTime = t.modification;
  r.timescale = t.between;
  r.duration = t.duration;
  r.language = PackedLanguage::FromField(p.u16be(t.shift + 20));
  r.quality = p.u16be(t.shift + 22);
  // From here on the track's duration is in the media's own timescale.
  iso.currentEntry.timescale = r.timescale;
  iso.currentEntry.duration = r.duration;
  IsoTrack& track = CurrentTrack(iso);
  if (track.timescale == 0) {
    track.timescale = r.timescale;
    track.duration = r.duration;
  }
  return ParseStatus::kDone;
}

void ShowMvhd(Document& doc, const IsoNodeEntry& node) {
  const MvhdRecord& r = Iso(doc).tables.mvhdTable.At(node.tableIndex);
  const TimesLayout t = LayoutOfTimes(r.versionFlags, 1);
  const std::uint32_t at = t.shift;
  ShowVersionFlags(doc, r.versionFlags);
  ShowTimes(doc, t, r.creationTime, r.modificationTime);
  AppendPayloadField(doc, t.betweenAt, 4, "Timescale     : ", FormatCount32(r.timescale));
  AppendPayloadField(doc, t.durationAt, t.timeWidth, "Duration Time : ", FormatCount64(r.duration));
  AppendPayloadField(doc, at + 20, 4, "Playback speed: ", FormatCount32(r.rate));
  AppendPayloadField(doc, at + 24, 2, "Volume        : ", FormatCount16(r.volume));
  ShowIndexedFields(doc, "   Reserved", at + 26, 1, r.reserved, FormatCount8);
  ShowIndexedFields(doc, "   Matrix", at + 36, 4, r.matrix, FormatCount32);
  AppendPayloadField(doc, at + 72, 4, "Preview Time  : ", FormatCount32(r.previewTime));
  AppendPayloadField(doc, at + 76, 4, "Preview Duration : ", FormatCount32(r.previewDuration));
  AppendPayloadField(doc, at + 80, 4, "Still Poster  : ", FormatCount32(r.posterTime));
  AppendPayloadField(doc, at + 84, 4, "Preview Time  : ", FormatCount32(r.selectionTime));
  AppendPayloadField(doc, at + 88, 4, "Preview Duration : ", FormatCount32(r.selectionDuration));
  AppendPayloadField(doc, at + 92, 4, "Current Time  : ", FormatCount32(r.currentTime));
  AppendPayloadField(doc, at + 96, 4, "Next Track ID : ", FormatCount32(r.nextTrackId));
}

void ShowTkhd(Document& doc, const IsoNodeEntry& node) {
  const TkhdRecord& r = Iso(doc).tables.tkhdTable.At(node.tableIndex);
  const TimesLayout t = LayoutOfTimes(r.versionFlags, 2);
  const std::uint32_t at = t.shift;
  ShowVersionFlags(doc, r.versionFlags);
  ShowTimes(doc, t, r.creationTime, r.modificationTime);
  AppendPayloadField(doc, t.betweenAt, 4, "Track ID      : ", FormatCount32(r.trackId));
  AppendPayloadField(doc, t.betweenAt + 4, 4, "Reserved      : ", FormatCount32(r.reserved0));
  AppendPayloadField(doc, t.durationAt, t.timeWidth, "Duration      : ", FormatCount64(r.duration));
  ShowIndexedFields(doc, "   Reserved", at + 24, 4, r.reserved1, FormatCount8);
  AppendPayloadField(doc, at + 32, 2, "Video Layer   : ", FormatCount16(r.layer));
  AppendPayloadField(doc, at + 34, 2, "Alternate     : ", FormatCount16(r.alternateGroup));
  AppendPayloadField(doc, at + 36, 2, "Audio volume  : ", FormatCount16(r.volume));
  AppendPayloadField(doc, at + 38, 2, "Reserved      : ", FormatCount16(r.reserved2));
  ShowIndexedFields(doc, "   Matrix", at + 40, 4, r.matrix, FormatCount32);
  // The first parentheses hold the size the track settled on: its header's,
  // or its visual sample entry's where that gives one.
  const IsoTrack* track = TrackOfTkhd(doc, node.tableIndex);
  AppendPayloadField(doc, at + 76, 4,
                     FormatVideoWidth(track ? track->width : r.width >> 16, r.width));
  AppendPayloadField(doc, at + 80, 4,
                     FormatVideoHeight(track ? track->height : r.height >> 16, r.height));
}

void ShowMdhd(Document& doc, const IsoNodeEntry& node) {
  const MdhdRecord& r = Iso(doc).tables.mdhdTable.At(node.tableIndex);
  const TimesLayout t = LayoutOfTimes(r.versionFlags, 1);
  ShowVersionFlags(doc, r.versionFlags);
  ShowTimes(doc, t, r.creationTime, r.modificationTime);
  AppendPayloadField(doc, t.betweenAt, 4, "Timescale     : ", FormatCount32(r.timescale));
  AppendPayloadField(doc, t.durationAt, t.timeWidth, "Duration Time : ", FormatCount64(r.duration));
  AppendPayloadField(doc, t.shift + 20, 1, "Pad           : ", FormatCount8(r.language.pad()));
  ShowLanguageLetters(doc, r.language, t.shift + 20);
  AppendPayloadField(doc, t.shift + 22, 2, "Quality       : ", FormatCount16(r.quality));
}

// elng (in mdia): version/flags, then the media's extended language tag
// (BCP 47, "en-US"), UTF-8 up to a terminating zero byte. It overrides
// mdhd's three-letter code where a player knows it.
constexpr LayoutLine kElngLines[] = {
    {"version       : "}, {"flags         : "}, {"Extended Language : ", FieldShow::kText}};
const BoxLayout kElngLayout = kElngLines;

void DecodeElng(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(0, 8);
  w.Bits(1, 24);
  std::uint64_t n = 0;
  while (4 + n < payload.size() && payload.u8(4 + n) != 0) ++n;
  w.Bytes(2, n);
}

}  // namespace tav
