// The ISO record tables of one file: what the walks decode, what the
// displays read.
//
// Every tree node carries a table index: for a box with a record, the row of
// that record in its type's table; for a walked container, the running count
// of that container type before it is advanced; 0 for every other box.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/track_info.h"
#include "iso/boxes/codec_config.h"
#include "iso/boxes/codec_records.h"
#include "iso/boxes/esds.h"
#include "iso/boxes/fragments.h"
#include "iso/boxes/sample_entries.h"
#include "iso/boxes/sample_extras.h"
#include "iso/boxes/sample_tables.h"
#include "iso/report/media_summary.h"
#include "iso/walk/record_table.h"

namespace tav {

// The ISO language field repacked: the pad bit in bit 0, then the three
// 5-bit letter codes in bits 1-5, 6-10 and 11-15.
struct PackedLanguage {
  std::uint16_t bits = 0;

  static constexpr PackedLanguage FromField(std::uint16_t field) {
    return {static_cast<std::uint16_t>((field >> 15 & 1) | ((field >> 10) & 0x1F) << 1 |
                                       ((field >> 5) & 0x1F) << 6 | (field & 0x1F) << 11)};
  }
  constexpr std::uint32_t pad() const { return bits & 1u; }
  // i = 0, 1, 2: the first, second and third letter code.
  constexpr std::int32_t letter(int i) const { return bits >> (1 + 5 * i) & 0x1F; }
};

// ---- File type ----

// The compatible brands are kept in the listed boxes' pool, four bytes
// each, as the payload holds them.
struct FtypRecord {
  BoxRef box;
  std::uint32_t majorBrand = 0;
  std::uint16_t majorVersion = 0;
  std::uint16_t minorVersion = 0;
  PooledEntries compatibleBrands;
};

// ---- Movie, track and media headers ----

struct MvhdRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint64_t creationTime = 0;  // seconds since 1904-01-01 (u32 in version 0)
  std::uint64_t modificationTime = 0;
  std::uint32_t timescale = 0;
  std::uint64_t duration = 0;
  std::uint32_t rate = 0;    // 16.16
  std::uint16_t volume = 0;  // 8.8
  std::array<std::uint8_t, 10> reserved{};
  std::array<std::uint32_t, 9> matrix{};
  std::uint32_t previewTime = 0;
  std::uint32_t previewDuration = 0;
  std::uint32_t posterTime = 0;
  std::uint32_t selectionTime = 0;
  std::uint32_t selectionDuration = 0;
  std::uint32_t currentTime = 0;
  std::uint32_t nextTrackId = 0;
};

struct TkhdRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint64_t creationTime = 0;
  std::uint64_t modificationTime = 0;
  std::uint32_t trackId = 0;
  std::uint32_t reserved0 = 0;
  std::uint64_t duration = 0;  // movie timescale
  std::array<std::uint32_t, 2> reserved1{};
  std::uint16_t layer = 0;
  std::uint16_t alternateGroup = 0;
  std::uint16_t volume = 0;  // 8.8
  std::uint16_t reserved2 = 0;
  std::array<std::uint32_t, 9> matrix{};
  std::uint32_t width = 0;   // 16.16
  std::uint32_t height = 0;  // 16.16
};

struct MdhdRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint64_t creationTime = 0;
  std::uint64_t modificationTime = 0;
  std::uint32_t timescale = 0;
  std::uint64_t duration = 0;  // media timescale
  PackedLanguage language;
  std::uint16_t quality = 0;
};

// ---- Handler, media-information headers, data references ----

struct HdlrRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint32_t preDefined = 0;
  std::uint32_t handlerType = 0;
  std::array<std::uint32_t, 3> reserved{};
  std::string name;  // the name's bytes up to its first zero byte, as in the file
};

struct VmhdRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint16_t graphicsMode = 0;
  std::array<std::uint16_t, 3> colour{};
};

struct SmhdRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint16_t balance = 0;
  std::uint16_t reserved = 0;
};

struct HmhdRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint16_t maxPduSize = 0;
  std::uint16_t avgPduSize = 0;
  std::uint32_t maxBitrate = 0;
  std::uint32_t avgBitrate = 0;
  std::uint32_t reserved = 0;
};

struct DrefRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint32_t entryCount = 0;
};

