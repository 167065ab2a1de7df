// The sample table walk, the sample description and its entries, and the
// parsers of the boxes inside them.
#include "iso/stbl.h"

#include "core/document.h"
#include "iso/user_data.h"

namespace tav {
namespace {

MediaSummary& Summary(Document& doc) {
  return CurrentTrack(Iso(doc)).media;
}

// The geometry of a visual entry with a width replaces the track header's.
void ApplyWidthRule(Document& doc, const VisualEntryFields& f) {
  if (f.width == 0) return;
  IsoTrack& track = CurrentTrack(Iso(doc));
  track.width = f.width;
  track.height = f.height;
}

// The track's first audio entry gives its channels and rate where no
// configuration does.
void NoteAudioEntry(Document& doc, const AudioEntryFields& f) {
  IsoTrack& track = CurrentTrack(Iso(doc));
  if (track.entryRate != 0 || track.entryChannels != 0) return;
  track.entryChannels = f.channelCount;
  track.entryRate = f.sampleRate;
}

// Every sample entry, known or not, becomes the entry type of the track
// before its action runs; the track's first entry names its codec.
template <ChildAction Action>
void EntryChild(Document& doc, const BoxHeader& child, int parent) {
  IsoState& iso = Iso(doc);
  iso.currentEntry.entryType = child.type;
  IsoTrack& track = CurrentTrack(iso);
  if (track.entryType == 0) track.entryType = child.type;
  Action(doc, child, parent);
}

// A visual entry. An stsz or stss of this track that came before the
// sample description saw no video entry type; their counts reach the
// track's summary values here.
template <auto Table, BoxParser Parse>
void VisualEntry(Document& doc, const BoxHeader& child, int parent) {
  IsoState& iso = Iso(doc);
  const IsoTables& t = iso.tables;
  const IsoTrack& track = CurrentTrack(iso);
  MediaSummary& s = Summary(doc);
  if (track.stsz >= 0) {
    const StszRecord& stsz = t.stszTable.At(track.stsz);
    s.videoSampleCount = stsz.sampleCount;
    s.videoTotalSize = stsz.totalSize;
  }
  if (track.stss >= 0) s.syncSampleCount = t.stssTable.At(track.stss).entryCount;
  RecordChild<Table, Parse>(doc, child, parent);
}

// A configuration box inside an entry: its node carries the entry's row,
// where its fields are kept.
template <auto Table, auto Ref, BoxParser Parse>
void ConfigChild(Document& doc, const BoxHeader& child, int parent) {
  auto& table = Iso(doc).tables.*Table;
  AddBoxNode(doc, child.offset, child.size, child.type, static_cast<std::int32_t>(table.count),
             parent);
  table.Current().*Ref = child.ref();
  Parse(doc, child.inside());
}

// QuickTime sound entries keep their esds inside a wave box.
int WalkWave(Document& doc, const FileSpan& box);

constexpr ChildRule kStblChildren[] = {
    {FourCC("stsd"), RecordChild<&IsoTables::stsdTable, ParseStsd>},
    {FourCC("stsz"), RecordChild<&IsoTables::stszTable, ParseStsz>},
    {FourCC("stts"), RecordChild<&IsoTables::sttsTable, ParseStts>},
    {FourCC("stsc"), RecordChild<&IsoTables::stscTable, ParseStsc>},
    {FourCC("stco"), RecordChild<&IsoTables::stcoTable, ParseStco>},
    {FourCC("co64"), RecordChild<&IsoTables::co64Table, ParseCo64>},
    {FourCC("stss"), RecordChild<&IsoTables::stssTable, ParseStss>},
    {FourCC("udta"), UserDataChild},
};

constexpr ChildRule kStsdEntries[] = {
    {FourCC("mp4v"), EntryChild<VisualEntry<&IsoTables::mp4vTable, ParseMp4v>>},
    {FourCC("s263"), EntryChild<VisualEntry<&IsoTables::s263Table, ParseS263>>},
    {FourCC("avc1"), EntryChild<VisualEntry<&IsoTables::avc1Table, ParseAvc1>>},
    {FourCC("mp4a"), EntryChild<RecordChild<&IsoTables::mp4aTable, ParseMp4a>>},
    {FourCC("sevc"), EntryChild<RecordChild<&IsoTables::sevcTable, ParseSevc>>},
    {FourCC("samr"), EntryChild<RecordChild<&IsoTables::samrTable, ParseSamr>>},
    {FourCC("mp4s"), EntryChild<RecordChild<&IsoTables::mp4sTable, ParseMp4s>>},
    {FourCC("udta"), EntryChild<UserDataChild>},
};

constexpr ChildRule kMp4vChildren[] = {
    {FourCC("esds"), RecordChild<&IsoTables::esdsTable, ParseEsds>},
};

constexpr ChildRule kAvc1Children[] = {
    {FourCC("avcC"), ConfigChild<&IsoTables::avc1Table, &Avc1Record::avcCBox, ParseAvcC>},
};

constexpr ChildRule kMp4aChildren[] = {
    {FourCC("esds"), RecordChild<&IsoTables::esdsTable, ParseAudioEsds>},
    {FourCC("wave"), ParsedChild<WalkWave>},
};

// No wave inside wave: the nesting stays one level deep.
constexpr ChildRule kWaveChildren[] = {
    {FourCC("esds"), RecordChild<&IsoTables::esdsTable, ParseAudioEsds>},
};

constexpr ChildRule kSevcChildren[] = {
    {FourCC("devc"), ConfigChild<&IsoTables::sevcTable, &SevcRecord::devcBox, ParseDevc>},
    {FourCC("udta"), UserDataChild},
};

constexpr ChildRule kMp4sChildren[] = {
    {FourCC("esds"), RecordChild<&IsoTables::esdsTable, ParseEsds>},
};

int WalkWave(Document& doc, const FileSpan& box) {
  return WalkChildren(doc, box, box.headerSize, kWaveChildren);
}

}  // namespace

int WalkStbl(Document& doc, const FileSpan& box) {
  Iso(doc).currentEntry.entryType = 0;
  return WalkChildren(doc, box, box.headerSize, kStblChildren);
}

// payload: version/flags, entry count u32, then the sample entries. The
// walk ends after the counted entries or at the end of the box, whichever
// comes first.
int ParseStsd(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  StsdRecord& rec = Iso(doc).tables.stsdTable.Current();
  DecodeStsdHeader(p, rec);
  return WalkChildren(doc, box, box.headerSize + 8, kStsdEntries, EntryChild<PlainChild>,
                      rec.entryCount);
}

// ---- Visual entries ----

int ParseMp4v(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  Mp4vRecord& r = Iso(doc).tables.mp4vTable.Current();
  r.fields = DecodeVisualEntry(p);
  ApplyWidthRule(doc, r.fields);
  return WalkChildren(doc, box, box.headerSize + kVisualEntryLayoutSize, kMp4vChildren);
}

int ParseAvc1(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  Avc1Record& r = Iso(doc).tables.avc1Table.Current();
  r.fields = DecodeVisualEntry(p);
  ApplyWidthRule(doc, r.fields);
  const int status =
      WalkChildren(doc, box, box.headerSize + kVisualEntryLayoutSize, kAvc1Children);
  if (status == 1) Summary(doc).videoObjectType = kObjectTypeH264;
  return status;
}

// The d263 box sits right after the visual layout and is taken from the
// entry's own payload, whatever its type says.
int ParseS263(Document& doc, const FileSpan& box) {
  const int parent = doc.registry.currentNode;
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  S263Table& table = Iso(doc).tables.s263Table;
  S263Record& r = table.Current();
  r.fields = DecodeVisualEntry(p);
  const D263Fields d263 = DecodeD263(p);
  if (d263.size == 0) return 0;
  AddBoxNode(doc, AddOffset(box.payloadOffset(), kD263PayloadOffset), d263.size, d263.type,
             static_cast<std::int32_t>(table.count), parent);
  r.d263 = d263;
  Summary(doc).videoObjectType = kObjectTypeH263;
  ApplyWidthRule(doc, r.fields);
  Summary(doc).headerSize = 0;
  return 1;
}

// ---- Audio and systems entries ----

int ParseMp4a(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  Mp4aRecord& r = Iso(doc).tables.mp4aTable.Current();
  r.fields = DecodeAudioEntry(p);
  NoteAudioEntry(doc, r.fields);
  Summary(doc).timeScale = r.fields.sampleRate;
  return WalkChildren(doc, box, box.headerSize + AudioEntryChildStart(p), kMp4aChildren);
}

int ParseSevc(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  SevcRecord& r = Iso(doc).tables.sevcTable.Current();
  r.fields = DecodeAudioEntry(p);
  NoteAudioEntry(doc, r.fields);
  const int status =
      WalkChildren(doc, box, box.headerSize + AudioEntryChildStart(p), kSevcChildren);
  if (status == 1) {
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
int ParseSamr(Document& doc, const FileSpan& box) {
  const int parent = doc.registry.currentNode;
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  SamrTable& table = Iso(doc).tables.samrTable;
  SamrRecord& r = table.Current();
  r.fields = DecodeAudioEntry(p);
  NoteAudioEntry(doc, r.fields);
  const DamrFields damr = DecodeDamr(p, box.payloadOffset());
  r.damr.offset = damr.offset;
  r.damr.size = damr.size;
  r.damr.type = damr.type;
  if (damr.size == 0) return 0;
  AddBoxNode(doc, damr.offset, damr.size, damr.type, static_cast<std::int32_t>(table.count),
             parent);
  r.damr = damr;
  MediaSummary& s = Summary(doc);
  s.amrIndicator = AmrIndicator(damr.modeSet);
  s.channelCount = 1;
  s.sampleRate = 8000;
  s.timeScale = r.fields.sampleRate;
  s.framesPerSample = damr.framesPerSample;
  return 1;
}

int ParseMp4s(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  Iso(doc).tables.mp4sTable.Current().fields = DecodeMp4sEntry(p);
  return WalkChildren(doc, box, box.headerSize + kMp4sEntryLayoutSize, kMp4sChildren);
}

// ---- Codec configuration and descriptors ----

int ParseAvcC(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  Iso(doc).tables.avc1Table.Current().avcC = DecodeAvcC(p);
  return 1;
}

int ParseDevc(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  Iso(doc).tables.sevcTable.Current().devc = DecodeDevc(p);
  return 1;
}

int ParseEsds(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  IsoState& iso = Iso(doc);
  return DecodeEsds(p, iso.currentEntry.entryType, iso.tables.esdsTable.Current(),
                    CurrentTrack(iso).media);
}

int ParseAudioEsds(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  IsoState& iso = Iso(doc);
  return DecodeAudioEsds(p, iso.tables.esdsTable.Current(), CurrentTrack(iso).media);
}

// ---- Sample tables ----

int ParseStsz(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  IsoState& iso = Iso(doc);
  IsoTrack& track = CurrentTrack(iso);
  if (track.stsz < 0) track.stsz = static_cast<std::int32_t>(iso.tables.stszTable.count);
  DecodeStsz(p, iso.currentEntry.entryType, iso.tables.stszTable.Current(), track.media);
  return 1;
}

int ParseStts(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  DecodeStts(p, Iso(doc).tables.sttsTable.Current());
  return 1;
}

int ParseStsc(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  DecodeStsc(p, Iso(doc).tables.stscTable.Current());
  return 1;
}

int ParseStco(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  DecodeStco(p, Iso(doc).tables.stcoTable.Current());
  return 1;
}

int ParseCo64(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  DecodeCo64(p, Iso(doc).tables.co64Table.Current());
  return 1;
}

int ParseStss(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return -1;
  IsoState& iso = Iso(doc);
  IsoTrack& track = CurrentTrack(iso);
  if (track.stss < 0) track.stss = static_cast<std::int32_t>(iso.tables.stssTable.count);
  DecodeStss(p, iso.currentEntry.entryType, iso.tables.stssTable.Current(), track.media);
  return 1;
}

}  // namespace tav
