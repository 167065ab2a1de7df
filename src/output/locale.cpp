#include "output/locale.h"

namespace tav {

const LocaleSettings& CurrentLocale() {
  static const LocaleSettings kReference{};
  return kReference;
}

}  // namespace tav

#include <chrono>

#include "output/format.h"

namespace tav {

std::string FormatDateTime(std::int64_t unixSeconds) {
  using namespace std::chrono;
  std::int64_t days = unixSeconds / 86400;
  std::int64_t rest = unixSeconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const year_month_day ymd{sys_days{std::chrono::days{days}}};
  std::string out = Printf("%04d-%02u-%02u", static_cast<int>(ymd.year()),
                           static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  if (rest != 0) {
    out += Printf(" %02d:%02d:%02d", static_cast<int>(rest / 3600),
                  static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  }
  return out;
}

}  // namespace tav