struct UrlRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
};

// ---- User data ----

// A 3GPP string item, kept with the row of the user-data box it lies in.
struct UdtaItem {
  std::uint32_t udta = 0;  // the user-data box's row (its node's table index)
  std::int32_t slot = 0;   // the item type's place in kUdtaItemTypes
  BoxRef box;
  VersionFlags versionFlags = 0;
  PackedLanguage language;
  std::string text;  // the string's bytes as in the file; empty when the item has none
};

// The seven 3GPP string items, in slot order: cprt, titl, auth, dscp, perf,
// gnre, albm.
inline constexpr int kUdtaItemCount = 7;

// The user-data boxes: a row number for each box's node, and the items
// they hold, in file order. A box without items (files carry thousands of
// empty ones) costs nothing here.
struct UdtaTable {
  std::uint32_t count = 0;
  std::vector<UdtaItem> items;

  // A fresh item of `slot` in the box at row `udta`. Every item keeps its
  // own, two of the same type in one box too.
  UdtaItem& Put(std::uint32_t udta, std::int32_t slot);
  // The item of `slot` in the box at row `udta` whose box starts at
  // `offset`; an empty item when the box has none.
  const UdtaItem& Find(std::int32_t udta, std::int32_t slot, FileOffset offset) const;
  void Advance() { ++count; }
  void Release() { std::vector<UdtaItem>().swap(items); }
};

// ---- Object descriptors ----

struct EsIdIncEntry {
  std::uint8_t tag = 0;
  std::uint32_t sizeOfInstance = 0;  // the raw bytes of the length field
  std::uint32_t trackId = 0;
  std::uint32_t tagAt = 0;       // where the tag stands in the payload
  std::uint8_t sizeBytes = 0;    // the bytes of the length field
};

inline constexpr int kMaxEsIdInc = 4;

struct IodsRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint8_t tag = 0;
  std::uint32_t sizeOfInstance = 0;             // the raw bytes of the length field
  std::uint8_t sizeBytes = 0;                   // the bytes of the length field
  std::uint16_t odId = 0;                       // the 10-bit ID and the flag bits
  std::array<std::uint8_t, 5> profileLevels{};  // OD, scene, audio, visual, graphics
  std::uint32_t esIdIncCount = 0;
  std::array<EsIdIncEntry, kMaxEsIdInc> esIdInc{};
};

struct MpodRecord {
  BoxRef box;
  std::vector<std::uint32_t> trackIds;
};

// ---- The tables ----

// The types whose boxes cut to their header keep no row (iso/record_table.h).
template <typename Record>
inline constexpr bool kNoRowWithoutPayload =
    IsOneOf<Record, FtypRecord, MvhdRecord, IodsRecord, TkhdRecord, MdhdRecord, HdlrRecord,
            VmhdRecord, HmhdRecord, MpodRecord, Mp4vRecord, Avc1Record, S263Record, Mp4aRecord,
            SevcRecord, SamrRecord, EsdsRecord, CodecVisualRecord, CodecAudioRecord,
            FieldListRecord, ListedRecord, TrunRecord>;

using TkhdTable = RecordTable<TkhdRecord>;
using MdhdTable = RecordTable<MdhdRecord>;
using HdlrTable = RecordTable<HdlrRecord>;
using VmhdTable = RecordTable<VmhdRecord>;
using SmhdTable = RecordTable<SmhdRecord>;
using HmhdTable = RecordTable<HmhdRecord>;
using DrefTable = RecordTable<DrefRecord>;
using UrlTable = RecordTable<UrlRecord>;
using MpodTable = RecordTable<MpodRecord>;
using StsdTable = RecordTable<StsdRecord>;
using Mp4vTable = RecordTable<Mp4vRecord>;
using Avc1Table = RecordTable<Avc1Record>;
using S263Table = RecordTable<S263Record>;
using Mp4aTable = RecordTable<Mp4aRecord>;
using SevcTable = RecordTable<SevcRecord>;
using SamrTable = RecordTable<SamrRecord>;
using Mp4sTable = RecordTable<Mp4sRecord>;
using EsdsTable = RecordTable<EsdsRecord>;
using StszTable = RecordTable<StszRecord>;
using SttsTable = RecordTable<SttsRecord>;
using StscTable = RecordTable<StscRecord>;
using StcoTable = RecordTable<StcoRecord>;
using Co64Table = RecordTable<Co64Record>;
using StssTable = RecordTable<StssRecord>;

