#include "output/locale.h"

namespace tav {

const LocaleSettings& CurrentLocale() {
  static const LocaleSettings kReference{};
  return kReference;
}

}  // namespace tav

#include "output/format.h"

namespace tav {

std::string FormatDateTime(std::int64_t unixSeconds) {
  std::int64_t days = unixSeconds / 86400;
  std::int64_t rest = unixSeconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // The proleptic Gregorian date of a day count since 1970-01-01, in 64-bit
  // arithmetic: a 64-bit time from a file may lie far beyond the years that
  // the calendar types of the library hold.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  std::string out = Printf("%04lld-%02lld-%02lld", static_cast<long long>(year),
                           static_cast<long long>(month), static_cast<long long>(day));
  if (rest != 0) {
    out += Printf(" %02d:%02d:%02d", static_cast<int>(rest / 3600),
                  static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  }
  return out;
}

}  // namespace tav
