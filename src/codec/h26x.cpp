// H.264 and HEVC: the NAL units of a sample (each after a length field of
// the configuration's size, or after a start code), the parameter sets
// they carry, and the first slice's header up to its type.
#include <algorithm>

#include "codec/bit_reader.h"
#include "codec/frame_reader.h"

namespace tav {
namespace {

// The bytes of a NAL unit's header and payload read for its fields: a
// slice header up to its type and a parameter set up to the fields kept
// fit in this many, emulation prevention removed.
constexpr std::uint32_t kUnitBytes = 512;
// Units looked at per sample, and reads past the first bytes to reach the
// first slice (a long SEI before it).
constexpr int kMostUnits = 64;
constexpr int kMostFetches = 8;

FrameKind H264SliceKind(std::uint32_t sliceType) {
  switch (sliceType % 5) {
    case 0:
      return FrameKind::kP;
    case 1:
      return FrameKind::kB;
    case 2:
      return FrameKind::kI;
    case 3:
      return FrameKind::kSP;
    default:
      return FrameKind::kSI;
  }
}

// Whether an SEI unit's payload (header removed) holds a recovery point
// message: an I picture there starts an open GOP.
bool HasRecoveryPoint(std::span<const std::uint8_t> rbsp) {
  std::size_t i = 0;
  while (i < rbsp.size() && rbsp[i] != 0x80) {
    std::uint32_t type = 0, size = 0;
    while (i < rbsp.size() && rbsp[i] == 0xFF) type += 255, ++i;
    if (i >= rbsp.size()) return false;
    type += rbsp[i++];
    while (i < rbsp.size() && rbsp[i] == 0xFF) size += 255, ++i;
    if (i >= rbsp.size()) return false;
    size += rbsp[i++];
    if (type == 6) return true;
    i += size;
  }
  return false;
}

std::uint32_t CeilLog2(std::uint64_t v) {
  std::uint32_t n = 0;
  while (n < 64 && (std::uint64_t{1} << n) < v) ++n;
  return n;
}

// profile_tier_level(1, maxSubLayersMinus1): the general part, then the
// sub-layer flags and what they announce.
void SkipProfileTierLevel(BitReader& r, std::uint32_t maxSubLayersMinus1) {
  r.Skip(88 + 8);
  std::array<bool, 8> profile{}, level{};
  for (std::uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
    profile[i] = r.Flag();
    level[i] = r.Flag();
  }
  if (maxSubLayersMinus1 > 0) r.Skip(2 * (8 - maxSubLayersMinus1));
  for (std::uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
    if (profile[i]) r.Skip(88);
    if (level[i]) r.Skip(8);
  }
}

}  // namespace

// A parameter set as an avcC or a sample holds it, header byte first.
void FrameReader::TakeH264ParameterSet(std::span<const std::uint8_t> nal) {
  if (nal.empty() || (nal[0] & 0x1F) != 8) return;
  std::array<std::uint8_t, 16> rbsp{};
  const std::size_t n = RemoveEmulationPrevention(nal.subspan(1), rbsp);
  BitReader r(std::span(rbsp.data(), n));
  const std::uint32_t id = r.Ue();
  if (r.ranShort() || id > 255) return;
  h264Pps_[id] = true;
  h264AnyPps_ = true;
}

// SPS: the picture size in coding tree blocks (for the slice address);
// PPS: the flags and the extra bits before the slice type.
void FrameReader::TakeHevcParameterSet(std::span<const std::uint8_t> nal) {
  if (nal.size() < 3) return;
  const std::uint32_t type = nal[0] >> 1 & 0x3F;
  std::array<std::uint8_t, kUnitBytes> rbsp{};
  const std::size_t n = RemoveEmulationPrevention(nal.subspan(2), rbsp);
  BitReader r(std::span(rbsp.data(), n));
  if (type == 33) {
    r.Skip(4);
    const std::uint32_t maxSubLayersMinus1 = r.Bits(3);
    r.Skip(1);
    if (maxSubLayersMinus1 > 6) return;
    SkipProfileTierLevel(r, maxSubLayersMinus1);
    const std::uint32_t id = r.Ue();
    if (r.Ue() == 3) r.Skip(1);  // chroma_format_idc 3: separate_colour_plane_flag
    const std::uint32_t width = r.Ue(), height = r.Ue();
    if (r.Flag()) {  // conformance window
      r.Ue(), r.Ue(), r.Ue(), r.Ue();
    }
    r.Ue(), r.Ue();  // bit depths
    r.Ue();          // log2_max_pic_order_cnt_lsb_minus4
    const bool allLayers = r.Flag();
    for (std::uint32_t i = allLayers ? 0 : maxSubLayersMinus1; i <= maxSubLayersMinus1; ++i)
      r.Ue(), r.Ue(), r.Ue();
    const std::uint32_t minCb = r.Ue() + 3;
    const std::uint32_t ctb = minCb + r.Ue();
    if (r.ranShort() || id > 15 || ctb > 7 || ctb < 4) return;
    const std::uint64_t side = std::uint64_t{1} << ctb;
    const std::uint64_t ctbs = ((width + side - 1) / side) * ((height + side - 1) / side);
    hevcSps_[id] = {CeilLog2(ctbs)};
  } else if (type == 34) {
    HevcPps p;
    const std::uint32_t id = r.Ue();
    p.spsId = r.Ue();
    p.dependentSliceSegments = r.Flag();
    p.outputFlagPresent = r.Flag();
    p.extraSliceHeaderBits = r.Bits(3);
    if (r.ranShort() || id > 63 || p.spsId > 15) return;
    hevcPps_[id] = p;
  }
}

// nal: the unit, header first, as far as it was read.
bool FrameReader::ReadH264Nal(std::span<const std::uint8_t> nal, FrameFacts& f, bool& sliceRead) {
  const std::uint32_t type = nal[0] & 0x1F;
  f.AddNal(static_cast<std::uint8_t>(type));
  if (type == 7 || type == 8) {
    TakeH264ParameterSet(nal);
  } else if (type == 6 && !sliceRead) {
    std::array<std::uint8_t, kUnitBytes> rbsp{};
    const std::size_t n = RemoveEmulationPrevention(nal.subspan(1), rbsp);
    if (HasRecoveryPoint(std::span(rbsp.data(), n))) f.randomAccess = true;
  } else if ((type == 1 || type == 5) && !sliceRead) {
    sliceRead = true;
    // first_mb_in_slice ue(v), slice_type ue(v), pic_parameter_set_id ue(v)
    std::array<std::uint8_t, 32> rbsp{};
    const std::size_t n = RemoveEmulationPrevention(nal.subspan(1), rbsp);
    BitReader r(std::span(rbsp.data(), n));
    r.Ue();
    const std::uint32_t sliceType = r.Ue();
    const std::uint32_t ppsId = r.Ue();
    if (r.ranShort() || sliceType > 9 || ppsId > 255 || !h264Pps_[ppsId]) {
      f.randomAccess = false;
      return false;
    }
    f.kind = H264SliceKind(sliceType);
    f.reference = (nal[0] >> 5 & 3) != 0;
    const bool idr = type == 5;
    // A recovery point before an I picture: an open GOP starts here.
    f.randomAccess = idr || (f.randomAccess && f.kind == FrameKind::kI);
    f.clean = idr;
  }
  return true;
}

bool FrameReader::ReadHevcNal(std::span<const std::uint8_t> nal, FrameFacts& f, bool& sliceRead) {
  if (nal.size() < 2) return false;
  const std::uint32_t type = nal[0] >> 1 & 0x3F;
  f.AddNal(static_cast<std::uint8_t>(type));
  if (type >= 32 && type <= 34) {
    TakeHevcParameterSet(nal);
    return true;
  }
  if (type > 23 || (type >= 10 && type <= 15) || sliceRead) return true;
  sliceRead = true;
  const std::uint32_t temporalIdPlus1 = nal[1] & 7;
  if (temporalIdPlus1 == 0) return false;
  std::array<std::uint8_t, 64> rbsp{};
  const std::size_t n = RemoveEmulationPrevention(nal.subspan(2), rbsp);
  BitReader r(std::span(rbsp.data(), n));
  // first_slice_segment_in_pic_flag, no_output_of_prior_pics_flag (IRAP),
  // slice_pic_parameter_set_id, then for a later segment of the picture
  // dependent_slice_segment_flag and slice_segment_address.
  const bool first = r.Flag();
  const bool irap = type >= 16;
  if (irap) r.Skip(1);
  const std::uint32_t ppsId = r.Ue();
  const auto pps = hevcPps_.find(ppsId);
  if (r.ranShort() || pps == hevcPps_.end()) return false;
  if (!first) {
    bool dependent = false;
    if (pps->second.dependentSliceSegments) dependent = r.Flag();
    const auto sps = hevcSps_.find(pps->second.spsId);
    if (sps == hevcSps_.end()) return false;
    r.Skip(sps->second.sliceAddressBits);
    // A dependent segment takes its type from the segment before it.
    if (dependent) return false;
  }
  r.Skip(pps->second.extraSliceHeaderBits);
  const std::uint32_t sliceType = r.Ue();
  if (r.ranShort() || sliceType > 2) return false;
  f.kind = sliceType == 2 ? FrameKind::kI : sliceType == 1 ? FrameKind::kP : FrameKind::kB;
  f.temporalId = static_cast<std::uint8_t>(temporalIdPlus1 - 1);
  f.reference = !(type <= 14 && type % 2 == 0);
  f.randomAccess = irap;
  // IDR_W_RADL, IDR_N_LP; BLA_W_RADL and BLA_N_LP have no skipped leading pictures.
  f.clean = type == 19 || type == 20 || type == 17 || type == 18;
  f.decodableLeading = type == 6 || type == 7;
  f.skippedLeading = type == 8 || type == 9;
  return true;
}

FrameFacts FrameReader::ReadH26x(SampleBytes& sample) {
  FrameFacts f;
  bool sliceRead = false, ok = true;
  const bool hevc = codec_ == VideoCodec::kHevc;
  const auto readNal = [&](std::span<const std::uint8_t> nal) {
    if (nal.empty()) return;
    if ((nal[0] & 0x80) != 0) {  // forbidden_zero_bit
      ok = false;
      return;
    }
    if (!(hevc ? ReadHevcNal(nal, f, sliceRead) : ReadH264Nal(nal, f, sliceRead))) ok = false;
  };
  if (lengthPrefixed_) {
    std::uint64_t pos = 0;
    int fetches = 0;
    for (int unit = 0; unit < kMostUnits && pos < sample.size && ok; ++unit) {
      // The first read holds the first units; one past it is read on its
      // own only while the first slice is still to come (a long SEI).
      if (pos >= sample.headSize && (sliceRead || ++fetches > kMostFetches)) break;
      const std::uint64_t left = sample.size - pos;
      const std::span<const std::uint8_t> bytes = sample.At(pos, lengthSize_ + kUnitBytes);
      if (left < lengthSize_ || bytes.size() < lengthSize_) {
        ok = false;
        break;
      }
      std::uint64_t length = 0;
      for (std::uint32_t i = 0; i < lengthSize_; ++i) length = length << 8 | bytes[i];
      if (length == 0 || length > left - lengthSize_) {
        ok = false;
        break;
      }
      const std::size_t have =
          static_cast<std::size_t>(std::min<std::uint64_t>(length, bytes.size() - lengthSize_));
      readNal(bytes.subspan(lengthSize_, have));
      pos += lengthSize_ + length;
    }
  } else {
    // Start codes: the units that start in the first bytes.
    const std::span<const std::uint8_t> head =
        sample.At(0, static_cast<std::uint32_t>(std::min<std::uint64_t>(sample.headSize, 1 << 16)));
    std::size_t i = 0, start = std::size_t(-1);
    int units = 0;
    while (i + 3 <= head.size() && units < kMostUnits && ok) {
      if (head[i] == 0 && head[i + 1] == 0 && head[i + 2] == 1) {
        if (start != std::size_t(-1)) {
          std::size_t end = i;
          while (end > start && head[end - 1] == 0) --end;  // trailing zeros, a 4-byte code
          readNal(head.subspan(start, end - start));
          ++units;
        }
        start = i + 3;
        i += 3;
      } else {
        ++i;
      }
    }
    if (start != std::size_t(-1) && start < head.size() && ok) readNal(head.subspan(start));
  }
  if (!ok || !sliceRead || f.kind == FrameKind::kUnknown) {
    f.kind = FrameKind::kUnknown;
    f.randomAccess = f.clean = false;
  }
  return f;
}

}  // namespace tav