struct IsoTables {
  // A row per box, as for every other type; the file's own values are the
  // first box's.
  RecordTable<FtypRecord> ftypTable;
  RecordTable<MvhdRecord> mvhdTable;
  RecordTable<IodsRecord> iodsTable;

  TkhdTable tkhdTable;
  MdhdTable mdhdTable;
  HdlrTable hdlrTable;
  VmhdTable vmhdTable;
  SmhdTable smhdTable;
  HmhdTable hmhdTable;  // hmhd, and hint inside a media information box
  DrefTable drefTable;
  UrlTable urlTable;
  MpodTable mpodTable;
  UdtaTable udtaTable;  // udta anywhere

  // Sample descriptions and sample entries.
  // Every entry keeps its own row; its configuration box (avcC, d263, devc,
  // damr) lives in that row and its node carries the same table index.
  StsdTable stsdTable;
  Mp4vTable mp4vTable;
  Avc1Table avc1Table;
  S263Table s263Table;
  Mp4aTable mp4aTable;
  SevcTable sevcTable;
  SamrTable samrTable;
  Mp4sTable mp4sTable;
  EsdsTable esdsTable;

  // Sample tables.
  StszTable stszTable;
  SttsTable sttsTable;
  StscTable stscTable;
  StcoTable stcoTable;
  Co64Table co64Table;
  StssTable stssTable;

  // Containers walked so far: the table indexes of their nodes.
  std::uint32_t trakCount = 0;
  std::uint32_t mdiaCount = 0;
  std::uint32_t minfCount = 0;
  std::uint32_t trefCount = 0;
  std::uint32_t stblCount = 0;  // sample table walks completed

  // Today's codecs: the entries (avc3 keeps its row in avc1Table), and
  // their configuration and riding boxes, one row each.
  CodecVisualTable codecVisualTable;
  CodecAudioTable codecAudioTable;
  CodecBoxTable codecBoxTable;
  // uuid and padding boxes (iso/boxes/opaque_boxes.h): the first 64 KiB of each.
  CodecBoxTable opaqueTable;
  // Movie extends and movie fragments (iso/fragments.h).
  RecordTable<MehdRecord> mehdTable;
  RecordTable<TrexRecord> trexTable;
  RecordTable<LevaRecord> levaTable;
  RecordTable<MfhdRecord> mfhdTable;
  RecordTable<TfhdRecord> tfhdTable;
  RecordTable<TfdtRecord> tfdtTable;
  RecordTable<TrunRecord> trunTable;
  std::uint32_t moofCount = 0;
  std::uint32_t trafCount = 0;
  FragmentState fragments;  // the runs' entries, each track's totals, the walk's context
  // The listed boxes of today's files (iso/sample_extras.h): one table for
  // every type, their entries in one pool (which holds the ftyp brands too).
  RecordTable<ListedRecord> listedTable;
  EntryPool listedEntries;
  std::uint32_t ilstItem = 0;  // the type of the ilst item being walked
  // Encrypted entries (iso/protection.h).
  RecordTable<Avc1Record> encvTable;
  RecordTable<Mp4aRecord> encaTable;
};

class BoxTable;
// The program's own box rows (iso/boxes.h).
std::shared_ptr<const BoxTable> DefaultBoxTable();

// The registry entries of a track's boxes that the checks read, the first
// of each type (-1: none), noted as the walk adds them; and whether a data
// reference of the track names another file.
struct IsoTrackBoxes {
  std::int32_t trak = -1;
  std::int32_t mdhd = -1, stsd = -1, stsz = -1, stts = -1, stsc = -1, stco = -1, co64 = -1,
               stss = -1, ctts = -1;
  // For the sample model: the edit list, the sample dependencies and the
  // compact sample sizes.
  std::int32_t elst = -1, sdtp = -1, stz2 = -1;
  bool external = false;
};

