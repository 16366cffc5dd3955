#pragma once
// Sets the day the game takes for today (its daily reward, its video limit), for tests that
// launch on chosen days; SetTodayOverride(std::nullopt) goes back to the clock.
#include <ctime>

#include "engine/device/DateText.h"

namespace sdtest {

inline void SetToday(int year, int month, int day) {
  std::tm d{};
  d.tm_year = year - 1900;
  d.tm_mon = month - 1;
  d.tm_mday = day;
  sd::SetTodayOverride(d);
}

}  // namespace sdtest
