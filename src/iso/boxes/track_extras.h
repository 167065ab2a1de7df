// Boxes beside a track's media: the chapter list of user data (chpl), the
// QuickTime track aperture dimensions (tapt: clef, prof, enof), and the
// hint track's information (hnti with sdp  and rtp , hinf with its
// statistics). Each is a field list (iso/boxes/field_list.h) and one row.
#pragma once

#include "iso/boxes/field_list.h"

namespace tav {

extern const BoxLayout kChplLayout;
extern const BoxLayout kApertureLayout;
extern const BoxLayout kSdpLayout;
extern const BoxLayout kRtpLayout;
extern const BoxLayout kHintCount64Layout;
extern const BoxLayout kHintCount32Layout;
extern const BoxLayout kHintSigned32Layout;
extern const BoxLayout kMaxrLayout;
extern const BoxLayout kPaytLayout;

void DecodeChpl(const ByteView& payload, FieldListRecord& rec);
void DecodeAperture(const ByteView& payload, FieldListRecord& rec);
void DecodeSdp(const ByteView& payload, FieldListRecord& rec);
void DecodeRtp(const ByteView& payload, FieldListRecord& rec);
void DecodeHintCount64(const ByteView& payload, FieldListRecord& rec);
void DecodeHintCount32(const ByteView& payload, FieldListRecord& rec);
void DecodeMaxr(const ByteView& payload, FieldListRecord& rec);
void DecodePayt(const ByteView& payload, FieldListRecord& rec);

}  // namespace tav
