// The AVI code tables and the small formatters built on them.
#include "avi/code_tables.h"

#include <algorithm>
#include <cmath>

#include "base/bytes.h"
#include "output/format.h"

namespace tav {
namespace {

// Video codecs by stream handler FourCC (lower case).
constexpr CodecRow kCodecTable[] = {
    {FourCC("divx"), "MicroSoft MPEG-4 v1"},
    {FourCC("div3"), "DivX MPEG-4 V3.xx Low motion codec"},
    {FourCC("div4"), "DivX MPEG-4 V3.2x Fast-Motio"},
    {FourCC("div5"), "DivX MPEG-4"},
    {FourCC("div6"), "DivX MPEG-4"},
    {FourCC("xvid"), "Xvid (MPEG-4)"},
    {FourCC("cscd"), "CamStudio Lossless Codec v1.0"},
    {FourCC("dvsd"), "Cedocida DV codec (SD format) v0.1.6"},
    {FourCC("cvid"), "Cinepak Codec by Radius"},
    {FourCC("ffds"), "ffshow Video Codec"},
    {FourCC("hfyu"), "Huffyuv v2.1.1 - CCESP Patch v0.2.5"},
    {FourCC("iv50"), "Indeo(R) video 5.10"},
    {FourCC("i420"), "Intel 4:2:0 Video V2.50"},
    {FourCC("iv32"), "Intel Indeo(R) Video R3.2"},
    {FourCC("iv41"), "Intel Indeo(R) Video 4.5"},
    {FourCC("iyuv"), "Intel IYUV codec"},
    {FourCC("lags"), "lagarith lossless codec"},
    {FourCC("lzoc"), "LZOCodec v0.4"},
    {FourCC("m261"), "Microsoft H.261 Video Codec"},
    {FourCC("m263"), "Microsoft H.263 Video Codec"},
    {FourCC("x264"), "x264 - H.264/AVC encoder"},
    {FourCC("mrle"), "Microsoft RLE"},
    {FourCC("msvc"), "Microsoft Video 1"},
    {FourCC("rtll"), "Arithyuv lossless codec"},
    {FourCC("wmv1"), "Microsoft Windows Media Video 7"},
    {FourCC("wmv2"), "Microsoft Windows Media Video 8"},
    {FourCC("wmv3"), "Microsoft Windows Media Video 9"},
    // The codes of today's AVI files, after the original rows.
    {FourCC("mjpg"), "Motion JPEG"},
    {FourCC("h264"), "H.264/AVC"},
    {FourCC("avc1"), "H.264/AVC"},
    {FourCC("hevc"), "H.265/HEVC"},
    {FourCC("h265"), "H.265/HEVC"},
    {FourCC("x265"), "x265 - H.265/HEVC encoder"},
    {FourCC("ffv1"), "FFV1 lossless codec"},
    {FourCC("fmp4"), "FFmpeg MPEG-4"},
    {FourCC("dx50"), "DivX 5 MPEG-4"},
    {FourCC("mp4v"), "MPEG-4 Visual"},
    {FourCC("mp42"), "Microsoft MPEG-4 v2"},
    {FourCC("mp43"), "Microsoft MPEG-4 v3"},
    {FourCC("mpg1"), "MPEG-1 Video"},
    {FourCC("mpg2"), "MPEG-2 Video"},
    {FourCC("vp80"), "VP8"},
    {FourCC("vp90"), "VP9"},
    {FourCC("av01"), "AV1"},
    {FourCC("utvd"), "Ut Video"},
    {FourCC("uly0"), "Ut Video YUV 4:2:0"},
    {FourCC("uly2"), "Ut Video YUV 4:2:2"},
    {FourCC("uly4"), "Ut Video YUV 4:4:4"},
    {FourCC("ulrg"), "Ut Video RGB"},
    {FourCC("ulra"), "Ut Video RGBA"},
    {FourCC("magy"), "MagicYUV"},
    {FourCC("m8y0"), "MagicYUV YUV 4:2:0"},
    {FourCC("m8y2"), "MagicYUV YUV 4:2:2"},
    {FourCC("m8y4"), "MagicYUV YUV 4:4:4"},
    {FourCC("m8rg"), "MagicYUV RGB"},
    {FourCC("m8ra"), "MagicYUV RGBA"},
    {FourCC("ffvh"), "FFmpeg Huffyuv"},
};

// WAVE format tags. 0x0011 has two rows and the first is found.
constexpr WaveFormatRow kWaveFormatTable[] = {
    {0x0000, "UNKNOWN (Microsoft Corporation)"},
    {0x0002, "ADPCM (Microsoft Corporation)"},
    {0x0003, "IEEE_FLOAT (Microsoft Corporation)"},
    {0x0004, "VSELP (Compaq Computer Corp.)"},
    {0x0005, "IBM_CVSD (IBM Corporation)"},
    {0x0006, "ALAW (Microsoft Corporation)"},
    {0x0007, "MULAW (Microsoft Corporation)"},
    {0x0008, "DTS (Microsoft Corporation)"},
    {0x0009, "DRM (Microsoft Corporation)"},
    {0x0010, "OKI_ADPCM (OKI)"},
    {0x0011, "DVI_ADPCM (Intel Corporation)"},
    {0x0011, "IMA_ADPCM (Intel Corporation)"},
    {0x0012, "MEDIASPACE_ADPCM (Videologic)"},
    {0x0013, "SIERRA_ADPCM (Sierra Semiconductor Corp)"},
    {0x0014, "G723_ADPCM (Antex Electronics Corporation)"},
    {0x0015, "DIGISTD (DSP Solutions, Inc.)"},
    {0x0016, "DIGIFIX (DSP Solutions, Inc.)"},
    {0x0017, "DIALOGIC_OKI_ADPCM (Dialogic Corporation)"},
    {0x0018, "MEDIAVISION_ADPCM (Media Vision, Inc.)"},
    {0x0019, "CU_CODEC (Hewlett-Packard Company)"},
    {0x0020, "YAMAHA_ADPCM (Yamaha Corporation of America)"},
    {0x0021, "SONARC (Speech Compression)"},
    {0x0022, "DSPGROUP_TRUESPEECH (DSP Group, Inc)"},
    {0x0023, "ECHOSC1 (Echo Speech Corporation)"},
    {0x0024, "AUDIOFILE_AF36 (Virtual Music, Inc.)"},
    {0x0025, "APTX (Audio Processing Technology)"},
    {0x0026, "AUDIOFILE_AF10 (Virtual Music, Inc.)"},
    {0x0027, "PROSODY_1612 (Aculab plc)"},
    {0x0028, "LRC (Merging Technologies S.A.)"},
    {0x0030, "DOLBY_AC2 (Dolby Laboratories)"},
    {0x0031, "GSM610 (Microsoft Corporation)"},
    {0x0032, "MSNAUDIO (Microsoft Corporation)"},
    {0x0033, "ANTEX_ADPCME (Antex Electronics Corporation)"},
    {0x0034, "CONTROL_RES_VQLPC (Control Resources Limited)"},
    {0x0035, "DIGIREAL (DSP Solutions, Inc.)"},
    {0x0036, "DIGIADPCM (DSP Solutions, Inc.)"},
    {0x0037, "CONTROL_RES_CR10 (Control Resources Limited)"},
    {0x0038, "NMS_VBXADPCM (Natural MicroSystems)"},
    {0x0039, "CS_IMAADPCM (Crystal Semiconductor IMA ADPCM)"},
    {0x003A, "ECHOSC3 (Echo Speech Corporation)"},
    {0x003B, "ROCKWELL_ADPCM (Rockwell International)"},
    {0x003C, "ROCKWELL_DIGITALK (Rockwell International)"},
    {0x003D, "XEBEC (Xebec Multimedia Solutions Limited)"},
    {0x0040, "G721_ADPCM (Antex Electronics Corporation)"},
    {0x0041, "G728_CELP (Antex Electronics Corporation)"},
    {0x0042, "MSG723 (Microsoft Corporation)"},
    {0x0050, "MPEG (Microsoft Corporation)"},
    {0x0052, "RT24 (InSoft, Inc.)"},
    {0x0053, "PAC (InSoft, Inc.)"},
    {0x0055, "MPEGLAYER3 (ISO/MPEG Layer3 Format Tag)"},
    {0x0059, "LUCENT_G723 (Lucent Technologies)"},
    {0x0060, "CIRRUS (Cirrus Logic)"},
    {0x0061, "ESPCM (ESS Technology)"},
    {0x0062, "VOXWARE (Voxware Inc)"},
    {0x0063, "CANOPUS_ATRAC (Canopus, co., Ltd.)"},
    {0x0064, "G726_ADPCM (APICOM)"},
    {0x0065, "G722_ADPCM (APICOM)"},
    {0x0067, "DSAT_DISPLAY (Microsoft Corporation)"},
    {0x0069, "VOXWARE_BYTE_ALIGNED (Voxware Inc)"},
    {0x0070, "VOXWARE_AC8 (Voxware Inc)"},
    {0x0071, "VOXWARE_AC10 (Voxware Inc)"},
    {0x0072, "VOXWARE_AC16 (Voxware Inc)"},
    {0x0073, "VOXWARE_AC20 (Voxware Inc)"},
    {0x0074, "VOXWARE_RT24 (Voxware Inc)"},
    {0x0075, "VOXWARE_RT29 (Voxware Inc)"},
    {0x0076, "VOXWARE_RT29HW (Voxware Inc)"},
    {0x0077, "VOXWARE_VR12 (Voxware Inc)"},
    {0x0078, "VOXWARE_VR18 (Voxware Inc)"},
    {0x0079, "VOXWARE_TQ40 (Voxware Inc)"},
    {0x0080, "SOFTSOUND (Softsound, Ltd.)"},
    {0x0081, "VOXWARE_TQ60 (Voxware Inc)"},
    {0x0082, "MSRT24 (Microsoft Corporation)"},
    {0x0083, "G729A (AT&T Labs, Inc.)"},
    {0x0084, "MVI_MVI2 (Motion Pixels)"},
    {0x0085, "DF_G726 (DataFusion Systems (Pty) (Ltd))"},
    {0x0086, "DF_GSM610 (DataFusion Systems (Pty) (Ltd))"},
    {0x0088, "ISIAUDIO (Iterated Systems, Inc.)"},
    {0x0089, "ONLIVE (OnLive! Technologies, Inc.)"},
    {0x0091, "SBC24 (Siemens Business Communications Sys)"},
    {0x0092, "DOLBY_AC3_SPDIF (Sonic Foundry)"},
    {0x0093, "MEDIASONIC_G723 (MediaSonic)"},
    {0x0094, "PROSODY_8KBPS (Aculab plc)"},
    {0x0097, "ZYXEL_ADPCM (ZyXEL Communications, Inc.)"},
    {0x0098, "PHILIPS_LPCBB (Philips Speech Processing)"},
    {0x0099, "PACKED (Studer Professional Audio AG)"},
    {0x00A0, "MALDEN_PHONYTALK (Malden Electronics Ltd.)"},
    {0x0100, "RHETOREX_ADPCM (Rhetorex Inc.)"},
    {0x0101, "IRAT (BeCubed Software Inc.)"},
    {0x0111, "VIVO_G723 (Vivo Software)"},
    {0x0112, "VIVO_SIREN (Vivo Software)"},
    {0x0123, "DIGITAL_G723 (Digital Equipment Corporation)"},
    {0x0125, "SANYO_LD_ADPCM (Sanyo Electric Co., Ltd.)"},
    {0x0130, "SIPROLAB_ACEPLNET (Sipro Lab Telecom Inc.)"},
    {0x0131, "SIPROLAB_ACELP4800 (Sipro Lab Telecom Inc.)"},
    {0x0132, "SIPROLAB_ACELP8V3 (Sipro Lab Telecom Inc.)"},
    {0x0133, "SIPROLAB_G729 (Sipro Lab Telecom Inc.)"},
    {0x0134, "SIPROLAB_G729A (Sipro Lab Telecom Inc.)"},
    {0x0135, "SIPROLAB_KELVIN (Sipro Lab Telecom Inc.)"},
    {0x0140, "G726ADPCM (Dictaphone Corporation)"},
    {0x0150, "QUALCOMM_PUREVOICE (Qualcomm, Inc.)"},
    {0x0151, "QUALCOMM_HALFRATE (Qualcomm, Inc.)"},
    {0x0155, "TUBGSM (Ring Zero Systems, Inc.)"},
    {0x0160, "MSAUDIO1 (Microsoft Corporation)"},
    {0x0170, "UNISYS_NAP_ADPCM (Unisys Corp.)"},
    {0x0171, "UNISYS_NAP_ULAW (Unisys Corp.)"},
    {0x0172, "UNISYS_NAP_ALAW (Unisys Corp.)"},
    {0x0173, "UNISYS_NAP_16K (Unisys Corp.)"},
    {0x0200, "CREATIVE_ADPCM (Creative Labs, Inc)"},
    {0x0202, "CREATIVE_FASTSPEECH8 (Creative Labs, Inc)"},
    {0x0203, "CREATIVE_FASTSPEECH10 (Creative Labs, Inc)"},
    {0x0210, "UHER_ADPCM (UHER informatic GmbH)"},
    {0x0220, "QUARTERDECK (Quarterdeck Corporation)"},
    {0x0230, "ILINK_VC (I-link Worldwide)"},
    {0x0240, "RAW_SPORT (Aureal Semiconductor)"},
    {0x0241, "ESST_AC3 (ESS Technology, Inc.)"},
    {0x0250, "IPI_HSX (Interactive Products, Inc.)"},
    {0x0251, "IPI_RPELP (Interactive Products, Inc.)"},
    {0x0260, "CS2 (Consistent Software)"},
    {0x0270, "SONY_SCX (Sony Corp.)"},
    {0x0300, "FM_TOWNS_SND (Fujitsu Corp.)"},
    {0x0400, "BTV_DIGITAL (Brooktree Corporation)"},
    {0x0450, "QDESIGN_MUSIC (QDesign Corporation)"},
    {0x0680, "VME_VMPCM (AT&T Labs, Inc.)"},
    {0x0681, "TPC (AT&T Labs, Inc.)"},
    {0x1000, "OLIGSM (Ing C. Olivetti & C., S.p.A.)"},
    {0x1001, "OLIADPCM (Ing C. Olivetti & C., S.p.A.)"},
    {0x1002, "OLICELP (Ing C. Olivetti & C., S.p.A.)"},
    {0x1003, "OLISBC (Ing C. Olivetti & C., S.p.A.)"},
    {0x1004, "OLIOPR (Ing C. Olivetti & C., S.p.A.)"},
    {0x1100, "LH_CODEC (Lernout & Hauspie)"},
    {0x1400, "NORRIS (Norris Communications, Inc.)"},
    {0x1500, "SOUNDSPACE_MUSICOMPRESS(AT&T Labs, Inc.)"},
    {0x2000, "AC3 (DVM - FAST Multimedia AG)"},
    {0x2001, "DTS (Digital Theater System)"},
    // The tags of today's AVI files, after the original rows (the search
    // finds the first row of a tag; none of these is above).
    {0x0001, "PCM (Microsoft Corporation)"},
    {0x00FF, "RAW_AAC1 (AAC, Microsoft Corporation)"},
    {0x0161, "WMAUDIO2 (Windows Media Audio, Microsoft Corporation)"},
    {0x0162, "WMAUDIO3 (Windows Media Audio Pro, Microsoft Corporation)"},
    {0x0163, "WMAUDIO_LOSSLESS (Microsoft Corporation)"},
    {0x1600, "MPEG_ADTS_AAC (Microsoft Corporation)"},
    {0x1602, "MPEG_LOAS (Microsoft Corporation)"},
    {0x1610, "MPEG_HEAAC (HE-AAC, Microsoft Corporation)"},
    {0x704F, "OPUS (Xiph.Org Foundation)"},
    {0xF1AC, "FLAC (Xiph.Org Foundation)"},
    {0xFFFE, "EXTENSIBLE (Microsoft Corporation)"},
};

// The text that opens any name the tables do not give; each caller appends the code it could not
// name and a closing parenthesis, so the result reads as this prefix, the code, then ")".
constexpr const char* kUnknown = "알수 없음(";

// The handler is lowered with LowerFourCC first, so a FourCC in any letter case matches the
// lower-case keys of kCodecTable. The search is linear and the first matching row wins. It returns
// nullptr when no row matches, and otherwise a pointer into the static table that stays valid for
// the whole run.
const CodecRow* FindCodec(std::uint32_t fourcc) {
  const std::uint32_t key = LowerFourCC(fourcc);
  const auto it = std::find_if(std::begin(kCodecTable), std::end(kCodecTable),
                               [&](const CodecRow& r) { return r.key == key; });
  return it == std::end(kCodecTable) ? nullptr : it;
}

// Sub-format GUIDs of compressed streams, as the GUID's bytes lie in the file.
struct SubFormatRow {
  // The GUID's sixteen bytes in file order; FindSubFormat compares them byte for byte, so no GUID
  // parsing or byte swapping is involved.
  std::uint8_t guid[16];
  // The text SubFormatText appends after the GUID.
  std::string_view name;
  // The short name SubFormatCodecName returns.
  std::string_view codecName;
};
// FindSubFormat searches these rows in order; a GUID that matches none of them gets no name from
// this table.
constexpr SubFormatRow kSubFormats[] = {
    {{0x2C, 0x80, 0x6D, 0xE0, 0x46, 0xDB, 0xCF, 0x11, 0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA},
     "DOLBY_AC3 (AC-3)", "AC-3"},
    {{0xAF, 0x87, 0xFB, 0xA7, 0x02, 0x2D, 0xFB, 0x42, 0xA4, 0xD4, 0x05, 0xCD, 0x93, 0x84, 0x3B, 0xDD},
     "DOLBY_DDPLUS (E-AC-3)", "E-AC-3"},
    {{0x2B, 0x80, 0x6D, 0xE0, 0x46, 0xDB, 0xCF, 0x11, 0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA},
     "MPEG2_AUDIO (MPEG Audio)", "MPEG Audio"},
};

// All sixteen bytes must match. The first matching row is returned, and null when none matches.
const SubFormatRow* FindSubFormat(std::span<const std::uint8_t, 16> guid) {
  for (const SubFormatRow& row : kSubFormats)
    if (std::equal(std::begin(row.guid), std::end(row.guid), guid.begin())) return &row;
  return nullptr;
}

}  // namespace

// Both spans view the static arrays, so they remain valid for the whole run and never need
// freeing.
std::span<const CodecRow> CodecTable() {
  return kCodecTable;
}
std::span<const WaveFormatRow> WaveFormatTable() {
  return kWaveFormatTable;
}

// A known handler gives its description, then the FourCC as FormatFourCC writes it, in
// parentheses. An unknown one gives kUnknown, the FourCC and ")". The FourCC shown is the
// original, not the lowered key, so a file's upper-case handler still prints as stored.
std::string CodecDescription(std::uint32_t fourcc) {
  if (const CodecRow* row = FindCodec(fourcc))
    return std::string(row->description) + "(" + FormatFourCC(fourcc) + ")";
  return kUnknown + FormatFourCC(fourcc) + ")";
}

// The first row with the tag wins, so 0x0011 always reads as the DVI_ADPCM row and never as the
// IMA_ADPCM one. An unknown tag yields kUnknown, "code:", the hex from FormatHex16, then ")".
std::string WaveFormatName(std::uint16_t tag) {
  const auto it = std::find_if(std::begin(kWaveFormatTable), std::end(kWaveFormatTable),
                               [&](const WaveFormatRow& r) { return r.tag == tag; });
  if (it != std::end(kWaveFormatTable)) return std::string(it->name) + "(" + FormatHex16(tag) + ")";
  return std::string(kUnknown) + "code:" + FormatHex16(tag) + ")";
}

// biCompression arrives in the same layout as a FourCC, so its four bytes are reversed to read the
// field as a little-endian number. For example, 0x01000000 swaps to 1 and prints "BI_RLE8". Codes
// 0 to 5 are the bitmap codes. Anything else is looked up as a FourCC, unswapped, in the codec
// table. A value neither path knows prints as "UnKnown Type (" plus its hex and ")".
std::string CompressionName(std::uint32_t biCompression) {
  // The field's bytes read as a little-endian number give the bitmap code.
  const std::uint32_t code = (biCompression >> 24) | (biCompression >> 8 & 0xFF00) |
                             (biCompression << 8 & 0xFF0000) | (biCompression << 24);
  static constexpr const char* kBitmapCodes[] = {"BI_RGB",       "BI_RLE8", "BI_RLE4",
                                                 "BI_BITFIELDS", "BI_JPEG", "BI_PNG"};
  // code is unsigned, so this one bound keeps the index within the six names.
  if (code < std::size(kBitmapCodes)) return kBitmapCodes[code];
  // A known handler prints only as its FourCC here, not with its description.
  if (FindCodec(biCompression)) return FormatFourCC(biCompression);
  return "UnKnown Type (" + FormatHex32(biCompression) + ")";
}

// Each listed bit that is set appends its text, in table order; every text starts with a space and
// ends with a comma. Bits not in the table add nothing, and 0 gives an empty string. For example,
// 0x110 gives " AVI_HASINDEX, AVI_ISINTERLEAVED,".
std::string AviFlagNames(std::uint32_t dwFlags) {
  static constexpr struct {
    std::uint32_t bit;
    const char* text;
  } kFlags[] = {
      {0x00000010, " AVI_HASINDEX,"},       {0x00000020, " AVI_MUSTUSEINDEX,"},
      {0x00000100, " AVI_ISINTERLEAVED,"},  {0x00000800, " AVI_TRUSTCKTYPE,"},
      {0x00010000, " AVI_WASCAPTUREFILE,"}, {0x00020000, " AVI_COPYRIGHTED,"},
  };
  std::string out;
  for (const auto& f : kFlags)
    if (dwFlags & f.bit) out += f.text;
  return out;
}

// Returns -1 unless bytes 2 and 3 are zero and bytes 4 to 15 equal kBase. Otherwise it returns the
// tag from bytes 0 and 1, low byte first. The signed 32-bit result keeps -1 apart from every
// 16-bit tag. For example, first bytes 0x55 0x00 followed by the fixed tail give 0x55.
std::int32_t SubFormatTag(std::span<const std::uint8_t, 16> guid) {
  // Data1 is the tag (little-endian, high half zero); the rest is fixed.
  static constexpr std::uint8_t kBase[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                             0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  if (guid[2] != 0 || guid[3] != 0 || !std::equal(std::begin(kBase), std::end(kBase), guid.begin() + 4))
    return -1;
  // Both bytes promote to int before the shift, so the result lies in 0 to 0xFFFF.
  return guid[0] | guid[1] << 8;
}

// An unknown GUID gives an empty view. A known one gives a view into a static string, so it never
// dangles.
std::string_view SubFormatCodecName(std::span<const std::uint8_t, 16> guid) {
  const SubFormatRow* row = FindSubFormat(guid);
  return row != nullptr ? row->codecName : std::string_view();
}

// Writes the GUID in the braced 8-4-4-4-12 form. The first three groups are read little-endian,
// four, two and two bytes, and the last eight bytes are printed in file order. A name follows when
// one is found.
std::string SubFormatText(std::span<const std::uint8_t, 16> guid) {
  // Builds the value from the highest byte of the run down, so the first byte ends up lowest. For
  // example, bytes 0x12 0x34 give 0x3412.
  const auto le = [&](std::size_t at, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = n; i-- > 0;) v = v << 8 | guid[at + i];
    return v;
  };
  std::string text = Printf("{%08X-%04X-%04X-", le(0, 4), le(4, 2), le(6, 2));
  // Bytes 8 to 15 print as they lie, with a dash before byte 10. That makes groups of four and
  // twelve hex digits.
  for (std::size_t i = 8; i < 16; ++i) {
    if (i == 10) text += '-';
    text += Printf("%02X", static_cast<unsigned>(guid[i]));
  }
  text += '}';
  const std::int32_t tag = SubFormatTag(guid);
  // The tag form is tried first, so a GUID of that shape is always named through WaveFormatName,
  // which gives the unknown text when the tag has no row. The sub-format rows are consulted only
  // for other GUIDs.
  if (tag >= 0) {
    text += " " + WaveFormatName(static_cast<std::uint16_t>(tag));
  } else if (const SubFormatRow* row = FindSubFormat(guid)) {
    text += " ";
    text += row->name;
  }
  return text;
}

// Bits 0 to 17 map to speaker names, lowest bit first, separated by spaces. The result is
// FormatHex32's hex followed by the names in parentheses. For example, 0x3 gives the hex and " (FL
// FR)". A zero mask gives the hex alone.
std::string ChannelMaskText(std::uint32_t mask) {
  // The speaker positions of the mask's bits, lowest first.
  static constexpr const char* kSpeakers[] = {"FL",  "FR",  "FC",  "LFE", "BL",  "BR",
                                              "FLC", "FRC", "BC",  "SL",  "SR",  "TC",
                                              "TFL", "TFC", "TFR", "TBL", "TBC", "TBR"};
  std::string names;
  for (std::size_t bit = 0; bit < std::size(kSpeakers); ++bit)
    if (mask >> bit & 1) names += (names.empty() ? "" : " ") + std::string(kSpeakers[bit]);
  // Any set bit from 18 upward adds a single "other", however many such bits there are.
  if (mask >> std::size(kSpeakers) != 0) names += names.empty() ? "other" : " other";
  return FormatHex32(mask) + (names.empty() ? "" : " (" + names + ")");
}

// Only the three listed codes have names; every other value reads "Unknown".
std::string IndexTypeName(std::uint8_t bIndexType) {
  switch (bIndexType) {
    case 0x00:
      return "AVI_INDEX_OF_INDEXES";
    case 0x01:
      return "AVI_INDEX_OF_CHUNKS";
    case 0x80:
      return "AVI_INDEX_IS_DATA";
    default:
      return "Unknown";
  }
}

// Subtype 0 prints as the digit itself, and only subtype 1 has a name.
std::string IndexSubTypeName(std::uint8_t bIndexSubType) {
  switch (bIndexSubType) {
    case 0:
      return "0";
    case 1:
      return "AVI_INDEX_2FIELD";
    default:
      return "Unknown";
  }
}

// The seconds come from frames divided by rate in double, capped at kMaxSeconds, then narrowed to
// float. A rate of zero or below, NaN or infinity gives 0 seconds. durationSeconds receives the
// rounded seconds. The text is "HH:MM:SS.mmm " with a trailing space, then the grouped seconds and
// the unit text in parentheses. Hours are not wrapped, so they can run past two digits. For
// example, 90000 frames at 25.0 give 3600 s, "01:00:00.000 ", and 3600.
std::string FormatDuration(std::uint32_t frames, float rate, std::int32_t& durationSeconds) {
  // The largest float below 2^31: whole seconds then fit every integer used below.
  constexpr float kMaxSeconds = 2147483520.0f;
  float seconds = 0.0f;
  if (rate > 0.0f && std::isfinite(rate))
    seconds = static_cast<float>(
        std::min(static_cast<double>(frames) / rate, static_cast<double>(kMaxSeconds)));
  // The float is widened back to double, so the milliseconds, whole seconds and rounding all
  // derive from the float value, not from the exact quotient.
  const double exact = seconds;
  // The milliseconds are truncated, not rounded, and reduced into 0 to 999. For example, 1.2345 s
  // becomes 1234.5 ms, truncates to 1234, and leaves 234, give or take the float's precision.
  const auto milliseconds =
      static_cast<std::uint32_t>(std::fmod(std::trunc(exact * 1000.0), 1000.0));
  // This rounds half up while whole truncates, so the two can differ. For example, 59.6 s shows
  // "00:00:59.600" but 60 in parentheses. The cap keeps exact plus 0.5 below the int32 limit.
  durationSeconds = static_cast<std::int32_t>(exact + 0.5);
  // Truncating to whole seconds keeps the clock fields consistent with the milliseconds printed
  // beside them.
  const auto whole = static_cast<std::uint32_t>(exact);
  return Printf("%02u:%02u:%02u.%03u ", whole / 3600, whole / 60 % 60, whole % 60, milliseconds) +
         "(" + FormatGrouped(static_cast<std::uint32_t>(durationSeconds)) + "초)";
}

}  // namespace tav
