#include "iso/boxes/protection.h"

#include <string>

#include "core/document.h"
#include "iso/boxes/codec_entries.h"
#include "iso/boxes/sample_entry_types.h"
#include "iso/boxes/segments.h"
#include "iso/boxes/stbl.h"
#include "iso/walk/display.h"
#include "iso/walk/tables.h"
#include "iso/walk/walk.h"
#include "output/format.h"

namespace tav {
namespace {

const ListedRecord& Record(Document& doc, const IsoNodeEntry& node) {
  return Iso(doc).tables.listedTable.At(node.tableIndex);
}

ByteView Kept(Document& doc, const ListedRecord& r) {
  return ByteView(KeptBytes(Iso(doc).tables.listedEntries, r.entries));
}

// Its value is the bytes.
Shown HexBytes(std::span<const std::uint8_t> b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t x : b) {
    out += kDigits[x >> 4];
    out += kDigits[x & 15];
  }
  return {std::move(out), FieldValue::Bytes(std::string(b.begin(), b.end()))};
}

// A 16-byte ID written as a UUID: 8-4-4-4-12 hexadecimal digits; its value
// is the bytes.
Shown Uuid(std::span<const std::uint8_t> b) {
  Shown h = HexBytes(b);
  if (h.size() != 32) return h;
  return {h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
              "-" + h.substr(20),
          std::move(h.value)};
}

// The protection systems whose IDs are published.
std::string SystemName(const std::string& uuid) {
  if (uuid == "EDEF8BA9-79D6-4ACE-A3C8-27DCD51D21ED") return " (Widevine)";
  if (uuid == "9A04F079-9840-4286-AB92-E65BE0885F95") return " (PlayReady)";
  if (uuid == "94CE86FB-07FF-4F43-ADB8-93D2FA968CA2") return " (FairPlay)";
  if (uuid == "1077EFEC-C0B2-4D02-ACE3-3C1E52E2FB4B") return " (Common PSSH, W3C)";
  if (uuid == "5E629AF5-38DA-4063-8977-97FFBD9902D4") return " (Marlin)";
  return "";
}

// The track's geometry from a visual entry with a width, as for every
// visual entry.
void NoteVisualEntry(Document& doc, const VisualEntryFields& f) {
  if (f.width == 0) return;
  IsoTrack& track = CurrentTrack(Iso(doc));
  track.width = f.width;
  track.height = f.height;
}

}  // namespace

// An encrypted visual entry: the visual layout of the entry it wraps, then
// its children (the wrapped codec's configuration, sinf).
ParseStatus ParseEncv(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  Avc1Record& r = Iso(doc).tables.encvTable.Current();
  r.fields = DecodeVisualEntry(p);
  NoteVisualEntry(doc, r.fields);
  const ParseStatus status =
      WalkChildren(doc, box, box.headerSize + kVisualEntryLayoutSize, FourCC("encv"));
  // An H.264 configuration names the wrapped entry's format for the summary.
  IsoState& iso = Iso(doc);
  if (iso.tables.encvTable.Current().avcCBox.size > 0)
    CurrentTrack(iso).media.videoObjectType = kObjectTypeH264;
  return status;
}

ParseStatus ParseEnca(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  Mp4aRecord& r = Iso(doc).tables.encaTable.Current();
  r.fields = DecodeAudioEntry(p);
  IsoTrack& track = CurrentTrack(Iso(doc));
  if (track.entryRate == 0 && track.entryChannels == 0) {
    track.entryChannels = r.fields.channelCount;
    track.entryRate = r.fields.sampleRate;
  }
  const std::uint16_t entryRate = r.fields.sampleRate;
  const std::uint16_t entryChannels = r.fields.channelCount;
  const ParseStatus status =
      WalkChildren(doc, box, box.headerSize + AudioEntryChildStart(p), FourCC("enca"));
  // Wrapping an entry of today's codecs (frma names it), the stream is
  // named and measured as in that entry: its configuration's rate and
  // channels, else the entry's own.
  IsoState& iso = Iso(doc);
  IsoTrack& after = CurrentTrack(iso);
  if (after.entryType == FourCC("enca") && iso.currentEntry.entryType == FourCC("enca") &&
      IsCodecAudioEntry(after.originalFormat)) {
    MediaSummary& s = after.media;
    s.audioCodec = CodecSummaryName(after.originalFormat, after.codec);
    s.sampleRate = after.codec.sampleRate != 0 ? after.codec.sampleRate : entryRate;
    s.channelCount = after.codec.channels != 0 ? after.codec.channels : entryChannels;
    s.timeScale = entryRate;
    s.framesPerSample = 1;
    s.sbrFlag = 0;
  }
  return status;
}

ParseStatus ParseEncvAvcC(Document& doc, const FileSpan& box) {
  return ParseAvcCInto(doc, box, &IsoTables::encvTable);
}