// One track (trak box) of the file: what its boxes said, gathered while it
// was walked, and the rows of its records in the tables (-1: none).
struct IsoTrack {
  std::int32_t trak = -1;  // the trak node's table index
  std::uint32_t trackId = 0;
  std::uint32_t handlerType = 0;  // of the media's handler box
  std::uint32_t entryType = 0;    // the first sample entry
  std::uint32_t originalFormat = 0;  // an encrypted first entry's: the type its frma names
  std::uint32_t width = 0;        // whole pixels: the track header's, refined by visual entries
  std::uint32_t height = 0;
  std::uint32_t timescale = 0;  // the media header's
  std::uint64_t duration = 0;   // in the media timescale
  std::int32_t tkhd = -1;
  std::int32_t stsz = -1;
  std::int32_t stss = -1;
  // A compact sample size box (stz2) in place of stsz: its listed row and
  // the sum of the sizes it holds.
  std::int32_t stz2 = -1;
  std::uint64_t stz2Bytes = 0;
  // The first audio entry's own channel count and rate (integer part).
  std::uint32_t entryChannels = 0;
  std::uint32_t entryRate = 0;
  // The first audio entry's sound layout: the bytes of its samples where
  // stsz counts frames of sound.
  SoundLayout sound;
  // The video or audio properties this track's sample entries, descriptors
  // and sample tables found, as the summary shows them.
  MediaSummary media;
  // What the configuration boxes of its first entry say: profile, level,
  // and for today's audio codecs the rate and channels.
  CodecFacts codec;
  // The per-sample IV size of its latest tenc: how its senc boxes are read.
  std::uint32_t ivSize = 0;
  IsoTrackBoxes boxes;
};

// By the first sample entry where the program decodes it, else by the handler.
TrackKind KindOf(const IsoTrack& track);

// The track being walked.
struct CurrentEntryInfo {
  std::uint32_t entryType = 0;  // the sample entry read last; 0 at the start of each stbl walk
  std::uint32_t trackId = 0;
  std::uint64_t duration = 0;  // the track header's, then the media header's
  std::uint32_t volume = 0;
  std::uint32_t timescale = 0;
};

// A header where a walk stopped: a size that is no size (0 below the top
// of the file, 2 to 7, or a 64-bit size below 16). The checks report it.
struct WalkStop {
  FileOffset offset = 0;
  std::uint64_t size = 0;  // the size field (the 64-bit one in that form)
  std::uint64_t left = 0;  // the bytes from the header to the container's end
  std::uint32_t type = 0;
  std::int32_t parent = 0;  // the container's node (0: the top of the file)
  bool large = false;       // the 64-bit size form
};

struct IsoState {
  // The box rows the walk and the displays read: the program's own, unless
  // a caller gave the document others.
  std::shared_ptr<const BoxTable> boxes = DefaultBoxTable();
  IsoTables tables;
  CurrentEntryInfo currentEntry;
  // Every trak in file order; the one being walked, or -1 outside any trak
  // (where boxes of a hostile file record into `stray`, which no summary reads).
  std::vector<IsoTrack> tracks;
  std::int32_t currentTrack = -1;
  IsoTrack stray;
  // The file's summary, made from the tracks after the walk: the video
  // values of its video track and the audio values of its audio track.
  MediaSummary summary;
  std::int32_t summaryVideoTrack = -1;  // that video track, -1 for none
  // What the top-level walk saw: 1 a movie box, 2 a media data box.
  std::uint8_t walkFlags = 0;
  // A file without a movie box whose top level holds fragments, segment
  // indexes, a segment type or event messages: a segment, whose movie box
  // is in the initialization segment that comes with it.
  bool segment = false;
  std::vector<WalkStop> walkStops;
  // Sample entry types of no row of their own read as entries of their
  // track's media: each type and the container its boxes were walked as
  // (kAnyVisualEntry, kAnyAudioEntry), for the display.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> entriesByMedia;
  // Where the boxes of the entry being walked start (iso/boxes/text_entries.h).
  std::uint64_t entryBoxesAt = 0;
};

// The track being walked (or the stray record outside any trak).
inline IsoTrack& CurrentTrack(IsoState& iso) {
  return iso.currentTrack >= 0 && static_cast<std::size_t>(iso.currentTrack) < iso.tracks.size()
             ? iso.tracks[static_cast<std::size_t>(iso.currentTrack)]
             : iso.stray;
}

}  // namespace tav
