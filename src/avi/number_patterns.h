// Decimal numbers by pattern, with the locale's separators: "#" is an
// optional digit, "0" a required one, "," asks for thousands grouping, and
// the value is rounded half away from zero to the pattern's last decimal
// place ("##.###", "#.#0", "#0.0", "###,##0").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tav {

std::string FormatNumberPattern(double value, std::string_view pattern);
// A signed integer in "###,##0".
std::string FormatGroupedSigned(std::int64_t value);

}  // namespace tav
