// The configuration boxes of today's video sample entries (hvcC, av1C,
// vpcC, dvcC/dvvC) and the boxes that ride along in visual entries (colr,
// pasp, clap, btrt, fiel, mdcv, clli, st3d and the sv3d boxes). Each is
// decoded into a field list (iso/field_list.h) and shown by its layout.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "iso/boxes/codec_facts.h"
#include "iso/boxes/field_list.h"

namespace tav {

// The layouts, for the displays.
extern const BoxLayout kHvcCLayout;
extern const BoxLayout kAv1CLayout;
extern const BoxLayout kVpcCLayout;
extern const BoxLayout kDoviLayout;
extern const BoxLayout kColrLayout;
extern const BoxLayout kPaspLayout;
extern const BoxLayout kClapLayout;
extern const BoxLayout kBtrtLayout;
extern const BoxLayout kFielLayout;
extern const BoxLayout kMdcvLayout;
extern const BoxLayout kClliLayout;
extern const BoxLayout kSt3dLayout;
extern const BoxLayout kSvhdLayout;
extern const BoxLayout kPrhdLayout;
extern const BoxLayout kEquiLayout;
extern const BoxLayout kCbmpLayout;

// Each decodes a box payload (after the box header) into rec.
void DecodeHvcC(const ByteView& payload, FieldListRecord& rec);
void DecodeAv1C(const ByteView& payload, FieldListRecord& rec);
void DecodeVpcC(const ByteView& payload, FieldListRecord& rec);
void DecodeDovi(const ByteView& payload, FieldListRecord& rec);
void DecodeColr(const ByteView& payload, FieldListRecord& rec);
void DecodePasp(const ByteView& payload, FieldListRecord& rec);
void DecodeClap(const ByteView& payload, FieldListRecord& rec);
void DecodeBtrt(const ByteView& payload, FieldListRecord& rec);
void DecodeFiel(const ByteView& payload, FieldListRecord& rec);
void DecodeMdcv(const ByteView& payload, FieldListRecord& rec);
void DecodeClli(const ByteView& payload, FieldListRecord& rec);
void DecodeSt3d(const ByteView& payload, FieldListRecord& rec);
void DecodeSvhd(const ByteView& payload, FieldListRecord& rec);
void DecodePrhd(const ByteView& payload, FieldListRecord& rec);
void DecodeEqui(const ByteView& payload, FieldListRecord& rec);
void DecodeCbmp(const ByteView& payload, FieldListRecord& rec);

// What a decoded configuration says of the stream: profile and level.
void NoteHvcC(const FieldListRecord& rec, CodecFacts& facts);
void NoteAv1C(const FieldListRecord& rec, CodecFacts& facts);
void NoteVpcC(const FieldListRecord& rec, CodecFacts& facts);
void NoteDovi(const FieldListRecord& rec, CodecFacts& facts);
// The H.264 profile and level of an avcC's indications.
void NoteAvcProfile(std::uint8_t profile, std::uint8_t compatibility, std::uint8_t level,
                    CodecFacts& facts);

// Names of the codes of colour descriptions (colr, vpcC).
std::string_view ColourPrimariesName(std::uint64_t code);
std::string_view TransferName(std::uint64_t code);
std::string_view MatrixName(std::uint64_t code);

}  // namespace tav
