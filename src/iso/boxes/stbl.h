// The sample table walk: the sample description with its sample entries,
// their codec configuration and descriptor boxes, and the five sample
// tables. The parsers read the file and fill the records; the displays read
// the record of a selected node.
#pragma once

#include <cstdint>

#include "core/registry.h"
#include "iso/walk/walk.h"

namespace tav {

class Document;


// Each reads its box and fills the record at its table's count. kDone ran
// to the end, kStopped stopped at a header that is no box or an unexpected
// tag, kReadFailed a read failed.
ParseStatus ParseStsd(Document& doc, const FileSpan& box);
ParseStatus ParseMp4v(Document& doc, const FileSpan& box);
ParseStatus ParseAvc1(Document& doc, const FileSpan& box);
ParseStatus ParseS263(Document& doc, const FileSpan& box);
ParseStatus ParseMp4a(Document& doc, const FileSpan& box);
ParseStatus ParseSamr(Document& doc, const FileSpan& box);
ParseStatus ParseSevc(Document& doc, const FileSpan& box);
ParseStatus ParseMp4s(Document& doc, const FileSpan& box);
ParseStatus ParseAvcC(Document& doc, const FileSpan& box);
// An avcC into the entry row of `table` (avc1 and avc3, or encv); the
// track's first entry gives the track its profile and level.
ParseStatus ParseAvcCInto(Document& doc, const FileSpan& box, Avc1Table IsoTables::*table);
ParseStatus ParseDevc(Document& doc, const FileSpan& box);
// An esds under mp4v or mp4s, and under mp4a.
ParseStatus ParseEsds(Document& doc, const FileSpan& box);
ParseStatus ParseAudioEsds(Document& doc, const FileSpan& box);
ParseStatus ParseStsz(Document& doc, const FileSpan& box);
ParseStatus ParseStss(Document& doc, const FileSpan& box);

// ---- The walk's actions for the sample table and its entries ----

// stbl: the entry type starts empty in each sample table.
void StblChild(Document& doc, const BoxHeader& child, int parent);

// The sound layout of a track's first entry when it is an audio entry (by
// its row, else by the track's handler).
void NoteSoundLayout(Document& doc, const BoxHeader& child, IsoTrack& track);

// Every sample entry, known or not, becomes the entry type of the track
// before its action runs; the track's first entry names its codec.
template <ChildAction Action>
void EntryChild(Document& doc, const BoxHeader& child, int parent) {
  IsoState& iso = Iso(doc);
  iso.currentEntry.entryType = child.type;
  IsoTrack& track = CurrentTrack(iso);
  if (track.entryType == 0) {
    track.entryType = child.type;
    NoteSoundLayout(doc, child, track);
  }
  Action(doc, child, parent);
}

// A visual entry. An stsz (or stz2) or stss of this track that came before the
// sample description saw no video entry type; their counts reach the
// track's summary values here.
template <auto Table, BoxParser Parse>
void VisualEntry(Document& doc, const BoxHeader& child, int parent) {
  IsoState& iso = Iso(doc);
  const IsoTables& t = iso.tables;
  IsoTrack& track = CurrentTrack(iso);
  MediaSummary& s = track.media;
  if (track.stsz >= 0) {
    const StszRecord& stsz = t.stszTable.At(track.stsz);
    s.videoSampleCount = stsz.sampleCount;
    s.videoTotalSize = stsz.totalSize;
  } else if (track.stz2 >= 0) {
    s.videoSampleCount = static_cast<std::uint32_t>(t.listedTable.At(track.stz2).head[1]);
    s.videoTotalSize = track.stz2Bytes;
  }
  if (track.stss >= 0) s.syncSampleCount = t.stssTable.At(track.stss).entryCount;
  RecordChild<Table, Parse>(doc, child, parent);
}

template <auto Table, BoxParser Parse>
void VisualEntryChild(Document& doc, const BoxHeader& child, int parent) {
  EntryChild<VisualEntry<Table, Parse>>(doc, child, parent);
}

// A configuration box inside an entry: its node carries the entry's row,
// where its fields are kept.
template <auto Table, auto Ref, BoxParser Parse>
void ConfigChild(Document& doc, const BoxHeader& child, int parent) {
  auto& table = Iso(doc).tables.*Table;
  AddBoxNode(doc, child.span(), child.type, static_cast<std::int32_t>(table.count),
             parent);
  table.Current().*Ref = child.ref();
  Parse(doc, child.inside());
}

}  // namespace tav
