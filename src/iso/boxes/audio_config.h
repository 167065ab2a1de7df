// The configuration boxes of today's audio sample entries: dOps (Opus),
// dac3 (AC-3), dec3 (E-AC-3), dfLa (FLAC), the alac box (ALAC), chnl
// (channel layout) and pcmC (PCM format), and the QuickTime sound fields
// of version 1 and 2 entries. Each is decoded into a field list
// (iso/field_list.h) and shown by its layout.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "iso/boxes/codec_facts.h"
#include "iso/boxes/field_list.h"

namespace tav {

extern const BoxLayout kDOpsLayout;
extern const BoxLayout kDac3Layout;
extern const BoxLayout kDec3Layout;
extern const BoxLayout kDfLaLayout;
extern const BoxLayout kAlacLayout;
extern const BoxLayout kChnlLayout;
extern const BoxLayout kPcmCLayout;
extern const BoxLayout kSoundVersionLayout;

void DecodeDOps(const ByteView& payload, FieldListRecord& rec);
void DecodeDac3(const ByteView& payload, FieldListRecord& rec);
void DecodeDec3(const ByteView& payload, FieldListRecord& rec);
void DecodeDfLa(const ByteView& payload, FieldListRecord& rec);
void DecodeAlac(const ByteView& payload, FieldListRecord& rec);
// channels: the entry's channel count, which the version 0 box's list of
// speaker positions runs to (0: to the end of the box).
void DecodeChnl(const ByteView& payload, std::uint32_t channels, FieldListRecord& rec);
void DecodePcmC(const ByteView& payload, FieldListRecord& rec);
// The fields a QuickTime sound description of version 1 or 2 adds after
// the 28-byte audio layout (entry payload); none for other versions.
void DecodeSoundVersionFields(const ByteView& entryPayload, FieldListRecord& rec);

// The sample rate and channels a configuration gives.
void NoteDOps(const FieldListRecord& rec, CodecFacts& facts);
void NoteDac3(const FieldListRecord& rec, CodecFacts& facts);
void NoteDec3(const FieldListRecord& rec, CodecFacts& facts);
void NoteDfLa(const FieldListRecord& rec, CodecFacts& facts);
void NoteAlac(const FieldListRecord& rec, CodecFacts& facts);
// A version 2 sound description's own rate and channel count.
void NoteSoundVersionFields(const FieldListRecord& rec, CodecFacts& facts);

// The channels of an AC-3 audio coding mode and LFE flag.
std::uint32_t Ac3Channels(std::uint32_t acmod, std::uint32_t lfeon);

}  // namespace tav
