// AV1: the OBUs of a temporal unit, the sequence header's fields that the
// frame header depends on, and each frame header up to its refresh flags.
#include <algorithm>

#include "codec/bit_reader.h"
#include "codec/frame_reader.h"

namespace tav {
namespace {

// OBU types the reader acts on; every other type is stepped over by its size.
constexpr std::uint32_t kSequenceHeader = 1, kFrameHeader = 3, kFrame = 6;
// Stands for a choice the sequence header leaves to each frame header, apart from the bit values 0
// and 1.
constexpr std::uint32_t kSelect = 2;
constexpr int kMostObus = 64;
// A frame header up to the refresh flags fits in this many bytes.
constexpr std::uint32_t kHeaderBytes = 128;

// Indexed by the 2-bit frame_type: 0 key, 1 inter, 2 intra-only, 3 switch.
constexpr FrameKind kAv1Kinds[4] = {FrameKind::kKey, FrameKind::kInter, FrameKind::kIntraOnly,
                                    FrameKind::kSwitch};

}  // namespace

// sequence_header_obu() up to order_hint_bits_minus_1.
bool FrameReader::TakeAv1Sequence(std::span<const std::uint8_t> payload) {
  // The fields go into a local q and reach av1_ only if the header did not run short, so a
  // truncated header leaves the previous sequence in use.
  BitReader r(payload);
  Av1Sequence q;
  r.Skip(3);  // seq_profile
  r.Skip(1);  // still_picture
  q.reducedStillPicture = r.Flag();
  std::uint32_t bufferDelayBits = 0;
  if (q.reducedStillPicture) {
    q.operatingPoints = 1;
    r.Skip(5);  // seq_level_idx[0]
  } else {
    if (r.Flag()) {  // timing_info_present_flag
      r.Skip(64);    // num_units_in_display_tick, time_scale
      q.equalPictureInterval = r.Flag();
      if (q.equalPictureInterval) r.Uvlc();
      q.decoderModelInfo = r.Flag();
      if (q.decoderModelInfo) {
        bufferDelayBits = r.Bits(5) + 1;
        r.Skip(32);  // num_units_in_decoding_tick
        q.bufferRemovalTimeBits = r.Bits(5) + 1;
        q.framePresentationTimeBits = r.Bits(5) + 1;
      }
    }
    const bool initialDisplayDelay = r.Flag();
    q.operatingPoints = r.Bits(5) + 1;
    for (std::uint32_t i = 0; i < q.operatingPoints; ++i) {
      q.operatingPointIdc[i] = r.Bits(12);
      if (r.Bits(5) > 7) r.Skip(1);  // seq_level_idx, seq_tier
      if (q.decoderModelInfo) {
        q.decoderModelPresent[i] = r.Flag();
        // decoder_buffer_delay and encoder_buffer_delay, each bufferDelayBits long, then
        // low_delay_mode_flag.
        if (q.decoderModelPresent[i]) r.Skip(2 * bufferDelayBits + 1);
      }
      if (initialDisplayDelay && r.Flag()) r.Skip(4);
    }
  }
  // The maximum frame width and height are skipped; their bit lengths come first, each stored
  // minus one.
  const std::uint32_t widthBits = r.Bits(4) + 1, heightBits = r.Bits(4) + 1;
  r.Skip(widthBits + heightBits);
  if (!q.reducedStillPicture) q.frameIdNumbers = r.Flag();
  if (q.frameIdNumbers) {
    const std::uint32_t delta = r.Bits(4) + 2;
    // For example, a stored delta of 3 gives 5 and a stored additional length of 2 gives
    // frameIdBits of 2 + 1 + 5 = 8.
    q.frameIdBits = r.Bits(3) + 1 + delta;
  }
  r.Skip(3);  // use_128x128_superblock, enable_filter_intra, enable_intra_edge_filter
  if (!q.reducedStillPicture) {
    r.Skip(4);  // interintra, masked compound, warped motion, dual filter
    const bool orderHint = r.Flag();
    if (orderHint) r.Skip(2);  // jnt_comp, ref_frame_mvs
    // Either kSelect, when seq_choose_screen_content_tools is set, or the next bit as a fixed 0 or
    // 1.
    q.forceScreenContentTools = r.Flag() ? kSelect : r.Bit();
    // force_integer_mv is read only when screen content tools may be on; otherwise it is kSelect.
    if (q.forceScreenContentTools > 0)
      q.forceIntegerMv = r.Flag() ? kSelect : r.Bit();
    else
      q.forceIntegerMv = kSelect;
    if (orderHint) q.orderHintBits = r.Bits(3) + 1;
  }
  // A truncated header returns false and av1_ keeps its earlier value.
  if (r.ranShort()) return false;
  q.present = true;
  av1_ = q;
  return true;
}

namespace {

struct Av1Frame {
  FrameKind kind = FrameKind::kUnknown;
  bool shown = false;
  bool existing = false;
};

// uncompressed_header() up to refresh_frame_flags; slots: the kinds the
// reference slots hold, refreshed as the header says.
bool ReadAv1FrameHeader(std::span<const std::uint8_t> bytes, const Av1Sequence& q,
                        std::uint32_t temporalId, std::uint32_t spatialId,
                        std::array<FrameKind, 8>& slots, Av1Frame& out) {
  BitReader r(bytes);
  std::uint32_t frameType = 0;
  bool showFrame = true;
  if (!q.reducedStillPicture) {
    if (r.Flag()) {  // show_existing_frame
      const std::uint32_t slot = r.Bits(3);
      if (q.decoderModelInfo && !q.equalPictureInterval) r.Skip(q.framePresentationTimeBits);
      if (q.frameIdNumbers) r.Skip(q.frameIdBits);
      if (r.ranShort()) return false;
      // The kind reported is whatever the slot last received; a slot no frame has refreshed gives
      // unknown, which returns false.
      out.kind = slots[slot];
      out.shown = out.existing = true;
      // A key frame shown again is loaded into every slot.
      if (out.kind == FrameKind::kKey) slots.fill(FrameKind::kKey);
      return out.kind != FrameKind::kUnknown;
    }
    frameType = r.Bits(2);
    showFrame = r.Flag();
    if (showFrame && q.decoderModelInfo && !q.equalPictureInterval)
      r.Skip(q.framePresentationTimeBits);
    if (!showFrame) r.Skip(1);  // showable_frame
  }
  // Frame types 0 (key) and 2 (intra-only) use no references.
  const bool intra = frameType == 0 || frameType == 2;
  bool errorResilient = true;
  // A switch frame or a shown key frame has error_resilient_mode implied as set, and no bit is
  // read for it.
  if (!(frameType == 3 || (frameType == 0 && showFrame)) && !q.reducedStillPicture)
    errorResilient = r.Flag();
  r.Skip(1);  // disable_cdf_update
  const std::uint32_t screenContent =
      q.forceScreenContentTools == kSelect ? r.Bit() : q.forceScreenContentTools;
  if (screenContent && q.forceIntegerMv == kSelect) r.Skip(1);  // force_integer_mv
  if (q.frameIdNumbers) r.Skip(q.frameIdBits);                  // current_frame_id
  if (frameType != 3 && !q.reducedStillPicture) r.Skip(1);      // frame_size_override_flag
  r.Skip(q.orderHintBits);
  if (!intra && !errorResilient) r.Skip(3);  // primary_ref_frame
  if (q.decoderModelInfo && r.Flag()) {      // buffer_removal_time_present_flag
    for (std::uint32_t op = 0; op < q.operatingPoints; ++op) {
      if (!q.decoderModelPresent[op]) continue;
      const std::uint32_t idc = q.operatingPointIdc[op];
      // Each operating point carries a removal time when its idc is 0 or includes this frame's
      // layers; for example, idc 0x103 with temporalId 1 and spatialId 0 has bits 1 and 8 set, so
      // its bits are skipped.
      if (idc == 0 || ((idc >> temporalId & 1) && (idc >> (spatialId + 8) & 1)))
        r.Skip(q.bufferRemovalTimeBits);
    }
  }
  // A switch frame or a shown key frame refreshes all eight slots without reading
  // refresh_frame_flags.
  std::uint32_t refresh = 0xFF;
  if (!(frameType == 3 || (frameType == 0 && showFrame))) refresh = r.Bits(8);
  if (r.ranShort()) return false;
  out.kind = kAv1Kinds[frameType];
  out.shown = showFrame;
  // Bit i of refresh stores this kind in slot i; for example, 0x05 updates slots 0 and 2.
  for (unsigned i = 0; i < 8; ++i)
    if (refresh >> i & 1) slots[i] = out.kind;
  return true;
}

}  // namespace

// The temporal unit's OBUs in order; its kind is the frame it shows (a
// unit may first hold frames it does not show), else its first frame.
FrameFacts FrameReader::ReadAv1(SampleBytes& sample) {
  FrameFacts f;
  Av1Frame first, shown;
  bool anyFrame = false, anyShown = false;
  std::uint64_t pos = 0;
  // The scan stops at the first shown frame, after 64 OBUs, or at the end of the sample.
  for (int k = 0; k < kMostObus && pos < sample.size && !anyShown; ++k) {
    // Sixteen bytes cover the header byte, the extension byte and a LEB128 size of up to eight
    // bytes.
    const std::span<const std::uint8_t> head = sample.At(pos, 16);
    BitReader h(head);
    if (h.Bit() != 0) break;  // obu_forbidden_bit
    const std::uint32_t type = h.Bits(4);
    const bool extension = h.Flag();
    const bool hasSize = h.Flag();
    h.Skip(1);
    std::uint32_t temporalId = 0, spatialId = 0;
    if (extension) {
      temporalId = h.Bits(3);
      spatialId = h.Bits(2);
      h.Skip(3);
    }
    std::uint64_t size = 0;
    if (hasSize) {
      size = h.Leb128();
    }
    if (h.ranShort()) break;
    const std::uint64_t headerBytes = h.bytePos();
    // Checked first so that the subtractions below cannot wrap.
    if (headerBytes > sample.size - pos) break;
    // An OBU without a size field runs to the end of the sample.
    if (!hasSize) size = sample.size - pos - headerBytes;
    if (size > sample.size - pos - headerBytes) break;
    const std::uint64_t payloadAt = pos + headerBytes;
    if (type == kSequenceHeader) {
      // Reads at most kHeaderBytes of the payload; a failed read leaves the earlier sequence in
      // place.
      TakeAv1Sequence(sample.At(
          payloadAt, static_cast<std::uint32_t>(std::min<std::uint64_t>(size, kHeaderBytes))));
    } else if (type == kFrameHeader || type == kFrame) {
      // Frame headers cannot be read before a sequence header has been taken, so the scan stops.
      if (!av1_.present) break;
      Av1Frame fr;
      const auto bytes = sample.At(
          payloadAt, static_cast<std::uint32_t>(std::min<std::uint64_t>(size, kHeaderBytes)));
      if (!ReadAv1FrameHeader(bytes, av1_, temporalId, spatialId, slots_, fr)) break;
      if (!anyFrame) first = fr, anyFrame = true;
      // Holds the temporal ID of the last frame header read in the unit.
      f.temporalId = static_cast<std::uint8_t>(temporalId);
      if (fr.shown) shown = fr, anyShown = true;
    }
    pos = payloadAt + size;
  }
  const Av1Frame& pick = anyShown ? shown : first;
  if (anyFrame) {
    f.kind = pick.kind;
    // Only a shown key frame is random access. A key frame that is not shown does not count, while
    // one shown again through show_existing_frame does.
    f.randomAccess = f.clean = pick.kind == FrameKind::kKey && pick.shown;
  }
  return f;
}

}  // namespace tav
