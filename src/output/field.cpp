/*
 * Turns a value line's text into a typed field: the label is trimmed and its spacing collapsed, a
 * lower camel case name is built from its words, and a unit is read from that name.
 * FieldOfLineText splits a line at its first colon for MakeField, which keeps the value text only
 * when no typed value came with it; FieldOfListedLine then puts a listing's typed value in its
 * place.
 */
#include "output/field.h"

#include <array>

namespace tav {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
char Lower(char c) {
  return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsWordChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || IsUpper(c) || (c >= '0' && c <= '9') || b >= 0x80;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

std::string FieldLabel(std::string_view labelText) {
  // Colons and spaces are stripped together from the end, so "Size : :" ends as "Size".
  std::string_view s = Trim(labelText);
  while (!s.empty() && (s.back() == ':' || IsSpace(s.back()))) s.remove_suffix(1);
  // Runs of spaces that line labels up inside a label become one.
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (IsSpace(c)) {
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string FieldName(std::string_view label) {
  std::string out;
  std::string word;
  int depth = 0;
  auto flush = [&] {
    if (word.empty()) return;
    // A word with no lower-case letter is lowered whole ("ID" -> "id"), then its first letter is
    // capitalised unless it opens the name: "Track ID" gives "track" + "Id" = "trackId".
    bool allUpper = true;
    for (char c : word)
      if (c >= 'a' && c <= 'z') allUpper = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      char c = word[i];
      if (allUpper) c = Lower(c);
      if (i == 0) c = out.empty() ? Lower(c) : Upper(c);
      out.push_back(c);
    }
    word.clear();
  };
  bool number = false;  // within "#12": an entry's number, left out
  for (char c : label) {
    if (c == '#') {
      flush();
      number = true;
      continue;
    }
    if (number && c >= '0' && c <= '9') continue;
    number = false;
    // Depth rises before the word test, so a bracket and all it holds flush the word and are
    // dropped: "Reserved[2]" -> "reserved". A closer with no opener only ends a word.
    if (c == '[' || c == '(') ++depth;
    if (depth == 0 && IsWordChar(c)) {
      word.push_back(c);
    } else {
      flush();
    }
    if ((c == ']' || c == ')') && depth > 0) --depth;
  }
  flush();
  // A name starting with a digit gets an "f" in front: "3GP" becomes "f3gp".
  if (!out.empty() && out.front() >= '0' && out.front() <= '9') out.insert(0, "f");
  return out;
}

std::string_view FieldUnit(std::string_view name) {
  struct Rule {
    std::string_view tail;
    std::string_view unit;
  };
  // Whole names first, then endings; the first rule that matches holds.
  static constexpr std::array<Rule, 6> kNames = {{
      {"timescale", "Hz"},
      {"width", "px"},
      {"height", "px"},
      {"size", "bytes"},
      {"duration", "ticks"},
      {"durationTime", "ticks"},
  }};
  static constexpr std::array<Rule, 14> kEndings = {{
      {"Width", "px"},
      {"Height", "px"},
      {"Timescale", "Hz"},
      {"SampleRate", "Hz"},
      {"Samplerate", "Hz"},
      {"creationTime", "s"},
      {"modificationTime", "s"},
      {"Duration", "ticks"},
      {"Delta", "ticks"},
      {"DecodeTime", "ticks"},
      {"Size", "bytes"},
      {"Length", "bytes"},
      {"Offset", "bytes"},
      {"sampleRate", "Hz"},
  }};
  // Endings match case-sensitively and start with a capital, while FieldName lowers a name's first
  // letter, so one-word names need the whole-name rules: "width" is caught here, "trackWidth" by
  // "Width".
  for (const Rule& r : kNames)
    if (name == r.tail) return r.unit;
  for (const Rule& r : kEndings)
    if (EndsWith(name, r.tail)) return r.unit;
  return {};
}

TypedField MakeField(std::size_t index, std::string_view labelText, FieldValue value,
                     std::string_view shownValue) {
  TypedField f;
  f.line = index;
  f.label = FieldLabel(labelText);
  f.name = FieldName(f.label);
  f.value = std::move(value);
  if (f.value.empty()) f.shownValue = std::string(Trim(shownValue));
  f.unit = FieldUnit(f.name);
  return f;
}

TypedField FieldOfListedLine(std::string_view line, std::size_t index, FieldValue value) {
  TypedField f = FieldOfLineText(line, index);
  // FieldOfLineText passes no typed value, so shownValue was filled; a typed value replaces it and
  // the text is dropped.
  if (!value.empty()) {
    f.value = std::move(value);
    f.shownValue.clear();
  }
  return f;
}

TypedField FieldOfLineText(std::string_view line, std::size_t index) {
  // Only the first colon splits, so "Time: 12:30" gives label "Time" and value "12:30"; with no
  // colon the whole line is the value and label, name and unit stay empty.
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return MakeField(index, {}, {}, line);
  return MakeField(index, line.substr(0, colon), {}, line.substr(colon + 1));
}

}  // namespace tav
