#include "iso/boxes/codec_entries.h"

#include <algorithm>

#include "core/document.h"
#include "iso/boxes/sample_entry_types.h"
#include "iso/boxes/stbl.h"
#include "iso/walk/display.h"

namespace tav {
namespace {

// The configuration boxes of a track's first sample entry speak for it.
bool IsFirstEntry(const IsoState& iso, const IsoTrack& track) {
  return iso.currentEntry.entryType != 0 && iso.currentEntry.entryType == track.entryType;
}

}  // namespace

std::string CodecSummaryName(std::uint32_t entryType, const CodecFacts& facts) {
  std::string name(CodecNameOf(entryType));
  if (!facts.profile.empty()) name += " " + facts.profile;
  if (!facts.level.empty()) name += ", level " + facts.level;
  return name;
}

void NoteCodecFacts(Document& doc, const FieldListRecord& rec, FactsNote note,
                    std::uint64_t payloadSize) {
  IsoState& iso = Iso(doc);
  IsoTrack& track = CurrentTrack(iso);
  if (!IsFirstEntry(iso, track)) return;
  note(rec, track.codec);
  if (!track.codec.noted) track.codec.configSize = static_cast<std::uint32_t>(payloadSize);
  track.codec.noted = true;
}

// payload: the 78-byte visual layout, then the configuration and the
// boxes that ride along.
ParseStatus ParseCodecVisualEntry(Document& doc, const FileSpan& box, std::uint32_t type,
                                  std::uint32_t walkAs) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  IsoState& iso = Iso(doc);
  CodecVisualRecord& r = iso.tables.codecVisualTable.Current();
  r.fields = DecodeVisualEntry(p);
  IsoTrack& track = CurrentTrack(iso);
  const bool first = IsFirstEntry(iso, track);
  // The geometry of an entry with a width replaces the track header's.
  if (r.fields.width != 0) {
    track.width = r.fields.width;
    track.height = r.fields.height;
  }
  const ParseStatus status =
      WalkChildren(doc, box, box.headerSize + kVisualEntryLayoutSize, walkAs ? walkAs : type);
  // The walk may have grown the tables: the track is looked up again.
  IsoTrack& after = CurrentTrack(iso);
  if (first) {
    after.media.videoCodec = CodecSummaryName(type, after.codec);
    after.media.headerSize = after.codec.configSize;
  }
  return status;
}

// payload: the 28-byte audio layout (and the QuickTime version 1 or 2
// fields), then the configuration and the boxes that ride along.
ParseStatus ParseCodecAudioEntry(Document& doc, const FileSpan& box, std::uint32_t type,
                                 std::uint32_t walkAs) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  IsoState& iso = Iso(doc);
  CodecAudioRecord& r = iso.tables.codecAudioTable.Current();
  r.fields = DecodeAudioEntry(p);
  DecodeSoundVersionFields(p, r.sound);
  IsoTrack& track = CurrentTrack(iso);
  const bool first = IsFirstEntry(iso, track);
  // TrueHD's entry gives its rate as a 32-bit integer where the others
  // have 16.16 (rates of 96 and 192 kHz do not fit 16 bits).
  const std::uint32_t entryRate =
      type == FourCC("mlpa")
          ? std::uint32_t{r.fields.sampleRate} << 16 | r.fields.sampleRateFraction
          : r.fields.sampleRate;
  const std::uint16_t entryChannels = r.fields.channelCount;
  if (first) {
    track.entryChannels = entryChannels;
    track.entryRate = entryRate;
    NoteSoundVersionFields(r.sound, track.codec);
  }
  const ParseStatus status =
      WalkChildren(doc, box, box.headerSize + AudioEntryChildStart(p), walkAs ? walkAs : type);
  if (first) {
    IsoTrack& after = CurrentTrack(iso);
    MediaSummary& s = after.media;
    s.audioCodec = CodecSummaryName(type, after.codec);
    // The configuration's rate and channels, else the entry's own.
    s.sampleRate = after.codec.sampleRate != 0 ? after.codec.sampleRate : entryRate;
    s.channelCount = after.codec.channels != 0 ? after.codec.channels : entryChannels;
    s.timeScale = entryRate;
    s.framesPerSample = 1;
    s.sbrFlag = 0;
  }
  return status;
}

namespace {

ParseStatus ParseAnyVisualEntry(Document& doc, const FileSpan& box) {
  return ParseCodecVisualEntry(doc, box, Iso(doc).currentEntry.entryType, kAnyVisualEntry);
}

ParseStatus ParseAnyAudioEntry(Document& doc, const FileSpan& box) {
  return ParseCodecAudioEntry(doc, box, Iso(doc).currentEntry.entryType, kAnyAudioEntry);
}

}  // namespace

void EntryOfTrackMedia(Document& doc, const BoxHeader& child, int parent) {
  IsoState& iso = Iso(doc);
  const std::uint32_t handler = CurrentTrack(iso).handlerType;
  const std::uint32_t as = handler == FourCC("vide")   ? kAnyVisualEntry
                           : handler == FourCC("soun") ? kAnyAudioEntry
                                                       : 0;
  auto& seen = iso.entriesByMedia;
  const bool known =
      std::any_of(seen.begin(), seen.end(), [&](const auto& e) { return e.first == child.type; });
  // A file of thousands of made-up entry types costs no more than a few
  // hundred: past them, an entry of a new type stays a plain node.
  constexpr std::size_t kTypesRead = 256;
  if (as == 0 || (!known && seen.size() >= kTypesRead)) {
    PlainChild(doc, child, parent);
    return;
  }
  if (!known) seen.emplace_back(child.type, as);
  if (as == kAnyVisualEntry)
    VisualEntry<&IsoTables::codecVisualTable, ParseAnyVisualEntry>(doc, child, parent);
  else
    RecordChild<&IsoTables::codecAudioTable, ParseAnyAudioEntry>(doc, child, parent);
}

