// The sample entry types the program decodes: one row each, saying what
// the entry carries, the codec it names and whether the boxes that ride
// along in entries (colour, pixel aspect, bit rate, ...) are read in it.
// The walk (the riding boxes' rows), the sample tables' summary values,
// the tracks' kind and codec name and the checks all read this table.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/bytes.h"

namespace tav {

enum class EntryMedia : std::uint8_t { kVisual, kAudio, kOther };

// Where a track's codec name comes from.
enum class CodecFrom : std::uint8_t {
  kName,            // the row's name
  kObjectType,      // the object type of the entry's descriptor (mp4v, mp4a)
  kOriginalFormat,  // the entry it wraps, which frma names (encv, enca)
};

struct SampleEntryType {
  std::uint32_t type;
  EntryMedia media;
  std::string_view codec;  // the plain codec name, where the row gives it
  CodecFrom codecFrom;
  bool riders;       // the riding boxes of its media are read in it
  bool codecRecord;  // its record is a row of codecVisualTable or codecAudioTable
};

// The containers that the boxes inside an entry of no row of its own are
// walked and shown as: an entry of a sound or video track is read as an
// audio or visual entry whatever its code (its fixed part, then its boxes,
// riding boxes included). No four-character code starts with byte 1.
inline constexpr std::uint32_t kAnyVisualEntry = 0x01766964;
inline constexpr std::uint32_t kAnyAudioEntry = 0x01617564;

// clang-format off
inline constexpr SampleEntryType kSampleEntryTypes[] = {
    // type          media               codec           codec from                   riders codecRecord
    {FourCC("mp4v"), EntryMedia::kVisual, {},             CodecFrom::kObjectType,     true,  false},
    {FourCC("avc1"), EntryMedia::kVisual, "H.264/AVC",    CodecFrom::kName,           true,  false},
    {FourCC("avc3"), EntryMedia::kVisual, "H.264/AVC",    CodecFrom::kName,           true,  false},
    {FourCC("s263"), EntryMedia::kVisual, "H.263",        CodecFrom::kName,           false, false},
    {FourCC("hvc1"), EntryMedia::kVisual, "HEVC",         CodecFrom::kName,           true,  true},
    {FourCC("hev1"), EntryMedia::kVisual, "HEVC",         CodecFrom::kName,           true,  true},
    {FourCC("av01"), EntryMedia::kVisual, "AV1",          CodecFrom::kName,           true,  true},
    {FourCC("vp08"), EntryMedia::kVisual, "VP8",          CodecFrom::kName,           true,  true},
    {FourCC("vp09"), EntryMedia::kVisual, "VP9",          CodecFrom::kName,           true,  true},
    {FourCC("mjpa"), EntryMedia::kVisual, "Motion JPEG",  CodecFrom::kName,           true,  true},
    {FourCC("jpeg"), EntryMedia::kVisual, "Motion JPEG",  CodecFrom::kName,           true,  true},
    {FourCC("dvh1"), EntryMedia::kVisual, "Dolby Vision", CodecFrom::kName,           true,  true},
    {FourCC("dvhe"), EntryMedia::kVisual, "Dolby Vision", CodecFrom::kName,           true,  true},
    {FourCC("vvc1"), EntryMedia::kVisual, "VVC",          CodecFrom::kName,           true,  true},
    {FourCC("vvi1"), EntryMedia::kVisual, "VVC",          CodecFrom::kName,           true,  true},
    {FourCC("encv"), EntryMedia::kVisual, {},             CodecFrom::kOriginalFormat, true,  false},
    {FourCC("mp4a"), EntryMedia::kAudio,  {},             CodecFrom::kObjectType,     true,  false},
    {FourCC("samr"), EntryMedia::kAudio,  "AMR-NB",       CodecFrom::kName,           false, false},
    {FourCC("sevc"), EntryMedia::kAudio,  "EVRC",         CodecFrom::kName,           false, false},
    {FourCC("Opus"), EntryMedia::kAudio,  "Opus",         CodecFrom::kName,           true,  true},
    {FourCC("ac-3"), EntryMedia::kAudio,  "AC-3",         CodecFrom::kName,           true,  true},
    {FourCC("ec-3"), EntryMedia::kAudio,  "E-AC-3",       CodecFrom::kName,           true,  true},
    {FourCC("fLaC"), EntryMedia::kAudio,  "FLAC",         CodecFrom::kName,           true,  true},
    {FourCC("alac"), EntryMedia::kAudio,  "ALAC",         CodecFrom::kName,           true,  true},
    {FourCC("ipcm"), EntryMedia::kAudio,  "PCM",          CodecFrom::kName,           true,  true},
    {FourCC("lpcm"), EntryMedia::kAudio,  "PCM",          CodecFrom::kName,           true,  true},
    {FourCC(".mp3"), EntryMedia::kAudio,  "MP3",          CodecFrom::kName,           true,  true},
    {FourCC("sowt"), EntryMedia::kAudio,  "PCM",          CodecFrom::kName,           true,  true},
    {FourCC("twos"), EntryMedia::kAudio,  "PCM",          CodecFrom::kName,           true,  true},
    {FourCC("ac-4"), EntryMedia::kAudio,  "AC-4",          CodecFrom::kName,           true,  true},
    {FourCC("sawb"), EntryMedia::kAudio,  "AMR-WB",        CodecFrom::kName,           true,  true},
    {FourCC("sqcp"), EntryMedia::kAudio,  "QCELP",         CodecFrom::kName,           true,  true},
    {FourCC("mlpa"), EntryMedia::kAudio,  "Dolby TrueHD",  CodecFrom::kName,           true,  true},
    {FourCC("fpcm"), EntryMedia::kAudio,  "PCM",           CodecFrom::kName,           true,  true},
    {FourCC("raw "), EntryMedia::kAudio,  "PCM",           CodecFrom::kName,           true,  true},
    {FourCC("in24"), EntryMedia::kAudio,  "PCM",           CodecFrom::kName,           true,  true},
    {FourCC("in32"), EntryMedia::kAudio,  "PCM",           CodecFrom::kName,           true,  true},
    {FourCC("fl32"), EntryMedia::kAudio,  "PCM",           CodecFrom::kName,           true,  true},
    {FourCC("fl64"), EntryMedia::kAudio,  "PCM",           CodecFrom::kName,           true,  true},
    {FourCC("ulaw"), EntryMedia::kAudio,  "G.711 mu-law",  CodecFrom::kName,           true,  true},
    {FourCC("alaw"), EntryMedia::kAudio,  "G.711 A-law",   CodecFrom::kName,           true,  true},
    {FourCC("ima4"), EntryMedia::kAudio,  "IMA ADPCM",     CodecFrom::kName,           true,  true},
    {FourCC("MAC3"), EntryMedia::kAudio,  "MACE 3:1",      CodecFrom::kName,           true,  true},
    {FourCC("MAC6"), EntryMedia::kAudio,  "MACE 6:1",      CodecFrom::kName,           true,  true},
    {FourCC("agsm"), EntryMedia::kAudio,  "GSM",           CodecFrom::kName,           true,  true},
    {FourCC("QDMC"), EntryMedia::kAudio,  "QDesign Music", CodecFrom::kName,           true,  true},
    {FourCC("QDM2"), EntryMedia::kAudio,  "QDesign Music 2", CodecFrom::kName,           true,  true},
    {FourCC("wma "), EntryMedia::kAudio,  "WMA",           CodecFrom::kName,           true,  true},
    {FourCC("dtsc"), EntryMedia::kAudio,  "DTS",           CodecFrom::kName,           true,  true},
    {FourCC("dtse"), EntryMedia::kAudio,  "DTS Express",   CodecFrom::kName,           true,  true},
    {FourCC("dtsh"), EntryMedia::kAudio,  "DTS-HD",        CodecFrom::kName,           true,  true},
    {FourCC("dtsl"), EntryMedia::kAudio,  "DTS-HD Lossless", CodecFrom::kName,           true,  true},
    {FourCC("dtsx"), EntryMedia::kAudio,  "DTS:X",         CodecFrom::kName,           true,  true},
    {FourCC("mha1"), EntryMedia::kAudio,  "MPEG-H 3D Audio", CodecFrom::kName,           true,  true},
    {FourCC("mha2"), EntryMedia::kAudio,  "MPEG-H 3D Audio", CodecFrom::kName,           true,  true},
    {FourCC("mhm1"), EntryMedia::kAudio,  "MPEG-H 3D Audio", CodecFrom::kName,           true,  true},
    {FourCC("mhm2"), EntryMedia::kAudio,  "MPEG-H 3D Audio", CodecFrom::kName,           true,  true},
    {FourCC("iamf"), EntryMedia::kAudio,  "IAMF",          CodecFrom::kName,           true,  true},
    {FourCC("enca"), EntryMedia::kAudio,  {},             CodecFrom::kOriginalFormat, true,  false},
    {FourCC("tx3g"), EntryMedia::kOther,  "Timed Text",   CodecFrom::kName,           false, false},
    {FourCC("wvtt"), EntryMedia::kOther,  "WebVTT",       CodecFrom::kName,           false, false},
    {FourCC("stpp"), EntryMedia::kOther,  "TTML",         CodecFrom::kName,           false, false},
    {FourCC("c608"), EntryMedia::kOther,  "CEA-608",      CodecFrom::kName,           false, false},
    {FourCC("c708"), EntryMedia::kOther,  "CEA-708",      CodecFrom::kName,           false, false},
    {FourCC("tmcd"), EntryMedia::kOther,  "Timecode",     CodecFrom::kName,           false, false},
    {FourCC("mett"), EntryMedia::kOther,  "Text metadata", CodecFrom::kName,          false, false},
    {FourCC("metx"), EntryMedia::kOther,  "XML metadata", CodecFrom::kName,           false, false},
    {FourCC("stxt"), EntryMedia::kOther,  "Simple text",  CodecFrom::kName,           false, false},
    {FourCC("sbtt"), EntryMedia::kOther,  "Subtitle text", CodecFrom::kName,          false, false},
    {FourCC("rtp "), EntryMedia::kOther,  "RTP hint",     CodecFrom::kName,           false, false},
    {FourCC("srtp"), EntryMedia::kOther,  "SRTP hint",    CodecFrom::kName,           false, false},
    {FourCC("urim"), EntryMedia::kOther,  "URI metadata", CodecFrom::kName,           false, false},
    {kAnyVisualEntry, EntryMedia::kVisual, {},            CodecFrom::kName,           true,  true},
    {kAnyAudioEntry, EntryMedia::kAudio,  {},             CodecFrom::kName,           true,  true},
    {FourCC("mp4s"), EntryMedia::kOther,  "MPEG-4 Systems", CodecFrom::kName,         false, false},
};
// clang-format on

// The row of an entry type; none for a type the program does not decode.
constexpr const SampleEntryType* FindSampleEntryType(std::uint32_t type) {
  for (const SampleEntryType& e : kSampleEntryTypes)
    if (e.type == type) return &e;
  return nullptr;
}

// An entry of today's codecs whose record is a row of codecAudioTable.
constexpr bool IsCodecAudioEntry(std::uint32_t type) {
  const SampleEntryType* e = FindSampleEntryType(type);
  return e && e->codecRecord && e->media == EntryMedia::kAudio;
}

// A visual entry (the sample table values of the summary are the video's).
constexpr bool IsVisualEntry(std::uint32_t type) {
  const SampleEntryType* e = FindSampleEntryType(type);
  return e && e->media == EntryMedia::kVisual;
}

// The plain codec name of an entry type whose row gives one; empty otherwise.
constexpr std::string_view CodecNameOf(std::uint32_t type) {
  const SampleEntryType* e = FindSampleEntryType(type);
  return e ? e->codec : std::string_view();
}

}  // namespace tav
