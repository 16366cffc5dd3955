#pragma once
// The count of rewarded videos watched today, and the check that starts a new count when the
// calendar day changes.
#include <string>

class CheckDay {
 public:
  CheckDay() = delete;

  static std::string LastDayPlay();
  static void LastDayPlay(const std::string& value);
  static int NumInDay();
  static void NumInDay(int value);

  // The day check: run once when the advert service is created.
  static void LoadData();

 private:
  static inline const std::string lastDayPlay = "LastDayPlay";
  static inline const std::string numInDay = "countInDay";
  // The day of "LastDayPlay" as a day number (DayNumberFor), so a clock put back is told from a
  // new day whatever the locale writes.
  static inline const std::string lastDayNumber = "LastDayNumber";
};
