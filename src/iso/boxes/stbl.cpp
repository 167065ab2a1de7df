// The sample table walk, the sample description and its entries, and the
// parsers of the boxes inside them.
#include "iso/boxes/stbl.h"

#include <algorithm>

#include "core/document.h"
#include "iso/boxes/codec_entries.h"
#include "iso/boxes/sample_entry_types.h"
#include "iso/boxes/user_data.h"
#include "iso/boxes/video_config.h"

namespace tav {
namespace {

// Every summary write in this file goes through here, so it always lands on the media summary of
// the track the walk is currently in.
MediaSummary& Summary(Document& doc) {
  return CurrentTrack(Iso(doc)).media;
}

// The geometry of a visual entry with a width replaces the track header's.
void ApplyWidthRule(Document& doc, const VisualEntryFields& f) {
  // A zero width leaves the track header's geometry alone; any nonzero width overwrites both width
  // and height, even when the entry's height is zero.
  if (f.width == 0) return;
  IsoTrack& track = CurrentTrack(Iso(doc));
  track.width = f.width;
  track.height = f.height;
}

// The track's first audio entry gives its channels and rate where no
// configuration does.
void NoteAudioEntry(Document& doc, const AudioEntryFields& f) {
  IsoTrack& track = CurrentTrack(Iso(doc));
  // Once either value is nonzero, later entries change nothing. An entry whose channel count and
  // rate are both zero leaves the next audio entry free to set them.
  if (track.entryRate != 0 || track.entryChannels != 0) return;
  track.entryChannels = f.channelCount;
  track.entryRate = f.sampleRate;
}

}  // namespace

void NoteSoundLayout(Document& doc, const BoxHeader& child, IsoTrack& track) {
  const SampleEntryType* e = FindSampleEntryType(child.type);
  // A known entry type decides by its row's media kind; an unknown type falls back to whether the
  // track's handler is soun.
  const bool audio = e ? e->media == EntryMedia::kAudio : track.handlerType == FourCC("soun");
  if (!audio) return;
  constexpr std::uint32_t kSoundFields = 44;  // up to bytes per sample of version 1
  // The payload is the extent minus the header, clamped to zero so a malformed extent no smaller
  // than the header cannot wrap the unsigned subtraction.
  const std::uint64_t payload =
      child.extent > child.headerSize ? child.extent - child.headerSize : 0;
  // Reads from just past the header, at most kSoundFields bytes: a 36-byte payload yields 36
  // bytes, a 100-byte payload yields 44.
  const ByteView p =
      doc.Read(static_cast<std::uint32_t>(std::min<std::uint64_t>(payload, kSoundFields)),
               AddOffset(child.offset, child.headerSize));
  track.sound = DecodeSoundLayout(p, child.type);
}

void StblChild(Document& doc, const BoxHeader& child, int parent) {
  // Clearing the entry type before each stbl child means an stsz or stss that precedes stsd passes
  // entry type 0 to its decoder.
  Iso(doc).currentEntry.entryType = 0;
  ContainerChild<&IsoTables::stblCount>(doc, child, parent);
}

// payload: version/flags, entry count u32, then the sample entries. The
// walk ends after the counted entries or at the end of the box, whichever
// comes first.
ParseStatus ParseStsd(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  // With no payload, nothing is decoded and the entry count stays untouched.
  if (p.empty()) return ParseStatus::kReadFailed;
  StsdRecord& rec = Iso(doc).tables.stsdTable.Current();
  // Fills rec.entryCount, which caps the number of entries the walk below visits.
  DecodeStsdHeader(p, rec);
  // Entries start 8 bytes into the payload, past version/flags and the u32 count, and each one
  // passes through EntryChild before its media action.
  return WalkChildren(doc, box, box.headerSize + 8, FourCC("stsd"), EntryChild<EntryOfTrackMedia>,
                      rec.entryCount);
}

// ---- Visual entries ----

ParseStatus ParseMp4v(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  Mp4vRecord& r = Iso(doc).tables.mp4vTable.Current();
  r.fields = DecodeVisualEntry(p);
  ApplyWidthRule(doc, r.fields);
  // Child boxes start after the fixed visual layout.
  return WalkChildren(doc, box, box.headerSize + kVisualEntryLayoutSize, FourCC("mp4v"));
}

ParseStatus ParseAvc1(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  Avc1Record& r = Iso(doc).tables.avc1Table.Current();
  r.fields = DecodeVisualEntry(p);
  ApplyWidthRule(doc, r.fields);
  const ParseStatus status =
      WalkChildren(doc, box, box.headerSize + kVisualEntryLayoutSize, FourCC("avc1"));
  // The H.264 object type reaches the summary only when the child walk completes; a stopped or
  // failed walk leaves it unchanged.
  if (status == ParseStatus::kDone) Summary(doc).videoObjectType = kObjectTypeH264;
  return status;
}

// The d263 box sits right after the visual layout and is taken from the
// entry's own payload, whatever its type says.
ParseStatus ParseS263(Document& doc, const FileSpan& box) {
  // The entry's node is taken here so the d263 node added below hangs under this entry.
  const int parent = doc.registry.currentNode;
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  S263Table& table = Iso(doc).tables.s263Table;
  S263Record& r = table.Current();
  r.fields = DecodeVisualEntry(p);
  const D263Fields d263 = DecodeD263(p, box.payloadOffset());
  // A zero-size d263 stops here, with the visual fields stored but no node, object type or
  // geometry recorded.
  if (d263.size == 0) return ParseStatus::kStopped;
  // The d263 node sits kD263PayloadOffset into the payload with a plain header size and carries
  // table.count, the index of this entry's row.
  AddBoxNode(doc, {AddOffset(box.payloadOffset(), kD263PayloadOffset), d263.size, kBoxHeaderSize},
             d263.type,
             static_cast<std::int32_t>(table.count), parent);
  r.d263 = d263;
  Summary(doc).videoObjectType = kObjectTypeH263;
  ApplyWidthRule(doc, r.fields);
  Summary(doc).headerSize = 0;
  return ParseStatus::kDone;
}

// ---- Audio and systems entries ----

ParseStatus ParseMp4a(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  Mp4aRecord& r = Iso(doc).tables.mp4aTable.Current();
  r.fields = DecodeAudioEntry(p);
  NoteAudioEntry(doc, r.fields);
  // Unlike sevc and samr, the time scale is set before the walk, so it holds even when the walk
  // stops.
  Summary(doc).timeScale = r.fields.sampleRate;
  // The child boxes start at an offset computed from the payload itself rather than at a fixed
  // layout size.
  return WalkChildren(doc, box, box.headerSize + AudioEntryChildStart(p), FourCC("mp4a"));
}

ParseStatus ParseSevc(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  SevcRecord& r = Iso(doc).tables.sevcTable.Current();
  r.fields = DecodeAudioEntry(p);
  NoteAudioEntry(doc, r.fields);
  const ParseStatus status =
      WalkChildren(doc, box, box.headerSize + AudioEntryChildStart(p), FourCC("sevc"));
  // Channels and rate are fixed at 1 and 8000 whatever the entry says. framesPerSample comes from
  // r.devc, which ParseDevc fills during the walk above, so this must run after it.
  if (status == ParseStatus::kDone) {
    MediaSummary& s = Summary(doc);
    s.channelCount = 1;
    s.sampleRate = 8000;
    s.timeScale = r.fields.sampleRate;
    s.framesPerSample = r.devc.framesPerSample;
  }
  return status;
}

// The damr box sits right after the audio layout and is taken from the
// entry's own payload; its node carries the samr entry's table index.
ParseStatus ParseSamr(Document& doc, const FileSpan& box) {
  const int parent = doc.registry.currentNode;
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  SamrTable& table = Iso(doc).tables.samrTable;
  SamrRecord& r = table.Current();
  r.fields = DecodeAudioEntry(p);
  NoteAudioEntry(doc, r.fields);
  const DamrFields damr = DecodeDamr(p, box.payloadOffset());
  // The damr position is stored before the size check, so even a zero-size damr leaves its offset,
  // size and type in the row.
  r.damr.offset = damr.offset;
  r.damr.size = damr.size;
  r.damr.type = damr.type;
  if (damr.size == 0) return ParseStatus::kStopped;
  AddBoxNode(doc, {damr.offset, damr.size, kBoxHeaderSize}, damr.type,
             static_cast<std::int32_t>(table.count), parent);
  // The full damr fields replace the partial copy only after its node exists.
  r.damr = damr;
  MediaSummary& s = Summary(doc);
  s.amrIndicator = AmrIndicator(damr.modeSet);
  s.channelCount = 1;
  s.sampleRate = 8000;
  s.timeScale = r.fields.sampleRate;
  s.framesPerSample = damr.framesPerSample;
  return ParseStatus::kDone;
}

ParseStatus ParseMp4s(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  Iso(doc).tables.mp4sTable.Current().fields = DecodeMp4sEntry(p);
  // Child boxes start after the fixed mp4s layout.
  return WalkChildren(doc, box, box.headerSize + kMp4sEntryLayoutSize, FourCC("mp4s"));
}

// ---- Codec configuration and descriptors ----

ParseStatus ParseAvcCInto(Document& doc, const FileSpan& box, Avc1Table IsoTables::*table) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  IsoState& iso = Iso(doc);
  // The decoded fields are stored in the row's avcC and read back through the reference for the
  // profile check.
  const AvcCFields& f = (iso.tables.*table).Current().avcC = DecodeAvcC(p);
  IsoTrack& track = CurrentTrack(iso);
  // Only an avcC under an entry of the same type as the track's first entry sets the track's
  // profile and level; under any other entry type it is stored but not noted.
  if (iso.currentEntry.entryType == track.entryType)
    NoteAvcProfile(f.profileIndication, f.profileCompatibility, f.levelIndication, track.codec);
  return ParseStatus::kDone;
}

