/*
 * Formats a double by a digit pattern, working on its decimal text rather than binary arithmetic:
 * ParsePattern reduces the pattern to digit counts and a grouping flag, the value is printed with
 * 15 significant digits, padded, rounded by hand at the last allowed decimal, trimmed and padded
 * again, then given the current locale's separators.
 */
#include "avi/number_patterns.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "output/format.h"
#include "output/locale.h"

namespace tav {
namespace {

struct Pattern {
  bool grouped = false;
  int minIntDigits = 0;
  int maxDecimals = 0;
  int minDecimals = 0;
};

Pattern ParsePattern(std::string_view pattern) {
  Pattern p;
  bool afterPoint = false;
  for (const char c : pattern) {
    if (c == '.') {
      afterPoint = true;
    } else if (c == ',') {
      // A comma after the point never turns grouping on, so "#.#,#" is not grouped.
      p.grouped = !afterPoint || p.grouped;
    } else if (c == '#' || c == '0') {
      if (afterPoint) {
        ++p.maxDecimals;
        // The last '0' after the point fixes how many decimals are kept: "#.#0" keeps at least 2
        // of at most 2.
        if (c == '0') p.minDecimals = p.maxDecimals;
      } else if (c == '0') {
        ++p.minIntDigits;
      }
    }
  }
  return p;
}

}  // namespace

std::string FormatNumberPattern(double value, std::string_view pattern) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  const Pattern p = ParsePattern(pattern);
  // The value's 15 significant decimal digits, so that rounding works on the
  // decimal text one would read (1.48 rounds to 1.5, not to a binary neighbour).
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string digits;
  const char* e = buf;
  for (; *e && *e != 'e'; ++e)
    if (*e >= '0' && *e <= '9') digits.push_back(*e);
  const int exponent = *e ? std::atoi(e + 1) : 0;
  // Digits before the decimal point and after it, padded with zeros.
  int intCount = exponent + 1;
  std::string all = digits;
  // A value below 1, e.g. 0.05 (exponent -2, intCount -1), gets two leading zeros so the text
  // reads "0.05…" with one integer digit.
  if (intCount <= 0) {
    all.insert(0, static_cast<std::size_t>(1 - intCount), '0');
    intCount = 1;
  }
  const std::size_t keep = static_cast<std::size_t>(intCount + p.maxDecimals);
  if (all.size() < keep + 1) all.append(keep + 1 - all.size(), '0');
  const bool roundUp = all[keep] >= '5';
  all.resize(keep);
  if (roundUp) {
    std::size_t i = keep;
    while (i > 0 && all[i - 1] == '9') all[--i] = '0';
    // Every kept digit was 9 and the carry ran out: 9.96 by "#.#" becomes "10", with one more
    // integer digit.
    if (i == 0) {
      all.insert(all.begin(), '1');
      ++intCount;
    } else {
      ++all[i - 1];
    }
  }
  std::string intPart = all.substr(0, static_cast<std::size_t>(intCount));
  std::string decimals = all.substr(static_cast<std::size_t>(intCount));
  // Checked after rounding, so a negative value that rounds to zero prints without "-".
  const bool nonZero = all.find_first_not_of('0') != std::string::npos;
  intPart.erase(0, std::min(intPart.find_first_not_of('0'), intPart.size()));
  if (intPart.size() < static_cast<std::size_t>(p.minIntDigits))
    intPart.insert(0, static_cast<std::size_t>(p.minIntDigits) - intPart.size(), '0');
  while (decimals.size() > static_cast<std::size_t>(p.minDecimals) && decimals.back() == '0')
    decimals.pop_back();
  const LocaleSettings& locale = CurrentLocale();
  if (p.grouped && locale.thousandsSeparator != '\0') {
    // Inserting from the right leaves the positions still to do unshifted: "1234567" becomes
    // "1234,567", then "1,234,567".
    for (std::size_t i = intPart.size(); i > 3; i -= 3)
      intPart.insert(i - 3, 1, locale.thousandsSeparator);
  }
  std::string out = value < 0 && nonZero ? "-" : "";
  out += intPart;
  if (!decimals.empty()) {
    out.push_back(locale.decimalSeparator);
    out += decimals;
  }
  return out;
}

std::string FormatGroupedSigned(std::int64_t value) {
  if (value >= 0) return FormatGrouped(static_cast<std::uint64_t>(value));
  // Negated as unsigned, so INT64_MIN never overflows.
  return "-" + FormatGrouped(0 - static_cast<std::uint64_t>(value));
}

}  // namespace tav
