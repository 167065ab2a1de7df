// Names of AVI codes: the video codec table, the WAVE format table, bitmap
// compressions, main-header flags, OpenDML index types, and the play-time
// text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tav {

struct CodecRow {
  std::uint32_t key;  // lower-case FourCC
  std::string_view description;
};

struct WaveFormatRow {
  std::uint16_t tag;
  std::string_view name;
};

// Constant tables, searched in row order.
std::span<const CodecRow> CodecTable();
std::span<const WaveFormatRow> WaveFormatTable();

// "Xvid (MPEG-4)(XVID)", or "알수 없음(H264)".
std::string CodecDescription(std::uint32_t fourcc);
// "MPEGLAYER3 (ISO/MPEG Layer3 Format Tag)(0X0055)", or "알수 없음(code:0X0001)".
std::string WaveFormatName(std::uint16_t tag);
// "BI_RGB" to "BI_PNG" for codes 0 to 5, the FourCC itself when it is a
// known codec, else "UnKnown Type (0X........)".
std::string CompressionName(std::uint32_t biCompression);
// " AVI_HASINDEX, AVI_ISINTERLEAVED," for the set flags; empty for none.
std::string AviFlagNames(std::uint32_t dwFlags);
// The format tag a WAVE_FORMAT_EXTENSIBLE sub-format GUID stands for: the
// GUIDs {tag-0000-0010-8000-00AA00389B71}; -1 for any other GUID.
std::int32_t SubFormatTag(std::span<const std::uint8_t, 16> guid);
// "{00000001-0000-0010-8000-00AA00389B71} PCM (Microsoft Corporation)(0X0001)":
// the GUID, then the name of its tag when it stands for one.
std::string SubFormatText(std::span<const std::uint8_t, 16> guid);
// The codec of a sub-format GUID that stands for no tag ("E-AC-3", ...);
// empty when it is not known.
std::string_view SubFormatCodecName(std::span<const std::uint8_t, 16> guid);
// "0X00000003 (FL FR)": the speakers of a channel mask.
std::string ChannelMaskText(std::uint32_t mask);
std::string IndexTypeName(std::uint8_t bIndexType);
std::string IndexSubTypeName(std::uint8_t bIndexSubType);

// The play time of `frames` at `rate` frames per second, as
// "00:01:00.520 (61초)"; stores the whole seconds (rounded half up) in
// durationSeconds. A rate that is not positive gives a play time of 0.
std::string FormatDuration(std::uint32_t frames, float rate, std::int32_t& durationSeconds);

}  // namespace tav