ParseStatus ParseAvcC(Document& doc, const FileSpan& box) {
  // A plain avcC is always stored in the avc1 table.
  return ParseAvcCInto(doc, box, &IsoTables::avc1Table);
}

ParseStatus ParseDevc(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  // Writes into sevc's current row, where ParseSevc reads framesPerSample after its walk.
  Iso(doc).tables.sevcTable.Current().devc = DecodeDevc(p);
  return ParseStatus::kDone;
}

ParseStatus ParseEsds(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  IsoState& iso = Iso(doc);
  return DecodeEsds(p, iso.currentEntry.entryType, iso.tables.esdsTable.Current(),
                    CurrentTrack(iso).media);
}

ParseStatus ParseAudioEsds(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  IsoState& iso = Iso(doc);
  // Unlike ParseEsds, the audio variant is given no entry type.
  return DecodeAudioEsds(p, iso.tables.esdsTable.Current(), CurrentTrack(iso).media);
}

// ---- Sample tables ----

ParseStatus ParseStsz(Document& doc, const FileSpan& box) {
  const TablePayload p(doc, box);
  // An empty table payload is reported through EmptyPayload rather than as kReadFailed.
  if (p.empty()) return EmptyPayload(box);
  IsoState& iso = Iso(doc);
  IsoTrack& track = CurrentTrack(iso);
  // A negative index means this track has no stsz yet, so only the first one is remembered;
  // VisualEntry reads that row to fill the video counts when stsz came before stsd.
  if (track.stsz < 0) track.stsz = static_cast<std::int32_t>(iso.tables.stszTable.count);
  return DecodeStsz(p, iso.currentEntry.entryType, iso.tables.stszTable.Current(), track.media);
}

ParseStatus ParseStss(Document& doc, const FileSpan& box) {
  const TablePayload p(doc, box);
  if (p.empty()) return EmptyPayload(box);
  IsoState& iso = Iso(doc);
  IsoTrack& track = CurrentTrack(iso);
  // The same first-only rule applies to stss, whose entry count VisualEntry copies as the sync
  // sample count.
  if (track.stss < 0) track.stss = static_cast<std::int32_t>(iso.tables.stssTable.count);
  return DecodeStss(p, iso.currentEntry.entryType, iso.tables.stssTable.Current(), track.media);
}

}  // namespace tav
