// The configuration boxes of today's codecs (hvcC, av1C, vpcC, dOps, dec3,
// dfLa, ...) and the boxes that ride along in their entries (colr, pasp,
// btrt, ...) are bit fields, counted arrays and runs of bytes. Each box is
// decoded into a list of fields: every field knows where its bits stand in
// the payload, how wide it is, and which line of its box's layout shows it.
// A field the decoder read as a count or a type drives what it reads next;
// the display only walks the list.
//
// Decoders read through a FieldListWriter: bits past the payload read as
// 0 (the field is still listed, and its line shows "(missing)" where the
// file ends first); repeated parts stop at the payload's end, so a count
// larger than the box never makes more fields than the box has bits.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "iso/walk/record_table.h"

namespace tav {

class Document;

enum class FieldShow : std::uint8_t {
  kNumber,     // decimal and hexadecimal; bits as well for a field not on whole bytes
  kSigned,     // two's complement of the field's width, in decimal
  kFixed16,    // signed 16.16 fixed point
  kFourCC,     // four characters
  kFloat64,    // an IEEE 754 double
  kBytes,      // the field's bytes in hexadecimal, sixteen to a line
  kText,       // the field's bytes as text
  kByteCount,  // a run of bytes shown by its length only
  kHeading,    // no bytes: a heading, with the field's value as its number
};

// The name a code stands for ("BT.709", "SPS", ...); empty for none.
using CodeName = std::string_view (*)(std::uint64_t code);

// One line kind of a box's layout.
struct LayoutLine {
  std::string_view label;
  FieldShow show = FieldShow::kNumber;
  CodeName name = nullptr;
};

using BoxLayout = std::span<const LayoutLine>;

// The blob position of a run of bytes none of which the payload holds.
inline constexpr std::uint64_t kNoBytes = ~std::uint64_t{0};

struct ListedField {
  std::uint64_t bitAt = 0;  // where the field starts in the payload, in bits
  std::uint64_t bits = 0;   // its width in bits (8 per byte for runs of bytes)
  std::uint64_t value = 0;  // the value; for kBytes and kText where its bytes start in the blob
  std::uint16_t line = 0;   // its line in the box's layout
};

struct FieldListRecord {
  BoxRef box;
  std::vector<ListedField> fields;
  std::vector<std::uint8_t> blob;  // the bytes of the kBytes and kText fields, as present

  // The value of the first field of `line`; fallback when there is none.
  std::uint64_t Value(std::uint16_t line, std::uint64_t fallback = 0) const;
  bool Has(std::uint16_t line) const;
};

class FieldListWriter {
 public:
  FieldListWriter(const ByteView& payload, FieldListRecord& rec) : payload_(payload), rec_(rec) {}

  // The next n bits (1 to 64) as a field of `line`.
  std::uint64_t Bits(std::uint16_t line, std::uint32_t n);
  // An unsigned LEB128 number: up to 8 bytes of 7 bits, low group first.
  std::uint64_t Leb128(std::uint16_t line);
  // n bytes from the next whole byte, as far as the payload holds them
  // (none: a field whose bytes are missing; n = 0: no field).
  void Bytes(std::uint16_t line, std::uint64_t n);
  // A heading line numbered `number`.
  void Heading(std::uint16_t line, std::uint64_t number = 0);

  std::uint64_t bytePos() const { return (bit_ + 7) / 8; }
  std::uint64_t bytesLeft() const {
    return bytePos() < payload_.size() ? payload_.size() - bytePos() : 0;
  }
  bool atEnd() const { return bit_ >= std::uint64_t{payload_.size()} * 8; }
  void SeekByte(std::uint64_t pos) { bit_ = pos * 8; }

 private:
  std::uint64_t ReadAt(std::uint64_t bit, std::uint32_t n) const;

  const ByteView& payload_;
  FieldListRecord& rec_;
  std::uint64_t bit_ = 0;
};

// The lines of a decoded box, each field with its bytes.
void ShowFieldList(Document& doc, BoxLayout layout, const FieldListRecord& rec);

}  // namespace tav
