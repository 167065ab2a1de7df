// The VVC configuration box (vvcC, in vvc1 and vvi1 entries): a field list
// (iso/boxes/field_list.h) with its layout.
#pragma once

#include "iso/boxes/codec_facts.h"
#include "iso/boxes/field_list.h"

namespace tav {

extern const BoxLayout kVvcCLayout;
void DecodeVvcC(const ByteView& payload, FieldListRecord& rec);
// The profile and level of the track's stream, where the record gives them.
void NoteVvcC(const FieldListRecord& rec, CodecFacts& facts);

}  // namespace tav
