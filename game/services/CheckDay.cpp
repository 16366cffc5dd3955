#include "game/services/CheckDay.h"

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/device/DateText.h"
#include "engine/prefs/PlayerPrefs.h"

using sd::PlayerPrefs;

std::string CheckDay::LastDayPlay() { return PlayerPrefs::GetString(lastDayPlay, ""); }
void CheckDay::LastDayPlay(const std::string& value) { PlayerPrefs::SetString(lastDayPlay, value); }
int CheckDay::NumInDay() { return PlayerPrefs::GetInt(numInDay, 0); }
void CheckDay::NumInDay(int value) { PlayerPrefs::SetInt(numInDay, value); }

void CheckDay::LoadData() {
  const std::string today = sd::TodayText();
  const auto dayNumber = static_cast<std::int32_t>(sd::TodayNumber());
  sd::PrefsTransaction check;
  if (PlayerPrefs::GetInt("firstCheckDay", 0) == 0) {
    LastDayPlay(today);
    PlayerPrefs::SetInt(lastDayNumber, dayNumber);
    PlayerPrefs::SetInt("firstCheckDay", 1);
  }
  // A new count starts only when the day has moved forward past the stored one: a clock put back
  // a day (and then forward again) keeps the count it had. A store from before the day numbers
  // were kept compares the texts once.
  const bool known = PlayerPrefs::HasKey(lastDayNumber);
  const std::int32_t last = PlayerPrefs::GetInt(lastDayNumber, 0);
  const bool sameDay = known ? dayNumber == last : LastDayPlay() == today;
  if (sameDay || (known && dayNumber < last)) {
    if (sameDay) {
      sd::Log::Info("====> to day == last day");
      if (!known) PlayerPrefs::SetInt(lastDayNumber, dayNumber);
    } else {
      sd::Log::Info("====> the clock is before the last day played; keeping today's count");
    }
    return;
  }
  LastDayPlay(today);
  PlayerPrefs::SetInt(lastDayNumber, dayNumber);
  NumInDay(0);
}
