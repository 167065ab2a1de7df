// The tracks of an ISO file as the track listing gives them.
#include <algorithm>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "core/document.h"
#include "iso/boxes/fragments.h"
#include "iso/iso.h"
#include "iso/boxes/sample_entry_types.h"
#include "iso/walk/tables.h"
#include "output/format.h"

namespace tav {
namespace {

// The audio specific configuration's object types.
std::string AacName(std::uint32_t objectType, std::int32_t sbr) {
  switch (objectType) {
    case 1:
      return "AAC Main";
    case 2:
      return sbr == 1 ? "HE-AAC" : "AAC LC";
    case 3:
      return "AAC SSR";
    case 4:
      return "AAC LTP";
    case 5:
      return "HE-AAC";
    case 29:
      return "HE-AACv2";
    case 23:
      return "AAC LD";
    case 39:
      return "AAC ELD";
    default:
      return "AAC";
  }
}

// The names of the object types an esds gives for its stream.
std::string ObjectTypeCodecName(std::uint8_t oti, const MediaSummary& m) {
  if (oti == 0x40) return AacName(m.audioSpecificType, m.sbrFlag);
  if (oti == 0x20) return "MPEG-4 Visual";
  if (oti >= 0x60 && oti <= 0x65) return "MPEG-2 Video";
  if (oti >= 0x66 && oti <= 0x68) return "AAC";
  if (oti == 0x69 || oti == 0x6B) return "MP3";
  if (oti == 0x6A) return "MPEG-1 Video";
  if (oti == 0x6C) return "JPEG";
  if (oti == 0x6D) return "PNG";
  if (oti == 0x23) return "HEVC";
  if (oti == 0xA3) return "VC-1";
  if (oti == 0xA5) return "AC-3";
  if (oti == 0xA6) return "E-AC-3";
  if (oti == 0xA9) return "DTS";
  if (oti == 0xAD) return "Opus";
  if (oti == 0xDD) return "Vorbis";
  if (oti == 0xB1) return "VP9";
  return oti == 0 ? std::string() : std::string(ObjectTypeName(oti));
}

// The entry type as its four characters where they are printable ASCII
// ("ac-3", ".mp3" included, which the tree labels in hexadecimal).
std::string EntryTypeText(std::uint32_t type) {
  std::string out;
  for (int i = 3; i >= 0; --i) {
    const char c = static_cast<char>(type >> (8 * i));
    if (c < 0x20 || c > 0x7E) return FormatFourCC(type);
    out.push_back(c);
  }
  return out;
}

// The codec of a track whose entry has this type.
std::string CodecName(std::uint32_t entryType, const IsoTrack& t) {
  const SampleEntryType* e = FindSampleEntryType(entryType);
  if (!e) return {};
  switch (e->codecFrom) {
    case CodecFrom::kName:
      return std::string(e->codec);
    case CodecFrom::kObjectType:
      return ObjectTypeCodecName(t.media.streamObjectType, t.media);
    case CodecFrom::kOriginalFormat:
      // An encrypted entry's codec is that of the entry it wraps.
      if (t.originalFormat == 0 || t.originalFormat == entryType) return {};
      return CodecName(t.originalFormat, t);
  }
  return {};
}

}  // namespace

std::vector<TrackInfo> ListIsoTracks(const Document& doc) {
  const IsoState& iso = *doc.iso;
  const IsoTables& t = iso.tables;
  std::vector<TrackInfo> out;
  for (const IsoTrack& track : iso.tracks) {
    TrackInfo info;
    info.id = track.trackId;
    info.kind = KindOf(track);
    info.codec = track.entryType != 0 ? EntryTypeText(track.entryType) : std::string();
    info.codecName = CodecName(track.entryType, track);
    info.profile = track.codec.profile;
    info.level = track.codec.level;
    const MediaSummary& m = track.media;
    if (info.kind == TrackKind::kVideo) {
      info.width = track.width;
      info.height = track.height;
    } else if (info.kind == TrackKind::kAudio) {
      // The configuration's values where it has them (SBR doubles the
      // rate), else the sample entry's.
      info.sampleRate = m.sampleRate != 0 ? m.sampleRate * (m.sbrFlag == 1 ? 2 : 1)
                                          : track.entryRate;
      info.channels = m.channelCount != 0 ? m.channelCount : track.entryChannels;
    }
    if (track.stsz >= 0) {
      const StszRecord& stsz = t.stszTable.At(track.stsz);
      info.samples = stsz.sampleCount;
      // Sound counted in frames (sample size 1) takes the bytes its
      // description says.
      info.bytes = stsz.sampleSize == 1 ? ConstantSizeBytes(track.sound, 1, stsz.sampleCount)
                                        : stsz.totalSize;
    } else if (track.stz2 >= 0) {
      info.samples = t.listedTable.At(track.stz2).head[1];
      info.bytes = track.stz2Bytes;
    }
    info.syncSamples = track.stss >= 0 ? t.stssTable.At(track.stss).entryCount : info.samples;
    std::uint64_t duration = track.duration;
    // A track with fragments counts their samples too; it lasts to the end
    // of its latest fragment where the fragments give decode times, else
    // for its header's duration and its fragments' together.
    if (const FragmentTotals* f = FragmentTotalsOf(iso, track.trackId); f && f->runs > 0) {
      info.fragmented = true;
      info.samples += f->samples;
      info.syncSamples += f->syncSamples;
      info.bytes += f->bytes;
      duration = f->timed ? std::max(duration, f->decodeEnd) : duration + f->duration;
    }
    if (track.timescale != 0) info.duration = static_cast<double>(duration) / track.timescale;
    out.push_back(std::move(info));
  }
  return out;
}

}  // namespace tav
