// Decoding of text read from files into the UTF-8 that the panes show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "output/field.h"

namespace tav {

inline constexpr char32_t kReplacementChar = 0xFFFD;

bool IsValidUtf8(std::string_view bytes);
void AppendUtf8(std::string& out, char32_t c);

// Byte text from a file: kept as it is when it is valid UTF-8, otherwise
// decoded from CP949 (the reference code page); a byte that decodes in
// neither becomes U+FFFD. Its value is the decoded text.
Shown DecodeByteText(std::string_view bytes);

}  // namespace tav
