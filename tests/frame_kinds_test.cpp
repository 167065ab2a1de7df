// Frame kinds read from the headers of coded video (codec/frame_reader.h):
// headers built bit by bit per codec, with the fields before the frame
// type present or absent, emulation prevention bytes, parameter set ids,
// and hostile samples that must read as unknown and stay inside the bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/bit_reader.h"
#include "codec/frame_reader.h"

namespace tav {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes bits most significant first; Exp-Golomb and LEB128 codes.
class BitWriter {
 public:
  // Writes the low n bits of v, highest first; the `i-- > 0` loop counts from n-1 down to 0, so n
  // = 0 writes nothing.
  BitWriter& U(std::uint64_t v, unsigned n) {
    for (unsigned i = n; i-- > 0;) Bit(static_cast<unsigned>(v >> i & 1));
    return *this;
  }
  // ue(v) Exp-Golomb: code = v + 1, bits = floor(log2(code)); bits zeros, then code in bits + 1
  // bits. Example v = 3: code 4 (100b), bits 2, written as 00100; v = 0 writes a single 1.
  BitWriter& Ue(std::uint32_t v) {
    const std::uint64_t code = std::uint64_t{v} + 1;
    unsigned bits = 0;
    while ((code >> bits) > 1) ++bits;
    U(0, bits);
    return U(code, bits + 1);
  }
  // A new zero byte is opened whenever the bit count is a multiple of 8; a 1 is then ORed in at
  // position used_ % 8 counted from the top.
  BitWriter& Bit(unsigned b) {
    if (used_ % 8 == 0) bytes_.push_back(0);
    if (b) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (used_ % 8));
    ++used_;
    return *this;
  }
  // rbsp_trailing_bits: a 1, then zeros to the byte.
  Bytes Rbsp() {
    // The stop bit is always written, even on a byte boundary, where it opens a new byte 0x80.
    Bit(1);
    while (used_ % 8) Bit(0);
    return bytes_;
  }
  // Leaves the last byte's unused low bits zero, with no stop bit; used where the format has no
  // RBSP trailing bits (VP9).
  Bytes Done() { return bytes_; }

 private:
  // Grows one byte at a time as Bit crosses a byte boundary.
  Bytes bytes_;
  // Count of bits written; its low three bits are the position inside the last byte.
  std::uint64_t used_ = 0;
};

