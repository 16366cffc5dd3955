#include "engine/device/DateText.h"

#include <clocale>
#include <cstdint>

#include "engine/core/Reset.h"

namespace sd {

namespace {

std::optional<std::tm>& todayOverride() {
  static std::optional<std::tm> d;
  return d;
}

void UseEnvironmentTimeLocale() {
  static const bool done = [] {
    std::setlocale(LC_TIME, "");
    return true;
  }();
  (void)done;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Counts years from March, so that the leap day falls last: 1970-01-01 becomes month index 10 of
  // 1969, giving era 4, doy 306, doe 135080 and a result of 0.
  y -= m <= 2;
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yoe = y - era * 400;
  std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
  z += 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing; on the era's last day, 146096, the final term makes
  // it 145999 / 365 = 399 rather than 400.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

// The day number of a date's calendar day, with out-of-range months and days normalised.
std::int64_t DaysOf(const std::tm& date) {
  std::int64_t year = 1900 + static_cast<std::int64_t>(date.tm_year);
  std::int64_t month0 = date.tm_mon;
  std::int64_t yearsInMonths = month0 >= 0 ? month0 / 12 : -((11 - month0) / 12);  // floor(month0 / 12)
  year += yearsInMonths;
  month0 -= yearsInMonths * 12;
  return DaysFromCivil(year, month0 + 1, 1) + (date.tm_mday - 1);
}

// Midnight of the given day with every field filled in, worked out without the time zone: a
// zone whose clocks jump at midnight would otherwise move the time to 01:00.
std::tm Midnight(const std::tm& date) {
  const std::int64_t days = DaysOf(date);

  std::tm out{};
  std::int64_t y;
  int m, d;
  CivilFromDays(days, y, m, d);
  out.tm_year = static_cast<int>(y - 1900);
  out.tm_mon = m - 1;
  out.tm_mday = d;
  out.tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  out.tm_yday = static_cast<int>(days - DaysFromCivil(y, 1, 1));
  out.tm_isdst = -1;
  return out;
}

std::tm Today() {
  if (todayOverride()) return *todayOverride();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

std::string DateTextFor(const std::tm& date) {
  UseEnvironmentTimeLocale();
  std::tm midnight = Midnight(date);
  char buffer[256];
  // strftime returns 0 when the text does not fit, which yields an empty string.
  std::size_t n = std::strftime(buffer, sizeof buffer, "%x %X", &midnight);
  return std::string(buffer, n);
}

std::string TodayText() { return DateTextFor(Today()); }

std::int64_t DayNumberFor(const std::tm& date) { return DaysOf(date); }
std::int64_t TodayNumber() { return DaysOf(Today()); }

void SetTodayOverride(std::optional<std::tm> date) { todayOverride() = date; }

SD_ON_RESET(DateText, ResetOrder::Services, [] { todayOverride().reset(); })

}  // namespace sd
