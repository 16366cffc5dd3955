#pragma once
// Today's date as the user's locale writes it: the locale's short date, a space, and its long
// time, with the time at midnight ("03/05/24 00:00:00" in the C locale). Two texts of the same
// day are equal and texts of different days differ (within a century: the C locale's short date
// has a two-digit year), which is all a day check needs.
//
// The time-formatting locale is taken from the environment (LC_ALL, LC_TIME, LANG) once, on first
// use.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace sd {

// The text for the calendar day of date (tm_year, tm_mon, tm_mday); its time of day and any other
// fields are ignored. Out-of-range fields are normalised (day 32 of January is February 1).
std::string DateTextFor(const std::tm& date);

// The text for the current local day, or for the overriding day when one is set.
std::string TodayText();

// The calendar day of date as a count of days since 1970-01-01 (earlier days below 0), normalised
// as DateTextFor does; and that of the day TodayText reports. Later days have larger numbers,
// whatever the locale writes.
std::int64_t DayNumberFor(const std::tm& date);
std::int64_t TodayNumber();

// Makes TodayText report the given day instead of the clock's; nullopt goes back to the clock.
void SetTodayOverride(std::optional<std::tm> date);

}  // namespace sd
