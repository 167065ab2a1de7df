// Payloads of the configuration boxes of today's codecs and of the boxes
// that ride along in their entries: one well-formed example of each, for
// the tests and the fuzz seeds.
#pragma once

#include <initializer_list>
#include <string_view>

#include "support/builders.h"
#include "support/iso_entries.h"

namespace tav::test::codec {

inline Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes Text(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

// HEVC Main, level 3 (general_level_idc 90): a VPS array of one unit, an
// SPS array of two units (the second empty).
inline Bytes HvcC() {
  return {1,    0x01, 0x60, 0,    0,    0,    0x90, 0,    0,    0,    0,    0,    0x5A,
          0xF0, 0x00, 0xFC, 0xFD, 0xF8, 0xF8, 0x00, 0x00, 0x0F, 2,    0xA0, 0,    1,
          0,    3,    0x40, 0x01, 0x0C, 0x21, 0,    2,    0,    2,    0x42, 0x01, 0,    0};
}

// Main profile, level 3.0: a sequence header OBU with a size field, then a
// metadata OBU with the extension byte and no size field, to the end.
inline Bytes Av1C() {
  return {0x81, 0x04, 0x0C, 0x00, 0x0A, 0x03, 0, 0, 0, 0x2C, 0x48, 0xAA, 0xBB};
}

// High profile, level 2.1, high tier, 10-bit 4:4:4, an initial presentation
// delay of 11, and an OBU whose size takes two LEB128 bytes (130).
inline Bytes Av1CLongSize() {
  return Join({{0x81, 0x21, 0xC0, 0x1A, 0x0A, 0x82, 0x01}, Bytes(130, 0x55)});
}

// Version 1: profile 0, level 1.0, 8 bits, 4:2:0 colocated, BT.709.
inline Bytes VpcC() {
  return {1, 0, 0, 0, 0, 10, 0x82, 1, 1, 1, 0, 0};
}

// Version 0: profile 1, level 3.1, 10 bits, colour space 2, two bytes of
// initialisation data.
inline Bytes VpcCVersion0() {
  return {0, 0, 0, 0, 1, 31, 0xA2, 0x11, 0, 2, 0xAB, 0xCD};
}

// Dolby Vision 1.0, profile 8, level 6, RPU and BL, compatibility ID 4.
inline Bytes Dovi() {
  return Join({{1, 0, 0x10, 0x35, 0x40, 0, 0, 0}, Bytes(16, 0)});
}

// BT.2020 primaries, PQ transfer, BT.2020 non-constant matrix, full range.
inline Bytes ColrNclx() {
  return Join({Text("nclx"), {0, 9, 0, 16, 0, 9, 0x80}});
}

inline Bytes ColrNclc() {
  return Join({Text("nclc"), {0, 1, 0, 1, 0, 6}});
}

inline Bytes ColrProf() {
  return Join({Text("prof"), Bytes(20, 7)});
}

inline Bytes Pasp() {
  return {0, 0, 0, 4, 0, 0, 0, 3};
}

// 64/1 by 48/1, offsets -1/2 and 0/1.
inline Bytes Clap() {
  return {0, 0, 0, 64, 0, 0, 0, 1, 0, 0, 0, 48, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2,
          0, 0, 0, 0, 0, 0, 0, 1};
}

inline Bytes Btrt() {
  return {0, 0, 0, 0, 0, 0, 0x4E, 0x20, 0, 0, 0x27, 0x10};
}

inline Bytes Fiel() {
  return {2, 9};
}

// The primaries and white point of BT.2020 (in 0.00002 units), 1000 and
// 0.005 cd/m2.
inline Bytes Mdcv() {
  return {0x33, 0xC2, 0x86, 0xC4, 0x1D, 0x4C, 0x0B, 0xB8, 0x84, 0xD0, 0x3E, 0x80,
          0x3D, 0x13, 0x40, 0x42, 0x00, 0x98, 0x96, 0x80, 0,    0,    0,    50};
}

inline Bytes Clli() {
  return {0x03, 0xE8, 0x01, 0x90};
}

inline Bytes St3d() {
  return {0, 0, 0, 0, 2};
}

inline Bytes Svhd() {
  return Join({{0, 0, 0, 0}, Text("Spatial Media")});
}

// Yaw 90, pitch -1.5, roll 0 degrees.
inline Bytes Prhd() {
  return {0, 0, 0, 0, 0, 0x5A, 0, 0, 0xFF, 0xFE, 0x80, 0, 0, 0, 0, 0};
}

inline Bytes Equi() {
  return Join({{0, 0, 0, 0}, Bytes(12, 0), {0x40, 0, 0, 0}});
}

inline Bytes Cbmp() {
  return {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8};
}

// Stereo, pre-skip 312, 48 kHz input, mapping family 0.
inline Bytes DOps() {
  return {0, 2, 1, 0x38, 0, 0, 0xBB, 0x80, 0, 0, 0};
}

// Six channels at 32 kHz input, gain -2, family 1 with four streams, two coupled.
inline Bytes DOpsFamily1() {
  return {0, 6, 1, 0x38, 0, 0, 0x7D, 0, 0xFF, 0xFE, 1, 4, 2, 0, 4, 1, 2, 3, 5};
}

// 48 kHz, bsid 8, 3/2 with LFE, 384 kbit/s.
inline Bytes Dac3() {
  return {0x10, 0x3D, 0xC0};
}

// Two independent substreams: 48 kHz 3/2 with LFE, and 44.1 kHz 2/0 with
// one dependent substream (chan_loc 2).
inline Bytes Dec3() {
  BitWriter w;
  w.Put(448, 13).Put(1, 3);
  w.Put(0, 2).Put(16, 5).Put(0, 1).Put(0, 1).Put(0, 3).Put(7, 3).Put(1, 1);
  w.Put(0, 3).Put(0, 4).Put(0, 1);
  w.Put(1, 2).Put(16, 5).Put(0, 1).Put(1, 1).Put(2, 3).Put(2, 3).Put(0, 1);
  w.Put(0, 3).Put(1, 4).Put(2, 9);
  return w.bytes();
}

// STREAMINFO (44.1 kHz, stereo, 16 bits, 0x100000040 samples), then a
// last block of four bytes of padding.
inline Bytes DfLa() {
  BitWriter w;
  w.Put(0, 32).Put(0, 1).Put(0, 7).Put(34, 24);
  w.Put(4096, 16).Put(4096, 16).Put(14, 24).Put(100, 24).Put(44100, 20).Put(1, 3).Put(15, 5);
  w.Put(0x1, 4).Put(0x00000040, 32);
  for (int i = 0; i < 16; ++i) w.Put(0x10 + i, 8);
  w.Put(1, 1).Put(1, 7).Put(4, 24).Put(0, 32);
  return w.bytes();
}

// 4096 frames, 16 bits, stereo, 64,000 bit/s, 44.1 kHz.
inline Bytes Alac() {
  return {0, 0, 0, 0, 0, 0, 0x10, 0, 0, 16, 40, 10, 14, 2, 0, 0xFF,
          0, 0, 0, 0, 0, 0, 0xFA, 0, 0, 0, 0xAC, 0x44};
}

// Version 0, channel-structured, layout 0: L, then an explicit position
// (azimuth -30, elevation 5).
inline Bytes ChnlSpeakers() {
  return {0, 0, 0, 0, 1, 0, 0, 126, 0xFF, 0xE2, 0x05};
}

// Version 0, channels and objects: layout 2, the omitted-channels map, four objects.
inline Bytes ChnlLayout() {
  return {0, 0, 0, 0, 3, 2, 0, 0, 0, 0, 0, 0, 0, 8, 4};
}

// Version 1, layout 2, order definition 1, with the omitted-channels map.
inline Bytes ChnlVersion1() {
  return {1, 0, 0, 0, 0x10, 2, 2, 0x03, 0, 0, 0, 0, 0, 0, 0, 1};
}

// Version 1, layout 0: a counted list of two speaker positions.
inline Bytes ChnlVersion1Speakers() {
  return {1, 0, 0, 0, 0x10, 2, 0, 2, 1, 0};
}

// Little-endian 16-bit samples.
inline Bytes PcmC() {
  return {0, 0, 0, 0, 1, 16};
}

}  // namespace tav::test::codec
