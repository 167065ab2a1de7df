// The sample entries of today's codecs: the visual entries hvc1, hev1,
// av01, vp08, vp09, mjpa, jpeg, dvh1 and dvhe (and avc3, kept with avc1),
// the audio entries Opus, ac-3, ec-3, fLaC, alac, ipcm, lpcm, .mp3, sowt
// and twos, and the walk actions of their configuration boxes.
#pragma once

#include <cstdint>
#include <string>

#include "iso/boxes/audio_config.h"
#include "iso/boxes/codec_records.h"
#include "iso/boxes/video_config.h"
#include "iso/walk/walk.h"

namespace tav {

// The entry parsers: the fixed layout, then the children.
// `walkAs`: the container type the entry's boxes are walked in (an entry of
// no row of its own: kAnyVisualEntry, kAnyAudioEntry), else its own type.
ParseStatus ParseCodecVisualEntry(Document& doc, const FileSpan& box, std::uint32_t type,
                                  std::uint32_t walkAs = 0);
ParseStatus ParseCodecAudioEntry(Document& doc, const FileSpan& box, std::uint32_t type,
                                 std::uint32_t walkAs = 0);

// A sample entry of no row of its own: in a video or sound track (by its
// handler) an entry of that media, walked and shown as one; else a plain
// node. IsoState::entriesByMedia keeps its type for the display.
void EntryOfTrackMedia(Document& doc, const BoxHeader& child, int parent);
ParseStatus ParseAvc3(Document& doc, const FileSpan& box);

template <std::uint32_t Type>
ParseStatus ParseCodecVisual(Document& doc, const FileSpan& box) {
  return ParseCodecVisualEntry(doc, box, Type);
}
template <std::uint32_t Type>
ParseStatus ParseCodecAudio(Document& doc, const FileSpan& box) {
  return ParseCodecAudioEntry(doc, box, Type);
}

using FieldListDecode = void (*)(const ByteView& payload, FieldListRecord& rec);
using FactsNote = void (*)(const FieldListRecord& rec, CodecFacts& facts);

// A decoded configuration of the track's first entry says what its
// stream is: the facts reach the track.
void NoteCodecFacts(Document& doc, const FieldListRecord& rec, FactsNote note,
                    std::uint64_t payloadSize);

template <FieldListDecode Decode, FactsNote Note>
ParseStatus ParseCodecBox(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  FieldListRecord& rec = Iso(doc).tables.codecBoxTable.Current();
  Decode(p, rec);
  if (Note != nullptr) NoteCodecFacts(doc, rec, Note, p.size());
  return ParseStatus::kDone;
}

ParseStatus ParseChnl(Document& doc, const FileSpan& box);

// A box of the family: a row of the box table holds its decoded fields.
template <FieldListDecode Decode, FactsNote Note = nullptr>
void CodecBoxChild(Document& doc, const BoxHeader& child, int parent) {
  RecordChild<&IsoTables::codecBoxTable, ParseCodecBox<Decode, Note>>(doc, child, parent);
}

template <const BoxLayout& Layout>
void ShowCodecBox(Document& doc, const IsoNodeEntry& node) {
  ShowFieldList(doc, Layout, Iso(doc).tables.codecBoxTable.At(node.tableIndex));
}

// After the walk, while the file is open: the rate and channels of MP3
// tracks from the header of their first frame.
void NoteStreamHeaders(Document& doc);

void ShowCodecVisualEntry(Document& doc, const IsoNodeEntry& node);
void ShowCodecAudioEntry(Document& doc, const IsoNodeEntry& node);

}  // namespace tav
