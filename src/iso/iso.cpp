// The ISO state's life cycle per file, and the ISO media summary.
#include "iso/iso.h"

#include "base/bytes.h"
#include "core/document.h"
#include "iso/boxes/codec_entries.h"
#include "iso/boxes/fragments.h"
#include "iso/boxes/headers.h"
#include "iso/report/media_summary.h"
#include "iso/boxes/sample_entry_types.h"
#include "iso/walk/tables.h"

namespace tav {

// Releases every heap block the tables own; the counts stay until the clear.
void FreeIsoTables(IsoState& iso) {
  IsoTables& t = iso.tables;
  t.ftypTable.Release();
  t.mvhdTable.Release();
  t.iodsTable.Release();
  t.tkhdTable.Release();
  t.mdhdTable.Release();
  t.hdlrTable.Release();
  t.vmhdTable.Release();
  t.smhdTable.Release();
  t.hmhdTable.Release();
  t.drefTable.Release();
  t.urlTable.Release();
  t.mpodTable.Release();
  t.udtaTable.Release();
  // Sample descriptions: compressor names, parameter sets and the rows.
  t.stsdTable.Release();
  t.mp4vTable.Release();
  t.avc1Table.Release();
  t.s263Table.Release();
  t.mp4aTable.Release();
  t.sevcTable.Release();
  t.samrTable.Release();
  t.mp4sTable.Release();
  t.esdsTable.Release();
  // Sample tables: their column arrays go with the rows.
  t.stszTable.Release();
  t.sttsTable.Release();
  t.stscTable.Release();
  t.stcoTable.Release();
  t.co64Table.Release();
  t.stssTable.Release();
  t.codecVisualTable.Release();
  t.codecAudioTable.Release();
  t.codecBoxTable.Release();
  t.opaqueTable.Release();
  // Movie extends and movie fragments: the runs' entries go with the pool.
  t.mehdTable.Release();
  t.trexTable.Release();
  t.levaTable.Release();
  t.mfhdTable.Release();
  t.tfhdTable.Release();
  t.tfdtTable.Release();
  t.trunTable.Release();
  t.fragments = {};
  t.listedTable.Release();
  EntryPool().swap(t.listedEntries);
  t.encvTable.Release();
  t.encaTable.Release();
  std::vector<IsoTrack>().swap(iso.tracks);
}

void ClearIsoTables(IsoState& iso) {
  std::shared_ptr<const BoxTable> boxes = std::move(iso.boxes);
  iso = IsoState{};
  iso.boxes = std::move(boxes);
}

// A sample entry the program decodes says what its track carries (its
// decoders filled the video or the audio values); for an encrypted entry
// or any other the handler does.
TrackKind KindOf(const IsoTrack& track) {
  if (const SampleEntryType* e = FindSampleEntryType(track.entryType);
      e && e->codecFrom != CodecFrom::kOriginalFormat) {
    if (e->media == EntryMedia::kVisual) return TrackKind::kVideo;
    if (e->media == EntryMedia::kAudio) return TrackKind::kAudio;
  }
  if (track.handlerType == FourCC("vide")) return TrackKind::kVideo;
  if (track.handlerType == FourCC("soun")) return TrackKind::kAudio;
  return TrackKind::kOther;
}

void FinishIsoTracks(IsoState& iso) {
  AddFragmentTotals(iso);
  const IsoTrack* video = nullptr;
  iso.summary = MergeTrackSummaries(iso.tracks, &video);
  iso.summaryVideoTrack = video ? static_cast<std::int32_t>(video - iso.tracks.data()) : -1;
}

void ShowIsoSummary(Document& doc, std::uint32_t formatFlags) {
  const IsoState& iso = *doc.iso;
  int videos = 0, audios = 0;
  for (const IsoTrack& t : iso.tracks) {
    videos += KindOf(t) == TrackKind::kVideo;
    audios += KindOf(t) == TrackKind::kAudio;
  }
  if (videos > 1 || audios > 1) {
    WriteIsoTrackSummaries(doc, formatFlags, iso.tracks);
    return;
  }
  const IsoTrack* video =
      iso.summaryVideoTrack >= 0 ? &iso.tracks[static_cast<std::size_t>(iso.summaryVideoTrack)]
                                 : nullptr;
  WriteIsoMediaSummary(doc, formatFlags, iso.summary, video ? video->width : 0,
                       video ? video->height : 0);
}

}  // namespace tav