// Inserts the emulation prevention bytes an encoder writes.
Bytes Escape(const Bytes& rbsp) {
  Bytes out;
  unsigned zeros = 0;
  for (std::uint8_t b : rbsp) {
    // After two zero bytes in a row, any byte from 0 to 3 gets a 3 put before it, and the zero run
    // restarts, so 00 00 00 00 becomes 00 00 03 00 00 03 00.
    if (zeros >= 2 && b <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(b);
    // Only bytes of the payload count toward the run; the inserted 3 has already reset it.
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return out;
}

// The NAL header bytes go in as given and only the payload is escaped.
Bytes Nal(std::initializer_list<std::uint8_t> header, const Bytes& rbsp) {
  Bytes n(header);
  const Bytes e = Escape(rbsp);
  n.insert(n.end(), e.begin(), e.end());
  return n;
}

// NAL units each after a 4-byte length.
Bytes Prefixed(const std::vector<Bytes>& nals) {
  Bytes out;
  for (const Bytes& n : nals) {
    const auto s = static_cast<std::uint32_t>(n.size());
    // The length is big-endian and counts the escaped bytes, header included.
    out.insert(out.end(), {std::uint8_t(s >> 24), std::uint8_t(s >> 16), std::uint8_t(s >> 8),
                           std::uint8_t(s)});
    out.insert(out.end(), n.begin(), n.end());
  }
  return out;
}

// Each NAL follows a four-byte start code 00 00 00 01; no lengths are written.
Bytes AnnexB(const std::vector<Bytes>& nals) {
  Bytes out;
  for (const Bytes& n : nals) {
    out.insert(out.end(), {0, 0, 0, 1});
    out.insert(out.end(), n.begin(), n.end());
  }
  return out;
}

// Wraps the sample in memory and reads it with the given reader, so tests that reuse a reader let
// state from earlier samples (AV1 and VP9 slots, parameter sets) carry over.
FrameFacts ReadOne(FrameReader& r, const Bytes& sample) {
  MemorySampleBytes bytes(sample);
  return r.Read(bytes);
}

// ---- H.264 ----

// avcC with 4-byte lengths, one SPS (not read) and PPSs with these ids.
Bytes AvcC(std::vector<std::uint32_t> ppsIds) {
  // Configuration version 1, profile 100, compatibility 0, level 30; 0xFF keeps lengthSizeMinusOne
  // 3 (4-byte lengths), and 0xE1 gives one SPS, whose 2-byte length 4 covers the bytes 0x67 100 0
  // 30 that follow.
  Bytes c = {1, 100, 0, 30, 0xFF, 0xE1, 0, 4, 0x67, 100, 0, 30};
  c.push_back(static_cast<std::uint8_t>(ppsIds.size()));
  for (std::uint32_t id : ppsIds) {
    // PPS payload: pic_parameter_set_id, seq_parameter_set_id 0, then entropy_coding_mode_flag and
    // bottom_field_pic_order_in_frame_present_flag both 0.
    const Bytes pps = Nal({0x68}, BitWriter().Ue(id).Ue(0).U(0, 2).Rbsp());
    // Each PPS has a 2-byte length whose high byte is always written as 0, which holds for these
    // few-byte PPSs.
    c.push_back(0);
    c.push_back(static_cast<std::uint8_t>(pps.size()));
    c.insert(c.end(), pps.begin(), pps.end());
  }
  return c;
}

Bytes H264Slice(std::uint8_t header, std::uint32_t firstMb, std::uint32_t sliceType,
                std::uint32_t ppsId) {
  // first_mb_in_slice, slice_type and pic_parameter_set_id, then 16 filler bits so the header
  // doesn't end where the reader stops. The header byte holds nal_ref_idc and the type: 0x65 is
  // idc 3 type 5 (IDR), 0x41 idc 2 type 1, 0x01 idc 0 (no reference), 0xC1 has the forbidden bit
  // set.
  return Nal({header}, BitWriter().Ue(firstMb).Ue(sliceType).Ue(ppsId).U(0x5A5A, 16).Rbsp());
}

// SEI with a recovery point message (payload type 6).
const Bytes kRecoverySei = {0x06, 0x06, 0x01, 0x84, 0x80};

// prefixed picks 4-byte lengths over start codes; nals lists the NAL unit types the reader
// records, in sample order.
struct H264Row {
  const char* what;
  Bytes sample;
  bool prefixed;
  FrameKind kind;
  bool randomAccess, clean, reference;
  std::vector<std::uint8_t> nals;
};

TEST(FrameKinds, H264Slices) {
  // An SPS NAL (type 7) for the start-code row, where no avcC is read; its bytes are not checked
  // by these rows.
  const Bytes sps = {0x67, 100, 0, 30, 0xAC};
  const Bytes pps = Nal({0x68}, BitWriter().Ue(0).Ue(0).U(0, 2).Rbsp());
  const H264Row rows[] = {
      {"IDR, I slice (type 7)",
       Prefixed({H264Slice(0x65, 0, 7, 0)}),
       true,
       FrameKind::kI,
       true,
       true,
       true,
       {5}},
      {"P slice (type 0), SEI before it",
       Prefixed({{0x06, 0x05, 0x01, 0x00, 0x80}, H264Slice(0x41, 0, 0, 0)}),
       true,
       FrameKind::kP,
       false,
       false,
       true,
       {6, 1}},
      {"B slice (type 6), not a reference",
       Prefixed({H264Slice(0x01, 0, 6, 0)}),
       true,
       FrameKind::kB,
       false,
       false,
       false,
       {1}},
      {"SP slice (type 3)",
       Prefixed({H264Slice(0x21, 0, 3, 0)}),
       true,
       FrameKind::kSP,
       false,
       false,
       true,
       {1}},
      {"SI slice (type 9)",
       Prefixed({H264Slice(0x21, 0, 9, 0)}),
       true,
       FrameKind::kSI,
       false,
       false,
       true,
       {1}},
      // first_mb_in_slice 2^24 - 1: its code opens with 24 zero bits, so
      // an emulation prevention byte stands inside it.
      {"slice of a later macroblock, with an emulation prevention byte",
       Prefixed({H264Slice(0x41, (1u << 24) - 1, 1, 0)}),
       true,
       FrameKind::kB,
       false,
       false,
       true,
       {1}},
      {"recovery point, then an I slice: an open GOP's start",
       Prefixed({kRecoverySei, H264Slice(0x61, 0, 2, 0)}),
       true,
       FrameKind::kI,
       true,
       false,
       true,
       {6, 1}},
      {"recovery point before a P slice is no start",
       Prefixed({kRecoverySei, H264Slice(0x61, 0, 5, 0)}),
       true,
       FrameKind::kP,
       false,
       false,
       true,
       {6, 1}},
      {"PPS 1 given in the sample",
       Prefixed({Nal({0x68}, BitWriter().Ue(1).Ue(0).U(0, 2).Rbsp()), H264Slice(0x41, 0, 5, 1)}),
       true,
       FrameKind::kP,
       false,
       false,
       true,
       {8, 1}},
      {"start codes: SPS, PPS, IDR",
       AnnexB({sps, pps, H264Slice(0x65, 0, 2, 0)}),
       false,
       FrameKind::kI,
       true,
       true,
       true,
       {7, 8, 5}},
      // Hostile and incomplete samples.
      {"PPS 2 never given",
       Prefixed({H264Slice(0x41, 0, 5, 2)}),
       true,
       FrameKind::kUnknown,
       false,
       false,
       true,
       {1}},
      {"slice type 10",
       Prefixed({H264Slice(0x41, 0, 10, 0)}),
       true,
       FrameKind::kUnknown,
       false,
       false,
       true,
       {1}},
      {"no slice: SEI only",
       Prefixed({kRecoverySei}),
       true,
       FrameKind::kUnknown,
       false,
       false,
       true,
       {6}},
      {"NAL length past the sample",
       Bytes{0, 0, 0, 40, 0x65, 0x88},
       true,
       FrameKind::kUnknown,
       false,
       false,
       true,
       {}},
      {"NAL length of 0",
       Bytes{0, 0, 0, 0, 0, 0, 0, 1, 0x65},
       true,
       FrameKind::kUnknown,
       false,
       false,
       true,
       {}},
      {"length field cut short", Bytes{0, 0}, true, FrameKind::kUnknown, false, false, true, {}},
      {"slice header cut short",
       Prefixed({Bytes{0x41}}),
       true,
       FrameKind::kUnknown,
       false,
       false,
       true,
       {1}},
      {"forbidden bit set",
       Prefixed({H264Slice(0xC1, 0, 5, 0)}),
       true,
       FrameKind::kUnknown,
       false,
       false,
       true,
       {}},
  };
  // Checks the builder: ue(2^24 - 1) starts with 24 zero bits, three zero bytes, so Escape puts a
  // 3 at index 2, inside the first_mb_in_slice code of the row that uses it.
  ASSERT_EQ(Escape(BitWriter().Ue((1u << 24) - 1).Rbsp())[2], 3);
  for (const H264Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh reader for each row whose avcC holds only PPS 0, so PPS 1 has to come in the sample
    // and PPS 2 is never found.
    FrameReader reader({VideoCodec::kH264, AvcC({0}), row.prefixed});
    const FrameFacts f = ReadOne(reader, row.sample);
    EXPECT_EQ(FrameKindName(f.kind), FrameKindName(row.kind));
    EXPECT_EQ(f.randomAccess, row.randomAccess);
    EXPECT_EQ(f.clean, row.clean);
    // The reference flag is compared only for known kinds; the unknown rows give no value for it.
    if (f.kind != FrameKind::kUnknown) {
      EXPECT_EQ(f.reference, row.reference);
    }
    // nalTypes is a fixed-size array; only its first nalCount entries were filled. A NAL rejected
    // for its length or its forbidden bit adds no entry.
    EXPECT_EQ(std::vector<std::uint8_t>(f.nalTypes.begin(), f.nalTypes.begin() + f.nalCount),
              row.nals);
  }
}

TEST(FrameKinds, EmptySampleIsUnknown) {
  for (VideoCodec c :
       {VideoCodec::kH264, VideoCodec::kHevc, VideoCodec::kAv1, VideoCodec::kVp9, VideoCodec::kVp8,
        VideoCodec::kMpeg4, VideoCodec::kH263, VideoCodec::kMjpeg}) {
    // Length-prefixed only for H.264 and HEVC; no configuration bytes, so an empty sample has
    // nothing to fall back on.
    FrameReader reader({c, {}, c == VideoCodec::kH264 || c == VideoCodec::kHevc});
    EXPECT_EQ(ReadOne(reader, {}).kind, FrameKind::kUnknown);
  }
}

// ---- HEVC ----

Bytes HevcPpsNal(std::uint32_t id, bool dependent, std::uint32_t extraBits) {
  // NAL header 0x44 0x01 is type 34 (PPS) with TemporalId + 1 = 1. Payload: pps id, sps id 0,
  // dependent_slice_segments_enabled_flag, output_flag_present_flag 0, num_extra_slice_header_bits
  // in 3 bits, then 8 filler bits.
  return Nal({0x44, 0x01},
             BitWriter().Ue(id).Ue(0).U(dependent, 1).U(0, 1).U(extraBits, 3).U(0, 8).Rbsp());
}

// An SPS of one sub-layer for a picture of width x height with coding
// tree blocks of 2^log2Ctb.
Bytes HevcSpsNal(std::uint32_t width, std::uint32_t height, std::uint32_t log2Ctb) {
  // NAL header 0x42 0x01 is type 33 (SPS). Here: VPS id 0, max_sub_layers_minus1 0,
  // temporal_id_nesting_flag 1.
  BitWriter w;
  w.U(0, 4).U(0, 3).U(1, 1);
  w.U(0x01600000, 32).U(0, 32).U(0, 24).U(0, 8);  // profile_tier_level: 88 bits + level
  w.Ue(0).Ue(1).Ue(width).Ue(height).U(0, 1);     // id, 4:2:0, size, no window
  // Bit depths minus 8 both 0, log2_max_pic_order_cnt_lsb_minus4 4 (8-bit POC), sub-layer ordering
  // info present, then its three values.
  w.Ue(0).Ue(0).Ue(4).U(1, 1).Ue(1).Ue(0).Ue(0);  // depths, poc bits, ordering
  // log2Ctb 4 writes a difference of 1 over the minimum of 8, giving 16x16 coding tree blocks;
  // log2Ctb must be at least 3.
  w.Ue(0).Ue(log2Ctb - 3);                        // min CB 8, CTB size
  return Nal({0x42, 0x01}, w.Rbsp());
}

// dependent: -1 when the PPS has no dependent slice segments (no flag).
Bytes HevcSlice(std::uint32_t type, std::uint32_t tid, bool first, std::uint32_t ppsId,
                int addressBits, int dependent, std::uint32_t extraBits, std::uint32_t sliceType) {
  BitWriter w;
  // first_slice_segment_in_pic_flag; only a later segment carries an address.
  w.U(first, 1);
  // no_output_of_prior_pics_flag exists only for IRAP types 16 to 23.
  if (type >= 16 && type <= 23) w.U(0, 1);
  w.Ue(ppsId);
  if (!first) {
    // dependent_slice_segment_flag is present only when the PPS enables dependent segments; -1
    // leaves it out.
    if (dependent >= 0) w.U(static_cast<unsigned>(dependent), 1);
    // The address is 1 in addressBits bits; the reader must derive that width from the SPS:
    // ceil(200/16) = 13 by ceil(120/16) = 8 is 104 blocks, and ceil(log2 104) = 7.
    w.U(1, static_cast<unsigned>(addressBits));
  }
  // The PPS's extra header bits are written as ones (2 bits give 11), so a reader that skips too
  // few reads the wrong slice_type; 8 filler bits follow.
  w.U(0x3, extraBits).Ue(sliceType).U(0xA5, 8);
  // Byte 0 holds the type shifted left one (layer id 0); byte 1 holds TemporalId + 1.
  return Nal({static_cast<std::uint8_t>(type << 1), static_cast<std::uint8_t>(tid + 1)}, w.Rbsp());
}

// NAL types here: 19 IDR_W_RADL, 20 IDR_N_LP, 21 CRA, 16 BLA_W_LP, 1 TRAIL_R, 8 RASL_N, 7 RADL_R;
// slice_type 2 is I, 1 P, 0 B, and 3 is out of range.
TEST(FrameKinds, HevcSlices) {
  // 200x120 in 16x16 blocks: 13 x 8 = 104 blocks, a 7-bit slice address.
  const Bytes sps = HevcSpsNal(200, 120, 4);
  struct Row {
    const char* what;
    std::vector<Bytes> nals;
    FrameKind kind;
    bool randomAccess, clean, decodable, skipped;
    std::uint8_t temporalId;
  };
  const Row rows[] = {
      {"IDR_W_RADL, I",
       {sps, HevcPpsNal(0, false, 0), HevcSlice(19, 0, true, 0, 0, -1, 0, 2)},
       FrameKind::kI,
       true,
       true,
       false,
       false,
       0},
      {"IDR_N_LP, I",
       {sps, HevcPpsNal(0, false, 0), HevcSlice(20, 0, true, 0, 0, -1, 0, 2)},
       FrameKind::kI,
       true,
       true,
       false,
       false,
       0},
      {"CRA: random access, not clean",
       {sps, HevcPpsNal(0, false, 0), HevcSlice(21, 0, true, 0, 0, -1, 0, 2)},
       FrameKind::kI,
       true,
       false,
       false,
       false,
       0},
      {"BLA_W_LP: random access, not clean",
       {sps, HevcPpsNal(0, false, 0), HevcSlice(16, 0, true, 0, 0, -1, 0, 2)},
       FrameKind::kI,
       true,
       false,
       false,
       false,
       0},
      {"TRAIL_R, P",
       {sps, HevcPpsNal(0, false, 0), HevcSlice(1, 0, true, 0, 0, -1, 0, 1)},
       FrameKind::kP,
       false,
       false,
       false,
       false,
       0},
      {"RASL_N, B, temporal id 2",
       {sps, HevcPpsNal(0, false, 0), HevcSlice(8, 2, true, 0, 0, -1, 0, 0)},
       FrameKind::kB,
       false,
       false,
       false,
       true,
       2},
      {"RADL_R, B",
       {sps, HevcPpsNal(0, false, 0), HevcSlice(7, 0, true, 0, 0, -1, 0, 0)},
       FrameKind::kB,
       false,
       false,
       true,
       false,
       0},
      {"two extra slice header bits before the type",
       {sps, HevcPpsNal(0, false, 2), HevcSlice(1, 0, true, 0, 0, -1, 2, 1)},
       FrameKind::kP,
       false,
       false,
       false,
       false,
       0},
      {"PPS 5",
       {sps, HevcPpsNal(5, false, 0), HevcSlice(1, 0, true, 5, 0, -1, 0, 0)},
       FrameKind::kB,
       false,
       false,
       false,
       false,
       0},
      {"a later segment: 7 address bits",
       {sps, HevcPpsNal(0, false, 0), HevcSlice(1, 0, false, 0, 7, -1, 0, 1)},
       FrameKind::kP,
       false,
       false,
       false,
       false,
       0},
      {"a later segment with the dependent flag in the PPS",
       {sps, HevcPpsNal(0, true, 0), HevcSlice(1, 0, false, 0, 7, 0, 0, 1)},
       FrameKind::kP,
       false,
       false,
       false,
       false,
       0},
      // Unknown.
      {"a dependent segment takes the type of the one before",
       {sps, HevcPpsNal(0, true, 0), HevcSlice(1, 0, false, 0, 7, 1, 0, 1)},
       FrameKind::kUnknown,
       false,
       false,
       false,
       false,
       0},
      {"PPS 1 never given",
       {sps, HevcPpsNal(0, false, 0), HevcSlice(1, 0, true, 1, 0, -1, 0, 1)},
       FrameKind::kUnknown,
       false,
       false,
       false,
       false,
       0},
      {"a later segment without its SPS",
       {HevcPpsNal(0, false, 0), HevcSlice(1, 0, false, 0, 7, -1, 0, 1)},
       FrameKind::kUnknown,
       false,
       false,
       false,
       false,
       0},
      {"slice type 3",
       {sps, HevcPpsNal(0, false, 0), HevcSlice(1, 0, true, 0, 0, -1, 0, 3)},
       FrameKind::kUnknown,
       false,
       false,
       false,
       false,
       0},
      {"TemporalId + 1 of 0",
       {sps, HevcPpsNal(0, false, 0), Bytes{0x02, 0x00, 0xA0}},
       FrameKind::kUnknown,
       false,
       false,
       false,
       false,
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // No hvcC: every row brings its own SPS and PPS in the sample, and a fresh reader keeps rows
    // apart.
    FrameReader reader({VideoCodec::kHevc, {}, true});
    const FrameFacts f = ReadOne(reader, Prefixed(row.nals));
    EXPECT_EQ(FrameKindName(f.kind), FrameKindName(row.kind));
    EXPECT_EQ(f.randomAccess, row.randomAccess);
    EXPECT_EQ(f.clean, row.clean);
    EXPECT_EQ(f.decodableLeading, row.decodable);
    EXPECT_EQ(f.skippedLeading, row.skipped);
    EXPECT_EQ(f.temporalId, row.temporalId);
  }
}

// The parameter sets of hvcC are read: a slice needs none in the sample.
TEST(FrameKinds, HevcConfigurationParameterSets) {
  // PPS id 3 with one extra slice header bit, so the slice must skip one bit before its type.
  const Bytes pps = HevcPpsNal(3, false, 1);
  // The first 21 hvcC bytes stay zero; byte 21 keeps lengthSizeMinusOne in its low two bits (3:
  // 4-byte lengths), and byte 22 is numOfArrays.
  Bytes hvcc(21, 0);
  hvcc.push_back(0x03);  // 4-byte lengths
  hvcc.push_back(1);     // one array
  // Array header: completeness bit with NAL type 34 (PPS), one NAL, then its 2-byte length (high
  // byte 0).
  hvcc.insert(hvcc.end(), {0x80 | 34, 0, 1, 0, static_cast<std::uint8_t>(pps.size())});
  hvcc.insert(hvcc.end(), pps.begin(), pps.end());
  FrameReader reader({VideoCodec::kHevc, hvcc, true});
  EXPECT_EQ(ReadOne(reader, Prefixed({HevcSlice(1, 0, true, 3, 0, -1, 1, 1)})).kind, FrameKind::kP);
  // The array count claims more than the box holds: what is there is read.
  hvcc[22] = 200;
  // With byte 22 claiming 200 arrays, the one array present still gives PPS 3; slice_type 2 then
  // reads as I.
  FrameReader claims({VideoCodec::kHevc, hvcc, true});
  EXPECT_EQ(ReadOne(claims, Prefixed({HevcSlice(1, 0, true, 3, 0, -1, 1, 2)})).kind, FrameKind::kI);
}

// ---- AV1 ----

Bytes Obu(std::uint32_t type, const Bytes& payload, int temporalId = -1) {
  // Header byte: type in bits 3 to 6, extension flag 4 when a temporal id is given, has_size_field
  // 2 always; the extension byte keeps the temporal id in its top three bits.
  Bytes o;
  o.push_back(static_cast<std::uint8_t>(type << 3 | (temporalId >= 0 ? 4 : 0) | 2));
  if (temporalId >= 0) o.push_back(static_cast<std::uint8_t>(temporalId << 5));
  std::uint64_t n = payload.size();
  // The size is LEB128, seven bits a byte from the lowest, 0x80 marking more to come: 200 is C8
  // 01. The do loop writes one byte 00 for an empty payload.
  do {
    o.push_back(static_cast<std::uint8_t>((n & 0x7F) | (n > 0x7F ? 0x80 : 0)));
    n >>= 7;
  } while (n);
  o.insert(o.end(), payload.begin(), payload.end());
  return o;
}

struct SeqOptions {
  bool reduced = false;
  // Timing info with a decoder model adds the presentation and buffer removal times to frame
  // headers.
  bool decoderModel = false;  // timing info with a decoder model, op 0 in it
  // Puts a current_frame_id into each frame header.
  bool frameIds = false;
  // With order hints off, no order_hint field appears in frame headers.
  bool orderHint = true;
};

Bytes SequenceHeader(const SeqOptions& o) {
  BitWriter w;
  // seq_profile 0, then still_picture and reduced_still_picture_header, both set for a reduced
  // header.
  w.U(0, 3).U(o.reduced, 1).U(o.reduced, 1);
  if (o.reduced) {
    // seq_level_idx only; a reduced header has no timing info or operating points.
    w.U(4, 5);
  } else {
    w.U(o.decoderModel, 1);  // timing_info_present_flag
    if (o.decoderModel) {
      // num_units_in_display_tick 1, time_scale 30, equal_picture_interval 0.
      w.U(1, 32).U(30, 32).U(0, 1);        // not an equal picture interval
      w.U(1, 1);                           // decoder_model_info_present_flag
      // buffer_delay_length_minus_1 9 (10 bits), num_units_in_decoding_tick,
      // buffer_removal_time_length_minus_1 4 (5 bits), frame_presentation_time_length_minus_1 6 (7
      // bits): the widths FrameHeader writes.
      w.U(9, 5).U(1, 32).U(4, 5).U(6, 5);  // delays 10 bits, removal 5, presentation 7
    }
    w.U(0, 1);                   // initial_display_delay_present_flag
    w.U(0, 5);                   // one operating point
    w.U(0, 12).U(8, 5).U(0, 1);  // idc 0, level 8, tier
    // decoder_model_present_for_this_op, then the decoder and encoder buffer delays of 10 bits
    // each and low_delay_mode_flag.
    if (o.decoderModel) w.U(1, 1).U(0, 10).U(0, 10).U(0, 1);
  }
  // Width and height bits minus 1 are 9 (10 bits each), max sizes minus 1 are 63 and 47 (64x48).
  w.U(9, 4).U(9, 4).U(63, 10).U(47, 10);
  if (!o.reduced) w.U(o.frameIds, 1);
  if (o.frameIds) w.U(5, 4).U(2, 3);  // 7 + 3 + 3 = 15-bit ids... (delta 7, additional 3)
  // use_128x128_superblock, enable_filter_intra, enable_intra_edge_filter all 0.
  w.U(0, 3);
  if (!o.reduced) {
    // Four compound, warp and dual-filter flags 0, then enable_order_hint.
    w.U(0, 4).U(o.orderHint, 1);
    // enable_jnt_comp and enable_ref_frame_mvs, present only with order hints.
    if (o.orderHint) w.U(0, 2);
    // seq_choose_screen_content_tools 0, then seq_force_screen_content_tools 0; with both 0, frame
    // headers carry no allow_screen_content_tools bit.
    w.U(0, 1).U(0, 1);  // screen content tools forced off
    // order_hint_bits_minus_1 6: 7-bit order hints, the width FrameHeader writes.
    if (o.orderHint) w.U(6, 3);
  }
  w.U(0, 3).U(0, 8);  // colour config and the rest, not read
  return w.Rbsp();
}

struct Av1Frame {
  bool showExisting = false;
  // The slot shown when showExisting is set.
  std::uint32_t slot = 0;
  std::uint32_t type = 0;  // KEY, INTER, INTRA_ONLY, SWITCH
  bool show = true;
  // refresh_frame_flags, one bit per slot: 0x08 refills slot 3 only.
  std::uint32_t refresh = 0;
};

Bytes FrameHeader(const SeqOptions& o, const Av1Frame& f) {
  BitWriter w;
  if (!o.reduced) {
    // show_existing_frame; a reduced header has none, and the frame is always a shown key frame.
    w.U(f.showExisting, 1);
    if (f.showExisting) {
      // frame_to_show_map_idx, then the presentation time (7 bits) and display_frame_id when the
      // sequence has them.
      w.U(f.slot, 3);
      if (o.decoderModel) w.U(0, 7);
      if (o.frameIds) w.U(0, 15);
      return w.Rbsp();
    }
    w.U(f.type, 2).U(f.show, 1);
    // frame_presentation_time for shown frames; a hidden frame gets showable_frame set to 1.
    if (f.show && o.decoderModel) w.U(0, 7);
    if (!f.show) w.U(1, 1);
  }
  const bool intra = f.type == 0 || f.type == 2;
  // Switch frames and shown key frames have error_resilient_mode implied, so the bit is written
  // only for the others.
  const bool forcedResilient = f.type == 3 || (f.type == 0 && f.show);
  if (!forcedResilient && !o.reduced) w.U(0, 1);
  w.U(0, 1);                   // disable_cdf_update
  if (o.frameIds) w.U(0, 15);  // current_frame_id
  // frame_size_override_flag, implied for switch frames and reduced headers.
  if (f.type != 3 && !o.reduced) w.U(0, 1);
  if (o.orderHint && !o.reduced) w.U(0, 7);
  if (!intra) w.U(0, 3);                  // primary_ref_frame
  // buffer_removal_time_present_flag 1, then a 5-bit removal time for operating point 0.
  if (o.decoderModel) w.U(1, 1).U(0, 5);  // buffer removal time of op 0
  // A switch frame or shown key frame refreshes every slot without reading refresh_frame_flags,
  // which the slot tests rely on.
  if (!forcedResilient) w.U(f.refresh, 8);
  // 16 filler bits so the header doesn't end where the reader stops.
  w.U(0xFFFF, 16);
  return w.Rbsp();
}

TEST(FrameKinds, Av1FrameHeaders) {
  struct Row {
    const char* what;
    SeqOptions seq;
    std::vector<Av1Frame> frames;  // in one temporal unit
    FrameKind kind;
    bool randomAccess;
  };
  const Row rows[] = {
      {"key frame, shown", {}, {{false, 0, 0, true, 0}}, FrameKind::kKey, true},
      {"inter frame", {}, {{false, 0, 1, true, 0x01}}, FrameKind::kInter, false},
      {"intra-only frame", {}, {{false, 0, 2, true, 0x02}}, FrameKind::kIntraOnly, false},
      {"switch frame", {}, {{false, 0, 3, true, 0}}, FrameKind::kSwitch, false},
      {"hidden inter frame, then a shown inter frame",
       {},
       {{false, 0, 1, false, 0x10}, {false, 0, 1, true, 0}},
       FrameKind::kInter,
       false},
      {"hidden key frame alone: its kind, no start",
       {},
       {{false, 0, 0, false, 0x04}},
       FrameKind::kKey,
       false},
      {"reduced still picture header",
       {.reduced = true},
       {{false, 0, 0, true, 0}},
       FrameKind::kKey,
       true},
      {"decoder model: presentation and removal times",
       {.decoderModel = true},
       {{false, 0, 2, true, 0x04}},
       FrameKind::kIntraOnly,
       false},
      {"frame ids and no order hints",
       {.frameIds = true, .orderHint = false},
       {{false, 0, 1, true, 0x01}},
       FrameKind::kInter,
       false},
      {"a slot never filled shown again", {}, {{true, 5}}, FrameKind::kUnknown, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // av1C: marker and version byte 0x81, three zeroed bytes, then the configuration OBUs, here
    // the sequence header (OBU type 1).
    Bytes av1c = {0x81, 0, 0, 0};
    const Bytes seq = Obu(1, SequenceHeader(row.seq));
    av1c.insert(av1c.end(), seq.begin(), seq.end());
    FrameReader reader({VideoCodec::kAv1, av1c, false});
    // A temporal unit opens with a temporal delimiter (OBU type 2, empty); each frame follows as
    // OBU type 6 in the same sample.
    Bytes tu = Obu(2, {});
    for (const Av1Frame& f : row.frames) {
      const Bytes o = Obu(6, FrameHeader(row.seq, f));
      tu.insert(tu.end(), o.begin(), o.end());
    }
    const FrameFacts f = ReadOne(reader, tu);
    EXPECT_EQ(FrameKindName(f.kind), FrameKindName(row.kind));
    EXPECT_EQ(f.randomAccess, row.randomAccess);
  }
}

// A frame shown again has the kind of the frame its slot holds; the
// sequence header may come in a sample instead of av1C.
TEST(FrameKinds, Av1ShowExistingFrameAndInBandSequence) {
  const SeqOptions o;
  // No av1C: until a sample brings a sequence header the frame header can't be parsed, and the
  // reader keeps the header for later samples.
  FrameReader reader({VideoCodec::kAv1, {}, false});
  EXPECT_EQ(ReadOne(reader, Obu(6, FrameHeader(o, {false, 0, 1, true, 0}))).kind,
            FrameKind::kUnknown);  // no sequence header yet
  Bytes first = Obu(1, SequenceHeader(o));
  const Bytes key = Obu(6, FrameHeader(o, {false, 0, 0, true, 0}));
  first.insert(first.end(), key.begin(), key.end());
  EXPECT_EQ(ReadOne(reader, first).kind, FrameKind::kKey);
  // A hidden inter frame into slot 3, then slot 3 shown; slot 1 still holds the key frame.
  EXPECT_EQ(ReadOne(reader, Obu(3, FrameHeader(o, {false, 0, 1, false, 0x08}))).kind,
            FrameKind::kInter);
  EXPECT_EQ(ReadOne(reader, Obu(3, FrameHeader(o, {true, 3}))).kind, FrameKind::kInter);
  // Slot 1 still holds the key frame, so showing it again is a key frame and a random-access
  // point.
  const FrameFacts shownKey = ReadOne(reader, Obu(3, FrameHeader(o, {true, 1})));
  EXPECT_EQ(shownKey.kind, FrameKind::kKey);
  EXPECT_TRUE(shownKey.randomAccess);
  // Hostile: an OBU size past the sample, an OBU header cut short.
  Bytes past = Obu(6, FrameHeader(o, {false, 0, 1, true, 0}));
  // Byte 1 is the size (no extension byte), 0x7F claims 127 bytes, more than the payload holds.
  past[1] = 0x7F;
  EXPECT_EQ(ReadOne(reader, past).kind, FrameKind::kUnknown);
  // 0x32 is type 6 with has_size_field, cut before its size; with 0x80 the size byte says more
  // follow and none do.
  EXPECT_EQ(ReadOne(reader, Bytes{0x32}).kind, FrameKind::kUnknown);
  EXPECT_EQ(ReadOne(reader, Bytes{0x32, 0x80}).kind, FrameKind::kUnknown);
}

// ---- VP9, VP8 ----

// profile 0 uncompressed header up to the refresh flags.
Bytes Vp9Frame(bool showExisting, std::uint32_t slot, bool key, bool show, bool intraOnly,
               std::uint32_t refresh, std::uint32_t profile = 0) {
  BitWriter w;
  // frame_marker 2, then profile low bit and high bit; profile 3 adds a reserved zero bit.
  w.U(2, 2).U(profile & 1, 1).U(profile >> 1, 1);
  if (profile == 3) w.U(0, 1);
  w.U(showExisting, 1);
  // frame_to_show_map_idx in three bits; no stop bit is written.
  if (showExisting) return w.U(slot, 3).U(0, 4).Done();
  // frame_type (0 for key), show_frame, error_resilient_mode 0.
  w.U(!key, 1).U(show, 1).U(0, 1);
  if (key) {
    // The key frame's 24-bit sync code; nothing after it is written but the filler.
    w.U(0x498342, 24);
  } else {
    // intra_only is read only for hidden frames; reset_frame_context follows in two bits.
    if (!show) w.U(intraOnly, 1);
    w.U(0, 2);
    if (intraOnly) {
      w.U(0x498342, 24);
      // An intra-only frame above profile 0 carries a colour config: a bit-depth bit from profile
      // 2, color_space 1 in three bits, color_range, and for profiles 1 and 3 three subsampling
      // bits.
      if (profile > 0) {
        if (profile >= 2) w.U(0, 1);
        w.U(1, 3).U(0, 1);
        if (profile == 1 || profile == 3) w.U(0, 3);
      }
    }
    // refresh_frame_flags, one bit per slot: 0x04 is slot 2, 0x10 slot 4.
    w.U(refresh, 8);
  }
  return w.U(0xFFFF, 16).Rbsp();
}

// Frames joined with a superframe index of 2-byte sizes.
Bytes Superframe(const std::vector<Bytes>& frames) {
  Bytes out;
  // Marker: top bits 110, bytes per size minus 1 in bits 3 and 4 (1: two bytes), frame count minus
  // 1 in the low three bits; two frames give 0xC9.
  const auto marker = static_cast<std::uint8_t>(0xC0 | 1 << 3 | (frames.size() - 1));
  for (const Bytes& f : frames) out.insert(out.end(), f.begin(), f.end());
  out.push_back(marker);
  // Each size is little-endian; the index ends with the marker repeated so it can be found from
  // the sample's last byte.
  for (const Bytes& f : frames) {
    out.push_back(static_cast<std::uint8_t>(f.size()));
    out.push_back(static_cast<std::uint8_t>(f.size() >> 8));
  }
  out.push_back(marker);
  return out;
}

TEST(FrameKinds, Vp9Frames) {
  // One reader for every call below, so its slots carry from one sample to the next.
  FrameReader reader({VideoCodec::kVp9, {}, false});
  const FrameFacts key = ReadOne(reader, Vp9Frame(false, 0, true, true, false, 0));
  EXPECT_EQ(key.kind, FrameKind::kKey);
  EXPECT_TRUE(key.randomAccess);
  EXPECT_EQ(ReadOne(reader, Vp9Frame(false, 0, false, true, false, 0x01)).kind, FrameKind::kInter);
  // Profile 1, a hidden intra-only frame into slot 2 (colour config read
  // before the refresh flags), then a superframe: hidden inter into slot 4
  // and slot 2 shown.
  EXPECT_EQ(ReadOne(reader, Vp9Frame(false, 0, false, false, true, 0x04, 1)).kind,
            FrameKind::kIntraOnly);
  // The superframe's kind is that of its shown frame: slot 2, filled by the intra-only frame
  // above, while the hidden inter frame refills slot 4.
  EXPECT_EQ(ReadOne(reader, Superframe({Vp9Frame(false, 0, false, false, false, 0x10),
                                        Vp9Frame(true, 2, false, true, false, 0)}))
                .kind,
            FrameKind::kIntraOnly);
  EXPECT_EQ(ReadOne(reader, Vp9Frame(true, 4, false, true, false, 0)).kind, FrameKind::kInter);
  // Hostile: a frame marker of 3, a superframe size past the sample, a
  // key frame without its sync code, one byte.
  EXPECT_EQ(ReadOne(reader, Bytes{0xC0, 0, 0}).kind, FrameKind::kUnknown);
  Bytes past = Superframe(
      {Vp9Frame(false, 0, false, false, false, 0x10), Vp9Frame(false, 0, false, true, false, 0)});
  // past.size() - 4 is the high byte of the first frame's size, making it at least 0xFF00, past
  // the sample.
  past[past.size() - 4] = 0xFF;  // the first frame's size
  EXPECT_EQ(ReadOne(reader, past).kind, FrameKind::kUnknown);
  // 0x82: marker 2, profile 0, a shown key frame, but zeros where the sync code must be.
  EXPECT_EQ(ReadOne(reader, Bytes{0x82, 0x00, 0x00, 0x00}).kind, FrameKind::kUnknown);
  EXPECT_EQ(ReadOne(reader, Bytes{0x82}).kind, FrameKind::kUnknown);
}

TEST(FrameKinds, Vp8Frames) {
  FrameReader reader({VideoCodec::kVp8, {}, false});
  // The 3-byte frame tag is little-endian: bit 0 of 0x50 is 0 (key frame) and bit 4 the show flag;
  // a key frame then needs the start code 9D 01 2A and its size bytes.
  const FrameFacts key = ReadOne(reader, Bytes{0x50, 0x02, 0x00, 0x9D, 0x01, 0x2A, 0x40, 0});
  EXPECT_EQ(key.kind, FrameKind::kI);
  EXPECT_TRUE(key.randomAccess);
  EXPECT_EQ(ReadOne(reader, Bytes{0x51, 0x02, 0x00, 0x11}).kind, FrameKind::kP);
  // The start code is cut short of its last byte, so the key frame is unknown.
  EXPECT_EQ(ReadOne(reader, Bytes{0x50, 0x02, 0x00, 0x9D, 0x01}).kind, FrameKind::kUnknown);
  EXPECT_EQ(ReadOne(reader, Bytes{0x51, 0x02}).kind, FrameKind::kUnknown);
}

// ---- MPEG-4 Visual, H.263, JPEG ----

// An object layer with a time increment resolution of `resolution`.
Bytes ObjectLayer(std::uint32_t resolution) {
  BitWriter w;
  // VOL start code, random_accessible_vol 0, type indication 1, no layer identifier, aspect ratio
  // 1 in four bits, no control parameters, rectangular shape, marker, then
  // vop_time_increment_resolution in 16 bits.
  w.U(0x00000120, 32).U(0, 1).U(1, 8).U(0, 1).U(1, 4).U(0, 1).U(0, 2).U(1, 1).U(resolution, 16);
  return w.U(1, 1).U(0, 8).Rbsp();
}

Bytes Vop(std::uint32_t type, std::uint32_t timeBits, bool coded) {
  BitWriter w;
  // VOP start code, vop_coding_type (0 I, 1 P, 2 B, 3 S), modulo_time_base ended by its 0, marker,
  // time increment in timeBits bits, marker, vop_coded, 8 filler bits.
  w.U(0x000001B6, 32).U(type, 2).U(0, 1).U(1, 1).U(0, timeBits).U(1, 1).U(coded, 1);
  return w.U(0x55, 8).Rbsp();
}

Bytes Join(std::vector<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(FrameKinds, Mpeg4VisualPictures) {
  struct Row {
    const char* what;
    Bytes sample;
    FrameKind kind;
    // coded is false for a VOP whose vop_coded bit is 0; packed is set when a second VOP follows
    // in the same sample.
    bool randomAccess, coded, packed;
  };
  // Resolution 25: 5 bits of time increment.
  const Row rows[] = {
      {"object layer, then an I VOP", Join({ObjectLayer(25), Vop(0, 5, true)}), FrameKind::kI, true,
       true, false},
      {"P VOP", Vop(1, 5, true), FrameKind::kP, false, true, false},
      {"B VOP", Vop(2, 5, true), FrameKind::kB, false, true, false},
      {"S VOP", Vop(3, 5, true), FrameKind::kP, false, true, false},
      {"packed: P then B in one chunk", Join({Vop(1, 5, true), Vop(2, 5, true)}), FrameKind::kP,
       false, true, true},
      {"not coded: a placeholder", Vop(1, 5, false), FrameKind::kP, false, false, false},
      {"an I VOP not coded is no start", Vop(0, 5, false), FrameKind::kI, false, false, false},
      {"no VOP", ObjectLayer(25), FrameKind::kUnknown, false, true, false},
      {"start code cut short", Bytes{0, 0, 1, 0xB6}, FrameKind::kUnknown, false, true, false},
  };
  // One reader for all rows: those after the first carry no object layer and read their 5-bit time
  // increments with the one the first row gave.
  FrameReader reader({VideoCodec::kMpeg4, {}, false});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const FrameFacts f = ReadOne(reader, row.sample);
    EXPECT_EQ(FrameKindName(f.kind), FrameKindName(row.kind));
    EXPECT_EQ(f.randomAccess, row.randomAccess);
    EXPECT_EQ(f.coded, row.coded);
    EXPECT_EQ(f.packed, row.packed);
  }
}

Bytes H263Picture(std::uint32_t format, std::uint32_t type, bool plus, std::uint32_t ufep) {
  BitWriter w;
  // 22-bit picture start code, temporal reference, PTYPE bits 1 0, three zero flags, source
  // format; format 7 announces PLUSPTYPE and 0 is forbidden.
  w.U(0x20, 22).U(7, 8).U(2, 2).U(0, 3).U(format, 3);
  if (!plus) {
    // Picture coding type: 0 I, 1 P.
    w.U(type, 1);
  } else {
    // UFEP; when 1 the 18-bit optional part follows, then the 3-bit picture type (0 I, 3 B).
    w.U(ufep, 3);
    if (ufep == 1) w.U(0x3FFFF, 18);
    w.U(type, 3);
  }
  return w.U(0, 16).Rbsp();
}

TEST(FrameKinds, H263AndJpegPictures) {
  FrameReader h263({VideoCodec::kH263, {}, false});
  EXPECT_EQ(ReadOne(h263, H263Picture(2, 0, false, 0)).kind, FrameKind::kI);
  EXPECT_EQ(ReadOne(h263, H263Picture(2, 1, false, 0)).kind, FrameKind::kP);
  EXPECT_EQ(ReadOne(h263, H263Picture(7, 3, true, 1)).kind, FrameKind::kB);
  EXPECT_EQ(ReadOne(h263, H263Picture(7, 0, true, 0)).kind, FrameKind::kI);
  EXPECT_EQ(ReadOne(h263, H263Picture(0, 0, false, 0)).kind, FrameKind::kUnknown);
  EXPECT_EQ(ReadOne(h263, Bytes{0, 0, 0x80}).kind, FrameKind::kUnknown);
  FrameReader jpeg({VideoCodec::kMjpeg, {}, false});
  EXPECT_EQ(ReadOne(jpeg, Bytes{0xFF, 0xD8, 0xFF, 0xE0}).kind, FrameKind::kI);
  EXPECT_EQ(ReadOne(jpeg, Bytes{0xFF}).kind, FrameKind::kUnknown);
}

// Every prefix of a valid sample and every single-bit change of it is read
// without leaving the bytes (the sanitizer builds check the reads); a
// length-prefixed sample cut short is unknown.
TEST(FrameKinds, CutAndFlippedSamplesStayInside) {
  const SeqOptions seq;
  // The same av1C as in the AV1 header test, so the frame headers below can be parsed.
  Bytes av1c = {0x81, 0, 0, 0};
  const Bytes sh = Obu(1, SequenceHeader(seq));
  av1c.insert(av1c.end(), sh.begin(), sh.end());
  struct Row {
    CodecSetup setup;
    Bytes sample;
  };
  const Row rows[] = {
      {{VideoCodec::kH264, AvcC({0}), true}, Prefixed({kRecoverySei, H264Slice(0x65, 0, 7, 0)})},
      {{VideoCodec::kH264, {}, false},
       AnnexB({{0x67, 100, 0, 30},
               Nal({0x68}, BitWriter().Ue(0).Ue(0).U(0, 2).Rbsp()),
               H264Slice(0x65, 0, 7, 0)})},
      {{VideoCodec::kHevc, {}, true},
       Prefixed({HevcSpsNal(200, 120, 4), HevcPpsNal(0, true, 1),
                 HevcSlice(1, 0, false, 0, 7, 0, 1, 1)})},
      {{VideoCodec::kAv1, av1c, false},
       Join({Obu(2, {}), Obu(6, FrameHeader(seq, {false, 0, 1, false, 0x10})),
             Obu(3, FrameHeader(seq, {true, 4}))})},
      {{VideoCodec::kVp9, {}, false},
       Superframe({Vp9Frame(false, 0, false, false, true, 0x04, 1),
                   Vp9Frame(true, 2, false, true, false, 0)})},
      {{VideoCodec::kVp8, {}, false}, Bytes{0x50, 0x02, 0x00, 0x9D, 0x01, 0x2A, 0x40, 0}},
      {{VideoCodec::kMpeg4, {}, false}, Join({ObjectLayer(25), Vop(0, 5, true), Vop(2, 5, true)})},
      {{VideoCodec::kH263, {}, false}, H263Picture(7, 3, true, 1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.setup.codec));
    for (std::size_t n = 0; n < row.sample.size(); ++n) {
      // A fresh reader for each cut and each flip, so state left by one bad sample can't affect
      // the next.
      FrameReader reader(row.setup);
      // A copy of exactly n bytes: a read past them reads past the heap block.
      const Bytes cut(row.sample.begin(), row.sample.begin() + static_cast<std::ptrdiff_t>(n));
      const FrameFacts f = ReadOne(reader, cut);
      // Only length-prefixed samples must read as unknown when cut; a prefix of the other formats
      // may still reach the fields that give a kind.
      if (row.setup.lengthPrefixed) {
        EXPECT_EQ(f.kind, FrameKind::kUnknown) << n << " bytes";
      }
    }
    for (std::size_t bit = 0; bit < row.sample.size() * 8; ++bit) {
      FrameReader reader(row.setup);
      Bytes flipped = row.sample;
      // Flips one bit, highest bit of each byte first; the result is not checked, only that the
      // reads stay inside the bytes.
      flipped[bit / 8] ^= static_cast<std::uint8_t>(0x80 >> (bit % 8));
      ReadOne(reader, flipped);
    }
  }
}

// ---- The bit reader ----

TEST(FrameKinds, BitReaderStaysInsideItsBytes) {
  const Bytes b = {0x00, 0x00};
  BitReader r(b);
  // ue needs a 1 after its leading zeros; sixteen zeros end the bytes first, so the value is 0 and
  // ranShort is set.
  EXPECT_EQ(r.Ue(), 0u);  // 16 zeros and no 1: no value
  EXPECT_TRUE(r.ranShort());
  BitReader s(b);
  // Skipping 2^64 - 1 bits must not wrap the position back into the bytes; reads after it give
  // zero.
  s.Skip(~std::uint64_t{0});
  EXPECT_TRUE(s.ranShort());
  EXPECT_EQ(s.Bits(32), 0u);
  const Bytes escaped = {0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x03};
  Bytes out(4);
  // The 3 after each pair of zeros is removed: seven bytes give 00 00 01 00 00, but out has room
  // for four, so only four are written and counted.
  EXPECT_EQ(RemoveEmulationPrevention(escaped, out), 4u);  // held to out's size
  EXPECT_EQ(out, (Bytes{0x00, 0x00, 0x01, 0x00}));
}

}  // namespace
}  // namespace tav
