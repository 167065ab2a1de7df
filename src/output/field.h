// Typed fields: what a value line shows, as a value a program can read.
//
// A display writes a line as parts: a label, then the value's text. The
// value formatters return the text together with the value it stands for
// (`Shown`), so the line buffer can keep, beside the text, the field's
// typed value: scripts read `timescale: 90000` instead of parsing
// "Timescale     : 90,000 (0X00015F90)". The text stays as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/file_span.h"

namespace tav {

struct ByteRange;

// One decoded value. Text values hold characters as the line shows them
// (without quotes); byte runs their bytes.
struct FieldValue {
  enum class Kind : std::uint8_t { kNone, kUnsigned, kSigned, kReal, kText, kBytes, kBool };
  Kind kind = Kind::kNone;
  std::uint64_t u = 0;
  std::int64_t s = 0;
  double real = 0;
  std::string text;

  static FieldValue Unsigned(std::uint64_t v) {
    FieldValue f;
    f.kind = Kind::kUnsigned;
    f.u = v;
    return f;
  }
  static FieldValue Signed(std::int64_t v) {
    FieldValue f;
    f.kind = Kind::kSigned;
    f.s = v;
    return f;
  }
  static FieldValue Real(double v) {
    FieldValue f;
    f.kind = Kind::kReal;
    f.real = v;
    return f;
  }
  static FieldValue Text(std::string v) {
    FieldValue f;
    f.kind = Kind::kText;
    f.text = std::move(v);
    return f;
  }
  static FieldValue Bytes(std::string v) {
    FieldValue f;
    f.kind = Kind::kBytes;
    f.text = std::move(v);
    return f;
  }
  static FieldValue Bool(bool v) {
    FieldValue f;
    f.kind = Kind::kBool;
    f.u = v ? 1 : 0;
    return f;
  }
  bool empty() const { return kind == Kind::kNone; }
};

// A value's text as a line shows it, with the value it stands for. It is a
// string, so it goes wherever a formatted text went; a line appended with
// one keeps its value.
struct Shown : std::string {
  Shown() = default;
  // A text without a typed value.
  Shown(std::string text) : std::string(std::move(text)) {}  // NOLINT: a plain text converts
  Shown(std::string text, FieldValue v) : std::string(std::move(text)), value(std::move(v)) {}
  FieldValue value;
};

// A text shown as it is, with itself as its value.
inline Shown TextValue(std::string text) {
  FieldValue value = FieldValue::Text(text);
  return {std::move(text), std::move(value)};
}

// A value line's field, as a front end gives it out.
struct TypedField {
  std::size_t line = 0;   // the line's index in its buffer
  std::string name;       // lower camel case of the label: "timescale", "trackId"
  std::string label;      // the label as displayed, without its colon
  FieldValue value;       // kNone: the line's value text had no typed form
  std::string shownValue; // the value's text when it has no typed form
  std::string_view unit;  // "ticks", "s", "bytes", "Hz", "px" or empty
};

// The label as displayed: the text before a value, without the spaces, the
// line breaks and the colon around it ("   Tag Size   : " -> "Tag Size").
std::string FieldLabel(std::string_view labelText);
// The label's name: lower camel case of its words, brackets and what they
// hold and entry numbers left out ("Track ID" -> "trackId", "Reserved[2]"
// and "Reserved #3" -> "reserved").
std::string FieldName(std::string_view label);
// The unit of a field of this name, where the name says it (a size in
// bytes, a rate in Hz, a width in pixels); empty where it does not.
std::string_view FieldUnit(std::string_view name);

// A field made from a line alone, for lines whose value has no typed form:
// the label is the text before the first colon, the value the text after it.
TypedField FieldOfLineText(std::string_view line, std::size_t index);
// The field of a listing's line: read from its text, with the value it
// stands for.
TypedField FieldOfListedLine(std::string_view line, std::size_t index, FieldValue value);
// Completes a field from the text of its label and its value.
TypedField MakeField(std::size_t index, std::string_view labelText, FieldValue value,
                     std::string_view shownValue = {});

}  // namespace tav
