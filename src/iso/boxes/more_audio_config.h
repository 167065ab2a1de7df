// The configuration boxes of the audio entries that the program names but
// does not decode the streams of: AC-4 (dac4), DTS (ddts), DTS-UHD (udts),
// Dolby TrueHD (dmlp), MPEG-H 3D Audio (mhaC) and IAMF (iacb). Each is a
// field list (iso/boxes/field_list.h) with its layout.
#pragma once

#include "iso/boxes/codec_facts.h"
#include "iso/boxes/field_list.h"

namespace tav {

extern const BoxLayout kDac4Layout;
extern const BoxLayout kDdtsLayout;
extern const BoxLayout kUdtsLayout;
extern const BoxLayout kDmlpLayout;
extern const BoxLayout kMhaCLayout;
extern const BoxLayout kIacbLayout;

void DecodeDac4(const ByteView& payload, FieldListRecord& rec);
void DecodeDdts(const ByteView& payload, FieldListRecord& rec);
void DecodeUdts(const ByteView& payload, FieldListRecord& rec);
void DecodeDmlp(const ByteView& payload, FieldListRecord& rec);
void DecodeMhaC(const ByteView& payload, FieldListRecord& rec);
void DecodeIacb(const ByteView& payload, FieldListRecord& rec);

// The rate (and channels where the box gives them) of the track's stream.
void NoteDac4(const FieldListRecord& rec, CodecFacts& facts);
void NoteDdts(const FieldListRecord& rec, CodecFacts& facts);

}  // namespace tav