// The original format of an encrypted entry names the track's codec.
ParseStatus ParseFrma(Document& doc, const FileSpan& box) {
  const ParseStatus status = ParseListed(doc, box, DecodeFrma);
  IsoState& iso = Iso(doc);
  IsoTrack& track = CurrentTrack(iso);
  if (track.originalFormat == 0 && (track.entryType == FourCC("encv") || track.entryType == FourCC("enca")))
    track.originalFormat = static_cast<std::uint32_t>(iso.tables.listedTable.Current().head[0]);
  return status;
}

// payload: the original entry type
void DecodeFrma(const TablePayload& p, ListedRecord& rec, EntryPool&) {
  rec.head[0] = p.head().u32be(0);
}

// payload: version/flags, scheme type, scheme version (major u16, minor
// u16), then the scheme's URI when flags bit 0 is set
void DecodeSchm(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.head[0] = p.head().u32be(4);
  rec.head[1] = p.head().u32be(8);
  rec.entries = KeepPayload(p, 12, kKeptPayloadCap, pool);
}

// payload: version/flags, system ID (16 bytes), from version 1 a key ID
// count and the 16-byte key IDs, then the data's size and the data
void DecodePssh(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.head[0] = p.size();
  rec.entries = KeepPayload(p, 4, kKeptPayloadCap, pool);
}

namespace {

// payload: version/flags, reserved u8, reserved u8 (version 0) or the
// crypt and skip byte blocks (4 bits each), the default protected flag,
// the per-sample IV size, the default key ID (16 bytes), then for protected
// samples without per-sample IVs a constant IV's size and the IV
void DecodeTenc(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.entries = KeepPayload(p, 4, kKeptPayloadCap, pool);
}

// payload: version/flags, sample count, then per sample its IV (the size
// the tenc gives), and with flags bit 1 a subsample count u16 and
// (clear bytes u16, protected bytes u32) per subsample. head[1] holds the
// IV size the entries are read with.
void DecodeSenc(const TablePayload& p, ListedRecord& rec, EntryPool& pool, std::uint32_t ivSize) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.head[0] = p.head().u32be(4);
  rec.entries = KeepPayload(p, 8, kKeptPayloadCap, pool);
  const std::uint64_t count = rec.head[0];
  const std::uint64_t bytes = p.size() > 8 ? p.size() - 8 : 0;
  // Without a tenc before it, the IV size that reads the payload exactly.
  if (ivSize == 0 && count > 0) {
    const ByteView v(KeptBytes(pool, rec.entries));
    const bool subsamples = FlagsOf(rec.versionFlags) & 2;
    for (std::uint32_t guess : {8u, 16u}) {
      if (!subsamples) {
        if (bytes == count * guess) ivSize = guess;
      } else {
        std::uint64_t at = 0;
        for (std::uint64_t s = 0; s < count && v.has(at + guess, 2); ++s)
          at += guess + 2 + 6ull * v.u16be(at + guess);
        if (at == bytes) ivSize = guess;
      }
      if (ivSize) break;
    }
  }
  rec.head[1] = ivSize;
}

