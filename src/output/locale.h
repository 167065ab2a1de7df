// The locale settings behind grouped numbers, decimals and dates. The
// defaults are the reference setting; nothing is read from the environment.
#pragma once

namespace tav {

struct LocaleSettings {
  char thousandsSeparator = ',';
  char decimalSeparator = '.';
};

const LocaleSettings& CurrentLocale();

}  // namespace tav

#include <cstdint>
#include <string>

namespace tav {

// A date and time as locale text: "yyyy-MM-dd HH:mm:ss", the time left out
// at exactly midnight. unixSeconds counts from 1970-01-01 00:00:00 (no time
// zone is applied: file times are shown as written).
std::string FormatDateTime(std::int64_t unixSeconds);

}  // namespace tav