// avc3 is avc1 whose parameter sets may also travel in the samples: the
// same layout and avcC, kept in the avc1 table.
ParseStatus ParseAvc3(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  IsoState& iso = Iso(doc);
  Avc1Record& r = iso.tables.avc1Table.Current();
  r.fields = DecodeVisualEntry(p);
  IsoTrack& track = CurrentTrack(iso);
  if (r.fields.width != 0) {
    track.width = r.fields.width;
    track.height = r.fields.height;
  }
  const ParseStatus status =
      WalkChildren(doc, box, box.headerSize + kVisualEntryLayoutSize, FourCC("avc3"));
  if (status == ParseStatus::kDone) CurrentTrack(iso).media.videoObjectType = kObjectTypeH264;
  return status;
}

// The speaker list of a version 0 chnl runs to its entry's channel count.
ParseStatus ParseChnl(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  IsoTables& t = Iso(doc).tables;
  const std::uint32_t channels =
      IsCodecAudioEntry(Iso(doc).currentEntry.entryType)
          ? t.codecAudioTable.Current().fields.channelCount
          : 0;
  DecodeChnl(p, channels, t.codecBoxTable.Current());
  return ParseStatus::kDone;
}

namespace {

// MP3 in an esds carries no configuration, and neither does a .mp3 entry:
// the header of the first frame says the rate and channels.
bool IsMp3Track(const IsoTrack& t) {
  if (t.entryType == FourCC(".mp3")) return true;
  const std::uint8_t oti = t.media.streamObjectType;
  return t.entryType == FourCC("mp4a") && (oti == 0x69 || oti == 0x6B);
}

// An MPEG audio frame header: 11 sync bits, version 2 (3 MPEG-1, 2
// MPEG-2, 0 MPEG-2.5), layer 2, protection 1, bit rate index 4, rate
// index 2, padding, private, channel mode 2 (3: one channel).
bool DecodeMpegAudioHeader(std::uint32_t h, std::uint32_t& rate, std::uint32_t& channels) {
  static constexpr std::uint32_t kRates[] = {44100, 48000, 32000};
  const std::uint32_t version = h >> 19 & 3, layer = h >> 17 & 3, rateIndex = h >> 10 & 3;
  if ((h >> 21) != 0x7FF || version == 1 || layer == 0 || rateIndex == 3) return false;
  rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  channels = (h >> 6 & 3) == 3 ? 1 : 2;
  return true;
}

// The first chunk offset of the sample table of track node `trak`.
bool FirstChunkOffset(const Document& doc, std::int32_t trak, FileOffset& offset) {
  const IsoTables& t = doc.iso->tables;
  for (int n = 1; n <= doc.file.nodeCount; ++n) {
    const IsoNodeEntry node = LookupBoxNode(doc, n);
    if (node.type != FourCC("stco") && node.type != FourCC("co64")) continue;
    IsoNodeEntry up = node;
    // Containers come before their children: the climb ends at the root.
    for (int guard = 0; up.parent > 0 && up.type != FourCC("trak") && guard < 64; ++guard)
      up = LookupBoxNode(doc, up.parent);
    if (up.type != FourCC("trak") || up.tableIndex != trak) continue;
    if (node.type == FourCC("stco")) {
      const auto& column = t.stcoTable.At(node.tableIndex).chunkOffsets;
      if (column.empty()) return false;
      offset = column.front();
    } else {
      const auto& column = t.co64Table.At(node.tableIndex).chunkOffsets;
      if (column.empty()) return false;
      offset = column.front();
    }
    return true;
  }
  return false;
}

}  // namespace

void NoteStreamHeaders(Document& doc) {
  for (IsoTrack& track : doc.iso->tracks) {
    if (!IsMp3Track(track)) continue;
    if (track.entryType == FourCC("mp4a")) {
      track.media.audioCodec = "MP3";
      track.media.framesPerSample = 1;
    }
    FileOffset offset = 0;
    if (!FirstChunkOffset(doc, track.trak, offset)) continue;
    const ByteView head = doc.Read(4, offset);
    std::uint32_t rate = 0, channels = 0;
    if (head.size() < 4 || !DecodeMpegAudioHeader(head.u32be(0), rate, channels)) continue;
    track.codec.sampleRate = rate;
    track.codec.channels = channels;
    track.media.sampleRate = rate;
    track.media.channelCount = channels;
  }
}

void ShowCodecVisualEntry(Document& doc, const IsoNodeEntry& node) {
  ShowVisualEntryFields(doc, VisualEntryKind::kAvc1,
                        Iso(doc).tables.codecVisualTable.At(node.tableIndex).fields);
}

void ShowCodecAudioEntry(Document& doc, const IsoNodeEntry& node) {
  const CodecAudioRecord& r = Iso(doc).tables.codecAudioTable.At(node.tableIndex);
  ShowMp4aFields(doc, r.fields);
  ShowFieldList(doc, kSoundVersionLayout, r.sound);
}

}  // namespace tav