ParseStatus ParseTenc(Document& doc, const FileSpan& box) {
  const TablePayload p(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  IsoTables& t = Iso(doc).tables;
  ListedRecord& rec = t.listedTable.Current();
  DecodeTenc(p, rec, t.listedEntries);
  const ByteView v(KeptBytes(t.listedEntries, rec.entries));
  if (v.has(0, 4)) CurrentTrack(Iso(doc)).ivSize = v.u8(3);
  return ParseStatus::kDone;
}

// The IV size of the track a senc belongs to: in a sample table, the track
// being walked; in a track fragment, the track its tfhd names. 0 (the size
// is then guessed from the payload) when there is none.
std::uint32_t SencIvSize(IsoState& iso) {
  if (iso.currentTrack >= 0) return CurrentTrack(iso).ivSize;
  const FragmentState& f = iso.tables.fragments;
  if (!f.traf.header || f.traf.totals < 0 ||
      static_cast<std::size_t>(f.traf.totals) >= f.totals.size())
    return 0;
  const std::uint32_t trackId = f.totals[static_cast<std::size_t>(f.traf.totals)].trackId;
  for (const IsoTrack& track : iso.tracks)
    if (track.trackId == trackId) return track.ivSize;
  return 0;
}

ParseStatus ParseSenc(Document& doc, const FileSpan& box) {
  const TablePayload p(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  IsoState& iso = Iso(doc);
  IsoTables& t = iso.tables;
  DecodeSenc(p, t.listedTable.Current(), t.listedEntries, SencIvSize(iso));
  return ParseStatus::kDone;
}

}  // namespace

void TencChild(Document& doc, const BoxHeader& child, int parent) {
  RecordChild<&IsoTables::listedTable, ParseTenc>(doc, child, parent);
}

void SencChild(Document& doc, const BoxHeader& child, int parent) {
  RecordChild<&IsoTables::listedTable, ParseSenc>(doc, child, parent);
}

void ShowFrma(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  AppendPayloadField(doc, 0, 4, "Data Format : ", FormatFourCCHex(static_cast<std::uint32_t>(r.head[0])));
}

void ShowSchm(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  const auto version = static_cast<std::uint32_t>(r.head[1]);
  FieldCursor fields(doc, 4);
  fields.Field(4, "Scheme Type    : ", FormatFourCCHex(static_cast<std::uint32_t>(r.head[0])))
      .Field(2, "Scheme Version : ", FormatCount16(version >> 16))
      .Field(2, "   Minor       : ", FormatCount16(version & 0xFFFF));
  const ByteView v = Kept(doc, r);
  if ((FlagsOf(r.versionFlags) & 1) && !v.empty()) {
    const std::string_view uri = v.text(0, v.size());
    fields.Field(v.size(), "Scheme URI     : \"", uri.substr(0, uri.find('\0')), "\"");
  }
}

void ShowTenc(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  const ByteView v = Kept(doc, r);
  FieldCursor fields(doc, 4);
  fields.Field(1, "Reserved                 : ", FormatCount8(v.u8(0)));
  if (VersionOf(r.versionFlags) == 0) {
    fields.Field(1, "Reserved                 : ", FormatCount8(v.u8(1)));
  } else {
    fields.Field(1, "Default Crypt Byte Block : ", FormatCount8(v.u8(1) >> 4))
        .Again(1, "Default Skip Byte Block  : ", FormatCount8(v.u8(1) & 15));
  }
  const std::uint32_t isProtected = v.u8(2), ivSize = v.u8(3);
  fields.Field(1, "Default Is Protected     : ", FormatCount8(isProtected))
      .Field(1, "Default Per Sample IV Size: ", FormatCount8(ivSize))
      .Field(16, "Default KID              : ", Uuid(v.sub(4, 16)));
  if (isProtected == 1 && ivSize == 0 && v.has(20, 1)) {
    const std::uint32_t size = v.u8(20);
    fields.Field(1, "Default Constant IV Size : ", FormatCount8(size))
        .Field(size, "Default Constant IV      : ", HexBytes(v.sub(21, size)));
  }
}

void ShowPssh(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  const ByteView v = Kept(doc, r);
  FieldCursor fields(doc, 4);
  const std::string system = Uuid(v.sub(0, 16));
  fields.Field(16, "System ID : ", system, SystemName(system));
  std::uint64_t at = 16;
  if (VersionOf(r.versionFlags) > 0) {
    const std::uint32_t kids = v.u32be(at);
    fields.Field(4, "KID Count : ", FormatCount32(kids));
    at += 4;
    for (std::uint32_t k = 0; k < kids && v.has(at, 16); ++k, at += 16)
      fields.Field(16, "   KID    : ", Uuid(v.sub(at, 16)));
    if (!v.has(at, 4)) return;
  }
  const std::uint32_t size = v.u32be(at);
  fields.Field(4, "Data Size : ", FormatCount32(size));
  const std::uint64_t present = r.head[0] > 4 + at + 4 ? r.head[0] - 4 - at - 4 : 0;
  if (size > 0)
    fields.Field(std::min<std::uint64_t>(size, present), "Data      : ", FormatGrouped(size), " bytes");
}

void ShowSenc(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  AppendPayloadField(doc, 4, 4, "Sample Count : ", FormatCount32(static_cast<std::uint32_t>(r.head[0])));
  const auto ivSize = static_cast<std::uint32_t>(r.head[1]);
  AppendUnrangedLine(doc, "IV Size      : ", FormatGrouped(ivSize));
  const bool subsamples = FlagsOf(r.versionFlags) & 2;
  if (ivSize == 0 && !subsamples) return;
  const ByteView v = Kept(doc, r);
  std::uint64_t at = 0;
  for (std::uint64_t s = 0; s < r.head[0] && v.has(at, ivSize); ++s) {
    AppendUnrangedLine(doc, "Sample ", FormatEntryNumber(static_cast<std::int32_t>(s)));
    FieldCursor fields(doc, 8 + at);
    if (ivSize) fields.Field(ivSize, "   IV             : ", HexBytes(v.sub(at, ivSize)));
    at += ivSize;
    if (!subsamples) continue;
    if (!v.has(at, 2)) break;
    const std::uint32_t n = v.u16be(at);
    fields.Field(2, "   Subsample Count: ", FormatCount16(n));
    at += 2;
    for (std::uint32_t k = 0; k < n && v.has(at, 6); ++k, at += 6)
      fields.Field(2, "      Clear Bytes     : ", FormatCount16(v.u16be(at)))
          .Field(4, "      Protected Bytes : ", FormatCount32(v.u32be(at + 2)));
  }
}

}  // namespace tav
